/*
 * Checks the preference store against real files: what is written, how a damaged file is repaired
 * from its backup, and how threads and processes share one store. MyPreferences::setString
 * encrypts the name and seals the value, while the PrefStore behind getPrefrences() keeps both
 * readable. A typical test builds a Start, calls loadPref, which stands for a program start,
 * changes the files directly and calls loadPref again. The executable also serves as a writer
 * process when PREF_WRITER is set, which is why it has its own main.
 */
#include "TempEnv.h"
#include "core/InstallSettings.h"
#include "core/JsonText.h"
#include "core/MyPreferences.h"
#include "core/PrefCipher.h"

#include <QtTest>

#include <QCryptographicHash>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>

namespace {

const QByteArray kKey = QByteArrayLiteral("0123456789abcdef0123456789abcdef");

// One start's environment: temporary folders and an installation settings file with the key.
struct Start
{
    // Built before the constructor body runs, so the settings path below is read from the
    // environment only once this member exists. It must live as long as the test uses its files.
    TempEnv env;

    explicit Start(const QByteArray &key = kKey)
    {
        QFile ini(qEnvironmentVariable("KESTROVA_SETTINGS"));
        if (!ini.open(QIODevice::WriteOnly))
            qFatal("cannot write the settings file");
        ini.write("[preferences]\nkey=" + key + "\n");
        // Closing flushes the buffered text to disk; without it the reload on the next line could
        // read an empty file.
        ini.close();
        InstallSettings::reload();
    }
};

// A missing or unreadable file gives the same empty result as an empty one, so tests that care
// about the difference ask QFile::exists.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // Some tests place a file before the first loadPref, when the folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The entries a file holds, without the checksum of the file.
QJsonObject objectOf(const QString &path)
{
    // Text that is not a JSON object gives an empty object here. The checksum entry is taken out
    // so that size() and lookups see only real entries.
    QJsonObject entries = QJsonDocument::fromJson(bytesOf(path)).object();
    entries.remove(QStringLiteral("#checksum"));
    return entries;
}

// The test runner turns debug output off; the repair's trace line is checked all the same.
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;
void enableDebug(QLoggingCategory *category)
{
    // The earlier filter goes first, since it may switch debug output off again. It is still null
    // while installFilter runs, because Qt calls the new filter for the known categories before
    // the old one is returned and stored.
    if (g_previousFilter)
        g_previousFilter(category);
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}

// The result depends only on the text and the key, so a test can work out the stored name of an
// entry and look it up in the file.
QString encrypted(const QString &text) { return PrefCipher::encrypt(text, kKey); }

// The text that the stored value of an encrypted entry opens to.
QString openedValue(const QJsonObject &file, const QString &name)
{
    const QString stored = encrypted(name);
    return PrefCipher::open(file.value(stored).toString(), kKey, stored).value_or(QStringLiteral("<none>"));
}

// The bytes of a store file with its checksum: keyed, as this version writes it, or
// recomputed without the key as the previous version (or a forger) would.
QByteArray storeFile(QJsonObject entries, bool keyed)
{
    // The checksum covers the document without its own entry, so an old one has to go before the
    // body is written. QJsonObject keeps its keys sorted, hence the same entries give the same
    // bytes and tests may compare whole files with this result.
    entries.remove(QStringLiteral("#checksum"));
    const QByteArray body = JsonText::writeDocument(QJsonDocument(entries));
    const QByteArray sum =
        keyed ? PrefCipher::checksum(body, kKey) : QCryptographicHash::hash(body, QCryptographicHash::Sha256);
    entries.insert(QStringLiteral("#checksum"), QString::fromLatin1(sum.toBase64()));
    return JsonText::writeDocument(QJsonDocument(entries));
}

// Dates the file in the past, so a later rewrite shows even within the same millisecond.
QDateTime ageFile(const QString &path)
{
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    QFile f(path);
    // ReadWrite opens the file without emptying it, which WriteOnly would do.
    if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(old, QFileDevice::FileModificationTime))
        qFatal("cannot set the file time");
    // The time is read back from the disk instead of returning the one that was set, as a file
    // system may store it less finely and a later comparison would then fail.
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

// Qt Test runs the private slots in the order they are declared. Tests that touch the store build
// their own Start, so they don't rely on files left by an earlier one.
class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before the first test. Without the filter the debug lines that some tests
    // expect through ignoreMessage would not be produced.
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
    void plainTextKeepsALeadingByteOrderMark();

    void knownEntriesGiveNoByteOfAnother();
    void changedValueReadsAsAbsentAndTheBackupIsUsed();
    void previousVersionStoreIsSealedOnceAndOlderFormsRetired_data();
    void previousVersionStoreIsSealedOnceAndOlderFormsRetired();
    void oneDamagedFileNeverLosesTheLastWrites();
    void twoProcessesKeepEachOthersEntries();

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
    // The search goes over the raw bytes, not the parsed entries, so a readable name or password
    // would be found wherever it stood in the file.
    QVERIFY(!raw.contains("LogedUserName"));
    QVERIFY(!raw.contains("s3cret-pw"));
    // The name keeps its fixed form; the value is sealed, and a second write of the same text
    // looks different.
    const QString storedName = QStringLiteral("MdLvQkvnKlIbZFrsZURCdg==");
    const QString first = objectOf(path).value(storedName).toString();
    QVERIFY(PrefCipher::isSealed(first));
    QCOMPARE(openedValue(objectOf(path), QStringLiteral("LogedUserName")), QStringLiteral("مدیر فروشگاه"));
    MyPreferences::setString(QStringLiteral("LogedUserName"), QStringLiteral("مدیر فروشگاه"));
    // Sealing uses a fresh nonce each time, so equal texts can't be recognised by comparing stored
    // values.
    QVERIFY(objectOf(path).value(storedName).toString() != first);
    // A leading U+FEFF is part of the text.
    MyPreferences::setString(QStringLiteral("Server"), QStringLiteral("\uFEFFa.example"));

    // A second start, so that the values below have to come through the file.
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedUserName")), QStringLiteral("مدیر فروشگاه"));
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedPassword")), QStringLiteral("s3cret-pw"));
    QCOMPARE(MyPreferences::getString(QStringLiteral("Server")), QStringLiteral("\uFEFFa.example"));
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedToken"), QStringLiteral("none")), QStringLiteral("none"));
}

// Reads the files right after the setters, with no second loadPref in between: a write that was
// only queued would be missed here. The folder listing at the end includes hidden files, so a
// leftover with a leading dot would be noticed as well.
void TestPreferences::writesReachTheFileBeforeTheSetterReturns()
{
    Start start;
    MyPreferences::loadPref();
    MyPreferences::setString(QStringLiteral("LogedToken"), QStringLiteral("t-1"));
    MyPreferences::getPrefrences().setBool(QStringLiteral("flag"), true);

    // Both files hold every write.
    for (const QString &path : {MyPreferences::originalPath(), MyPreferences::backupPath()}) {
        const QJsonObject file = objectOf(path);
        // An entry set through MyPreferences has to be opened, while the flag below, set directly
        // on the PrefStore, stands under its plain name as a JSON boolean.
        QCOMPARE(openedValue(file, QStringLiteral("LogedToken")), QStringLiteral("t-1"));
        QCOMPARE(file.value(QStringLiteral("flag")).toBool(), true);
    }
    QVERIFY(MyPreferences::getPrefrences().writesSucceeded());
    // Neither the temporary files of the atomic writes nor the lock file stay behind.
    QCOMPARE(
        QDir(QFileInfo(MyPreferences::originalPath()).absolutePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList{QStringLiteral("shared_preferences.json"), QStringLiteral("shared_preferences_backup.json")}));
}

// Setting an empty text neither removes the entry nor seals it: the file keeps the name with an
// empty string. Reading treats that as absent and gives the caller's default, or an empty text if
// there is none.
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
    // A missing entry would also turn into an empty string on the next line; only this check shows
    // that the entry is there.
    QVERIFY(stored.isString());
    QCOMPARE(stored.toString(), QString());
}

void TestPreferences::sameNameTwiceKeepsOneEntry()
{
    Start start;
    MyPreferences::loadPref();
    MyPreferences::setString(QStringLiteral("Server"), QStringLiteral("a.example"));
    MyPreferences::setString(QStringLiteral("Server"), QStringLiteral("b.example"));

    // This holds because the name encrypts to the same text both times. With a fresh nonce in
    // names the second write would add an entry instead of replacing the first.
    QCOMPARE(objectOf(MyPreferences::originalPath()).size(), 1);
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getString(QStringLiteral("Server")), QStringLiteral("b.example"));
}

// Each row is a stored text that must not open as LogedToken. The rows are built before any Start
// exists, which works because PrefCipher is handed the key with each call.
void TestPreferences::unreadableValueGivesTheDefault_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("not base64") << QStringLiteral("@@@");
    QTest::newRow("plain text left by hand") << QStringLiteral("ali");
    QTest::newRow("wrong padding") << QStringLiteral("MdLvQkvnKlIbZFrsZURCZA==");
    QTest::newRow("written with another key")
        << PrefCipher::encrypt(QStringLiteral("x"), QByteArrayLiteral("fedcba9876543210fedcba9876543210"));
    // The entry name is the right one here, so the key is the only thing that differs.
    QTest::newRow("sealed with another key")
        << PrefCipher::seal(QStringLiteral("x"), QByteArrayLiteral("fedcba9876543210fedcba9876543210"),
                            encrypted(QStringLiteral("LogedToken")));
    // Moved here from another entry: the password must not read as the token.
    QTest::newRow("sealed for another entry")
        << PrefCipher::seal(QStringLiteral("x"), kKey, encrypted(QStringLiteral("LogedPassword")));
    // Eight characters of base64 hold at most six bytes: the prefix stays and marks the value as
    // sealed, but its end is missing.
    QTest::newRow("sealed, cut short")
        << PrefCipher::seal(QStringLiteral("x"), kKey, encrypted(QStringLiteral("LogedToken"))).chopped(8);
}

void TestPreferences::unreadableValueGivesTheDefault()
{
    QFETCH(QString, stored);
    Start start;
    // The name is encrypted properly, so the lookup does find the entry and the default can only
    // come from refusing its value.
    writeBytes(MyPreferences::originalPath(),
               QJsonDocument(QJsonObject{{encrypted(QStringLiteral("LogedToken")), stored}}).toJson());
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedToken"), QStringLiteral("def")), QStringLiteral("def"));
}

// With an eight-byte key PrefCipher::encrypt returns an empty text, for names as well as values.
// The setter must then write nothing at all: neither the readable password nor an entry with an
// empty name, which getKeys would show.
void TestPreferences::unusableKeyStoresNothing()
{
    Start start(QByteArrayLiteral("tooshort"));
    MyPreferences::loadPref();
    MyPreferences::setString(QStringLiteral("LogedPassword"), QStringLiteral("pw"));
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedPassword"), QStringLiteral("def")), QStringLiteral("def"));
    QVERIFY(!bytesOf(MyPreferences::originalPath()).contains("pw"));
    QVERIFY(MyPreferences::getPrefrences().getKeys().isEmpty());
}

void TestPreferences::validFileIsBackedUpAtStart()
{
    Start start;
    runOnce();
    // Compared byte by byte, checksum included: the backup is a copy of the file and not just a
    // store with equal entries.
    QCOMPARE(bytesOf(MyPreferences::backupPath()), bytesOf(MyPreferences::originalPath()));
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedUserName")), QStringLiteral("علی"));
    QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("app_font_size")).value_or(0), 7);
}

// When cutOff is true the damage column is ignored and the first half of the real file is kept.
// Otherwise damage replaces the whole content; "[1,2]" parses as JSON but is no store.
void TestPreferences::damagedFileIsRestoredFromBackup_data()
{
    QTest::addColumn<bool>("cutOff");
    QTest::addColumn<QByteArray>("damage");
    QTest::newRow("cut off in the middle") << true << QByteArray();
    QTest::newRow("empty") << false << QByteArray();
    QTest::newRow("not an object") << false << QByteArrayLiteral("[1,2]");
}

// Damages only the main file, starts again and expects it to be rebuilt byte for byte from the
// backup. The value "later" was set after the last start, so a backup made only at starts would
// bring back the older name.
void TestPreferences::damagedFileIsRestoredFromBackup()
{
    QFETCH(bool, cutOff);
    QFETCH(QByteArray, damage);
    Start start;
    runOnce();
    // The backup follows every write, so changes since the start survive the damage.
    MyPreferences::setString(QStringLiteral("LogedUserName"), QStringLiteral("later"));
    const QString main = MyPreferences::originalPath();
    const QByteArray full = bytesOf(main);
    const QByteArray backupBefore = bytesOf(MyPreferences::backupPath());
    writeBytes(main, cutOff ? full.left(full.size() / 2) : damage);
    // Taken after the last setter, since setters write the backup too and would renew its time.
    const QDateTime backupTime = ageFile(MyPreferences::backupPath());

    MyPreferences::loadPref();

    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedUserName")), QStringLiteral("later"));
    QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("app_font_size")).value_or(0), 7);
    QCOMPARE(bytesOf(main), backupBefore);
    QCOMPARE(bytesOf(MyPreferences::backupPath()), backupBefore);
    // Equal bytes alone would not reveal a backup rewritten with the same content. The aged time
    // does: a restore may read the backup but must not write it.
    QCOMPARE(QFileInfo(MyPreferences::backupPath()).lastModified(), backupTime);
}

void TestPreferences::damagedFileWithoutBackupIsRemoved()
{
    Start start;
    writeBytes(MyPreferences::originalPath(), QByteArrayLiteral("{\"app_font_size\": 7, \"sel"));
    // This has to be registered before the call that logs. Qt Test also fails the test if the
    // message never comes, so it checks that the repair leaves its trace.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^CWF24124 = ")));
    MyPreferences::loadPref();

    // With nothing to restore from, the broken file is deleted and the store starts empty; no
    // backup may be made from it either.
    QVERIFY(!QFile::exists(MyPreferences::originalPath()));
    QVERIFY(!QFile::exists(MyPreferences::backupPath()));
    QVERIFY(MyPreferences::getPrefrences().getKeys().isEmpty());
    // The empty store is usable at once.
    MyPreferences::getPrefrences().setInt(QStringLiteral("selected_theme"), 1);
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("selected_theme")).value_or(0), 1);
}

// Covers two cases: both files broken, where both are removed, and a broken backup beside a good
// main file, where the main file wins. The good file carries a keyed checksum, so it is already in
// the current form and is expected to be copied as it stands.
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
    const QByteArray good = storeFile(QJsonObject{{QStringLiteral("a"), 1}}, true);
    writeBytes(MyPreferences::originalPath(), good);
    writeBytes(MyPreferences::backupPath(), QByteArrayLiteral("{\"b\":"));
    MyPreferences::loadPref();
    QCOMPARE(bytesOf(MyPreferences::backupPath()), good);
}

void TestPreferences::unreadableFileIsNotCopiedOverTheBackup()
{
    Start start;
    runOnce();
    const QByteArray good = bytesOf(MyPreferences::backupPath());
    // Valid JSON, but not a store: copying it would leave nothing to restore from.
    writeBytes(MyPreferences::originalPath(), QByteArrayLiteral("\"text\""));
    // Called directly, because loadPref would first find the damaged main file and repair it, and
    // the check inside the copying step would not be reached.
    MyPreferences::_backupPreferences();
    QCOMPARE(bytesOf(MyPreferences::backupPath()), good);
}

void TestPreferences::workerNeverTouchesTheBackup()
{
    Start start;
    runOnce();
    const QByteArray backup = bytesOf(MyPreferences::backupPath());
    // Even over a main file that differs from the backup, a worker's start copies nothing.
    MyPreferences::getPrefrences().setInt(QStringLiteral("before"), 1);
    // The setter above wrote both files. Putting the old backup back makes them differ, so a copy
    // made by the worker would change the bytes.
    writeBytes(MyPreferences::backupPath(), backup);
    const QDateTime backupTime = ageFile(MyPreferences::backupPath());

    QString seen;
    std::unique_ptr<QThread> worker(QThread::create([&seen] {
        // The argument false opens the store without the backup step of a normal start.
        MyPreferences::loadPref(false);
        seen = MyPreferences::getString(QStringLiteral("LogedUserName"));
    }));
    worker->start();
    // Ten seconds at most. The variable seen is written by the worker and read here only after
    // this wait, so it needs no lock.
    QVERIFY(worker->wait(10000));

    QCOMPARE(seen, QStringLiteral("علی"));
    QCOMPARE(bytesOf(MyPreferences::backupPath()), backup);
    QCOMPARE(QFileInfo(MyPreferences::backupPath()).lastModified(), backupTime);
}

// Two semaphores force the order that could lose data: the worker opens its store, the main thread
// writes LogedToken, then the worker writes its own entry. If the worker wrote back just what it
// had read at its start, the token would be gone from the file.
void TestPreferences::storesOverOneFileKeepEachOthersEntries()
{
    Start start;
    MyPreferences::loadPref();
    // Declared before the worker, so that they are destroyed after it; the thread's function uses
    // both by reference.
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

    // Opened with false so that this start does not copy the main file over the backup. Otherwise
    // the last comparison would hold even if the worker had never written there.
    MyPreferences::loadPref(false);
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedToken")), QStringLiteral("fresh sign-in"));
    QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("from_worker")).value_or(0), 2);
    // The worker's write reached the backup too.
    QCOMPARE(bytesOf(MyPreferences::backupPath()), bytesOf(MyPreferences::originalPath()));
}

void TestPreferences::plainTextKeepsALeadingByteOrderMark()
{
    // One mark at the start, which a text decoder may swallow, and one in the middle, beside a
    // backslash that JSON has to escape.
    const QString text = QStringLiteral("\uFEFFnote \uFEFF\\");
    Start start;
    MyPreferences::loadPref();
    MyPreferences::getPrefrences().setString(QStringLiteral("note"), text);
    MyPreferences::getPrefrences().setStringList(QStringLiteral("notes"), {text, QStringLiteral("\uFEFF")});
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getPrefrences().getString(QStringLiteral("note")).value_or(QString()), text);
    QCOMPARE(MyPreferences::getPrefrences().getStringList(QStringLiteral("notes")).value_or(QStringList()),
             (QStringList{text, QStringLiteral("\uFEFF")}));

    // A file whose writer left U+FEFF raw inside its strings, opened by a byte-order mark.
    writeBytes(MyPreferences::originalPath(),
               "\xEF\xBB\xBF" + QJsonDocument(QJsonObject{{QStringLiteral("note"), text}}).toJson());
    MyPreferences::loadPref();
    // Only the mark that opens the file may be dropped; the one at the start of the string belongs
    // to the value.
    QCOMPARE(MyPreferences::getPrefrences().getString(QStringLiteral("note")).value_or(QString()), text);
}

void TestPreferences::isValidJson_data()
{
    // A bare number, string or null counts as valid, not only objects and arrays. If the check put
    // brackets around the text to allow bare values, "1,2" and the empty text would both parse as
    // arrays; these two rows guard against that.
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

namespace {

// XOR of what an attacker can read with what they know.
QByteArray keystreamFrom(const QByteArray &cipher, const QByteArray &plain)
{
    // In counter mode the stored bytes are the text XOR a keystream, so a known text gives that
    // keystream back. The result is as long as the shorter input; the loop fills every byte, which
    // is why the array may start uninitialized.
    QByteArray k(qMin(cipher.size(), plain.size()), Qt::Uninitialized);
    for (qsizetype i = 0; i < k.size(); ++i)
        k[i] = char(cipher[i] ^ plain[i]);
    return k;
}

// XORs a keystream with the stored bytes from offset on, and stops where either of them ends. An
// offset past the end gives an empty result.
QByteArray applied(const QByteArray &cipher, qsizetype offset, const QByteArray &keystream)
{
    QByteArray out;
    for (qsizetype i = 0; i + offset < cipher.size() && i < keystream.size(); ++i)
        out += char(cipher[i + offset] ^ keystream[i]);
    return out;
}

// The repair's trace line, hundreds of times over, says nothing here.
void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // Only debug lines are dropped. Warnings and worse still go to stderr, as this handler
    // replaces the one of Qt Test while it is installed.
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(msg));
}

QByteArray storedBytes(const QString &stored)
{
    // The 5 characters skipped are the prefix "gcm1:" of a sealed value; the older form is base64
    // from its first character.
    return QByteArray::fromBase64(PrefCipher::isSealed(stored) ? stored.mid(5).toLatin1() : stored.toLatin1());
}

// Whether the keystream of the names and of two values with known text shows any four bytes
// of the third value, at the start of its bytes or after a 12-byte nonce.
bool attackShows(const QJsonObject &file, const QString &secret)
{
    // Each of the two names yields three keystreams: one from the encrypted name, one from its
    // value taken from the first byte, and one from the value after 12 bytes. These six are tried
    // on the password at both offsets. A match needs four bytes in a row, because shorter runs
    // could turn up by chance.
    const QByteArray plain = secret.toUtf8();
    QList<QByteArray> keystreams;
    for (const QString &name : {QStringLiteral("LogedUserName"), QStringLiteral("Server")}) {
        // The zeros make the known text longer than the stored bytes, so the keystream reaches the
        // end of the block. Its last bytes are not corrected for the padding; for LogedUserName
        // the first 13 are right.
        keystreams << keystreamFrom(storedBytes(encrypted(name)), name.toUtf8() + QByteArray(16, '\0'));
        const QByteArray known = name == QLatin1String("Server") ? QByteArray(64, 'k') : QByteArray(64, 'u');
        const QByteArray cipher = storedBytes(file.value(encrypted(name)).toString());
        keystreams << keystreamFrom(cipher, known) << keystreamFrom(cipher.mid(12), known);
    }
    const QByteArray target = storedBytes(file.value(encrypted(QStringLiteral("LogedPassword"))).toString());
    for (const QByteArray &k : keystreams)
        for (qsizetype offset : {0, 12})
            for (qsizetype at = 0; at + 4 <= plain.size(); ++at)
                if (applied(target, offset, k).contains(plain.mid(at, 4)))
                    return true;
    return false;
}

} // namespace

void TestPreferences::knownEntriesGiveNoByteOfAnother()
{
    Start start;
    MyPreferences::loadPref();
    const QString secret = QStringLiteral("pw-7f3a9c2e5b81d046");
    // The 64 letters must match the known texts in attackShows, and they are longer than the
    // secret so that the keystream covers all of it.
    MyPreferences::setString(QStringLiteral("LogedUserName"), QString(64, QLatin1Char('u')));
    MyPreferences::setString(QStringLiteral("Server"), QString(64, QLatin1Char('k')));
    MyPreferences::setString(QStringLiteral("LogedPassword"), secret);
    QVERIFY(!attackShows(objectOf(MyPreferences::originalPath()), secret));

    // The same attack against the form the values had before reads the secret: the check
    // above is able to fail.
    QJsonObject old = objectOf(MyPreferences::originalPath());
    // The older form starts the same keystream for every text under one key, so XOR with a known
    // entry opens the others. Replacing the three values in a copy is enough; the file itself is
    // left alone.
    old.insert(encrypted(QStringLiteral("LogedUserName")), encrypted(QString(64, QLatin1Char('u'))));
    old.insert(encrypted(QStringLiteral("Server")), encrypted(QString(64, QLatin1Char('k'))));
    old.insert(encrypted(QStringLiteral("LogedPassword")), encrypted(secret));
    QVERIFY(attackShows(old, secret));
}

void TestPreferences::changedValueReadsAsAbsentAndTheBackupIsUsed()
{
    Start start;
    MyPreferences::loadPref();
    MyPreferences::setString(QStringLiteral("LogedToken"), QStringLiteral("token-1"));
    MyPreferences::getPrefrences().setInt(QStringLiteral("app_font_size"), 6);

    // One bit of the sealed value flipped, in the main file only (under a checksum that matches,
    // so that the value's own seal is what must catch it).
    QJsonObject file = objectOf(MyPreferences::originalPath());
    const QString name = encrypted(QStringLiteral("LogedToken"));
    QByteArray bytes = storedBytes(file.value(name).toString());
    // Index 20 lies past the 12-byte nonce. A single changed bit is enough for the seal to fail.
    bytes[20] = char(bytes[20] ^ 0x01);
    // storedBytes removed the prefix. Without it the value would be taken for the older form and
    // refused for another reason than its seal.
    file.insert(name, QString(QStringLiteral("gcm1:") + QString::fromLatin1(bytes.toBase64())));
    writeBytes(MyPreferences::originalPath(), storeFile(file, true));

    // The word "authenticate" ties the repair to the value's seal; a repair caused by the checksum
    // would not satisfy this pattern.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^CWF24124 = .*authenticate")));
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedToken")), QStringLiteral("token-1"));
    QCOMPARE(bytesOf(MyPreferences::originalPath()), bytesOf(MyPreferences::backupPath()));

    // With the backup changed the same way there is no good copy left: the entry is absent,
    // never a changed value, and the other entries stay.
    writeBytes(MyPreferences::originalPath(), storeFile(file, true));
    writeBytes(MyPreferences::backupPath(), storeFile(file, true));
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedToken"), QStringLiteral("def")), QStringLiteral("def"));
    // One bad value in both files must not cost the rest: the files are kept and only the entry
    // that fails to open reads as absent.
    QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("app_font_size")).value_or(0), 6);
}

void TestPreferences::previousVersionStoreIsSealedOnceAndOlderFormsRetired_data()
{
    QTest::addColumn<bool>("withChecksum");
    QTest::newRow("with its unkeyed checksum") << true;
    QTest::newRow("from before checksums") << false;
}

// Follows one installation through the change of form. The first start reads the older values and
// seals them in both files; from then on an unsealed value is refused, whether its file has an
// unkeyed checksum or none. At the end the settings are reloaded, so the refusal has to come from
// what was saved on disk and not from memory.
void TestPreferences::previousVersionStoreIsSealedOnceAndOlderFormsRetired()
{
    QFETCH(bool, withChecksum);
    Start start;
    const QJsonObject previous{{encrypted(QStringLiteral("LogedUserName")), encrypted(QStringLiteral("ali"))},
                               {encrypted(QStringLiteral("Server")), encrypted(QStringLiteral("\uFEFFs.example"))},
                               {QStringLiteral("app_font_size"), 7}};
    const QByteArray previousBytes =
        withChecksum ? storeFile(previous, false) : JsonText::writeDocument(QJsonDocument(previous));
    writeBytes(MyPreferences::originalPath(), previousBytes);
    writeBytes(MyPreferences::backupPath(), previousBytes);

    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedUserName")), QStringLiteral("ali"));
    QCOMPARE(MyPreferences::getString(QStringLiteral("Server")), QStringLiteral("\uFEFFs.example"));
    QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("app_font_size")).value_or(0), 7);
    for (const QString &path : {MyPreferences::originalPath(), MyPreferences::backupPath()}) {
        const QJsonObject file = objectOf(path);
        QVERIFY(PrefCipher::isSealed(file.value(encrypted(QStringLiteral("Server"))).toString()));
        QCOMPARE(openedValue(file, QStringLiteral("LogedUserName")), QStringLiteral("ali"));
        // Rebuilding the file from its own entries with the keyed checksum must give the same
        // bytes, which shows that the old checksum was replaced and not just left in place.
        QCOMPARE(bytesOf(path), storeFile(file, true));
    }
    const QByteArray sealedBytes = bytesOf(MyPreferences::originalPath());

    // A value forged afterwards with the names' keystream, with the checksum recomputed without
    // the key (or removed), in both files: it is not read, and the log names the entry.
    QJsonObject forged = objectOf(MyPreferences::originalPath());
    // (A text of its own in each row: a value once refused stays refused without a second word.)
    forged.insert(encrypted(QStringLiteral("Server")),
                  encrypted(QStringLiteral("evil.example.com/") + QLatin1String(QTest::currentDataTag())));
    // One expected message serves both passes of the loop, since the second pass meets the same
    // forged value. The warning gives the entry's readable name, not its encrypted one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("value of Server is not sealed")));
    for (const QByteArray &bytes : {storeFile(forged, false), JsonText::writeDocument(QJsonDocument(forged))}) {
        writeBytes(MyPreferences::originalPath(), bytes);
        writeBytes(MyPreferences::backupPath(), bytes);
        MyPreferences::loadPref();
        QCOMPARE(MyPreferences::getString(QStringLiteral("Server"), QStringLiteral("none")), QStringLiteral("none"));
        // The sealed entry beside the forged one is still read, so a wrong checksum in both files
        // does not empty the store.
        QCOMPARE(MyPreferences::getString(QStringLiteral("LogedUserName")), QStringLiteral("ali"));
    }

    // Forged in the main file only: the sound backup is read, as for any damaged file.
    writeBytes(MyPreferences::originalPath(), storeFile(forged, false));
    writeBytes(MyPreferences::backupPath(), sealedBytes);
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getString(QStringLiteral("Server")), QStringLiteral("\uFEFFs.example"));
    // The main file has to be the sealed copy again, with nothing left of the forged one.
    QCOMPARE(bytesOf(MyPreferences::originalPath()), sealedBytes);

    // The retirement outlives the run: a later start never re-seals an older value.
    InstallSettings::reload();
    writeBytes(MyPreferences::originalPath(), storeFile(forged, false));
    writeBytes(MyPreferences::backupPath(), storeFile(forged, false));
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getString(QStringLiteral("Server"), QStringLiteral("none")), QStringLiteral("none"));
    // The mark is kept in the installation settings, outside the two preference files, so
    // replacing both of them does not bring the older form back.
    QVERIFY(bytesOf(qEnvironmentVariable("KESTROVA_SETTINGS")).contains("older_forms_retired=true"));
}

// Each round writes one encrypted entry and three plain ones, damages one of the two files at
// random, starts again and expects every last value back. The start must also mend the damaged
// file, because the next round may hit the other one.
void TestPreferences::oneDamagedFileNeverLosesTheLastWrites()
{
    Start start;
    MyPreferences::loadPref();
    // The fixed seed repeats the choice of file, place and change from run to run, so a failing
    // round can be met again. The sealed bytes still differ, as their nonces do.
    QRandomGenerator rng(20261215);
    const QStringList names{QStringLiteral("LogedUserName"), QStringLiteral("LogedPassword"),
                            QStringLiteral("LogedToken"), QStringLiteral("Server")};
    QHash<QString, QString> last;
    for (int round = 0; round < 300; ++round) {
        // The names take turns: round 5 writes LogedPassword, as 5 % 4 = 1. The other three keep
        // the values of earlier rounds, and last remembers what each should be.
        const QString name = names.at(round % names.size());
        last[name] = QStringLiteral("value %1 of round %2").arg(name).arg(round);
        MyPreferences::setString(name, last[name]);
        // Plain entries too: a changed digit or flag still parses, and must not pass.
        PrefStore &plain = MyPreferences::getPrefrences();
        plain.setInt(QStringLiteral("round"), round);
        plain.setBool(QStringLiteral("odd"), round % 2 == 1);
        plain.setString(QStringLiteral("plain"), QStringLiteral("round %1").arg(round));

        // One byte changed, or the file cut off, somewhere in one of the two files.
        const QString victim = rng.bounded(2) ? MyPreferences::originalPath() : MyPreferences::backupPath();
        QByteArray bytes = bytesOf(victim);
        const int at = int(rng.bounded(quint32(bytes.size())));
        // One round in four, on average, cuts the file at a random place, which may be 0 and leave
        // it empty. Otherwise one byte is XORed with a number from 1 to 255; zero is left out
        // because it would change nothing.
        if (rng.bounded(4) == 0)
            bytes.truncate(at);
        else
            bytes[at] = char(bytes[at] ^ (1 + rng.bounded(255)));
        writeBytes(victim, bytes);

        // The handler is swapped for this one call only. No check stands in between, since a
        // failing QVERIFY2 returns at once and would leave the quiet handler installed.
        const QtMessageHandler previous = qInstallMessageHandler(quietDebug);
        MyPreferences::loadPref();
        qInstallMessageHandler(previous);
        const QByteArray where = QStringLiteral("round %1, %2 damaged at %3").arg(round).arg(victim).arg(at).toUtf8();
        for (auto it = last.constBegin(); it != last.constEnd(); ++it)
            QVERIFY2(MyPreferences::getString(it.key()) == it.value(), where.constData());
        // Fetched anew after loadPref instead of using the reference from before it.
        PrefStore &now = MyPreferences::getPrefrences();
        // The getters return optionals. An absent entry compares unequal to any number, so a lost
        // entry fails here just like a changed one.
        QVERIFY2(now.getInt(QStringLiteral("round")) == round, where.constData());
        QVERIFY2(now.getBool(QStringLiteral("odd")) == (round % 2 == 1), where.constData());
        QVERIFY2(now.getString(QStringLiteral("plain")) == QStringLiteral("round %1").arg(round), where.constData());
        // The checksum is part of the file and not a preference, so a caller that lists the keys
        // must not see it.
        QVERIFY2(!now.getKeys().contains(QStringLiteral("#checksum")), where.constData());
    }
}

// Starts this executable twice as a writer and lets both add 300 entries to the same files at the
// same time. Had either one written back an old view of the file, some of the other's entries
// would be missing among the 600 checked at the end.
void TestPreferences::twoProcessesKeepEachOthersEntries()
{
    Start start;
    MyPreferences::loadPref();
    std::array<QProcess, 2> writers;
    for (int w = 0; w < 2; ++w) {
        // The current environment is copied, so the children find the settings file of this test's
        // Start; PREF_WRITER then turns them into writers numbered 0 and 1.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PREF_WRITER"), QString::number(w));
        writers[w].setProcessEnvironment(env);
        writers[w].setProcessChannelMode(QProcess::ForwardedChannels);
        writers[w].start(QCoreApplication::applicationFilePath(), {});
    }
    for (auto &p : writers) {
        // Up to four minutes for each. Both were started before the first wait, so they do run
        // side by side.
        QVERIFY(p.waitForFinished(240000));
        QCOMPARE(p.exitCode(), 0);
    }
    MyPreferences::loadPref();
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 300; ++i) {
            const QString name = QStringLiteral("w%1_%2").arg(w).arg(i);
            QCOMPARE(MyPreferences::getString(name), name);
        }
}

// The writer that twoProcessesKeepEachOthersEntries starts twice: 300 entries, one at a time.
static int writeEntries(int writer)
{
    // Opened without the backup step, as for a worker thread. Every setString below is a write of
    // its own to the shared files, which gives the two processes many chances to overlap.
    MyPreferences::loadPref(false);
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("w%1_%2").arg(writer).arg(i);
        MyPreferences::setString(name, name);
    }
    // Becomes the exit code of the process, so a failed write is reported by the parent's check on
    // exitCode.
    return MyPreferences::getPrefrences().writesSucceeded() ? 0 : 1;
}

// Takes the place of Qt Test's usual main macro, because one executable plays two roles. The
// application object comes first: the process test asks it for the path of the executable.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Tested before any test object is made, so a writer leaves here and never runs the tests,
    // which would start further writers.
    if (qEnvironmentVariableIsSet("PREF_WRITER")) {
        // A writer has no Start of its own, so it loads the settings, and with them the key, from
        // the path it inherited.
        InstallSettings::reload();
        return writeEntries(qEnvironmentVariableIntValue("PREF_WRITER"));
    }
    TestPreferences tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_preferences.moc"
