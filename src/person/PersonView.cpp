#include "person/PersonView.h"

#include "core/Common.h"
#include "core/Hook.h"
#include "core/InstallSettings.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "invoice/Buy_Sell.h"
#include "person/PersonEditing.h"
#include "person/PersonList.h"
#include "treasury/Pay_Recive.h"

#include <utility>


namespace PersonView {

namespace {

Hook<QFuture<double>(qint64)> g_profit;

// Two counts of one table in one pass over the person's rows of the year.
std::pair<int, int> countBoth(const char *sql, qint64 personId)
{
    SqlStatement st = DB::db().prepare(QString::fromLatin1(sql));
    st.bind(1, personId);
    st.bind(2, personId);
    st.bind(3, DB::currentYear());
    st.bind(4, personId);
    st.bind(5, personId);
    if (!st.step())
        return {0, 0};
    return {int(st.int64(0)), int(st.int64(1))};
}

} // namespace

Counts loadCounts(qint64 personId)
{
    Counts c;
    // The person is on one side of each row; the other side is the shop or another person.
    const auto [buy, sell] = countBoth(
        "SELECT COALESCE(SUM(seller_id = ?), 0), COALESCE(SUM(buyer_id = ?), 0) FROM buy_sell "
        "WHERE remove = 0 AND year = ? AND (seller_id = ? OR buyer_id = ?)",
        personId);
    const auto [pay, receive] = countBoth(
        "SELECT COALESCE(SUM(receiver_id = ?), 0), COALESCE(SUM(payer_id = ?), 0) FROM pay_recive "
        "WHERE remove = 0 AND year = ? AND (receiver_id = ? OR payer_id = ?)",
        personId);
    const auto [backBuy, backSell] = countBoth(
        "SELECT COALESCE(SUM(seller_id = ?), 0), COALESCE(SUM(buyer_id = ?), 0) FROM back_buy_sell "
        "WHERE remove = 0 AND year = ? AND (seller_id = ? OR buyer_id = ?)",
        personId);
    c.buy = buy;
    c.sell = sell;
    c.pay = pay;
    c.receive = receive;
    c.backFromBuy = backBuy;
    c.backFromSell = backSell;

    qint64 bestSell = 0, bestBuy = 0;
    for (const Buy_Sell_i &b : Person::get_buy_sell_array(personId)) {
        if (b.buyer_id == personId && b.longDate > bestSell) {
            bestSell = b.longDate;
            c.lastSellId = b.buy_sell_id;
            c.lastSellNote = QStringLiteral("آخرین فروش: ") + b.date_time;
        }
        if (b.seller_id == personId && b.longDate > bestBuy) {
            bestBuy = b.longDate;
            c.lastBuyId = b.buy_sell_id;
            c.lastBuyNote = QStringLiteral("آخرین خرید: ") + b.date_time;
        }
    }
    qint64 bestReceive = 0, bestPay = 0;
    for (const Pay_Recive_i &p : Person::get_pay_recive_array(personId)) {
        if (p.payer_id == personId && p.longDate > bestReceive) {
            bestReceive = p.longDate;
            c.lastReceiveId = p.pay_recive_id;
            c.lastReceiveNote = QStringLiteral("آخرین دریافتی: ") + p.date_time;
        }
        if (p.receiver_id == personId && p.longDate > bestPay) {
            bestPay = p.longDate;
            c.lastPayId = p.pay_recive_id;
            c.lastPayNote = QStringLiteral("آخرین پرداختی: ") + p.date_time;
        }
    }
    return c;
}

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
    QList<double> paid, received;
    while (st.step()) {
        if (Test::tInt(st.text(4)) == 3)
            continue;
        const qint64 payer = Test::tInt(st.text(0));
        const qint64 receiver = Test::tInt(st.text(1));
        const qint64 transferTo = Test::tInt(st.text(2));
        const double amount = Test::tDouble(st.text(3));
        if (transferTo == personId) {
            paid << amount;
        } else if (payer == -1) {
            paid << amount;
            ++t.paidCount;
        } else if (receiver == -1) {
            received << amount;
            ++t.receivedCount;
        }
    }
    t.paid = Common::sum(paid);
    t.received = Common::sum(received);
    return t;
}

double balance(const Person_i &p, const ChequeTotals &c)
{
    return Common::sum({p.sell, -p.buy, p.pay, -p.receive, p.back_from_buy, -p.back_from_sell, c.paid, -c.received});
}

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
    return {};
}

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

void setProfitProvider(ProfitProvider provider) { g_profit.set(std::move(provider)); }
const ProfitProvider &profitProvider() { return g_profit.function(); }

void removeWithHistory(qint64 personId) { PersonList::deletePersons({personId}, true, true); }

} // namespace PersonView
