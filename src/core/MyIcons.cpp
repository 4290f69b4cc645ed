/*
 * Draws vector icons and hands them out as QIcon objects. Each shape is built from path helpers on
 * a 24 by 24 grid, and one shared paint routine maps that grid onto the target rectangle at
 * drawing time. The factory functions at the end put a kind, a colour and a size into an icon
 * engine, and when Qt asks the engine for a picture it calls the same paint routine. Four kinds
 * have path builders of their own; the others come from one large switch that sorts their parts
 * into stroked and filled paths.
 */
#include "MyIcons.h"

#include <QIconEngine>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

// Path coordinates below are in units of this grid, with y growing downwards. An icon painted 48
// pixels wide is scaled by 48 / 24 = 2, so changing this number would resize the shapes without
// moving their coordinates.
constexpr double kGrid = 24.0;
// Pen width in grid units, not pixels: the painter's scale applies to it too. At 18 pixels a line
// comes out 2.2 * 18 / 24 = 1.65 pixels wide. Gaps between parts are chosen with this width in
// mind, as each line reaches 1.1 units to either side.
constexpr double kStroke = 2.2;

// Keeps only the recipe of an icon (kind, colour, nominal size) and redraws it for each request,
// so it stays sharp at sizes other than the nominal one.
class PathIconEngine final : public QIconEngine
{
public:
    // The size is stored as given; falling back to a default size is the job of MyIcons::icon, so
    // a caller that builds the engine directly must pass a usable number.
    PathIconEngine(MyIcons::Kind kind, QColor color, int size) : m_kind(kind), m_color(color), m_size(size) { }

    // The icon state is ignored, so on and off look alike, and among the modes only Disabled
    // changes the picture.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_color;
        // Multiplying keeps a translucent colour in proportion: an alpha of 1.0 becomes 0.4 and
        // one of 0.5 becomes 0.2, where a fixed value could make a faint colour stronger.
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.4f);
        MyIcons::paint(m_kind, *painter, rect, c);
    }

    // Goes through the engine's own paint, so the pixmap gets the same fading for the disabled
    // mode as direct painting.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, and the icon covers only part of the area, so
        // without this the space around the lines would show leftover memory.
        img.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is turned into a pixmap; drawing
            // must be finished by then.
            QPainter p(&img);
            paint(&p, QRect(QPoint(0, 0), size), mode, state);
        }
        return QPixmap::fromImage(img);
    }

    // The requested size is granted unchanged, because paths can be scaled up as well as down.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    // Reports the one nominal size as a hint for Qt. It sets no limit on the sizes that can be
    // painted.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }

    // QIcon asks for a copy when a shared icon has to be detached. The new engine belongs to the
    // caller, and a field added to this class must be passed along here or copies will lose it.
    QIconEngine *clone() const override { return new PathIconEngine(m_kind, m_color, m_size); }

    // One text for all icons of this engine: it names the engine type and does not tell kinds or
    // colours apart, so it is no use as a cache key for a single icon.
    QString key() const override { return QStringLiteral("kestrova-path"); }

private:
    MyIcons::Kind m_kind;
    QColor m_color;
    // Used by availableSizes and clone only; drawing takes its measure from the rectangle it is
    // given.
    int m_size;
};

QPen strokePen(const QColor &color)
{
    QPen pen(color, kStroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The digit is 7 units high, with x as the column of its stem. For x = 7.5 and top = 3 the flag
// starts at (5, 5), rises to (7.5, 3) and the stem runs down to (7.5, 10).
void drawOne(QPainterPath &path, double x, double top)
{
    path.moveTo(x - 2.5, top + 2);
    path.lineTo(x, top);
    path.lineTo(x, top + 7);
}

// Takes the same x, top and height of 7 as drawOne, so the two digits can trade places in
// sortPath.
void drawNine(QPainterPath &path, double x, double top)
{
    // A loop on top and a stem that bends back at the foot.
    path.addEllipse(QPointF(x, top + 2.3), 2.3, 2.3);
    // This is the rightmost point of the loop, so the stem grows out of it without a step. With x
    // = 7.5 and top = 14 it runs from (9.8, 16.3) down to (9.8, 19) and bends to (5.7, 21).
    path.moveTo(x + 2.3, top + 2.3);
    path.lineTo(x + 2.3, top + 5);
    path.quadTo(x + 2.3, top + 7, x - 1.8, top + 7);
}

// Two digits stand on the left, at heights 3 to 10 and 14 to 21, and an arrow on the right.
// Ascending puts the 1 above the 9, descending the 9 above the 1.
QPainterPath sortPath(bool ascending)
{
    QPainterPath p;
    const double x = 7.5;
    if (ascending) {
        drawOne(p, x, 3);
        drawNine(p, x, 14);
    } else {
        drawNine(p, x, 3);
        drawOne(p, x, 14);
    }
    // The arrow points down in both variants: it shows the reading direction, and the order of the
    // digits alone tells the sorts apart.
    p.moveTo(17.5, 4);
    p.lineTo(17.5, 20);
    p.moveTo(14, 16.5);
    p.lineTo(17.5, 20);
    p.lineTo(21, 16.5);
    return p;
}

QPainterPath mandeHesabPath()
{
    QPainterPath p;
    const QRectF circle(3, 3, 18, 18);
    // Qt angles run counter-clockwise from three o'clock: the solid arc leaves out the upper
    // left quarter (90°..180°), which gets three short strokes instead.
    p.arcMoveTo(circle, 180);
    // Starting at nine o'clock and sweeping 270° counter-clockwise passes the bottom and the right
    // side and ends at the top.
    p.arcTo(circle, 180, 270);
    for (double start : {98.0, 123.0, 148.0}) {
        // arcTo first draws a straight line from the current position to the start of the arc.
        // Moving there beforehand keeps the strokes apart; they cover 98° to 112°, 123° to 137°
        // and 148° to 162°.
        p.arcMoveTo(circle, start);
        p.arcTo(circle, start, 14);
    }
    p.moveTo(9, 9);
    p.lineTo(15, 15);
    p.moveTo(15, 9);
    p.lineTo(9, 15);
    return p;
}

// Builds a disc with the check mark cut out of it, so whatever lies behind the icon shows through
// the mark. The result is meant to be filled without a pen, which is why it does not go through
// the stroked kinds.
QPainterPath tasviyePath()
{
    QPainterPath circle;
    circle.addEllipse(QPointF(12, 12), 10, 10);
    QPainterPath check;
    check.moveTo(7.5, 12.3);
    check.lineTo(10.5, 15.3);
    check.lineTo(16.8, 9);
    // Subtraction needs an area, and a polyline has none. The stroker turns the check into the
    // outline of a band 2.4 units wide, which can then be taken out of the disc.
    QPainterPathStroker stroker;
    stroker.setWidth(2.4);
    // Square caps add half the width, 1.2 units, at each end. The long arm then ends near (17.6,
    // 8.2), still well inside the disc of radius 10, so the mark stays a hole and does not cut
    // through the rim.
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    return circle.subtracted(stroker.createStroke(check));
}

// A kit glyph: lines stroked like the other icons, plus the parts that are filled (dots, star).
struct GlyphPaths
{
    // Drawn with the pen and no brush, so closed outlines stay hollow.
    QPainterPath stroke;
    // Drawn with the brush and no pen, after the strokes. QPainterPath fills by the odd-even rule
    // unless told otherwise, so overlapping shapes added here would leave a hole where they cross;
    // parts must stay apart.
    QPainterPath fill;
};

// Used for round marks in the filled path. The radius is exact because no pen is added around it,
// unlike circles in the stroked path, which grow by 1.1 units.
void dot(QPainterPath &path, double x, double y, double r = 1.3) { path.addEllipse(QPointF(x, y), r, r); }

// Adds a separate run of straight lines that is not connected to what the path held before. A
// closed shape repeats its first point at the end. An empty list adds nothing.
void polyline(QPainterPath &path, std::initializer_list<QPointF> points)
{
    bool first = true;
    for (const QPointF &pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
}

// Returns the paths for one kind in grid coordinates, with no colour or size involved. A kind that
// sets neither path draws nothing.
GlyphPaths glyphPaths(MyIcons::Kind kind)
{
    using K = MyIcons::Kind;
    GlyphPaths g;
    QPainterPath &s = g.stroke;
    // The switch has no default on purpose of coverage: a compiler that warns about unhandled
    // enumerators can point out a kind that was added without a shape. Such a kind would otherwise
    // come back with empty paths and be invisible.
    switch (kind) {
    case K::Check:
        polyline(s, {{5, 12.5}, {10, 17.5}, {19, 7}});
        break;
    case K::Close:
    // Both kinds share one cross, so an edit here changes both.
    case K::Clear:
        polyline(s, {{6, 6}, {18, 18}});
        polyline(s, {{18, 6}, {6, 18}});
        break;
    case K::More:
        // The dots are 7 units apart and larger than the default of 1.3, so they remain distinct
        // at small sizes.
        dot(g.fill, 12, 5, 1.7);
        dot(g.fill, 12, 12, 1.7);
        dot(g.fill, 12, 19, 1.7);
        break;
    case K::Calculator:
        s.addRoundedRect(QRectF(5, 2.5, 14, 19), 2, 2);
        s.addRect(QRectF(8, 5.5, 8, 4));
        // Two rows of three keys under the display, which ends at y = 9.5.
        for (double y : {13.5, 17.5})
            for (double x : {8.7, 12.0, 15.3})
                dot(g.fill, x, y, 1.1);
        break;
    case K::Help:
        s.addEllipse(QPointF(12, 12), 10, 10);
        s.moveTo(9.3, 9.5);
        // The first curve arches from the left end over to the right, the second leads back to the
        // middle. Control points pull a curve without being touched by it: with both at 6.3 the
        // arch rises only to about y = 7.1.
        s.cubicTo(9.3, 6.3, 14.7, 6.3, 14.7, 9.5);
        s.cubicTo(14.7, 11.6, 12, 11.8, 12, 14);
        // The stem's round cap reaches down to 15.1 and the dot begins at 16.1, which leaves one
        // unit between them.
        dot(g.fill, 12, 17.3, 1.2);
        break;
    // Cases that declare variables have braces of their own, since C++ does not let a later case
    // label jump past an initialised variable.
    case K::Refresh: {
        const QRectF ring(4.5, 4.5, 15, 15);
        s.arcMoveTo(ring, 40);
        // The arc runs from 40° to 330° and leaves a gap of 70° on the right. The corner of the
        // arrow head below sits by the 40° end, near (17.7, 7.2).
        s.arcTo(ring, 40, 290);
        polyline(s, {{18.2, 2.8}, {18.2, 7.3}, {13.7, 7.3}});
        break;
    }
    case K::WifiOff:
        // Each arc belongs to a circle around the dot at (12, 19.5) and covers 50° to 130°,
        // centred on straight up. The largest circle is wider than the grid, but this part of it
        // spans only about x = 3.6 to 20.4. The Wifi case repeats these numbers, so the two must
        // be changed together to match.
        for (double r : {4.0, 8.5, 13.0}) {
            const QRectF arc(12 - r, 19.5 - r, 2 * r, 2 * r);
            s.arcMoveTo(arc, 50);
            s.arcTo(arc, 50, 80);
        }
        dot(g.fill, 12, 19.5, 1.4);
        polyline(s, {{3, 3}, {21, 21}});
        break;
    case K::NoInternet:
        // Signal bars with a cross where the data mark would be.
        polyline(s, {{4, 20}, {4, 17}});
        // The bars share the base line y = 20 and grow by 4 units each: 3, 7 and 11.
        polyline(s, {{8.5, 20}, {8.5, 13}});
        polyline(s, {{13, 20}, {13, 9}});
        polyline(s, {{16, 3.5}, {21, 8.5}});
        polyline(s, {{21, 3.5}, {16, 8.5}});
        break;
    case K::Copy:
        s.addRoundedRect(QRectF(9, 9, 12, 12), 2, 2);
        // The rear sheet is left open and stops at 5.5, short of the front sheet's edge at 9, so
        // it seems to go on behind it without lines crossing.
        polyline(s, {{5.5, 15}, {3, 15}, {3, 3}, {15, 3}, {15, 5.5}});
        break;
    case K::ContentPasteOff:
        // The board with its clip on top, and the stroke through it.
        polyline(s, {{8, 4}, {5, 4}, {5, 21}, {19, 21}, {19, 4}, {16, 4}});
        // The clip fills the opening that the board's outline leaves between x = 8 and x = 16.
        s.addRoundedRect(QRectF(8.5, 2.5, 7, 3.5), 1, 1);
        polyline(s, {{3, 3}, {21, 21}});
        break;
    case K::Login:
        // The same door frame is used for SignOut. Here the arrow's tip at x = 15 points into the
        // door, there it points away from it.
        polyline(s, {{15, 3}, {20, 3}, {20, 21}, {15, 21}});
        polyline(s, {{10, 7}, {15, 12}, {10, 17}});
        polyline(s, {{3, 12}, {15, 12}});
        break;
    case K::Exit:
        polyline(s, {{9, 3}, {4, 3}, {4, 21}, {9, 21}});
        polyline(s, {{16, 7}, {21, 12}, {16, 17}});
        polyline(s, {{9, 12}, {21, 12}});
        break;
    case K::Badge:
        s.addRoundedRect(QRectF(2, 5, 20, 14), 2, 2);
        s.addEllipse(QPointF(8, 10.5), 2.2, 2.2);
        polyline(s, {{5, 15.5}, {11, 15.5}});
        polyline(s, {{14, 10}, {19, 10}});
        polyline(s, {{14, 14}, {19, 14}});
        break;
    case K::Info:
        s.addEllipse(QPointF(12, 12), 10, 10);
        // The stem starts at 11 so that its round cap stays clear of the dot above, which ends at
        // y = 9.
        polyline(s, {{12, 11}, {12, 16.5}});
        dot(g.fill, 12, 7.8, 1.2);
        break;
    case K::ArrowForward:
        // Forward in a right-to-left screen points left.
        polyline(s, {{15, 5}, {8, 12}, {15, 19}});
        break;
    case K::Star: {
        QPolygonF star;
        // Ten corners, 36° apart, alternate between the outer radius 10 and the inner radius 4.2,
        // which gives five points.
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2) ? 4.2 : 10.0;
            // Starting at -90° puts the first point at the top, because y grows downwards: i = 0
            // gives (12, 2.8).
            const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            // The centre lies at 12.8 instead of 12 because a five-pointed star reaches less far
            // down than up. Its lowest points are at about y = 20.9, so the whole figure spans 2.8
            // to 20.9 and looks centred.
            star << QPointF(12 + r * std::cos(a), 12.8 + r * std::sin(a));
        }
        g.fill.addPolygon(star);
        g.fill.closeSubpath();
        break;
    }
    case K::ArrowBack:
        // The exact mirror image of ArrowForward about x = 12, so a change to one needs the
        // mirrored change to the other.
        polyline(s, {{9, 5}, {16, 12}, {9, 19}});
        break;
    case K::Person:
        s.addEllipse(QPointF(12, 8), 4, 4);
        s.moveTo(4.5, 21);
        // With both control points at 13.5 the shoulders rise to about y = 15.4 and stay below the
        // head, which ends at 12.
        s.cubicTo(4.5, 13.5, 19.5, 13.5, 19.5, 21);
        break;
    case K::AddPerson:
        // The person stands at the right, the plus is on the left where the text begins.
        s.addEllipse(QPointF(14.5, 8), 3.8, 3.8);
        s.moveTo(7.5, 21);
        s.cubicTo(7.5, 14, 21.5, 14, 21.5, 21);
        polyline(s, {{2.5, 10}, {8.5, 10}});
        polyline(s, {{5.5, 7}, {5.5, 13}});
        break;
    case K::Lock:
        s.addRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        s.moveTo(8, 10.5);
        s.lineTo(8, 7.5);
        // The control points at 2.2 lie above the visible bow, whose top is at about y = 3.5. The
        // straight pieces before and after it end on the upper edge of the body at 10.5.
        s.cubicTo(8, 2.2, 16, 2.2, 16, 7.5);
        s.lineTo(16, 10.5);
        dot(g.fill, 12, 15.7, 1.3);
        break;
    case K::Eye:
    // The two kinds have the same eye and differ only in the slash, which keeps a show and hide
    // button from jumping when it switches.
    case K::EyeOff:
        s.moveTo(2, 12);
        // Each lid is one curve between the corners (2, 12) and (22, 12). The upper one peaks at y
        // = 7.25, halfway to its control point, and the lower one at 16.75.
        s.quadTo(12, 2.5, 22, 12);
        s.quadTo(12, 21.5, 2, 12);
        s.addEllipse(QPointF(12, 12), 3, 3);
        if (kind == K::EyeOff)
            polyline(s, {{4, 4}, {20, 20}});
        break;
    case K::Phone:
        s.addRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.2, 2.2);
        polyline(s, {{10.5, 5.5}, {13.5, 5.5}});
        dot(g.fill, 12, 18.2, 1.1);
        break;
    case K::Devices:
        // A screen with a phone standing before its right corner.
        polyline(s, {{15, 16}, {2.5, 16}, {2.5, 4}, {19.5, 4}, {19.5, 8}});
        polyline(s, {{5, 20}, {13, 20}});
        // The screen's outline is left open from (19.5, 8) to (15, 16), which makes room for the
        // phone.
        s.addRoundedRect(QRectF(16, 10, 6, 10.5), 1.2, 1.2);
        break;
    case K::Clock:
        s.addEllipse(QPointF(12, 12), 10, 10);
        polyline(s, {{12, 6.5}, {12, 12}, {15.5, 14}});
        break;
    case K::SignOut:
        // Leaving to the left of a door on the right.
        polyline(s, {{15, 3}, {20, 3}, {20, 21}, {15, 21}});
        polyline(s, {{8, 7}, {3, 12}, {8, 17}});
        polyline(s, {{3, 12}, {15, 12}});
        break;
    case K::AddPhoto:
        // A camera body with a plus at its upper left corner.
        polyline(s, {{13, 6}, {9.5, 6}, {8, 8}, {4, 8}, {4, 20}, {20, 20}, {20, 12}});
        s.addEllipse(QPointF(12, 14), 3.2, 3.2);
        // The camera outline stays open between (13, 6) and (20, 12), so the plus around (19, 5.5)
        // has space of its own.
        polyline(s, {{19, 2.5}, {19, 8.5}});
        polyline(s, {{16, 5.5}, {22, 5.5}});
        break;
    case K::Camera:
        polyline(s, {{8.5, 7}, {10, 4.5}, {14, 4.5}, {15.5, 7}});
        s.addRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        s.addEllipse(QPointF(12, 13.5), 3.6, 3.6);
        break;
    case K::Store:
        // A shop front: an awning over a door between two windows.
        polyline(s, {{3, 9}, {4.5, 4}, {19.5, 4}, {21, 9}, {3, 9}});
        polyline(s, {{4.5, 9}, {4.5, 20}, {19.5, 20}, {19.5, 9}});
        polyline(s, {{10, 20}, {10, 14}, {14, 14}, {14, 20}});
        break;
    case K::Edit:
        polyline(s, {{4, 20}, {4.5, 16}, {15.5, 5}, {19, 8.5}, {8, 19.5}, {4, 20}});
        polyline(s, {{13, 7.5}, {16.5, 11}});
        break;
    case K::Delete:
        polyline(s, {{4, 6.5}, {20, 6.5}});
        polyline(s, {{9.5, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {14.5, 6.5}});
        polyline(s, {{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}});
        polyline(s, {{10, 10}, {10, 17}});
        polyline(s, {{14, 10}, {14, 17}});
        break;
    case K::ListNumbered:
        polyline(s, {{10, 6}, {21, 6}});
        polyline(s, {{10, 12}, {21, 12}});
        polyline(s, {{10, 18}, {21, 18}});
        // The digits 1, 2 and 3 are drawn as small polylines, each beside its line. Using lines
        // instead of text keeps the icon free of fonts.
        polyline(s, {{4, 4.5}, {5.5, 3.5}, {5.5, 8.5}});
        polyline(s, {{3.5, 10.5}, {6.5, 10.5}, {3.5, 14}, {6.5, 14}});
        polyline(s, {{3.5, 16}, {6.5, 16}, {5, 18}, {6.5, 20}, {3.5, 20}});
        break;
    case K::Location:
        s.moveTo(12, 21.5);
        s.cubicTo(6, 15, 5, 12, 5, 9.5);
        // A negative sweep runs clockwise: from the left end at (5, 9.5), where the curve before
        // it stopped, over the top to (19, 9.5). A positive one would pass through the bottom and
        // cut the pin in two.
        s.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
        s.cubicTo(19, 12, 18, 15, 12, 21.5);
        s.addEllipse(QPointF(12, 9.5), 2.6, 2.6);
        break;
    case K::Add:
        polyline(s, {{12, 5}, {12, 19}});
        polyline(s, {{5, 12}, {19, 12}});
        break;
    case K::Box:
        polyline(s, {{12, 2.5}, {20.5, 7}, {20.5, 17}, {12, 21.5}, {3.5, 17}, {3.5, 7}, {12, 2.5}});
        // These lines meet at (12, 11.5) and turn the hexagon into a box with a lid and two sides.
        polyline(s, {{3.5, 7}, {12, 11.5}, {20.5, 7}});
        polyline(s, {{12, 11.5}, {12, 21.5}});
        break;
    case K::CompareArrows:
        // Two arrows the opposite ways, one over the other: goods moving between two places.
        polyline(s, {{4, 8}, {19, 8}});
        polyline(s, {{15.5, 4.5}, {19, 8}, {15.5, 11.5}});
        polyline(s, {{20, 16}, {5, 16}});
        polyline(s, {{8.5, 12.5}, {5, 16}, {8.5, 19.5}});
        break;
    case K::Cart:
        polyline(s, {{2.5, 4}, {5.5, 4}, {8, 15.5}, {18.5, 15.5}, {20.5, 7.5}, {6.5, 7.5}});
        dot(g.fill, 9.5, 19.5, 1.5);
        dot(g.fill, 17, 19.5, 1.5);
        break;
    case K::Bank:
        polyline(s, {{3, 9}, {12, 3.5}, {21, 9}, {3, 9}});
        // Four columns, 4 units apart and symmetric about x = 12, standing free between roof and
        // base.
        for (double x : {6.0, 10.0, 14.0, 18.0})
            polyline(s, {{x, 11}, {x, 17.5}});
        polyline(s, {{3, 20}, {21, 20}});
        break;
    case K::Expand:
        polyline(s, {{4, 9}, {4, 4}, {9, 4}});
        polyline(s, {{4, 4}, {9.5, 9.5}});
        polyline(s, {{15, 4}, {20, 4}, {20, 9}});
        polyline(s, {{20, 4}, {14.5, 9.5}});
        polyline(s, {{4, 15}, {4, 20}, {9, 20}});
        polyline(s, {{4, 20}, {9.5, 14.5}});
        polyline(s, {{15, 20}, {20, 20}, {20, 15}});
        polyline(s, {{20, 20}, {14.5, 14.5}});
        break;
    case K::Share:
        s.addEllipse(QPointF(18, 5.5), 2.6, 2.6);
        s.addEllipse(QPointF(6, 12), 2.6, 2.6);
        s.addEllipse(QPointF(18, 18.5), 2.6, 2.6);
        // The connecting lines begin and end on the rings, not at their centres: (8.3, 10.8) is
        // about 2.6 units from (6, 12), the radius of the ring. The rings are hollow, so a line to
        // the centre would show inside.
        polyline(s, {{8.3, 10.8}, {15.7, 6.7}});
        polyline(s, {{8.3, 13.2}, {15.7, 17.3}});
        break;
    case K::BrokenImage:
        polyline(s, {{3, 13}, {3, 3}, {21, 3}, {21, 10}});
        polyline(s, {{21, 14}, {21, 21}, {3, 21}, {3, 17}});
        polyline(s, {{3, 13}, {8, 9}, {12, 13}, {16, 10}, {21, 14}});
        polyline(s, {{3, 17}, {8, 13.5}, {12, 17}, {16, 14}, {21, 10}});
        break;
    case K::Rotate:
        s.arcMoveTo(QRectF(4, 4, 16, 16), 90);
        // Runs clockwise from the top through 300°, leaving the upper left open. The arrow head's
        // tip at (12, 4) is the start of this arc.
        s.arcTo(QRectF(4, 4, 16, 16), 90, -300);
        polyline(s, {{9, 1.5}, {12, 4}, {9, 6.5}});
        break;
    case K::Flip:
        polyline(s, {{12, 2.5}, {12, 21.5}});
        // The two triangles mirror each other about the axis at x = 12; moving a corner of one
        // means moving its partner to 24 - x.
        polyline(s, {{9, 5}, {3, 19}, {9, 19}, {9, 5}});
        polyline(s, {{15, 5}, {21, 19}, {15, 19}, {15, 5}});
        break;
    case K::Undo:
        polyline(s, {{8, 5}, {4, 9}, {8, 13}});
        s.moveTo(4, 9);
        s.lineTo(14, 9);
        s.cubicTo(21, 9, 21, 19, 14, 19);
        s.lineTo(9, 19);
        break;
    case K::Redo:
        // Undo mirrored about x = 12: each x of that case appears here as 24 - x, for example 4 as
        // 20 and 21 as 3.
        polyline(s, {{16, 5}, {20, 9}, {16, 13}});
        s.moveTo(20, 9);
        s.lineTo(10, 9);
        s.cubicTo(3, 9, 3, 19, 10, 19);
        s.lineTo(15, 19);
        break;
    case K::AspectRatio:
        s.addRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        polyline(s, {{6, 11}, {6, 8.5}, {9, 8.5}});
        polyline(s, {{18, 13}, {18, 15.5}, {15, 15.5}});
        break;
    case K::Folder:
        polyline(s, {{3, 19}, {3, 5}, {9, 5}, {11, 7.5}, {21, 7.5}, {21, 19}, {3, 19}});
        break;
    case K::Mail:
        s.addRoundedRect(QRectF(3, 5.5, 18, 13), 1.5, 1.5);
        polyline(s, {{3.5, 6.5}, {12, 13}, {20.5, 6.5}});
        break;
    case K::Save:
        polyline(s, {{4, 4}, {17, 4}, {20, 7}, {20, 20}, {4, 20}, {4, 4}});
        polyline(s, {{8, 4}, {8, 9}, {15, 9}, {15, 4}});
        s.addRect(QRectF(7.5, 13, 9, 7));
        break;
    case K::Minus:
        polyline(s, {{5, 12}, {19, 12}});
        break;
    case K::Backspace:
        // A key shape pointing left with a cross inside.
        polyline(s, {{8, 5}, {21, 5}, {21, 19}, {8, 19}, {2.5, 12}, {8, 5}});
        polyline(s, {{11, 9}, {17, 15}});
        polyline(s, {{17, 9}, {11, 15}});
        break;
    case K::Percent:
        polyline(s, {{18.5, 5}, {5.5, 19}});
        s.addEllipse(QPointF(7.5, 7.5), 2.6, 2.6);
        s.addEllipse(QPointF(16.5, 16.5), 2.6, 2.6);
        break;
    case K::BalanceScale:
        // A post on a foot, the beam across its top and a pan hanging from each end.
        polyline(s, {{12, 4.5}, {12, 20}});
        polyline(s, {{7.5, 20}, {16.5, 20}});
        polyline(s, {{4.5, 7}, {19.5, 7}});
        // Both pans come from one set of offsets around the end of the beam. For x = 4.5 the pan
        // spans 1.5 to 7.5 and sags to y = 15.5, half the way to its control point.
        for (double x : {4.5, 19.5}) {
            polyline(s, {{x - 2.8, 13.5}, {x, 7}, {x + 2.8, 13.5}});
            s.moveTo(x - 3, 13.5);
            s.quadTo(x, 17.5, x + 3, 13.5);
            s.closeSubpath();
        }
        dot(g.fill, 12, 4.2, 1.4);
        break;
    case K::LongReceipt: {
        // A tall slip torn in teeth at both ends, with its lines.
        QPolygonF slip;
        // Seven points, 14 / 6 units apart, alternate between 2 and 3.5 for the torn upper edge.
        for (int i = 0; i <= 6; ++i)
            slip << QPointF(5 + i * 14.0 / 6, (i % 2) ? 3.5 : 2);
        // The lower edge is walked from right to left, so the polygon goes round the slip. Running
        // left to right again would cross the sides over each other.
        for (int i = 6; i >= 0; --i)
            slip << QPointF(5 + i * 14.0 / 6, (i % 2) ? 20.5 : 22);
        // addPolygon leaves a polygon open, and in a stroked path the missing side would be
        // visible, so the first point is repeated.
        slip << slip.first();
        s.addPolygon(slip);
        for (double y : {8.0, 12.0, 16.0})
            polyline(s, {{8.5, y}, {15.5, y}});
        break;
    }
    case K::Wallet:
        s.addRoundedRect(QRectF(3, 6.5, 18, 13.5), 2, 2);
        polyline(s, {{5, 6.5}, {15.5, 3.2}, {16.8, 6.5}});
        // The clasp's right side falls on the wallet's right side at x = 21, so both are seen as
        // one line.
        s.addRoundedRect(QRectF(14.5, 10.5, 6.5, 5.5), 1.5, 1.5);
        dot(g.fill, 17, 13.25, 1.1);
        break;
    case K::BarChart:
        polyline(s, {{6, 20}, {6, 12}});
        polyline(s, {{12, 20}, {12, 4.5}});
        polyline(s, {{18, 20}, {18, 9}});
        break;
    case K::Payments:
        // A bill with a coin mark, a second bill showing behind its upper left corner.
        s.addRoundedRect(QRectF(6, 8, 15.5, 11), 1.5, 1.5);
        s.addEllipse(QPointF(13.75, 13.5), 2.6, 2.6);
        polyline(s, {{2.5, 15.5}, {2.5, 4.5}, {17.5, 4.5}});
        break;
    case K::SumSign:
        polyline(s, {{18, 5.5}, {18, 4}, {6, 4}, {12.5, 12}, {6, 20}, {18, 20}, {18, 18.5}});
        break;
    case K::PieChart: {
        // A disc with its first quarter drawn out of the rest.
        s.addEllipse(QPointF(11, 13), 8.5, 8.5);
        polyline(s, {{11, 4.5}, {11, 13}, {19.5, 13}});
        const QRectF slice(6, 2, 16, 16);
        s.moveTo(14, 2.8);
        // The slice is a quarter of a circle around (14, 10), that is 3 units right and 3 up from
        // the disc's centre at (11, 13). The arc goes clockwise from the top to the right, and the
        // lines after it lead through the centre back to the start.
        s.arcTo(slice, 90, -90);
        s.lineTo(14, 10);
        s.closeSubpath();
        break;
    }
    case K::Sparkle: {
        // A large and a small four-pointed star.
        auto star = [&g](double cx, double cy, double r) {
            QPolygonF p;
            for (int i = 0; i < 8; ++i) {
                const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 4;
                // Corners alternate between the full radius and 26 % of it, 45° apart. For r = 8.5
                // the inner ones lie at 2.21, which gives the thin points; a larger share makes
                // the star plumper.
                const double rr = (i % 2) ? r * 0.26 : r;
                p << QPointF(cx + rr * std::cos(a), cy + rr * std::sin(a));
            }
            g.fill.addPolygon(p);
            g.fill.closeSubpath();
        };
        star(10, 13.5, 8.5);
        star(18.5, 5.5, 4);
        break;
    }
    case K::Verified: {
        // A rosette with a check.
        QPolygonF rosette;
        // Counts to 24 inclusive: the last point is a full turn from the first and, being even,
        // has the same radius, so the outline closes. The 24 steps of 15° make twelve bumps.
        for (int i = 0; i <= 24; ++i) {
            const double a = i * std::numbers::pi / 12;
            const double r = (i % 2) ? 8.4 : 10.2;
            rosette << QPointF(12 + r * std::cos(a), 12 + r * std::sin(a));
        }
        s.addPolygon(rosette);
        polyline(s, {{8, 12.3}, {11, 15.2}, {16.3, 9.5}});
        break;
    }
    case K::ExpandMore:
        polyline(s, {{6, 9}, {12, 15}, {18, 9}});
        break;
    case K::ExpandLess:
        polyline(s, {{6, 15}, {12, 9}, {18, 15}});
        break;
    case K::Keyboard:
        s.addRoundedRect(QRectF(2, 6, 20, 12.5), 2, 2);
        for (double x : {6.0, 9.5, 13.0, 16.5})
            dot(g.fill, x, 10, 1.0);
        polyline(s, {{7, 14.5}, {17, 14.5}});
        break;
    case K::Sun:
        s.addEllipse(QPointF(12, 12), 4.2, 4.2);
        for (int i = 0; i < 8; ++i) {
            const double a = i * std::numbers::pi / 4;
            // The rays run from 7 to 9.5 units from the centre. With half a pen width added on
            // both sides, 0.6 units still separate them from the disc.
            polyline(s,
                     {{12 + 7 * std::cos(a), 12 + 7 * std::sin(a)}, {12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)}});
        }
        break;
    case K::Moon: {
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 8.5, 8.5);
        QPainterPath bite;
        bite.addEllipse(QPointF(16.5, 8), 7, 7);
        // Cutting a second circle out gives a crescent that is open to the upper right. The
        // difference is a plain area, so it needs no special fill rule.
        g.fill = disc.subtracted(bite);
        break;
    }
    case K::Heart:
        g.fill.moveTo(12, 20.5);
        // Two curves for the left half up to the notch at (12, 7.3), then two that mirror them
        // about x = 12 back to the tip.
        g.fill.cubicTo(3, 14.5, 1.5, 9.5, 4, 6.3);
        g.fill.cubicTo(6.5, 3.3, 10.5, 4, 12, 7.3);
        g.fill.cubicTo(13.5, 4, 17.5, 3.3, 20, 6.3);
        g.fill.cubicTo(22.5, 9.5, 21, 14.5, 12, 20.5);
        g.fill.closeSubpath();
        break;
    case K::SortArrows:
        polyline(s, {{8, 19}, {8, 5}});
        polyline(s, {{4.5, 8.5}, {8, 5}, {11.5, 8.5}});
        polyline(s, {{16, 5}, {16, 19}});
        polyline(s, {{12.5, 15.5}, {16, 19}, {19.5, 15.5}});
        break;
    case K::Filter:
        polyline(s, {{3.5, 5}, {20.5, 5}, {14, 12.5}, {14, 19.5}, {10, 17.5}, {10, 12.5}, {3.5, 5}});
        break;
    case K::GridView:
        for (double x : {4.0, 13.5})
            for (double y : {4.0, 13.5})
                s.addRoundedRect(QRectF(x, y, 6.5, 6.5), 1.2, 1.2);
        break;
    case K::ListView:
        for (double y : {6.0, 12.0, 18.0}) {
            polyline(s, {{4, y}, {15, y}});
            // The marks are at the right end of their lines, as a right-to-left list has them;
            // ListLines has them on the left.
            dot(g.fill, 19.5, y, 1.4);
        }
        break;
    case K::Pin:
        polyline(s, {{9, 3.5}, {15, 3.5}});
        polyline(s, {{10, 3.5}, {10, 9.5}, {6.5, 14}, {17.5, 14}, {14, 9.5}, {14, 3.5}});
        polyline(s, {{12, 14}, {12, 21}});
        break;
    case K::Settings: {
        // A toothed wheel around a hole.
        QPolygonF wheel;
        for (int i = 0; i < 32; ++i) {
            const double a = i * std::numbers::pi / 16;
            // Integer division groups the corners in pairs: i = 0 and 1 lie at 9.5, 2 and 3 at
            // 7.2, 4 and 5 at 9.5 again. Each pair at the larger radius is the flat top of a
            // tooth, and 32 corners give eight teeth.
            const double r = (i / 2) % 2 ? 7.2 : 9.5;
            wheel << QPointF(12 + r * std::cos(a + std::numbers::pi / 32),
                             12 + r * std::sin(a + std::numbers::pi / 32));
        }
        wheel << wheel.first();
        s.addPolygon(wheel);
        s.addEllipse(QPointF(12, 12), 3, 3);
        break;
    }
    case K::Group:
        s.addEllipse(QPointF(9, 8.5), 3.5, 3.5);
        s.moveTo(2.5, 20);
        s.cubicTo(2.5, 13.5, 15.5, 13.5, 15.5, 20);
        // The second figure is drawn only by its right-hand contours, so it appears to stand
        // behind the first and no lines cross.
        s.moveTo(15.5, 5.2);
        s.cubicTo(19.5, 5.2, 19.5, 11.8, 15.5, 11.8);
        s.moveTo(18, 14.2);
        s.cubicTo(20.5, 15, 21.5, 17, 21.5, 20);
        break;
    case K::Warning:
        polyline(s, {{12, 3}, {22, 20.5}, {2, 20.5}, {12, 3}});
        polyline(s, {{12, 9.5}, {12, 14.5}});
        dot(g.fill, 12, 17.5, 1.2);
        break;
    case K::PlayCircle: {
        s.addEllipse(QPointF(12, 12), 10, 10);
        QPolygonF play;
        // Pointing left, the way a right-to-left page runs.
        play << QPointF(14.5, 7.5) << QPointF(14.5, 16.5) << QPointF(7.8, 12) << QPointF(14.5, 7.5);
        g.fill.addPolygon(play);
        break;
    }
    case K::Support:
        s.moveTo(4, 17);
        s.lineTo(4, 12);
        s.cubicTo(4, 1.5, 20, 1.5, 20, 12);
        s.lineTo(20, 17);
        s.addRoundedRect(QRectF(2.5, 12, 4.5, 6.5), 1.5, 1.5);
        s.addRoundedRect(QRectF(17, 12, 4.5, 6.5), 1.5, 1.5);
        polyline(s, {{19.2, 18.5}, {19.2, 20}, {13.5, 21}});
        break;
    case K::Tag:
        polyline(s, {{3, 3}, {11.5, 3}, {21, 12.5}, {12.5, 21}, {3, 11.5}, {3, 3}});
        dot(g.fill, 7.8, 7.8, 1.5);
        break;
    case K::Menu:
        polyline(s, {{4, 7}, {20, 7}});
        polyline(s, {{4, 12}, {20, 12}});
        polyline(s, {{4, 17}, {20, 17}});
        break;
    case K::Bell:
        // A bell over its clapper.
        s.moveTo(5, 17.5);
        s.lineTo(6.5, 15.5);
        s.lineTo(6.5, 10.5);
        s.cubicTo(6.5, 7, 9, 4.5, 12, 4.5);
        s.cubicTo(15, 4.5, 17.5, 7, 17.5, 10.5);
        s.lineTo(17.5, 15.5);
        s.lineTo(19, 17.5);
        s.closeSubpath();
        polyline(s, {{10, 20.5}, {14, 20.5}});
        break;
    case K::Calendar:
        s.addRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        polyline(s, {{3.5, 9.5}, {20.5, 9.5}});
        polyline(s, {{8, 3}, {8, 6.5}});
        polyline(s, {{16, 3}, {16, 6.5}});
        dot(g.fill, 8, 13.5, 1.1);
        dot(g.fill, 12, 13.5, 1.1);
        dot(g.fill, 16, 13.5, 1.1);
        dot(g.fill, 8, 17, 1.1);
        dot(g.fill, 12, 17, 1.1);
        break;
    case K::Cloud:
    case K::CloudDone:
    // All three kinds share the outline, so the cloud stays still while the sign inside it
    // changes.
    case K::CloudSync: {
        // A cloud; a tick inside it, or two arrows chasing each other round.
        s.moveTo(7, 19);
        s.cubicTo(3.5, 19, 2, 16.5, 2, 14.5);
        s.cubicTo(2, 12, 4, 10, 6.5, 10);
        s.cubicTo(7.5, 6.5, 10, 5, 13, 5);
        s.cubicTo(16.5, 5, 19, 7.5, 19.2, 10.5);
        s.cubicTo(21, 11, 22.5, 12.8, 22.5, 15);
        s.cubicTo(22.5, 17.2, 20.8, 19, 18.5, 19);
        s.closeSubpath();
        if (kind == K::CloudDone) {
            polyline(s, {{8.5, 13}, {11, 15.5}, {16, 10.5}});
        } else if (kind == K::CloudSync) {
            s.moveTo(15.5, 12);
            // The two arcs lie on one circle around (12.5, 13) and cover 10° to 160° and 190° to
            // 340°. They are half a turn apart and leave two gaps of 30° for the arrow heads.
            s.arcTo(QRectF(9, 9.5, 7, 7), 10, 150);
            polyline(s, {{8.6, 10.8}, {9.3, 13}, {11.3, 12.2}});
            s.moveTo(9.5, 14.5);
            s.arcTo(QRectF(9, 9.5, 7, 7), 190, 150);
            polyline(s, {{16.4, 15.2}, {15.7, 13}, {13.7, 13.8}});
        }
        break;
    }
    case K::DashboardCustomize:
    case K::DashboardCustomizeFilled: {
        // Three panes and a plus in the fourth corner.
        QPainterPath &panes = kind == K::DashboardCustomizeFilled ? g.fill : s;
        panes.addRoundedRect(QRectF(3.5, 3.5, 7.5, 7.5), 1.2, 1.2);
        panes.addRoundedRect(QRectF(13, 3.5, 7.5, 7.5), 1.2, 1.2);
        panes.addRoundedRect(QRectF(3.5, 13, 7.5, 7.5), 1.2, 1.2);
        // The plus is centred on (16.75, 16.75), the middle of the place a fourth pane would take.
        polyline(s, {{16.75, 13}, {16.75, 20.5}});
        polyline(s, {{13, 16.75}, {20.5, 16.75}});
        break;
    }
    case K::PeopleFilled:
        // The two figures of People, solid.
        g.fill.addEllipse(QPointF(9, 8), 3.8, 3.8);
        g.fill.moveTo(2, 20.5);
        g.fill.cubicTo(2, 15.2, 5.2, 13, 9, 13);
        g.fill.cubicTo(12.8, 13, 16, 15.2, 16, 20.5);
        g.fill.closeSubpath();
        g.fill.addEllipse(QPointF(16.5, 7.5), 3, 3);
        g.fill.moveTo(16.8, 12);
        // The left contour of the rear figure keeps clear of the front one, by 1.2 units at the
        // foot. Both are filled in one colour, so without this gap they would melt into a single
        // shape.
        g.fill.cubicTo(19.8, 12.2, 22, 14.6, 22, 20.5);
        g.fill.lineTo(17.2, 20.5);
        g.fill.cubicTo(17.2, 16.8, 16.2, 14.2, 14.6, 12.8);
        g.fill.closeSubpath();
        break;
    case K::StoreFilled: {
        // The shop front of Store, solid, with the door left open.
        g.fill.addPolygon(QPolygonF{{2.5, 9.5}, {4.2, 3.5}, {19.8, 3.5}, {21.5, 9.5}, {2.5, 9.5}});
        g.fill.closeSubpath();
        QPainterPath front;
        front.addRect(QRectF(4, 10.5, 16, 10));
        QPainterPath door;
        door.addRect(QRectF(10, 14, 4, 6.5));
        // The door ends on the same line as the front, y = 20.5, so the opening goes down to the
        // ground.
        g.fill.addPath(front.subtracted(door));
        break;
    }
    case K::Dashboard:
        // Four panes of unequal height.
        s.addRoundedRect(QRectF(3.5, 3.5, 7.5, 9.5), 1.2, 1.2);
        s.addRoundedRect(QRectF(13, 3.5, 7.5, 5.5), 1.2, 1.2);
        s.addRoundedRect(QRectF(3.5, 15, 7.5, 5.5), 1.2, 1.2);
        s.addRoundedRect(QRectF(13, 11, 7.5, 9.5), 1.2, 1.2);
        break;
    case K::ListLines:
        dot(g.fill, 5, 7, 1.3);
        dot(g.fill, 5, 12, 1.3);
        dot(g.fill, 5, 17, 1.3);
        polyline(s, {{9, 7}, {20, 7}});
        polyline(s, {{9, 12}, {20, 12}});
        polyline(s, {{9, 17}, {20, 17}});
        break;
    case K::People:
        s.addEllipse(QPointF(9, 8), 3.3, 3.3);
        s.moveTo(2.5, 20);
        s.cubicTo(2.5, 15.5, 5.5, 13.5, 9, 13.5);
        s.cubicTo(12.5, 13.5, 15.5, 15.5, 15.5, 20);
        s.addEllipse(QPointF(16.5, 7.5), 2.6, 2.6);
        s.moveTo(17, 12.5);
        s.cubicTo(19.5, 12.8, 21.5, 14.8, 21.5, 18.5);
        break;
    case K::ArrowUp:
        polyline(s, {{12, 20}, {12, 4.5}});
        polyline(s, {{5.5, 11}, {12, 4.5}, {18.5, 11}});
        break;
    case K::ArrowDown:
        polyline(s, {{12, 4}, {12, 19.5}});
        polyline(s, {{5.5, 13}, {12, 19.5}, {18.5, 13}});
        break;
    case K::ShoppingBag:
        polyline(s, {{5, 8}, {19, 8}, {20, 21}, {4, 21}, {5, 8}});
        s.moveTo(8.5, 10.5);
        s.lineTo(8.5, 6.5);
        s.cubicTo(8.5, 2.2, 15.5, 2.2, 15.5, 6.5);
        s.lineTo(15.5, 10.5);
        break;
    case K::CreditCard:
        s.addRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        polyline(s, {{2.5, 9.5}, {21.5, 9.5}});
        polyline(s, {{5.5, 15.5}, {10, 15.5}});
        break;
    case K::Cheque:
        // A slip with the amount box and the signature line.
        s.addRoundedRect(QRectF(2.5, 6, 19, 12), 1.5, 1.5);
        s.addRect(QRectF(14.5, 8.5, 4.5, 3));
        polyline(s, {{5, 10}, {11, 10}});
        polyline(s, {{5, 15}, {8, 13.5}, {10, 15}, {12.5, 13.8}, {19, 15}});
        break;
    case K::OpenInNew:
        polyline(s, {{11, 4}, {4, 4}, {4, 20}, {20, 20}, {20, 13}});
        polyline(s, {{14, 4}, {20, 4}, {20, 10}});
        polyline(s, {{20, 4}, {11, 13}});
        break;
    case K::Download:
        polyline(s, {{12, 3.5}, {12, 15}});
        polyline(s, {{7, 10.5}, {12, 15.5}, {17, 10.5}});
        polyline(s, {{4, 16.5}, {4, 20}, {20, 20}, {20, 16.5}});
        break;
    case K::Search:
        s.addEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        // The handle starts just outside the ring, whose lower right edge lies at about (15.1,
        // 15.1). ZoomIn uses the same ring and handle.
        polyline(s, {{15.3, 15.3}, {20.5, 20.5}});
        break;
    case K::PinFilled: {
        // The pin's head filled, over its needle.
        QPolygonF head{{9, 3.5}, {15, 3.5}, {14, 4.5}, {14, 9.5}, {17.5, 14}, {6.5, 14}, {10, 9.5}, {10, 4.5}};
        g.fill.addPolygon(head);
        g.fill.closeSubpath();
        // The needle stays a stroke, as a line in the filled path would have no area and
        // disappear.
        polyline(s, {{12, 14}, {12, 21}});
        break;
    }
    case K::Cake:
        // A cake with three candles.
        s.addRoundedRect(QRectF(4, 12, 16, 8.5), 1.5, 1.5);
        polyline(s, {{4, 15.5}, {8, 17}, {12, 15.5}, {16, 17}, {20, 15.5}});
        for (double x : {8.0, 12.0, 16.0}) {
            polyline(s, {{x, 9}, {x, 12}});
            dot(g.fill, x, 6.5, 1.2);
        }
        break;
    case K::Palette:
        // A palette with its thumb hole low on the right and three paint dots.
        s.moveTo(12, 3.5);
        s.cubicTo(6.5, 3.5, 3, 7.5, 3, 12);
        s.cubicTo(3, 17, 7, 20.5, 11.5, 20.5);
        s.cubicTo(13.5, 20.5, 13.5, 18, 13, 17);
        s.cubicTo(12.3, 15.5, 13.5, 14.5, 15, 14.5);
        s.lineTo(17, 14.5);
        s.cubicTo(19.5, 14.5, 21, 13, 21, 11);
        s.cubicTo(21, 6.5, 17, 3.5, 12, 3.5);
        s.closeSubpath();
        dot(g.fill, 7.5, 11, 1.4);
        dot(g.fill, 10, 7.3, 1.4);
        dot(g.fill, 14.5, 7.3, 1.4);
        break;
    case K::SearchOff:
        s.addEllipse(QPointF(10, 10), 6, 6);
        polyline(s, {{14.5, 14.5}, {20, 20}});
        polyline(s, {{3, 3}, {21, 21}});
        break;
    case K::Print:
        // A printer: the paper going in on top, the body, the printed sheet below.
        polyline(s, {{7, 8}, {7, 3.5}, {17, 3.5}, {17, 8}});
        // The body's lower edge is open between x = 7 and x = 17, exactly where the printed sheet
        // stands.
        polyline(s, {{7, 17}, {4, 17}, {4, 8}, {20, 8}, {20, 17}, {17, 17}});
        s.addRect(QRectF(7, 13.5, 10, 7));
        dot(g.fill, 16.8, 10.8, 1);
        break;
    case K::Sms:
        // A speech bubble with three dots.
        polyline(s, {{4, 4}, {20, 4}, {20, 16}, {9, 16}, {4, 20.5}, {4, 4}});
        for (double x : {8.0, 12.0, 16.0})
            dot(g.fill, x, 10, 1.2);
        break;
    case K::Build:
        // A spanner lying across.
        s.moveTo(14.5, 3.5);
        s.cubicTo(11.5, 3.5, 9.5, 6.5, 10.6, 9.4);
        s.lineTo(3.8, 16.2);
        s.cubicTo(2.9, 17.1, 2.9, 18.6, 3.8, 19.5);
        s.lineTo(4.5, 20.2);
        s.cubicTo(5.4, 21.1, 6.9, 21.1, 7.8, 20.2);
        s.lineTo(14.6, 13.4);
        s.cubicTo(17.5, 14.5, 20.5, 12.5, 20.5, 9.5);
        s.lineTo(17.5, 12);
        s.lineTo(14.5, 11.5);
        s.lineTo(12, 9.5);
        s.lineTo(12.5, 6.5);
        s.closeSubpath();
        break;
    case K::MyLocation:
        // A ring with a dot, crossed by four short ticks.
        s.addEllipse(QPointF(12, 12), 7, 7);
        dot(g.fill, 12, 12, 3);
        // Each tick ends on the ring, which has radius 7 and so meets the axes at 5 and 19.
        polyline(s, {{12, 1.5}, {12, 5}});
        polyline(s, {{12, 19}, {12, 22.5}});
        polyline(s, {{1.5, 12}, {5, 12}});
        polyline(s, {{19, 12}, {22.5, 12}});
        break;
    case K::CenterFocus:
        // Four corners of a frame round a dot.
        polyline(s, {{3.5, 8.5}, {3.5, 3.5}, {8.5, 3.5}});
        polyline(s, {{15.5, 3.5}, {20.5, 3.5}, {20.5, 8.5}});
        polyline(s, {{20.5, 15.5}, {20.5, 20.5}, {15.5, 20.5}});
        polyline(s, {{8.5, 20.5}, {3.5, 20.5}, {3.5, 15.5}});
        dot(g.fill, 12, 12, 3);
        break;
    case K::Map:
        // A map folded in three.
        polyline(s, {{3, 6}, {9, 3.5}, {15, 6}, {21, 3.5}, {21, 18}, {15, 20.5}, {9, 18}, {3, 20.5}, {3, 6}});
        polyline(s, {{9, 3.5}, {9, 18}});
        polyline(s, {{15, 6}, {15, 20.5}});
        break;
    case K::Brush:
        // A brush held slanting over its stroke.
        polyline(s, {{20.5, 3.5}, {11.5, 12.5}});
        s.moveTo(11.5, 12.5);
        s.cubicTo(8, 11, 5.5, 13.5, 6, 16.5);
        s.cubicTo(6.2, 18.5, 4.8, 19.8, 3.5, 20.5);
        s.cubicTo(8.5, 21.5, 13, 19, 11.5, 12.5);
        break;
    case K::TextFields:
        polyline(s, {{4, 6}, {4, 4}, {20, 4}, {20, 6}});
        polyline(s, {{12, 4}, {12, 20}});
        polyline(s, {{9, 20}, {15, 20}});
        break;
    case K::Crop:
        polyline(s, {{6.5, 2.5}, {6.5, 17.5}, {21.5, 17.5}});
        polyline(s, {{2.5, 6.5}, {17.5, 6.5}, {17.5, 21.5}});
        break;
    case K::Tune:
        // Three sliders with their knobs.
        for (double y : {6.0, 12.0, 18.0})
            polyline(s, {{3.5, y}, {20.5, y}});
        dot(g.fill, 15, 6, 2.3);
        dot(g.fill, 8, 12, 2.3);
        dot(g.fill, 13, 18, 2.3);
        break;
    case K::PhotoFilter:
        // Three overlapping circles.
        s.addEllipse(QPointF(12, 8.5), 5, 5);
        s.addEllipse(QPointF(8.5, 15), 5, 5);
        s.addEllipse(QPointF(15.5, 15), 5, 5);
        break;
    case K::BlurOn:
        // A drop of water.
        s.moveTo(12, 3);
        // The first control point equals the start, and in the last curve the final one equals the
        // end. That lets both sides leave the top in a slanting line and gives the drop its sharp
        // tip.
        s.cubicTo(12, 3, 5.5, 10.5, 5.5, 14.5);
        s.cubicTo(5.5, 18.5, 8.5, 21, 12, 21);
        s.cubicTo(15.5, 21, 18.5, 18.5, 18.5, 14.5);
        s.cubicTo(18.5, 10.5, 12, 3, 12, 3);
        break;
    case K::Emoji:
        s.addEllipse(QPointF(12, 12), 9, 9);
        dot(g.fill, 9, 10, 1.3);
        dot(g.fill, 15, 10, 1.3);
        s.moveTo(8, 14.5);
        s.cubicTo(9.5, 17.5, 14.5, 17.5, 16, 14.5);
        break;
    case K::ZoomIn:
        s.addEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        polyline(s, {{15.3, 15.3}, {20.5, 20.5}});
        polyline(s, {{7.5, 10.5}, {13.5, 10.5}});
        polyline(s, {{10.5, 7.5}, {10.5, 13.5}});
        break;
    case K::ArrowDiagonal:
        polyline(s, {{4.5, 19.5}, {19.5, 4.5}});
        polyline(s, {{11, 4.5}, {19.5, 4.5}, {19.5, 13}});
        break;
    case K::LineDiagonal:
        polyline(s, {{4.5, 19.5}, {19.5, 4.5}});
        break;
    case K::Rectangle:
        s.addRect(QRectF(3.5, 5.5, 17, 13));
        break;
    case K::Circle:
        s.addEllipse(QPointF(12, 12), 8.5, 8.5);
        break;
    case K::DashedLine:
        // The dashes are real lines, 4 units long and 7 apart, not a pen pattern. The round caps
        // take 2.2 of the 3 units between them, so 0.8 remains visible.
        for (double x : {3.0, 10.0, 17.0})
            polyline(s, {{x, 12}, {x + 4, 12}});
        break;
    case K::DashDotLine:
        polyline(s, {{2.5, 12}, {8, 12}});
        dot(g.fill, 12, 12, 1.3);
        polyline(s, {{16, 12}, {21.5, 12}});
        break;
    case K::Hexagon:
        polyline(s, {{7.5, 4}, {16.5, 4}, {21, 12}, {16.5, 20}, {7.5, 20}, {3, 12}, {7.5, 4}});
        break;
    case K::Polygon:
        polyline(s, {{12, 3.5}, {20.5, 9.5}, {17.5, 20}, {6.5, 20}, {3.5, 9.5}, {12, 3.5}});
        break;
    case K::Pixelate:
        // Fills the cells whose row and column add up to an even number: the four corners and the
        // middle. Three cells of 5.67 make 17.01, which fits the frame of 17.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if ((r + c) % 2 == 0)
                    g.fill.addRect(QRectF(3.5 + c * 5.67, 3.5 + r * 5.67, 5.67, 5.67));
        s.addRect(QRectF(3.5, 3.5, 17, 17));
        break;
    case K::Eraser:
        polyline(s, {{8, 20}, {3.5, 15.5}, {14, 5}, {20.5, 11.5}, {12, 20}, {8, 20}});
        polyline(s, {{8.5, 10.5}, {15, 17}});
        polyline(s, {{12, 20}, {20.5, 20}});
        break;
    case K::AlignText:
        // The lines all end at x = 20.5 and differ at the left, the look of right-aligned text.
        polyline(s, {{3.5, 5}, {20.5, 5}});
        polyline(s, {{8, 10}, {20.5, 10}});
        polyline(s, {{3.5, 15}, {20.5, 15}});
        polyline(s, {{8, 20}, {20.5, 20}});
        break;
    case K::FormatSize:
        polyline(s, {{3, 7}, {3, 5}, {14, 5}, {14, 7}});
        polyline(s, {{8.5, 5}, {8.5, 19}});
        polyline(s, {{13, 12}, {21, 12}});
        polyline(s, {{17, 12}, {17, 19}});
        break;
    case K::TextBackground:
        s.addRoundedRect(QRectF(3, 4, 18, 16), 3, 3);
        polyline(s, {{8, 9}, {16, 9}});
        polyline(s, {{12, 9}, {12, 16}});
        break;
    case K::Opacity:
        s.addEllipse(QPointF(12, 12), 8.5, 8.5);
        g.fill.moveTo(12, 3.5);
        // From the top, 180° counter-clockwise go round the left side to the bottom, and closing
        // draws the straight line back up. The rectangle describes the same circle as the outline,
        // so the filled half fits it.
        g.fill.arcTo(QRectF(3.5, 3.5, 17, 17), 90, 180);
        g.fill.closeSubpath();
        break;
    case K::FreeArrowStart:
    case K::FreeArrowEnd:
    case K::FreeArrowBoth: {
        // A wave from the lower left to the upper right, with its head at the chosen ends.
        s.moveTo(4.5, 18.5);
        s.cubicTo(9, 8, 15, 17, 19.5, 5.5);
        // Each test excludes the one kind without that head, so FreeArrowBoth passes both tests
        // and gets two heads.
        if (kind != K::FreeArrowEnd)
            polyline(s, {{4, 12}, {4.5, 18.5}, {10.5, 18}});
        if (kind != K::FreeArrowStart)
            polyline(s, {{13.5, 6.5}, {19.5, 5.5}, {20, 11.5}});
        break;
    }
    case K::Triangle:
        polyline(s, {{12, 4}, {20.5, 19.5}, {3.5, 19.5}, {12, 4}});
        break;
    case K::LineWeight:
        polyline(s, {{3.5, 5}, {20.5, 5}});
        // All strokes share one pen width, so the thicker lines have to be filled rectangles, 2.5
        // and 5 units high.
        g.fill.addRect(QRectF(3.5, 9, 17, 2.5));
        g.fill.addRect(QRectF(3.5, 15, 17, 5));
        break;
    case K::Link:
        // A corner radius of 4 is half the height of 8, which turns the ends into half circles.
        // The links overlap by one unit, from 11.5 to 12.5.
        s.addRoundedRect(QRectF(2.5, 8, 10, 8), 4, 4);
        s.addRoundedRect(QRectF(11.5, 8, 10, 8), 4, 4);
        break;
    case K::Pause:
        g.fill.addRoundedRect(QRectF(6.5, 5, 3.5, 14), 1, 1);
        g.fill.addRoundedRect(QRectF(14, 5, 3.5, 14), 1, 1);
        break;
    case K::Barcode:
        // Bars of unequal width between two corner marks.
        polyline(s, {{3.5, 8}, {3.5, 4.5}, {7, 4.5}});
        polyline(s, {{17, 4.5}, {20.5, 4.5}, {20.5, 8}});
        polyline(s, {{3.5, 16}, {3.5, 19.5}, {7, 19.5}});
        polyline(s, {{17, 19.5}, {20.5, 19.5}, {20.5, 16}});
        g.fill.addRect(QRectF(6.5, 8, 1.5, 8));
        g.fill.addRect(QRectF(9.5, 8, 2.5, 8));
        g.fill.addRect(QRectF(13.5, 8, 1, 8));
        g.fill.addRect(QRectF(16, 8, 1.5, 8));
        break;
    case K::Bluetooth:
    case K::BluetoothSearch: {
        // The rune: a vertical stroke with two arrow heads to the right, crossed back.
        const double shift = kind == K::BluetoothSearch ? -3 : 0;
        // One continuous line draws the whole rune, so the order of the points matters: across and
        // down, to the foot, up the stem, then back across.
        polyline(s, {{7 + shift, 7.5},
                     {17 + shift, 16.5},
                     {12 + shift, 21},
                     {12 + shift, 3},
                     {17 + shift, 7.5},
                     {7 + shift, 16.5}});
        if (kind == K::BluetoothSearch) {
            // Waves going out on the right.
            for (double r : {3.0, 6.0}) {
                const QRectF arc(16 - r, 12 - r, 2 * r, 2 * r);
                s.arcMoveTo(arc, -50);
                s.arcTo(arc, -50, 100);
            }
        }
        break;
    }
    case K::Usb:
        // A plug: the trunk with a round end, a square branch and an arrow head.
        polyline(s, {{12, 5}, {12, 19}});
        polyline(s, {{9.5, 6.5}, {12, 3}, {14.5, 6.5}});
        polyline(s, {{12, 14}, {7, 11}, {7, 8.5}});
        polyline(s, {{12, 12}, {17, 9}, {17, 7.5}});
        s.addRect(QRectF(15.6, 5.6, 2.8, 2.8));
        dot(g.fill, 7, 7.6, 1.4);
        dot(g.fill, 12, 19.5, 2.2);
        break;
    case K::Wifi:
        for (double r : {4.0, 8.5, 13.0}) {
            const QRectF arc(12 - r, 19.5 - r, 2 * r, 2 * r);
            s.arcMoveTo(arc, 50);
            s.arcTo(arc, 50, 80);
        }
        dot(g.fill, 12, 19.5, 1.4);
        break;
    case K::History: {
        // A clock face whose ring turns back into an arrow at the upper left.
        const QRectF ring(3, 3, 18, 18);
        s.arcMoveTo(ring, 160);
        // Clockwise from 160° through 320°, which leaves a gap of 40° at the left, centred on nine
        // o'clock. The arrow head stands at the upper end of that gap.
        s.arcTo(ring, 160, -320);
        polyline(s, {{2, 8}, {3.6, 11.2}, {6.8, 9.6}});
        polyline(s, {{12, 7.5}, {12, 12}, {15, 14}});
        break;
    }
    case K::Chat:
        // The bubble's round outline ends in a short tail at the lower left.
        s.moveTo(6.2, 18.6);
        // Clockwise from the lower left over the top to just left of the bottom. The remaining 42°
        // are the mouth of the tail, which the line to (3.5, 21) and the closing line complete.
        s.arcTo(QRectF(3.5, 3, 17.5, 17.5), 222, -318);
        s.lineTo(3.5, 21);
        s.closeSubpath();
        // The handset: earpiece at the upper left, mouthpiece at the lower right, a curved grip.
        g.fill.addRoundedRect(QRectF(8.2, 7.2, 2.6, 3.4), 1, 1);
        g.fill.addRoundedRect(QRectF(13.4, 12.4, 3.4, 2.6), 1, 1);
        s.moveTo(9.5, 10.2);
        s.quadTo(10.3, 13.2, 13.8, 13.7);
        break;
    // These four are listed only to keep the switch complete. MyIcons::paint draws them from their
    // own path functions and does not call this one for them.
    case K::MandeHesab:
    case K::Tasviye:
    case K::Sort19:
    case K::Sort91:
        break;
    }
    return g;
}

} // namespace

// Gives the nominal size in pixels for icons created without a positive size of their own. A new
// kind gets 18 unless it is listed here.
int MyIcons::defaultSize(Kind kind)
{
    switch (kind) {
    case Kind::MandeHesab:
        return 14;
    case Kind::Tasviye:
    case Kind::Sort19:
    case Kind::Sort91:
        return 16;
    default:
        return 18;
    }
}

// Can also be called directly, without a QIcon, on a painter that is already active. The grid is
// stretched to the rectangle in each direction separately, so a rectangle that is not square
// distorts the icon and its line widths.
void MyIcons::paint(Kind kind, QPainter &painter, const QRectF &rect, const QColor &color)
{
    // Pen, brush, render hint and transformation are all changed below. This and the restore at
    // the end hand the painter back as it came, so no return may be added between them.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // Has to follow the translation, or the offset would be scaled as well. For a rectangle at
    // (10, 20) of 48 by 48, grid point (12, 12) lands on (34, 44).
    painter.scale(rect.width() / kGrid, rect.height() / kGrid);
    switch (kind) {
    case Kind::Tasviye:
        // A pen would run along the edge of the cut-out too and make the check mark narrower.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(tasviyePath());
        break;
    case Kind::MandeHesab:
        painter.setPen(strokePen(color));
        // Without this, a brush left over from the caller would fill the area inside the open
        // arcs, as Qt closes paths for filling.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mandeHesabPath());
        break;
    case Kind::Sort19:
    case Kind::Sort91:
        painter.setPen(strokePen(color));
        painter.setBrush(Qt::NoBrush);
        // Sort19 asks for the ascending picture, with the 1 on top; Sort91 reaches the same call
        // with false.
        painter.drawPath(sortPath(kind == Kind::Sort19));
        break;
    default: {
        // The paths are built anew for each painting and nothing is cached. An ordinary new kind
        // needs only a case in glyphPaths to be drawn from here.
        const GlyphPaths g = glyphPaths(kind);
        painter.setPen(strokePen(color));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(g.stroke);
        // Dots and solid parts are painted without a pen, so they keep the exact size given in the
        // glyph.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(g.fill);
        break;
    }
    }
    painter.restore();
}

QIcon MyIcons::icon(Kind kind, const QColor &color, int size)
{
    // QIcon takes ownership of the engine, so nothing here deletes it. A size of zero or below
    // selects the default: icon(Kind::Check, c, 0) reports 18 pixels.
    return QIcon(new PathIconEngine(kind, color, size > 0 ? size : defaultSize(kind)));
}

QIcon MyIcons::mande_hesab(const QColor &color)
{
    return QIcon(new PathIconEngine(Kind::MandeHesab, color, defaultSize(Kind::MandeHesab)));
}

// Passes the size on as it is, without the fallback to the default that icon applies to zero or
// negative values.
QIcon MyIcons::tasviye(const QColor &color, int size) { return QIcon(new PathIconEngine(Kind::Tasviye, color, size)); }

// Takes no size: the engine reports the default for its kind, while the icon can still be painted
// at another size.
QIcon MyIcons::sort19(const QColor &color)
{
    return QIcon(new PathIconEngine(Kind::Sort19, color, defaultSize(Kind::Sort19)));
}

QIcon MyIcons::sort91(const QColor &color)
{
    return QIcon(new PathIconEngine(Kind::Sort91, color, defaultSize(Kind::Sort91)));
}
