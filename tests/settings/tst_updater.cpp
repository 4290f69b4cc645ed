// The update check's decisions and the download of the installer, against the stand-in server.
#include "NetTestEnv.h"
#include "TestSigningKey.h"

#include "core/AppVersion.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/platform/Installer.h"
#include "settings/Updater.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QTcpServer>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

// Each test scripts the answers of a local server, calls the updater and compares what came out of
// the hooks set in init(). The hooks only record: questions and messages go to shown, progress to
// waits, the installer's path and content to started and startedBytes, and quitting is merely
// counted. So no test launches an installer or ends the test program.
class TestUpdater : public QObject
{
    Q_OBJECT
    std::unique_ptr<NetTestEnv> net;
    // init() stores the public half of this key in the settings; otherKey signs only for the row
    // that expects a foreign signature to be refused.
    TestSigningKey key;
    TestSigningKey otherKey;
    QByteArray savedTmp;

    // What the updater showed, in order.
    QStringList shown;
    // Progress texts, with "dismissed" added when the wait is taken down, so the order of both can
    // be checked in one list.
    QStringList waits;
    // The two answers handed over with the question. They stay empty until the updater has asked,
    // so a test has to see "ask" in shown before it calls one.
    std::function<void()> yes, no;
    QStringList started;
    // Read while the starter hook runs, at the moment the real installer would be launched; a file
    // that could not be opened leaves an empty entry.
    QList<QByteArray> startedBytes;
    int quits = 0;

    StandInServer &server() { return net->server(); }
    // The address the updater is given. path() yields the same place as the server sees it, so the
    // two have to stay in step for scripts and request logs to match.
    QString fileAddress(const QString &name = QStringLiteral("new_version.exe"))
    {
        return QStringLiteral("https://%1/updates/%2").arg(server().host(Role::Account), name);
    }
    static QString path(const QString &name = QStringLiteral("new_version.exe"))
    {
        return QStringLiteral("/updates/") + name;
    }
    static QByteArray installer(int size = 100000)
    {
        QByteArray b(size, Qt::Uninitialized);
        // Gives 0, 16, 32, 49 and so on and repeats after 2048 bytes. The 10000-byte blocks used
        // below are no multiple of that, so a block that is lost or out of order does not go
        // unnoticed.
        for (int i = 0; i < size; ++i)
            b[i] = char((i * 131) >> 3);
        return b;
    }
    void setPublicKey(const QByteArray &pem)
    {
        QSettings s(qEnvironmentVariable("KESTROVA_SETTINGS"), QSettings::IniFormat);
        s.setValue(QStringLiteral("updater/public_key"), QString::fromLatin1(pem));
        // The new value has to be in the file before reload() reads it again, so the order of
        // these two lines matters.
        s.sync();
        InstallSettings::reload();
    }
    QStringList leftFolders() const
    {
        // initTestCase() points the temporary directory into the test environment, so folders of
        // other programs are not counted here.
        return QDir(QDir::tempPath())
            .entryList({QStringLiteral("kestrova-update-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
    void offer(const QString &lastVersion, const QString &exist = QStringLiteral("yes"))
    {
        server().setUpdateOffer({{"exist", exist}, {"last_version", lastVersion}, {"update_link", fileAddress()}});
    }
    // Runs one check to its answer.
    bool check(bool force)
    {
        // The result tells only that the check came to an end within 20 seconds. What it decided
        // has to be read from shown.
        bool answered = false;
        Updater::checkUpdate(nullptr, force, [&answered] { answered = true; });
        return QTest::qWaitFor([&] { return answered; }, 20000);
    }
    void serveSigned(const QByteArray &body, const QByteArray &signature, Reply fileReply)
    {
        Q_UNUSED(body);
        server().script(Role::Account, path(), 0, fileReply);
        // A null signature leaves the .sig address without a script, which is how a test asks for
        // a missing signature.
        if (!signature.isNull())
            server().script(Role::Account, path(QStringLiteral("new_version.exe.sig")), 0, Reply::text(signature));
    }
    // The next block of the held reply, once the download has asked for it.
    bool releaseNext()
    {
        // The wait comes first because the server holds a reply only after the download has sent
        // its request. If none turns up within 20 seconds, releaseBlock() is not called at all.
        return QTest::qWaitFor([this] { return server().holdsReply(); }, 20000) && server().releaseBlock();
    }
    void expectFailure()
    {
        // Everything below is only final once the download has ended, so this wait has to stand
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(!Updater::isDownloading(), 30000);
        QCOMPARE(shown, QStringList{QStringLiteral("failed")});
        QVERIFY(started.isEmpty());
        QVERIFY2(leftFolders().isEmpty(), qPrintable(leftFolders().join(u' ')));
        // Gives a quit that was wrongly scheduled time to run before the count is read.
        QTest::qWait(50);
        QCOMPARE(quits, 0);
        QVERIFY(!waits.isEmpty());
        // The wait at zero percent is shown even when the updater refuses before it fetches
        // anything, as in the "noKey" row.
        QCOMPARE(waits.first(), Updater::progressText(0, 0));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(key.ok() && otherKey.ok());
        net = std::make_unique<NetTestEnv>(0.1);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        // The private folders are looked for where the program makes them.
        savedTmp = qgetenv("TMPDIR");
        const QString tmp = net->env().path(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(tmp));
        qputenv("TMPDIR", tmp.toLocal8Bit());
        // The offers in decision_data() are measured against this 200: 201 and 202 are newer, 150
        // is older.
        AppVersion::setCurrent(200, QStringLiteral("2.0.0"));
        Login::setLoginUserName(QStringLiteral("demo"));
        Login::setLoginPassword(QStringLiteral("demo1234"));
    }
    void cleanupTestCase()
    {
        // TMPDIR points into a folder of net, so it is set back before net goes.
        qputenv("TMPDIR", savedTmp);
        net.reset();
    }
    void init()
    {
        shown.clear();
        waits.clear();
        started.clear();
        startedBytes.clear();
        quits = 0;
        yes = no = {};
        UpdaterUi ui;
        ui.askUpdate = [this](std::function<void()> y, std::function<void()> n) {
            shown << QStringLiteral("ask");
            yes = std::move(y);
            no = std::move(n);
        };
        ui.upToDate = [this] { shown << QStringLiteral("upToDate"); };
        ui.noInternet = [this] { shown << QStringLiteral("noInternet"); };
        ui.showWait = [this](const QString &text) { waits << text; };
        ui.dismissWait = [this] { waits << QStringLiteral("dismissed"); };
        ui.downloadFailed = [this] { shown << QStringLiteral("failed"); };
        Updater::setUi(std::move(ui));
        Updater::setQuitRoutine([this] { ++quits; });
        Platform::setInstallerStarter([this](const QString &file) {
            started << file;
            QFile f(file);
            startedBytes << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
            // Tells the updater that the installer has started, which is what lets the success
            // tests wait for the quit.
            return true;
        });
        // Set again before each test, as a row of verification() empties the key.
        setPublicKey(key.publicPem());
        server().clearScripts();
        server().clearLog();
        server().setUpdateOffer({});
        // Puts back the state in which no version was ever declined; otherwise an answer from an
        // earlier test would silence the next offer.
        MyPreferences::getPrefrences().remove(QLatin1String(Updater::kLastCheckVersion));
    }
    void cleanup()
    {
        // The hooks below may only be cleared when no download is left that could still call them.
        QTRY_VERIFY_WITH_TIMEOUT(!Updater::isDownloading(), 30000);
        server().breakHeld();
        Updater::setUi({});
        Updater::setQuitRoutine({});
        // Takes away the 45000-byte cap of the "cap" rows. It must not reach the later "stall"
        // row, whose body has 100000 bytes and which is meant to fail for another reason.
        Updater::setDownloadCap(0);
        Platform::setInstallerStarter({});
        for (const QString &d : leftFolders())
            QDir(QDir(QDir::tempPath()).filePath(d)).removeRecursively();
    }

    void decision_data()
    {
        QTest::addColumn<QString>("exist");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<int>("lastCheck"); // -1: never stored
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("expected");
        QTest::newRow("201 offered, nothing declined: asked") << "yes"
                                                              << "201" << -1 << false << "ask";
        // A declined version is not offered again by the automatic check, but asking from the menu
        // brings it back, as the next row shows.
        QTest::newRow("201 declined, automatic: silent") << "yes"
                                                         << "201" << 201 << false << "";
        QTest::newRow("201 declined, from the menu: asked") << "yes"
                                                            << "201" << 201 << true << "ask";
        // Declining 201 covers that version only; a higher one is asked about again.
        QTest::newRow("202 after 201 declined: asked") << "yes"
                                                       << "202" << 201 << false << "ask";
        QTest::newRow("the current version: nothing") << "yes"
                                                      << "200" << 0 << false << "";
        // force overrides an earlier refusal, not the comparison of versions: what is not newer is
        // never offered.
        QTest::newRow("the current version, forced: nothing") << "yes"
                                                              << "200" << 0 << true << "";
        QTest::newRow("an older one, forced: nothing") << "yes"
                                                       << "150" << 0 << true << "";
        QTest::newRow("no number: nothing") << "yes"
                                            << "abc" << 0 << true << "";
        // The text has to be a number as a whole. Reading only its leading digits would give 201
        // and an offer.
        QTest::newRow("a number with more after it: nothing") << "yes"
                                                              << "201x" << 0 << true << "";
        // "no" outweighs the higher number beside it. The user who asked from the menu gets an
        // answer, while the automatic check in the next row stays silent.
        QTest::newRow("none, from the menu: up to date") << "no"
                                                         << "201" << 0 << true << "upToDate";
        QTest::newRow("none, automatic: nothing") << "no"
                                                  << "201" << 0 << false << "";
    }
    void decision()
    {
        QFETCH(QString, exist);
        QFETCH(QString, offered);
        QFETCH(int, lastCheck);
        QFETCH(bool, force);
        QFETCH(QString, expected);
        // For -1 nothing is stored, and init() has already removed any value from before.
        if (lastCheck >= 0)
            MyPreferences::getPrefrences().setInt(QLatin1String(Updater::kLastCheckVersion), lastCheck);
        offer(offered, exist);
        QVERIFY(check(force));
        QCOMPARE(shown, expected.isEmpty() ? QStringList{} : QStringList{expected});

        // Exactly one request goes out in each row, also where nothing is shown, since the
        // server's answer comes before the decision. It carries the number 200 and not the text
        // "2.0.0".
        const auto requests = server().requests(Role::SignInPrimary, QStringLiteral("check_version"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().http.field(QStringLiteral("username")), QStringLiteral("demo"));
        QCOMPARE(requests.first().http.field(QStringLiteral("password")), QStringLiteral("demo1234"));
        QCOMPARE(requests.first().http.field(QStringLiteral("version")), QStringLiteral("200"));
    }

    void declinedOfferIsStoredAndLaterOnesStillAsked()
    {
        offer(QStringLiteral("201"));
        QVERIFY(check(false));
        QCOMPARE(shown, QStringList{QStringLiteral("ask")});
        no();
        // Declining stores the offered number, which silences the automatic check below for 201
        // but not for 202.
        QCOMPARE(MyPreferences::getPrefrences().getInt(QLatin1String(Updater::kLastCheckVersion)),
                 std::optional<int>(201));
        shown.clear();
        QVERIFY(check(false));
        QCOMPARE(shown, QStringList{});
        QVERIFY(check(true));
        QCOMPARE(shown, QStringList{QStringLiteral("ask")});
        shown.clear();
        offer(QStringLiteral("202"));
        QVERIFY(check(false));
        QCOMPARE(shown, QStringList{QStringLiteral("ask")});
        QVERIFY(started.isEmpty());
    }

    void failedCheck_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no network, from the menu") << false << 0 << true << "noInternet";
        QTest::newRow("no network, automatic") << false << 0 << false << "";
        // The server was reached in this row and the next, so "no internet" would be wrong even
        // for a check from the menu.
        QTest::newRow("a server error, from the menu") << true << 500 << true << "";
        QTest::newRow("no JSON object, from the menu") << true << 200 << true << "";
    }
    void failedCheck()
    {
        QFETCH(bool, reachable);
        QFETCH(int, status);
        QFETCH(bool, force);
        QFETCH(QString, expected);
        QSettings s(qEnvironmentVariable("KESTROVA_SETTINGS"), QSettings::IniFormat);
        const QString host = s.value(QStringLiteral("signin/primary_host")).toString();
        if (!reachable) {
            s.setValue(QStringLiteral("signin/primary_host"),
                       QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()));
            s.sync();
            InstallSettings::reload();
        } else {
            server().script(Role::SignInPrimary, QStringLiteral("check_version"), 0, Reply::text("not json", status));
        }
        // The result is kept and the host put back before anything is verified. A failing QVERIFY
        // returns at once and would leave the later tests with the closed port.
        const bool answered = check(force);
        s.setValue(QStringLiteral("signin/primary_host"), host);
        s.sync();
        InstallSettings::reload();
        QVERIFY(answered);
        QCOMPARE(shown, expected.isEmpty() ? QStringList{} : QStringList{expected});
    }

    void progressMovesBlockByBlock()
    {
        const QByteArray body = installer();
        // 100000 bytes in blocks of 10000 make each released block worth ten percent.
        serveSigned(body, key.sign(body), Reply::held(body, 10000));
        offer(QStringLiteral("201"));
        QVERIFY(check(false));
        QCOMPARE(shown, QStringList{QStringLiteral("ask")});
        yes();
        // Compared right after yes(), before events are processed, so the wait has to appear at
        // once and not with the first data.
        QCOMPARE(waits, QStringList{Updater::progressText(0, 0)});
        for (int i = 1; i <= 10; ++i) {
            QVERIFY(releaseNext());
            // The next block goes out only after this text has come; otherwise two blocks could
            // arrive together and a step would be missing.
            QTRY_VERIFY_WITH_TIMEOUT(waits.contains(QStringLiteral("درحال دریافت اطلاعات...\n%1 %").arg(i * 10)),
                                     20000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 20000);
        QVERIFY(started.first().endsWith(QStringLiteral("/new_version.exe")));
        // The file has to lie in a folder of its own and not directly in the temporary directory.
        QVERIFY(!started.first().startsWith(QDir::tempPath() + QStringLiteral("/new_version.exe")));
        QCOMPARE(startedBytes.first(), body);
        QCOMPARE(waits.last(), QStringLiteral("dismissed"));
        int previous = -1;
        for (const QString &w : waits.mid(0, waits.size() - 1)) {
            // The second line of the text is for example "30 %"; without its last two characters
            // it leaves 30. The loop skips the final entry, which is "dismissed".
            const int percent = w.section(u'\n', 1).chopped(2).toInt();
            QVERIFY2(percent >= previous, qPrintable(waits.join(u'|')));
            previous = percent;
        }
        // The installer's folder is the program's alone.
        const QFileInfo folder(QFileInfo(started.first()).absolutePath());
        QCOMPARE(
            folder.permissions()
                & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
            QFileDevice::Permissions());
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 20000);
        QCOMPARE(shown, QStringList{QStringLiteral("ask")});
        const auto sig = server().requests(Role::Account, path(QStringLiteral("new_version.exe.sig")));
        QCOMPARE(sig.size(), 1);
        // After a success the folder stays, since the installer is started from it, so the test
        // has to remove it.
        QDir(folder.absoluteFilePath()).removeRecursively();
    }

    void withoutLengthStaysAtZero()
    {
        const QByteArray body = installer(30000);
        // The last argument leaves out the length. Without a total there is no percentage to work
        // out, so the text must stay at its first value through all three blocks.
        serveSigned(body, key.sign(body), Reply::held(body, 10000, false));
        Updater::downloadNewVersionWindows(nullptr, fileAddress());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(releaseNext());
            // Leaves time for a wrong progress text to turn up before the next block.
            QTest::qWait(20);
        }
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 20000);
        QCOMPARE(startedBytes.first(), body);
        QCOMPARE(waits, (QStringList{Updater::progressText(0, 0), QStringLiteral("dismissed")}));
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 20000);
        QDir(QFileInfo(started.first()).absolutePath()).removeRecursively();
    }

    void brokenDownloads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("broken off half-way") << "break";
        QTest::newRow("fewer bytes than announced") << "short";
        // 100000 announced bytes are over the cap of 45000 from the start. In the next row nothing
        // is announced, so the bytes have to be counted: 40000 after four blocks still fit, 50000
        // after five do not.
        QTest::newRow("announced over the cap") << "capAnnounced";
        QTest::newRow("over the cap without a length") << "capStreamed";
        QTest::newRow("not found") << "404";
        // No block is ever released in this row, so only the updater's own limit can end the
        // download.
        QTest::newRow("silent past the stall limit") << "stall";
    }
    void brokenDownloads()
    {
        QFETCH(QString, kind);
        const QByteArray body = installer();
        const QByteArray sig = key.sign(body);
        if (kind == QLatin1String("break") || kind == QLatin1String("stall"))
            serveSigned(body, sig, Reply::held(body, 10000));
        else if (kind == QLatin1String("short"))
            serveSigned(body, sig, Reply::cutShort(body, 50000));
        else if (kind == QLatin1String("capAnnounced"))
            serveSigned(body, sig, Reply::held(body, 10000));
        else if (kind == QLatin1String("capStreamed"))
            serveSigned(body, sig, Reply::held(body, 10000, false));
        else
            serveSigned(body, sig, Reply::text("no such file", 404));
        if (kind.startsWith(QLatin1String("cap")))
            Updater::setDownloadCap(45000);

        Updater::downloadNewVersionWindows(nullptr, fileAddress());
        if (kind == QLatin1String("break")) {
            for (int i = 0; i < 5; ++i)
                QVERIFY(releaseNext());
            // Waits until half of the body has been taken in; a connection cut earlier would test
            // a different moment.
            QTRY_VERIFY_WITH_TIMEOUT(waits.contains(Updater::progressText(50, 100)), 20000);
            server().breakHeld();
        } else if (kind == QLatin1String("capStreamed")) {
            // Blocks go out until the download stops taking them.
            QVERIFY(releaseNext());
            // With the block above this makes ten at most, the whole body. The result of
            // releaseBlock() is ignored, because the download may give up between the condition
            // and the call.
            for (int i = 0; i < 9 && Updater::isDownloading(); ++i) {
                server().releaseBlock();
                QTest::qWait(30);
            }
        }
        expectFailure();
        QCOMPARE(waits.last(), QStringLiteral("dismissed"));
    }

    void verification_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("one flipped byte") << "flipped";
        QTest::newRow("signed by another key") << "otherKey";
        QTest::newRow("no signature beside it") << "noSig";
        QTest::newRow("no key in the installation settings") << "noKey";
    }
    void verification()
    {
        QFETCH(QString, kind);
        QByteArray body = installer(20000);
        QByteArray sig = kind == QLatin1String("otherKey") ? otherKey.sign(body) : key.sign(body);
        // The signature was made above from the untouched body, so turning one bit of one byte is
        // enough to make the two disagree.
        if (kind == QLatin1String("flipped"))
            body[777] = char(body[777] ^ 0x10);
        if (kind == QLatin1String("noSig"))
            sig = QByteArray();
        if (kind == QLatin1String("noKey"))
            setPublicKey({});
        serveSigned(body, sig, Reply::text(body));
        Updater::downloadNewVersionWindows(nullptr, fileAddress());
        expectFailure();
        // Without a key nothing could be verified, so the file must not even be requested. In the
        // other rows it is fetched once and rejected afterwards.
        if (kind == QLatin1String("noKey"))
            QVERIFY(server().requests(Role::Account, path()).isEmpty()); // nothing fetched at all
        else
            QCOMPARE(server().requests(Role::Account, path()).size(), 1);
    }

    void plainHttpIsNeverFetched_data()
    {
        QTest::addColumn<bool>("redirect");
        QTest::newRow("an http link") << false;
        QTest::newRow("a redirect to http") << true;
    }
    void plainHttpIsNeverFetched()
    {
        QFETCH(bool, redirect);
        // Counts bare connections, so even an attempt that never gets as far as a request would be
        // seen.
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&plain, &QTcpServer::newConnection, this, [&] {
            ++connections;
            while (auto *s = plain.nextPendingConnection())
                s->deleteLater();
        });
        const QByteArray httpAddress =
            QStringLiteral("http://127.0.0.1:%1/updates/new_version.exe").arg(plain.serverPort()).toLatin1();
        const QByteArray body = installer(1000);
        if (redirect) {
            // Body and signature fit each other, which leaves the change to http as the reason to
            // fail.
            serveSigned(body, key.sign(body), Reply::redirect(httpAddress));
            Updater::downloadNewVersionWindows(nullptr, fileAddress());
        } else {
            Updater::downloadNewVersionWindows(nullptr, QString::fromLatin1(httpAddress));
        }
        expectFailure();
        QTest::qWait(100);
        QCOMPARE(connections, 0);
        // After the redirect the first https request is in the log, and nothing follows it; the
        // plain link never reaches this server either.
        QCOMPARE(server().requests(Role::Account, path()).size(), redirect ? 1 : 0);
    }

    void redirectToHttpsIsFollowed()
    {
        const QByteArray body = installer(5000);
        server().script(Role::Account, path(), 0, Reply::redirect(fileAddress(QStringLiteral("moved.exe")).toLatin1()));
        server().script(Role::Account, path(QStringLiteral("moved.exe")), 0, Reply::text(body));
        // The signature is scripted beside the original address and not beside moved.exe, so the
        // test passes only if the updater derives it from the address it was given.
        server().script(Role::Account, path(QStringLiteral("new_version.exe.sig")), 0, Reply::text(key.sign(body)));
        Updater::downloadNewVersionWindows(nullptr, fileAddress());
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 20000);
        QCOMPARE(startedBytes.first(), body);
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 20000);
        QDir(QFileInfo(started.first()).absolutePath()).removeRecursively();
    }

    void progressText_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("percent");
        // With no total there is nothing to divide by, and the result is 0 percent.
        QTest::newRow("no total") << qint64(500) << qint64(0) << "0";
        // 999 of 1000 is 99.9 percent and is shown as 99, so 100 appears only when everything has
        // arrived.
        QTest::newRow("cut, not rounded") << qint64(999) << qint64(1000) << "99";
        QTest::newRow("all") << qint64(1000) << qint64(1000) << "100";
        // Would come to 300 percent and is held at 100.
        QTest::newRow("past the total") << qint64(3000) << qint64(1000) << "100";
    }
    void progressText()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, percent);
        QCOMPARE(Updater::progressText(received, total),
                 QStringLiteral("درحال دریافت اطلاعات...\n") + percent + QStringLiteral(" %"));
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
