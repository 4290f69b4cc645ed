/*
 * Checks what Platform reports about its surroundings: the user's folders, basic device facts, the
 * system names shown to the user, and the beep. Folder tests build a TempEnv first, then change
 * single variables and ask again, which works because Platform reads the environment at each call.
 * The beep handler is global state and is removed again by the test that sets it.
 */
#include "TempEnv.h"
#include "core/platform/Platform.h"

#include <QRegularExpression>
#include <QtTest>

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void foldersFollowTheEnvironment();
    void foldersFallBackWithoutTheEnvironment();
    void documentsFolder();
    void deviceFacts();
    void beepGoesToTheInstalledHandler();
    void shownNames_data();
    void shownNames();
};

void TestPlatform::foldersFollowTheEnvironment()
{
    TempEnv env;
    QCOMPARE(Platform::roamingAppData(), env.path(QStringLiteral("appdata")));
    QCOMPARE(Platform::localAppData(), env.path(QStringLiteral("localappdata")));
    QCOMPARE(Platform::userProfile(), env.path(QStringLiteral("profile")));

    // Paths are given back clean, whatever the variable holds.
    qputenv("APPDATA", QFile::encodeName(env.root() + QStringLiteral("//x/../roaming/")));
    // The doubled slash, the "x/.." detour and the trailing slash must all be gone.
    QCOMPARE(Platform::roamingAppData(), env.path(QStringLiteral("roaming")));
}

void TestPlatform::foldersFallBackWithoutTheEnvironment()
{
    TempEnv env;
    // Removed only after TempEnv is built, because its constructor sets them.
    qunsetenv("APPDATA");
    qunsetenv("LOCALAPPDATA");
    qunsetenv("USERPROFILE");
    // TempEnv points the XDG folders and HOME into the same temporary folder.
    QCOMPARE(Platform::roamingAppData(), env.path(QStringLiteral("appdata")));
    QCOMPARE(Platform::localAppData(), env.path(QStringLiteral("localappdata")));
    QCOMPARE(Platform::userProfile(), env.path(QStringLiteral("profile")));
}

void TestPlatform::documentsFolder()
{
    TempEnv env;
    QCOMPARE(Platform::documentsDir(), env.path(QStringLiteral("profile/Documents")));
    qputenv("KESTROVA_DOCUMENTS", QFile::encodeName(env.path(QStringLiteral("docs"))));
    QCOMPARE(Platform::documentsDir(), env.path(QStringLiteral("docs")));
    // The override wins while it is set, so it has to go before a change of USERPROFILE can show.
    qunsetenv("KESTROVA_DOCUMENTS");
    qputenv("USERPROFILE", QFile::encodeName(env.path(QStringLiteral("other"))));
    QCOMPARE(Platform::documentsDir(), env.path(QStringLiteral("other/Documents")));
}

void TestPlatform::deviceFacts()
{
    QVERIFY(Platform::processorCount() >= 1);
    // Zero is accepted, so callers cannot count on a real amount.
    QVERIFY(Platform::physicalMemoryBytes() >= 0);
    const QString name = Platform::platformName();
    QVERIFY(!name.isEmpty());
    QCOMPARE(name, name.toUpper());
    QVERIFY(QFileInfo(Platform::tempDir()).isDir());
}

// Matching ignores case and a trailing version, as in "android 14". An unknown name is returned
// unchanged.
void TestPlatform::shownNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("this program's name") << "LINUX" << QStringLiteral("لینوکس");
    QTest::newRow("the server's windows") << "windows" << QStringLiteral("ویندوز");
    QTest::newRow("a phone") << "android 14" << QStringLiteral("اندروید");
    QTest::newRow("web") << "web" << QStringLiteral("وب");
    QTest::newRow("unknown") << "Haiku"
                             << "Haiku";
}

// The interface names systems in Persian; the running system is one it knows.
void TestPlatform::shownNames()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(Platform::shownName(name), shown);
    // Since unknown names come back as they are, a Latin letter here would mean the running system
    // has no Persian name.
    QVERIFY(!Platform::shownName().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))));
}

void TestPlatform::beepGoesToTheInstalledHandler()
{
    int beeps = 0;
    Platform::setBeepHandler([&beeps] { ++beeps; });
    Platform::beep();
    Platform::beep();
    // The handler refers to a local variable, so it is removed before the check, which returns
    // early on failure.
    Platform::setBeepHandler({});
    QCOMPARE(beeps, 2);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
