#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Database files damaged in the ways that a crash, a bad disk or a careless tool leaves them.
// The file must be closed (its log checkpointed) and hold enough rows in the target table and
// its index for several leaf pages each; the free-list cases need free pages (a dropped table).
namespace DamagedFile {

struct Target
{
    QString table; // a table with rows
    QString index; // an index of `table`
    QString column; // a column of `table`, declared with a type, that may be made NOT NULL
    qint64 rowid = 7; // the row the index loses, or that holds the NULL
    QString uniqueIndex; // a UNIQUE index of `table` on `uniqueColumn`; "" when there is none
    QString uniqueColumn;
    qint64 otherRowid = 2; // the row made a duplicate of `rowid` in `uniqueColumn`
};

// Every kind of damage, "sound" (no damage) first.
QStringList kinds();
// Those "PRAGMA quick_check" sees on this SQLite; the others only the whole check finds.
bool quickCheckSees(const QString &kind);

// Damages the file. QVERIFY failures are reported to the running test.
void damage(const QString &path, const QString &kind, const Target &target);

// Rewrites a schema entry (the change is seen by connections opened afterwards).
void setSchemaSql(const QString &path, const QString &name, const QString &sql);
QString schemaSql(const QString &path, const QString &name);
QList<qint64> leafPages(const QString &path, const QString &btree);

} // namespace DamagedFile
