/*
 * Gathers what the view of a single person shows and turns raw fields into display texts and
 * links. loadCounts scans the invoices, payments and returns of the current year for the person,
 * and chequeTotals sums the year's cheques; balance and balanceTotal combine those cheque totals
 * with the sums cached in the person. The remaining functions are small conversions for counts,
 * birthdays, phone numbers and web addresses. The profit calculation is not done here but plugged
 * in through a hook, and deletion is handed on to PersonList.
 */
#include "person/PersonView.h"

#include "core/Common.h"
#include "core/Hook.h"
#include "core/InstallSettings.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "person/PersonBalance.h"
#include "person/PersonEditing.h"
#include "person/PersonList.h"

#include <utility>

namespace PersonView {

namespace {

// Shared by the whole program: it holds the function that, given a person id, delivers the profit
// as a future.
Hook<QFuture<double>(qint64)> g_profit;

// One kind of document with the person on one of two sides: how many of each side, and the
// latest of each side (of equal dates the first in table order; a date that reads as 0 never
// wins).
struct Sides
{
    int count[2] = {0, 0};
    qint64 bestDate[2] = {0, 0};
    qint64 bestRow[2] = {0, 0}; // local id
    qint64 bestId[2] = {0, 0}; // business id
};

// The date key is the digits of date_time as one number. The usual form (digits and the
// separators "/", "-", ":" and blanks) is read from the stored bytes; any other text is read
// as the rest of the program reads it.
qint64 dateKey(QByteArrayView t)
{
    qint64 v = 0;
    int digits = 0;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            ++digits;
        } else if (c != '/' && c != '-' && c != ':' && c != ' ') {
            return MyDate::convertDateToLongDate(QString::fromUtf8(t));
        }
    }
    // Eighteen digits always fit a qint64, nineteen may not, so longer texts take the general
    // conversion.
    return digits <= 18 ? v : MyDate::convertDateToLongDate(QString::fromUtf8(t));
}

// Without dates SQL does the counting and returns one row; with dates each matching row is read to
// find the latest. Table and column names are put into the text because SQL cannot bind them,
// while the person and year are bound. ?1 appears several times but is bound once.
Sides scan(const QString &table, const QString &idColumn, const QString &first, const QString &second, qint64 personId,
           bool withDates)
{
    const QString sql = withDates
                            ? QStringLiteral("SELECT id, %1, %2 = ?1, %3 = ?1, date_time FROM %4 "
                                             "WHERE remove = 0 AND year = ?2 AND (%2 = ?1 OR %3 = ?1)")
                                  .arg(idColumn, first, second, table)
                            : QStringLiteral("SELECT COALESCE(SUM(%1 = ?1), 0), COALESCE(SUM(%2 = ?1), 0) FROM %3 "
                                             "WHERE remove = 0 AND year = ?2 AND (%1 = ?1 OR %2 = ?1)")
                                  .arg(first, second, table);
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, personId);
    st.bind(2, DB::currentYear());
    Sides s;
    if (!withDates) {
        if (st.step()) {
            s.count[0] = int(st.int64(0));
            s.count[1] = int(st.int64(1));
        }
        return s;
    }
    // The rows come in no particular order: of equal dates the lower local id wins.
    while (st.step()) {
        const qint64 row = st.int64(0);
        const qint64 date = dateKey(st.utf8(4));
        // Both sides are tested for each row, so a document naming the person on both counts on
        // both.
        for (int side = 0; side < 2; ++side) {
            if (st.int64(2 + side) == 0)
                continue;
            ++s.count[side];
            // With rows 9 and 4 on the same date, 4 wins whichever comes first. A date of 0 cannot
            // win, as bestDate starts at 0 and the tie rule asks for more than 0; the document has
            // already been counted by then.
            if (date > s.bestDate[side] || (date == s.bestDate[side] && date > 0 && row < s.bestRow[side])) {
                s.bestDate[side] = date;
                s.bestRow[side] = row;
                s.bestId[side] = st.int64(1);
            }
        }
    }
    return s;
}

// Fetches the text for a winning row only, so scan need not keep a copy for each candidate. An id
// that is not found gives an empty text.
QString dateTimeOf(const QString &table, qint64 localId)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT date_time FROM %1 WHERE id = ?").arg(table));
    st.bind(1, localId);
    return st.step() ? st.text(0) : QString();
}

} // namespace

Counts loadCounts(qint64 personId)
{
    Counts c;
    const QString buySell = QStringLiteral("buy_sell"), payRecive = QStringLiteral("pay_recive");
    // Side 0 is the person as buyer (a sale) or payer (a receipt), side 1 as seller or receiver.
    const Sides inv = scan(buySell, QStringLiteral("buy_sell_id"), QStringLiteral("buyer_id"),
                           QStringLiteral("seller_id"), personId, true);
    const Sides pay = scan(payRecive, QStringLiteral("pay_recive_id"), QStringLiteral("payer_id"),
                           QStringLiteral("receiver_id"), personId, true);
    // Returns need only their counts, so no id column is passed and the counting query is used.
    const Sides back = scan(QStringLiteral("back_buy_sell"), {}, QStringLiteral("buyer_id"),
                            QStringLiteral("seller_id"), personId, false);
    c.sell = inv.count[0];
    c.buy = inv.count[1];
    c.receive = pay.count[0];
    c.pay = pay.count[1];
    c.backFromSell = back.count[0];
    c.backFromBuy = back.count[1];
    const auto last = [](const QString &table, const Sides &s, int side, const QString &prefix, qint64 &id,
                         QString &note) {
        // Without a dated document the id and note keep the defaults of Counts.
        if (s.bestRow[side] == 0)
            return;
        id = s.bestId[side];
        note = prefix + dateTimeOf(table, s.bestRow[side]);
    };
    last(buySell, inv, 0, QStringLiteral("آخرین فروش: "), c.lastSellId, c.lastSellNote);
    last(buySell, inv, 1, QStringLiteral("آخرین خرید: "), c.lastBuyId, c.lastBuyNote);
    last(payRecive, pay, 0, QStringLiteral("آخرین دریافتی: "), c.lastReceiveId, c.lastReceiveNote);
    last(payRecive, pay, 1, QStringLiteral("آخرین پرداختی: "), c.lastPayId, c.lastPayNote);
    return c;
}

// The order of the tests decides where a cheque goes, and each one enters at most one total. For
// person 7: payer -1 and receiver 7 is paid, payer 7 and receiver -1 is received, but the latter
// with transfer_to_id 7 is paid. One that meets none of the three tests adds nothing.
ChequeTotals chequeTotals(qint64 personId)
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT payer_id, receiver_id, transfer_to_id, amount, is_passed FROM cheque "
        "WHERE remove = 0 AND year = ? AND (payer_id = ? OR receiver_id = ? OR transfer_to_id = ?) ORDER BY id"));
    st.bind(1, DB::currentYear());
    st.bind(2, personId);
    st.bind(3, personId);
    st.bind(4, personId);
    ChequeTotals t;
    while (st.step()) {
        if (Test::tInt(st.text(4)) == 3)
            continue;
        const qint64 payer = Test::tInt(st.text(0));
        const qint64 receiver = Test::tInt(st.text(1));
        const qint64 transferTo = Test::tInt(st.text(2));
        if (transferTo == personId) {
            // A cheque transferred to the person raises the paid total but not paidCount.
            t.paidTotal.addStored(st.utf8(3));
        } else if (payer == -1) {
            t.paidTotal.addStored(st.utf8(3));
            ++t.paidCount;
        } else if (receiver == -1) {
            t.receivedTotal.addStored(st.utf8(3));
            ++t.receivedCount;
        }
    }
    // The doubles are taken from the finished totals, so they must be set after the loop; balance
    // and balanceTotal pass them on along with the long texts.
    t.paid = t.paidTotal.value();
    t.received = t.receivedTotal.value();
    return t;
}

// Takes the same inputs as balance but returns the total object, which can also supply the long
// text that a double would lose.
AmountTotal balanceTotal(const Person_i &p, const ChequeTotals &c)
{
    return PersonBalance::totalOf(PersonBalance::Sums::of(p), {c.paid, c.paidTotal.longText()},
                                  {c.received, c.receivedTotal.longText()});
}

double balance(const Person_i &p, const ChequeTotals &c)
{
    return PersonBalance::of(PersonBalance::Sums::of(p), {c.paid, c.paidTotal.longText()},
                             {c.received, c.receivedTotal.longText()})
        .value;
}

// A count of 3 gives "  (3)"; 0 gives an empty text, so the label stands alone.
QString countSuffix(int count)
{
    return count >= 1 ? QStringLiteral("  (") + QString::number(count) + QLatin1Char(')') : QString();
}

QString birthdaySuffix(const QString &birthday)
{
    if (birthday.isEmpty())
        return {};
    const std::optional<int> days = MyDate::howMuchDayToBirthday(birthday);
    if (!days)
        return {};
    if (*days == 0)
        return Test::green(Test::bold(QStringLiteral(" (امروز) ")));
    if (*days > 0)
        return QStringLiteral(" (") + QString::number(*days) + QStringLiteral(" روز دیگه ") + QLatin1Char(')');
    // A day count below 0 adds nothing to the date.
    return {};
}

// Brings the usual ways of writing a number to country code plus number without leading zeros. The
// steps are told apart by length: "9000000000" (10 characters) and "09000000000" (11) both become
// "989000000000", whose 12 characters no later step touches. Text that fits none of the forms only
// loses its blanks.
QString chatNumber(const QString &phone)
{
    // Blanks typed inside a number would leave it unrecognised (and the link broken).
    QString n = QString(phone).remove(QLatin1Char(' '));
    if (n.startsWith(QLatin1String("0098")))
        n = QStringLiteral("98") + n.mid(4);
    if (n.size() == 10)
        n = QStringLiteral("98") + n;
    if (n.size() == 11 && n.startsWith(QLatin1Char('0')))
        n = QStringLiteral("98") + n.mid(1);
    if (n.startsWith(QLatin1String("0093")))
        n = QStringLiteral("93") + n.mid(4);
    return n;
}

QUrl chatUrl(const QString &phone)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(InstallSettings::chatHost());
    url.setPath(QStringLiteral("/send"));
    // The number is outside data: it goes as one percent-encoded query value, nothing more.
    url.setQuery(QStringLiteral("phone=") + QString::fromLatin1(QUrl::toPercentEncoding(chatNumber(phone))),
                 QUrl::StrictMode);
    return url;
}

std::optional<QPointF> mapPoint(const QString &location) { return PersonEditing::parseLocation(location); }

QString linkAddress(const QString &link)
{
    const QString t = link.trimmed();
    if (t.isEmpty() || t.contains(QLatin1String("://")))
        return t;
    return QStringLiteral("https://") + t;
}

bool isWebLink(const QString &link)
{
    const QString t = link.trimmed().toLower();
    return t.startsWith(QLatin1String("https://")) || t.startsWith(QLatin1String("http://"));
}

// The provider is moved into the hook, and later calls to profitProvider return a reference to the
// function held there.
void setProfitProvider(ProfitProvider provider) { g_profit.set(std::move(provider)); }
const ProfitProvider &profitProvider() { return g_profit.function(); }

// Both flags are set, so person and history go in one transaction. The returned count is dropped;
// an error reaches the caller as an exception.
void removeWithHistory(qint64 personId) { PersonList::deletePersons({personId}, true, true); }

} // namespace PersonView
