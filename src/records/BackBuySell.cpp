/*
 * Handles return documents: a header row in back_buy_sell whose lines are the in_out rows carrying
 * its id. It reads a header, removes one with its lines, lists certain return lines and recomputes
 * the stored amount. Both update forms run the same recomputation, which reads the live lines,
 * writes the amount and clears must_update, and differ only in which form of the result they hand
 * back. kind() describes this sort of record to the database layer.
 */
#include "records/BackBuySell.h"

#include "core/AppEvents.h"
#include "core/Common.h"
#include "core/LongAmounts.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TestUtf8.h"
#include "db/DB.h"
#include "db/Recompute.h"
#include "db/RecordKind.h"
#include "records/DocumentHeader.h"
#include "records/InOut.h"
#include "records/PersonLink.h"

#include <QHash>

#include <algorithm>
#include <utility>

QList<Colume> BackBuySell::first_columes() const
{
    return DocumentHeader::columns(*this, {{INVOICE_INFO, TEXT_DEFAULT}});
}

BackBuySell_i BackBuySell::getInstance(qint64 id)
{
    // Several rows may carry the same business id, so the lowest local id decides which one is
    // read.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT back_buy_sell_id, buyer_id, seller_id, amount, invoice_info, info, date_time, insert_time_milli "
        "FROM back_buy_sell WHERE back_buy_sell_id = ? AND year = ? ORDER BY id LIMIT 1"));
    st.bind(1, id);
    st.bind(2, DB::currentYear());
    BackBuySell_i b;
    // No row in the current year leaves the record with its zero and empty defaults.
    if (!st.step())
        return b;
    b.back_buy_sell_id = Test::tInt(st.text(0));
    b.buyer_id = Test::tInt(st.text(1));
    b.seller_id = Test::tInt(st.text(2));
    b.amount = Test::tDouble(st.text(3));
    b.invoice_info = st.text(4);
    b.info = st.text(5);
    b.date_time = st.text(6);
    b.insert_time_milli = Test::tInt(st.text(7));
    return b;
}

QFuture<void> BackBuySell::remove(qint64 id)
{
    // Lines of every fiscal year: a return edited after the year changed has lines of both.
    DocumentHeader::remove(TABLE, id, [id] {
        // The ids are gathered first and the statement is closed by its scope before any line is
        // removed, so the removals do not change the table under a running select. Lines already
        // removed are not selected.
        QList<qint64> lines;
        {
            SqlStatement st = DB::db().prepare(
                QStringLiteral("SELECT in_out_id FROM in_out WHERE back_buy_sell_id = ? AND remove = 0 ORDER BY id"));
            st.bind(1, id);
            while (st.step())
                lines << st.int64(0);
        }
        for (qint64 line : lines)
            InOut::remove(line);
    });
    // Called only once the header and its lines are removed, so the recomputation sees the rows
    // without them.
    return Tables::mustUpdateAll();
}

QList<qint64> BackBuySell::getBuySellBackIDs()
{
    SqlConnection &c = DB::db();
    const qint64 year = DB::currentYear();
    // Every live return line of the year by the movement it returns, in the database's order.
    QList<qint64> attachedOrder;
    QHash<qint64, QList<qint64>> linesOf;
    {
        SqlStatement st = c.prepare(QStringLiteral(
            "SELECT in_out_id, back_attach_id FROM in_out WHERE remove = 0 AND year = ? AND back_attach_id > 0 ORDER BY id"));
        st.bind(1, year);
        while (st.step()) {
            const qint64 attached = st.int64(1);
            auto it = linesOf.find(attached);
            if (it == linesOf.end()) {
                attachedOrder << attached;
                it = linesOf.insert(attached, {});
            }
            it->append(st.int64(0));
        }
    }
    // A movement outside invoices has no invoice id (0, or never written).
    SqlStatement outside =
        c.prepare(QStringLiteral("SELECT 1 FROM in_out WHERE in_out_id = ? AND remove = 0 AND year = ? "
                                 "AND IFNULL(buy_sell_id, 0) = 0 LIMIT 1"));
    QList<qint64> ids;
    for (qint64 attached : attachedOrder) {
        outside.bind(1, attached);
        outside.bind(2, year);
        const bool found = outside.step();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // must come before the next round.
        outside.reset();
        if (found)
            ids << linesOf.value(attached);
    }
    return ids;
}

void BackBuySell::view(qint64 id) { ScreenHooks::open(QStringLiteral("ActivityViewBackFromBuySell"), {{ID, id}}); }

bool BackBuySell::isBackFromSell(qint64 id) { return getSellerId(id) == -1; }

qint64 BackBuySell::getSellerId(qint64 id) { return Tables::getIntValue(TABLE, SELLER_ID, id); }

qint64 BackBuySell::getBuyerId(qint64 id) { return Tables::getIntValue(TABLE, BUYER_ID, id); }

namespace {

// The return's recomputed amount and the text stored for it.
std::pair<double, QString> backBuySellUpdate(qint64 id)
{
    SqlConnection &c = DB::db();
    static const QString linesSql =
        QStringLiteral("SELECT input, output, fee FROM in_out WHERE back_buy_sell_id = ? AND remove = 0");
    // The flag is cleared in the same statement that writes the amount, so neither can be stored
    // without the other. There is no year condition, so every row with this id is written.
    static const QString writeSql =
        QStringLiteral("UPDATE back_buy_sell SET amount = ?, must_update = 0 WHERE back_buy_sell_id = ?");
    QList<double> lines;
    // A line stored with an amount a double cannot hold whole makes the amount the exact sum,
    // written as its text; otherwise it is summed and written as it has always been.
    bool longLine = false;
    // The exact and the double sums are built in the same pass, because which one is stored is
    // known only after the last line.
    Decimal exact;
    {
        SqlStatement st = c.prepare(linesSql);
        st.bind(1, id);
        while (st.step()) {
            const QByteArrayView input = st.utf8(0), output = st.utf8(1), fee = st.utf8(2);
            longLine = longLine || !Test::longAmountTextUtf8(input).isEmpty()
                       || !Test::longAmountTextUtf8(output).isEmpty() || !Test::longAmountTextUtf8(fee).isEmpty();
            // The quantity is whichever of input and output is larger, so the sum works for
            // returns in either direction. An input of 3, no output and a fee of 1500 add 4500.
            const double quantity = std::max(Test::tDoubleUtf8(input), Test::tDoubleUtf8(output));
            lines << Common::multiply(quantity, Test::tDoubleUtf8(fee));
            exact += std::max(Test::tDecimalUtf8(input), Test::tDecimalUtf8(output)) * Test::tDecimalUtf8(fee);
        }
    }
    // Past 2^53 a double no longer holds every whole number, short lines or long: the exact
    // text is stored, whose digits a double's text would change.
    const QString exactText = LongAmounts::beyondDouble(exact) ? exact.toAmountText()
                              : longLine                       ? Test::longAmountText(exact.toAmountText())
                                                               : QString();
    // An empty exactText selects the double sum, also when a long line was seen but the total
    // itself yields no long text. For scale, 9007199254740993 is 2^53 + 1, which a double cannot
    // hold, so such a total goes the exact way.
    const double amount = exactText.isEmpty() ? Common::sum(lines) : exact.toDouble();
    // The returned double and the stored text come from the same choice, so update and
    // updateStoredAmount describe one amount.
    QString stored = exactText.isEmpty() ? KeyValue::doubleText(amount) : exactText;
    SqlStatement st = c.prepare(writeSql);
    st.bind(1, stored);
    st.bind(2, id);
    st.exec();
    return {amount, std::move(stored)};
}

} // namespace

double BackBuySell::update(qint64 id) { return backBuySellUpdate(id).first; }

QString BackBuySell::updateStoredAmount(qint64 id) { return backBuySellUpdate(id).second; }

RecordKind BackBuySell::kind()
{
    RecordKind k = RecordKind::synced(15, 4);
    k.views = {{QStringLiteral("ActivityViewBackFromBuySell"), QStringLiteral("مشاهده مرجوعی"),
                QStringLiteral("برگشت از فروش با موفقیت")}};
    k.printScreen = QStringLiteral("ActivityInvoiceA4");
    k.partyColumns = {QStringLiteral("buyer_id"), QStringLiteral("seller_id")};
    k.partyTable = QStringLiteral("person");
    k.recompute.place = 1;
    // This is the column backBuySellUpdate writes; a further recomputed column would have to be
    // added in both places.
    k.recompute.columns = {QStringLiteral("amount")};
    return k;
}
