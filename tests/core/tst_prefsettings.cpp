/*
 * Checks how InstallSettings creates, stores, moves and refuses the preference key, and how it
 * reads plain values from the settings file. A test builds a TempEnv, prepares the file that
 * KESTROVA_SETTINGS names, reloads, and then asks the getters. That order matters because the path
 * comes from a process-wide environment variable and the getters answer from what was last loaded.
 * A second reload() within a test plays the part of a program restart.
 */
#include "TempEnv.h"
#include "core/InstallSettings.h"
#include "core/MyPreferences.h"

#include <QtTest>

#include <QStandardPaths>

namespace {

// Replaces the whole file, since WriteOnly truncates it. QVERIFY leaves with a plain return, so a
// helper that uses it has to return void.
void writeIni(const QByteArray &text)
{
    QFile ini(qEnvironmentVariable("KESTROVA_SETTINGS"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(text);
    // Closed before the reload, so that no bytes are still in the buffer when the settings are
    // read.
    ini.close();
    InstallSettings::reload();
}

// A file that cannot be opened reads as empty, so a contains() check on it fails like any other
// mismatch.
QByteArray iniText()
{
    QFile ini(qEnvironmentVariable("KESTROVA_SETTINGS"));
    return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
}

// Accepts 0x21 to 0x7e, which leaves out blanks, control characters and DEL. Bytes from 0x80 up
// fail whether char is signed (they are negative) or unsigned (they are too large). An empty key
// would pass, so the length is checked before this.
bool printableAscii(const QByteArray &key)
{
    return std::all_of(key.begin(), key.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

} // namespace

class TestPrefSettings : public QObject
{
    Q_OBJECT
private slots:
    void createdKeyIsStoredAndKeptAcrossReloads();
    void createdKeyGoesToTheUsersConfigurationWhenTheSettingsFileIsClosed();
    void keyLeftBesideThePreferencesMovesOut();
    void encryptedEntriesOutliveARestart();
    void storedKeyIsUsedAsWritten_data();
    void storedKeyIsUsedAsWritten();
    void badKeyIsNeitherUsedNorReplaced_data();
    void badKeyIsNeitherUsedNorReplaced();
    void valuesAreReadFromTheFile();
};

void TestPrefSettings::createdKeyIsStoredAndKeptAcrossReloads()
{
    TempEnv env;
    writeIni("[signin]\nprimary_host=sign.example\n");
    const QByteArray key = InstallSettings::preferenceKey();
    QCOMPARE(key.size(), 32);
    QVERIFY(printableAscii(key));
    QVERIFY(iniText().contains(key));
    // Storing the key must keep the entries that were already in the file.
    QVERIFY(iniText().contains("sign.example"));

    // From here the key has to come from the file; a fresh one could not open entries encrypted
    // earlier.
    InstallSettings::reload();
    QCOMPARE(InstallSettings::preferenceKey(), key);

    // A second environment with an empty file must get a different key, which shows that the key
    // is generated and not a constant.
    TempEnv other;
    writeIni("");
    QVERIFY(InstallSettings::preferenceKey() != key);
}

void TestPrefSettings::createdKeyGoesToTheUsersConfigurationWhenTheSettingsFileIsClosed()
{
    TempEnv env;
    // A settings path under a plain file can never be created, whoever runs the test.
    QFile blocker(env.path(QStringLiteral("install")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("KESTROVA_SETTINGS", QFile::encodeName(env.path(QStringLiteral("install/kestrova.ini"))));
    InstallSettings::reload();

    // ignoreMessage() also fails the test when no matching message arrives, so this checks that
    // the use of the fallback is reported. It has to be set up before the call that warns.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("preference_key.ini")));
    const QByteArray key = InstallSettings::preferenceKey();
    QCOMPARE(key.size(), 32);
    // Never beside the encrypted files: that folder alone must not open them.
    QCOMPARE(QFileInfo(InstallSettings::keyFallbackPath()).absolutePath(),
             QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    QVERIFY(QFileInfo(InstallSettings::keyFallbackPath()).absolutePath()
            != QFileInfo(MyPreferences::originalPath()).absolutePath());
    QFile fallback(InstallSettings::keyFallbackPath());
    // On Unix, Qt reports the current user's rights in the User flags besides the Owner flags, so
    // those two are masked out. What is left must be owner read and write alone, with nothing for
    // group or others.
    QCOMPARE(fallback.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(fallback.open(QIODevice::ReadOnly));
    QVERIFY(fallback.readAll().contains(key));

    // The settings file is still out of reach, so the same key can only come back from the
    // fallback file.
    InstallSettings::reload();
    QCOMPARE(InstallSettings::preferenceKey(), key);
}

void TestPrefSettings::keyLeftBesideThePreferencesMovesOut()
{
    TempEnv env;
    QFile blocker(env.path(QStringLiteral("install")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("KESTROVA_SETTINGS", QFile::encodeName(env.path(QStringLiteral("install/kestrova.ini"))));
    const QString older =
        QFileInfo(MyPreferences::originalPath()).absolutePath() + QStringLiteral("/preference_key.ini");
    // QFile creates files but not folders, so the preferences folder must exist before the older
    // key file is opened.
    QDir().mkpath(QFileInfo(older).absolutePath());
    QFile file(older);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[preferences]\nkey=0123456789abcdef0123456789abcdef\n");
    file.close();
    InstallSettings::reload();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("moved from")));
    // The key found there is taken over unchanged. Creating a new one would lose what was
    // encrypted under the old.
    QCOMPARE(InstallSettings::preferenceKey(), QByteArrayLiteral("0123456789abcdef0123456789abcdef"));
    // A move and not a copy: no key may stay in the folder of the encrypted files.
    QVERIFY(!QFile::exists(older));
    QFile moved(InstallSettings::keyFallbackPath());
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QVERIFY(moved.readAll().contains("0123456789abcdef0123456789abcdef"));
}

void TestPrefSettings::encryptedEntriesOutliveARestart()
{
    TempEnv env;
    writeIni("");
    MyPreferences::loadPref();
    MyPreferences::setString(QStringLiteral("LogedUserName"), QStringLiteral("ali"));

    // The settings are reloaded before the preferences, so that loadPref() works with the key as
    // stored in the file and not with one remembered from the first half.
    InstallSettings::reload();
    MyPreferences::loadPref();
    QCOMPARE(MyPreferences::getString(QStringLiteral("LogedUserName")), QStringLiteral("ali"));
}

// Each expected key has exactly 32 characters; the comma and semicolon rows count 16 + 1 + 15.
// Blanks around the value do not belong to the key.
void TestPrefSettings::storedKeyIsUsedAsWritten_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("plain") << QByteArray("key=0123456789abcdef0123456789abcdef")
                           << QByteArray("0123456789abcdef0123456789abcdef");
    QTest::newRow("spaces around") << QByteArray("key =  0123456789abcdef0123456789abcdef  ")
                                   << QByteArray("0123456789abcdef0123456789abcdef");
    // INI turns an unquoted comma into a list; the key is still the whole text.
    QTest::newRow("with a comma") << QByteArray("key=0123456789abcdef,123456789abcdef")
                                  << QByteArray("0123456789abcdef,123456789abcdef");
    // The quotes keep the semicolon inside the value and are not part of the key themselves.
    QTest::newRow("quoted semicolon") << QByteArray("key=\"0123456789abcdef;123456789abcdef\"")
                                      << QByteArray("0123456789abcdef;123456789abcdef");
}

// Reading a valid key must not write anything back, not even a tidier form of its blanks or
// quotes, so the file is compared byte for byte.
void TestPrefSettings::storedKeyIsUsedAsWritten()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, key);
    TempEnv env;
    writeIni("[preferences]\n" + line + "\n");
    const QByteArray before = iniText();
    QCOMPARE(InstallSettings::preferenceKey(), key);
    QCOMPARE(iniText(), before);
}

// Each row breaks one rule: 16 characters, 33 characters, a letter outside ASCII, and a blank
// among 32 characters. The third has 32 characters as well, but takes 33 bytes in UTF-8 because
// its last letter needs two.
void TestPrefSettings::badKeyIsNeitherUsedNorReplaced_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("too short") << QByteArray("key=0123456789abcdef");
    QTest::newRow("too long") << QByteArray("key=0123456789abcdef0123456789abcdefX");
    QTest::newRow("not ascii") << QByteArray("key=0123456789abcdef0123456789abcdeم");
    QTest::newRow("inner space") << QByteArray("key=0123456789abcdef 123456789abcdef");
}

void TestPrefSettings::badKeyIsNeitherUsedNorReplaced()
{
    QFETCH(QByteArray, line);
    TempEnv env;
    writeIni("[preferences]\n" + line + "\n");
    const QByteArray before = iniText();

    // One call swallows one message, so a single warning is expected for the two questions that
    // follow.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("preferences/key")));
    QVERIFY(InstallSettings::preferenceKey().isEmpty());
    // Asked again, it neither warns twice nor creates a key.
    QVERIFY(InstallSettings::preferenceKey().isEmpty());
    QCOMPARE(iniText(), before);
    QVERIFY(!QFile::exists(InstallSettings::keyFallbackPath()));
}

void TestPrefSettings::valuesAreReadFromTheFile()
{
    TempEnv env;
    // The quoted list reaches the program as one string and has to be split at the semicolon, with
    // the blank after it trimmed. The blanks around one.example must go too.
    writeIni("[signin]\nprimary_host = one.example \nsecondary_host=two.example\n"
             "[account]\ndefault_server=srv.example\n"
             "[tls]\nextra_ca_certificates=\"/a/ca1.pem; /b/ca2.pem\"\n");
    QCOMPARE(InstallSettings::signInPrimaryHost(), QStringLiteral("one.example"));
    QCOMPARE(InstallSettings::signInSecondaryHost(), QStringLiteral("two.example"));
    QCOMPARE(InstallSettings::defaultServer(), QStringLiteral("srv.example"));
    QCOMPARE(InstallSettings::extraCaCertificateFiles(),
             (QStringList{QStringLiteral("/a/ca1.pem"), QStringLiteral("/b/ca2.pem")}));

    // Without quotes the comma makes the INI reader deliver a list, and the result must be the
    // same two paths. This text also replaces the earlier one, so the host and server values are
    // gone for the checks below.
    writeIni("[tls]\nextra_ca_certificates=/a/ca1.pem, /b/ca2.pem\n");
    QCOMPARE(InstallSettings::extraCaCertificateFiles(),
             (QStringList{QStringLiteral("/a/ca1.pem"), QStringLiteral("/b/ca2.pem")}));
    // Nothing is built in: an installation without values has none.
    QCOMPARE(InstallSettings::signInPrimaryHost(), QString());
    QCOMPARE(InstallSettings::defaultServer(), QString());
}

QTEST_GUILESS_MAIN(TestPrefSettings)
#include "tst_prefsettings.moc"
