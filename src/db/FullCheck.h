#pragma once

#include "db/IntegrityCheck.h"

#include <QObject>
#include <QString>

#include <functional>

// The whole integrity check of the account's file, run behind the working program.
//
// Before the main screen only "PRAGMA quick_check" runs (LOAD_DB::isDbOk): it finds what makes
// the file unreadable. The check that also compares every index with its table takes seconds on
// a few years of data, so it runs afterwards, split over worker threads at the lowest priority,
// on read-only connections of its own: the program reads and writes meanwhile (the write-ahead
// log lets them work side by side). It runs at the first start of each day and after a start
// that followed an unclean exit; the day of the last check that passed is kept in the account's
// own settings. When it finds damage, the account is closed as a failed start-up check would
// close it: the write under way ends, the connection closes, the repair screen opens, and
// nothing more is written to the account until the repair screen finds it sound.
namespace FullCheck {

// The `setting` key of the day ("yyyy-MM-dd") of the last full check that passed.
QString dayKey();
// Today by the program's clock (MyDate), in the stored form.
QString today();

enum class Reason { NotDue, FirstStartOfDay, AfterUncleanExit };
// A differing day, also one later than today (the clock was set back), counts as a new day.
Reason due(const QString &lastPassedDay, const QString &today, bool afterUncleanExit);
// For the open connection's account: its stored day, and the program lock's word on the last
// exit (which counts once per account in a run: until a check of it has passed).
Reason dueFor(const QString &userName);

// Starts the check behind the program for the account of the open connection when it is due.
// True when a check was started.
bool startIfDue();
// Starts it whatever the schedule says; false when one is running already or nothing is open.
bool start(const QString &userName);
// Stops a check under way and waits for its threads (closing the connection does this);
// its result is dropped.
void stop();
bool isRunning();

// Called on the UI thread when a check behind the program has ended, after the program has
// acted on its result (also when it was stopped): for the log, tests and the benchmark.
using Finished = std::function<void(const IntegrityCheck::Result &result, double ms)>;
void setFinishedHandler(Finished handler);

// The repair screen's check: the split check of the account's file now, on every core, with
// its progress (0 … 100). Both routines are called on `context`'s thread, never after it is
// gone. A sound file lifts the damage note. A missing file counts as sound: the next open
// makes it anew.
using Progress = std::function<void(int percent)>;
using Done = std::function<void(const IntegrityCheck::Result &result)>;
void checkNow(const QString &userName, QObject *context, Progress progress, Done done);

// The threads of the check behind the program (the costliest table sets the pace, so two are
// nearly as fast as many and leave the rest of the machine alone).
constexpr int backgroundThreads = 2;

} // namespace FullCheck
