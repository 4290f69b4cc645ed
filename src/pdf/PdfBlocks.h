#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPaintDevice;
class QPainter;
class QTextLayout;

// A small layout layer for printed pages: blocks are laid out once at a width (in points),
// then painted from that layout. Rows, wraps and tables place their cells from the right, as
// a right-to-left page reads.
namespace pdf {

// What layout measures against: the device the page is painted on. Every length is in points;
// a device of another resolution gets its painter scaled.
struct Context
{
    explicit Context(QPaintDevice *paintDevice = nullptr) : device(paintDevice) { }

    QPaintDevice *device = nullptr;
    // The font at `points` as this device measures it. The same font at the same size comes
    // back as one shared font, so the cells of a table find its glyphs once, not each its own.
    QFont sized(const QFont &font, double points) const;

    // The text laid out in that font at `width` with the options. A text met again with the
    // same font, width and options (a unit, a count or a zero down a table's column) comes back
    // as the layout made the first time, not shaped again.
    std::shared_ptr<QTextLayout> laidOut(const QString &text, const QFont &font, double points, double width,
                                         Qt::Alignment align, bool wordsOnly) const;
    // The widest line of the text in that font, unwrapped, in points: measured once for each
    // text and font (ten copies of a label, the same caption on every one).
    double widestLine(const QString &text, const QFont &font, double points) const;
    // Forgets the layouts made so far (a long document, page by page); blocks keep their own.
    void clear() const
    {
        m_layouts.clear();
        m_widths.clear();
    }

private:
    struct SizedFont
    {
        QFont from;
        double points;
        QFont sized;
    };
    struct LayoutKey
    {
        QString text;
        qsizetype font;
        double width;
        int options;
        bool operator==(const LayoutKey &) const = default;
        friend size_t qHash(const LayoutKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.text, k.font, k.width, k.options);
        }
    };
    qsizetype sizedIndex(const QFont &font, double points) const;
    mutable QList<SizedFont> m_sized;
    mutable QHash<LayoutKey, std::shared_ptr<QTextLayout>> m_layouts;
    mutable QHash<QPair<QString, qsizetype>, double> m_widths;
};

class Block;
using BlockPtr = std::shared_ptr<Block>;

// A piece of a block that the flow places on one page.
struct Slice
{
    double height = 0;
    std::function<void(QPainter &, const QPointF &topLeft, double width)> paint;
    // Put again at the top of every further page on which slices of the same `group` go on
    // (a table's header row).
    std::shared_ptr<Slice> repeatAbove;
    // Drawn around the slices of one group that land on one page (a note box's frame).
    std::function<void(QPainter &, const QRectF &)> frame;
    const void *group = nullptr;
};

class Block
{
public:
    virtual ~Block() = default;
    // The widest the block would be unconstrained.
    virtual double naturalWidth(const Context &c) const = 0;
    // Lays out at `width`; the height.
    virtual double layout(const Context &c, double width) = 0;
    // Lays out at `width` for a place `height` high (a flexible child's share): the natural
    // layout by default, which the holder cuts to that height; a block that fills the height
    // it is given (a barcode's bars) takes it whole.
    virtual double layoutToHeight(const Context &c, double width, double height)
    {
        Q_UNUSED(height);
        return layout(c, width);
    }
    virtual void paint(QPainter &p, const QPointF &topLeft) const = 0;
    // What the flow places, after layout: the whole block by default.
    virtual QList<Slice> slices();

    double width() const { return m_width; }
    double height() const { return m_height; }

protected:
    double m_width = 0, m_height = 0;
};

class Text : public Block
{
public:
    Text(QString text, QFont font, double points, QColor color, Qt::Alignment align = Qt::AlignRight);
    double naturalWidth(const Context &c) const override;
    double layout(const Context &c, double width) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;

    const QString &text() const { return m_text; }
    // Breaks only between words (a number in a narrow cell stays whole, unless it is a long
    // grouped number, of more digits than a double holds, wider than the cell: that breaks
    // after a group separator); otherwise a word longer than the width breaks too.
    void setWordsOnly(bool on) { m_wordsOnly = on; }
    // Tight bounds: the block is as high as the ink of its glyphs, without the font's line
    // spacing above and below (a label's line of a few millimetres).
    void setTight(bool on) { m_tight = on; }
    // In a place too low for all its lines, only the whole lines that fit are drawn; when not
    // one fits, the first line's glyphs still are if they fit, else nothing.
    double layoutToHeight(const Context &c, double width, double height) override;
    // The laid-out lines: their top and height.
    QList<QPair<double, double>> lines() const;
    // The characters of a laid-out line, as given.
    QString lineText(int line) const;
    void paintLine(QPainter &p, int line, const QPointF &lineTopLeft) const;

private:
    QString m_text;
    QFont m_font;
    double m_points;
    QColor m_color;
    Qt::Alignment m_align;
    bool m_wordsOnly = false;
    bool m_tight = false;
    double m_inkTop = 0;
    int m_shownLines = -1; // all
    // The glyphs' outline boxes of the first lines, in the layout's coordinates.
    QRectF inkOfLines(int count) const;
    std::shared_ptr<QTextLayout> m_layout;
};

// Empty space, or a filled bar (a rule).
class Spacer : public Block
{
public:
    Spacer(double width, double height, QColor fill = QColor());
    double naturalWidth(const Context &) const override { return m_w; }
    double layout(const Context &, double width) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;

private:
    double m_w, m_h;
    QColor m_fill;
};

// A picture fitted inside a box of the given size (proportions kept, centred, never enlarged
// unless `grow`); an empty box when the image is null.
class Picture : public Block
{
public:
    Picture(QImage image, double width, double height, bool grow = true);
    double naturalWidth(const Context &) const override { return m_w; }
    double layout(const Context &, double width) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;

private:
    QImage m_image;
    double m_w, m_h;
    bool m_grow;
};

// One child with padding, a fill (or a two-colour gradient from bottom-left to top-right) and
// borders of their own width on each side.
class Box : public Block
{
public:
    explicit Box(BlockPtr child);
    Box &padding(QMarginsF m)
    {
        m_padding = m;
        return *this;
    }
    Box &fill(QColor c)
    {
        m_fill = c;
        return *this;
    }
    // `from` up to `stop` of the way, `to` from there on.
    Box &gradient(QColor from, QColor to, double stop);
    Box &border(double left, double top, double right, double bottom, QColor color);
    Box &border(double all, QColor color) { return border(all, all, all, all, color); }
    double naturalWidth(const Context &c) const override;
    double layout(const Context &c, double width) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;

private:
    BlockPtr m_child;
    QMarginsF m_padding;
    QColor m_fill;
    std::optional<std::pair<QColor, QColor>> m_gradient;
    double m_stop = 0;
    double m_borders[4] = {0, 0, 0, 0};
    QColor m_borderColor;
};

// Cells side by side from the right. A cell's width is its fixed part, plus its natural
// width when asked, plus its flex share of what is left.
class Row : public Block
{
public:
    struct Cell
    {
        BlockPtr block;
        double fixed = 0;
        double flex = 0;
        bool natural = false;
    };
    explicit Row(QList<Cell> cells, bool centerVertically = true);
    double naturalWidth(const Context &c) const override;
    double layout(const Context &c, double width) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;
    // The x of each cell's left edge and its width, after layout, from the right.
    const QList<QPair<double, double>> &cellSpans() const { return m_spans; }

private:
    QList<Cell> m_cells;
    bool m_center;
    QList<QPair<double, double>> m_spans;
    QList<double> m_tops;
};

// Children one under the other, each the column's width.
class Column : public Block
{
public:
    explicit Column(QList<BlockPtr> children);
    double naturalWidth(const Context &c) const override;
    double layout(const Context &c, double width) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;

private:
    QList<BlockPtr> m_children;
    QList<double> m_tops;
};

// Children one under the other in a column of a fixed height, each centred across it at its
// natural width (at most the column's). The height the fixed children leave is shared equally
// among the flexible ones: each gets at most its share (what it would draw beyond is cut), a
// block that fills its place (a barcode) all of it. The children sit together at the top, in
// the middle or at the bottom of the column.
class FlexColumn : public Block
{
public:
    struct Child
    {
        BlockPtr block;
        bool flexible = false;
    };
    enum class Place { Top, Center, Bottom };
    FlexColumn(QList<Child> children, double height, Place place = Place::Center);
    double naturalWidth(const Context &c) const override;
    double layout(const Context &c, double width) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;
    // Each child's place after layout, relative to the column's top left.
    const QList<QRectF> &places() const { return m_places; }

private:
    QList<Child> m_children;
    double m_fixedHeight;
    Place m_place;
    QList<QRectF> m_places;
};

// Blocks at their own places in an area of a fixed size (a label's content area), each put in
// its box by an alignment (left and right as on the page, whatever the text direction), then
// scaled and turned about the box's centre, a positive angle clockwise on the page. Nothing is
// drawn outside the clip rectangle: the whole area unless another is given.
class Canvas : public Block
{
public:
    struct Item
    {
        BlockPtr block;
        QRectF box;
        Qt::Alignment align = Qt::AlignCenter;
        double scale = 1;
        double rotation = 0; // degrees
        // Laid out at the box's width, not at its own natural width.
        bool stretch = false;
    };
    Canvas(double width, double height, QList<Item> items, std::optional<QRectF> clip = std::nullopt);
    double naturalWidth(const Context &) const override { return m_w; }
    double layout(const Context &c, double width) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;
    // Where each item's content sits in its box before the scale and the turn.
    const QList<QRectF> &contentPlaces() const { return m_content; }

private:
    double m_w, m_h;
    QList<Item> m_items;
    std::optional<QRectF> m_clip;
    QList<QRectF> m_content;
};

// Children at their natural widths in runs from the right, a run breaking when the next
// child does not fit; runs centred when asked.
class Wrap : public Block
{
public:
    Wrap(QList<BlockPtr> children, double spacing, double runSpacing, bool centered = false);
    double naturalWidth(const Context &c) const override;
    double layout(const Context &c, double width) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;

private:
    QList<BlockPtr> m_children;
    double m_spacing, m_runSpacing;
    bool m_centered;
    QList<QPointF> m_places;
};

// A framed text whose lines may go over pages, framed on each.
class NoteBox : public Block
{
public:
    NoteBox(std::shared_ptr<Text> text, double padding, double frameWidth, QColor frameColor);
    double naturalWidth(const Context &c) const override;
    double layout(const Context &c, double width) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;
    QList<Slice> slices() override;

private:
    std::shared_ptr<Text> m_text;
    double m_padding, m_frameWidth;
    QColor m_frameColor;
};

} // namespace pdf
