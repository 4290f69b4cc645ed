/*
 * Recalculates stored rows table by table, in the order given by each record kind's place.
 * Routines are registered per step; a run selects the row ids, passes them to the routine and then
 * clears must_update on those rows. The start functions queue this on DbWorker, where runOwed
 * wraps all steps in one transaction and widens the run to all rows when a full recalculation is
 * pending. Registration may come from another thread, so the routine map is guarded by a mutex.
 */
#include "Recompute.h"

#include "core/Login.h"
#include "db/DB.h"
#include "db/DbError.h"
#include "db/DbWorker.h"
#include "db/RecordKind.h"
#include "db/Settings.h"
#include "db/TableRegistry.h"
#include "db/Tables.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QtDebug>

#include <algorithm>
#include <optional>

namespace {

QMutex g_slotsMutex;

// A row of this database's own copy, never sent to the server.
const QString kAllStaleKey = QStringLiteral("recompute_all_pending");

// Built at first use, so a routine can be registered during static initialisation. Callers hold
// g_slotsMutex while they use the map.
QHash<QString, Recompute::Routine> &recomputeRoutines()
{
    static QHash<QString, Recompute::Routine> map;
    return map;
}

std::optional<Recompute::Slot> recomputeSlotOf(const RecordKind &kind)
{
    // A negative place means the kind has no recalculation step.
    if (kind.recompute.place < 0)
        return std::nullopt;
    const QString table = kind.recompute.flagTable.isEmpty() ? kind.table : kind.recompute.flagTable;
    // The flagged rows may live in another table, and then that table's kind decides whether a
    // year filter applies. Without such a kind, the step's own traits are used.
    const auto flagged = table == kind.table ? nullptr : RecordKinds::find(table);
    const bool yearly = (flagged ? flagged->traits : kind.traits).yearly();
    QMutexLocker lock(&g_slotsMutex);
    // The routine is copied under the lock, so it runs later without holding the mutex, even if
    // setRoutine replaces it meanwhile.
    return Recompute::Slot{kind.table, table, yearly, kind.recompute.liveOnly, recomputeRoutines().value(kind.table)};
}

Recompute::Slot requireRecomputeSlot(const Recompute::Step &step)
{
    const auto kind = RecordKinds::find(step);
    const std::optional<Recompute::Slot> slot = kind ? recomputeSlotOf(*kind) : std::nullopt;
    if (!slot)
        throw DbError(DbError::UnknownName, QStringLiteral("no recomputation step: ") + step);
    return *slot;
}

QList<qint64> selectIds(const Recompute::Slot &slot, const Recompute::Context &ctx)
{
    auto t = TableRegistry::require(slot.table);
    const QString idColumn = slot.table + QStringLiteral("_id");
    // Names cannot be bound as parameters, so table and column are checked against the registry
    // before they go into the SQL text.
    TableRegistry::requireColumn(*t, idColumn);
    QString sql = QStringLiteral("SELECT ") + idColumn + QStringLiteral(" FROM ") + slot.table;
    QStringList where;
    // A flagged run of a yearly table that is not liveOnly gives "WHERE must_update = 1 AND year =
    // ?"; a full run swaps the first condition for "remove = 0".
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
    // The ids are collected in full before the routine starts, so its writes cannot change the
    // selection halfway.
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
    // The must_update != 0 condition spares a write for rows that were not flagged, which a full
    // run also selects.
    SqlStatement st = DB::db().prepare(QStringLiteral("UPDATE ") + slot.table
                                       + QStringLiteral(" SET must_update = 0 WHERE must_update != 0 AND ") + slot.table
                                       + QStringLiteral("_id = ?"));
    for (qint64 id : ids) {
        st.bind(1, id);
        st.exec();
        // SQLite accepts new bindings only after a reset, so each round ends with one.
        st.reset();
    }
}

} // namespace

void Recompute::setRoutine(const Step &step, Routine routine)
{
    QMutexLocker lock(&g_slotsMutex);
    if (routine)
        recomputeRoutines().insert(step, std::move(routine));
    else
        recomputeRoutines().remove(step);
}

QList<Recompute::Slot> Recompute::steps()
{
    QList<std::pair<int, Slot>> placed;
    for (const auto &kind : RecordKinds::all())
        if (const std::optional<Slot> slot = recomputeSlotOf(*kind))
            placed.append({kind->recompute.place, *slot});
    // The stable sort leaves kinds with the same place in their registry order.
    std::stable_sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Slot> out;
    for (const auto &p : placed)
        out << p.second;
    return out;
}

void Recompute::runSteps(const Context &context)
{
    // A step without a routine is skipped, and its flags stay set.
    for (const Slot &slot : steps())
        if (slot.routine)
            runStepWith(slot.name, context, slot.routine);
}

bool Recompute::runStep(const Step &step, const Context &context)
{
    const auto kind = RecordKinds::find(step);
    const std::optional<Slot> slot = kind ? recomputeSlotOf(*kind) : std::nullopt;
    if (!slot || !slot->routine)
        return false;
    runStepWith(step, context, slot->routine);
    return true;
}

void Recompute::runStepWith(const Step &step, const Context &context, const Routine &routine)
{
    const Slot slot = requireRecomputeSlot(step);
    const QList<qint64> ids = selectIds(slot, context);
    routine(ids, context);
    // Comes after the routine, so an exception leaves the flags alone. Only the selected rows are
    // cleared, including flags the routine set on them again.
    clearFlags(slot, ids);
}

void Recompute::setRowRoutine(const Step &step, std::function<void(qint64 id)> update)
{
    setRoutine(step, [update = std::move(update)](const QList<qint64> &ids, const Context &) {
        for (qint64 id : ids)
            update(id);
    });
}

void Recompute::forEachRow(const Step &step, const Context &context, const std::function<void(qint64 id)> &update)
{
    // Unlike runStepWith, this leaves must_update as it is.
    for (qint64 id : rowIds(step, context))
        update(id);
}

QList<qint64> Recompute::rowIds(const Step &step, const Context &context)
{
    return selectIds(requireRecomputeSlot(step), context);
}

void Recompute::markAllStale() { Settings::setLocalString(kAllStaleKey, QStringLiteral("true")); }

bool Recompute::allStale()
{
    // A database without the settings table (a tool's own, a test's) owes nothing.
    return Tables::isTableExists(Settings::TABLE) && Settings::getBoolean(kAllStaleKey, false);
}

Recompute::Mode Recompute::runOwed(Mode mode, qint64 year)
{
    // A failure rolls the unit back: nothing of this call is stored and the flags stay for
    // the next one.
    Transaction unit;
    // The pending mark outranks the requested mode: a Flagged call with the mark set runs and
    // returns All.
    const bool owed = allStale();
    const Mode run = owed ? Mode::All : mode;
    runSteps(Context{run, year});
    // Cleared in the same transaction as the recalculated rows, so the mark cannot vanish without
    // the work being stored.
    if (owed)
        Settings::setLocalString(kAllStaleKey, QString());
    unit.commit();
    return run;
}

// User and year are read here, at the time of the call, and not when the worker gets to the job.
QFuture<void> Recompute::start(Mode mode) { return start(mode, Login::getLoginUserName(), DB::currentYear()); }

QFuture<void> Recompute::start(Mode mode, const QString &userName, qint64 year)
{
    return DbWorker::run(userName, [mode, year] {
        QElapsedTimer timer;
        timer.start();
        const Mode run = runOwed(mode, year);
        if (run == Mode::All)
            qDebug().noquote() << QStringLiteral("⏱ UpdateAll Time: ") + QString::number(timer.elapsed())
                                      + QStringLiteral(" ms");
    });
}

QFuture<void> Tables::mustUpdateAll() { return Recompute::start(Recompute::Mode::Flagged); }
QFuture<void> Tables::updateAll() { return Recompute::start(Recompute::Mode::All); }
