#include "TempEnv.h"
#include "core/InstallSettings.h"
#include "core/MyPreferences.h"
#include "core/PrefCipher.h"

#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QThread>

namespace {

const QByteArray kKey = QByteArrayLiteral("0123456789abcdef0123456789abcdef");

// One start's environment: temporary folders and an installation settings file with the key.
struct Start
{
    TempEnv env;

    explicit Start(const QByteArray &key = kKey)
    {
        QFile ini(qEnvironmentVariable("KESTROVA_SETTINGS"));
        if (!ini.open(QIODevice::WriteOnly))
            qFatal("cannot write the settings file");
        ini.write("[preferences]\nkey=" + key + "\n");
        ini.close();
        InstallSettings::reload();
    }
};

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QJsonObject objectOf(const QString &path)
{
    return QJsonDocument::fromJson(bytesOf(path)).object();
}

// The test runner turns debug output off; the repair's trace line is checked all the same.
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;
void enableDebug(QLoggingCategory *category)
{
    if (g_previousFilter)
        g_previousFilter(category);
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}

QString encrypted(const QString &text) { return PrefCipher::encrypt(text, kKey); }

// Dates the file in the past, so a later rewrite shows even within the same millisecond.
QDateTime ageFile(const QString &path)
{
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(old, QFileDevice::FileModificationTime))
        qFatal("cannot set the file time");
    return QFileInfo(path).lastModified();
}

// A first run: two entries written, then a second start that copies them to the backup.
void runOnce()
{
    MyPreferences::loadPref();
    MyPreferences::setString(QStringLiteral("LogedUserName"), QStringLiteral("علی"));
    MyPreferences::getPrefrences().setInt(QStringLiteral("app_font_size"), 7);
    MyPreferences::loadPref();
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { g_previousFilter = QLoggingCategory::installFilter(enableDebug); }

    void textsAreStoredEncryptedAndReadBack();
    void writesReachTheFileBeforeTheSetterReturns();
    void emptyTextGivesTheDefault();
    void sameNameTwiceKeepsOneEntry();
    void unreadableValueGivesTheDefault_data();
    void unreadableValueGivesTheDefault();
    void unusableKeyStoresNothing();

    void validFileIsBackedUpAtStart();
    void damagedFileIsRestoredFromBackup_data();
    void damagedFileIsRestoredFromBackup();
    void damagedFileWithoutBackupIsRemoved();
    void damagedBackupIsRemoved();
    void unreadableFileIsNotCopiedOverTheBackup();
    void workerNeverTouchesTheBackup();
    void storesOverOneFileKeepEachOthersEntries();

    void isValidJson_data();
    void isValidJson();
};

void TestPreferences::textsAreStoredEncryptedAndReadBack()
{
    Start start;
    MyPreferences::loadPref();
    MyPreferences::setString(QStringLiteral("LogedUserName"), QStringLiteral("مدیر فروشگاه"));
    MyPreferences::setString(QStringLiteral("LogedPassword"), QStringLiteral("s3cret-pw"));

    const QString path = MyPreferences::originalPath();
    QCOMPARE(QDir::cleanPath(path),
             QDir::cleanPath(start.env.path(QStringLiteral("appdata/Vornek/Kestrova/shared_preferences.json"))));
    const QByteArray raw = bytesOf(path);
    QVERIFY(!raw.contains("LogedUserName"));
    QVERIFY(!raw.contains("s3cret-pw"));
    QCOMPARE(objectOf(path).value(QStringLiteral("MdLvQkvnKlIbZFrsZURCdg==")).toString(),
             encrypted(QStringLiteral("مدیر فروشگاه")));

    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedUserName")), QStringLiteral("مدیر فروشگاه"));
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedPassword")), QStringLiteral("s3cret-pw"));
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedToken"), QStringLiteral("none")),
             QStringLiteral("none"));
}

void TestPreferences::writesReachTheFileBeforeTheSetterReturns()
{
    Start start;
    MyPreferences::loadPref();
    MyPreferences::setString(QStringLiteral("LogedToken"), QStringLiteral("t-1"));
    MyPreferences::getPrefrences().setBool(QStringLiteral("flag"), true);

    PrefStore other(MyPreferences::originalPath());
    QVERIFY(other.reload());
    QCOMPARE(other.getString(encrypted(QStringLiteral("LogedToken"))).value_or(QString()),
             encrypted(QStringLiteral("t-1")));
    QCOMPARE(other.getBool(QStringLiteral("flag")).value_or(false), true);
    QVERIFY(MyPreferences::getPrefrences().writesSucceeded());
    // The temporary file of the atomic write does not stay behind.
    QCOMPARE(QDir(QFileInfo(MyPreferences::originalPath()).absolutePath())
                 .entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("shared_preferences.json")});
}

void TestPreferences::emptyTextGivesTheDefault()
{
    Start start;
    MyPreferences::loadPref();
    const QString name = QStringLiteral("LogedShopCode");
    MyPreferences::setString(name, QStringLiteral("42"));
    MyPreferences::setString(name, QString());

    QCOMPARE(MyPreferences::getString(name, QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(MyPreferences::getString(name), QString());
    const auto stored = objectOf(MyPreferences::originalPath()).value(encrypted(name));
    QVERIFY(stored.isString());
    QCOMPARE(stored.toString(), QString());
}

void TestPreferences::sameNameTwiceKeepsOneEntry()
{
    Start start;
    MyPreferences::loadPref();
    MyPreferences::setString(QStringLiteral("Server"), QStringLiteral("a.example"));
    MyPreferences::setString(QStringLiteral("Server"), QStringLiteral("b.example"));

    QCOMPARE(objectOf(MyPreferences::originalPath()).size(), 1);
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getString(QStringLiteral("Server")), QStringLiteral("b.example"));
}

void TestPreferences::unreadableValueGivesTheDefault_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("not base64") << QStringLiteral("@@@");
    QTest::newRow("plain text left by hand") << QStringLiteral("ali");
    QTest::newRow("wrong padding") << QStringLiteral("MdLvQkvnKlIbZFrsZURCZA==");
    QTest::newRow("written with another key")
        << PrefCipher::encrypt(QStringLiteral("x"), QByteArrayLiteral("fedcba9876543210fedcba9876543210"));
}

void TestPreferences::unreadableValueGivesTheDefault()
{
    QFETCH(QString, stored);
    Start start;
    writeBytes(MyPreferences::originalPath(),
               QJsonDocument(QJsonObject{{encrypted(QStringLiteral("LogedToken")), stored}}).toJson());
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedToken"), QStringLiteral("def")),
             QStringLiteral("def"));
}

void TestPreferences::unusableKeyStoresNothing()
{
    Start start(QByteArrayLiteral("tooshort"));
    MyPreferences::loadPref();
    MyPreferences::setString(QStringLiteral("LogedPassword"), QStringLiteral("pw"));
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedPassword"), QStringLiteral("def")),
             QStringLiteral("def"));
    QVERIFY(!bytesOf(MyPreferences::originalPath()).contains("pw"));
    QVERIFY(MyPreferences::getPrefrences().getKeys().isEmpty());
}

void TestPreferences::validFileIsBackedUpAtStart()
{
    Start start;
    runOnce();
    QCOMPARE(bytesOf(MyPreferences::backupPath()), bytesOf(MyPreferences::originalPath()));
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedUserName")), QStringLiteral("علی"));
    QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("app_font_size")).value_or(0), 7);
}

void TestPreferences::damagedFileIsRestoredFromBackup_data()
{
    QTest::addColumn<bool>("cutOff");
    QTest::addColumn<QByteArray>("damage");
    QTest::newRow("cut off in the middle") << true << QByteArray();
    QTest::newRow("empty") << false << QByteArray();
    QTest::newRow("not an object") << false << QByteArrayLiteral("[1,2]");
}

void TestPreferences::damagedFileIsRestoredFromBackup()
{
    QFETCH(bool, cutOff);
    QFETCH(QByteArray, damage);
    Start start;
    runOnce();
    // Changes after the backup was made are lost with the damaged file.
    MyPreferences::setString(QStringLiteral("LogedUserName"), QStringLiteral("later"));
    const QString main = MyPreferences::originalPath();
    const QByteArray full = bytesOf(main);
    const QByteArray backupBefore = bytesOf(MyPreferences::backupPath());
    writeBytes(main, cutOff ? full.left(full.size() / 2) : damage);
    const QDateTime backupTime = ageFile(MyPreferences::backupPath());

    MyPreferences::loadPref();

    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedUserName")), QStringLiteral("علی"));
    QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("app_font_size")).value_or(0), 7);
    QCOMPARE(bytesOf(main), backupBefore);
    QCOMPARE(bytesOf(MyPreferences::backupPath()), backupBefore);
    QCOMPARE(QFileInfo(MyPreferences::backupPath()).lastModified(), backupTime);
}

void TestPreferences::damagedFileWithoutBackupIsRemoved()
{
    Start start;
    writeBytes(MyPreferences::originalPath(), QByteArrayLiteral("{\"app_font_size\": 7, \"sel"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^CWF24124 = ")));
    MyPreferences::loadPref();

    QVERIFY(!QFile::exists(MyPreferences::originalPath()));
    QVERIFY(!QFile::exists(MyPreferences::backupPath()));
    QVERIFY(MyPreferences::getPrefrences().getKeys().isEmpty());
    // The empty store is usable at once.
    MyPreferences::getPrefrences().setInt(QStringLiteral("selected_theme"), 1);
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("selected_theme")).value_or(0), 1);
}

void TestPreferences::damagedBackupIsRemoved()
{
    Start start;
    writeBytes(MyPreferences::originalPath(), QByteArrayLiteral("{\"a\":"));
    writeBytes(MyPreferences::backupPath(), QByteArrayLiteral("{\"b\":"));
    MyPreferences::loadPref();

    QVERIFY(!QFile::exists(MyPreferences::originalPath()));
    QVERIFY(!QFile::exists(MyPreferences::backupPath()));
    QVERIFY(MyPreferences::getPrefrences().getKeys().isEmpty());

    // A damaged backup beside a good file is simply replaced at the next start.
    writeBytes(MyPreferences::originalPath(), QByteArrayLiteral("{\"a\":1}"));
    writeBytes(MyPreferences::backupPath(), QByteArrayLiteral("{\"b\":"));
    MyPreferences::loadPref();
    QCOMPARE(bytesOf(MyPreferences::backupPath()), QByteArrayLiteral("{\"a\":1}"));
}

void TestPreferences::unreadableFileIsNotCopiedOverTheBackup()
{
    Start start;
    runOnce();
    const QByteArray good = bytesOf(MyPreferences::backupPath());
    // Valid JSON, but not a store: copying it would leave nothing to restore from.
    writeBytes(MyPreferences::originalPath(), QByteArrayLiteral("\"text\""));
    MyPreferences::_backupPreferences();
    QCOMPARE(bytesOf(MyPreferences::backupPath()), good);
}

void TestPreferences::workerNeverTouchesTheBackup()
{
    Start start;
    runOnce();
    const QByteArray backup = bytesOf(MyPreferences::backupPath());
    const QDateTime backupTime = ageFile(MyPreferences::backupPath());

    QString seen;
    std::unique_ptr<QThread> worker(QThread::create([&seen] {
        MyPreferences::loadPref(false);
        seen = MyPreferences::getString(QStringLiteral("LogedUserName"));
        MyPreferences::getPrefrences().setInt(QStringLiteral("worker"), 1);
    }));
    worker->start();
    QVERIFY(worker->wait(10000));

    QCOMPARE(seen, QStringLiteral("علی"));
    QCOMPARE(bytesOf(MyPreferences::backupPath()), backup);
    QCOMPARE(QFileInfo(MyPreferences::backupPath()).lastModified(), backupTime);
    QCOMPARE(objectOf(MyPreferences::originalPath()).value(QStringLiteral("worker")).toInt(), 1);
}

void TestPreferences::storesOverOneFileKeepEachOthersEntries()
{
    Start start;
    MyPreferences::loadPref();
    QSemaphore opened, mainWrote;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        MyPreferences::loadPref(false);
        opened.release();
        mainWrote.acquire();
        MyPreferences::getPrefrences().setInt(QStringLiteral("from_worker"), 2);
    }));
    worker->start();
    opened.acquire();
    // Written after the worker opened its store, so the worker never saw it.
    MyPreferences::setString(QStringLiteral("LogedToken"), QStringLiteral("fresh sign-in"));
    mainWrote.release();
    QVERIFY(worker->wait(10000));

    MyPreferences::loadPref(false);
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedToken")), QStringLiteral("fresh sign-in"));
    QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("from_worker")).value_or(0), 2);
}

void TestPreferences::isValidJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("object") << QStringLiteral("{\"a\":[1,\"x\"]}") << true;
    QTest::newRow("number") << QStringLiteral("12.5") << true;
    QTest::newRow("string") << QStringLiteral("\"سلام\"") << true;
    QTest::newRow("null") << QStringLiteral("null") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("two values") << QStringLiteral("1,2") << false;
    QTest::newRow("cut off") << QStringLiteral("{\"a\":") << false;
    QTest::newRow("bare word") << QStringLiteral("hello") << false;
}

void TestPreferences::isValidJson()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(MyPreferences::_isValidJson(text), valid);
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
