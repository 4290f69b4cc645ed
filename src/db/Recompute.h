#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>

// The recomputation of stale cached totals, run by a one-shot worker on its own connection
// inside one BEGIN IMMEDIATE transaction. The steps run in a fixed order (persons after
// invoices and returns, whose stored amounts they sum); each subsystem fills its slot.
//
// The worker selects the rows of a step (flagged ones, or all live ones), hands their business
// ids to the step, and afterwards clears `must_update` on exactly those rows, so a row flagged
// after the selection keeps its flag. A slot without a routine is skipped and clears nothing.
class Recompute
{
public:
    enum class Mode { Flagged, All };
    enum Step { BuySell, BackBuySell, Inventory, Person, FundAcc };

    struct Context
    {
        Mode mode;
        qint64 year; // the fiscal year chosen on the UI thread when the worker started
    };
    using Routine = std::function<void(const QList<qint64> &ids, const Context &context)>;

    struct Slot
    {
        QString name;     // the step's name in logs
        QString table;    // where its `must_update` flags sit
        bool yearly;      // only rows of the current fiscal year
        bool liveOnly;    // flagged rows with `remove` = 0 only (all-rows mode always)
        Routine routine;  // empty until the owning subsystem fills it
    };

    static void setRoutine(Step step, Routine routine);
    static QList<Slot> steps();

    // On the calling thread's open connection, inside the caller's unit of work.
    static void runSteps(const Context &context);
    // One step alone, the same way; false (nothing done) while its slot is empty.
    static bool runStep(Step step, const Context &context);
    // A step run by the given routine in place of its slot's: the same selection and clearing.
    static void runStepWith(Step step, const Context &context, const Routine &routine);
    // The ids a step would hand its routine: flagged rows, or every live row, of the year.
    static QList<qint64> rowIds(Step step, const Context &context);

    // Records, inside the caller's unit of work, that every cached total is stale (the current
    // year changes). From then on every run of the worker, flagged or all, recomputes all rows,
    // until one such run has committed; a crash in between leaves it to the next start.
    static void markAllStale();
    static bool allStale();

    // Starts the worker for the signed-in account.
    static QFuture<void> start(Mode mode);
    static QFuture<void> start(Mode mode, const QString &userName, qint64 year);
};
