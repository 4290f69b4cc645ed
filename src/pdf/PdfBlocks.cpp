/*
 * Measures text and arranges blocks for a page, then draws them, in lengths of points. The work
 * has two steps: layout takes a width and records sizes and child positions in the block, and the
 * const paint draws from those records, so a layout must come before paint. Containers work out a
 * width for each child, lay it out and add its recorded offset to their own top left when
 * painting; Row and Wrap fill from the right edge leftward. Text is shaped through Context, whose
 * caches of fonts, layouts and widths let equal texts share one QTextLayout. The slices of a block
 * are pieces with callbacks into that block, for content that may be divided between pages.
 */
#include "pdf/PdfBlocks.h"

#include "core/Formater.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace pdf {

// Gives the place in m_sized of a font at a size, adding it on first use. The layout and width
// caches use this index in their keys in place of the font, so entries must not be removed or
// reordered while those caches hold anything.
qsizetype Context::sizedIndex(const QFont &font, double points) const
{
    for (qsizetype i = 0; i < m_sized.size(); ++i)
        if (m_sized[i].points == points && m_sized[i].from == font)
            return i;
    // Layout measures against the device; lengths stay points whatever its resolution.
    const double dpi = device ? device->logicalDpiY() : 72.0;
    QFont sized = font;
    // Cancels the device's resolution: 8 points on a 96 dpi device become 8 * 72 / 96 = 6, which
    // the device measures as 8 units, one unit to the point. The floor of 0.1 is there because Qt
    // refuses a point size of zero or less.
    sized.setPointSizeF(std::max(0.1, points * 72.0 / dpi));
    // Overrides whatever letter spacing the caller's font carries.
    sized.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    // Already at the device's resolution: a layout or metrics on the device then keep this
    // font and the glyphs it has found rather than making a copy of their own.
    if (device)
        sized = QFont(sized, device);
    // The key is the font as the caller passed it, not the adjusted one, as the search above
    // compares against the caller's font.
    m_sized.append(SizedFont{font, points, sized});
    return m_sized.size() - 1;
}

QFont Context::sized(const QFont &font, double points) const { return m_sized[sizedIndex(font, points)].sized; }

// Breaks a text into positioned lines for one font, width and alignment, and remembers the result.
// Blocks with equal text and settings receive the same QTextLayout object, so a caller may read
// and draw it but must not change it.
std::shared_ptr<QTextLayout> Context::laidOut(const QString &text, const QFont &font, double points, double width,
                                              Qt::Alignment align, bool wordsOnly) const
{
    const qsizetype index = sizedIndex(font, points);
    // Bit 30 lies above Qt's alignment flags, so a words-only layout and an ordinary one of the
    // same text get different keys.
    LayoutKey key{text, index, width, int(align) | (wordsOnly ? 1 << 30 : 0)};
    if (const auto known = m_layouts.constFind(key); known != m_layouts.constEnd())
        return *known;
    // A long grouped number (more digits than a double holds) wider than the line breaks after
    // one of its group separators and goes on on the next line, rather than running far past
    // the edge over the cells beside it (or breaking amid a group). Any other text is laid out
    // as it is: a shorter number a little wider than a narrow cell stays whole, as it always has.
    const QFontMetricsF fm(m_sized[index].sized, device);
    const QString shown = Formater::withDigitGroupBreaks(
        text, Formater::digitGroupBreaks(text, [&](qsizetype from, qsizetype to) {
            const QStringView word = QStringView(text).mid(from, to - from);
            // Digits alone are counted, not separators: 1,234,567,890,123,456 has 16 and may be
            // broken, 999,999,999,999,999 has 15 and may not.
            return std::count_if(word.begin(), word.end(), [](QChar c) { return c.isDigit(); }) > 15
                   && fm.horizontalAdvance(word.toString()) > std::max(1.0, width);
        }));
    auto layout = std::make_shared<QTextLayout>(shown, m_sized[index].sized, device);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    // In a right-to-left text Qt swaps left and right alignment; AlignAbsolute stops that, so
    // AlignLeft means the left edge of the paper.
    option.setAlignment(align | Qt::AlignAbsolute);
    // With WordWrap a word wider than the line stays whole and sticks out; the other mode breaks
    // inside a word when nothing else fits.
    option.setWrapMode(wordsOnly ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    // Without the cache Qt drops most of its shaping data at endLayout and has to rebuild it for
    // later drawing and glyph queries.
    layout->setCacheEnabled(true);
    double y = 0;
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        // The width comes first because it decides what the line holds and so its height, which
        // places the next line. At least 1 keeps a zero or negative width from reaching Qt.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    m_layouts.insert(std::move(key), layout);
    return layout;
}

// The default for a block that is not divided: one slice as tall as the whole block. It reads
// m_height, so layout must have run, and the callback holds a bare pointer, so the block must
// outlive the slice.
QList<Slice> Block::slices()
{
    Slice s;
    s.height = m_height;
    s.paint = [this](QPainter &p, const QPointF &at, double) { paint(p, at); };
    return {s};
}

// --- Text ---

Text::Text(QString text, QFont font, double points, QColor color, Qt::Alignment align)
    : m_text(std::move(text)), m_font(std::move(font)), m_points(points), m_color(color), m_align(align)
{
    // QTextLayout starts a new line at U+2028 but not at a newline character; widestLine splits on
    // the same character.
    m_text.replace(u'\n', QChar::LineSeparator);
}

// Measures the longest line with no wrapping applied, splitting at forced breaks alone, and
// remembers it by text and font index.
double Context::widestLine(const QString &text, const QFont &font, double points) const
{
    const qsizetype index = sizedIndex(font, points);
    QPair<QString, qsizetype> key(text, index);
    if (const auto known = m_widths.constFind(key); known != m_widths.constEnd())
        return *known;
    const QFontMetricsF fm(m_sized[index].sized, device);
    double w = 0;
    for (const QString &line : text.split(QChar::LineSeparator))
        w = std::max(w, fm.horizontalAdvance(line));
    m_widths.insert(std::move(key), w);
    return w;
}

// Rounding up and adding 1 leaves room for rounding, so a text given its natural width does not
// wrap: a widest line of 41.3 asks for 43.
double Text::naturalWidth(const Context &c) const { return std::ceil(c.widestLine(m_text, m_font, m_points)) + 1; }

// Takes the lines from the context and adds up their heights. A tight text is instead as tall as
// its ink, and m_inkTop remembers how far paint must lift the layout to bring that ink to the top.
double Text::layout(const Context &c, double width)
{
    m_width = width;
    // A negative count means all lines are drawn; this undoes a cut left by an earlier
    // layoutToHeight.
    m_shownLines = -1;
    m_layout = c.laidOut(m_text, m_font, m_points, width, m_align, m_wordsOnly);
    m_height = 0;
    for (int i = 0; i < m_layout->lineCount(); ++i)
        m_height += m_layout->lineAt(i).height();
    m_inkTop = 0;
    if (m_tight) {
        const QRectF ink = inkOfLines(m_layout->lineCount());
        // Ink is null when no glyph has an outline, as with a text of spaces; a tight text then
        // takes no height.
        m_inkTop = ink.isNull() ? 0 : ink.top();
        m_height = ink.isNull() ? 0 : ink.height();
    }
    return m_height;
}

// Unites the outline boxes of the glyphs in the first `count` lines, in the layout's own
// coordinates. A count beyond the last line is harmless, and no visible glyph gives a null
// rectangle.
QRectF Text::inkOfLines(int count) const
{
    QRectF ink;
    for (int i = 0; i < count && i < m_layout->lineCount(); ++i)
        for (const QGlyphRun &run : m_layout->lineAt(i).glyphRuns()) {
            // The run's own rectangle is the line's; the ink is each glyph's outline box.
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> at = run.positions();
            for (qsizetype g = 0; g < glyphs.size() && g < at.size(); ++g) {
                // A raw font gives the box relative to the glyph's origin on the baseline, so it
                // is moved to where the run places that glyph.
                const QRectF r = font.boundingRect(glyphs[g]).translated(at[g]);
                if (!r.isEmpty())
                    ink = ink.isNull() ? r : ink.united(r);
            }
        }
    return ink;
}

// Lays the text out and, if it is too tall, keeps the whole lines that fit: with lines of 12 in a
// height of 30, two show and the result is 24. The 0.01 absorbs rounding in the sums.
double Text::layoutToHeight(const Context &c, double width, double height)
{
    layout(c, width);
    if (m_height <= height + 0.01)
        return m_height;
    int shown = 0;
    double h = 0;
    // A tight text's height is ink and not line heights, so the loop does not apply; when too tall
    // it falls to the one-line case below.
    if (!m_tight) {
        while (shown < m_layout->lineCount() && h + m_layout->lineAt(shown).height() <= height + 0.01)
            h += m_layout->lineAt(shown++).height();
    }
    if (shown == 0 && m_layout->lineCount() > 0) {
        // Not even one whole line: its glyphs still show when they fit, the line's spacing cut
        // and the ink in the middle of the place.
        const QRectF ink = inkOfLines(1);
        // If the ink is too tall as well, shown and h stay 0 and paint draws no line.
        if (!ink.isNull() && ink.height() <= height + 0.01) {
            shown = 1;
            h = height;
            // For a place of 10 and ink from 3 to 11, this is 3 - (10 - 8) / 2 = 2; paint lifts
            // the layout by 2 and the ink lands from 1 to 9.
            m_inkTop = ink.top() - (height - ink.height()) / 2;
        }
    }
    m_shownLines = shown;
    m_height = h;
    return m_height;
}

void Text::paint(QPainter &p, const QPointF &topLeft) const
{
    if (!m_layout)
        return;
    p.setPen(m_color);
    if (m_shownLines < 0) {
        m_layout->draw(&p, topLeft - QPointF(0, m_inkTop));
        return;
    }
    for (int i = 0; i < m_shownLines; ++i)
        m_layout->lineAt(i).draw(&p, topLeft - QPointF(0, m_inkTop));
}

// Top and height of each laid out line, regardless of a cut by layoutToHeight; empty before the
// first layout. NoteBox builds its slices from it.
QList<QPair<double, double>> Text::lines() const
{
    QList<QPair<double, double>> out;
    if (m_layout)
        for (int i = 0; i < m_layout->lineCount(); ++i)
            out << qMakePair(m_layout->lineAt(i).y(), m_layout->lineAt(i).height());
    return out;
}

QString Text::lineText(int index) const
{
    if (!m_layout || index < 0 || index >= m_layout->lineCount())
        return {};
    const QTextLine line = m_layout->lineAt(index);
    // textStart counts in the layout's text, where laidOut may have added break characters, so the
    // piece is cut from there and not from m_text. Zero-width spaces are then taken out.
    return m_layout->text().mid(line.textStart(), line.textLength()).remove(QChar(0x200B));
}

// Draws a single line with its top at the given point. The text must be laid out and the index
// must be one of those that lines() returned.
void Text::paintLine(QPainter &p, int index, const QPointF &lineTopLeft) const
{
    const QTextLine line = m_layout->lineAt(index);
    p.setPen(m_color);
    // QTextLine::draw adds the line's own y within the layout, so it is subtracted beforehand.
    line.draw(&p, lineTopLeft - QPointF(0, line.y()));
}

// --- Spacer, Picture ---

Spacer::Spacer(double width, double height, QColor fill) : m_w(width), m_h(height), m_fill(fill) { }

double Spacer::layout(const Context &, double width)
{
    m_width = width;
    m_height = m_h;
    return m_height;
}

void Spacer::paint(QPainter &p, const QPointF &topLeft) const
{
    // Without a valid colour the block merely takes up space.
    if (m_fill.isValid())
        p.fillRect(QRectF(topLeft, QSizeF(m_width, m_height)), m_fill);
}

Picture::Picture(QImage image, double width, double height, bool grow)
    : m_image(std::move(image)), m_w(width), m_h(height), m_grow(grow)
{ }

// Takes the full width offered, even beyond m_w; paint limits the image to m_w and centres it in
// that width.
double Picture::layout(const Context &, double width)
{
    m_width = width;
    m_height = m_h;
    return m_height;
}

void Picture::paint(QPainter &p, const QPointF &topLeft) const
{
    // Also keeps the divisions below from dividing by zero.
    if (m_image.isNull() || m_image.width() <= 0 || m_image.height() <= 0)
        return;
    const double boxW = std::min(m_w, m_width);
    // The smaller ratio keeps the proportions and fits both ways: 200 x 100 pixels in a box of 100
    // x 80 give min(0.5, 0.8) = 0.5, so 100 x 50, placed 15 down.
    double scale = std::min(boxW / m_image.width(), m_h / m_image.height());
    if (!m_grow)
        scale = std::min(scale, 1.0);
    const QSizeF size(m_image.width() * scale, m_image.height() * scale);
    const QPointF at(topLeft.x() + (m_width - size.width()) / 2, topLeft.y() + (m_h - size.height()) / 2);
    p.drawImage(QRectF(at, size), m_image);
}

// --- Box ---

Box::Box(BlockPtr child) : m_child(std::move(child)) { }

// Sets a background of two flat colours meeting at a sharp edge, at the fraction `stop` of the
// diagonal. It takes precedence over a plain fill.
Box &Box::gradient(QColor from, QColor to, double stop)
{
    m_gradient = std::make_pair(from, to);
    m_stop = stop;
    return *this;
}

// The order left, top, right, bottom is what layout and paint index by. The thicknesses take up
// room in the layout even if the colour is invalid and nothing is drawn.
Box &Box::border(double left, double top, double right, double bottom, QColor color)
{
    m_borders[0] = left;
    m_borders[1] = top;
    m_borders[2] = right;
    m_borders[3] = bottom;
    m_borderColor = color;
    return *this;
}

double Box::naturalWidth(const Context &c) const
{
    return (m_child ? m_child->naturalWidth(c) : 0) + m_padding.left() + m_padding.right() + m_borders[0]
           + m_borders[2];
}

double Box::layout(const Context &c, double width)
{
    m_width = width;
    // With a width of 100, side paddings of 5 and side borders of 1, the child gets 88.
    const double inner = width - m_padding.left() - m_padding.right() - m_borders[0] - m_borders[2];
    const double h = m_child ? m_child->layout(c, std::max(1.0, inner)) : 0;
    m_height = h + m_padding.top() + m_padding.bottom() + m_borders[1] + m_borders[3];
    return m_height;
}

void Box::paint(QPainter &p, const QPointF &topLeft) const
{
    const QRectF r(topLeft, QSizeF(m_width, m_height));
    if (m_gradient) {
        QLinearGradient g(r.bottomLeft(), r.topRight());
        g.setColorAt(0, m_gradient->first);
        g.setColorAt(m_stop, m_gradient->first);
        // The second colour begins a hair after the first one ends; without these two close stops
        // the colours would blend across the box.
        g.setColorAt(std::min(1.0, m_stop + 1e-6), m_gradient->second);
        g.setColorAt(1, m_gradient->second);
        p.fillRect(r, g);
    } else if (m_fill.isValid()) {
        p.fillRect(r, m_fill);
    }
    // Borders are filled strips inside the box, drawn over the background and before the child.
    if (m_borderColor.isValid()) {
        if (m_borders[0] > 0)
            p.fillRect(QRectF(r.left(), r.top(), m_borders[0], r.height()), m_borderColor);
        if (m_borders[1] > 0)
            p.fillRect(QRectF(r.left(), r.top(), r.width(), m_borders[1]), m_borderColor);
        if (m_borders[2] > 0)
            p.fillRect(QRectF(r.right() - m_borders[2], r.top(), m_borders[2], r.height()), m_borderColor);
        if (m_borders[3] > 0)
            p.fillRect(QRectF(r.left(), r.bottom() - m_borders[3], r.width(), m_borders[3]), m_borderColor);
    }
    if (m_child)
        m_child->paint(p, topLeft + QPointF(m_padding.left() + m_borders[0], m_padding.top() + m_borders[1]));
}

// --- Row ---

Row::Row(QList<Cell> cells, bool centerVertically) : m_cells(std::move(cells)), m_center(centerVertically) { }

double Row::naturalWidth(const Context &c) const
{
    double w = 0;
    for (const Cell &cell : m_cells)
        w += cell.fixed + (cell.natural || cell.flex > 0 ? cell.block->naturalWidth(c) : 0);
    return w;
}

// Each cell starts with its fixed width plus, if asked, its natural one; what is left goes to the
// cells by flex. In a width of 100, a fixed 20 with flexes 1 and 3 gives 20, 20 and 60, starting
// at x = 80, 60 and 0.
double Row::layout(const Context &c, double width)
{
    m_width = width;
    QList<double> widths;
    double used = 0, flex = 0;
    for (const Cell &cell : m_cells) {
        const double w = cell.fixed + (cell.natural ? cell.block->naturalWidth(c) : 0);
        widths << w;
        used += w;
        flex += cell.flex;
    }
    // Cells of 60 and 90 in a width of 100 become 40 and 60. Setting used to width leaves no rest,
    // so flex adds nothing.
    if (used > width && used > 0) {
        // Too wide for the row: every cell gives up the same share.
        for (double &w : widths)
            w *= width / used;
        used = width;
    }
    const double rest = std::max(0.0, width - used);
    for (qsizetype i = 0; i < m_cells.size(); ++i)
        if (flex > 0)
            widths[i] += rest * m_cells[i].flex / flex;
    m_spans.clear();
    // The first cell is the rightmost: right moves left by each width and so becomes that cell's
    // left edge.
    double right = width;
    m_height = 0;
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        right -= widths[i];
        m_spans << qMakePair(right, widths[i]);
        m_height = std::max(m_height, m_cells[i].block->layout(c, std::max(0.0, widths[i])));
    }
    // A second pass, since centring needs the row's final height, known only after the tallest
    // cell is laid out.
    m_tops.clear();
    for (const Cell &cell : m_cells)
        m_tops << (m_center ? (m_height - cell.block->height()) / 2 : 0);
    return m_height;
}

void Row::paint(QPainter &p, const QPointF &topLeft) const
{
    for (qsizetype i = 0; i < m_cells.size(); ++i)
        m_cells[i].block->paint(p, topLeft + QPointF(m_spans[i].first, m_tops[i]));
}

// --- Column ---

Column::Column(QList<BlockPtr> children) : m_children(std::move(children)) { }

double Column::naturalWidth(const Context &c) const
{
    double w = 0;
    for (const BlockPtr &b : m_children)
        w = std::max(w, b->naturalWidth(c));
    return w;
}

// Stacks the children downward, giving each the full width and recording its top for paint.
double Column::layout(const Context &c, double width)
{
    m_width = width;
    m_tops.clear();
    double y = 0;
    for (const BlockPtr &b : m_children) {
        m_tops << y;
        y += b->layout(c, width);
    }
    m_height = y;
    return m_height;
}

void Column::paint(QPainter &p, const QPointF &topLeft) const
{
    for (qsizetype i = 0; i < m_children.size(); ++i)
        m_children[i]->paint(p, topLeft + QPointF(0, m_tops[i]));
}

// --- FlexColumn ---

FlexColumn::FlexColumn(QList<Child> children, double height, Place place)
    : m_children(std::move(children)), m_fixedHeight(height), m_place(place)
{ }

double FlexColumn::naturalWidth(const Context &c) const
{
    double w = 0;
    for (const Child &ch : m_children)
        w = std::max(w, ch.block->naturalWidth(c));
    return w;
}

// The height is fixed beforehand. Inflexible children are laid out first, then the flexible ones
// share the remainder equally: in a height of 100 with 40 taken, two flexible children get 30
// each.
double FlexColumn::layout(const Context &c, double width)
{
    m_width = width;
    m_height = m_fixedHeight;
    QList<double> widths, heights;
    double fixed = 0;
    int flexible = 0;
    for (const Child &ch : m_children) {
        const double w = std::min(width, ch.block->naturalWidth(c));
        widths << w;
        if (ch.flexible) {
            ++flexible;
            // A placeholder that keeps heights in step with m_children until the second pass fills
            // it in.
            heights << 0;
        } else {
            heights << ch.block->layout(c, w);
            fixed += heights.last();
        }
    }
    const double share = flexible > 0 ? std::max(0.0, m_height - fixed) / flexible : 0;
    double total = fixed;
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        if (!m_children[i].flexible)
            continue;
        // A child may use less than its share; the unused part is not handed to the others but
        // stays as free space for the placing below.
        heights[i] = std::min(share, m_children[i].block->layoutToHeight(c, widths[i], share));
        total += heights[i];
    }
    // Top placing keeps y at 0. Content taller than the column makes y negative for the other two,
    // so it starts above the column's top.
    double y = 0;
    if (m_place == Place::Center)
        y = (m_height - total) / 2;
    else if (m_place == Place::Bottom)
        y = m_height - total;
    m_places.clear();
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        m_places << QRectF((width - widths[i]) / 2, y, widths[i], heights[i]);
        y += heights[i];
    }
    return m_height;
}

void FlexColumn::paint(QPainter &p, const QPointF &topLeft) const
{
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        const QRectF place = m_places[i].translated(topLeft);
        if (m_children[i].flexible) {
            p.save();
            // A flexible child had its height capped at the share and could draw beyond it, so it
            // is clipped to its place. IntersectClip keeps an outer clip, such as a Canvas's, in
            // force.
            p.setClipRect(place, Qt::IntersectClip);
            m_children[i].block->paint(p, place.topLeft());
            p.restore();
        } else {
            m_children[i].block->paint(p, place.topLeft());
        }
    }
}

// --- Canvas ---

Canvas::Canvas(double width, double height, QList<Item> items, std::optional<QRectF> clip)
    : m_w(width), m_h(height), m_items(std::move(items)), m_clip(clip)
{ }

// The size is the canvas's own, whatever width is offered. Items are fitted into their boxes
// independently of each other, so they may overlap, later ones painting over earlier ones.
double Canvas::layout(const Context &c, double width)
{
    Q_UNUSED(width);
    m_width = m_w;
    m_height = m_h;
    m_content.clear();
    for (const Item &item : m_items) {
        // Unless stretched, an item is no wider than its content, which leaves the alignment below
        // some room to act.
        const double w = item.stretch ? item.box.width() : std::min(item.box.width(), item.block->naturalWidth(c));
        const double h = item.block->layoutToHeight(c, w, item.box.height());
        // Centred unless a side is named: a width of 30 in a box from 10 to 60 starts at 20, or at
        // 10 for left and 30 for right. The vertical placing works the same way.
        double x = item.box.left() + (item.box.width() - w) / 2;
        if (item.align & Qt::AlignLeft)
            x = item.box.left();
        else if (item.align & Qt::AlignRight)
            x = item.box.right() - w;
        double y = item.box.top() + (item.box.height() - h) / 2;
        if (item.align & Qt::AlignTop)
            y = item.box.top();
        else if (item.align & Qt::AlignBottom)
            y = item.box.bottom() - h;
        m_content << QRectF(x, y, w, h);
    }
    return m_height;
}

void Canvas::paint(QPainter &p, const QPointF &topLeft) const
{
    p.save();
    // The clip is in canvas coordinates and moves with the canvas; by default it is the whole
    // canvas.
    p.setClipRect(m_clip.value_or(QRectF(0, 0, m_w, m_h)).translated(topLeft), Qt::IntersectClip);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        // An item neither turned nor scaled paints straight where it is: every change of the
        // painter's transform makes a PDF restate its whole clip, once more for each label.
        p.save();
        if (item.rotation == 0 && item.scale == 1) {
            item.block->paint(p, m_content[i].topLeft() + topLeft);
            p.restore();
            continue;
        }
        // The pivot is the middle of the item's box, not of its content, so alignment within the
        // box does not shift the pivot.
        const QPointF centre = item.box.center() + topLeft;
        // The page's y grows downward: a positive turn is clockwise on paper.
        p.translate(centre);
        p.rotate(item.rotation);
        p.scale(item.scale, item.scale);
        // Painter transforms act on a point in the reverse of the call order: the centre goes to
        // the origin, then come scaling and turning, then the way back.
        p.translate(-centre);
        item.block->paint(p, m_content[i].topLeft() + topLeft);
        p.restore();
    }
    p.restore();
}

// --- Wrap ---

Wrap::Wrap(QList<BlockPtr> children, double spacing, double runSpacing, bool centered)
    : m_children(std::move(children)), m_spacing(spacing), m_runSpacing(runSpacing), m_centered(centered)
{ }

// The width with all children in one run. The max keeps an empty wrap from counting minus one gap.
double Wrap::naturalWidth(const Context &c) const
{
    double w = 0;
    for (const BlockPtr &b : m_children)
        w += b->naturalWidth(c);
    return w + m_spacing * std::max<qsizetype>(0, m_children.size() - 1);
}

// Fills runs greedily in child order, then stacks them downward. With a width of 100 and spacing
// 10, children of 40, 40 and 30 make a run of 90 and a second of 30, as 90 + 10 + 30 is too wide.
double Wrap::layout(const Context &c, double width)
{
    m_width = width;
    m_places.clear();
    struct Run
    {
        QList<qsizetype> items;
        double width = 0, height = 0;
    };
    QList<Run> runs(1);
    QList<double> widths;
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        // Capping at the full width means a child wider than the wrap still fits in a run of its
        // own.
        const double w = std::min(width, m_children[i]->naturalWidth(c));
        widths << w;
        m_children[i]->layout(c, w);
        Run &run = runs.last();
        const double needed = run.items.isEmpty() ? w : run.width + m_spacing + w;
        if (!run.items.isEmpty() && needed > width + 0.01)
            runs.append(Run{});
        // Fetched again because append may have started a new run, and may also have moved the
        // list's storage, leaving the earlier reference dangling.
        Run &target = runs.last();
        target.width = target.items.isEmpty() ? w : target.width + m_spacing + w;
        target.height = std::max(target.height, m_children[i]->height());
        target.items << i;
    }
    m_places.resize(m_children.size());
    double y = 0;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const Run &run = runs[r];
        // Happens when there are no children: the initial run stays empty and the height is 0.
        if (run.items.isEmpty())
            continue;
        // A centred run of 90 in a width of 100 starts from 95 and leaves 5 on each side.
        double right = m_centered ? width - (width - run.width) / 2 : width;
        for (qsizetype i : run.items) {
            right -= widths[i];
            m_places[i] = QPointF(right, y);
            right -= m_spacing;
        }
        y += run.height + (r + 1 < runs.size() ? m_runSpacing : 0);
    }
    m_height = y;
    return m_height;
}

void Wrap::paint(QPainter &p, const QPointF &topLeft) const
{
    for (qsizetype i = 0; i < m_children.size(); ++i)
        m_children[i]->paint(p, topLeft + m_places[i]);
}

// --- NoteBox ---

NoteBox::NoteBox(std::shared_ptr<Text> text, double padding, double frameWidth, QColor frameColor)
    : m_text(std::move(text)), m_padding(padding), m_frameWidth(frameWidth), m_frameColor(frameColor)
{ }

double NoteBox::naturalWidth(const Context &c) const
{
    return m_text->naturalWidth(c) + 2 * (m_padding + m_frameWidth);
}

// The inset counts on both sides: padding 4 and frame 1 in a width of 100 leave the text 90 and
// add 10 to its height.
double NoteBox::layout(const Context &c, double width)
{
    m_width = width;
    const double inset = m_padding + m_frameWidth;
    m_height = m_text->layout(c, std::max(1.0, width - 2 * inset)) + 2 * inset;
    return m_height;
}

void NoteBox::paint(QPainter &p, const QPointF &topLeft) const
{
    const double inset = m_padding + m_frameWidth;
    m_text->paint(p, topLeft + QPointF(inset, inset));
    p.setPen(QPen(m_frameColor, m_frameWidth));
    p.setBrush(Qt::NoBrush);
    // A pen's stroke straddles its path, so moving the path in by half the thickness keeps the
    // whole frame inside the block.
    const double h = m_frameWidth / 2;
    p.drawRect(QRectF(topLeft, QSizeF(m_width, m_height)).adjusted(h, h, -h, -h));
}

// Needs an earlier layout, as the lines come from the laid out text. With an inset of 5 and three
// lines of 12 the slices are 5, 12, 12, 12 and 5, together the 46 that layout reports for a text
// that is not tight.
QList<Slice> NoteBox::slices()
{
    // One slice a line, so a note longer than a page goes on over the next one; the frame is
    // drawn around what each page holds.
    const double inset = m_padding + m_frameWidth;
    const auto frame = [w = m_frameWidth, color = m_frameColor](QPainter &p, const QRectF &r) {
        p.setPen(QPen(color, w));
        p.setBrush(Qt::NoBrush);
        const double h = w / 2;
        p.drawRect(r.adjusted(h, h, -h, -h));
    };
    QList<Slice> out;
    Slice top;
    top.height = inset;
    top.paint = [](QPainter &, const QPointF &, double) {};
    top.frame = frame;
    // The block's address marks the slices that belong to one note.
    top.group = this;
    out << top;
    const auto lines = m_text->lines();
    for (int i = 0; i < int(lines.size()); ++i) {
        Slice s;
        s.height = lines[i].second;
        s.paint = [this, i, inset](QPainter &p, const QPointF &at, double) {
            // Only the horizontal inset is added here; the space above the first line is the top
            // slice's height.
            m_text->paintLine(p, i, at + QPointF(inset, 0));
        };
        s.frame = frame;
        s.group = this;
        out << s;
    }
    // The closing slice is the same blank inset, with the same frame and group as the opening one.
    Slice bottom = top;
    out << bottom;
    return out;
}

} // namespace pdf
