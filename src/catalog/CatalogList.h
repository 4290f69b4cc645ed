#pragma once

#include <QList>
#include <QString>

// The rows of the catalogue list and its search.
namespace CatalogList {

struct Row
{
    qint64 id = 0;
    qint64 isOnline = 0;
    int itemCount = 0;
    QString title;
    QString dateTime;
    qint64 insertTimeMilli = 0;
};

// The live catalogues, newest first; with `viewOrderRight` 1 only those `userName` inserted.
QList<Row> readData(int viewOrderRight, const QString &userName);

// The search as the list keeps it: rows still matching stay where they are shown, rows that
// newly match (title or date, lower-cased, plain substring) come at the end in the order of
// `all`; an empty text shows `all`.
QList<Row> filter(const QList<Row> &all, const QList<Row> &shown, const QString &text);

} // namespace CatalogList
