#pragma once

#include "db/KeyValue.h"
#include "sync/Sync.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// The send half of a run: the rows of the synchronised tables that are not in step go to the
// account's server in weighted batches, and the server's answer marks each of them. Works on
// the run's worker thread and connection.
namespace Sync {

// What a batch carried of one row: its answer marks the row only while these still hold.
struct SentRow
{
    QString table; // from the registry, never from an answer
    QVariant id; // the business id as stored
    QVariant remove;
    QVariant updateTimeMilli;
};

struct Batch
{
    QList<KeyValues> rows; // rowsForSend
    QHash<QString, SentRow> keys; // _currentBatchRowKeys: "<table>:<id>"
    QString signature;
    int pictures = 0;
};

// Builds the next batch from the tables in their sending order, the first table first, leaving
// out the rows whose keys are in `setAside`. `imgDir` is the account's picture folder, ending in
// "/".
Batch unsendRows(const QSet<QString> &setAside, const QString &imgDir);

// Each row one JSON object, its keys in the row's order, every value a JSON string.
QByteArray mapToJson(const QList<KeyValues> &rows);

// The marks of one answer, as applied.
struct AnswerMarks
{
    QStringList confirmed; // keys answered 1, in the answer's order
    int ignored = 0; // objects for rows the batch did not hold
};
// Applies the answer `body` to the batch in one unit of work on this thread's connection. Throws
// DbError when a statement fails (the unit is rolled back then); returns false when the body is
// not a JSON array.
bool applyAnswer(const QByteArray &body, const Batch &batch, AnswerMarks &marks);

// The send half as the run calls it.
void sendChanges(std::shared_ptr<RunWork> work, std::function<void(StageResult)> done);

} // namespace Sync
