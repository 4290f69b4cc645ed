/*
 * Runs the account's synchronisation, one run at a time. startRun, on the UI thread, checks
 * whether a run may begin, copies the account's data and queues the work to a worker thread. There
 * runOnWorker opens the database, counts the unsent rows and chains the send half and then the
 * receive half through callbacks. The outcome is queued back to the UI thread, where endCompleted,
 * endRejected or syncError lowers the running flag and tells the finish callbacks. Messages from
 * the worker carry the run's id and are dropped once that run is no longer the active one. install
 * has to be called first, because the program's start requests arrive through the handlers it
 * sets.
 */
#include "sync/Sync.h"

#include "sync/SyncRecive.h"
#include "sync/SyncSend.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Hook.h"
#include "core/Login.h"
#include "core/SignedInUser.h"
#include "core/MyPreferences.h"
#include "core/ServerAddress.h"
#include "core/SyncStatus.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <exception>

Q_LOGGING_CATEGORY(lcSync, "kestrova.sync")

namespace Sync {

namespace {

RunState g_state;
// Narrower than Sync::isRunning(), which other work can raise too; lowerFlag relies on the
// difference to leave a flag it did not raise alone.
bool g_active = false; // a run of ours holds the running flag
quint64 g_runId = 0; // messages of an older run than this are dropped
bool g_receiveRan = false;

Hook<void(std::shared_ptr<RunWork>, std::function<void(StageResult)>)> g_sendStage;
Hook<void(std::shared_ptr<RunWork>, std::function<void(StageResult)>)> g_receiveStage;
Presenter g_presenter;
std::function<qint64()> g_clock;

// The context and the client live on the thread. The client is made there by the first run and is
// then kept for later runs, until stopWorker.
struct Worker
{
    QThread *thread = nullptr;
    QObject *context = nullptr;
    CustomHttpClient *client = nullptr;
};
Worker g_worker;

// Without an application object there is no thread to queue to, so the caller counts as the UI
// thread and onUi runs its function directly.
bool onUiThread()
{
    auto *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Runs `f` on the UI thread: at once there, else queued.
void onUi(std::function<void()> f)
{
    if (onUiThread()) {
        f();
        return;
    }
    // Queued calls from the worker run in the order they were posted, so the progress a half
    // reports reaches the state before the end of its run does.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

qint64 nowSeconds() { return g_clock ? g_clock() : QDateTime::currentSecsSinceEpoch(); }

// Null until the preferences are loaded; callers then skip the read or the write instead of
// failing.
PrefStore *prefs()
{
    if (!MyPreferences::isLoaded())
        return nullptr;
    return &MyPreferences::getPrefrences();
}

void resetHooks()
{
    // Must come before the state is cleared: stopping an active run still calls the finish
    // callbacks held in g_state. g_runId is left as it is, so a late message of an earlier run can
    // never match a new one.
    stopWorker();
    g_state = RunState{};
    g_active = false;
    g_presenter = {};
    g_clock = nullptr;
}

// The constant exists only so that its initialiser enrols resetHooks during static initialisation.
const bool g_resetEnrolled = [] {
    Hooks::onReset(resetHooks);
    return true;
}();

// Creates the thread at the first run and reuses it afterwards. g_worker has no lock: the UI
// thread creates it, and stopWorker changes it only while one of the two threads waits for the
// other.
QObject *workerContext()
{
    if (g_worker.thread)
        return g_worker.context;
    g_worker.thread = new QThread;
    g_worker.thread->setObjectName(QStringLiteral("sync"));
    g_worker.context = new QObject;
    // Moved before anything is posted to it, so that calls queued to the context run on the worker
    // thread and not on the one that made it.
    g_worker.context->moveToThread(g_worker.thread);
    g_worker.thread->start();
    return g_worker.context;
}

// The list is emptied before the loop, so a callback that calls startRun with a finish of its own
// appends to a fresh list and not to the one being walked.
void callFinishes(bool value)
{
    // Every caller that gave one is told once; callbacks given meanwhile belong to the next run.
    const auto callbacks = std::exchange(g_state.finishCallbacks, {});
    for (const auto &f : callbacks)
        if (f)
            f(value);
}

// Does nothing when no run of this file is active, so work that holds the flag for itself keeps
// it.
void lowerFlag()
{
    if (g_active) {
        g_active = false;
        Sync::setRunning(false);
    }
}

// However many starts came during the run, the single flag turns them into one more run. Reading
// it also clears it.
void startAgainIfAsked()
{
    if (!std::exchange(g_state.startedDuringRun, false))
        return;
    // A write made while the run was busy is sent by one more run.
    QPointer<QObject> context = g_state.runContext;
    // Waits for the event loop, so the ending run has unwound first. g_active is tested again
    // because a finish callback may have started a run by then, and that run already covers the
    // request. The QPointer turns null if the context is destroyed meanwhile.
    QTimer::singleShot(0, QCoreApplication::instance(), [context] {
        if (!g_active)
            startRun(context.data(), {});
    });
}

// Ends a successful run. The date and the year are settled before the callbacks run, so a screen
// refreshed by one sees the finished result.
void endCompleted(quint64 id, const StageResult &result)
{
    if (id != g_runId || !g_active)
        return;
    // With receiveEnded set, endOfRecive has already shown the count and stored the date, so
    // neither is done twice.
    if (!result.receiveEnded) {
        if (g_state.reciveCount > 0)
            reportStatus(QString::number(g_state.reciveCount) + QStringLiteral(" ردیف دریافت شد. "));
        // An empty date would overwrite the last good one, so the stored date stays and the next
        // run asks from it again.
        if (!result.currentDate.isEmpty())
            if (PrefStore *p = prefs())
                p->setString(lastSyncKey(), result.currentDate);
    }
    if (result.firstSynchronisation) {
        // The received years decide which one is current: the latest. An account closed
        // meanwhile has no years to read: its year is read again at its next use.
        G::year_dispose();
        // An exception leaving here would skip the lines below: the flag would stay raised and the
        // callers would wait for an answer.
        try {
            G::year();
        } catch (const DbError &e) {
            qCWarning(lcSync).noquote() << "the current year is read later:" << e.what();
        }
    }
    if (g_presenter.dismissWait)
        g_presenter.dismissWait();
    // Removes the failure time as well, so the next startRun is not held by a back-off from an
    // earlier failure.
    clearLastSendDataError();
    g_state.lastRunSucceeded = true;
    g_state.syncStart.reset();
    g_state.reciveTableCounter = 0;
    // Lowered before the callbacks, so that one which calls startRun begins a new run instead of
    // being appended to the run that has just ended.
    lowerFlag();
    callFinishes(result.newData);
    if (g_receiveRan) {
        // The closing text appears 400 ms after the end, leaving the row count readable first, and
        // is cleared 1000 ms later, at about 1400 ms.
        QTimer::singleShot(400, QCoreApplication::instance(), [] {
            reportStatus(QStringLiteral("همگام سازی انجام شد."));
            QTimer::singleShot(1000, QCoreApplication::instance(), [] { reportStatus(QString()); });
        });
    }
    startAgainIfAsked();
}

// Stores neither a date nor an error, so the next start is not delayed. The status text is not
// cleared by a timer, unlike the one of syncError.
void endRejected(quint64 id, const QString &status)
{
    if (id != g_runId || !g_active)
        return;
    // A page for another account: nothing of it was applied, and no back-off follows.
    g_state.lastRunSucceeded = false;
    g_state.reciveTableCounter = 0;
    g_state.syncStart.reset();
    g_state.startedDuringRun = false;
    if (g_presenter.dismissWait)
        g_presenter.dismissWait();
    lowerFlag();
    reportStatus(status);
    callFinishes(false);
}

// syncError does not check the run id itself, so a failure that comes from the worker has to pass
// this test first.
void endFailed(quint64 id, const Failure &failure)
{
    if (id != g_runId || !g_active)
        return;
    syncError(failure);
}

// --- on the worker thread -----------------------------------------------------------------

qint64 countUnsent()
{
    // Sums over the synchronised tables: with 3 unsent rows in one, 2 in another and none
    // elsewhere the result is 5, the total shown in the progress text.
    qint64 n = 0;
    for (const QString &table : TableRegistry::synchronisedTables()) {
        // A table name cannot be bound as an SQL parameter and is joined into the text, so it is
        // taken from the registry and passed through require first.
        TableRegistry::require(table);
        // Removed rows count too; a null send_to_server is not "not 1" in SQL, and is not counted.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table
                                           + QStringLiteral(" WHERE send_to_server <> 1"));
        if (st.step())
            n += st.int64(0);
    }
    return n;
}

// A stage that was set replaces the program's own. With neither, the half counts as done with no
// new data, so the run goes on.
void runStage(const Hook<void(std::shared_ptr<RunWork>, std::function<void(StageResult)>)> &stage,
              const std::shared_ptr<RunWork> &work, std::function<void(StageResult)> done, Stage own = {})
{
    if (!stage && !own) {
        done(StageResult::done());
        return;
    }
    try {
        if (stage)
            stage(work, std::move(done));
        else
            own(work, std::move(done));
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "Sync fatal error:" << e.what();
        done(StageResult::failed(Failure::other(QString::fromUtf8(e.what()))));
    } catch (...) {
        qCWarning(lcSync) << "Sync fatal error: unknown";
        done(StageResult::failed(Failure::other(QString())));
    }
}

void runOnWorker(quint64 id, RunAccount account)
{
    // Takes the failure to the UI thread, where the state and the preferences may be touched.
    auto failed = [id](const Failure &f) { onUi([id, f] { endFailed(id, f); }); };
    qint64 unsent = 0;
    try {
        // The worker outlives a run, so its connection may still belong to the user of an earlier
        // one; it is closed before this account's database is opened.
        if (DB::isOpen() && DB::openedForUserName() != account.userName)
            DB::closeConnection();
        LOAD_DB::db(account.userName);
        unsent = countUnsent();
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "Sync fatal error:" << e.what();
        failed(Failure::other(QString::fromUtf8(e.what())));
        return;
    }
    // Shared, because the halves answer through callbacks after this function has returned; the
    // captured copies keep the work alive until the last one is gone.
    auto work = std::make_shared<RunWork>(std::move(account), g_worker.context);
    work->setRun(id, g_worker.client);
    work->setUnsendCount(unsent);
    // Posted before the send half starts, so the total is in the state before the first count of
    // sent rows arrives.
    onUi([id, unsent] {
        if (id != g_runId || !g_active)
            return;
        g_state.unsendCount = unsent;
        upgradePupup();
    });
    runStage(
        g_sendStage, work,
        [id, work, failed](StageResult sent) {
            if (!sent.ok) {
                failed(sent.failure);
                return;
            }
            // Carried past the receive half: rows the server refused do not keep its changes from
            // being received, but the run still ends as failed.
            const std::optional<Failure> afterReceive = sent.afterReceive;
            runStage(
                g_receiveStage, work,
                [id, failed, afterReceive](StageResult received) {
                    if (!received.ok) {
                        failed(received.failure);
                        return;
                    }
                    // Tested before afterReceive, so a page for another account ends the run
                    // without storing an error, even when some rows could not be sent.
                    if (received.rejected) {
                        onUi([id, text = *received.rejected] { endRejected(id, text); });
                        return;
                    }
                    // endCompleted is not reached this way, so the failure is stored and starts
                    // the back-off even though receiving went well.
                    if (afterReceive) {
                        failed(*afterReceive);
                        return;
                    }
                    onUi([id, received] {
                        g_receiveRan = true;
                        endCompleted(id, received);
                    });
                },
                reciveChanges);
        },
        sendChanges);
}

} // namespace

// --- failures -----------------------------------------------------------------------------

Failure Failure::fromReply(const HttpReply &reply)
{
    // A wire failure wins over the status code. Meant for replies already known to have failed:
    // one with code 200 and no wire failure would become a Status failure with 200.
    if (reply.failure != HttpReply::Failure::None)
        return {Kind::Network, reply.failure, reply.statusCode, {}};
    return {Kind::Status, {}, reply.statusCode, {}};
}

QString Failure::logName() const
{
    switch (kind) {
    case Kind::Network:
        return QStringLiteral("network: ") + failureName(network);
    case Kind::Status:
        return QStringLiteral("status ") + QString::number(status);
    case Kind::JsonDecode:
        return QStringLiteral("json_decode_error");
    case Kind::SendNoProgress:
        return QStringLiteral("send_no_progress");
    case Kind::Other:
        return QStringLiteral("other");
    }
    return {};
}

QString genericReason() { return QStringLiteral("خطا در همگام\u200cسازی اطلاعات"); }

// Only Other leaves the switch. Its text is trimmed and joined to the generic reason, so " disk
// full " ends in ": disk full", while a blank text gives the generic reason alone.
QString reasonFor(const Failure &f)
{
    switch (f.kind) {
    case Failure::Kind::Network:
        switch (f.network) {
        case HttpReply::Failure::Tls:
            return QStringLiteral("خطای امنیتی ارتباط با سرور (SSL)");
        case HttpReply::Failure::NoConnection:
            return QStringLiteral("اتصال به اینترنت یافت نشد");
        case HttpReply::Failure::Timeout:
            return QStringLiteral("پاسخ سرور بیش از حد طول کشید");
        default:
            return QStringLiteral("مشکل ارتباط شبکه");
        }
    case Failure::Kind::Status:
        return QStringLiteral("خطای پاسخ از سرور: ") + QStringLiteral("کد پاسخ سرور: ") + QString::number(f.status);
    case Failure::Kind::JsonDecode:
        return QStringLiteral("اطلاعات دریافتی ناقص می\u200cباشد");
    case Failure::Kind::SendNoProgress:
        return QStringLiteral("ارسال اطلاعات کامل نشد. لطفا دوباره همگام\u200cسازی کنید");
    case Failure::Kind::Other:
        break;
    }
    const QString text = f.text.trimmed();
    return text.isEmpty() ? genericReason() : genericReason() + QStringLiteral(": ") + text;
}

// --- the work of a run --------------------------------------------------------------------

QUrl RunWork::url(const QString &path) const { return ServerAddress::httpsUrl(m_account.server, path); }

void RunWork::post(const QString &path, const QString &action, const RequestFields &extra,
                   std::function<void(const HttpReply &)> done, qint64 maxBodyBytes)
{
    RequestFields fields = m_account.common;
    fields.insert(QStringLiteral("action"), action);
    fields.insert(QStringLiteral("token"), m_account.token);
    fields.insert(QStringLiteral("username"), m_account.userName);
    fields.insert(QStringLiteral("password"), m_account.password);
    for (const auto &f : extra.fields())
        fields.insert(f.first, f.second);
    qCInfo(lcSync).noquote() << "request" << action;
    RequestOptions options;
    options.timeoutMs = 60000;
    options.maxBodyBytes = maxBodyBytes;
    // Without a client the request fails as a Setup error. The answer goes through a timer, so
    // `done` is not called before post returns, and a caller can finish setting up its own state
    // first.
    if (!m_client) {
        HttpReply r;
        r.failure = HttpReply::Failure::Setup;
        QTimer::singleShot(0, m_context, [done, r] { done(r); });
        return;
    }
    m_client->post(url(path), fields, m_context, std::move(done), options);
}

// The run id is copied, so the queued call does not depend on this object. A change that arrives
// after the run has ended is dropped, and cannot alter the counters of the next run.
void RunWork::update(std::function<void(RunState &)> change)
{
    const quint64 id = m_runId;
    onUi([id, change = std::move(change)] {
        if (id != g_runId || !g_active)
            return;
        change(g_state);
        upgradePupup();
    });
}

void RunWork::uiThen(std::function<void()> ui, std::function<void()> then)
{
    const quint64 id = m_runId;
    QObject *worker = m_context;
    onUi([id, worker, ui = std::move(ui), then = std::move(then)] {
        if (id != g_runId || !g_active)
            return;
        ui();
        // Queued only after `ui` has returned, so `then` can rely on what it did. If the run has
        // ended the chain simply stops here, without an answer from the half; whoever ended the
        // run has already told the callers.
        QMetaObject::invokeMethod(worker, then, Qt::QueuedConnection);
    });
}

// Only `ui` depends on the run being active; `then` is called in either case, before this function
// returns.
void RunWork::uiAlong(std::function<void()> ui, const std::function<void()> &then)
{
    const quint64 id = m_runId;
    onUi([id, ui = std::move(ui)] {
        if (id == g_runId && g_active)
            ui();
    });
    then();
}

void RunWork::status(const QString &text)
{
    const quint64 id = m_runId;
    onUi([id, text] {
        if (id == g_runId && g_active)
            reportStatus(text);
    });
}

void setSendStage(Stage stage) { g_sendStage = std::move(stage); }
void setReceiveStage(Stage stage) { g_receiveStage = std::move(stage); }
void setPresenter(Presenter presenter) { g_presenter = std::move(presenter); }
// An empty function brings the system clock back.
void setClock(std::function<qint64()> secondsSinceEpoch) { g_clock = std::move(secondsSinceEpoch); }

// --- preferences --------------------------------------------------------------------------

QString lastSyncKey() { return Login::getLoginUserName() + QStringLiteral("LastSync"); }
// The user name is part of the key, so each account has its own back-off: for "u1" the key is
// "u1_last_send_data_error".
QString _lastSendDataErrorKey() { return Login::getLoginUserName() + QStringLiteral("_last_send_data_error"); }
QString _lastSendDataErrorReasonKey()
{
    return Login::getLoginUserName() + QStringLiteral("_last_send_data_error_reason");
}

// Seconds since the epoch, stored as a double. 0 means that no failure is stored or that the
// preferences are not loaded yet.
qint64 getLastSendDataError()
{
    PrefStore *p = prefs();
    return p ? qint64(p->getDouble(_lastSendDataErrorKey()).value_or(0)) : 0;
}

QString getLastSendDataErrorReason()
{
    PrefStore *p = prefs();
    return p ? p->getString(_lastSendDataErrorReasonKey()).value_or(QString()) : QString();
}

void clearLastSendDataError()
{
    // Every completed run comes here: an entry that is not stored costs no write.
    if (PrefStore *p = prefs()) {
        const PrefStore::Batch once(*p);
        if (p->containsKey(_lastSendDataErrorKey()))
            p->remove(_lastSendDataErrorKey());
        if (p->containsKey(_lastSendDataErrorReasonKey()))
            p->remove(_lastSendDataErrorReasonKey());
    }
}

// The back-off lasts 30 seconds from the stored failure. With a failure at 1000, the result is 18
// at 1012 and 0 from 1030 on.
int getSecondsUntilNextSync()
{
    const qint64 at = getLastSendDataError();
    if (at == 0)
        return 0;
    return int(qMax<qint64>(0, at + 30 - nowSeconds()));
}

// Turns false as soon as a date is stored, which endOfRecive does before the run is over. Later
// steps are therefore told through firstSynchronisation instead of asking again here.
bool isFirstSynchronisation() { return getLastSync() == neverSynchronised(); }

const RunState &state() { return g_state; }

// --- the run ------------------------------------------------------------------------------

void startRun(QObject *context, std::function<void(bool)> finish)
{
    // The stored reason is shown again during the back-off, and the caller gets its false at once.
    // This comes before the context is taken, so a refused start does not change the one in use.
    if (getSecondsUntilNextSync() >= 1) {
        g_state.lastRunSucceeded = false;
        const QString reason = getLastSendDataErrorReason();
        reportStatus(reason.isEmpty() ? genericReason() : reason);
        if (finish)
            finish(false);
        return;
    }
    // Taken even when a run is active, so the overlay of that run follows the latest caller. A
    // null context means no overlay.
    g_state.runContext = context;

    if (!Login::isLogIn()) {
        g_state.lastRunSucceeded = false;
        if (finish)
            finish(false);
        return;
    }
    if (g_active) {
        // The active run calls this caller too at its end, and runs once more after it.
        if (finish)
            g_state.finishCallbacks.append(std::move(finish));
        g_state.startedDuringRun = true;
        return;
    }
    if (Sync::isRunning()) {
        // Other work (a fiscal year's closing) holds the flag: no run will end to call back.
        if (finish)
            finish(false);
        return;
    }
    if (finish)
        g_state.finishCallbacks.append(std::move(finish));

    // Set together with the program-wide flag and before any work is queued, because messages from
    // the worker are ignored while it is false. The id is raised first, so the first run is 1 and
    // 0 never names a run.
    g_active = true;
    Sync::setRunning(true);
    const quint64 id = ++g_runId;
    // Counters and cursors belong to one run. finishCallbacks is not cleared here: it already
    // holds this run's caller.
    g_state.reciveCount = 0;
    g_state.reciveTableCounter = 0;
    g_state.recivePart = 0;
    g_state.reciveCursors.clear();
    g_state.syncStart.reset();
    g_state.unsendCount = 0;
    g_state.sentCount = 0;
    g_state.lastBatchSignature.reset();
    g_state._currentBatchRowKeys.clear();
    g_state._countedSentRowKeys.clear();
    if (g_state.all_tables == 0)
        g_state.all_tables = int(TableRegistry::synchronisedTables().size());
    g_receiveRan = false;

    // Copied on the UI thread, so the worker does not read the login while it may change, and the
    // whole run uses one account, one start date and one fiscal year.
    RunAccount account;
    account.userName = Login::getLoginUserName();
    account.password = Login::getLoginPassword();
    account.token = Login::getToken();
    account.server = Login::getServer();
    account.shopCode = Login::getLoginShopCode();
    account.imgDir = G::imgDir();
    account.common = Common::params();
    account.lastSync = getLastSync();
    account.year = DB::currentYear();
    // The run's worker compares each page's user with the one signed in now.
    SignedInUser::publish();

    QObject *worker = workerContext();
    QMetaObject::invokeMethod(
        worker,
        [id, account] {
            // Made on the worker thread, where its requests run, and only once for the life of the
            // worker.
            if (!g_worker.client)
                g_worker.client = CustomHttpClient::createCustomClient(g_worker.context);
            runOnWorker(id, account);
        },
        Qt::QueuedConnection);
}

// Stores the failure before the callbacks are called, so one that starts again at once is refused
// by the back-off instead of looping.
void syncError(const Failure &failure)
{
    g_state.lastRunSucceeded = false;
    const QString reason = reasonFor(failure);
    qCWarning(lcSync).noquote() << "synchronisation failed:" << failure.logName();
    if (PrefStore *p = prefs()) {
        // The time and the reason reach the files together.
        const PrefStore::Batch once(*p);
        p->setDouble(_lastSendDataErrorKey(), double(nowSeconds()));
        p->setString(_lastSendDataErrorReasonKey(), reason);
    }
    if (g_presenter.dismissWait)
        g_presenter.dismissWait();
    g_state.reciveTableCounter = 0;
    g_state.syncStart.reset();
    g_state.startedDuringRun = false; // the back-off holds the next run
    lowerFlag();
    reportStatus(reason);
    // Only the status line is cleared after a second; the stored reason stays for startRun and
    // getLastSendDataErrorReason.
    QTimer::singleShot(1000, QCoreApplication::instance(), [] { reportStatus(QString()); });
    callFinishes(false);
    // Still true if no date was ever stored. Later synchronisations fail with the status line
    // only.
    if (isFirstSynchronisation() && g_presenter.message)
        g_presenter.message(QStringLiteral("خطا در همگام سازی"), reason);
}

void endOfRecive(const QString &date, bool firstSynchronisation)
{
    if (g_state.reciveCount > 0)
        reportStatus(QString::number(g_state.reciveCount) + QStringLiteral(" ردیف دریافت شد. "));
    if (g_presenter.dismissWait)
        g_presenter.dismissWait();
    // Uses the parameter, because the stored date no longer tells a first synchronisation once
    // this function has run. The cancellable overlay is preferred, and the plain one is used if no
    // other is installed.
    if (firstSynchronisation && g_state.runContext) {
        const QString text = QStringLiteral("درحال پردازش اطلاعات...");
        if (g_presenter.showCancellableWait)
            g_presenter.showCancellableWait(g_state.runContext.data(), text);
        else if (g_presenter.showWait)
            g_presenter.showWait(g_state.runContext.data(), text);
    }
    // Stored last. From here on progressText is empty, so a later upgradePupup leaves the
    // processing overlay in place.
    if (PrefStore *p = prefs())
        p->setString(lastSyncKey(), date);
}

QString progressText()
{
    if (!isFirstSynchronisation())
        return {};
    const RunState &s = g_state;
    auto number = [](qint64 n) { return Test::bold(Common::enToFa(Formater::formater_int(n))); };
    auto plain = [](qint64 n) { return Test::bold(Common::enToFa(QString::number(n))); };
    // Sending is shown while at least one row is left: with 250 unsent and 40 sent the text has 40
    // of 250. At 250 sent the difference is 0 and the receive texts take over.
    if (s.unsendCount - s.sentCount >= 1)
        return QStringLiteral("درحال ارسال اطلاعات...\n")
               + QStringLiteral("(% از @)").replace(u'%', number(s.sentCount)).replace(u'@', number(s.unsendCount));
    // Counts tables, not rows: the third of 20 tables shows 3 of 20, with the part number after a
    // dash when it is above 0. Before the first table only the plain text is shown.
    if (s.reciveTableCounter != 0) {
        QString text =
            QStringLiteral("درحال دریافت اطلاعات...\n")
            + QStringLiteral("(% از @)").replace(u'%', plain(s.reciveTableCounter)).replace(u'@', plain(s.all_tables));
        if (s.recivePart > 0)
            text += QStringLiteral(" - ") + plain(s.recivePart);
        return text;
    }
    return QStringLiteral("درحال دریافت اطلاعات...\n");
}

void upgradePupup()
{
    const QString text = progressText();
    // Outside a first synchronisation nothing is reported, so a status text set by another step is
    // not wiped.
    if (text.isEmpty())
        return;
    reportStatus(text);
    if (g_state.runContext && g_presenter.showWait)
        g_presenter.showWait(g_state.runContext.data(), text);
}

void stopWorker()
{
    if (!g_worker.thread)
        return;
    // The connection and the context are closed on the thread that used them, and the blocking
    // call waits until that is done. It must not be called from the worker thread, which would
    // wait for itself forever.
    QMetaObject::invokeMethod(
        g_worker.context,
        [] {
            DB::closeConnection();
            delete g_worker.context; // with the client it parents
            g_worker.context = nullptr;
            g_worker.client = nullptr;
        },
        Qt::BlockingQueuedConnection);
    // After quit the event loop ends, and wait returns once the thread has finished; a QThread
    // must not be deleted while it is still running.
    g_worker.thread->quit();
    g_worker.thread->wait();
    delete g_worker.thread;
    g_worker = {};
    // Raising the id makes messages the worker had already queued stale, even if a new run starts
    // before they are delivered.
    if (g_active) {
        // What the run was waiting for went with the worker: it ends without an answer.
        ++g_runId;
        g_state.lastRunSucceeded = false;
        lowerFlag();
        callFinishes(false);
    }
}

void install()
{
    // install may be called more than once; the handlers are simply set again, but a second
    // connection would be added to the first.
    static bool quitConnected = false;
    if (auto *app = QCoreApplication::instance(); app && !quitConnected) {
        quitConnected = true;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { stopWorker(); });
    }
    setStartHandler([] { startRun(nullptr, {}); });
    setStartWithFinishHandler([](std::function<void()> finish) {
        // Drops the result for callers that only want to know the run is over. An empty finish
        // stays empty, so startRun does not store a wrapper around nothing.
        startRun(nullptr, finish ? std::function<void(bool)>([finish](bool) { finish(); }) : nullptr);
    });
    setStartReportingHandler([](std::function<void(bool)> finish) { startRun(nullptr, std::move(finish)); });
    setStartWithContextHandler(
        [](QObject *context, std::function<void(bool)> finish) { startRun(context, std::move(finish)); });
    setClearRowsForSendHandler([] {
        g_state.rowsForSend.clear();
        // The account changes: the worker's connection belongs to the last one.
        stopWorker();
    });
    setResetSyncDatesHandler([] {
        // A worker that made a new database file asks from its thread.
        onUi([] {
            if (PrefStore *p = prefs())
                p->setString(lastSyncKey(), neverSynchronised());
        });
    });
}

} // namespace Sync
