/*
 * Runs a list of named start-up steps one after another, moving on when the current step reports
 * back. load() creates a shared Run and passes it to runFrom(), which starts a step and gives it a
 * Done callback; that callback either advances the index and calls runFrom() again or calls
 * finish(). A throw goes to stepFailed(), which skips the step or ends the run according to its
 * OnFailure. The step list, the running flag and the two name lists are process-wide and have no
 * lock, so calls belong on one thread.
 */
#include "shell/StartupSequence.h"
#include "core/Hook.h"

#include "core/ErrorReporter.h"
#include "core/G.h"
#include "core/InstallSettings.h"
#include "core/IntroPassword.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/RequestParams.h"
#include "core/SyncHooks.h"
#include "core/TextDisplay.h"
#include "core/platform/Platform.h"
#include "db/DB.h"
#include "db/FullCheck.h"
#include "schema/DBHelper.h"
#include "db/LOAD_DB.h"
#include "db/Settings.h"
#include "db/Tables.h"
#include "db/Year.h"
#include "shell/StartupState.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QTimer>

#include <exception>
#include <memory>

Q_LOGGING_CATEGORY(lcStartup, "kestrova.startup")

namespace StartupSequence {
namespace {

using Outcome = StartupSequence::Outcome;

// How a failing step is treated: most are logged and skipped; the database steps end the run
// with the retry offered.
enum class OnFailure { LogAndContinue, OfferRetry };

// An empty routine is a valid state: runFrom() records the name and passes over it, which keeps a
// place in the order for a routine installed later.
struct Step
{
    QString name;
    OnFailure onFailure = OnFailure::LogAndContinue;
    StepRoutine routine;
};

Screens &screens()
{
    static Screens s;
    // The comma expression runs once, when enrolled is initialised, so the reset handler is not
    // added again on later calls.
    static const bool enrolled = (Hooks::onReset([] { s = {}; }), true);
    Q_UNUSED(enrolled);
    return s;
}

// Turns a plain function into a step. done runs right after the body on the same stack, and a
// throw in the body leaves done uncalled and reaches the catch blocks of runFrom().
StepRoutine sync(std::function<Outcome()> body)
{
    return [body = std::move(body)](Done done) { done(body()); };
}

// For steps with nothing to decide. A lambda returning Outcome would convert to both overloads,
// because std::function<void()> discards a result; naming the function type at the call settles
// which one is meant.
StepRoutine sync(std::function<void()> body)
{
    return [body = std::move(body)](Done done) {
        body();
        done(Outcome::Continue);
    };
}

void offerRetry() { StartupState::setLastDbCheckOk(false); }

// The next screen, and behind it, once it is drawn, the whole check of the file when it is due.
void openNextScreenAndCheckBehind()
{
    if (screens().startNextActivity)
        screens().startNextActivity();
    // The zero timer queues the check for a later turn of the event loop, after the screen was
    // asked to open. The application as context lets it run even when the splash is gone by then.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { FullCheck::startIfDue(); });
}

// The order carries dependencies: preferences are loaded before steps that read them, the
// signed-in check comes before steps that need a user name, and the database is opened and checked
// before the schema, year and totals work on it. Three entries start empty: "restore recovery",
// "variant keys" and "automatic backup".
QList<Step> defaultSteps()
{
    QList<Step> steps;
    steps.append({QStringLiteral("preferences"), OnFailure::LogAndContinue,
                  sync(std::function<void()>([] { MyPreferences::loadPref(true); }))});
    steps.append({QStringLiteral("display"), OnFailure::LogAndContinue,
                  sync(std::function<void()>([] { TextDisplay::loadFromPreferences(); }))});
    steps.append({QStringLiteral("documents folder"), OnFailure::LogAndContinue, sync(std::function<void()>([] {
                      const QString path = Platform::documentsDir();
                      // An empty answer is skipped, so it does not overwrite the folder already
                      // set.
                      if (!path.isEmpty())
                          G::setDocumentsFolder(path);
                  }))});
    steps.append({QStringLiteral("device model"), OnFailure::LogAndContinue,
                  sync(std::function<void()>([] { Common::getDeviceModel(); }))});
    // A restore cut off by a crash is finished or undone here (the routine is installed by the
    // program), before any account folder is opened.
    steps.append({QStringLiteral("restore recovery"), OnFailure::LogAndContinue, {}});
    steps.append({QStringLiteral("signed in"), OnFailure::LogAndContinue, sync(std::function<Outcome()>([] {
                      if (Login::isLogIn())
                          return Outcome::Continue;
                      if (screens().showWelcome)
                          screens().showWelcome();
                      // Nobody is signed in, so there is no account whose database the later steps
                      // could open.
                      return Outcome::End;
                  }))});
    steps.append({QStringLiteral("default server"), OnFailure::LogAndContinue, sync(std::function<void()>([] {
                      if (Login::getServer().trimmed().isEmpty())
                          Login::setServer(InstallSettings::defaultServer());
                  }))});
    steps.append({QStringLiteral("open database"), OnFailure::OfferRetry, sync(std::function<void()>([] {
                      try {
                          LOAD_DB::db(Login::getLoginUserName());
                      } catch (const DbError &e) {
                          // Found damaged earlier in this run: the repair screen again, not the file.
                          if (e.code() == DbError::Damaged)
                              LOAD_DB::openRepairScreen();
                          // Rethrowing is what makes the step count as failed and offers the
                          // retry. Swallowed, the error would turn into Continue and the next step
                          // would check a database that did not open.
                          throw;
                      }
                  }))});
    steps.append({QStringLiteral("check database"), OnFailure::OfferRetry, sync(std::function<Outcome()>([] {
                      const bool ok = LOAD_DB::isDbOk();
                      // Stored for a good result too, which clears a false left by an earlier run.
                      StartupState::setLastDbCheckOk(ok);
                      return ok ? Outcome::Continue : Outcome::End;
                  }))});
    steps.append({QStringLiteral("schema"), OnFailure::LogAndContinue,
                  sync(std::function<void()>([] { DBHelper::createFoldersAndDB(); }))});
    steps.append({QStringLiteral("fiscal year"), OnFailure::LogAndContinue,
                  sync(std::function<void()>([] { Year::settleCurrentYear(); }))});
    steps.append({QStringLiteral("theme"), OnFailure::LogAndContinue, sync(std::function<void()>([] {
                      G::selected_theme_id =
                          MyPreferences::getPrefrences().getInt(QStringLiteral("selected_theme")).value_or(0);
                  }))});
    // This step reports later: the routine returns while the run is still open, and the steps
    // behind it wait until the watcher's finished signal calls done.
    steps.append({QStringLiteral("recompute"), OnFailure::LogAndContinue, [](Done done) {
                      // The worker has its own connection; the UI thread keeps turning meanwhile.
                      auto *watcher = new QFutureWatcher<void>(QCoreApplication::instance());
                      QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [watcher, done] {
                          watcher->deleteLater();
                          try {
                              // The future has already finished, so this does not block; it is
                              // called because it rethrows an exception the worker stored.
                              watcher->future().waitForFinished();
                          } catch (const std::exception &e) {
                              qCWarning(lcStartup) << "recomputing stale totals failed:" << e.what();
                          } catch (...) {
                              qCWarning(lcStartup) << "recomputing stale totals failed";
                          }
                          done(Outcome::Continue);
                      });
                      // Set after the connection, so a future that has already finished still
                      // reaches the handler.
                      watcher->setFuture(Tables::mustUpdateAll());
                  }});
    steps.append({QStringLiteral("variant keys"), OnFailure::LogAndContinue, {}});
    steps.append({QStringLiteral("error report"), OnFailure::LogAndContinue,
                  sync(std::function<void()>([] { ErrorReporter::sendExeption(); }))});
    steps.append({QStringLiteral("currency move"), OnFailure::LogAndContinue, sync(std::function<void()>([] {
                      PrefStore &prefs = MyPreferences::getPrefrences();
                      // The old preference is kept per user: for "sara" the key is "saracurrency".
                      const QString key = Login::getLoginUserName() + QStringLiteral("currency");
                      const QString legacy = prefs.getString(key).value_or(QString());
                      if (legacy.isEmpty())
                          return;
                      // The setting is written before the old key is emptied, so a throw here
                      // leaves the old value to be moved at the next start. Once the key is empty,
                      // the step returns early.
                      Settings::setString(QStringLiteral("currency"), legacy);
                      prefs.setString(key, QString());
                      G::clearCurrency();
                  }))});
    steps.append({QStringLiteral("daily optimisation"), OnFailure::LogAndContinue,
                  sync(std::function<void()>([] { runDailyOptimisation(); }))});
    steps.append({QStringLiteral("automatic backup"), OnFailure::LogAndContinue, {}});
    steps.append({QStringLiteral("first synchronisation"), OnFailure::LogAndContinue, sync(std::function<Outcome()>([] {
                      // On an account's first synchronisation the sequence ends right after
                      // starting the run, and the run's callback opens the screen. Going on as
                      // well would reach "next screen" and open it twice.
                      if (Sync::getLastSync() != Sync::neverSynchronised())
                          return Outcome::Continue;
                      // The next screen waits for the run's end, also when the run fails.
                      Sync::start(QCoreApplication::instance(), [](bool) { openNextScreenAndCheckBehind(); });
                      return Outcome::End;
                  }))});
    steps.append({QStringLiteral("next screen"), OnFailure::LogAndContinue, sync(std::function<Outcome()>([] {
                      openNextScreenAndCheckBehind();
                      return Outcome::End;
                  }))});
    return steps;
}

// Built on the first call and then kept, so a routine set before load() also serves later runs,
// until resetStepRoutines().
QList<Step> &steps()
{
    static QList<Step> list = defaultSteps();
    return list;
}

// The state of one run, kept alive by the shared pointers its callbacks hold; index is a position
// in steps().
struct Run
{
    int index = 0;
    std::function<void()> finished;
};

bool g_running = false;
QStringList g_ran;
QStringList g_failed;

void finish(const std::shared_ptr<Run> &run)
{
    // Cleared before the callback, so `finished` may itself call load() for another run.
    g_running = false;
    if (run->finished)
        run->finished();
}

void runFrom(const std::shared_ptr<Run> &run);

void stepFailed(const std::shared_ptr<Run> &run, const Step &step, const QString &why)
{
    qCWarning(lcStartup).noquote() << "start-up step" << step.name << "failed:" << why;
    g_failed.append(step.name);
    if (step.onFailure == OnFailure::OfferRetry) {
        offerRetry();
        finish(run);
        return;
    }
    // Without this step forward, runFrom() would start the failed step again.
    ++run->index;
    runFrom(run);
}

void runFrom(const std::shared_ptr<Run> &run)
{
    const QList<Step> &list = steps();
    while (run->index < list.size() && !list[run->index].routine) {
        g_ran.append(list[run->index].name);
        ++run->index;
    }
    if (run->index >= list.size()) {
        finish(run);
        return;
    }
    // A copy keeps the routine alive while it runs, even if setStepRoutine() or
    // resetStepRoutines() replaces the list entry meanwhile.
    const Step step = list[run->index];
    g_ran.append(step.name);
    auto called = std::make_shared<bool>(false);
    // Two guards keep a step from moving the run twice. If step 4 calls done twice, the first call
    // sets the flag and moves index to 5; the second finds the flag set and returns.
    Done done = [run, called, index = run->index](Outcome outcome) {
        if (*called || run->index != index)
            return;
        *called = true;
        if (outcome == Outcome::End) {
            finish(run);
            return;
        }
        ++run->index;
        runFrom(run);
    };
    try {
        step.routine(done);
    } catch (const std::exception &e) {
        // A step that reports at once runs its successors inside this same call. When something
        // throws after done was called, the run has already moved on, so the step is not counted
        // as failed and the index is not raised again.
        if (!*called) {
            *called = true;
            stepFailed(run, step, QString::fromUtf8(e.what()));
        }
    } catch (...) {
        if (!*called) {
            *called = true;
            stepFailed(run, step, QStringLiteral("unknown error"));
        }
    }
}

} // namespace

QStringList stepNames()
{
    QStringList names;
    for (const Step &s : steps())
        names.append(s.name);
    return names;
}

bool setStepRoutine(const QString &name, StepRoutine routine)
{
    for (Step &s : steps()) {
        if (s.name == name) {
            s.routine = std::move(routine);
            return true;
        }
    }
    return false;
}

void resetStepRoutines() { steps() = defaultSteps(); }

void setScreens(Screens s) { screens() = std::move(s); }

void load(std::function<void()> finished)
{
    // The `finished` of an ignored call is dropped and does not run.
    if (g_running)
        return;
    g_running = true;
    g_ran.clear();
    g_failed.clear();
    auto run = std::make_shared<Run>();
    run->finished = std::move(finished);
    runFrom(run);
}

bool isRunning() { return g_running; }
QStringList lastRunSteps() { return g_ran; }
QStringList failedSteps() { return g_failed; }

NextScreen chooseNextScreen()
{
    if (Login::getLoginUserName().isEmpty())
        return NextScreen::Login;
    // Both conditions are needed: with the preference at "1" but no password stored, the main
    // screen opens directly.
    if (MyPreferences::getString(QStringLiteral("request_intro_pass")) == QLatin1String("1")
        && !IntroPassword::current().isEmpty())
        return NextScreen::Password;
    return NextScreen::Main;
}

QString optimiseDateKey(const QString &userName) { return userName + QStringLiteral("_optimize_db"); }

bool runDailyOptimisation()
{
    PrefStore &prefs = MyPreferences::getPrefrences();
    const QString key = optimiseDateKey(Login::getLoginUserName());
    const QString today = MyDate::currentDate();
    // Compared for equality, so any other stored date counts as due, also a later one left behind
    // when the clock is set back.
    if (prefs.getString(key) == today)
        return false;
    SqlConnection &db = DB::db();
    // SQLite refuses VACUUM inside an open transaction, so none may be pending on this connection.
    db.exec(QStringLiteral("VACUUM;"));
    db.exec(QStringLiteral("PRAGMA optimize;"));
    db.exec(QStringLiteral("ANALYZE;"));
    // Stored only after all three ran: a busy database tries again at the next start.
    prefs.setString(key, today);
    return true;
}

} // namespace StartupSequence
