/*
 * Fetches the server's changes page by page, writes each page to the local database, and finishes
 * by storing the next synchronisation date and recomputing cached totals. A Reciver posts a
 * request, checks the reply's form and user, passes it to insertPage and, once that has committed,
 * raises its cursors. It then asks for the next page or ends the stage. Part number, cursors,
 * start time and row count live in the Reciver between pages, and RunState receives copies.
 * Control moves through callbacks that each hold a shared pointer to the Reciver.
 */
#include "sync/SyncRecive.h"

#include "core/JsonScalar.h"
#include "core/Login.h"
#include "core/SignedInUser.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/Recompute.h"
#include "db/TableRegistry.h"
#include "records/FundAcc.h"
#include "records/Store.h"
#include "sync/SyncHelper.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <exception>
#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcSync)

namespace Sync {

namespace {

const QString kRecivePath = QStringLiteral("/app/zolvani/sync/add_to_device.php");
const QString kReciveAction = QStringLiteral("add_date_to_device");
constexpr int kSyncStartLength = 19; // "2022-01-01 00:00:00"

// The text form of a reply's value: texts as they are, numbers as written, null as "null".
QString reciveText(const JsonValue *v)
{
    // A missing member gives an empty text, so callers may pass the result of member() without
    // checking it first.
    if (!v)
        return QString();
    return v->isNull() ? QStringLiteral("null") : jsonScalarText(*v);
}

} // namespace

PageApplied insertPage(const JsonValue &reply, const QString &replyUser, bool markAllStale, const PageHooks &hooks)
{
    PageApplied out;
    try {
        // The unit is declared inside the try block, so an exception from an executor destroys it
        // uncommitted before the handlers below run.
        Transaction unit;
        SyncHelper::beginPage();
        // Done in the page's own unit, so the mark and the first rows are kept or undone together.
        if (markAllStale)
            Recompute::markAllStale();
        // The loop follows the dispatch order and not the reply's own, so the order of keys in the
        // reply has no influence and keys outside the list are ignored.
        for (const SyncHelper::Entry &entry : SyncHelper::dispatchOrder()) {
            // The account may have changed under the page: none of it stays then.
            if (hooks.signedInUser && hooks.signedInUser() != replyUser) {
                // This also undoes the tables of this page that were written on earlier turns of
                // the loop.
                unit.rollback();
                out.kind = PageApplied::Kind::OtherUser;
                out.rows = 0;
                return out;
            }
            // Called before absent and empty tables are skipped, so the count reaches the full 25
            // on an applied page even when the reply holds rows for two tables.
            if (hooks.tableOffered)
                hooks.tableOffered();
            const JsonValue *value = reply.member(entry.key);
            if (!value || value->isNull())
                continue;
            if (value->kind() != JsonValue::Array)
                throw std::runtime_error(
                    QString(QStringLiteral("table ") + entry.key + QStringLiteral(" is not an array")).toStdString());
            if (value->items().isEmpty())
                continue;
            const SyncHelper::Executor executor = SyncHelper::executorFor(entry.key);
            // Skipping the table instead would let the page commit and its cursors rise past rows
            // that were never written.
            if (!executor)
                throw std::runtime_error(QString(QStringLiteral("no executor for table ") + entry.key).toStdString());
            executor(JsonValue::object({{QStringLiteral("array"), *value}}));
            // Counts rows handed over, including those an executor then skips as already known, so
            // a page of such rows still counts as progress.
            out.rows += value->items().size();
        }
        unit.commit();
        // Taken only after the commit, so the effects reported are those of rows that really are
        // stored.
        out.effects = SyncHelper::takePageEffects();
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "recive insert error:" << e.what();
        out.kind = PageApplied::Kind::Failed;
        out.failure = Failure::other(QString::fromUtf8(e.what()));
        // Tables applied before the failure had already been added to the count, but their rows
        // are gone with the unit.
        out.rows = 0;
    } catch (...) {
        qCWarning(lcSync) << "recive insert error: unknown";
        out.kind = PageApplied::Kind::Failed;
        out.failure = Failure::other(QString());
        out.rows = 0;
    }
    return out;
}

bool raiseCursors(QMap<QString, qint64> &cursors, const JsonValue &reply)
{
    const JsonValue *next = reply.member(QStringLiteral("next_cursor"));
    // No usable "next_cursor" is not an error: the caller may still see progress in the rows or in
    // a new start time.
    if (!next || next->kind() != JsonValue::Object)
        return false;
    const QStringList tables = TableRegistry::synchronisedTables();
    bool raised = false;
    for (const auto &m : next->members()) {
        if (!tables.contains(m.first))
            continue;
        const qint64 value = Test::tInt(reciveText(&m.second));
        // A table without a cursor counts as 0, so a value of 0 or less is never stored. With a
        // cursor at 5, a received 7 replaces it, while 5 or 3 leaves it alone.
        if (value > cursors.value(m.first, 0)) {
            cursors.insert(m.first, value);
            raised = true;
        }
    }
    return raised;
}

QString cursorsJson(const QMap<QString, qint64> &cursors)
{
    QString out = QStringLiteral("{");
    for (auto it = cursors.constBegin(); it != cursors.constEnd(); ++it) {
        // Anything beyond the opening brace means a member is already written, so cursors a=5 and
        // b=9 give {"a":5,"b":9} and an empty map gives {}.
        if (out.size() > 1)
            out += u',';
        out += JsonText::quote(it.key()) + u':' + QString::number(it.value());
    }
    return out + u'}';
}

namespace {

// One receive half: its pages one after another, each applied before the next is asked for.
class Reciver : public StageRunner, public std::enable_shared_from_this<Reciver>
{
public:
    Reciver(std::shared_ptr<RunWork> work, std::function<void(StageResult)> done)
        : StageRunner(std::move(work), std::move(done)),
          m_firstSynchronisation(m_work->account().lastSync == neverSynchronised())
    { }

    // Asks for one page. The first request carries part 0, cursors {} and no start time; later
    // ones send back the start time the server gave and the cursors raised so far.
    void recive()
    {
        m_work->update([](RunState &) {});
        m_work->status(QStringLiteral("دریافت اطلاعات"));
        RequestFields extra;
        extra.insert(QStringLiteral("lastSyncDate"), m_work->account().lastSync);
        extra.insert(QStringLiteral("part"), QString::number(m_part));
        extra.insert(QStringLiteral("cursors"), cursorsJson(m_cursors));
        if (m_syncStart)
            extra.insert(QStringLiteral("sync_start"), *m_syncStart);
        auto self = shared_from_this();
        // A page may be large: it is bounded as a file is, not as an answer.
        m_work->post(
            kRecivePath, kReciveAction, extra, [self](const HttpReply &reply) { self->answered(reply); },
            ReplySize::file);
    }

private:
    // Checks go from the transport inwards, and nothing reaches the database until all have
    // passed. Each early return ends the stage through finish().
    void answered(const HttpReply &reply)
    {
        if (reply.failure != HttpReply::Failure::None || reply.statusCode != 200) {
            finish(StageResult::failed(Failure::fromReply(reply)));
            return;
        }
        JsonValue page;
        if (!parseJson(QString::fromUtf8(reply.body), page)) {
            finish(StageResult::failed(Failure::jsonDecode()));
            return;
        }
        if (page.kind() != JsonValue::Object) {
            finish(StageResult::failed(Failure::other(QString())));
            return;
        }

        bool newStart = false;
        if (const JsonValue *start = page.member(QStringLiteral("sync_start"))) {
            const QString text = reciveText(start);
            // Only the length is tested here; whether the text is a real date is decided after the
            // last page. A text of another length leaves the earlier start time in place.
            if (text.size() == kSyncStartLength) {
                // True for the first start time and for a changed one, which pageCommitted accepts
                // as progress.
                newStart = !m_syncStart || *m_syncStart != text;
                m_syncStart = text;
            }
        }
        const bool more = Test::tInt(reciveText(page.member(QStringLiteral("may_be_more_data")))) == 1;

        // The page must be the signed-in account's, and so must this run.
        const JsonValue *user = page.member(QStringLiteral("username"));
        const QString replyUser = user && user->kind() == JsonValue::String ? user->toString() : QString();
        const QString signedIn = SignedInUser::shared();
        // Three names must agree: the reply's, the one signed in now and the one this run was
        // started for. The empty name is refused separately, since empty names would match each
        // other.
        if (replyUser.isEmpty() || replyUser != signedIn || signedIn != m_work->account().userName) {
            qCWarning(lcSync) << "a page for another user: not applied";
            finish(StageResult::rejectedWith(QStringLiteral("خطا. کد 2")));
            return;
        }

        m_work->update([](RunState &s) { s.reciveTableCounter = 0; });
        PageHooks hooks;
        hooks.tableOffered = [work = m_work] { work->update([](RunState &s) { ++s.reciveTableCounter; }); };
        hooks.signedInUser = [] { return SignedInUser::shared(); };
        const PageApplied applied = insertPage(page, replyUser, m_firstSynchronisation && m_part == 0, hooks);
        if (applied.kind == PageApplied::Kind::OtherUser) {
            finish(StageResult::rejectedWith(QStringLiteral("خطا. کد ۲")));
            return;
        }
        if (applied.kind == PageApplied::Kind::Failed) {
            // insertPage takes the effects only after a commit, so those gathered before the
            // failure are still held for this thread and are dropped here.
            SyncHelper::takePageEffects();
            finish(StageResult::failed(applied.failure));
            return;
        }
        if (applied.effects.any()) {
            // A new fiscal year or a received currency is taken up by the UI once its
            // connection sees the page's rows; the run goes on after that.
            auto self = shared_from_this();
            const SyncHelper::PageEffects effects = applied.effects;
            // The continuation holds copies of the page and its outcome, because it may run after
            // this method has returned.
            m_work->uiThen(
                [effects] { SyncHelper::applyPageEffects(effects); },
                [self, page, applied, newStart, more] { self->pageCommitted(page, applied, newStart, more); });
            return;
        }
        pageCommitted(page, applied, newStart, more);
    }

    // Reached only for a committed page, directly or by way of the UI thread. Raising the cursors
    // earlier could move them past rows that were rolled back.
    void pageCommitted(const JsonValue &page, const PageApplied &applied, bool newStart, bool more)
    {
        m_count += applied.rows;
        const bool raised = raiseCursors(m_cursors, page);
        {
            const qint64 count = m_count;
            const QHash<QString, qint64> cursors(m_cursors.constKeyValueBegin(), m_cursors.constKeyValueEnd());
            const std::optional<QString> start = m_syncStart;
            m_work->update([count, cursors, start](RunState &s) {
                s.reciveCount = count;
                s.reciveCursors = cursors;
                s.syncStart = start;
            });
        }

        if (more) {
            // A server that keeps saying "more" without moving on would page for ever.
            if (applied.rows == 0 && !raised && !newStart) {
                finish(StageResult::failed(Failure::other(QStringLiteral("صفحهٔ دریافتی بدون داده و پیشرفت"))));
                return;
            }
            // Parts count from 0, so part 99999 is the last one allowed, which makes 100000 pages.
            // Pages already committed stay in the database, but no new date is stored.
            if (m_part + 1 >= kMaxRecivePages) {
                finish(StageResult::failed(
                    Failure::other(QStringLiteral("تعداد صفحه‌های دریافتی از حد گذشت"))));
                return;
            }
            ++m_part;
            const int part = m_part;
            m_work->update([part](RunState &s) {
                s.recivePart = part;
                s.reciveTableCounter = 0;
            });
            recive();
            return;
        }

        const JsonValue *currentDate = page.member(QStringLiteral("current_date"));
        // Required even when the start time will be used as the date, so a last page without it
        // fails the stage.
        if (!currentDate || currentDate->kind() != JsonValue::String || currentDate->toString().isEmpty()) {
            finish(StageResult::failed(Failure::other(QStringLiteral("current_date"))));
            return;
        }
        // The pages held to what the server had when the run began: a row it took meanwhile
        // comes with the next run, asked from that moment.
        const bool startIsDate =
            m_syncStart && QDateTime::fromString(*m_syncStart, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid();
        // A start time such as "2022-13-01 00:00:00" has the right length but is no valid date,
        // and current_date is used in its place.
        const QString date = startIsDate ? *m_syncStart : currentDate->toString();
        const bool newData = SyncHelper::isNewDataRecive(page);
        const bool first = m_firstSynchronisation;
        // The date goes into the preferences on the UI thread while this thread recomputes:
        // neither reads what the other writes, and the run's end reaches the UI after the date.
        auto self = shared_from_this();
        m_work->uiAlong([date, first] { endOfRecive(date, first); },
                        [self, newData, first] { self->recompute(newData, first); });
    }

    void recompute(bool newData, bool first)
    {
        try {
            // The whole database after a first synchronisation, else the rows flagged stale; a
            // full recomputation still owed (a run killed half-way) runs whole either way.
            Recompute::runOwed(first ? Recompute::Mode::All : Recompute::Mode::Flagged, m_work->account().year);
            Store::addPreStore();
            FundAcc::addPreFund();
        } catch (const std::exception &e) {
            qCWarning(lcSync).noquote() << "Sync fatal error:" << e.what();
            finish(StageResult::failed(Failure::other(QString::fromUtf8(e.what()))));
            return;
        }
        StageResult r = StageResult::done(newData);
        // Set only here, after every page has been applied and the recomputation has ended without
        // an exception.
        r.receiveEnded = true;
        r.firstSynchronisation = first;
        finish(r);
    }

    const bool m_firstSynchronisation;
    int m_part = 0;
    QMap<QString, qint64> m_cursors;
    std::optional<QString> m_syncStart;
    // The sum over all committed pages of this run, not the count of the current page.
    qint64 m_count = 0;
};

} // namespace

void reciveChanges(std::shared_ptr<RunWork> work, std::function<void(StageResult)> done)
{
    // No pointer to the Reciver is kept here: the callbacks own it from now on. It must be created
    // through a shared pointer, since shared_from_this() throws otherwise.
    std::make_shared<Reciver>(std::move(work), std::move(done))->recive();
}

} // namespace Sync
