#include "NetTestEnv.h"
#include "StandInTiles.h"
#include "tools/MapTiles.h"

#include <QBuffer>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;
// Lets a Reply travel in a QVariant, which the data column of that type and its QFETCH need.
Q_DECLARE_METATYPE(StandInServer::Reply)

// Map tiles from the stand-in's tile service: what the requests carry, what is kept, and that
// replies which are no 256-pixel picture leave a grid square behind and nothing else.
class TestMapTiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    StandInServer &server() { return net->server(); }
    TileStore &store() { return TileStore::shared(); }
    static QString pathOf(const TileKey &k) { return QStringLiteral("/tiles/%1/%2/%3.png").arg(k.z).arg(k.x).arg(k.y); }

    // Encodes a valid white PNG of the given size, so a refusal of it can only come from its
    // dimensions.
    static QByteArray png(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        QByteArray out;
        QBuffer b(&out);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
        return out;
    }
    // Asks for the tile and waits until it came or was found missing.
    QImage fetch(const TileKey &k)
    {
        QImage img = store().tile(k);
        if (!img.isNull())
            return img;
        // The condition calls tile() on every poll, so a tile in flight is asked for many times
        // over. The tests that count exactly one request also prove that these repeats are not
        // sent.
        if (!QTest::qWaitFor([&] { return !store().tile(k).isNull() || store().isMissing(k); }, 10000))
            qWarning("tile neither came nor was found missing");
        return store().tile(k);
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>();
        QVERIFY2(net->ok(), qPrintable(net->error()));
    }
    void cleanupTestCase()
    {
        // The shared store outlives this object, so it is emptied while its server still exists.
        store().clear();
        net.reset();
    }
    void init()
    {
        server().clearScripts();
        server().clearLog();
        store().clear();
    }

    void aTileComesWithTheHeaderAndIsKept()
    {
        // The spy has to exist before fetch(), because the signal arrives while fetch() is
        // waiting.
        QSignalSpy ready(&store(), &TileStore::tileReady);
        const TileKey k{15, 21061, 12902};
        const QImage img = fetch(k);
        QCOMPARE(img.size(), QSize(256, 256));
        QCOMPARE(ready.size(), 1);
        const auto asked = server().requests(Role::Account, pathOf(k));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().http.method, QByteArray("GET"));
        QCOMPARE(asked.first().http.headers.value("user-agent"), QByteArray("KestrovaMap (com.vornek.kestrova)"));
        // The picture is the stand-in's own tile, and asking again costs no request.
        QCOMPARE(img, QImage::fromData(StandInTiles::picture(15, 21061, 12902)).convertToFormat(img.format()));
        QVERIFY(!store().tile(k).isNull());
        QCOMPARE(server().requests(Role::Account, pathOf(k)).size(), 1);
    }

    void badRepliesLeaveAMissingTile_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("404") << Reply::text("<html>Not Found</html>", 404);
        QTest::newRow("a text body") << Reply::text("this is no picture");
        QTest::newRow("5000 x 5000") << Reply::text(png(5000, 5000));
        QTest::newRow("not 256 square") << Reply::text(png(512, 256));
        // The start of the picture is intact, so the damage shows only when the data runs out.
        QTest::newRow("a cut picture") << Reply::text(StandInTiles::picture(3, 1, 2).left(300));
    }
    void badRepliesLeaveAMissingTile()
    {
        QFETCH(Reply, reply);
        const TileKey k{3, 1, 2};
        // Only this tile's path is scripted, so the neighbour asked for below gets the server's
        // normal picture.
        server().script(Role::Account, pathOf(k), 0, reply);
        QSignalSpy missing(&store(), &TileStore::tileMissing);
        QVERIFY(fetch(k).isNull());
        QCOMPARE(missing.size(), 1);
        QVERIFY(store().isMissing(k));
        // A tile found missing is not asked for on every paint.
        QVERIFY(store().tile(k).isNull());
        // Gives a wrongly repeated request time to reach the server before the log is counted.
        QTest::qWait(50);
        QCOMPARE(server().requests(Role::Account, pathOf(k)).size(), 1);
        // Its neighbour still comes.
        QCOMPARE(fetch({3, 2, 2}).size(), QSize(256, 256));
    }

    void manyTilesAtOnceAreAskedForAFewAtATime()
    {
        int most = 0;
        QList<TileKey> keys;
        // Zoom 4 has 2^4 = 16 columns, so x from 0 to 15 covers one whole row.
        for (int x = 0; x < 16; ++x)
            keys << TileKey{4, x, 5};
        for (const TileKey &k : keys)
            store().tile(k);
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Samples the load at each poll, before the tile() calls below.
                most = std::max(most, store().inFlight());
                return std::all_of(keys.cbegin(), keys.cend(),
                                   [&](const TileKey &k) { return !store().tile(k).isNull(); });
            },
            15000));
        QVERIFY(most <= TileStore::kParallelRequests);
        QCOMPARE(store().cachedCount(), 16);
    }

    void queuedTilesNoMapWantsAreDropped()
    {
        for (int x = 0; x < 20; ++x)
            store().tile({5, x, 3});
        // Only the first few went out; the rest wait, and are no longer wanted.
        store().keepOnly({TileKey{5, 19, 3}});
        QTRY_COMPARE(store().inFlight(), 0);
        QTest::qWait(50);
        // At most the first batch plus the one kept tile may have been asked for, not all 20.
        QVERIFY(server().requests().size() <= TileStore::kParallelRequests + 1);
        QVERIFY(!store().tile({5, 19, 3}).isNull());
    }

    void noAddressNoRequest()
    {
        const QString ini = qEnvironmentVariable("KESTROVA_SETTINGS");
        {
            // The inner scope destroys the QSettings, which writes the removal to the file before
            // the store is cleared and asked again.
            QSettings s(ini, QSettings::IniFormat);
            s.remove(QStringLiteral("map/tile_address"));
        }
        store().clear();
        QVERIFY(!store().configured());
        QVERIFY(store().tile({1, 0, 0}).isNull());
        QTest::qWait(100);
        QVERIFY(server().requests().isEmpty());
        server().writeInstallSettings(ini);
        store().clear();
        QVERIFY(store().configured());
    }
};

QTEST_GUILESS_MAIN(TestMapTiles)
#include "tst_map_tiles.moc"
