#pragma once

#include "core/Decimal.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The person grid's save without its widgets: which values each row writes, the check of new
// rows' ids against the stored persons, the one unit of work (persons, opening balances, the
// groups made in the grid) and, after the commit, the picture files. The grid hands over a copy
// of the rows it saves and takes back their ids and picture flags.
namespace BPSave {

struct Row
{
    QString key;
    qint64 id = 0;
    bool isNew = true;
    QHash<QString, QString> stored; // a loaded person's values as text
    QHash<QString, QString> typed; // typed or picked texts by column key ("__debt" included)
    QSet<QString> cleared; // columns whose stored value is to be emptied
    bool hasImage = false;
    QByteArray image; // new picture bytes
    int imageVersion = 0;
    bool imageRemoved = false; // the stored picture is to be deleted
};

struct Job
{
    bool edit = false;
    QList<Row> rows; // the rows to save, in grid order
    // The written columns in order (the name column, then the catalogue); virtual keys are
    // skipped, number columns are written in their normalised form.
    QStringList columns;
    QSet<QString> numberColumns;
    QString imgDir; // ends with a separator
    // A fresh id for a row whose id is taken (the grid's draw, which records it as used).
    std::function<qint64()> newId;
    // What the person editor's fields hold, by column: the save refuses longer texts itself.
    QHash<QString, int> maxLen;
    QHash<QString, QString> titles;
};

struct Result
{
    bool ok = false;
    QString error; // the failure's text
    int done = 0; // rows written
    int fixed = 0; // new rows moved to a fresh id
    int groupsWritten = 0;
    bool pictureFailed = false;
};

static constexpr int kIdsPerQuery = 500;

// The values a row writes to `person` (without the ids and users), in column order.
QList<QPair<QString, QString>> values(const Row &row, const Job &job);
// Whether a cell counts as a change; the changes the confirmation counts (one for a picture).
bool isChanged(const Row &row, const QString &column);
int changes(const Row &row, const QStringList &columns);
// The opening balance typed in the row, exactly: 0 when blank or no number.
Decimal debt(const Row &row);
// The confirmation text: add mode with the count of opening balances and their exact sum.
QString confirmText(const Job &job);

// The final picture and the staging file where a chosen picture waits until the save.
QString imgAddress(const QString &imgDir, qint64 id);
QString imgWorkAddress(const QString &imgDir, qint64 id);

// New rows whose id a stored person (live or removed) holds get a fresh one; answers how many.
int resolveIdClashes(Job &job);
// The database queries the last clash check ran.
int lastClashQueries();
// Deletes the staging files of these ids (a screen closed with chosen pictures unsaved).
void cleanStaging(const QString &imgDir, const QList<qint64> &ids);
// The whole save: the clash check, the unit of work, then the pictures. On failure nothing of
// the unit stays and no picture file is written.
Result writeAll(Job &job);

} // namespace BPSave
