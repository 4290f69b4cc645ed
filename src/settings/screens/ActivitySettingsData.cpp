// The settings screen's synchronisation and removal sections: the three repairs of the
// synchronisation, and the three degrees of removal behind a backup, a question, the start-up
// password and a countdown.

#include "account/Access.h"
#include "core/ConnectionErrors.h"
#include "core/Connectivity.h"
#include "core/G.h"
#include "core/IntroPassword.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "db/LOAD_DB.h"
#include "db/Tables.h"
#include "schema/DBHelper.h"
#include "settings/DataRepair.h"
#include "settings/screens/ActivitySettings.h"
#include "settings/screens/ActivitySettingsState.h"
#include "settings/screens/RemovalCountdown.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QVBoxLayout>

#include <memory>

namespace {

using Removal = ActivitySettingsState::Removal;

const QString kDataSuccess = QStringLiteral("عملیات با موفقیت انجام شد.");
const QString kDataNoInternet = QStringLiteral("اتصال به اینترنت یافت نشد.");
const QString kDataTryAgain = QStringLiteral("خطا. لطفا دوباره تلاش کنید.");
const QString kDataUnsent = QStringLiteral(
    "اطلاعاتی روی دستگاه هست که هنوز به سرور ارسال نشده است. ابتدا همگام‌سازی را کامل کنید.");
const QString kDataPasswordHook = QStringLiteral("ActivityPassword.requestPass");

void dataMessage(const QString &title, const QString &text) { MyPopup::message(title, {.desc = text}); }
void dataSuccess() { dataMessage(S::attention(), kDataSuccess); }
void dataSyncBusy() { dataMessage(S::attention(), S::system_doing_sync_prosecc()); }

QString dataAccountLine()
{
    return Test::small(QStringLiteral(" (حساب کاربری: ") + Test::bold(Login::getLoginUserName()) + QStringLiteral(")"));
}

// The start-up password screen lives in the shell: it is reached by its name in the screen
// registry and calls back only after the right password.
void dataRequestPass(std::function<void()> next)
{
    // Being called back is the whole proof of the right password, so the value handed over is
    // ignored.
    if (ScreenHooks::has(kDataPasswordHook)) {
        ScreenHooks::open(kDataPasswordHook,
                          ScreenHooks::withResult({}, [next = std::move(next)](const QVariant &) { next(); }));
        return;
    }
    // Without a registered screen the removal may go on only when no password is stored.
    if (IntroPassword::current().isEmpty()) {
        next();
        return;
    }
    // A password is set and nothing can ask for it: nothing goes on.
    qWarning() << "removal: no start-up password screen registered";
}

// A removal entry: the title in red, the account under it, the plain subtitle after that.
QWidget *dataRemovalRow(ActivitySettingsState *state, const QString &title, const QString &subtitle, Removal degree)
{
    QPointer<ActivitySettingsState> self(state);
    // One size in the subtitle: the card's subtitle is already the small text, and a wrapped
    // label of mixed sizes is measured a row short.
    const QString user = Login::getLoginUserName();
    QString below = QStringLiteral(" (حساب کاربری: ") + user + QStringLiteral(")");
    if (!subtitle.isEmpty())
        below += QLatin1Char('\n') + subtitle;
    QWidget *card = state->row(
        title, below, MyIcons::Kind::Delete,
        [self, degree] {
            if (self)
                self->removalEntry(degree);
        },
        true);
    // Only the title is red.
    if (auto *s = card->findChild<MyText *>(QStringLiteral("rowSubtitle")))
        s->setText(below);
    card->setProperty("removal", int(degree));
    return card;
}

void dataRemovalFailed(const HttpReply &reply)
{
    dataMessage(S::attention(), kDataTryAgain);
    Common::handel_connection_error(reply);
}

// The account's folders, tables and default rows again; false (after the reason) on failure.
// After the device's data went the screen stays open, back on its list.
void dataBackToList(const QPointer<ActivitySettings> &screen)
{
    // The screen may have been closed during a run, and a list already shown isn't opened a second
    // time.
    if (screen && screen->state()->section() != ActivitySettingsState::Section::List)
        screen->state()->open(ActivitySettingsState::Section::List, S::settings());
}

bool dataPrepareAccount()
{
    try {
        // A failure is thrown, shown here as a message and turned into false, on which the callers
        // stop before they reset the dates or start a download.
        DBHelper::createFoldersAndDB();
    } catch (const std::exception &e) {
        dataMessage(S::error(), DataRepair::reasonOf(e));
        return false;
    }
    return true;
}

// The second degree, once nothing waits to be sent: every table emptied in one unit of work
// while no run can start, the account prepared again and downloaded from its server.
void dataRemoveDeviceNow(QPointer<ActivitySettings> screen)
{
    auto guard = Sync::RunningGuard::raise();
    if (!guard) {
        dataSyncBusy();
        return;
    }
    // With true, rows still unsent stop the removal and come back as Unsent; dataRemoveWithServer
    // passes false, because the server's own copy is gone by then.
    const DataRepair::DeviceRemoval removal = DataRepair::removeDeviceData(true);
    // The guard must go before Sync::start below, or it would stand in the way of the download
    // that refills the tables.
    guard.reset();
    switch (removal.result) {
    case DataRepair::DeviceRemoval::Result::Unsent:
        dataMessage(S::attention(), kDataUnsent);
        return;
    case DataRepair::DeviceRemoval::Result::Failed:
        dataMessage(S::error(), removal.reason);
        return;
    case DataRepair::DeviceRemoval::Result::Removed:
        break;
    }
    if (!dataPrepareAccount())
        return;
    dataBackToList(screen);
    // The sync dates are reset before the run, since the tables they spoke of are now empty; a run
    // working from the old dates would have no reason to fetch the older rows.
    Sync::resetSyncDates();
    // The flag passed to the callback is left aside and Sync::lastRunSucceeded decides. The device
    // is already emptied in both cases, so the failure text says that the removal was done and
    // only the download is outstanding.
    Sync::start(screen.data(), [](bool) {
        Common::dismissWait();
        if (Sync::lastRunSucceeded())
            dataMessage(QStringLiteral("اتمام"),
                        QStringLiteral("فرایند حذف اطلاعات از روی دستگاه با موفقیت به اتمام رسید."));
        else
            dataMessage(
                QStringLiteral("هشدار"),
                QStringLiteral("اطلاعات دستگاه حذف شد، اما دریافت مجدد از سرور انجام نشد. پس از اتصال "
                               "به اینترنت، همگام‌سازی دوباره انجام می‌شود."));
        G::year_dispose();
    });
}

// Removes at once when the server has everything, otherwise after a synchronisation. With 3 unsent
// rows a run starts first; if it sends 2, the check in removeDeviceData(true) still finds 1 and
// the user gets kDataUnsent instead of a removal.
void dataRemoveDevice(QPointer<ActivitySettings> screen)
{
    if (Sync::isRunning()) {
        dataSyncBusy();
        return;
    }
    qint64 unsent = 0;
    try {
        // If the rows can't be counted, it isn't known whether something would be lost, so the
        // removal ends here.
        unsent = DataRepair::unsentRowCount();
    } catch (const std::exception &e) {
        dataMessage(S::error(), DataRepair::reasonOf(e));
        return;
    }
    if (unsent == 0) {
        dataRemoveDeviceNow(screen);
        return;
    }
    // Rows the server never had go there first; what is still left then stops the removal.
    Common::wait(screen, QString(), false);
    // How the run went isn't asked: the removal step tests for unsent rows itself, which also
    // covers a run that failed or sent only a part.
    Sync::start(screen.data(), [screen](bool) {
        Common::dismissWait();
        dataRemoveDeviceNow(screen);
    });
}

// The first and third degrees: the server removes first; the device follows its "successful".
// No run may start from the request to the end of the local deletes.
void dataRemoveWithServer(QPointer<ActivitySettings> screen, Removal degree)
{
    // Shared so that the copy in the reply's callback keeps synchronisation blocked after this
    // function has returned, for as long as the request is on its way.
    std::shared_ptr<Sync::RunningGuard> guard = Sync::RunningGuard::raise();
    if (!guard) {
        dataSyncBusy();
        return;
    }
    Common::wait(screen, S::reciving_data(), false);
    const QString action =
        degree == Removal::History ? DataRepair::removeAllHistoryAction() : DataRepair::removeAllDataAction();
    // The device follows the server even when the screen has closed meanwhile.
    DataRepair::postRemoval(action, QCoreApplication::instance(),
                            [screen, degree, guard](const HttpReply &reply) mutable {
                                Common::dismissWait();
                                if (reply.statusCode != 200 || reply.failure != HttpReply::Failure::None) {
                                    guard.reset();
                                    dataRemovalFailed(reply);
                                    return;
                                }
                                // A status of 200 only shows that the request was answered; the
                                // reply itself has to confirm the removal before local rows are
                                // touched.
                                if (!DataRepair::removedOnServer(reply))
                                    return;
                                if (degree == Removal::History) {
                                    // An empty optional means success, a filled one carries the
                                    // reason. This degree ends here: goods and accounts stay, so
                                    // the account isn't prepared again and no download follows.
                                    const std::optional<QString> failure = DataRepair::removeAllHistory();
                                    guard.reset();
                                    if (failure)
                                        dataMessage(S::error(), *failure);
                                    else
                                        dataSuccess();
                                    return;
                                }
                                try {
                                    // The returned database isn't used: the call is here so that
                                    // one that can't be opened is reported before the tables are
                                    // emptied.
                                    LOAD_DB::db();
                                } catch (const std::exception &e) {
                                    guard.reset();
                                    dataMessage(S::error(), DataRepair::reasonOf(e));
                                    return;
                                }
                                // The server has already removed its data, so unsent rows no
                                // longer hold the removal back, and any result but Removed is
                                // shown as an error.
                                const DataRepair::DeviceRemoval removal = DataRepair::removeDeviceData(false);
                                guard.reset();
                                if (removal.result != DataRepair::DeviceRemoval::Result::Removed) {
                                    dataMessage(S::error(), removal.reason);
                                    return;
                                }
                                // Pictures go only after the rows were removed, so a failed
                                // removal doesn't leave rows without their pictures.
                                DataRepair::removeRowPictures(G::imgDir());
                                if (!dataPrepareAccount())
                                    return;
                                dataBackToList(screen);
                                Sync::resetSyncDates();
                                Sync::start(screen.data(), [](bool) {
                                    if (Sync::lastRunSucceeded())
                                        dataSuccess();
                                });
                                G::year_dispose();
                            });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Synchronisation

QWidget *ActivitySettingsState::sync_ui()
{
    auto [box, v] = Boxes::namedColumn(QStringLiteral("syncSection"), {0, 0, 0, 0}, 10);
    QPointer<ActivitySettingsState> self(this);
    const QString account = dataAccountLine();
    v->addWidget(row(QStringLiteral("دریافت مجدد اطلاعات از سرور"), account, MyIcons::Kind::CloudSync, [self] {
        if (self)
            self->downloadAgain();
    }));
    v->addWidget(row(QStringLiteral("ارسال مجدد اطلاعات دستگاه به سرور"), account, MyIcons::Kind::CloudSync, [self] {
        if (self)
            self->sendAgain();
    }));
    v->addWidget(row(
        QStringLiteral("تصحیح دیتابیس"),
        Test::small(QStringLiteral(
            "بروزرسانی مانده حساب‌ها - موجودی‌ها و بهینه‌سازی دیتابیس "))
            + QLatin1Char('\n') + account,
        MyIcons::Kind::Check, [self] {
            if (self)
                self->recomputeDatabase();
        }));
    return box;
}

// Goes through two asynchronous steps, the connection test and the run, under a single overlay:
// each end, offline, busy or finished, takes it down.
void ActivitySettingsState::downloadAgain()
{
    if (Sync::isRunning()) {
        dataSyncBusy();
        return;
    }
    // The callbacks get the screen's weak pointer rather than this, so they can still finish after
    // the settings screen has closed.
    QPointer<ActivitySettings> screen = m_screen;
    Common::wait(screen, QStringLiteral("درحال دریافت اطلاعات...") + QLatin1Char('\n'), false);
    Common::isConnectingToInternet(QCoreApplication::instance(), [screen](bool online) {
        if (!online) {
            Common::dismissWait();
            dataMessage(S::attention(), kDataNoInternet);
            return;
        }
        // Asked a second time because the connection test takes a while and another run may have
        // begun in the meantime.
        if (Sync::isRunning()) {
            Common::dismissWait();
            dataSyncBusy();
            return;
        }
        // Reset only after both tests, so that an attempt made offline or during a run leaves the
        // dates as they were.
        Sync::resetSyncDates();
        Sync::start(screen.data(), [](bool) {
            Common::dismissWait();
            if (Sync::lastRunSucceeded())
                dataSuccess();
        });
    });
}

// The overlay covers the connection test alone. The question comes after it, and marking the rows,
// resetting the dates and starting the run wait until the user agrees.
void ActivitySettingsState::sendAgain()
{
    QPointer<ActivitySettings> screen = m_screen;
    Common::wait(screen, QString(), false);
    Common::isConnectingToInternet(QCoreApplication::instance(), [screen](bool online) {
        Common::dismissWait();
        if (!online) {
            dataMessage(S::attention(), kDataNoInternet);
            return;
        }
        // The test for a running synchronisation sits inside the confirmed action because the
        // question can stay open for any length of time.
        const auto resend = [screen] {
            if (Sync::isRunning()) {
                dataSyncBusy();
                return;
            }
            // Every mark or none; the dates stay as they were when the marks fail.
            if (const std::optional<QString> failure = DataRepair::markAllForResend()) {
                dataMessage(S::error(), *failure);
                return;
            }
            // The marks are all in place by now; they have to be, since the run started next is
            // what sends the marked rows.
            Sync::resetSyncDates();
            Sync::start(screen.data(), [](bool) {
                if (Sync::lastRunSucceeded())
                    dataSuccess();
            });
        };
        MyPopup::dialogAlert(
            S::attention(),
            {.desc =
                 QStringLiteral("تنها در صورتی که از صحت اطلاعات داخل دستگاه اطمینان دارید این فرایند را انجام "
                                "دهید.")
                 + QLatin1Char('\n')
                 + QStringLiteral(
                     "ارسال اطلاعات به سرور بصورت خودکار انجام می‌شود و نیاز به ارسال اطلاعات "
                     "بصورت دستی نمی‌باشد. بدلیل زمان‌بر بودن، فقط در شرایط مورد نیاز از این "
                     "گزینه استفاده شود."),
             .yes = QStringLiteral("ادامه"),
             .no = QStringLiteral("لغو"),
             .yes_work = resend,
             .no_work = [] {},
             .title_icon = MyIcons::Kind::Warning});
    });
}

// Two steps in a row: the recalculation behind a future, then the optimisation in the finished
// handler, on the UI thread. The overlay stays up through both.
void ActivitySettingsState::recomputeDatabase()
{
    Common::wait(m_screen, QStringLiteral("درحال پردازش ..."), false);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const QFuture<void> all = Tables::updateAll();
    // Held by the application: the overlay goes when the work ends, also after the screen closed.
    auto *watcher = new QFutureWatcher<void>(QCoreApplication::instance());
    // Connected before setFuture, so the end of a short recalculation can't be missed.
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [watcher, clock, all] {
        watcher->deleteLater();
        std::optional<QString> failure;
        try {
            // The work is already over, so this doesn't wait: it rethrows an exception stored in
            // the future. The copy is needed because the captured future is const in this lambda
            // and waitForFinished isn't a const method.
            QFuture<void>(all).waitForFinished();
        } catch (const std::exception &e) {
            failure = DataRepair::reasonOf(e);
        }
        // Optimising is skipped after a failed recalculation, so the first reason is the one
        // shown.
        if (!failure)
            failure = DataRepair::optimise();
        // Milliseconds turned to seconds: 2500 is printed as 2.5.
        qDebug().noquote() << "database recomputed and optimised in" << clock->elapsed() / 1000.0 << "s";
        Common::dismissWait();
        if (failure)
            dataMessage(S::error(), *failure);
        else
            dataSuccess();
    });
    watcher->setFuture(all);
}

// ---------------------------------------------------------------------------------------------
// Removal

QWidget *ActivitySettingsState::remove_data_ui()
{
    // The section is built only for an admin; anyone else gets the notice in its place, so no
    // removal row exists to be clicked.
    if (!Access::isAdmin())
        return Access::noPermissionUiSmall();
    auto [box, v] = Boxes::namedColumn(QStringLiteral("removalSection"), {0, 0, 0, 0}, 10);
    v->addWidget(dataRemovalRow(
        this, QStringLiteral("صفر کردن اطلاعات"),
        QStringLiteral(
            "با انجام این عملیات، تمامی سوابق خرید و فروش حذف می‌شود، اما اطلاعات "
            "کالاها، حساب‌های بانکی و صندوق‌ها بدون تغییر باقی خواهند ماند."),
        Removal::History));
    v->addWidget(dataRemovalRow(this, QStringLiteral("حذف اطلاعات دستگاه"), QString(), Removal::Device));
    v->addWidget(dataRemovalRow(this, QStringLiteral("حذف اطلاعات سرور"), QString(), Removal::Server));
    return box;
}

RemovalCountdown *ActivitySettingsState::countdown() const { return m_countdown; }

// The stages are backup, question, password, countdown and runRemoval. A click without a backup
// only offers to take one; the user then has to click the entry again, and from there on
// m_removalBackupTaken lets it straight through to the question. Each later stage is started from
// the callback of the one before, so none can be skipped.
void ActivitySettingsState::removalEntry(Removal degree)
{
    QPointer<ActivitySettingsState> self(this);
    if (!m_removalBackupTaken) {
        MyPopup::message(S::error(),
                         {.desc = QStringLiteral("ابتدا فایل پشتیبان تهیه کنید."), .onClick = [self] {
                              if (!self)
                                  return;
                              Common::wait(self->m_screen,
                                           QStringLiteral("پشتیبان‌گیری از اطلاعات"), false);
                              // Manual mode with the success dialog. A cancelled or failed backup
                              // answers with no path, which leaves the mark unset and the removal
                              // closed.
                              ActivitySettings::startBackUp(Login::getLoginUserName(), self->m_screen, false, true,
                                                            [self](const std::optional<QString> &path) {
                                                                Common::dismissWait();
                                                                if (self && path && !path->isEmpty())
                                                                    self->m_removalBackupTaken = true;
                                                            });
                          }});
        return;
    }
    QString title, text, button, pattern;
    switch (degree) {
    case Removal::History:
        title = QStringLiteral("صفر کردن اطلاعات");
        text =
            QStringLiteral(
                "در این قسمت می‌توانید تمامی معاملات، چک‌ها، هزینه‌ها و … را حذف نمایید.")
            + QLatin1Char('\n')
            + QStringLiteral(
                "ولی اشخاص، کالاها، حساب‌های بانکی، صندوق‌ها حذف نخواهند شد.")
            + QStringLiteral("\n\n\n") + QStringLiteral("برای مثال:") + QLatin1Char('\n')
            + QStringLiteral("موجودی تمام کالاها صفر خواهد شد.") + QLatin1Char('\n')
            + QStringLiteral("مانده حساب اشخاص صفر خواهد شد.") + QLatin1Char('\n')
            + QStringLiteral("موجودی حساب بانکی و صندوق‌ها صفر خواهد شد.");
        button = QStringLiteral("ادامه");
        pattern = QStringLiteral("صفر کردن اطلاعات بعد از  ٪  ثانیه");
        break;
    case Removal::Device:
        title = QStringLiteral("حذف اطلاعات دستگاه");
        text = QStringLiteral("آیا برای حذف اطلاعات ثبت شده بر روی دستگاه مطمئن هستید؟");
        button = QStringLiteral("بله");
        pattern = QStringLiteral("حذف اطلاعات بعد از  ٪  ثانیه");
        break;
    case Removal::Server:
        title = QStringLiteral("حذف اطلاعات سرور");
        text = QStringLiteral("آیا برای حذف تمامی اطلاعات ثبت شده بر روی دستگاه و سرور مطمئن هستید؟");
        button = QStringLiteral("ادامه");
        pattern = QStringLiteral("حذف اطلاعات سرور بعد از  ٪  ثانیه");
        break;
    }
    const auto countDown = [self, degree, pattern] {
        // A countdown still running is left alone, so confirming twice can't end in two removals;
        // one that has stopped is replaced.
        if (!self || (self->m_countdown && self->m_countdown->isRunning()))
            return;
        if (self->m_countdown)
            self->m_countdown->deleteLater();
        // The state is the parent, so the countdown is destroyed with it, and the weak pointer
        // covers a callback that comes late. The second argument is true for the Server degree
        // alone.
        auto *c = new RemovalCountdown(
            pattern, degree == Removal::Server,
            [self, degree] {
                if (self)
                    self->runRemoval(degree);
            },
            self);
        self->m_countdown = c;
        c->start();
    };
    // Saying yes doesn't begin the countdown: it opens the password request, and only passing that
    // leads on.
    MyPopup::dialogAlert(title, {.desc = text,
                                 .yes = button,
                                 .yes_work = [countDown] { dataRequestPass(countDown); },
                                 .title_icon = MyIcons::Kind::Warning,
                                 .canselable = true});
}

void ActivitySettingsState::runRemoval(Removal degree)
{
    // This is called from the countdown's own callback, so the object is handed to deleteLater
    // rather than destroyed while it's still at work; the cleared pointer makes the next attempt
    // build a new one.
    if (m_countdown) {
        m_countdown->deleteLater();
        m_countdown = nullptr;
    }
    // Device sends what is unsent and asks for no removal on the server; the other two begin with
    // the server's own removal, and the degree tells them apart there.
    if (degree == Removal::Device)
        dataRemoveDevice(m_screen);
    else
        dataRemoveWithServer(m_screen, degree);
}
