/*
 * Closes the current fiscal year into a new one and deletes the latest one, each as a chain of
 * callbacks that shares a single Run holding the synchronisation guard and the caller's callback.
 * A closing recomputes totals, asks the server for its last year id, then reads the balances and
 * writes the openings in one transaction. A deletion counts and soft-deletes the year's rows and
 * records the switch to the previous year in one transaction. Errors up to the commit become
 * failures. After it the year is switched and totals are recomputed, and a failed recomputation
 * only clears a flag in the successful result.
 */
#include "fiscal/FiscalYearClosingService.h"

#include "account/Access.h"
#include "core/CustomHttpClient.h"
#include "core/Decimal.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/RequestParams.h"
#include "core/S.h"
#include "core/ServerAddress.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/Recompute.h"
#include "db/Tables.h"
#include "db/Year.h"
#include "core/JsonText.h"
#include "records/Store.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QSet>

#include <exception>
#include <memory>

namespace {

using Failure = FiscalYearFailure;

Failure stateError(const QString &message) { return {Failure::Kind::State, message, {}, {}}; }
Failure otherFailure(const QString &message) { return {Failure::Kind::Other, message, {}, {}}; }

// Call this only from inside a catch block: it rethrows the exception being handled to learn its
// type, and a bare throw with none active terminates the program.
QString describeCurrentException()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Runs `next` on the UI thread once the future has ended, with the failure it ended in.
void whenFinished(QFuture<void> future, std::function<void(std::optional<QString> error)> next)
{
    // The watcher belongs to the application object and not to the caller's context, so a closed
    // window does not cut the chain.
    auto *watcher = new QFutureWatcher<void>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [watcher, next = std::move(next)] {
        watcher->deleteLater();
        std::optional<QString> error;
        try {
            // The future has already ended, so this does not block; it is called because it
            // rethrows an exception stored in the future.
            watcher->future().waitForFinished();
        } catch (...) {
            error = describeCurrentException();
        }
        next(error);
    });
    // Set only after the connection is made, so that a future which has already ended still
    // reaches the handler.
    watcher->setFuture(future);
}

// Starts a recomputation; a failure to start counts as a failed run.
void recompute(QFuture<void> (*start)(), std::function<void(std::optional<QString> error)> next)
{
    QFuture<void> future;
    try {
        future = start();
    } catch (...) {
        const QString error = describeCurrentException();
        // Queued, so that `next` runs after this function has returned, just as it does when the
        // recomputation did start.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next, error] { next(error); }, Qt::QueuedConnection);
        return;
    }
    whenFinished(future, std::move(next));
}

// One closing or deletion from its start to its answer. It holds the running flag and lowers it
// before the caller hears the outcome.
template <typename Result>
struct Run
{
    std::unique_ptr<Sync::RunningGuard> guard;
    QPointer<QObject> context;
    // Tells a caller that passed no context, and is still answered, from one whose context has
    // been destroyed since, which leaves `context` null as well.
    bool hadContext = false;
    std::function<void(const FiscalYearOutcome<Result> &)> done;

    void answer(const FiscalYearOutcome<Result> &outcome)
    {
        // The guard goes first, so that a callback which starts another closing or deletion at
        // once does not find the flag still raised by this run. A refusal made before the guard
        // was raised resets an empty pointer, which does nothing.
        guard.reset();
        if (hadContext && !context)
            return;
        if (done)
            done(outcome);
    }
    void fail(const Failure &failure) { answer({std::nullopt, failure}); }
    void succeed(const Result &result) { answer({result, {}}); }
};

// The run starts without a guard; the caller raises it once its first checks have passed. Each
// continuation copies the shared pointer, which keeps the guard and the callback alive across the
// waits.
template <typename Result>
std::shared_ptr<Run<Result>> startRun(QObject *context, std::function<void(const FiscalYearOutcome<Result> &)> done)
{
    auto run = std::make_shared<Run<Result>>();
    run->context = context;
    run->hadContext = context != nullptr;
    run->done = std::move(done);
    return run;
}

// A refusal found before any wait still reaches the caller later, like every other answer.
template <typename Result>
void failLater(const std::shared_ptr<Run<Result>> &run, const Failure &failure)
{
    // The queued call holds its own copy of the run, so a guard that is already raised stays
    // raised until the failure is delivered.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [run, failure] { run->fail(failure); }, Qt::QueuedConnection);
}

// Text is read as a double first; when that double yields no Decimal, the amount counts as zero
// instead of stopping the closing.
Decimal amountOf(const QString &text) { return Decimal::fromDouble(Test::tDouble(text)).value_or(Decimal()); }

double toDouble(const Decimal &d) { return d.toDouble(); }

// Sums of amounts per id, remembering the order in which ids first appeared.
class Sums
{
public:
    // A zero amount still creates the entry. _readOpeningPersons relies on this to register a
    // person before any document is read.
    void add(qint64 id, const Decimal &amount)
    {
        auto it = m_sums.find(id);
        if (it == m_sums.end())
            m_sums.insert(id, amount);
        else
            *it += amount;
    }
    // An id that was never added yields a default Decimal, so balances can be combined without
    // testing for presence first.
    Decimal value(qint64 id) const { return m_sums.value(id); }
    bool contains(qint64 id) const { return m_sums.contains(id); }

private:
    QHash<qint64, Decimal> m_sums;
};

} // namespace

QString FiscalYearFailure::describe() const
{
    // The three texts are filled in by one arg() call, so a percent sign typed into the year name
    // is not taken for another placeholder. A name of two spaces is shown untrimmed, as
    // (newYearName: "  ").
    if (kind == Kind::Argument)
        return QStringLiteral("%1 (%2: \"%3\")").arg(message, argument, value);
    return message;
}

QString FiscalYearClosingService::notAdminToClose()
{
    return QStringLiteral("فقط مدیر می\u200cتواند دوره مالی جدید ایجاد کند.");
}
QString FiscalYearClosingService::emptyName() { return QStringLiteral("عنوان دوره مالی نباید خالی باشد."); }
QString FiscalYearClosingService::notLastYearToClose() { return QStringLiteral("فقط آخرین دوره مالی قابل بستن است."); }
QString FiscalYearClosingService::serverIdUnavailable()
{
    return QStringLiteral("استعلام آخرین شناسهٔ دوره از سرور ناموفق بود. اتصال اینترنت و تنظیمات سرور را بررسی کنید.");
}
QString FiscalYearClosingService::notAdminToDelete()
{
    return QStringLiteral("فقط مدیر می\u200cتواند دوره مالی را حذف کند.");
}
QString FiscalYearClosingService::firstYearNotDeletable() { return QStringLiteral("دوره مالی نخست قابل حذف نیست."); }
QString FiscalYearClosingService::notCurrentToDelete()
{
    return QStringLiteral("برای حذف، ابتدا آخرین دوره مالی را فعال کنید.");
}
QString FiscalYearClosingService::noPreviousYear() { return QStringLiteral("دوره مالی قبلی یافت نشد."); }

qint64 FiscalYearClosingService::_int(const QString &text) { return Test::tInt(text); }

// ---- the current year after a change ----

void FiscalYearClosingService::switchYear(qint64 yearId)
{
    // The stale mark is committed before the year is set, so stopping between the two leaves a
    // recomputation owed and not a changed year with old totals. A failure to record it is logged,
    // and the year is changed regardless.
    try {
        Transaction tx;
        Recompute::markAllStale();
        tx.commit();
    } catch (...) {
        qWarning().noquote() << "fiscal year: recording the owed recomputation failed:" << describeCurrentException();
    }
    G::setYear(int(yearId));
}

// ---- closing ----

void FiscalYearClosingService::close(const QString &remark, const QString &name, QObject *context, CloseDone done)
{
    auto run = startRun<FiscalYearClosingResult>(context, std::move(done));
    if (!Access::isAdmin())
        return failLater(run, stateError(notAdminToClose()));
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return failLater(run, Failure{Failure::Kind::Argument, emptyName(), QStringLiteral("newYearName"), name});
    // A closing never overlaps a synchronisation run, and keeps any from starting until it ends.
    run->guard = Sync::RunningGuard::raise();
    // No guard means the flag is already raised elsewhere, so the closing is refused.
    if (!run->guard)
        return failLater(run, stateError(S::system_doing_sync_prosecc()));

    qint64 closedYear = 0;
    try {
        DB::db();
        // The id is taken once and carried by value through the waits below, so the later steps
        // read this year's rows whatever the current year is by then.
        closedYear = G::year();
        if (closedYear != Year::getLastYearId())
            return failLater(run, stateError(notLastYearToClose()));
    } catch (...) {
        return failLater(run, otherFailure(describeCurrentException()));
    }

    const QString trimmedRemark = remark.trimmed();
    // The stock cache above all must be fresh before it is carried over.
    recompute(&Tables::mustUpdateAll, [run, closedYear, trimmedName, trimmedRemark](std::optional<QString> error) {
        if (error)
            return run->fail(otherFailure(QStringLiteral("recomputing stale totals failed: ") + *error));
        qint64 largest = 0;
        try {
            largest = Year::getLargestAssignedYearId();
        } catch (...) {
            return run->fail(otherFailure(describeCurrentException()));
        }
        // The application object is passed here, not the caller's context, because the closing
        // must run on even when the window that asked for it has gone.
        _getNextYearId(largest, QCoreApplication::instance(),
                       [run, closedYear, trimmedName, trimmedRemark](std::optional<qint64> next) {
                           if (!next)
                               return run->fail(stateError(serverIdUnavailable()));
                           qint64 newYear = *next;
                           try {
                               const QString dateTime = MyDate::currentDateTime();
                               const QString closedName = Year::getName(closedYear);
                               // Reading inside the write transaction makes the openings and the rows they come
                               // from one snapshot.
                               Transaction tx;
                               // Local years may have been added while the server was being asked,
                               // so the id is raised again inside the transaction. With 8 proposed
                               // and a largest local id that is now 8, the new year becomes 9.
                               newYear = std::max(newYear, Year::getLargestAssignedYearId() + 1);
                               const QList<_PersonOpening> persons = _readOpeningPersons(closedYear);
                               // No year is passed: this reads the inventory table as it stands,
                               // which is why the recomputation has to come before it and the new
                               // year's rows after it.
                               const QList<_InventoryOpening> stock = _readOpeningInventories();
                               const QList<_FundOpening> funds = _readOpeningFunds(closedYear);
                               const QList<QVariantMap> cheques = _readOpenCheques(closedYear);
                               _insertYear(newYear, trimmedName, trimmedRemark, dateTime);
                               for (const _PersonOpening &p : persons)
                                   _insertPersonOpening(p, newYear, dateTime);
                               for (const _InventoryOpening &i : stock)
                                   _insertInventoryOpenings(i, newYear, dateTime);
                               for (const _FundOpening &f : funds)
                                   _insertFundOpening(f, newYear, dateTime);
                               for (const QVariantMap &c : cheques)
                                   _insertOpenCheque(c, newYear, dateTime, closedName);
                               // Recorded inside the transaction, so the switch is stored together
                               // with the new year or not at all. Year::switchDone follows only
                               // after the commit, once nothing can undo the year it switches to.
                               Year::recordSwitch(newYear);
                               tx.commit();
                           } catch (...) {
                               return run->fail(otherFailure(describeCurrentException()));
                           }
                           // The recomputation's worker reads the current year when it starts.
                           Year::switchDone(newYear);
                           // The new year is committed by now, so an error here cannot turn the
                           // closing into a failure; it is passed on as `recomputed` being false.
                           recompute(&Tables::updateAll, [run](std::optional<QString> error) {
                               run->succeed(FiscalYearClosingResult{!error.has_value()});
                           });
                       });
    });
}

// Takes one more than the larger of the two ids, so that neither side has used the result: local 4
// and server 6 give 7, and so do local 6 and server 4. Without a server id there is no result, and
// the closing stops before it writes anything.
void FiscalYearClosingService::_getNextYearId(qint64 largestLocal, QObject *context,
                                              std::function<void(std::optional<qint64>)> done)
{
    _readServerLastYearId(context, [largestLocal, done = std::move(done)](std::optional<qint64> server) {
        if (!server)
            return done(std::nullopt);
        done(std::max(largestLocal, *server) + 1);
    });
}

void FiscalYearClosingService::_readServerLastYearId(QObject *context, std::function<void(std::optional<qint64>)> done)
{
    const QString server = Login::getServer().trimmed();
    // A default QUrl is not valid, so a server that was never set takes the same path as an
    // address that cannot be parsed.
    const QUrl url =
        server.isEmpty() ? QUrl() : ServerAddress::httpsUrl(server, QStringLiteral("/app/zolvani/actions.php"));
    if (!url.isValid()) {
        // Queued, so that `done` is not called before this method returns.
        QMetaObject::invokeMethod(
            context, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    RequestFields fields = Common::params();
    fields.insert(QStringLiteral("action"), QStringLiteral("get_last_year_id"));
    fields.insert(QStringLiteral("username"), Login::getLoginUserName());
    fields.insert(QStringLiteral("password"), Login::getLoginPassword());
    RequestOptions options;
    // Limits the wait to 12 seconds, since the synchronisation flag stays raised for as long as
    // the request runs.
    options.timeoutMs = 12000;
    CustomHttpClient::postForm(
        url, fields, context, [done](const HttpReply &reply) { done(lastYearIdOfReply(reply)); }, options);
}

std::optional<qint64> FiscalYearClosingService::lastYearIdOfReply(const HttpReply &reply)
{
    if (!reply.isOk() || reply.body.isEmpty())
        return std::nullopt;
    const QJsonDocument doc = JsonText::readDocument(reply.body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // "error" is the server refusing (a wrong password, say): as 0 it would let this device
    // hand out an id the server already knows.
    if (o.value(QStringLiteral("result")).toString() != QLatin1String("ok"))
        return std::nullopt;
    // The second name is tried only when the first is absent or null. A "last_year_id" that is
    // present but unreadable gives nothing, even beside a good "year_id".
    QJsonValue id = o.value(QStringLiteral("last_year_id"));
    if (id.isUndefined() || id.isNull())
        id = o.value(QStringLiteral("year_id"));
    if (id.isUndefined() || id.isNull())
        return std::nullopt;
    // Accepts the id as a JSON number or as a string. An object or an array turns into empty text
    // here and is refused by the next test.
    const QString text = id.isString() ? id.toString() : id.toVariant().toString();
    // Checked before the conversion because tInt returns a plain number, which could not show that
    // the text was unreadable.
    if (text.trimmed().isEmpty() || !Test::isDouble(text.trimmed()))
        return std::nullopt;
    const qint64 value = Test::tInt(text);
    // Zero is a valid answer: with a largest local id of 0 as well, the next year gets id 1.
    if (value < 0)
        return std::nullopt;
    return value;
}

// Works out what each live person carries over; a positive balance means that the person owes.
// Invoices, returns and payments go into `entries`, cheques into `effect`, and the part of the
// cheques that is carried over separately into `pending`.
QList<FiscalYearClosingService::_PersonOpening> FiscalYearClosingService::_readOpeningPersons(qint64 year)
{
    QList<qint64> persons;
    Sums entries;
    {
        // Each person is entered with zero, which both marks the id as live and skips a person_id
        // that occurs twice. The list keeps the row order for the output.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT person_id FROM person WHERE remove = 0 ORDER BY id"));
        while (st.step()) {
            const qint64 id = st.int64(0);
            if (entries.contains(id))
                continue;
            persons << id;
            entries.add(id, Decimal());
        }
    }
    // Ids that are not live persons are dropped here, among them the -1 that openings write for
    // the other party.
    auto addDocumentBalance = [&](qint64 person, const Decimal &amount) {
        if (!amount.isZero() && entries.contains(person))
            entries.add(person, amount);
    };
    // Invoices and returns: buyer and seller; payments: payer and receiver.
    auto documents = [&](const QString &sql, int sign) {
        // With sign +1 the first id gains the amount and the second loses it; with -1 it is the
        // other way round. A sale of 100 to person 5 gives +100, and a payment of 40 by person 5
        // then gives -40, leaving 60 owed.
        SqlStatement st = DB::db().prepare(sql);
        st.bind(1, year);
        while (st.step()) {
            const qint64 first = st.int64(0), second = st.int64(1);
            const Decimal amount = amountOf(st.text(2));
            addDocumentBalance(first, sign > 0 ? amount : -amount);
            if (second != first)
                addDocumentBalance(second, sign > 0 ? -amount : amount);
        }
    };
    documents(QStringLiteral("SELECT buyer_id, seller_id, amount FROM buy_sell WHERE remove = 0 AND year = ?"), +1);
    documents(QStringLiteral("SELECT payer_id, receiver_id, amount FROM pay_recive WHERE remove = 0 AND year = ?"), -1);
    documents(QStringLiteral("SELECT buyer_id, seller_id, amount FROM back_buy_sell WHERE remove = 0 AND year = ?"),
              -1);

    // C: what the year's cheques did to each person; W: the pending ones, which go over as
    // cheques and so must not be in the opening as well.
    Sums effect, pending;
    {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT payer_id, receiver_id, transfer_to_id, amount, is_passed FROM cheque WHERE remove = 0 AND year = ?"));
        st.bind(1, year);
        while (st.step()) {
            const qint64 p = st.int64(0), r = st.int64(1), t = st.int64(2);
            const Decimal a = amountOf(st.text(3));
            const qint64 s = Test::tInt(st.text(4));
            if (a.isZero())
                continue;
            // Cheques with status 3 leave the balances untouched. For the others the payer goes
            // down and the receiver and the transferee go up; the test against `t` keeps a
            // receiver who is also the transferee from being raised twice.
            if (s != 3) {
                if (p > 0 && p != t)
                    effect.add(p, -a);
                if (r > 0 && r != t)
                    effect.add(r, a);
                if (t > 0)
                    effect.add(t, a);
            }
            // Mirrors the effect of a cheque that is copied into the new year. For 100 from person
            // 5 to -1, transferred to person 8, both sums hold -100 for 5 and +100 for 8, so they
            // cancel out in the opening.
            if (s == 1) {
                if (p == -1 && r > 0)
                    pending.add(r, a);
                else if (r == -1 && p > 0 && p != t)
                    pending.add(p, -a);
                if (t > 0)
                    pending.add(t, a);
            }
        }
    }
    QList<_PersonOpening> out;
    for (qint64 id : persons) {
        // Say person 5 has entries of 60 and paid -1 by a cheque of 30. With status 1 the opening
        // is 60 - 30 + 30 = 60, and the copied cheque lowers it to 30 in the new year. With a
        // status other than 1 or 3 nothing is pending, and the opening itself is 30.
        const Decimal balance = entries.value(id) + effect.value(id) - pending.value(id);
        if (!balance.isZero())
            out << _PersonOpening{id, toDouble(balance)};
    }
    return out;
}

QList<FiscalYearClosingService::_InventoryOpening> FiscalYearClosingService::_readOpeningInventories()
{
    QList<_InventoryOpening> out;
    // Grouped here, not by SQL SUM, so the balances are exact.
    struct Group
    {
        // The totals stay Decimal while rows are added; the double fields of `opening` are filled
        // only once the group is complete.
        _InventoryOpening opening;
        Decimal main, sub;
    };
    // Both queries share the order of columns 0 to 8. The one for variants has no columns 9 and
    // 10, so the sub prices may be read only when `variants` is false.
    auto collect = [&](const QString &sql, bool variants) {
        QList<Group> groups;
        QHash<QString, qsizetype> index;
        SqlStatement st = DB::db().prepare(sql);
        while (st.step()) {
            const qint64 product = st.int64(0), sku = variants ? st.int64(1) : 0, store = st.int64(2);
            // One group per product, sku and store: product 12 without a sku in store 3 gets the
            // key "12/0/3".
            const QString key = QStringLiteral("%1/%2/%3").arg(product).arg(sku).arg(store);
            auto it = index.constFind(key);
            if (it == index.cend()) {
                Group g;
                g.opening.productId = product;
                g.opening.skuId = sku;
                g.opening.storeId = store;
                g.opening.buyPrice = Test::tDouble(st.text(7));
                g.opening.sellPrice = Test::tDouble(st.text(8));
                if (!variants) {
                    g.opening.subBuyPrice = Test::tDouble(st.text(9));
                    g.opening.subSellPrice = Test::tDouble(st.text(10));
                }
                // The index stores a position and not a pointer, because appending may move the
                // groups in memory. The size is taken before the append, so it is the position of
                // the new group.
                it = index.insert(key, groups.size());
                groups << g;
            }
            Group &g = groups[*it];
            // Stock is input minus output over the group's rows: 10 in and 4 out, then 0 in and 8
            // out, leave -2, which is later written as a shortage.
            g.main += amountOf(st.text(3)) - amountOf(st.text(4));
            if (!variants)
                g.sub += amountOf(st.text(5)) - amountOf(st.text(6));
        }
        // Groups come out in query order, and those with a zero balance are kept;
        // _insertInventoryOpenings writes no row for them.
        for (Group &g : groups) {
            g.opening.balance = toDouble(g.main);
            g.opening.subBalance = toDouble(g.sub);
            out << g.opening;
        }
    };
    // The two queries do not overlap: this one takes rows without a sku for products not marked
    // advanced, the next one rows with a sku. The constant 0 columns hold the places of values a
    // query does not have.
    collect(QStringLiteral("SELECT i.product_id, 0, i.store_id, i.input, i.output, i.sub_input, i.sub_output, "
                           "p.buy_price, p.sell_price, p.buy_price_sub, p.sell_price_sub "
                           "FROM inventory i JOIN product p ON p.product_id = i.product_id "
                           "WHERE i.sku_id = 0 AND p.remove = 0 AND p.is_advanced_product = 0 "
                           "ORDER BY i.product_id, i.store_id, i.id"),
            false);
    collect(
        QStringLiteral("SELECT i.product_id, i.sku_id, i.store_id, i.input, i.output, 0, 0, s.buy_price, s.sell_price "
                       "FROM inventory i JOIN sku s ON s.sku_id = i.sku_id "
                       "WHERE i.sku_id > 0 AND s.remove = 0 "
                       "ORDER BY i.product_id, i.sku_id, i.store_id, i.id"),
        true);
    return out;
}

QList<FiscalYearClosingService::_FundOpening> FiscalYearClosingService::_readOpeningFunds(qint64 year)
{
    Sums balances;
    // Deposits count up and withdrawals down, per fund. Movements of a removed fund are summed
    // too, but it gets no opening, because the output below walks the live funds only.
    auto movements = [&](const QString &sql, bool deposit) {
        SqlStatement st = DB::db().prepare(sql);
        st.bind(1, year);
        while (st.step()) {
            const Decimal price = amountOf(st.text(1));
            balances.add(st.int64(0), deposit ? price : -price);
        }
    };
    movements(QStringLiteral("SELECT fund_acc_id, price FROM deposit WHERE remove = 0 AND year = ?"), true);
    movements(QStringLiteral("SELECT fund_acc_id, price FROM withdrawal WHERE remove = 0 AND year = ?"), false);
    QList<_FundOpening> out;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT fund_acc_id FROM fund_acc WHERE remove = 0 ORDER BY id"));
    QSet<qint64> seen;
    while (st.step()) {
        const qint64 id = st.int64(0);
        // A fund_acc_id that occurs in two rows would otherwise get its whole balance as an
        // opening twice.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const Decimal balance = balances.value(id);
        if (!balance.isZero())
            out << _FundOpening{id, toDouble(balance)};
    }
    return out;
}

QList<QVariantMap> FiscalYearClosingService::_readOpenCheques(qint64 year)
{
    // The status tested here must stay the one that _readOpeningPersons counts as pending. If they
    // differed, a cheque would be carried both as a cheque and in the opening, or in neither.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT fund_acc_id, buy_sell_id, cheque_number, name, bank_name, payer_id, receiver_id, transfer_to_id, "
        "pay_for, amount, transfer_date_time, due_date, is_passed, info FROM cheque "
        "WHERE remove = 0 AND year = ? AND is_passed = 1 ORDER BY id"));
    st.bind(1, year);
    QList<QVariantMap> out;
    while (st.step()) {
        QVariantMap row;
        // Values are stored under their column names, and _insertOpenCheque looks them up by the
        // same names. A column missing from the query would silently become 0 or empty text there.
        for (int c = 0; c < st.columnCount(); ++c)
            row.insert(st.columnName(c), st.value(c));
        out << row;
    }
    return out;
}

void FiscalYearClosingService::_insertYear(qint64 newYear, const QString &name, const QString &remark,
                                           const QString &dateTime)
{
    // The id is given explicitly, because it was chosen to lie above both the local and the
    // server's ids.
    DB::insert(Year::TABLE,
               KeyValues{{Year::ID, newYear}, {Year::NAME, name}, {Year::INFO, remark}, {Year::DATE_TIME, dateTime}},
               true, false);
}

void FiscalYearClosingService::_insertPersonOpening(const _PersonOpening &opening, qint64 newYear,
                                                    const QString &dateTime)
{
    // The opening is written as a payment that the next closing reads back with the same sign. A
    // balance of 60 becomes 60 paid by -1 to the person, which counts as +60 for the receiver; -25
    // becomes 25 paid by the person, which counts as -25.
    const bool owes = opening.balance > 0;
    DB::insert(
        QStringLiteral("pay_recive"),
        KeyValues{{QStringLiteral("date_time"), dateTime},
                  {QStringLiteral("year"), newYear},
                  {QStringLiteral("amount"), owes ? opening.balance : -opening.balance},
                  {QStringLiteral("info"), owes ? QStringLiteral("بدهی اول دوره") : QStringLiteral("طلب اول دوره")},
                  {QStringLiteral("payer_id"), owes ? qint64(-1) : opening.personId},
                  {QStringLiteral("receiver_id"), owes ? opening.personId : qint64(-1)}},
        true, false);
}

void FiscalYearClosingService::_insertInventoryOpenings(const _InventoryOpening &opening, qint64 newYear,
                                                        const QString &dateTime)
{
    // Main and sub quantities become separate rows, and a zero writes none. A main balance of 5
    // with a sub balance of -2 gives an input of 5 and an `is_sub` output of 2.
    if (opening.balance != 0)
        _insertInventoryOpening(dateTime, false, opening, newYear, opening.balance);
    if (opening.skuId == 0 && opening.subBalance != 0)
        _insertInventoryOpening(dateTime, true, opening, newYear, opening.subBalance);
}

void FiscalYearClosingService::_insertInventoryOpening(const QString &dateTime, bool sub,
                                                       const _InventoryOpening &opening, qint64 newYear,
                                                       double quantity)
{
    const bool shortage = quantity < 0;
    // Stock on hand is valued at the buying price and a shortage at the selling price, taken from
    // the sub prices for a sub quantity.
    const double unitPrice = sub ? (shortage ? opening.subSellPrice : opening.subBuyPrice)
                                 : (shortage ? opening.sellPrice : opening.buyPrice);
    KeyValues values{{QStringLiteral("date_time"), dateTime},
                     {QStringLiteral("year"), newYear},
                     {QStringLiteral("product_id"), opening.productId}};
    // The column is left out for a product without a sku, so the row gets whatever default the
    // table has.
    if (opening.skuId > 0)
        values << KeyValue{QStringLiteral("sku_id"), opening.skuId};
    // Stock that names no real store, with an id below 1, is put into the default store.
    values << KeyValue{QStringLiteral("store_id"), opening.storeId < 1 ? Store::defStore() : opening.storeId};
    values << KeyValue{QStringLiteral("fee"), unitPrice} << KeyValue{QStringLiteral("price"), unitPrice};
    if (sub)
        values << KeyValue{QStringLiteral("is_sub"), qint64(1)};
    // The sign chooses the column and the stored quantity is positive: -3 is written as an output
    // of 3.
    if (shortage)
        values << KeyValue{QStringLiteral("output"), -quantity};
    else
        values << KeyValue{QStringLiteral("input"), quantity};
    if (shortage)
        values << KeyValue{QStringLiteral("no_benefit"), qint64(1)};
    values << KeyValue{QStringLiteral("info"),
                       shortage ? QStringLiteral("کسری اول دوره") : QStringLiteral("موجودی اول دوره")};
    DB::insert(QStringLiteral("in_out"), values, true, false);
}

void FiscalYearClosingService::_insertFundOpening(const _FundOpening &opening, qint64 newYear, const QString &dateTime)
{
    // The sign chooses the table and the price is stored as positive: -50 becomes a withdrawal of
    // 50, which _readOpeningFunds counts as -50 at the next closing.
    const bool shortage = opening.balance < 0;
    DB::insert(shortage ? QStringLiteral("withdrawal") : QStringLiteral("deposit"),
               KeyValues{{QStringLiteral("date_time"), dateTime},
                         {QStringLiteral("year"), newYear},
                         {QStringLiteral("fund_acc_id"), opening.fundAccId},
                         {QStringLiteral("price"), shortage ? -opening.balance : opening.balance},
                         {QStringLiteral("info"),
                          shortage ? QStringLiteral("کسری اول دوره") : QStringLiteral("موجودی اول دوره")}},
               true, false);
}

void FiscalYearClosingService::_insertOpenCheque(const QVariantMap &cheque, qint64 newYear, const QString &dateTime,
                                                 const QString &closedYearName)
{
    // A null or missing column is written as 0 here, and as an empty string by `text` below.
    auto number = [&](const char *column) -> QVariant {
        const QVariant v = cheque.value(QString::fromLatin1(column));
        return v.isValid() && !v.isNull() ? v : QVariant(qint64(0));
    };
    auto text = [&](const char *column) -> QString {
        const QVariant v = cheque.value(QString::fromLatin1(column));
        return v.isValid() && !v.isNull() ? v.toString() : QString();
    };
    QString info = QStringLiteral("انتقال از دوره مالی ") + closedYearName;
    // The transfer note goes after any existing text, so a cheque carried over several closings
    // collects one note for each year it left.
    const QString oldInfo = text("info").trimmed();
    if (!oldInfo.isEmpty())
        info = oldInfo + QStringLiteral(" - ") + info;
    // This is a new row; the cheque in the closed year is left as it was. Its transfer and due
    // dates are copied, while `date_time` is the moment of closing.
    DB::insert(QStringLiteral("cheque"),
               KeyValues{{QStringLiteral("fund_acc_id"), number("fund_acc_id")},
                         {QStringLiteral("buy_sell_id"), number("buy_sell_id")},
                         {QStringLiteral("cheque_number"), text("cheque_number")},
                         {QStringLiteral("name"), text("name")},
                         {QStringLiteral("bank_name"), text("bank_name")},
                         {QStringLiteral("payer_id"), number("payer_id")},
                         {QStringLiteral("receiver_id"), number("receiver_id")},
                         {QStringLiteral("transfer_to_id"), number("transfer_to_id")},
                         {QStringLiteral("pay_for"), text("pay_for")},
                         {QStringLiteral("amount"), number("amount")},
                         {QStringLiteral("transfer_date_time"), text("transfer_date_time")},
                         {QStringLiteral("due_date"), text("due_date")},
                         {QStringLiteral("is_passed"), qint64(1)},
                         {QStringLiteral("year"), newYear},
                         {QStringLiteral("date_time"), dateTime},
                         {QStringLiteral("info"), info}},
               true, false);
}

// ---- deleting the latest year ----

void FiscalYearClosingService::deleteLatestYear(QObject *context, DeleteDone done)
{
    auto run = startRun<FiscalYearDeletionResult>(context, std::move(done));
    if (!Access::isAdmin())
        return failLater(run, stateError(notAdminToDelete()));
    run->guard = Sync::RunningGuard::raise();
    if (!run->guard)
        return failLater(run, stateError(S::system_doing_sync_prosecc()));

    qint64 previous = 0;
    int count = 0;
    try {
        DB::db();
        const qint64 last = Year::getLastYearId();
        // An id below 1 counts as the first year, which must remain.
        if (last < 1)
            return failLater(run, stateError(firstYearNotDeletable()));
        if (last != G::year())
            return failLater(run, stateError(notCurrentToDelete()));
        {
            // Year ids may have gaps, so the previous year is looked up and not computed: with
            // live years 0, 3 and 7, deleting 7 leads back to 3.
            SqlStatement st =
                DB::db().prepare(QStringLiteral("SELECT MAX(year_id) FROM year WHERE remove = 0 AND year_id < ?"));
            st.bind(1, last);
            // MAX over no rows still returns one row, holding null, so testing step() alone would
            // not notice that there is no earlier year.
            if (!st.step() || st.isNull(0))
                return failLater(run, stateError(noPreviousYear()));
            previous = _int(st.text(0));
        }
        Transaction tx;
        // Counting has to come before the deletion, because it looks at rows with `remove = 0` and
        // would find none afterwards.
        for (const QString &table : Year::tabelsByYear()) {
            // The table names are our own list's.
            SqlStatement st = DB::db().prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table
                                               + QStringLiteral(" WHERE remove = 0 AND year = ?"));
            st.bind(1, last);
            if (st.step())
                count += int(st.int64(0));
        }
        for (const QString &table : Year::tabelsByYear())
            DB::softDelete(table, KeyValues{{QStringLiteral("year"), last}}, true, false);
        // The year row, its documents and the recorded switch are committed together, so a failure
        // cannot leave a deleted year as the recorded one.
        DB::softDelete(Year::TABLE, KeyValues{{Year::ID, last}}, true, false);
        Year::recordSwitch(previous);
        tx.commit();
    } catch (...) {
        return failLater(run, otherFailure(describeCurrentException()));
    }
    Year::switchDone(previous);
    // The deletion is already committed, so the caller gets a success with the count even when the
    // recomputation fails.
    recompute(&Tables::updateAll, [run, count](std::optional<QString> error) {
        run->succeed(FiscalYearDeletionResult{count, !error.has_value()});
    });
}
