#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The start-up sequence `load`: a fixed list of named steps, run in order on the UI thread.
// A step either goes on to the next one or ends the run (welcome screen shown, database check
// failed, first synchronisation under way). Later parts of the program fill their own steps
// ("variant keys", "automatic backup", "first synchronisation") with setStepRoutine without
// touching the order.
//
// A step that fails (throws) is logged and the run goes on with the next step, so the user is
// never left on the splash without a way forward; only the two database steps end the run
// when they fail, and then the splash offers its retry at once.
//
// The database step checks the file with "PRAGMA quick_check" only; once the next screen is
// open, the whole check runs behind it when it is due (FullCheck).
namespace StartupSequence {

enum class Outcome { Continue, End };
using Done = std::function<void(Outcome)>;
// A step calls `done` exactly once, now or later. Throwing counts as a failure.
using StepRoutine = std::function<void(Done done)>;

// The step names, in the order they run.
QStringList stepNames();

// Replaces the routine of a named step; false for a name that is not in the list. An empty
// routine makes the step do nothing.
bool setStepRoutine(const QString &name, StepRoutine routine);
// Puts every step back to what the program does without the later parts (tests).
void resetStepRoutines();

// What the sequence asks of the screens; installed by the shell's screen half.
struct Screens
{
    std::function<void()> showWelcome; // replace every page with the welcome screen
    std::function<void()> startNextActivity; // replace the splash with the next screen
};
void setScreens(Screens screens);

// Runs the sequence from its first step. A call while a run is under way is ignored.
// `finished` (optional) is called when the run has ended, whatever the reason.
void load(std::function<void()> finished = {});
bool isRunning();

// The names of the steps the last run executed (also those that failed), in order; the failed
// ones in failedSteps(). For the log and tests.
QStringList lastRunSteps();
QStringList failedSteps();

// What startNextActivity opens.
enum class NextScreen { Password, Main, Login };
NextScreen chooseNextScreen();

// Step 15: VACUUM, optimize and ANALYZE once a day per account. True when they ran.
bool runDailyOptimisation();
QString optimiseDateKey(const QString &userName);

} // namespace StartupSequence
