/*
 * Exercises the label canvas with mouse, key, wheel and context-menu events inside
 * LabelCanvasHost, which records the canvas's calls and applies them to its layout. Most cases
 * take a host from shownHost(), find a point with anchorPoint(), play a gesture with path() and
 * compare the calls as text. Three measures meet here: millimetres in the layout, scene pixels at
 * pixelsPerMm(), and viewport pixels, which also depend on zoom and scrolling. A test that changes
 * the host's layout or selection directly has to call redraw() before it reads the element views.
 */
#include "screens/LabelCanvasHost.h"

#include "core/MyColors.h"
#include "labels/screens/LabelCanvas.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsRectItem>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

// The three handles stand in the order of the canvas's own handle indexes, since anchorPoint()
// subtracts HideHandle to get 0, 1 or 2. A new anchor must not come between them.
enum Anchor { Body, HideHandle, RotateHandle, SizeHandle, BelowBody };

// Gives lines such as "select 1; move 1 2 0". Values are written only for move, resize and rotate,
// with six significant digits so that rounding noise does not break the comparison. No calls give
// an empty text, which is what the rows without an effect expect.
QString callsText(const QList<LabelCanvasHost::Call> &calls)
{
    QStringList out;
    for (const LabelCanvasHost::Call &c : calls) {
        QString line = c.name + u' ' + QString::number(c.position);
        if (c.name == u"move" || c.name == u"resize")
            line += QStringLiteral(" %1 %2").arg(QString::number(c.a, 'g', 6), QString::number(c.b, 'g', 6));
        else if (c.name == u"rotate")
            line += u' ' + QString::number(c.a, 'g', 6);
        out << line;
    }
    return out.join(QStringLiteral("; "));
}

// The event is delivered directly and handled before the call returns. `button` is the one that
// changed and `buttons` those held afterwards: a drag's move has none and left, a release has left
// and none.
void send(QWidget *viewport, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, buttons, mods);
    QApplication::sendEvent(viewport, &e);
}

// A press at `from`, a move through each point, a release at the last.
void path(_LabelCanvas *canvas, QPoint from, const QList<QPoint> &through = {})
{
    QWidget *vp = canvas->viewport();
    // A move with no button held comes first, so the canvas sees the pointer arrive before the
    // press.
    send(vp, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    send(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Without further points the release falls where the press was, which makes the path a click.
    QPoint last = from;
    for (const QPoint &p : through) {
        send(vp, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        last = p;
    }
    send(vp, QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
}

// Mapped through the body item, so the centre is right for a turned or scaled element as well.
QPointF bodyCentreInScene(const _CanvasElement *v) { return v->_bodyKey->mapToScene(QPointF(v->w() / 2, v->h() / 2)); }

QPoint anchorPoint(_LabelCanvas *canvas, int position, Anchor anchor)
{
    const _CanvasElement *v = canvas->elementView(position);
    // A hidden element has no view, so its point has to be taken while it is still shown.
    Q_ASSERT(v);
    switch (anchor) {
    case Body:
        return canvas->viewPointOf(bodyCentreInScene(v));
    case BelowBody: // inside the drawing of a box scaled by 2, outside its unscaled box
        // Measured from the centre, the unscaled box ends at 0.5 of the height and the drawing
        // scaled by 2 ends at 1.0, so 0.75 lies between the two.
        return canvas->viewPointOf(bodyCentreInScene(v) + QPointF(0, v->h() * 0.75));
    case HideHandle:
    case RotateHandle:
    case SizeHandle:
        return canvas->viewPointOf(v->handle(anchor - HideHandle)->scenePos());
    }
    return {};
}

// The default 100 × 60 mm label with the initial five items, the name box 30 mm wide, in a
// space of 524 × 424 pixels: 5 pixels to the millimetre.
std::unique_ptr<LabelCanvasHost> shownHost(LabelTemplateLayout layout = {}, MyPaper paper = {})
{
    // An empty layout stands for the initial one, so a test passes its own only when it needs
    // other elements.
    if (layout.elements.isEmpty()) {
        layout = LabelTemplateLayout::initial();
        layout.elements[1].width = 30;
    }
    auto host = std::make_unique<LabelCanvasHost>(paper, layout);
    host->resize(524, 424);
    host->show();
    // The callers check for null, because a window that was not exposed would fail later checks in
    // misleading ways.
    if (!QTest::qWaitForWindowExposed(host.get()))
        return nullptr;
    // Lets pending layout and paint events run, so that tests counting paints or reading positions
    // start from a settled canvas.
    QCoreApplication::processEvents();
    return host;
}

} // namespace

// Cases that need a canvas build their own host, so no layout, selection or zoom carries over from
// one row to the next. The static switch _drawBackgroundStraight would outlive a host, so the test
// that uses it sets it back itself.
class TestLabelCanvas : public QObject
{
    Q_OBJECT
private slots:
    void fitting_data();
    void fitting();
    void gestures_data();
    void gestures();
    void rotationHandleFollowsTheTurn();
    void handleStates();
    void elementsOfOneFieldKeepTheirOwnViews();
    void gridPaintedOncePerScale();
    void dragRepaintShowsTheChange_data();
    void dragRepaintShowsTheChange();
    void contentFrameFollowsBorder_data();
    void contentFrameFollowsBorder();
    void samples_data();
    void samples();
    void keys_data();
    void keys();
    void zoom();
    void contextMenu();
};

// The expected scale is the smaller of (width - 24) / label width and (height - 24) / label
// height, with the space left after the 24 held at 100 or more. The grid step is 5 times the
// scale, except in the rows with a scale below 2, which expect 10.
void TestLabelCanvas::fitting_data()
{
    QTest::addColumn<QSize>("space");
    QTest::addColumn<double>("lw");
    QTest::addColumn<double>("lh");
    QTest::addColumn<double>("s");
    QTest::addColumn<QSizeF>("label");
    QTest::addColumn<double>("step");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 500 / 100 = 5 and 400 / 60 = 6.67, so the width decides; the step is 5 * 5 = 25.
    QTest::newRow("100 x 60 in 524 x 424") << QSize(524, 424) << 100.0 << 60.0 << 5.0 << QSizeF(500, 300) << 25.0;
    // 110 - 24 and 90 - 24 are both below 100, so 100 is used for each: 100 / 100 = 1.
    QTest::newRow("below 124 x 124") << QSize(110, 90) << 100.0 << 100.0 << 1.0 << QSizeF(100, 100) << 10.0;
    // 500 / 300 = 1.67 is less than 400 / 200 = 2. Five times that would be 8.3, and 10 is
    // expected instead.
    QTest::newRow("s below 2") << QSize(524, 424) << 300.0 << 200.0 << 500.0 / 300 << QSizeF(500, 1000.0 / 3) << 10.0;
    // A width that cannot be used counts as 1 mm: 500 / 1 is far more than 400 / 60 = 6.67, so the
    // height decides and the label is 6.67 pixels wide.
    QTest::newRow("width 0") << QSize(524, 424) << 0.0 << 60.0 << 400.0 / 60 << QSizeF(400.0 / 60, 400) << 400.0 / 12;
    QTest::newRow("width -5") << QSize(524, 424) << -5.0 << 60.0 << 400.0 / 60 << QSizeF(400.0 / 60, 400) << 400.0 / 12;
    // NaN has a row of its own because a test such as `<= 0` is false for it.
    QTest::newRow("width NaN") << QSize(524, 424) << nan << 60.0 << 400.0 / 60 << QSizeF(400.0 / 60, 400) << 400.0 / 12;
    // Both sides count as 1 mm, so the scale is the smaller of 500 and 400, and the step 5 * 400 =
    // 2000.
    QTest::newRow("both not usable") << QSize(524, 424) << nan << 0.0 << 400.0 << QSizeF(400, 400) << 2000.0;
}

void TestLabelCanvas::fitting()
{
    QFETCH(QSize, space);
    QFETCH(double, lw);
    QFETCH(double, lh);
    QFETCH(double, s);
    QFETCH(QSizeF, label);
    QFETCH(double, step);
    MyPaper paper;
    paper.lableWidth = lw;
    paper.lableHeight = lh;
    // Built directly instead of through shownHost(), which has a fixed size of its own.
    LabelCanvasHost host(paper);
    host.resize(space);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // QCOMPARE compares doubles with a small relative tolerance, so quotients such as 500 / 300
    // need not agree to the last bit.
    QCOMPARE(host.canvas()->pixelsPerMm(), s);
    QCOMPARE(host.canvas()->labelSize(), label);
    QCOMPARE(host.canvas()->gridStep(), step);
    // The static function must agree with what the shown canvas arrived at from its real size.
    QCOMPARE(_LabelCanvas::fitScale(QSizeF(space), lw, lh), s);
    // The label stands centred in the view when it fits.
    if (space.width() >= 124 && space.height() >= 124) {
        // With equal margins the two corners add up to the size of the space: a label of 500 in
        // 524 lies from 12 to 512, and 12 + 512 = 524. The 2 pixels allow for the rounding of both
        // points.
        const QPoint topLeft = host.canvas()->viewPointOf(QPointF(0, 0));
        const QPoint bottomRight = host.canvas()->viewPointOf(QPointF(label.width(), label.height()));
        QVERIFY(std::abs(topLeft.x() + bottomRight.x() - space.width()) <= 2);
        QVERIFY(std::abs(topLeft.y() + bottomRight.y() - space.height()) <= 2);
    }
}

// All rows act on element 1. `moves` are offsets in viewport pixels from the press, `calls` covers
// all the clicks of a row together, and `rotation` and `width` are what the layout holds at the
// end.
void TestLabelCanvas::gestures_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("selectedFirst");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("drags");

    const QString fifteen = QStringLiteral("rotate 1 15");
    const auto times = [&](int n) {
        QStringList l;
        for (int i = 0; i < n; ++i)
            l << fifteen;
        return l.join(QStringLiteral("; "));
    };
    QTest::newRow("tap on the body") << 1.0 << false << false << int(Body) << QList<QPoint>() << 1
                                     << QStringLiteral("select 1") << 0.0 << 30.0 << 0;
    // At 5 pixels to the millimetre, 10 pixels are 2 mm. The press selects first, and the move
    // follows.
    QTest::newRow("body drag of 10 px") << 1.0 << false << false << int(Body) << QList<QPoint>{{10, 0}} << 1
                                        << QStringLiteral("select 1; move 1 2 0") << 0.0 << 30.0 << 1;
    QTest::newRow("hide click") << 1.0 << true << false << int(HideHandle) << QList<QPoint>() << 1
                                << QStringLiteral("hide 1") << 0.0 << 30.0 << 0;
    // Each click adds 15 degrees, so ten give 150.
    QTest::newRow("ten clicks on the turn")
        << 1.0 << true << false << int(RotateHandle) << QList<QPoint>() << 10 << times(10) << 150.0 << 30.0 << 0;
    // 12 * 15 = 180, the end of the range, and all twelve calls are still made.
    QTest::newRow("twelve clicks stop at 180")
        << 1.0 << true << false << int(RotateHandle) << QList<QPoint>() << 12 << times(12) << 180.0 << 30.0 << 0;
    // A click on the size handle without a drag grows the box by 0.2 mm each way, from 30 to 30.2.
    QTest::newRow("size click") << 1.0 << true << false << int(SizeHandle) << QList<QPoint>() << 1
                                << QStringLiteral("resize 1 0.2 0.2") << 0.0 << 30.2 << 0;
    // The drawing is twice as large, so the same 10 pixels are 10 / 5 / 2 = 1 mm of the unscaled
    // width. The 0.2 of a click is not added to a drag.
    QTest::newRow("size drag of 10 px at scale 2") << 2.0 << true << false << int(SizeHandle) << QList<QPoint>{{10, 0}}
                                                   << 1 << QStringLiteral("resize 1 1 0") << 0.0 << 31.0 << 1;
    // A press hits only the unscaled box, so this point has no effect although the enlarged
    // drawing covers it.
    QTest::newRow("outside the unscaled box at scale 2")
        << 2.0 << false << false << int(BelowBody) << QList<QPoint>() << 1 << QString() << 0.0 << 30.0 << 0;
    QTest::newRow("a hidden element is not hit")
        << 1.0 << false << true << int(Body) << QList<QPoint>{{10, 0}} << 1 << QString() << 0.0 << 30.0 << 0;
}

void TestLabelCanvas::gestures()
{
    QFETCH(double, scale);
    QFETCH(bool, selectedFirst);
    QFETCH(bool, hidden);
    QFETCH(int, anchor);
    QFETCH(QList<QPoint>, moves);
    QFETCH(int, clicks);
    QFETCH(QString, calls);
    QFETCH(double, rotation);
    QFETCH(double, width);
    QFETCH(int, drags);

    auto host = shownHost();
    QVERIFY(host);
    _LabelCanvas *canvas = host->canvas();
    host->layout.elements[1].scale = scale;
    if (selectedFirst)
        host->selected = 1;
    host->redraw();
    // Taken before the gesture, for the comparison at the end.
    const double unscaledWidth = canvas->elementView(1)->w();
    // Where the hidden element stood, the label is empty: the press clears nothing, selects nothing.
    const QPoint start = anchorPoint(canvas, 1, Anchor(anchor));
    if (hidden) {
        host->layout.elements[1].visible = false;
        host->redraw();
        QVERIFY(!canvas->elementView(1));
    }
    for (int i = 0; i < clicks; ++i) {
        // Found anew for each click, since a turn or a resize has moved the handle away from the
        // last point. A hidden element has no view to ask, so its saved point is used.
        const QPoint from = hidden ? start : anchorPoint(canvas, 1, Anchor(anchor));
        QList<QPoint> through;
        for (const QPoint &m : moves)
            through << from + m;
        path(canvas, from, through);
    }
    QCOMPARE(callsText(host->calls), calls);
    QCOMPARE(host->layout.elements[1].rotation, rotation);
    // An absolute tolerance, because the width is a sum such as 30 + 0.2.
    QVERIFY(std::abs(host->layout.elements[1].width - width) < 1e-9);
    // The host must hear of the end of each drag it was told had begun, and a plain click must not
    // count as a drag.
    QCOMPARE(host->dragsStarted, drags);
    QCOMPARE(host->dragsFinished, drags);
    if (anchor == HideHandle) {
        QVERIFY(!host->layout.elements[1].visible);
        QVERIFY(!canvas->elementView(1));
        // Hiding the selected element also gives up the selection, so no handles are left without
        // a box.
        QVERIFY(!host->selected);
    }
    if (anchor == SizeHandle && scale == 2)
        QCOMPARE(canvas->elementView(1)->w(), unscaledWidth + 5);
}

void TestLabelCanvas::rotationHandleFollowsTheTurn()
{
    auto host = shownHost();
    QVERIFY(host);
    _LabelCanvas *canvas = host->canvas();
    host->layout.elements[1].rotation = 90;
    host->selected = 1;
    host->redraw();
    const _CanvasElement *v = canvas->elementView(1);
    // Turned clockwise by a quarter, the former top-right corner lies at the bottom right.
    const QPointF c = bodyCentreInScene(v);
    // Seen from the centre, the top-right corner is at (w/2, -h/2). With y pointing down, a
    // clockwise quarter turn takes (x, y) to (-y, x), so the corner comes to (h/2, w/2).
    const QPointF turn = v->handle(1)->scenePos();
    QVERIFY(QLineF(turn, c + QPointF(v->h() / 2, v->w() / 2)).length() < 1e-6);

    // Round the centre, counter-clockwise from the handle, over the left side and on below it.
    const QPoint press = canvas->viewPointOf(turn);
    // The pointer runs on a circle of its own, not at the handle's distance, so the result can
    // rest only on the angle about the centre.
    const double r = 60;
    const double startAngle = std::atan2(turn.y() - c.y(), turn.x() - c.x());
    QList<QPoint> around;
    // Covers 2π - 1.2 = 5.08 radians, about 291 degrees, in steps of 0.12 radians or 6.9 degrees.
    // On the left side atan2 jumps between π and -π, which is the place this path is meant to
    // cross.
    for (double a = startAngle; a > startAngle - 2 * std::numbers::pi + 1.2; a -= 0.12)
        around << canvas->viewPointOf(c + QPointF(r * std::cos(a), r * std::sin(a)));
    path(canvas, press, around);
    QVERIFY(host->calls.size() > 10);
    double sum = 0;
    for (const LabelCanvasHost::Call &call : std::as_const(host->calls)) {
        QCOMPARE(call.name, QStringLiteral("rotate"));
        // Each step is about 7 degrees. A jump at the left side that was not evened out would show
        // up as a call of nearly 360.
        QVERIFY2(std::abs(call.a) < 20, qPrintable(QString::number(call.a)));
        sum += call.a;
    }
    const double moved = (2 * std::numbers::pi - 1.2) * 180 / std::numbers::pi;
    // The sum should be about -291. The tolerance covers the last step, which may stop short of
    // the full sweep, and the rounding to whole pixels.
    QVERIFY2(std::abs(sum + moved) < 10, qPrintable(QString::number(sum)));
    // 90 - 291 = -201 lies beyond the limit, so the layout stays at -180 while the calls go on
    // reporting the turn.
    QVERIFY(std::abs(host->layout.elements[1].rotation - std::max(90 + sum, -180.0)) < 1e-9);
}

void TestLabelCanvas::handleStates()
{
    auto host = shownHost();
    QVERIFY(host);
    _LabelCanvas *canvas = host->canvas();
    // The handles exist before the selection too, but are not shown.
    QVERIFY(!canvas->elementView(1)->handle(0)->isVisible());
    host->selected = 1;
    host->redraw();
    const _CanvasElement *v = canvas->elementView(1);
    QStringList tips;
    for (int c = 0; c < 3; ++c)
        tips << v->handle(c)->toolTip();
    QCOMPARE(tips,
             (QStringList{QStringLiteral("مخفی کردن مورد"), QStringLiteral("چرخش"), QStringLiteral("تغییر ابعاد")}));

    _ElementHandle *size = v->handle(2);
    QCOMPARE(size->fill(), MyColors::color_attention());
    QCOMPARE(size->cursor().shape(), Qt::OpenHandCursor);
    QWidget *vp = canvas->viewport();
    const QPoint at = canvas->viewPointOf(size->scenePos());
    // The pointer is first placed away from the handle, so that the next move enters it and sets
    // the hover state.
    send(vp, QEvent::MouseMove, at + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    send(vp, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    QVERIFY(size->_hovered);
    // 0.72 * 255 = 183.6, so the alpha expected is 184.
    QCOMPARE(size->fill().alpha(), qRound(0.72 * 255));
    send(vp, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(vp, QEvent::MouseMove, at + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
    QVERIFY(size->_dragging);
    QCOMPARE(size->fill(), QColor(0xFF, 0x52, 0x52));
    QCOMPARE(size->cursor().shape(), Qt::ClosedHandCursor);
    // The diameter gets to its new value with a delay, so the check waits for it instead of
    // reading it once.
    QTRY_COMPARE(size->diameter(), 28.0);
    QCOMPARE(host->dragsStarted, 1);
    send(vp, QEvent::MouseButtonRelease, at + QPoint(10, 0), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!size->_dragging);
    QCOMPARE(host->dragsFinished, 1);
    QTRY_COMPARE(size->diameter(), 24.0);

    // Shown again after the selection moved away and back, a handle starts with both flags off.
    host->selected.reset();
    host->redraw();
    // The same pointer is used before and after, so the handle is hidden by the redraw and not
    // deleted with the selection.
    QVERIFY(!size->isVisible());
    host->selected = 1;
    host->redraw();
    QVERIFY(size->isVisible() && !size->_hovered && !size->_dragging);
}

void TestLabelCanvas::elementsOfOneFieldKeepTheirOwnViews()
{
    LabelTemplateLayout layout;
    LabelTemplateElement a;
    a.field = LabelField::price;
    a.x = 5;
    a.y = 5;
    a.width = 30;
    a.height = 8;
    LabelTemplateElement b = a;
    // Both elements show the same field and differ only in where they stand, so a canvas that told
    // its views apart by field would mix them up.
    b.y = 30;
    layout.elements = {a, b};
    auto host = shownHost(layout);
    QVERIFY(host);
    _LabelCanvas *canvas = host->canvas();
    _CanvasElement *first = canvas->elementView(0), *second = canvas->elementView(1);
    QVERIFY(first && second && first != second);

    // 20 and 5 pixels are 4 and 1 mm, so the second goes from (5, 30) to (9, 31).
    path(canvas, anchorPoint(canvas, 1, Body), {anchorPoint(canvas, 1, Body) + QPoint(20, 5)});
    QCOMPARE(host->layout.elements[1].x, 9.0);
    QCOMPARE(host->layout.elements[1].y, 31.0);
    // The whole element is compared, so nothing of the first may have changed.
    QCOMPARE(host->layout.elements[0], a);
    // Moved and selected, each keeps its view.
    QCOMPARE(canvas->elementView(0), first);
    QCOMPARE(canvas->elementView(1), second);

    // A turning drag on the second, then one on the first.
    for (int i : {1, 0}) {
        // The second element is turned first, so the check inside the loop can still expect the
        // first at 0.
        host->selected = i;
        host->redraw();
        const QPoint from = anchorPoint(canvas, i, RotateHandle);
        const QPointF c = bodyCentreInScene(canvas->elementView(i));
        const QPointF h = canvas->elementView(i)->handle(1)->scenePos();
        const double r = QLineF(c, h).length(), a0 = std::atan2(h.y() - c.y(), h.x() - c.x());
        QList<QPoint> round;
        // Five steps of 0.1 radians are 0.5 radians or 28.6 degrees. Whole-pixel pointer positions
        // make the result inexact, hence the tolerance of 3 degrees.
        for (int k = 1; k <= 5; ++k)
            round << canvas->viewPointOf(c + QPointF(r * std::cos(a0 + 0.1 * k), r * std::sin(a0 + 0.1 * k)));
        // The selection was set directly on the host, so all calls from here on belong to the
        // drag.
        host->calls.clear();
        path(canvas, from, round);
        QVERIFY(!host->calls.isEmpty());
        for (const LabelCanvasHost::Call &call : std::as_const(host->calls))
            QCOMPARE(call.position, i);
        QVERIFY(std::abs(host->layout.elements[i].rotation - 0.5 * 180 / std::numbers::pi) < 3);
        if (i == 1)
            QCOMPARE(host->layout.elements[0].rotation, 0.0);
    }
    // The same view objects must have served throughout, since a view replaced in mid-drag would
    // lose the state of the gesture.
    QCOMPARE(canvas->elementView(0), first);
    QCOMPARE(canvas->elementView(1), second);
}

void TestLabelCanvas::gridPaintedOncePerScale()
{
    auto host = shownHost();
    QVERIFY(host);
    _LabelCanvas *canvas = host->canvas();
    const int before = canvas->gridPaints();
    QWidget *vp = canvas->viewport();
    const QPoint from = anchorPoint(canvas, 3, Body);
    send(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 50; ++i) {
        // The pointer swings between 5 pixels right and 5 pixels left of the press, so every one
        // of the 50 moves changes the position and yields a call.
        send(vp, QEvent::MouseMove, from + QPoint(i % 2 ? 5 : -5, 0), Qt::NoButton, Qt::LeftButton);
        // Gives each move its own paint. Otherwise the updates could merge into one and the count
        // would prove little.
        QCoreApplication::processEvents();
    }
    send(vp, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
    // One selection from the press and 50 moves.
    QCOMPARE(host->calls.size(), 51);
    QCOMPARE(canvas->gridPaints(), before);
    host->resize(700, 500);
    QCoreApplication::processEvents();
    // The new size changes the scale, from 5 to 676 / 100 = 6.76, and that alone calls for one new
    // grid.
    QCOMPARE(canvas->gridPaints(), before + 1);
    QCOMPARE(canvas->pixelsPerMm(), std::min(676.0 / 100, 476.0 / 60));
}

// What the window shows of the canvas's viewport: the pixels its paints left there.
static QImage shownViewport(_LabelCanvas *canvas)
{
    // Reads the window's pixels from the screen. QWidget::grab() would paint the widget afresh and
    // so hide leftovers of a partial repaint. The format without alpha leaves only colours to
    // compare.
    QWidget *vp = canvas->viewport();
    QWidget *top = vp->window();
    const QPoint at = vp->mapTo(top, QPoint(0, 0));
    return top->windowHandle()
        ->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), vp->width(), vp->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void TestLabelCanvas::dragRepaintShowsTheChange_data()
{
    // `step` is the pointer's move in viewport pixels and is repeated six times, so (7, 0) carries
    // the element 42 pixels in all.
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("step");
    QTest::newRow("fitted, across") << 1.0 << QPoint(7, 0);
    QTest::newRow("fitted, down and back") << 1.0 << QPoint(-3, 5);
    QTest::newRow("zoomed") << 1.7 << QPoint(5, 3);
}

// Each drag step repaints only around the element that moved: after the steps the window shows
// what a paint of the whole canvas shows, the element at its new place and nothing left behind.
void TestLabelCanvas::dragRepaintShowsTheChange()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, step);
    auto host = shownHost();
    QVERIFY(host);
    _LabelCanvas *canvas = host->canvas();
    canvas->setZoom(zoom);
    // repaint() paints at once, so the first picture already shows the new zoom.
    canvas->viewport()->repaint();
    const QImage before = shownViewport(canvas);
    const double x0 = host->layout.elements[1].x;
    QWidget *vp = canvas->viewport();
    QPoint at = anchorPoint(canvas, 1, Body);
    send(vp, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 6; ++i) {
        at += step;
        send(vp, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        // Each step has to be painted by itself, for a merged update could cover traces that
        // single steps leave behind.
        QCoreApplication::processEvents();
    }
    QVERIFY(host->layout.elements[1].x != x0 || step.x() == 0);
    // Taken before the full repaint below, which would wipe out whatever the partial ones did
    // wrong.
    const QImage stepped = shownViewport(canvas);
    QVERIFY(stepped != before);
    canvas->viewport()->repaint();
    QCOMPARE(stepped, shownViewport(canvas));
    // The label's background copied from what the canvas keeps equals one drawn afresh.
    _LabelCanvas::_drawBackgroundStraight = true;
    canvas->viewport()->repaint();
    // Set back before the comparison, because a failing QCOMPARE returns and would leave the
    // switch on for later cases.
    _LabelCanvas::_drawBackgroundStraight = false;
    QCOMPARE(stepped, shownViewport(canvas));
    // The release comes after the comparisons, so all the pictures show the same moment of the
    // drag.
    send(vp, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void TestLabelCanvas::contentFrameFollowsBorder_data()
{
    QTest::addColumn<bool>("border");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("alpha");
    // 0.87 * 255 = 221.85, so the alpha expected is 222.
    QTest::newRow("border") << true << 1.4 << qRound(0.87 * 255);
    QTest::newRow("no border") << false << 0.7 << 0x55;
}

void TestLabelCanvas::contentFrameFollowsBorder()
{
    QFETCH(bool, border);
    QFETCH(double, width);
    QFETCH(int, alpha);
    MyPaper paper;
    paper.border = border;
    paper.lableLeft = 2;
    paper.lableTop = 3;
    auto host = shownHost({}, paper);
    QVERIFY(host);
    const QGraphicsRectItem *frame = host->canvas()->contentFrame();
    QCOMPARE(frame->pen().widthF(), width);
    QCOMPARE(frame->pen().color().alpha(), alpha);
    // The corner is 2 and 3 mm in, at 5 pixels each: (10, 15). Of the 100 x 60 mm label, 97 x 56
    // mm remain inside the frame, which leaves 1 mm at the right and 1 mm at the bottom.
    QCOMPARE(frame->rect(), QRectF(10, 15, 97 * 5, 56 * 5));
    // The frame lets presses pass, so it cannot take them from what lies beneath it.
    QCOMPARE(frame->acceptedMouseButtons(), Qt::MouseButtons(Qt::NoButton));
    // The elements stand on the content area's corner.
    const _CanvasElement *v = host->canvas()->elementView(0);
    // The element's own 5 and 4 mm are counted from the frame's corner and not the label's: 10 +
    // 25 = 35 and 15 + 20 = 35.
    QCOMPARE(v->_bodyKey->scenePos(), QPointF(10 + 5 * 5, 15 + 4 * 5));
}

void TestLabelCanvas::samples_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sample");
    // Without a text of its own, the price falls back to a built-in caption.
    QTest::newRow("price without a caption") << int(LabelField::price) << QString() << QStringLiteral("قیمت: ۱۲۵٬۰۰۰");
    QTest::newRow("price with its caption")
        << int(LabelField::price) << QStringLiteral("بها") << QStringLiteral("بها: ۱۲۵٬۰۰۰");
    QTest::newRow("empty title") << int(LabelField::fixedTitle) << QString() << QStringLiteral("عنوان ثابت");
    QTest::newRow("title") << int(LabelField::fixedTitle) << QStringLiteral("فروشگاه") << QStringLiteral("فروشگاه");
    // The element's text serves as a caption or title only for some fields; the product name shows
    // its sample whatever the text says.
    QTest::newRow("name ignores its text")
        << int(LabelField::productName) << QStringLiteral("x") << QStringLiteral("نام نمونهٔ کالا");
    // The barcode keeps Latin digits, while the price and the date are written with Persian ones.
    QTest::newRow("barcode digits") << int(LabelField::barcodeText) << QString() << QStringLiteral("1234567890123");
    QTest::newRow("date") << int(LabelField::date) << QString() << QStringLiteral("۱۴۰۵/۰۶/۱۰");
}

void TestLabelCanvas::samples()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, sample);
    LabelTemplateElement e;
    e.field = LabelField(field);
    e.text = text;
    // Static, so the texts can be checked without a canvas or a window.
    QCOMPARE(_CanvasElement::_sample(e), sample);
}

// `at` is where the element at index 1 stands afterwards; it begins at (5, 15). A `selected` of -1
// means that nothing is selected.
void TestLabelCanvas::keys_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QPointF>("at");
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    // A plain arrow moves by 0.5 mm and Shift makes it 5.
    QTest::newRow("right") << 1 << int(Qt::Key_Right) << none << QStringLiteral("move 1 0.5 0") << QPointF(5.5, 15);
    QTest::newRow("up") << 1 << int(Qt::Key_Up) << none << QStringLiteral("move 1 0 -0.5") << QPointF(5, 14.5);
    QTest::newRow("shift left") << 1 << int(Qt::Key_Left) << shift << QStringLiteral("move 1 -5 0") << QPointF(0, 15);
    QTest::newRow("shift down") << 1 << int(Qt::Key_Down) << shift << QStringLiteral("move 1 0 5") << QPointF(5, 20);
    // Ctrl turns the arrows from moving to resizing, so the position stays at (5, 15).
    QTest::newRow("ctrl right grows") << 1 << int(Qt::Key_Right) << ctrl << QStringLiteral("resize 1 0.5 0")
                                      << QPointF(5, 15);
    QTest::newRow("ctrl up shrinks") << 1 << int(Qt::Key_Up) << ctrl << QStringLiteral("resize 1 0 -0.5")
                                     << QPointF(5, 15);
    QTest::newRow("tab") << 1 << int(Qt::Key_Tab) << none << QStringLiteral("select 2") << QPointF(5, 15);
    // Qt reports Shift and Tab together as Key_Backtab, so the row uses that key.
    QTest::newRow("shift tab") << 1 << int(Qt::Key_Backtab) << shift << QStringLiteral("select 0") << QPointF(5, 15);
    QTest::newRow("tab with nothing selected")
        << -1 << int(Qt::Key_Tab) << none << QStringLiteral("select 0") << QPointF(5, 15);
    // Index 4 is the last of the five elements. No call is made, and the key goes on to move the
    // focus out of the canvas.
    QTest::newRow("tab past the last lets go") << 4 << int(Qt::Key_Tab) << none << QString() << QPointF(5, 15);
    QTest::newRow("esc") << 1 << int(Qt::Key_Escape) << none << QStringLiteral("select -1") << QPointF(5, 15);
    QTest::newRow("esc with nothing selected") << -1 << int(Qt::Key_Escape) << none << QString() << QPointF(5, 15);
    // The removal shifts the later elements down by one, so index 1 now holds the former element
    // 2, which stands at (5, 28).
    QTest::newRow("delete") << 1 << int(Qt::Key_Delete) << none << QStringLiteral("remove 1") << QPointF(5, 28);
    QTest::newRow("arrow with nothing selected") << -1 << int(Qt::Key_Right) << none << QString() << QPointF(5, 15);
}

void TestLabelCanvas::keys()
{
    QFETCH(int, selected);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, calls);
    QFETCH(QPointF, at);
    auto host = shownHost();
    QVERIFY(host);
    // Gives the focus somewhere to go when Tab leaves the canvas. It is added to a host already on
    // screen, so it has to be shown explicitly.
    auto *after = new QLineEdit(host.get());
    after->show();
    _LabelCanvas *canvas = host->canvas();
    if (selected >= 0)
        host->selected = selected;
    host->redraw();
    canvas->setFocus();
    // Key handling depends on the focus, so a canvas that did not get it fails here and not at the
    // comparison of calls.
    QVERIFY(canvas->hasFocus());
    QTest::keyClick(canvas, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(callsText(host->calls), calls);
    QCOMPARE(QPointF(host->layout.elements[1].x, host->layout.elements[1].y), at);
    if (QTest::currentDataTag() == QByteArray("tab past the last lets go"))
        QVERIFY(!canvas->hasFocus());
    // The table has no column for the width, so this row is checked by its name: 30 + 0.5.
    if (QTest::currentDataTag() == QByteArray("ctrl right grows"))
        QCOMPARE(host->layout.elements[1].width, 30.5);
}

void TestLabelCanvas::zoom()
{
    auto host = shownHost();
    QVERIFY(host);
    _LabelCanvas *canvas = host->canvas();
    // Drags element 2 by ten viewport pixels and returns the horizontal millimetres reported. The
    // last call is read because the press may have recorded a selection before it.
    const auto dragTen = [&] {
        const QPoint from = anchorPoint(canvas, 2, Body);
        host->calls.clear();
        path(canvas, from, {from + QPoint(10, 0)});
        return host->calls.last().a;
    };
    QCOMPARE(dragTen(), 2.0);
    canvas->setFocus();
    // One step of the keyboard zoom is a factor of 1.25.
    QTest::keyClick(canvas, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(canvas->zoom(), 1.25);
    canvas->setZoom(2);
    // At zoom 2 a millimetre covers 10 viewport pixels, so the same drag is 1 mm instead of 2.
    QCOMPARE(dragTen(), 1.0);
    // The grid and the geometry stay as they are: zoom is the view's alone.
    QCOMPARE(canvas->pixelsPerMm(), 5.0);
    // The label is now 1000 pixels wide in a view of about 524, so it has to scroll.
    QVERIFY(canvas->horizontalScrollBar()->maximum() > 0);

    // Ctrl and the wheel zoom about the pointer: the point under it stays there.
    const QPoint pointer(100, 120);
    // The scene point under the pointer is noted before the wheel turns, to be compared with the
    // one found there afterwards.
    const QPointF under = canvas->mapToScene(pointer);
    // An angle of 120 is one notch of a common wheel and zooms by one step: 2 * 1.25 = 2.5.
    QWheelEvent wheel(QPointF(pointer), QPointF(canvas->viewport()->mapToGlobal(pointer)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas->viewport(), &wheel);
    QCOMPARE(canvas->zoom(), 2.5);
    // Scroll bars move in whole pixels, so the point may shift by a fraction of a scene pixel.
    QVERIFY(QLineF(canvas->mapToScene(pointer), under).length() < 1);

    // A value beyond the range is brought back to the maximum and not refused.
    canvas->setZoom(100);
    QCOMPARE(canvas->zoom(), _LabelCanvas::maxZoom);
    QTest::keyClick(canvas, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(canvas->zoom(), _LabelCanvas::maxZoom / 1.25);
    QTest::keyClick(canvas, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(canvas->zoom(), 1.0);
    // 1.0 is the lower end as well, so a further step down changes nothing.
    QTest::keyClick(canvas, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(canvas->zoom(), 1.0);
    QCOMPARE(dragTen(), 2.0);
}

void TestLabelCanvas::contextMenu()
{
    auto host = shownHost();
    QVERIFY(host);
    _LabelCanvas *canvas = host->canvas();
    const QPoint at = anchorPoint(canvas, 2, Body);
    // The event needs both positions: the one in the viewport finds the element, the global one is
    // in screen coordinates.
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, canvas->viewport()->mapToGlobal(at));
    QApplication::sendEvent(canvas->viewport(), &e);
    // Opening the menu on an element selects it first, so the actions and the handles refer to the
    // same one.
    QCOMPARE(callsText(host->calls), QStringLiteral("select 2"));
    // The event has returned while the menu is still there, so the menu does not block and can be
    // driven from here.
    auto *menu = canvas->findChild<QMenu *>(QStringLiteral("labelCanvasMenu"));
    QVERIFY(menu);
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    QCOMPARE(texts,
             (QStringList{QStringLiteral("مخفی کردن مورد"), QStringLiteral("چرخش"), QStringLiteral("حذف مورد")}));
    // Triggered directly and not clicked, which leaves the menu open for the two actions that
    // follow.
    menu->actions()[1]->trigger();
    menu->actions()[2]->trigger();
    // After the removal the element's place is gone: hiding through the open menu does nothing.
    menu->actions()[0]->trigger();
    // The hide action was triggered last and left no call. At index 2 there is now another
    // element, which must not be hidden in place of the removed one.
    QCOMPARE(callsText(host->calls), QStringLiteral("select 2; rotate 2 15; remove 2"));
    QCOMPARE(host->layout.elements.size(), 4);
    // Closed while the host still exists, so no popup stays open past the test.
    menu->close();
}

// As the test class is defined here and not in a header, its moc output is included below.
QTEST_MAIN(TestLabelCanvas)
#include "tst_label_canvas.moc"
