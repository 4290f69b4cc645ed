#pragma once

#include "shop/OnlineShop.h"

#include <QList>
#include <QString>
#include <QStringList>

// The records of the two online-shop lists, the customers' comments and the online sales, as
// their screens hold them, with the sales' search.

namespace OnlineComments {

// One comment as the screen shows it; the reply's product is not kept.
struct Struct
{
    qint64 id = 0;
    int status = 0;
    QString name;
    QString title;
    QString comment;
    QString add_date; // shown as received
};

QList<Struct> fromReply(const QList<ShopComment> &comments);

enum class Tone { Plain, Green, Red };
// "(در انتظار تایید...)" for 0, "(تایید شده)" 1, "(تایید نشده)" 2, "(حذف شده)" for any other.
QString statusText(int status);
Tone statusTone(int status);

// The statuses the three buttons send, with their labels: approve 1, reject 2, delete 3.
inline constexpr int kApprove = 1;
inline constexpr int kReject = 2;
inline constexpr int kDelete = 3;
QString actionText(int status);

// The first comment with that id takes the status; false when there is none.
bool setStatus(QList<Struct> &list, qint64 id, int status);

} // namespace OnlineComments

namespace OnlineSellList {

// One online sale as the list shows it.
struct Struct
{
    qint64 invoice_id = 0; // the sale invoice recorded for it; 0 when none
    double amount = 0;
    QString date; // Jalali
    QString pay_code; // empty when not paid
    QString info; // lines joined by '\n'
    int infoLines = 0; // the description's lines (0 when empty)
    // The lower-cased amount text, date, description and code, joined by line breaks (which the
    // one-line search field never holds, so no match spans two of them), built once per read.
    QString search;
};

Struct fromSale(const OnlineSale &sale);
QList<Struct> fromReply(const QList<OnlineSale> &sales);

// The amount as searched: the number's shortest decimal text, a whole number ending in ".0"
// (150 → "150.0", 12.5 → "12.5"), as Test::amountText writes it.
QString amountText(double amount);
// The description with every "<br>" made a line break.
QString infoText(const QString &info);

// Whether the record holds the (already lower-cased) text in its amount, date, description
// or code.
bool matches(const Struct &record, const QString &lowered);

// The records shown after the search text changed, as positions in `all`: an empty text shows
// them all in reply order; otherwise the shown ones that still match keep their order, and the
// matching ones not shown yet follow in reply order.
QList<int> search(const QList<Struct> &all, const QList<int> &shown, const QString &text);
QList<int> everyRecord(const QList<Struct> &all);
// The records' search texts one after another in one buffer, kept by the screen for each
// keystroke, and the same search over them. Each record's text is searched on its own; one
// buffer makes a keystroke read them in memory order instead of from thousands of places.
struct SearchTexts
{
    QString joined;
    QList<qsizetype> starts; // where each record's text begins, and where the last one ends
    qsizetype size() const { return starts.isEmpty() ? 0 : starts.size() - 1; }
    QStringView at(qsizetype i) const { return QStringView(joined).mid(starts[i], starts[i + 1] - starts[i]); }
    void clear()
    {
        joined.clear();
        starts.clear();
    }
};
SearchTexts searchTexts(const QList<Struct> &all);
QList<int> search(const SearchTexts &texts, const QList<int> &shown, const QString &text);

} // namespace OnlineSellList
