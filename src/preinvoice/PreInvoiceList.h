#pragma once

#include <QList>
#include <QString>

// The rows of the pre-invoice list and its search, without widgets.
namespace PreInvoiceList {

struct Row
{
    qint64 id = 0;
    qint64 personId = 0;
    QString name; // the person's name, or the walk-in buyer's
    QString phone, address, info;
    double sum = 0;
    QString sumText; // the stored sum's text when a double cannot hold it whole; else empty
    QString dateTime; // as stored
    QString age; // how long ago, in words; empty for a date that does not read
    // What the search looks in, lower-cased: name, address, info, phone, the sum as its number
    // text (12500.0) and the date with its age.
    QString haystack;
};

// The live pre-invoices, the last entered first; only the person's when `personId` is at
// least 1. Each person's name is read once and the clock once, at `nowMilli`.
QList<Row> load(qint64 personId, qint64 nowMilli);

// The rows whose haystack holds the lower-cased text; all of them for an empty text.
QList<Row> filter(const QList<Row> &all, const QString &text);
// The places in `all` of the rows filter() keeps, in their order (every place for an empty text).
QList<qsizetype> matching(const QList<Row> &all, const QString &text);

// The row's lines as the list shows them, in the text view's markup: the name, " | " and the
// sum with the currency; the date and, in small type, its age.
QString titleLine(const Row &row, const QString &currency);
QString dateLine(const Row &row);

} // namespace PreInvoiceList
