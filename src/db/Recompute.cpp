#include "Recompute.h"

#include "core/Login.h"
#include "db/DB.h"
#include "db/DbWorker.h"
#include "db/Settings.h"
#include "db/TableRegistry.h"
#include "db/Tables.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QtDebug>

namespace {

QMutex g_slotsMutex;

// A row of this database's own copy, never sent to the server.
const QString kAllStaleKey = QStringLiteral("recompute_all_pending");

QList<Recompute::Slot> &slotList()
{
    static QList<Recompute::Slot> list = {
        {QStringLiteral("buy_sell"), QStringLiteral("buy_sell"), true, true, {}},
        {QStringLiteral("back_buy_sell"), QStringLiteral("back_buy_sell"), true, true, {}},
        // The stock cache's flag sits on the product row.
        {QStringLiteral("inventory"), QStringLiteral("product"), false, false, {}},
        {QStringLiteral("person"), QStringLiteral("person"), false, true, {}},
        {QStringLiteral("fund_acc"), QStringLiteral("fund_acc"), false, true, {}},
    };
    return list;
}

QList<qint64> selectIds(const Recompute::Slot &slot, const Recompute::Context &ctx)
{
    auto t = TableRegistry::require(slot.table);
    const QString idColumn = slot.table + QStringLiteral("_id");
    TableRegistry::requireColumn(*t, idColumn);
    QString sql = QStringLiteral("SELECT ") + idColumn + QStringLiteral(" FROM ") + slot.table;
    QStringList where;
    if (ctx.mode == Recompute::Mode::Flagged)
        where << QStringLiteral("must_update = 1");
    if (ctx.mode == Recompute::Mode::All || slot.liveOnly)
        where << QStringLiteral("remove = 0");
    if (slot.yearly)
        where << QStringLiteral("year = ?");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    SqlStatement st = DB::db().prepare(sql);
    if (slot.yearly)
        st.bind(1, ctx.year);
    QList<qint64> ids;
    while (st.step())
        ids << st.int64(0);
    return ids;
}

void clearFlags(const Recompute::Slot &slot, const QList<qint64> &ids)
{
    auto t = TableRegistry::require(slot.table);
    if (!t->hasColumn(QStringLiteral("must_update")))
        return;
    SqlStatement st = DB::db().prepare(QStringLiteral("UPDATE ") + slot.table
                                       + QStringLiteral(" SET must_update = 0 WHERE must_update != 0 AND ")
                                       + slot.table + QStringLiteral("_id = ?"));
    for (qint64 id : ids) {
        st.bind(1, id);
        st.exec();
        st.reset();
    }
}

} // namespace

void Recompute::setRoutine(Step step, Routine routine)
{
    QMutexLocker lock(&g_slotsMutex);
    slotList()[int(step)].routine = std::move(routine);
}

QList<Recompute::Slot> Recompute::steps()
{
    QMutexLocker lock(&g_slotsMutex);
    return slotList();
}

void Recompute::runSteps(const Context &context)
{
    for (int step = 0; step < steps().size(); ++step)
        runStep(Step(step), context);
}

bool Recompute::runStep(Step step, const Context &context)
{
    const Slot slot = steps().at(int(step));
    if (!slot.routine)
        return false;
    runStepWith(step, context, slot.routine);
    return true;
}

void Recompute::runStepWith(Step step, const Context &context, const Routine &routine)
{
    const Slot slot = steps().at(int(step));
    const QList<qint64> ids = selectIds(slot, context);
    routine(ids, context);
    clearFlags(slot, ids);
}

QList<qint64> Recompute::rowIds(Step step, const Context &context)
{
    return selectIds(steps().at(int(step)), context);
}

void Recompute::markAllStale() { Settings::setLocalString(kAllStaleKey, QStringLiteral("true")); }

bool Recompute::allStale()
{
    // A database without the settings table (a tool's own, a test's) owes nothing.
    return Tables::isTableExists(Settings::TABLE) && Settings::getBoolean(kAllStaleKey, false);
}

QFuture<void> Recompute::start(Mode mode)
{
    return start(mode, Login::getLoginUserName(), DB::currentYear());
}

QFuture<void> Recompute::start(Mode mode, const QString &userName, qint64 year)
{
    return DbWorker::run(userName, [mode, year] {
        QElapsedTimer timer;
        timer.start();
        // A failure leaves the unit to the worker's end, which rolls it back: nothing of this
        // call is stored and the flags stay for the next one.
        DB::begin();
        const bool owed = allStale();
        const Mode run = owed ? Mode::All : mode;
        runSteps(Context{run, year});
        if (owed)
            Settings::setLocalString(kAllStaleKey, QString());
        DB::commit();
        if (run == Mode::All)
            qDebug().noquote() << QStringLiteral("⏱ UpdateAll Time: ") + QString::number(timer.elapsed())
                                      + QStringLiteral(" ms");
    });
}

QFuture<void> Tables::mustUpdateAll() { return Recompute::start(Recompute::Mode::Flagged); }
QFuture<void> Tables::updateAll() { return Recompute::start(Recompute::Mode::All); }
