// The updater's dialogs as the user meets them: the question and its keys, the up-to-date
// notice and the failed download, through the registered "Updater.checkUpdate".
#include "NetTestEnv.h"
#include "screens/ScreenHost.h"

#include "core/AppVersion.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/platform/Installer.h"
#include "settings/Updater.h"
#include "settings/screens/UpdaterDialogs.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/Waiting.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using Role = StandInServer::Role;

class TestUpdaterDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<NetTestEnv> net;
    std::unique_ptr<ScreenHost> host;
    // Counted over the whole run, since init() does not set them back: a zero also covers the
    // tests before.
    int startedCount = 0;
    int quits = 0;

    StandInServer &server() { return net->server(); }
    void offer(const QString &exist)
    {
        server().setUpdateOffer(
            {{"exist", exist},
             {"last_version", "201"},
             {"update_link", QStringLiteral("https://%1/updates/new_version.exe").arg(server().host(Role::Account))}});
    }
    // Opens the check as the menu and the dashboard do; true once it has answered.
    bool openCheck(bool force)
    {
        bool answered = false;
        // The callback tells that the check is done, not that the user has chosen. The question
        // may still be open, or not yet shown, so callers wait for the dialog themselves.
        ScreenHooks::open(QStringLiteral("Updater.checkUpdate"), {{QStringLiteral("force_show_result"), force}},
                          [&answered] { answered = true; });
        return QTest::qWaitFor([&] { return answered; }, 20000);
    }
    static std::optional<int> declined()
    {
        return MyPreferences::getPrefrences().getInt(QLatin1String(Updater::kLastCheckVersion));
    }
    static QString dialogTitle()
    {
        // Joins the texts of all labels in the dialog, so callers look for a part of it; without a
        // dialog the result is empty.
        MyPopupDialog *d = MyPopup::topmost();
        QStringList texts;
        if (d)
            for (QLabel *l : d->findChildren<QLabel *>())
                texts << l->text();
        return texts.join(u'|');
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.1);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        AppVersion::setCurrent(200, QStringLiteral("2.0.0"));
        Login::setLoginUserName(QStringLiteral("demo"));
        Login::setLoginPassword(QStringLiteral("demo1234"));
    }
    void cleanupTestCase() { net.reset(); }
    void init()
    {
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        UpdaterDialogs::install();
        // Counters take the place of quitting and of starting the installer, so a run neither ends
        // its own process nor launches anything; true stands for a launch that worked.
        Updater::setQuitRoutine([this] { ++quits; });
        Platform::setInstallerStarter([this](const QString &) {
            ++startedCount;
            return true;
        });
        server().clearScripts();
        server().clearLog();
        // A stored 201 would keep an unforced check silent, and declined() would not start out
        // empty.
        MyPreferences::getPrefrences().remove(QLatin1String(Updater::kLastCheckVersion));
    }
    void cleanup()
    {
        // A running download has to end first: with the routines below taken away, its outcome
        // would no longer reach the counters.
        QTRY_VERIFY_WITH_TIMEOUT(!Updater::isDownloading(), 30000);
        ScreenHost::closeDialogs();
        Common::dismissWait();
        Updater::setUi({});
        Updater::setQuitRoutine({});
        Platform::setInstallerStarter({});
        host.reset();
    }

    // Escape closes the question without an answer: unlike the No button it stores nothing, so the
    // same version can be offered again.
    void escapeLeavesTheOfferForLater()
    {
        offer(QStringLiteral("yes"));
        QVERIFY(openCheck(false));
        QTRY_COMPARE(ScreenHost::dialogText(),
                     QStringLiteral("بروزرسانی جدید ارائه شده است. آیا مایل به دریافت هستید؟"));
        QVERIFY(dialogTitle().contains(QStringLiteral("بروزرسانی")));
        MyPopupDialog *d = MyPopup::topmost();
        QTest::keyClick(d, Qt::Key_Escape);
        QTRY_VERIFY(!MyPopup::topmost());
        QCOMPARE(declined(), std::nullopt);
        QVERIFY(!Waiting::_shared().isShown());
    }

    void noStoresTheDeclinedVersion()
    {
        offer(QStringLiteral("yes"));
        QVERIFY(openCheck(false));
        QTRY_VERIFY(MyPopup::topmost());
        auto *no = MyPopup::topmost()->findChild<QPushButton *>(QStringLiteral("popupNo"));
        QVERIFY(no);
        QCOMPARE(no->text(), QStringLiteral("خیر"));
        no->click();
        QTRY_VERIFY(!MyPopup::topmost());
        QCOMPARE(declined(), std::optional<int>(201));
        // The dashboard stays quiet about it now.
        QVERIFY(openCheck(false));
        // Absence means something only after a late dialog has had its chance to appear.
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
    }

    void enterDownloadsAndAFailureIsTold()
    {
        offer(QStringLiteral("yes"));
        server().script(Role::Account, QStringLiteral("/updates/new_version.exe"), 0,
                        StandInServer::Reply::text("gone", 404));
        QVERIFY(openCheck(true));
        QTRY_VERIFY(MyPopup::topmost());
        auto *yes = MyPopup::topmost()->findChild<QPushButton *>(QStringLiteral("popupYes"));
        QVERIFY(yes);
        QCOMPARE(yes->text(), QStringLiteral("بله"));
        // Return goes to the dialog, not to the button, and has to act as Yes.
        QTest::keyClick(MyPopup::topmost(), Qt::Key_Return);
        // The key is checked before anything is fetched; none is set here, so the download is
        // refused at once with the error.
        QTRY_COMPARE_WITH_TIMEOUT(ScreenHost::dialogText(), QStringLiteral("خطا در دریافت فایل"), 20000);
        QVERIFY(dialogTitle().contains(QStringLiteral("خطا")));
        QVERIFY(!Waiting::_shared().isShown());
        QCOMPARE(startedCount, 0);
        QCOMPARE(quits, 0);
        // Accepting is not declining: after a failed download no version is stored.
        QCOMPARE(declined(), std::nullopt);
    }

    // Stalls the download by holding the server's reply, which gives a fixed moment to read 0 % in
    // the overlay, however fast the machine is.
    void overlayShowsTheDownload()
    {
        Updater::setUi({});
        UpdaterDialogs::install();
        // The overlay's first words, before anything has arrived.
        QSettings s(qEnvironmentVariable("KESTROVA_SETTINGS"), QSettings::IniFormat);
        // Some key must be present, or the download is refused before it starts, as in the test
        // above. Its line breaks are written as a backslash and an n, two characters each.
        s.setValue(QStringLiteral("updater/public_key"),
                   QStringLiteral("-----BEGIN PUBLIC KEY-----\\nAAAA\\n-----END PUBLIC KEY-----"));
        s.sync();
        InstallSettings::reload();
        server().script(Role::Account, QStringLiteral("/updates/new_version.exe"), 0,
                        StandInServer::Reply::held(QByteArray(1000, 'x'), 1000));
        Updater::downloadNewVersionWindows(
            nullptr, QStringLiteral("https://%1/updates/new_version.exe").arg(server().host(Role::Account)));
        QVERIFY(Waiting::_shared().isShown());
        auto *text = Waiting::_shared().overlay()->findChild<QLabel *>(QStringLiteral("waitText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("درحال دریافت اطلاعات...\n0 %"));
        QVERIFY(!Waiting::_shared().overlay()->findChild<QWidget *>(QStringLiteral("waitCancel")));
        // The reply is released only once the request has arrived and is being held.
        QVERIFY(QTest::qWaitFor([this] { return server().holdsReply(); }, 20000));
        QVERIFY(server().releaseBlock());
        // A key that is no key: the file arrives, and is refused.
        QTRY_COMPARE_WITH_TIMEOUT(ScreenHost::dialogText(), QStringLiteral("خطا در دریافت فایل"), 20000);
        QVERIFY(!Waiting::_shared().isShown());
        QCOMPARE(startedCount, 0);
        // init() does not touch this setting, so it is blanked here and reloaded, or later tests
        // would run with the bad key.
        s.setValue(QStringLiteral("updater/public_key"), QString());
        s.sync();
        InstallSettings::reload();
    }

    // The same "no" ends two ways: an unforced check says nothing, a forced one shows the notice.
    // The silent one goes first, while no dialog is open yet.
    void upToDateFromTheMenuOnly()
    {
        offer(QStringLiteral("no"));
        QVERIFY(openCheck(false));
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
        QVERIFY(openCheck(true));
        QTRY_COMPARE(
            ScreenHost::dialogText(),
            QStringLiteral("شما از آخرین نسخه نرم‌افزار استفاده می‌کنید."));
    }
};

QTEST_MAIN(TestUpdaterDialogs)
#include "tst_updater_dialogs.moc"
