#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

// The checks of the person grid before a save, without the grid: names and phone numbers on
// the page and against the stored persons (BPIndex), and what the person editor's fields would
// have refused (a text over its column's length, an opening amount no amount field holds).
namespace BPCheck {

// One typed cell that the save would write.
struct Cell
{
    QString column;
    QString title;
    int maxLen = 0; // 0: no limit
    QString text;
};

struct Row
{
    QString key; // the row key; cells are key + "|" + column
    int number = 0; // 1-based place in the whole grid
    qint64 personId = 0; // 0 for a new row
    QString name; // the effective texts
    QString phone;
    QString debt; // the typed opening balance (new rows)
    QList<Cell> typed;
};

struct Findings
{
    QHash<QString, QString> errors; // cell key -> text
    QHash<QString, QString> warnings;
    QSet<QString> errorRows;
    QSet<QString> warnRows;
    QStringList errorList; // in order, each text once
    QStringList warningList; // in order of first appearance, each text once
};

Findings validate(const QList<Row> &rows);

// Why the opening balance cannot be stored (its sign set aside), as the person editor says it;
// empty when it can, or when the cell is blank.
QString debtRefusal(const QString &typed);
// The texts that the save itself refuses, before anything is written ("ردیف n : " and why): a
// person without a name, and what the person editor's fields refuse.
QStringList refusals(const Row &row);

} // namespace BPCheck
