/*
 * Works out how much of an invoice line has been returned and words the messages that refuse a
 * change because of it. Returned quantities are added up in main units, since returns of one line
 * may be counted in different units; fromMainUnits brings a sum back to the line's own unit for
 * display. A return line points at the sold line through back_attach_id, and counts only while
 * both it and its return are not removed.
 */
#include "records/ReturnedLines.h"

#include "core/Formater.h"
#include "core/Test.h"
#include "db/DB.h"
#include "core/JsonText.h"

#include <algorithm>

namespace ReturnedLines {

namespace {

Decimal zaribOf(qint64 productId)
{
    if (productId == 0)
        return {};
    // Sorting by remove puts a live product row before a removed one, yet a removed product still
    // yields its zarib.
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT zarib FROM product WHERE product_id = ? ORDER BY remove LIMIT 1"));
    st.bind(1, productId);
    return st.step() ? Test::tDecimal(st.text(0)) : Decimal();
}

QString quantityText(const Decimal &q) { return Formater::format(q, Formater::currentStyle()); }

} // namespace

Decimal toMainUnits(const Decimal &quantity, bool isSub, qint64 productId)
{
    if (!isSub)
        return quantity;
    const Decimal z = zaribOf(productId);
    // With zarib 10, 5 sub-units become 0.5 main units. A zarib of 0 leaves the quantity as it is
    // and avoids a division by zero.
    return z.sign() > 0 ? quantity / z : quantity;
}

Decimal fromMainUnits(const Decimal &quantity, bool isSub, qint64 productId)
{
    if (!isSub)
        return quantity;
    const Decimal z = zaribOf(productId);
    return z.sign() > 0 ? quantity * z : quantity;
}

QHash<qint64, Decimal> ofLines(const QSet<qint64> &lineIds)
{
    QHash<qint64, Decimal> out;
    if (lineIds.isEmpty())
        return out;
    // Lines of live returns only: a return removed in another fiscal year may have left its lines.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT r.back_attach_id, r.input, r.output, r.is_sub, r.product_id FROM in_out r "
        "WHERE r.back_attach_id IN (SELECT value FROM json_each(?)) AND r.remove = 0 AND r.back_buy_sell_id > 0 "
        "AND EXISTS (SELECT 1 FROM back_buy_sell b WHERE b.back_buy_sell_id = r.back_buy_sell_id AND b.remove = 0)"));
    // The ids travel as one JSON array in a single parameter, so the statement stays the same for
    // any number of lines.
    st.bind(1, JsonText::idArray(lineIds));
    while (st.step()) {
        // The larger of the two is the quantity, whichever column the line fills.
        const Decimal quantity = std::max(Test::tDecimal(st.text(1)), Test::tDecimal(st.text(2)));
        // Returns of the same line add up: 2 main units and 5 sub-units with zarib 10 make 2.5.
        out[st.int64(0)] += toMainUnits(quantity, Test::tInt(st.text(3)) == 1, Test::tInt(st.text(4)));
    }
    return out;
}

bool anyOnInvoice(qint64 invoiceId)
{
    if (invoiceId == 0)
        return false;
    // Here s is the invoice's own line and r the return line that names it; one match is enough.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT 1 FROM in_out s JOIN in_out r ON r.back_attach_id = s.in_out_id "
        "WHERE s.buy_sell_id = ? AND s.remove = 0 AND r.remove = 0 AND r.back_buy_sell_id > 0 "
        "AND EXISTS (SELECT 1 FROM back_buy_sell b WHERE b.back_buy_sell_id = r.back_buy_sell_id AND b.remove = 0) "
        "LIMIT 1"));
    st.bind(1, invoiceId);
    return st.step();
}

QString lessThanReturned(const QString &name, qint64 row, const Decimal &returned)
{
    const QString q = quantityText(returned);
    // The three texts go in with one arg call, which fills both %3 places and leaves a percent
    // sign inside the name alone.
    return QStringLiteral(
               "از ردیف %1 (%2) %3 برگشت خورده است؛ تعداد آن نمی‌تواند کمتر از %3 باشد.")
        .arg(QString::number(row), name, q);
}

QString removedReturned(const QString &name, qint64 row, const Decimal &returned)
{
    return QStringLiteral(
               "از ردیف %1 (%2) %3 برگشت خورده است؛ ابتدا برگشت‌های آن را حذف کنید.")
        .arg(QString::number(row), name, quantityText(returned));
}

QString invoiceHasReturns()
{
    return QStringLiteral(
        "این فاکتور برگشت دارد؛ ابتدا برگشت‌های آن را حذف کنید.");
}

} // namespace ReturnedLines
