#pragma once

#include "person/Person.h"

#include <QFuture>
#include <QPointF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The figures of one person's view: document counts and last documents of the fiscal year,
// cheque totals and the balance, and the small texts and addresses the view is built from.
namespace PersonView {

// The person's live documents of the current fiscal year.
struct Counts
{
    int buy = 0; // purchase invoices (the person sells)
    int sell = 0; // sale invoices (the person buys)
    int pay = 0; // payments to the person
    int receive = 0; // receipts from the person
    int backFromBuy = 0; // purchase returns
    int backFromSell = 0; // sale returns
    // The last document of each kind (0 = none) and its note ("آخرین خرید: " + date_time).
    qint64 lastBuyId = 0;
    qint64 lastSellId = 0;
    qint64 lastPayId = 0;
    qint64 lastReceiveId = 0;
    QString lastBuyNote;
    QString lastSellNote;
    QString lastPayNote;
    QString lastReceiveNote;
};
// The counts and the last documents: of equal dates the first in table order wins, and a
// document whose date reads as 0 is never the last.
Counts loadCounts(qint64 personId);

struct ChequeTotals
{
    double paid = 0;
    double received = 0;
    int paidCount = 0; // cheques the shop gave the person (endorsed ones are not counted)
    int receivedCount = 0; // cheques the person gave the shop
    // The two totals with every digit of a long cheque amount.
    AmountTotal paidTotal, receivedTotal;
};
// Live cheques of the fiscal year naming the person, state 3 (not passed) left out.
ChequeTotals chequeTotals(qint64 personId);

// sell − buy + pay − receive + back_from_buy − back_from_sell + paid − received, exactly;
// 0 or more is the person's debt, below 0 the person's credit.
double balance(const Person_i &person, const ChequeTotals &cheques);
// The same sum, with every digit of a long stored sum or cheque (its longText).
AmountTotal balanceTotal(const Person_i &person, const ChequeTotals &cheques);

// "  (n)" for a count of 1 or more, nothing for 0.
QString countSuffix(int count);

// The days to the next birthday as a marked-up suffix: " (امروز) " in green bold for today,
// " (N روز دیگه )" for N days; empty for no birthday or a text that is not a date.
QString birthdaySuffix(const QString &birthday);

// The number the chat link carries: "0098…" as "98…", ten characters with "98" in front,
// eleven starting with "0" as "98" and the other ten, "0093…" as "93…"; else unchanged.
// Blanks are dropped first.
QString chatNumber(const QString &phone);
// The chat service's "/send" address for the phone (its host is an installation setting).
QUrl chatUrl(const QString &phone);

// The map point of a `location` text: latitude before the first comma, longitude up to the
// next one. None without a comma.
std::optional<QPointF> mapPoint(const QString &location);

// The address a person's link opens: as written when it names a scheme ("…://"), else as https.
QString linkAddress(const QString &link);

// Whether a statement link may be opened in the browser: http or https only.
bool isWebLink(const QString &link);

// The sale profit of a person, computed off the UI thread. The stock figures install it; with
// none installed the view shows no profit.
using ProfitProvider = std::function<QFuture<double>(qint64 personId)>;
void setProfitProvider(ProfitProvider provider);
const ProfitProvider &profitProvider();

// Removes the person and clears the history of the fiscal year with its stock movements, as
// one unit of work: a failure leaves everything as it was and is thrown.
void removeWithHistory(qint64 personId);

} // namespace PersonView
