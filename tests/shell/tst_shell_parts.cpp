/*
 * Checks three small parts of the shell without a window: the guard that asks for a second back
 * press, the theme switch with the radius of its reveal, and the stored dashboard background.
 * Before each test init() makes a new environment, loads the preferences and signs an account in;
 * cleanup() empties the preferences and puts the theme back. The background tests compare revision
 * numbers with the value read at their start, because the counter may already have moved in an
 * earlier test.
 */
#include "TempEnv.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/DashboardBackground.h"
#include "shell/DoubleBack.h"
#include "shell/ThemeSwitch.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_ShellParts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void doubleBack_data();
    void doubleBack();
    void themeToggle();
    void revealRadius_data();
    void revealRadius();
    void backgroundSaveAndRead();
    void backgroundRemove();

private:
    std::unique_ptr<TempEnv> m_env;
};

void tst_ShellParts::init()
{
    m_env = std::make_unique<TempEnv>();
    MyPreferences::loadPref(true);
    Login::setLoginUserName(QStringLiteral("shop1"));
    Login::setLoginPassword(QStringLiteral("secret"));
}

void tst_ShellParts::cleanup()
{
    // The preferences are emptied while the environment still exists, which is why m_env is
    // released last.
    for (const QString &key : MyPreferences::getPrefrences().getKeys())
        MyPreferences::getPrefrences().remove(key);
    G::selected_theme_id = 0;
    m_env.reset();
}

void tst_ShellParts::doubleBack_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<bool>>("leaves");
    QTest::newRow("1.5 s apart") << QList<qint64>{0, 1500} << QList<bool>{false, true};
    QTest::newRow("2.5 s apart") << QList<qint64>{0, 2500} << QList<bool>{false, false};
    // A press that comes too late counts as a new first press. 2500 is 2500 ms after 0 and is
    // refused, but 3000 is 500 ms after 2500 and leaves.
    QTest::newRow("late, then quick") << QList<qint64>{0, 2500, 3000} << QList<bool>{false, false, true};
}

void tst_ShellParts::doubleBack()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QList<bool>, leaves);
    qint64 now = 0;
    // The guard reads the time through this lambda, which refers to the local variable, so setting
    // now moves its clock and the test needs no waiting.
    DoubleBack guard([&now] { return now; });
    for (int i = 0; i < times.size(); ++i) {
        now = times[i];
        QCOMPARE(guard.request(), leaves[i]);
    }
}

void tst_ShellParts::themeToggle()
{
    QCOMPARE(ThemeSwitch::storedThemeId(), 0);
    QCOMPARE(ThemeSwitch::toggle(), 1);
    QCOMPARE(G::selected_theme_id, 1);
    QCOMPARE(ThemeSwitch::storedThemeId(), 1);
    QCOMPARE(ThemeSwitch::toggle(), 0);
    // The selected theme is changed here without being stored. toggle() has to go by this value:
    // from the stored 0 it would have gone to 1.
    G::selected_theme_id = 7; // anything but 0 becomes 0
    QCOMPARE(ThemeSwitch::toggle(), 0);
    QCOMPARE(ThemeSwitch::storedThemeId(), 0);
}

void tst_ShellParts::revealRadius_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("expected");
    QTest::newRow("corner") << QPointF(0, 0) << 500.0; // the full diagonal of 300 × 400
    QTest::newRow("middle") << QPointF(150, 200) << 250.0; // half of it
    // The radius has to reach the farthest corner, here (0, 400): the root of 300² + 400² is 500.
    QTest::newRow("near the right") << QPointF(300, 0) << 500.0;
}

void tst_ShellParts::revealRadius()
{
    QFETCH(QPointF, centre);
    QFETCH(double, expected);
    QCOMPARE(ThemeSwitch::maxRadius(centre, QSizeF(300, 400)), expected);
}

void tst_ShellParts::backgroundSaveAndRead()
{
    const QString path = DashboardBackground::localImagePath();
    QVERIFY(path.endsWith(QStringLiteral("/dashboard_background.png")));
    QVERIFY(path.startsWith(G::imgDir()));
    QVERIFY(!DashboardBackground::readBytes());

    QSignalSpy spy(&DashboardBackground::instance(), &DashboardBackground::revisionChanged);
    const int before = DashboardBackground::revision();
    // An empty array returns the same empty string as a completed save, so the unchanged revision
    // and the absent file are what show that nothing was stored.
    QCOMPARE(DashboardBackground::saveBytes(QByteArray()), QString());
    QCOMPARE(DashboardBackground::revision(), before);
    QVERIFY(!QFile::exists(path));

    // A JPEG is kept byte for byte under the ".png" name; the second save replaces the first.
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a46494600") + QByteArray(300, '\x42');
    QCOMPARE(DashboardBackground::saveBytes(QByteArray("first")), QString());
    QCOMPARE(DashboardBackground::saveBytes(jpeg), QString());
    QCOMPARE(DashboardBackground::revision(), before + 2);
    QCOMPARE(spy.count(), 2);
    // readBytes() may hold no value; value_or() turns that into an empty array, which fails the
    // comparison in the ordinary way.
    QCOMPARE(DashboardBackground::readBytes().value_or(QByteArray()), jpeg);
}

void tst_ShellParts::backgroundRemove()
{
    // Each of the three calls that follow adds one: removing nothing, saving a byte, and removing
    // it again.
    const int before = DashboardBackground::revision();
    DashboardBackground::remove(); // nothing there: still counted
    QCOMPARE(DashboardBackground::revision(), before + 1);
    QCOMPARE(DashboardBackground::saveBytes(QByteArray("x")), QString());
    DashboardBackground::remove();
    QCOMPARE(DashboardBackground::revision(), before + 3);
    QVERIFY(!QFile::exists(DashboardBackground::localImagePath()));
    QVERIFY(!DashboardBackground::readBytes());
}

// No test here needs a GUI, so a core application is enough.
QTEST_GUILESS_MAIN(tst_ShellParts)
#include "tst_shell_parts.moc"
