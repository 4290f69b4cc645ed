#pragma once

#include "core/CustomHttpClient.h"
#include "core/RequestParams.h"
#include "core/SyncHooks.h"
#include "db/KeyValue.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The synchronisation run: it sends the account's rows that are not in step with its server and
// then receives the server's changes. A run is started on the UI thread (after a user's write,
// at start-up, by a refresh), works on a thread of its own with its own database connection and
// HTTPS client, and reports back to the UI thread, where its state, the preferences, the status
// line, the overlay and every callback are touched.
namespace Sync {

// The account as it was when the run started. Never logged: it holds the password.
struct RunAccount
{
    QString userName;
    QString password;
    QString token;
    QString server;
    QString shopCode;
    QString imgDir; // the account's picture folder, ending in "/"
    RequestFields common; // the common fields of every request
    QString lastSync; // getLastSync() when the run started: every page asks from it
    qint64 year = 0; // the fiscal year chosen when the run started, for the recomputation
};

// What ended a run.
struct Failure
{
    enum class Kind { Network, Status, JsonDecode, SendNoProgress, Other };
    Kind kind = Kind::Other;
    HttpReply::Failure network = HttpReply::Failure::None;
    int status = 0;
    QString text; // the error's own text, for Other

    // A reply that failed on the wire (its failure kind) or came with a status other than 200.
    static Failure fromReply(const HttpReply &reply);
    static Failure jsonDecode() { return {Kind::JsonDecode, {}, 0, QStringLiteral("json_decode_error")}; }
    static Failure sendNoProgress() { return {Kind::SendNoProgress, {}, 0, QStringLiteral("send_no_progress")}; }
    static Failure other(const QString &text) { return {Kind::Other, {}, 0, text}; }
    // The kind's name for the log (never the body or a field of the request).
    QString logName() const;
};

// The text the user is shown and that is stored for a failure.
QString reasonFor(const Failure &failure);

// How a half of the run ended.
struct StageResult
{
    bool ok = true;
    Failure failure;
    bool newData = false; // the last page brought table keys (the finish callbacks' value)
    QString currentDate; // the server's date of the last page; stored as the synchronisation date
    // The send half set rows aside that the server would not take: the run still receives, then
    // ends with this failure.
    std::optional<Failure> afterReceive;
    // A page for another user than the signed-in one: the run ends with this status text, no
    // error stored.
    std::optional<QString> rejected;
    // The receive half already showed its count and stored the synchronisation date.
    bool receiveEnded = false;
    // It ended the account's first synchronisation: the fiscal year is chosen again.
    bool firstSynchronisation = false;

    static StageResult done(bool newData = false, const QString &currentDate = QString())
    {
        StageResult r;
        r.newData = newData;
        r.currentDate = currentDate;
        return r;
    }
    static StageResult failed(const Failure &f)
    {
        StageResult r;
        r.ok = false;
        r.failure = f;
        return r;
    }
    static StageResult rejectedWith(const QString &status)
    {
        StageResult r;
        r.rejected = status;
        return r;
    }
};

// The run state that the UI reads; changed on the UI thread only.
struct RunState
{
    bool lastRunSucceeded = false;
    QPointer<QObject> runContext;
    QList<std::function<void(bool)>> finishCallbacks;
    bool startedDuringRun = false; // a start found the run active: one more run follows
    qint64 unsendCount = 0;
    qint64 sentCount = 0;
    qint64 reciveCount = 0;
    int recivePart = 0;
    int reciveTableCounter = 0;
    std::optional<QString> syncStart;
    QHash<QString, qint64> reciveCursors;
    std::optional<QString> lastBatchSignature;
    QList<KeyValues> rowsForSend;
    QSet<QString> _currentBatchRowKeys;
    QSet<QString> _countedSentRowKeys;
    int all_tables = 0;
    static constexpr int unsendRowsLimit = 200;
};

// What a half of the run is given, on the worker thread.
class RunWork
{
public:
    RunWork(RunAccount account, QObject *context) : m_account(std::move(account)), m_context(context) { }

    const RunAccount &account() const { return m_account; }
    // An object of the worker thread, for request callbacks and timers.
    QObject *context() const { return m_context; }
    QUrl url(const QString &path) const;
    // Posts the account's common fields with the action, token, user name and password, and
    // `extra`, waiting at most 60 seconds. Only the action and a failure kind are logged.
    void post(const QString &path, const QString &action, const RequestFields &extra,
              std::function<void(const HttpReply &)> done, qint64 maxBodyBytes = ReplySize::file);
    // Changes the run state on the UI thread (queued) and refreshes the progress text.
    void update(std::function<void(RunState &)> change);
    void status(const QString &text);
    // Runs `ui` on the UI thread and then `then` back on the worker thread; neither runs once
    // the run is no longer the active one.
    void uiThen(std::function<void()> ui, std::function<void()> then);
    // Queues `ui` for the UI thread (dropped once the run is no longer the active one) and goes
    // on with `then` on this thread at once: for UI work the rest of the run does not wait for.
    // What the run later tells the UI thread reaches it after `ui`.
    void uiAlong(std::function<void()> ui, const std::function<void()> &then);
    // The rows not in step when the run started.
    qint64 unsendCount() const { return m_unsendCount; }
    void setUnsendCount(qint64 n) { m_unsendCount = n; }

    // Set by the run when it hands the work out.
    void setRun(quint64 runId, CustomHttpClient *client)
    {
        m_runId = runId;
        m_client = client;
    }

private:
    RunAccount m_account;
    QObject *m_context;
    quint64 m_runId = 0;
    CustomHttpClient *m_client = nullptr;
    qint64 m_unsendCount = 0;
};

// A half of the run. Runs on the worker thread and calls `done` once, there.
using Stage = std::function<void(std::shared_ptr<RunWork> work, std::function<void(StageResult)> done)>;

// What the worker of a half holds: its work, and the answer it gives once, at its end.
class StageRunner
{
protected:
    StageRunner(std::shared_ptr<RunWork> work, std::function<void(StageResult)> done)
        : m_work(std::move(work)), m_done(std::move(done))
    { }

    // Gives the half's answer; a later one is dropped.
    void finish(const StageResult &r)
    {
        auto done = std::exchange(m_done, nullptr);
        if (done)
            done(r);
    }

    std::shared_ptr<RunWork> m_work;
    std::function<void(StageResult)> m_done;
};
// The halves are the program's own (sendChanges, reciveChanges) unless one is set here (tests).
void setSendStage(Stage stage);
void setReceiveStage(Stage stage);

// Where the overlay and the dialog of a first synchronisation are shown; the screens install it.
struct Presenter
{
    std::function<void(QObject *context, const QString &text)> showWait; // not cancellable
    std::function<void(QObject *context, const QString &text)> showCancellableWait;
    std::function<void()> dismissWait;
    std::function<void(const QString &title, const QString &desc)> message;
};
void setPresenter(Presenter presenter);

// Fills the hooks of SyncHooks.h with the run; called once at start (and by tests).
void install();
// Stops the worker thread and closes its connection (program close, account change). Waits for
// an active run's current step; the next start makes a new worker.
void stopWorker();

// start(context, finish): the run's start rules (back-off, nobody signed in, a run already
// active, the running flag held by other work); SyncHooks.h has the forms the program calls.
void startRun(QObject *context, std::function<void(bool)> finish);

int getSecondsUntilNextSync();
qint64 getLastSendDataError();
QString getLastSendDataErrorReason();
void clearLastSendDataError();
QString _lastSendDataErrorKey();
QString _lastSendDataErrorReasonKey();
QString lastSyncKey();

// Ends the active run as failed: stores the reason and its time (the 30-second back-off), shows
// and clears the status, calls the finish callbacks with false, and in a first synchronisation
// shows the dialog. UI thread.
void syncError(const Failure &failure);
// The end of the last received page, before the recomputation: the count of rows received,
// the overlay of the processing in a first synchronisation, and `date` stored as the new
// synchronisation date. UI thread.
void endOfRecive(const QString &date, bool firstSynchronisation);
// Refreshes the progress text and, in a first synchronisation, the overlay. UI thread.
void upgradePupup();
// The progress text of the state as it stands ("" outside a first synchronisation).
QString progressText();

const RunState &state();
bool isFirstSynchronisation();

// Seconds since the epoch, for the back-off; tests move it.
void setClock(std::function<qint64()> secondsSinceEpoch);

// Texts.
QString genericReason();

} // namespace Sync
