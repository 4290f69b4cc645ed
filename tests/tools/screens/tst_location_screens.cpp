/*
 * Tests the map widget, the location picker and the location display by sending them real mouse,
 * wheel and touch events, with a scripted position service and a local test server that supplies
 * the tiles. The network environment lasts for the whole class, while the position service, screen
 * host and recorded results are new for each test. Screens are opened through the registry; the
 * picker's answer, its closing and the links to be opened come back through callbacks into
 * answers, closes and urls. The tile store is shared by the process, so tests that look at tiles
 * or requests first empty it and, where old requests matter, wait for those still running.
 */
#include "NetTestEnv.h"
#include "ScriptedGeolocation.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"
#include "../../person/PersonDocs.h"
#include "core/Connectivity.h"
#include "core/ScreenHooks.h"
#include "person/Person.h"
#include "person/screens/ActivityAddOrEditPerson.h"
#include "person/screens/ActivityViewPerson.h"
#include "person/screens/PersonScreens.h"
#include "tools/LocationManager.h"
#include "tools/MapController.h"
#include "tools/MapTiles.h"
#include "tools/screens/LocationDisplay.h"
#include "tools/screens/LocationPickerWidget.h"
#include "tools/screens/MapView.h"
#include "tools/screens/ToolsScreens.h"
#include "ui/CommonUi.h"
#include "ui/KitDemoPage.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyTableRow.h"
#include "ui/ScreenFallback.h"

#include <QLineEdit>
#include <QPointingDevice>
#include <QSettings>
#include <QToolButton>
#include <QThread>
#include <QtTest>

#include <cmath>

using drive::settle;
using Permission = GeolocationService::Permission;

namespace {

// Compares degrees, each coordinate on its own. The default asks for practically the same point;
// 1e-4 degrees of latitude is about 11 metres.
bool near(const GeoPoint &a, const GeoPoint &b, double eps = 1e-9)
{
    return std::abs(a.latitude - b.latitude) < eps && std::abs(a.longitude - b.longitude) < eps;
}

// Sent directly and handled before this returns, so the map's state can be checked on the next
// line. buttons is the state after the event: a press passes the left button, a release passes
// none. A move reports no button of its own, as Qt expects.
void mouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  mods);
    QCoreApplication::sendEvent(w, &e);
}

// A drag that rests before it is let go, so it throws no fling.
void drag(QWidget *w, QPointF from, QPointF to)
{
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Eight equal steps, the last one exactly at the end point, so that the map sees a movement
    // and not a single jump.
    for (int i = 1; i <= 8; ++i)
        mouse(w, QEvent::MouseMove, from + (to - from) * (i / 8.0), Qt::LeftButton);
    // This pause makes the difference from the quick stroke in flingCarriesOnAndStops, which is
    // let go right after its last movement.
    QTest::qWait(130);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// A delta of 120 is one notch of a usual wheel. Without a position the event goes to the middle of
// the widget; (0, 0) counts as no position too.
void wheel(QWidget *w, int delta, Qt::KeyboardModifiers mods = {}, QPointF at = {})
{
    if (at.isNull())
        at = QPointF(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// The map location picker and display, driven as a user does, on a scripted location service;
// and the screens that open them.
class TestLocationScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    std::unique_ptr<ScreenHost> host;
    // Tests set its fields to script refusals, a switched-off service or a delay, and read its
    // counters to see what the screens asked for.
    std::shared_ptr<ScriptedGeolocation> geo;
    // Filled only by the picker's result callback. Together with closes it tells a confirmed
    // choice (one answer, one closing) from going back (no answer, one closing).
    QList<QVariant> answers;
    int closes = 0;
    // The opener installed in init records links here and reports success, so no browser is
    // started.
    QList<QUrl> urls;

    // Opens the picker through the registry, as its callers do, and waits until its map is ready.
    LocationPickerWidget *openPicker(std::optional<GeoPoint> initial, bool waitReady = true)
    {
        ScreenHooks::Args args{{QStringLiteral("confirm_text"), QStringLiteral("تایید موقعیت")}};
        // Without a point both coordinates are left out of the arguments, and the picker has to
        // find its own starting place.
        if (initial) {
            args.insert(QStringLiteral("latitude"), initial->latitude);
            args.insert(QStringLiteral("longitude"), initial->longitude);
        }
        ScreenHooks::open(QStringLiteral("LocationPickerWidget"),
                          ScreenHooks::withResult(args, [this](const QVariant &v) { answers << v; }),
                          [this] { ++closes; });
        settle();
        auto *picker = host->top<LocationPickerWidget>();
        // Ready means that the map exists, has reported itself ready and there is a point to
        // confirm. Running out of time only warns, so the test's own checks decide. waitReady is
        // false for a test that looks at the picker while it is still preparing.
        if (picker && waitReady)
            if (!QTest::qWaitFor([&] { return picker->map() && picker->map()->isReady() && picker->currentCenter(); },
                                 5000))
                qWarning("the picker did not get ready");
        return picker;
    }
    LocationDisplay *openDisplay(const GeoPoint &p, const QString &title = QStringLiteral("علی"))
    {
        ScreenHooks::open(QStringLiteral("LocationDisplay"), {{QStringLiteral("latitude"), p.latitude},
                                                              {QStringLiteral("longitude"), p.longitude},
                                                              {QStringLiteral("label"), title},
                                                              {QStringLiteral("zoom"), 15}});
        settle();
        auto *d = host->top<LocationDisplay>();
        // The map is used without a null check here, so the display is taken to have one from the
        // moment it opens.
        if (d)
            if (!QTest::qWaitFor([&] { return d->map()->isReady(); }, 5000))
                qWarning("the display did not get ready");
        return d;
    }
    void setHosts(const QString &search, const QString &place)
    {
        // The object goes out of scope at the end of this function and writes its changes then, so
        // the hosts are stored before a screen asks for them.
        QSettings s(qEnvironmentVariable("KESTROVA_SETTINGS"), QSettings::IniFormat);
        s.setValue(QStringLiteral("map/search_host"), search);
        s.setValue(QStringLiteral("map/place_host"), place);
    }
    // Latitude is x and longitude is y. A missing answer gives (0, 0), so the comparison fails
    // without a crash.
    QPointF answered(int i = 0) const { return answers.value(i).toPointF(); }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>();
        // When this fails QtTest skips the tests, which spares them from running without their
        // server.
        QVERIFY2(net->ok(), qPrintable(net->error()));
    }
    void cleanupTestCase()
    {
        // The store outlives this object, so it is emptied while the environment its tiles came
        // from still exists.
        TileStore::shared().clear();
        net.reset();
    }
    void init()
    {
        // A new service for each test, so request counts start at zero and no refusal or delay is
        // carried over. It is in place before any screen can ask for a position.
        geo = ScriptedGeolocation::install();
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ScreenFallback::install();
        ToolsScreens::install();
        answers.clear();
        urls.clear();
        closes = 0;
        Common::setUrlOpener([this](const QUrl &u) {
            urls << u;
            return true;
        });
        setHosts(QStringLiteral("maps.example"), QStringLiteral("place.example"));
    }
    void cleanup()
    {
        // Dialogs and screens go first, and settle lets their pending deletions run while the
        // position service and the hooks are still set. Only then are these taken away.
        drive::closeDialogs();
        host.reset();
        settle();
        Common::setUrlOpener({});
        Geolocation::setService(nullptr);
        ScreenHooks::reset();
    }

    // --- the picker --------------------------------------------------------------------

    void givenAPointOpensThereAndConfirmsIt()
    {
        auto *picker = openPicker(GeoPoint{35.7, 51.4});
        QVERIFY(picker && picker->map());
        QCOMPARE(picker->map()->camera().zoom, 15.0);
        QVERIFY(near(picker->map()->camera().center, {35.7, 51.4}));
        // The position was asked for too: its circles show where the device is.
        QCOMPARE(geo->positionRequests, 1);
        QCOMPARE(picker->map()->circles().size(), 2);
        // The device is at 35.75, 51.42, while the map stayed at 35.7, 51.4 above: a position that
        // arrives does not override a given point.
        QVERIFY(near(picker->map()->circles().first().center, {35.75, 51.42}));
        // The marker's middle is 12.5 pixels below the middle of the map.
        const QPointF mid = QRectF(picker->map()->rect()).center();
        const QPointF marker = QRectF(picker->marker()->geometry()).center();
        QCOMPARE(marker.x(), mid.x());
        // Widgets lie on whole pixels, so an offset of 12.5 can only be met to within half a
        // pixel.
        QVERIFY(std::abs(marker.y() - (mid.y() + 12.5)) <= 0.5);
        picker->confirmButton()->click();
        settle();
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answered(), QPointF(35.7, 51.4));
        QCOMPARE(closes, 1);
        QVERIFY(!host->top<LocationPickerWidget>());
    }

    void refusedPositionShowsTheDialogAndTheFallback()
    {
        // Refused as it stands and again when asked for, so no position ever arrives.
        geo->permission = Permission::Denied;
        geo->answerToRequest = Permission::Denied;
        auto *picker = openPicker(std::nullopt);
        QVERIFY(picker && picker->map());
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
        QCOMPARE(drive::dialogText(),
                 QStringLiteral("خطا در دریافت موقعیت: Exception: مجوز دسترسی به موقعیت مکانی رد شد"));
        QVERIFY(drive::answer(QStringLiteral("باشه")));
        // The fallback place is shown from further out, at zoom 13, where a known point or
        // position gets 15.
        QCOMPARE(picker->map()->camera().zoom, 13.0);
        QVERIFY(near(picker->map()->camera().center, {35.6892, 51.389}));
        QVERIFY(picker->map()->circles().isEmpty());
        // A refusal does not block the screen: the fallback can be confirmed like any other point.
        picker->confirmButton()->click();
        settle();
        QCOMPARE(answered(), QPointF(35.6892, 51.389));
    }

    void aPositionIsMovedToWhenReady()
    {
        auto *picker = openPicker(std::nullopt);
        QVERIFY(picker && picker->map());
        // The move to the position may come after the map is ready, so it is waited for. It also
        // raises the zoom to 15.
        QTRY_VERIFY(near(picker->map()->camera().center, {35.75, 51.42}));
        QCOMPARE(picker->map()->camera().zoom, 15.0);
        QCOMPARE(picker->map()->circles().size(), 2);
        QCOMPARE(picker->map()->circles().at(0).radius, 10.0);
        QCOMPARE(picker->map()->circles().at(1).radius, 4.0);
        picker->confirmButton()->click();
        settle();
        QCOMPARE(answered(), QPointF(35.75, 51.42));
    }

    void dragsChangeThePointProgrammaticMovesDoNot()
    {
        auto *picker = openPicker(GeoPoint{35.7, 51.4});
        MapView *map = picker->map();
        QVERIFY(map);
        // Remembers which place on earth lies under the pointer before the drag, to check
        // afterwards that it was carried along.
        const GeoPoint grabbed = map->camera().fromScreen(QPointF(400, 300), map->size());
        drag(map, QPointF(400, 300), QPointF(300, 250));
        const GeoPoint dragged = *picker->currentCenter();
        QVERIFY(!near(dragged, {35.7, 51.4}, 1e-4));
        QVERIFY(near(dragged, map->camera().center));
        // The earth moved with the pointer: the point grabbed is now under (300, 250).
        const QPointF now = map->camera().toScreen(grabbed, map->size());
        QVERIFY(std::hypot(now.x() - 300, now.y() - 250) < 1.0);

        // A move made through the controller shifts the camera only. The point stays where the
        // user's drag left it, so camera and point may differ from here on.
        picker->locationManager()->mapController()->move({10, 10}, 5);
        QVERIFY(near(map->camera().center, {10, 10}));
        QVERIFY(near(*picker->currentCenter(), dragged));

        // The current-position button moves there and makes it the point; a failing request
        // shows its dialog and moves nothing.
        picker->currentLocationButton()->click();
        QTRY_VERIFY(near(map->camera().center, {35.75, 51.42}));
        QVERIFY(near(*picker->currentCenter(), {35.75, 51.42}));
        // Moves the map off the position first, so that the checks after the failing request can
        // tell the two apart: the map must stay at before, while the point is 35.75, 51.42.
        drag(map, QPointF(400, 300), QPointF(450, 300));
        const GeoPoint before = map->camera().center;
        // The same button now fails, because the scripted service reports itself switched off.
        geo->enabled = false;
        picker->currentLocationButton()->click();
        QTRY_COMPARE(
            drive::dialogText(),
            QStringLiteral(
                "خطا در دریافت موقعیت: Exception: سرویس موقعیت‌یابی دستگاه غیرفعال است"));
        QVERIFY(near(map->camera().center, before));
        // The earlier position still counts as the point.
        QVERIFY(near(*picker->currentCenter(), {35.75, 51.42}));
    }

    void backReturnsNothing()
    {
        auto *picker = openPicker(GeoPoint{35.7, 51.4});
        QVERIFY(picker);
        // Gives the picker a changed point, so that going back has something to discard.
        drag(picker->map(), QPointF(400, 300), QPointF(380, 280));
        auto *back = picker->findChild<QToolButton *>(QStringLiteral("closeArrow"));
        QVERIFY(back);
        back->click();
        settle();
        QVERIFY(answers.isEmpty());
        QCOMPARE(closes, 1);
        QVERIFY(!host->top<LocationPickerWidget>());
    }

    void confirmBeforeTheMapIsReadyDoesNothing()
    {
        // Must last longer than the settling in openPicker, so that the confirm button is clicked
        // while there is no map yet.
        geo->delayMs = 300;
        auto *picker = openPicker(GeoPoint{35.7, 51.4}, false);
        QVERIFY(picker);
        QVERIFY(picker->isPreparing());
        QVERIFY(!picker->map());
        QVERIFY(picker->findChild<QWidget *>(QStringLiteral("mapPreparing")));
        picker->confirmButton()->click();
        settle();
        QVERIFY(answers.isEmpty());
        QCOMPARE(host->top<LocationPickerWidget>(), picker);
        // The same picker has to become usable once the delayed answer comes: the early click must
        // neither close it nor be remembered.
        QTRY_VERIFY(picker->currentCenter().has_value());
        picker->confirmButton()->click();
        settle();
        QCOMPARE(answers.size(), 1);
    }

    // --- gestures ------------------------------------------------------------------------

    void rotationOnTheDisplayOnly()
    {
        auto *picker = openPicker(GeoPoint{35.7, 51.4});
        wheel(picker->map(), 120, Qt::ShiftModifier);
        QCOMPARE(picker->map()->camera().rotation, 0.0);
        // Starts from 15.0, so the notch with Shift did not zoom either. A plain notch is worth
        // half a level.
        wheel(picker->map(), 120);
        QCOMPARE(picker->map()->camera().zoom, 15.5);

        auto *display = openDisplay({35.6892, 51.389});
        QVERIFY(display);
        wheel(display->map(), 120, Qt::ShiftModifier);
        wheel(display->map(), 120, Qt::ShiftModifier);
        // Each notch with Shift turns by 5 degrees: two make 10, and one in the other direction
        // brings it back to 5.
        QCOMPARE(display->map()->camera().rotation, 10.0);
        wheel(display->map(), -120, Qt::ShiftModifier);
        QCOMPARE(display->map()->camera().rotation, 5.0);
    }

    void twoFingersZoomAndTurnWhereAllowed()
    {
        // The device belongs to the caller and serves both rounds of the loop.
        std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
        for (bool rotate : {false, true}) {
            MapView::Options o;
            o.initialCenter = {35.7, 51.4};
            o.initialZoom = 12;
            o.rotate = rotate;
            MapView map(o);
            map.resize(400, 400);
            map.show();
            QVERIFY(QTest::qWaitForWindowExposed(&map));
            const GeoPoint under = map.camera().fromScreen(QPointF(200, 200), map.size());
            // Two fingers 100 apart spread to 200 and turn a quarter round about (200, 200).
            QTest::touchEvent(&map, screen.get()).press(0, QPoint(150, 200)).press(1, QPoint(250, 200));
            // Each statement collects both fingers and sends them as one touch event when its
            // temporary object ends, so the map sees the spread and the turn together.
            QTest::touchEvent(&map, screen.get()).move(0, QPoint(200, 100)).move(1, QPoint(200, 300));
            QTest::touchEvent(&map, screen.get()).release(0, QPoint(200, 100)).release(1, QPoint(200, 300));
            // The fingers' distance goes from 100 to 200 pixels, and log2(200 / 100) = 1 level
            // takes zoom 12 to 13. The line between them goes from level to upright, a turn of 90
            // degrees, which is ignored unless rotate is set.
            QVERIFY(std::abs(map.camera().zoom - 13) < 1e-9);
            QCOMPARE(map.camera().rotation, rotate ? 90.0 : 0.0);
            // The middle between the fingers is the fixed point of both the zoom and the turn, so
            // the place under it must not move.
            const QPointF kept = map.camera().toScreen(under, map.size());
            QVERIFY(std::hypot(kept.x() - 200, kept.y() - 200) < 1.0);
        }
    }

    void doubleClickZoomsInAboutThePointer()
    {
        MapView::Options o;
        o.initialCenter = {35.7, 51.4};
        o.initialZoom = 10;
        QList<bool> gestures;
        // The flag tells the user's gestures from moves made by the program.
        o.onPositionChanged = [&](const MapCamera &, bool g) { gestures << g; };
        MapView map(o);
        map.resize(400, 400);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        const GeoPoint under = map.camera().fromScreen(QPointF(100, 120), map.size());
        // What the window system sends for a double click.
        const QPointF at(100, 120);
        mouse(&map, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(&map, QEvent::MouseButtonRelease, at, Qt::NoButton);
        mouse(&map, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(&map, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        mouse(&map, QEvent::MouseButtonRelease, at, Qt::NoButton);
        // One level for the whole double click; the list below holds a single entry, so the first
        // click changes nothing and reports nothing.
        QCOMPARE(map.camera().zoom, 11.0);
        const QPointF kept = map.camera().toScreen(under, map.size());
        QVERIFY(std::hypot(kept.x() - 100, kept.y() - 120) < 1.0);
        QCOMPARE(gestures, QList<bool>{true});
        // Zoom stays within 0 … 20.
        map.move({0, 0}, 25);
        QCOMPARE(map.camera().zoom, 20.0);
        // The same callback fires for move(), marked as not being a gesture.
        QCOMPARE(gestures.last(), false);
    }

    void flingCarriesOnAndStops()
    {
        MapView::Options o;
        o.initialCenter = {35.7, 51.4};
        o.initialZoom = 12;
        int gestures = 0;
        // Counts only the user's gestures; moves by the program add nothing.
        o.onPositionChanged = [&](const MapCamera &, bool g) { gestures += g ? 1 : 0; };
        MapView map(o);
        map.resize(400, 400);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        // A quick stroke let go while moving. The pauses sleep without running the event loop,
        // so a loaded machine cannot stretch the stroke into a slow drag that throws nothing.
        mouse(&map, QEvent::MouseButtonPress, QPointF(300, 200), Qt::LeftButton);
        for (int i = 1; i <= 5; ++i) {
            QThread::msleep(5);
            mouse(&map, QEvent::MouseMove, QPointF(300 - 30 * i, 200), Qt::LeftButton);
        }
        mouse(&map, QEvent::MouseButtonRelease, QPointF(150, 200), Qt::NoButton);
        // The stroke goes to the left, which draws land from the east into view, so the longitude
        // must keep growing after the release.
        const double released = map.camera().center.longitude;
        const int during = gestures;
        QTRY_VERIFY(map.camera().center.longitude > released + 1e-4);
        // Steps of the fling are reported as gestures like the drag itself, so an owner that
        // follows gestures also follows the map to where it stops.
        QVERIFY(gestures > during);
        // It slows down and comes to rest.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     // Two readings 60 ms apart are exactly equal only when no
                                     // step came between them. The macro repeats the pair until
                                     // that happens or the time is up.
                                     const double a = map.camera().center.longitude;
                                     QTest::qWait(60);
                                     return a == map.camera().center.longitude;
                                 }()),
                                 20000);

        // With dragging off the map stays where it is.
        MapView::Options still = o;
        still.drag = false;
        MapView fixed(still);
        fixed.resize(400, 400);
        fixed.show();
        drag(&fixed, QPointF(300, 200), QPointF(100, 100));
        // The drag covers 200 pixels, far more than a slip of the pointer, so an unchanged centre
        // shows that the option and not a threshold held the map.
        QVERIFY(near(fixed.camera().center, fixed.options().initialCenter));
    }

    void doubleClickAndDragZooms()
    {
        MapView::Options o;
        o.initialCenter = {35.7, 51.4};
        o.initialZoom = 10;
        MapView map(o);
        map.resize(400, 400);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        const QPointF at(200, 150);
        mouse(&map, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(&map, QEvent::MouseButtonRelease, at, Qt::NoButton);
        mouse(&map, QEvent::MouseButtonPress, at, Qt::LeftButton);
        // No release follows, so the button is still down and the movement below counts as a zoom
        // and not as a second click.
        mouse(&map, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        // Down by 120 pixels zooms in one level, and letting go adds no double-click zoom.
        for (int i = 1; i <= 6; ++i)
            mouse(&map, QEvent::MouseMove, at + QPointF(0, 20 * i), Qt::LeftButton);
        mouse(&map, QEvent::MouseButtonRelease, at + QPointF(0, 120), Qt::NoButton);
        // Six steps of 20 pixels make 120, which is one level. With the usual double-click zoom
        // added on release the result would be 12.
        QVERIFY(std::abs(map.camera().zoom - 11) < 1e-9);
    }

    void aboveZoom19TilesAreEnlarged()
    {
        // The order matters: empty the store, wait for requests still running, then clear the log.
        // Otherwise a late request of an earlier test could show up among the paths checked below.
        TileStore::shared().clear();
        QTRY_COMPARE(TileStore::shared().inFlight(), 0);
        net->server().clearLog();
        MapView::Options o;
        o.initialCenter = {35.6892, 51.389};
        o.initialZoom = 20;
        MapView map(o);
        map.resize(300, 300);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        // The counts describe the last painting, so each try repaints first. It is done when
        // something is drawn and no place is left to the grid.
        QTRY_VERIFY_WITH_TIMEOUT((map.repaint(), map.drawnTiles() > 0 && map.gridTiles() == 0), 10000);
        QVERIFY(!net->server().requests().isEmpty());
        for (const auto &r : net->server().requests())
            QVERIFY2(r.http.path.startsWith(QStringLiteral("/tiles/19/")), qPrintable(r.http.path));
        // A 300-pixel view at zoom 20 shows level-19 tiles twice their size: a few of them.
        QVERIFY(map.drawnTiles() <= 4);
    }

    void aTileOnItsWayShowsTheCoarserOneAtHand()
    {
        TileStore &store = TileStore::shared();
        store.clear();
        QTRY_COMPARE(store.inFlight(), 0);
        // Level, column, row. Its four children on level 15 have the doubled numbers and those
        // plus one: columns 21060 and 21061, rows 12902 and 12903.
        const TileKey parent{14, 10530, 6451};
        // Asking for the tile starts its loading. It must be at hand before the map is shown, or
        // there would be nothing coarser to draw.
        store.tile(parent);
        QTRY_VERIFY(!store.cached(parent).isNull());
        // The children's answers are held back for 1.5 seconds, long enough for the map to be
        // shown and pictured while they are missing.
        for (int x : {21060, 21061})
            for (int y : {12902, 12903})
                net->server().script(StandInServer::Role::Account, QStringLiteral("/tiles/15/%1/%2.png").arg(x).arg(y),
                                     0, StandInServer::Reply::stall(1500));
        MapView::Options o;
        // The corner the four children of the parent share, in a view that shows only them.
        o.initialCenter = MapProjection::unproject(QPointF(21061.0 * 256, 12903.0 * 256), 15);
        // At this zoom a tile is 256 pixels wide, so a view of 200 centred on the shared corner
        // takes 100 pixels from each child and touches no other tile.
        o.initialZoom = 15;
        MapView map(o);
        map.resize(200, 200);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        const QImage shown = map.grab().toImage();
        // A place is counted here as long as its own tile is missing, even when a piece of the
        // coarser tile fills it.
        QCOMPARE(map.gridTiles(), 4);
        // The parent's upper-left child sits at the view's upper left: the parent's own colour.
        const QImage parentPicture = store.cached(parent);
        // (20, 20) in the view is (176, 176) in the upper-left child and so about (88, 88) in the
        // parent. The check relies on the parent having the same colour there as at (200, 200).
        QCOMPARE(QColor(shown.pixel(20, 20)).rgb(), QColor(parentPicture.pixel(200, 200)).rgb());
        // Removes the delays and the tiles, so that neither reaches a later test.
        net->server().clearScripts();
        store.clear();
    }

    // --- the display ---------------------------------------------------------------------

    void displayLinksAndBackToCentre()
    {
        const GeoPoint p{35.6892, 51.389};
        auto *display = openDisplay(p, QStringLiteral("علی رضایی"));
        QVERIFY(display);
        QCOMPARE(display->map()->circles().size(), 2);
        QCOMPARE(display->shareButton()->toolTip(), QStringLiteral("اشتراک‌گذاری"));
        QCOMPARE(display->centreButton()->toolTip(), QStringLiteral("برگشت به مرکز"));
        display->shareButton()->click();
        QTRY_COMPARE(urls.size(), 1);
        QCOMPARE(urls.at(0).toString(), QStringLiteral("https://maps.example/maps/search/?api=1&query=35.6892,51.389"));
        // Without a search host the link takes the other form, which also carries the zoom. The
        // same open display gives the new link, so the hosts are read at the click and not when
        // the screen opens.
        setHosts({}, QStringLiteral("place.example"));
        display->shareButton()->click();
        QTRY_COMPARE(urls.size(), 2);
        QCOMPARE(urls.at(1).toString(), QStringLiteral("https://place.example/maps/@35.6892,51.389,15z"));

        // Zoomed out to 10 and dragged away, the button comes back to the point at zoom 10.
        for (int i = 0; i < 10; ++i)
            wheel(display->map(), -120);
        // Ten notches of half a level each: 15 - 5 = 10.
        QCOMPARE(display->zoom(), 10.0);
        drag(display->map(), QPointF(400, 300), QPointF(100, 100));
        // Makes sure the drag really left the point, as the return would prove nothing otherwise.
        QVERIFY(!near(display->map()->camera().center, p, 1e-3));
        display->centreButton()->click();
        QVERIFY(near(display->map()->camera().center, p));
        // The button restores the centre only; the zoom the user chose stays.
        QCOMPARE(display->map()->camera().zoom, 10.0);
    }

    // --- the screens that open them, on the stand-in's tiles -------------------------------

    void kitDemoFieldPicksOnTheStandInTiles()
    {
        // Tiles kept from an earlier test would be drawn without a request, and the check of the
        // server's log below needs one.
        TileStore::shared().clear();
        auto *page = new KitDemoPage;
        Common::openActivity(page);
        settle();
        auto *field = page->findChild<MyEditText *>(QStringLiteral("demoLocation"));
        QVERIFY(field);
        // A click on the text itself opens the picker.
        QTest::mouseClick(field->findChild<QLineEdit *>(), Qt::LeftButton);
        settle();
        auto *picker = host->top<LocationPickerWidget>();
        QVERIFY(picker);
        QTRY_VERIFY(picker->map() && picker->currentCenter());
        // The field's point, at zoom 15, on the stand-in's tiles around it.
        QVERIFY(near(picker->map()->camera().center, {35.6892, 51.389}));
        QTRY_VERIFY_WITH_TIMEOUT((picker->map()->repaint(), picker->map()->drawnTiles() > 0), 10000);
        // The tile that holds the field's point: (51.389 + 180) / 360 x 32768 columns is about
        // 21061.5, so column 21061.
        QVERIFY(!net->server()
                     .requests(StandInServer::Role::Account, QStringLiteral("/tiles/15/21061/12902.png"))
                     .isEmpty());
        drive::keepShot(host->window(), QStringLiteral("location_picker_tiles"), 0);
        // Moves to another point, so that the text checked below cannot be the one the field
        // started with.
        drag(picker->map(), QPointF(400, 300), QPointF(420, 330));
        const GeoPoint picked = *picker->currentCenter();
        picker->confirmButton()->click();
        settle();
        QCOMPARE(host->top(), static_cast<QWidget *>(page));
        QCOMPARE(field->findChild<QLineEdit *>()->text(), picked.fieldText());

        page->findChild<MyBtn *>(QStringLiteral("demoShowLocation"))->click();
        settle();
        auto *display = host->top<LocationDisplay>();
        QVERIFY(display);
        // The expected centre is read back from the text and not taken from picked, because the
        // text may hold fewer digits than the point.
        QVERIFY(near(display->map()->camera().center, *GeoPoint::fromFieldText(picked.fieldText())));
        QTRY_VERIFY_WITH_TIMEOUT((display->map()->repaint(), display->map()->drawnTiles() > 0), 10000);
        drive::keepShot(host->window(), QStringLiteral("location_display_tiles"), 0);
    }

    void withoutATileAddressTheMapIsAGrid()
    {
        const QString ini = qEnvironmentVariable("KESTROVA_SETTINGS");
        // The temporary object writes the change at the end of this statement. The store is
        // emptied afterwards, so no tile loaded from the old address can be drawn.
        QSettings(ini, QSettings::IniFormat).remove(QStringLiteral("map/tile_address"));
        TileStore::shared().clear();
        QTRY_COMPARE(TileStore::shared().inFlight(), 0);
        net->server().clearLog();
        auto *picker = openPicker(GeoPoint{35.7, 51.4});
        QVERIFY(picker && picker->map());
        picker->map()->repaint();
        QCOMPARE(picker->map()->drawnTiles(), 0);
        QVERIFY(picker->map()->gridTiles() > 0);
        // Gives a request that was wrongly started time to reach the server before the log is
        // checked.
        QTest::qWait(100);
        QVERIFY(net->server().requests().isEmpty());
        drive::keepShot(host->window(), QStringLiteral("location_picker_no_tiles"), 0);
        // The picker works without tiles: the grid has a camera and a point like any other map.
        picker->confirmButton()->click();
        settle();
        QCOMPARE(answers.size(), 1);
        // The settings are otherwise written only once for the class, so the tile address has to
        // be put back here for the tests that follow.
        net->server().writeInstallSettings(ini);
        TileStore::shared().clear();
    }

    void personEditorAndViewOpenTheMaps()
    {
        // The account's set-up puts every hook back: the screens are installed after it.
        TestAccount acc(QStringLiteral("mapuser"));
        // init had installed these already, but the account's set-up undid that. PersonScreens is
        // needed here in addition, for the person's view.
        ScreenFallback::install();
        ToolsScreens::install();
        PersonScreens::install();
        Common::setUrlOpener([this](const QUrl &u) {
            urls << u;
            return true;
        });

        auto *editor = new ActivityAddOrEditPerson(0);
        Common::openActivity(editor);
        settle();
        // Latitude and longitude separated by a comma, which the picker must open at.
        editor->field("location")->setText(QStringLiteral("35.5, 51.25"));
        editor->openLocationPicker();
        settle();
        auto *picker = host->top<LocationPickerWidget>();
        QVERIFY(picker);
        QTRY_VERIFY(picker->currentCenter());
        QVERIFY(near(picker->map()->camera().center, {35.5, 51.25}));
        // Gives the point more decimals than a field would usually hold. A move by the program
        // does not count as a choice, so the drag below is needed to make it the point.
        picker->locationManager()->mapController()->move({35.123456789123, 51.4}, 15);
        // One pixel at zoom 15 is about 0.00004 degrees, so the latitude stays at 35.12 and
        // something.
        drag(picker->map(), QPointF(400, 300), QPointF(400, 301));
        const GeoPoint picked = *picker->currentCenter();
        picker->confirmButton()->click();
        settle();
        QCOMPARE(host->top(), static_cast<QWidget *>(editor));
        QCOMPARE(editor->field("location")->text(), picked.fieldText());
        QVERIFY(editor->field("location")->text().startsWith(QStringLiteral("35.12")));
        // Closing the picker without a point leaves the field as it was.
        const QString kept = editor->field("location")->text();
        // Opened a second time from a filled field and left by the arrow, which brings no answer.
        editor->openLocationPicker();
        settle();
        QTRY_VERIFY(host->top<LocationPickerWidget>());
        host->top<LocationPickerWidget>()->findChild<QToolButton *>(QStringLiteral("closeArrow"))->click();
        settle();
        QCOMPARE(editor->field("location")->text(), kept);
        // The editor is closed before the view is opened, so that the second half starts from an
        // empty navigator.
        Common::closePage(editor);
        settle();

        const qint64 id = persontest::person(QStringLiteral("مریم"), {{"location", "35.7, 51.4"}});
        ScreenHooks::open(QStringLiteral("ActivityViewPerson"), {{Person::ID, id}});
        settle();
        auto *view = host->top<ActivityViewPerson>();
        QVERIFY(view);
        // The line is found by its title. A person without a location might have none, so the
        // pointer is checked before the click.
        MyTableLine *row = nullptr;
        for (MyTableLine *l : view->findChildren<MyTableLine *>())
            if (l->row().title == QStringLiteral("مختصات"))
                row = l;
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        settle();
        auto *display = host->top<LocationDisplay>();
        QVERIFY(display);
        QTRY_VERIFY(display->map()->isReady());
        QVERIFY(near(display->map()->camera().center, {35.7, 51.4}));
        QCOMPARE(display->map()->camera().zoom, 15.0);
        auto *title = display->findChild<QLabel *>();
        bool titled = false;
        // The person's name has to reach the display as its title. All labels are searched, since
        // the one that shows it is not known by name.
        for (QLabel *l : display->findChildren<QLabel *>())
            titled = titled || l->text() == QStringLiteral("مریم");
        QVERIFY(title && titled);
        // The pages are closed and settled here, while the account declared at the top of the test
        // still exists.
        Common::closePage(display);
        Common::closePage(view);
        settle();
    }
};

// Runs the private slots in the order they are declared, which is why tests that change shared
// settings put them back themselves.
QTEST_MAIN(TestLocationScreens)
#include "tst_location_screens.moc"
