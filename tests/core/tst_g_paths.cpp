/*
 * Checks where the account's files and the backups go, against a temporary environment. Folder
 * getters take a user name or fall back to the logged-in one, and a name that could leave the user
 * folder or that the file system treats specially gives an empty path. Tests change the login name
 * and the documents folder, both global, so init() sets them again before each one.
 */
#include "TempEnv.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"

#include <QtTest>

#include <memory>

class TestGPaths : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void accountFolders();
    void refusedUserNames_data();
    void refusedUserNames();
    void documentsFolder();

private:
    std::unique_ptr<TempEnv> m_env;
};

void TestGPaths::initTestCase()
{
    m_env = std::make_unique<TempEnv>();
    MyPreferences::loadPref();
}

void TestGPaths::init()
{
    Login::setLoginUserName(QStringLiteral("ali_2"));
    G::setDocumentsFolder(QString());
}

void TestGPaths::accountFolders()
{
    const QString app = m_env->root() + QStringLiteral("/localappdata/Kestrova/app/");
    QCOMPARE(G::dir(), app);
    QCOMPARE(G::userDir(), app + QStringLiteral("user/ali_2/"));
    QCOMPARE(G::userDir(QStringLiteral("Reza")), app + QStringLiteral("user/Reza/"));
    QCOMPARE(G::dbDir(), app + QStringLiteral("user/ali_2/db/"));
    QCOMPARE(G::dbDir(QStringLiteral("Reza")), app + QStringLiteral("user/Reza/db/"));
    QCOMPARE(G::imgDir(), app + QStringLiteral("user/ali_2/image/"));
    QCOMPARE(G::docsDir(), app + QStringLiteral("user/ali_2/docs/"));
    QCOMPARE(G::PROFILE(), app + QStringLiteral("user/ali_2/profile.jpg"));
}

void TestGPaths::refusedUserNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "..";
    QTest::newRow("climbs") << "../other";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("absolute") << "/etc";
    QTest::newRow("drive") << "C:";
    QTest::newRow("dot") << ".";
    QTest::newRow("blank") << "ali ";
    QTest::newRow("empty") << "";
    // Joined from pieces, since a plain char literal would end at the NUL.
    QTest::newRow("NUL byte") << QStringLiteral("ali") + QChar(0) + QStringLiteral("x");
    // Windows reserves these names in upper and lower case, whatever the folder.
    QTest::newRow("Windows device") << "con";
    QTest::newRow("Windows port") << "COM1";
}

void TestGPaths::refusedUserNames()
{
    QFETCH(QString, name);
    QVERIFY(!G::isSafeUserName(name));
    QCOMPARE(G::userDir(name), QString());
    // The refusal must pass through: db/ added to an empty user folder would be a relative path.
    QCOMPARE(G::dbDir(name), QString());
    QCOMPARE(G::imgDir(name), QString());
    Login::setLoginUserName(name);
    QCOMPARE(G::userDir(), QString());
    QCOMPARE(G::docsDir(), QString());
    QCOMPARE(G::PROFILE(), QString());
}

void TestGPaths::documentsFolder()
{
    // Spaces alone count as no choice, so the profile's Documents folder is used.
    G::setDocumentsFolder(QStringLiteral("  "));
    const QString profile = m_env->root() + QStringLiteral("/profile");
    QCOMPARE(G::getWindowsDocumentPath(), profile + QStringLiteral("/Documents/Kestrova"));
    QCOMPARE(G::autoBackupDir(), profile + QStringLiteral("/Documents/Kestrova/backup/auto_backup/"));
    G::setDocumentsFolder(m_env->path(QStringLiteral("docs")));
    // A chosen folder replaces Documents; the program's own subfolder is still added.
    QCOMPARE(G::getWindowsDocumentPath(), m_env->path(QStringLiteral("docs")) + QStringLiteral("/Kestrova"));
}

QTEST_GUILESS_MAIN(TestGPaths)
#include "tst_g_paths.moc"
