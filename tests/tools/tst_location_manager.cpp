/*
 * Runs LocationManager against a scripted geolocation service, so that permission, position and
 * delay are set by the test instead of a device. init installs a new script before each test or
 * row, and cleanup takes it out again. Most requests go through ask, which turns the callback into
 * a return value; error texts gather in reported through the function handed to the manager. The
 * last tests cover the map controller and the manager's end of life.
 */
#include "ScriptedGeolocation.h"
#include "tools/LocationManager.h"

#include <QtTest>

using Permission = GeolocationService::Permission;
// Needed to use the enum as a test column, since Qt Test stores column values by meta type.
Q_DECLARE_METATYPE(Permission)

// Asking for the device's position: the service, the permission and its request, the position,
// and what a failure reports and keeps.
class TestLocationManager : public QObject
{
    Q_OBJECT

    std::shared_ptr<ScriptedGeolocation> geo;
    QStringList reported;

    // Spins the event loop until the callback comes. The callback holds references to these
    // locals, so returning after a timeout would leave them dangling; qFatal ends the program
    // instead.
    std::optional<GeoPoint> ask(LocationManager &m)
    {
        // A separate flag is needed because an empty position is itself an answer: the one given
        // on failure.
        bool answered = false;
        std::optional<GeoPoint> got;
        m.getCurrentLocation([&](std::optional<GeoPoint> p) {
            answered = true;
            got = p;
        });
        if (!QTest::qWaitFor([&] { return answered; }, 5000))
            qFatal("no answer");
        return got;
    }

private slots:
    void init()
    {
        geo = ScriptedGeolocation::install();
        reported.clear();
    }
    void cleanup() { Geolocation::setService(nullptr); }

    void failures_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Permission>("first");
        QTest::addColumn<Permission>("answer");
        QTest::addColumn<bool>("positionOk");
        QTest::addColumn<QString>("report"); // empty: a position comes
        QTest::addColumn<int>("permissionRequests");
        // Service and permission failures carry "Exception: " after the common lead. The failed
        // position request further down does not, so its row spells out the full text.
        const QString lead = QStringLiteral("خطا در دریافت موقعیت: Exception: ");
        QTest::newRow("service off")
            << false << Permission::Granted << Permission::Granted << true
            << lead + QStringLiteral("سرویس موقعیت‌یابی دستگاه غیرفعال است") << 0;
        QTest::newRow("denied, asked, denied") << true << Permission::Denied << Permission::Denied << true
                                               << lead + QStringLiteral("مجوز دسترسی به موقعیت مکانی رد شد") << 1;
        QTest::newRow("denied, asked, for ever") << true << Permission::Denied << Permission::DeniedForever << true
                                                 << lead + QStringLiteral("مجوز دسترسی برای همیشه رد شده است") << 1;
        // The scripted answer would grant access, so a needless request would show up as a
        // position and a count of 1.
        QTest::newRow("denied for ever is not asked")
            << true << Permission::DeniedForever << Permission::Granted << true
            << lead + QStringLiteral("مجوز دسترسی برای همیشه رد شده است") << 0;
        QTest::newRow("denied, asked, granted")
            << true << Permission::Denied << Permission::Granted << true << QString() << 1;
        QTest::newRow("granted") << true << Permission::Granted << Permission::Denied << true << QString() << 0;
        QTest::newRow("the service fails")
            << true << Permission::Granted << Permission::Granted << false
            << QStringLiteral("خطا در دریافت موقعیت: no position was received in time") << 0;
    }
    void failures()
    {
        QFETCH(bool, enabled);
        QFETCH(Permission, first);
        QFETCH(Permission, answer);
        QFETCH(bool, positionOk);
        QFETCH(QString, report);
        geo->enabled = enabled;
        geo->permission = first;
        geo->answerToRequest = answer;
        // The values are success, latitude, longitude and error text; the coordinates are set even
        // on failure, where they must not reach the caller.
        geo->position = {positionOk, 35.75, 51.42,
                         positionOk ? QString() : QStringLiteral("no position was received in time")};
        LocationManager m([this](const QString &t) { reported << t; });
        const std::optional<GeoPoint> got = ask(m);
        QTEST(geo->permissionRequests, "permissionRequests");
        if (report.isEmpty()) {
            QVERIFY(got);
            QCOMPARE(*got, (GeoPoint{35.75, 51.42}));
            QCOMPARE(m.currentLocation(), got);
            QVERIFY(reported.isEmpty());
        } else {
            QVERIFY(!got);
            QVERIFY(!m.currentLocation());
            // Comparing the whole list also proves that a failure is reported once, not repeated.
            QCOMPARE(reported, QStringList{report});
        }
    }

    void aLaterFailureKeepsTheLastPosition()
    {
        LocationManager m([this](const QString &t) { reported << t; });
        // Uses the coordinates that the script starts with, as nothing sets a position here.
        QVERIFY(ask(m));
        geo->enabled = false;
        QVERIFY(!ask(m));
        QCOMPARE(m.currentLocation(), (std::optional<GeoPoint>(GeoPoint{35.75, 51.42})));
        QCOMPARE(reported.size(), 1);
    }

    void movesOnlyOnceTheMapIsReadyAndNotAfterRelease()
    {
        LocationManager m({});
        QList<QPair<GeoPoint, double>> moves;
        m.mapController()->attach(
            [&](const GeoPoint &c, double z) {
                moves.append({c, z});
            },
            [] { return MapCamera{}; });
        // Before onMapReady a move is dropped, not queued: the sole move recorded later is to the
        // device's position, not to (1, 2).
        m.moveToLocation({1, 2});
        QVERIFY(moves.isEmpty());
        m.onMapReady();
        bool done = false;
        m.goToCurrentLocation([&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().first, (GeoPoint{35.75, 51.42}));
        QCOMPARE(moves.first().second, 15.0);
        m.dispose();
        // After dispose the map attached earlier gets no more moves, though it was never detached
        // by the test.
        m.moveToLocation({1, 2});
        QCOMPARE(moves.size(), 1);
        // A released controller takes no map any more.
        m.mapController()->attach(
            [&](const GeoPoint &c, double z) {
                moves.append({c, z});
            },
            [] { return MapCamera{}; });
        m.mapController()->move({3, 4}, 10);
        QCOMPARE(moves.size(), 1);
    }

    void aDestroyedManagerHearsNothing()
    {
        geo->delayMs = 50;
        bool answered = false;
        {
            // The inner scope destroys the manager while the 50 ms answer is under way. The flag
            // lives outside it, so a late callback could still be seen during the 150 ms wait.
            LocationManager m({});
            m.getCurrentLocation([&](std::optional<GeoPoint>) { answered = true; });
        }
        QTest::qWait(150);
        QVERIFY(!answered);
    }
};

QTEST_GUILESS_MAIN(TestLocationManager)
#include "tst_location_manager.moc"
