#pragma once

#include "db/DB.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>

// The recomputation of stale cached totals, run by a one-shot worker on its own connection
// inside one BEGIN IMMEDIATE transaction. A step is named by the table of the record kind that
// declares it (`RecordKind::recompute`), and the steps run in the places the kinds give them
// (persons after invoices and returns, whose stored amounts they sum); each subsystem fills
// its slot.
//
// The worker selects the rows of a step (flagged ones, or all live ones), hands their business
// ids to the step, and afterwards clears `must_update` on exactly those rows, so a row flagged
// after the selection keeps its flag. A slot without a routine is skipped and clears nothing.
class Recompute
{
public:
    enum class Mode { Flagged, All };
    using Step = QString; // the table of the kind whose step it is

    struct Context
    {
        Mode mode;
        qint64 year; // the fiscal year chosen on the UI thread when the worker started
    };
    using Routine = std::function<void(const QList<qint64> &ids, const Context &context)>;

    struct Slot
    {
        QString name; // the step's name in logs: its kind's table
        QString table; // where its `must_update` flags sit
        bool yearly; // only rows of the current fiscal year (that table is yearly)
        bool liveOnly; // flagged rows with `remove` = 0 only (all-rows mode always)
        Routine routine; // empty until the owning subsystem fills it
    };

    // A routine may be set before the kinds are registered; it is kept by the step's name.
    static void setRoutine(const Step &step, Routine routine);
    // The routine of a step whose rows are recomputed one by one: `update` on every id.
    static void setRowRoutine(const Step &step, std::function<void(qint64 id)> update);
    // The registered kinds' steps, in their order.
    static QList<Slot> steps();

    // On the calling thread's open connection, inside the caller's unit of work.
    static void runSteps(const Context &context);
    // One step alone, the same way; false (nothing done) while its slot is empty.
    static bool runStep(const Step &step, const Context &context);
    // A step run by the given routine in place of its slot's: the same selection and clearing.
    // Throws DbError(UnknownName) for a step no registered kind declares.
    static void runStepWith(const Step &step, const Context &context, const Routine &routine);
    // The ids a step would hand its routine: flagged rows, or every live row, of the year.
    static QList<qint64> rowIds(const Step &step, const Context &context);
    // `update` on each of those ids, on the calling thread (no flag is cleared).
    static void forEachRow(const Step &step, const Context &context, const std::function<void(qint64 id)> &update);

    // Records, inside the caller's unit of work, that every cached total is stale (the current
    // year changes). From then on every run of the worker, flagged or all, recomputes all rows,
    // until one such run has committed; a crash in between leaves it to the next start.
    static void markAllStale();
    static bool allStale();

    // On the calling thread's open connection, in one unit of its own: the steps of `mode`
    // (every row while a full recomputation is owed), then the owed mark cleared with them.
    // Returns the mode that ran.
    static Mode runOwed(Mode mode, qint64 year);

    // Starts the worker for the signed-in account.
    static QFuture<void> start(Mode mode);
    static QFuture<void> start(Mode mode, const QString &userName, qint64 year);
};

// The recomputation members of a record kind whose rows are recomputed one by one by its static
// update(id), its step named by its TABLE: update of every live row of a fiscal year (the
// current one without a year), or only of the flagged ones, and the kind's step filled.
template <class Kind>
struct RowRecompute
{
    static void updateAll(qint64 year) { each(Recompute::Mode::All, year); }
    static void mustUpdate(qint64 year) { each(Recompute::Mode::Flagged, year); }
    static void updateAll() { updateAll(DB::currentYear()); }
    static void mustUpdate() { mustUpdate(DB::currentYear()); }
    static void installRecompute()
    {
        Recompute::setRowRoutine(Kind::TABLE, [](qint64 id) { Kind::update(id); });
    }

private:
    static void each(Recompute::Mode mode, qint64 year)
    {
        Recompute::forEachRow(Kind::TABLE, {mode, year}, [](qint64 id) { Kind::update(id); });
    }
};
