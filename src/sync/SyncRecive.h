#pragma once

#include "core/JsonText.h"
#include "sync/Sync.h"
#include "sync/SyncHelper.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The receive half of a run: the account's server is asked for its changes since the last
// synchronisation date, one page a request, and each page is applied whole in one unit of work
// on the run's worker connection, its tables handed to their executors (SyncHelper). After the
// last page the synchronisation date is stored and the cached totals recomputed.
namespace Sync {

// What applying one page came to.
struct PageApplied
{
    enum class Kind { Applied, OtherUser, Failed };
    Kind kind = Kind::Applied;
    Failure failure; // for Failed
    qint64 rows = 0; // rows handed to executors
    SyncHelper::PageEffects effects; // what the committed page asks of the UI thread
};

// What the page applier reports as it goes (the progress of the tables), and whom it asks who
// is signed in now.
struct PageHooks
{
    std::function<void()> tableOffered; // before each table is applied
    std::function<QString()> signedInUser;
};

// Applies the decoded page `reply` (an object) in one BEGIN IMMEDIATE unit on this thread's
// connection, its tables in the dispatch order; `markAllStale` records in that unit that every
// cached total is owed (the first page of a first synchronisation). Any failure, and a user
// other than the signed-in one found before a table, rolls the whole page back.
PageApplied insertPage(const JsonValue &reply, const QString &replyUser, bool markAllStale, const PageHooks &hooks);

// Raises `cursors` by the reply's "next_cursor" (known tables only; a cursor never goes down).
// True when one of them rose.
bool raiseCursors(QMap<QString, qint64> &cursors, const JsonValue &reply);
// The cursors as the request's JSON object ("{}" when none).
QString cursorsJson(const QMap<QString, qint64> &cursors);

// No run asks more pages than this.
constexpr int kMaxRecivePages = 100000;

// The receive half as the run calls it.
void reciveChanges(std::shared_ptr<RunWork> work, std::function<void(StageResult)> done);

} // namespace Sync
