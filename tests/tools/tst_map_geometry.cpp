/*
 * Checks the map's calculations without a window: coordinates to tiles and pixels, the camera's
 * mapping between earth and screen, links to outside maps, and the reading of map settings and
 * coordinate texts. Calculations are compared with known values or sent there and back. Tests that
 * depend on settings first write them with setMapSettings, and InstallSettings and MapLinks then
 * read them. A new TempEnv is made before each test or row and dropped afterwards.
 */
#include "TempEnv.h"
#include "core/GeoPoint.h"
#include "core/InstallSettings.h"
#include "tools/MapLinks.h"
#include "tools/MapProjection.h"

#include <QSettings>
#include <QtTest>

#include <cmath>

// The map's arithmetic: Web Mercator, tile numbers, the camera's screen mapping, the outside
// links of a point and the map settings an installation may give.
class TestMapGeometry : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempEnv> env;

    void setMapSettings(const QString &tiles, const QString &search, const QString &place)
    {
        // The path comes from the environment at each call, so the variable must be set before
        // this runs. sync writes the values to the file before the code under test reads them.
        QSettings s(qEnvironmentVariable("KESTROVA_SETTINGS"), QSettings::IniFormat);
        s.setValue(QStringLiteral("map/tile_address"), tiles);
        s.setValue(QStringLiteral("map/search_host"), search);
        s.setValue(QStringLiteral("map/place_host"), place);
        s.sync();
    }

private slots:
    void init() { env = std::make_unique<TempEnv>(); }
    void cleanup() { env.reset(); }

    void tiles_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<int>("z");
        QTest::addColumn<QPoint>("tile");
        // The column is the fraction of a full turn times the number of tiles per side: (51.389 +
        // 180) / 360 x 32768 is 21061.5, cut to 21061.
        QTest::newRow("Tehran z15") << 35.6892 << 51.389 << 15 << QPoint(21061, 12902);
        QTest::newRow("null island z1") << 0.0 << 0.0 << 1 << QPoint(1, 1);
        QTest::newRow("north-west corner z0") << 85.0 << -180.0 << 0 << QPoint(0, 0);
        // Web Mercator ends near 85.05 degrees, so the row is held at 0. The longitude gives
        // 15.99996 of 16 columns and must stay in column 15.
        QTest::newRow("beyond the pole stays on the grid") << 89.9 << 179.999 << 4 << QPoint(15, 0);
        QTest::newRow("south-east z19") << -33.8688 << 151.2093 << 19 << QPoint(482358, 314621);
    }
    void tiles()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(int, z);
        QTEST(MapProjection::tileOf({lat, lon}, z), "tile");
    }

    void nullIslandIsATileCorner()
    {
        // At zoom 1 the point (0, 0) is the top-left corner of tile (1, 1), exactly.
        QCOMPARE(MapProjection::project({0, 0}, 1), QPointF(256, 256));
        const GeoPoint back = MapProjection::unproject(QPointF(256, 256), 1);
        // QCOMPARE is tolerant for doubles, but against 0.0 the tolerance shrinks to nothing, so
        // this demands an exact zero.
        QCOMPARE(back.latitude, 0.0);
        QCOMPARE(back.longitude, 0.0);
    }

    void screenRoundTrips_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("rotation");
        // Four zooms by two rotations make eight rows, each named after its values, such as "z13
        // r37.5".
        for (double z : {3.0, 13.0, 19.0, 20.0})
            for (double r : {0.0, 37.5})
                QTest::addRow("z%g r%g", z, r) << z << r;
    }
    void screenRoundTrips()
    {
        QFETCH(double, zoom);
        QFETCH(double, rotation);
        const QSizeF view(800, 600);
        const MapCamera camera{{35.6892, 51.389}, zoom, rotation};
        // The camera's centre lands in the middle of the view, whatever the zoom and rotation.
        QCOMPARE(camera.toScreen(camera.center, view), QPointF(400, 300));
        for (const QPointF &s : {QPointF(0, 0), QPointF(799, 0), QPointF(123.5, 456.25), QPointF(800, 600)}) {
            const GeoPoint g = camera.fromScreen(s, view);
            const QPointF back = camera.toScreen(g, view);
            // Rounding on the way to degrees and back is allowed, but less than one pixel of it.
            QVERIFY2(std::hypot(back.x() - s.x(), back.y() - s.y()) < 1.0,
                     qPrintable(QStringLiteral("(%1, %2) came back as (%3, %4)")
                                    .arg(s.x())
                                    .arg(s.y())
                                    .arg(back.x())
                                    .arg(back.y())));
            // Zooming or turning about a pointer keeps the earth's point under it.
            MapCamera moved = camera;
            // The zoom is capped at 20, so 19 goes to 19.7 while the row that starts at 20 tests
            // the turn alone.
            moved.zoom = std::min(20.0, zoom + 0.7);
            moved.rotation = rotation + 10;
            // keeping gives a camera moved so that g appears at s again; without it, the new zoom
            // and rotation would shift the point away from s.
            const QPointF kept = moved.keeping(g, s, view).toScreen(g, view);
            QVERIFY(std::hypot(kept.x() - s.x(), kept.y() - s.y()) < 1.0);
        }
        // The turn is clockwise: with the map turned 90°, north points to the right.
        const MapCamera turned{{0, 0}, zoom, 90};
        const QPointF north = turned.toScreen(turned.fromScreen(QPointF(400, 200), view), view);
        QVERIFY(std::abs(north.y() - 200) < 1.0);
        // The camera sits on the equator, so a positive latitude 100 pixels right of the middle
        // means north is on the right. A turn the other way would make it negative.
        QVERIFY(turned.fromScreen(QPointF(500, 300), view).latitude > 0);
    }

    void longitudeWraps_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::newRow("inside") << 51.389 << 51.389;
        QTest::newRow("east beyond") << 190.0 << -170.0;
        QTest::newRow("west beyond") << -190.0 << 170.0;
        // The range includes -180 but not 180, so the antimeridian has one spelling.
        QTest::newRow("antimeridian") << 180.0 << -180.0;
        // 900 degrees is two and a half turns: taking off three full turns leaves -180.
        QTest::newRow("many turns") << 900.0 << 180.0 - 360.0;
    }
    void longitudeWraps()
    {
        QFETCH(double, in);
        QTEST(MapProjection::wrapLongitude(in), "out");
    }

    void links_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("pair");
        QTest::newRow("Tehran") << 35.6892 << 51.389 << "35.6892,51.389";
        // A whole number keeps its ".0" in the link.
        QTest::newRow("whole latitude") << 35.0 << 51.5 << "35.0,51.5";
        QTest::newRow("negative") << -33.8688 << -70.0 << "-33.8688,-70.0";
        // The sum is not exactly 0.3 as a double. The link carries the shortest text that reads
        // back as the same value, which here needs 17 digits.
        QTest::newRow("shortest text") << 0.1 + 0.2 << 51.0 << "0.30000000000000004,51.0";
    }
    void links()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QString, pair);
        QCOMPARE(MapLinks::searchLink({lat, lon}, QStringLiteral("maps.example")),
                 QStringLiteral("https://maps.example/maps/search/?api=1&query=") + pair);
        QCOMPARE(MapLinks::placeLink({lat, lon}, QStringLiteral("place.example:8443")),
                 QStringLiteral("https://place.example:8443/maps/@") + pair + QStringLiteral(",15z"));
    }

    void linkChoice()
    {
        const GeoPoint p{35.6892, 51.389};
        setMapSettings({}, QStringLiteral("maps.example"), QStringLiteral("place.example"));
        QVERIFY(MapLinks::linkToOpen(p).startsWith(QStringLiteral("https://maps.example/maps/search/")));
        // The search host wins when both are given; the place host is used just when the search
        // host is empty.
        setMapSettings({}, {}, QStringLiteral("place.example"));
        QCOMPARE(MapLinks::linkToOpen(p), QStringLiteral("https://place.example/maps/@35.6892,51.389,15z"));
        // Neither host: the search link all the same, which the system then cannot open.
        setMapSettings({}, {}, {});
        QCOMPARE(MapLinks::linkToOpen(p), QStringLiteral("https:///maps/search/?api=1&query=35.6892,51.389"));
        QVERIFY(!MapLinks::canOpen(MapLinks::linkToOpen(p), {}));
    }

    void settingsTakeOnlyHttpsAndHostNames_data()
    {
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<QString>("tilesRead");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("hostRead");
        // A trailing slash is removed from the tile address. In each row the address and the host
        // are separate cases that merely share a run, and a refused value reads as empty.
        QTest::newRow("plain") << "https://tiles.example/osm/"
                               << "https://tiles.example/osm"
                               << "maps.example"
                               << "maps.example";
        QTest::newRow("ports") << "https://127.0.0.1:8443/tiles"
                               << "https://127.0.0.1:8443/tiles"
                               << "maps.example:8443"
                               << "maps.example:8443";
        QTest::newRow("plain http") << "http://tiles.example"
                                    << ""
                                    << "maps.example/evil?x="
                                    << "";
        QTest::newRow("credentials") << "https://u:p@tiles.example"
                                     << ""
                                     << "user@maps.example"
                                     << "";
        QTest::newRow("a template") << "https://tiles.example/{z}/{x}/{y}.png"
                                    << ""
                                    << "maps example"
                                    << "";
        QTest::newRow("a query") << "https://tiles.example/t?key=1"
                                 << ""
                                 << "-maps.example"
                                 << "";
        QTest::newRow("another scheme") << "file:///tmp/tiles"
                                        << ""
                                        << "https://maps.example"
                                        << "";
    }
    void settingsTakeOnlyHttpsAndHostNames()
    {
        QFETCH(QString, tiles);
        QFETCH(QString, host);
        // One host goes into both keys, so the search and place settings are held to the same
        // rule.
        setMapSettings(tiles, host, host);
        QTEST(InstallSettings::mapTileAddress(), "tilesRead");
        QTEST(InstallSettings::mapSearchHost(), "hostRead");
        QTEST(InstallSettings::mapPlaceHost(), "hostRead");
    }

    void fieldText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isPoint");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::newRow("as written") << "35.6892, 51.389" << true << 35.6892 << 51.389;
        // Besides Persian digits, this has the Persian decimal sign and a space before the comma
        // instead of after it.
        QTest::newRow("Persian digits") << "۳۵٫۷ ,۵۱٫۴" << true << 35.7 << 51.4;
        // A third part, such as a height, is ignored rather than making the text invalid.
        QTest::newRow("three parts") << "35.7, 51.4, 1200" << true << 35.7 << 51.4;
        QTest::newRow("no comma") << "تهران" << false << 0.0 << 0.0;
    }
    void fieldText()
    {
        QFETCH(QString, text);
        QFETCH(bool, isPoint);
        const auto p = GeoPoint::fromFieldText(text);
        // A mismatch ends the test here, so p is not read below when it is empty.
        QCOMPARE(p.has_value(), isPoint);
        if (isPoint) {
            QTEST(p->latitude, "lat");
            QTEST(p->longitude, "lon");
        }
        // Independent of the row. The text is cut after seven decimals, not rounded, which would
        // end in 68; the whole longitude still keeps one decimal.
        QCOMPARE(GeoPoint({35.123456789123, -51.0}).fieldText(), QStringLiteral("35.1234567, -51.0"));
    }
};

QTEST_GUILESS_MAIN(TestMapGeometry)
#include "tst_map_geometry.moc"
