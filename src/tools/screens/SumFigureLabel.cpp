/*
 * Shows one figure as centred, selectable text that is cheap to change. measure() first tries to
 * map each character to a glyph; if that works, the widget breaks lines, finds positions and
 * paints from the running glyph positions itself, otherwise a QTextLayout does it. Both ways share
 * the line count, the line height and the anchor and cursor of the selection. A new text or font
 * goes through measure(), a new width only through relayout(), which must have run for the current
 * width before painting or hit testing. Mouse and keyboard change the selection through
 * setSelection(), which clamps it.
 */
#include "tools/screens/SumFigureLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGlyphRun>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>

#include <QtMath>

#include <cmath>

namespace {

// Accepts characters that can be set one glyph each without shaping: ASCII digits and signs, the
// Arabic-Indic digits with their percent, decimal and thousands marks, the Persian digits and the
// Unicode minus. One other character, even a space, sends the whole text to the text layout.
bool sumIsFigureCharacter(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u',' || c == u'.' || c == u'-' || c == u'+' || c == u'%'
           || (c >= 0x0660 && c <= 0x066C) || (c >= 0x06F0 && c <= 0x06F9) || c == 0x2212;
}

} // namespace

// On false the two lists may be partly filled and must not be used. An empty text succeeds with
// empty lists if the font is valid.
bool SumFigureGlyphs::lookUp(const QFont &font, QStringView text, QList<quint32> &glyphs, QList<qreal> &advances)
{
    // Glyph indexes mean something only in their own font, so the raw font and the cache are
    // replaced together. m_ready forces this on the first call, when the font asked for may equal
    // the default m_font.
    if (!m_ready || font != m_font) {
        m_ready = true;
        m_font = font;
        m_raw = QRawFont::fromFont(font);
        m_cache.clear();
    }
    glyphs.clear();
    advances.clear();
    if (!m_raw.isValid())
        return false;
    glyphs.reserve(text.size());
    advances.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!sumIsFigureCharacter(c))
            return false;
        auto it = m_cache.constFind(c);
        if (it == m_cache.cend()) {
            const QList<quint32> index = m_raw.glyphIndexesForString(QString(ch));
            // Index 0 is the font's missing glyph. Giving up here lets the text layout find
            // another font for the character.
            if (index.size() != 1 || index.first() == 0)
                return false;
            // The advance is that of the glyph alone, without kerning, so it can be cached per
            // character whatever its neighbours are.
            const QList<QPointF> advance = m_raw.advancesForGlyphIndexes(index);
            it = m_cache.insert(c, {index.first(), advance.isEmpty() ? 0 : advance.first().x()});
        }
        glyphs << it->first;
        advances << it->second;
    }
    return true;
}

SumFigureLabel::SumFigureLabel(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_layout.setCacheEnabled(true);
    // Gives valid size hints before the first setText(): no width and the height of one line.
    measure();
}

void SumFigureLabel::setText(const QString &text)
{
    // The same figure again keeps the selection and causes no repaint.
    if (text == m_text)
        return;
    const bool hadSelection = m_anchor != m_cursor;
    // The old positions describe what is on the screen only if they were laid out for the present
    // width. This state has to be saved before measure() overwrites it.
    const bool wasGlyphs = m_glyphMode && m_laidWidth == width();
    const QList<quint32> oldGlyphs = m_glyphs;
    const QList<qreal> oldX = m_x;
    const QList<int> oldStarts = m_lineStarts;
    const QSize oldHint = m_hint;
    m_text = text;
    m_anchor = m_cursor = 0;
    // What a screen reader reads, as it would of a label.
    setAccessibleName(text);
    measure();
    // A figure of as many characters on the same lines: only the characters that changed are
    // drawn again (while typing, mostly the last digits of the sum).
    if (hadSelection || !wasGlyphs || !m_glyphMode || m_laidWidth != width() || oldGlyphs.size() != m_glyphs.size()
        || oldStarts != m_lineStarts || oldX != m_x || oldHint != m_hint) {
        update();
        return;
    }
    // From "18300" to "18305" with digits of equal width only the last cell is repainted. A digit
    // of another width shifts the positions, and the test above has then already chosen a full
    // repaint.
    const QPointF origin = lineOrigin();
    // Room for what a glyph draws beyond its advance.
    const int pad = qCeil(m_lineHeight / 4);
    QRegion dirty;
    for (int line = 0; line < m_lineStarts.size(); ++line) {
        const int from = m_lineStarts.at(line);
        const int to = line + 1 < m_lineStarts.size() ? m_lineStarts.at(line + 1) : int(m_glyphs.size());
        const qreal left = glyphLineLeft(line);
        const qreal top = origin.y() + line * m_lineHeight;
        for (int i = from; i < to; ++i)
            if (m_glyphs.at(i) != oldGlyphs.at(i))
                dirty += QRectF(left + m_x.at(i), top, m_x.at(i + 1) - m_x.at(i), m_lineHeight)
                             .toAlignedRect()
                             .adjusted(-pad, -pad, pad, pad);
    }
    // Characters that share a glyph leave the region empty, and nothing is painted.
    update(dirty);
}

QString SumFigureLabel::selectedText() const
{
    // The anchor lies after the cursor when the selection was made backwards: anchor 5 and cursor
    // 2 give the three characters from 2.
    const int from = qMin(m_anchor, m_cursor);
    return m_text.mid(from, qAbs(m_cursor - m_anchor));
}

void SumFigureLabel::selectAll() { setSelection(0, int(m_text.size())); }

// Fills the layout it is given and no member, so that heightForWidth() can try a width on a spare
// one. Lines may break anywhere because a figure has no word boundaries.
int SumFigureLabel::layOut(QTextLayout &layout, qreal width) const
{
    layout.clearLayout();
    layout.setText(m_text);
    layout.setFont(font());
    QTextOption option(Qt::AlignHCenter);
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width comes first: the line has its text, and with it its height, only once the
        // width is set.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    return qMax(lines, 1);
}

// Fills each line as far as it goes, with at least one glyph however small the width. With seven
// glyphs 10 wide and a width of 35, the fourth would end at 40, so the lines start at 0, 3 and 6.
// An empty figure has one line, starting at 0.
QList<int> SumFigureLabel::breakGlyphs(qreal width) const
{
    QList<int> starts{0};
    const int n = int(m_glyphs.size());
    for (int i = 0; i < n; ++i)
        if (i > starts.last() && m_x.at(i + 1) - m_x.at(starts.last()) > width)
            starts << i;
    return starts;
}

// Works out the lines for the current width and leaves the size hints alone, so it can be called
// while resizing or painting. Without a width yet, one line is assumed.
void SumFigureLabel::relayout()
{
    m_laidWidth = width();
    if (m_glyphMode) {
        m_lineStarts = m_laidWidth > 0 ? breakGlyphs(m_laidWidth) : QList<int>{0};
        m_lines = int(m_lineStarts.size());
        return;
    }
    m_lines = m_laidWidth > 0 ? layOut(m_layout, m_laidWidth) : 1;
}

// Lays the figure out at the widget's width and tells the layouts around it only of a new size.
void SumFigureLabel::measure()
{
    const QFontMetricsF fm(font());
    const int oldLines = m_lines;
    QList<qreal> advances;
    // Decided before relayout(), which branches on it.
    m_glyphMode = m_glyphSource.lookUp(font(), m_text, m_glyphs, advances);
    if (m_glyphMode) {
        // One entry more than there are glyphs, so a glyph's width is the difference of two
        // neighbours and the last entry is the whole width: three glyphs 10 wide give 0, 10, 20,
        // 30. An empty figure still has the leading 0.
        m_x.resize(advances.size() + 1);
        m_x[0] = 0;
        for (qsizetype i = 0; i < advances.size(); ++i)
            m_x[i + 1] = m_x.at(i) + advances.at(i);
        m_ascent = m_glyphSource.rawFont().ascent();
        m_lineHeight = m_ascent + m_glyphSource.rawFont().descent();
        m_naturalWidth = m_x.last();
        relayout();
    } else {
        // Must run before the lines below read the height and width from the layout.
        relayout();
        if (m_laidWidth > 0 && m_layout.lineCount() > 0)
            m_lineHeight = m_layout.lineAt(0).height();
        else
            m_lineHeight = fm.height();
        // One line holds the figure of most sums: its width is that line's; a longer one is
        // measured.
        if (m_laidWidth > 0 && m_lines == 1)
            m_naturalWidth = m_text.isEmpty() ? 0 : m_layout.lineAt(0).naturalTextWidth();
        else
            m_naturalWidth = fm.horizontalAdvance(m_text);
    }
    const QSize hint(qCeil(m_naturalWidth), qCeil(m_lineHeight));
    // At most one widest character, so the surrounding layout may squeeze a long figure and let it
    // wrap.
    const QSize minimum(qMin(hint.width(), qCeil(fm.maxWidth())), qCeil(m_lineHeight));
    // The line count is compared too, because wrapping onto another line changes the height needed
    // while the one-line hint may stay the same. The remembered heightForWidth() answer is dropped
    // along with the old sizes.
    if (hint != m_hint || minimum != m_minimum || m_lines != oldLines) {
        m_hint = hint;
        m_minimum = minimum;
        m_hfwWidth = -1;
        updateGeometry();
    }
}

QSize SumFigureLabel::sizeHint() const { return m_hint; }

QSize SumFigureLabel::minimumSizeHint() const { return m_minimum; }

// Layouts may ask repeatedly, so the last answer is kept. The lines are broken only for a width
// other than the laid out one and too small for the figure; if it fits, one line is enough. Two
// lines of 40.5 pixels give 81.
int SumFigureLabel::heightForWidth(int width) const
{
    if (width == m_hfwWidth)
        return m_hfw;
    int lines = 1;
    if (width == m_laidWidth)
        lines = m_lines;
    else if (m_naturalWidth > width && m_glyphMode)
        lines = int(breakGlyphs(qMax(width, 1)).size());
    else if (m_naturalWidth > width) {
        QTextLayout probe;
        lines = layOut(probe, qMax(width, 1));
    }
    m_hfwWidth = width;
    m_hfw = qCeil(lines * m_lineHeight);
    return m_hfw;
}

// Two lines of 40 in a height of 100 start at 10. If the lines are taller than the widget the
// result is negative, and they run over equally above and below.
QPointF SumFigureLabel::lineOrigin() const { return QPointF(0, (height() - m_lines * m_lineHeight) / 2.0); }

void SumFigureLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    // Covers a paint that comes with a width not yet laid out; drawing relies on line starts that
    // fit the current width.
    if (width() != m_laidWidth)
        relayout();
    QPainter p(this);
    if (m_glyphMode) {
        paintGlyphs(p);
        return;
    }
    p.setPen(palette().color(foregroundRole()));
    QList<QTextLayout::FormatRange> selections;
    if (m_anchor != m_cursor) {
        QTextLayout::FormatRange range;
        range.start = qMin(m_anchor, m_cursor);
        range.length = qAbs(m_cursor - m_anchor);
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections << range;
    }
    m_layout.draw(&p, lineOrigin(), selections);
}

// Gives the offset to add to the positions in m_x, not the left edge of the line. For a width of
// 100 and a second line running from 30 to 60, it is 35 - 30 = 5, and the first glyph lands at 5 +
// 30 = 35. Painting, repainting and hit testing all count on this.
qreal SumFigureLabel::glyphLineLeft(int line) const
{
    const int from = m_lineStarts.at(line);
    const int to = line + 1 < m_lineStarts.size() ? m_lineStarts.at(line + 1) : int(m_glyphs.size());
    return (width() - (m_x.at(to) - m_x.at(from))) / 2.0 - m_x.at(from);
}

// Each line centred, the selection behind its characters and they in the selection's colour.
void SumFigureLabel::paintGlyphs(QPainter &p)
{
    const QPointF origin = lineOrigin();
    const int selFrom = qMin(m_anchor, m_cursor);
    const int selTo = qMax(m_anchor, m_cursor);
    for (int line = 0; line < m_lineStarts.size(); ++line) {
        const int from = m_lineStarts.at(line);
        const int to = line + 1 < m_lineStarts.size() ? m_lineStarts.at(line + 1) : int(m_glyphs.size());
        const qreal left = glyphLineLeft(line);
        const qreal top = origin.y() + line * m_lineHeight;
        QGlyphRun run;
        run.setRawFont(m_glyphSource.rawFont());
        run.setGlyphIndexes(m_glyphs.mid(from, to - from));
        QList<QPointF> positions;
        positions.reserve(to - from);
        for (int i = from; i < to; ++i)
            positions << QPointF(m_x.at(i), 0);
        run.setPositions(positions);
        // Glyph runs are drawn from the baseline, hence the ascent below the top of the line.
        const QPointF at(left, top + m_ascent);
        // The part of the selection on this line: a line from 3 to 6 with a selection from 2 to 5
        // gives 3 to 5. With nothing selected here, a is not below b and the line is drawn once.
        const int a = qMax(from, selFrom);
        const int b = qMin(to, selTo);
        if (a >= b) {
            p.setPen(palette().color(foregroundRole()));
            p.drawGlyphRun(at, run);
            continue;
        }
        const QRectF selected(left + m_x.at(a), top, m_x.at(b) - m_x.at(a), m_lineHeight);
        p.save();
        // The whole run is drawn twice, first clipped to the outside of the selection and then to
        // the inside over the highlight. A glyph reaching over the edge thus changes colour
        // exactly there.
        p.setClipRegion(QRegion(rect()) - QRegion(selected.toAlignedRect()));
        p.setPen(palette().color(foregroundRole()));
        p.drawGlyphRun(at, run);
        p.setClipRect(selected);
        p.fillRect(selected, palette().brush(QPalette::Highlight));
        p.setPen(palette().color(QPalette::HighlightedText));
        p.drawGlyphRun(at, run);
        // Lifts the clip, which would otherwise cut off the following lines.
        p.restore();
    }
}

void SumFigureLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A change of height alone needs no new lines, since lineOrigin() reads the height on each
    // call.
    if (width() != m_laidWidth)
        relayout();
}

void SumFigureLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // An invalid hint always differs from the new one, so measure() tells the surrounding
        // layouts even if the sizes come out equal.
        m_hint = QSize();
        measure();
    }
    QWidget::changeEvent(event);
}

// Returns a boundary between characters, from 0 to the length of the text, and not a character.
// Points above or below the figure count as on the first or last line.
int SumFigureLabel::positionAt(const QPoint &point) const
{
    const QPointF origin = lineOrigin();
    if (m_glyphMode) {
        if (m_glyphs.isEmpty())
            return 0;
        const int line =
            qBound(0, int(std::floor((point.y() - origin.y()) / m_lineHeight)), int(m_lineStarts.size()) - 1);
        const int from = m_lineStarts.at(line);
        const int to = line + 1 < m_lineStarts.size() ? m_lineStarts.at(line + 1) : int(m_glyphs.size());
        const qreal x = point.x() - glyphLineLeft(line);
        // The nearest boundary between characters.
        int at = from;
        // With glyphs 10 wide, x = 14 is past the middle of the first (5) but not of the second
        // (15), so the answer is 1.
        while (at < to && x > (m_x.at(at) + m_x.at(at + 1)) / 2)
            ++at;
        return at;
    }
    if (m_layout.lineCount() == 0)
        return 0;
    const int row = qBound(0, int(std::floor((point.y() - origin.y()) / m_lineHeight)), m_layout.lineCount() - 1);
    return m_layout.lineAt(row).xToCursor(point.x() - origin.x());
}

// Because of the clamping, the key handler can pass a cursor one step past either end. An
// unchanged selection is not repainted.
void SumFigureLabel::setSelection(int anchor, int cursor)
{
    const int n = int(m_text.size());
    anchor = qBound(0, anchor, n);
    cursor = qBound(0, cursor, n);
    if (anchor == m_anchor && cursor == m_cursor)
        return;
    m_anchor = anchor;
    m_cursor = cursor;
    update();
}

void SumFigureLabel::copySelection() const
{
    const QString selected = selectedText();
    // With nothing selected, the clipboard keeps what it holds.
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected);
}

void SumFigureLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int at = positionAt(event->position().toPoint());
    // With Shift the old anchor stays and the selection grows or shrinks to the click; otherwise
    // both ends meet at the click, which clears it.
    setSelection(event->modifiers() & Qt::ShiftModifier ? m_anchor : at, at);
}

void SumFigureLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        setSelection(m_anchor, positionAt(event->position().toPoint()));
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Platforms with a separate mouse selection, such as X11, get it during the drag. An empty
        // selection does not overwrite it.
        if (clipboard->supportsSelection() && m_anchor != m_cursor)
            clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

void SumFigureLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        selectAll();
}

// The key sequences are those of the platform. Line and document keys do the same, as a wrapped
// figure still counts as one line. A plain arrow key drops the selection and moves one step from
// the cursor, not to the selection's edge.
void SumFigureLabel::keyPressEvent(QKeyEvent *event)
{
    const int n = int(m_text.size());
    if (event == QKeySequence::Copy)
        copySelection();
    else if (event == QKeySequence::SelectAll)
        selectAll();
    else if (event == QKeySequence::SelectPreviousChar)
        setSelection(m_anchor, m_cursor - 1);
    else if (event == QKeySequence::SelectNextChar)
        setSelection(m_anchor, m_cursor + 1);
    else if (event == QKeySequence::SelectStartOfLine || event == QKeySequence::SelectStartOfDocument)
        setSelection(m_anchor, 0);
    else if (event == QKeySequence::SelectEndOfLine || event == QKeySequence::SelectEndOfDocument)
        setSelection(m_anchor, n);
    else if (event == QKeySequence::MoveToPreviousChar)
        setSelection(m_cursor - 1, m_cursor - 1);
    else if (event == QKeySequence::MoveToNextChar)
        setSelection(m_cursor + 1, m_cursor + 1);
    else if (event == QKeySequence::MoveToStartOfLine || event == QKeySequence::MoveToStartOfDocument)
        setSelection(0, 0);
    else if (event == QKeySequence::MoveToEndOfLine || event == QKeySequence::MoveToEndOfDocument)
        setSelection(n, n);
    else {
        // Leaves the key to the parent widgets.
        event->ignore();
        return;
    }
    event->accept();
}

void SumFigureLabel::contextMenuEvent(QContextMenuEvent *event)
{
    // The two commands of a selectable label's own menu, in Qt's words.
    QMenu menu(this);
    QAction *copy =
        menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), [this] { copySelection(); });
    // The menu lives only while it is open, so its shortcuts mainly show the keys; at other times
    // keyPressEvent() handles them.
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(m_anchor != m_cursor);
    QAction *all =
        menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), [this] { selectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!m_text.isEmpty());
    menu.exec(event->globalPos());
}

// The selection collapses at the cursor and not at 0, so Shift with an arrow key goes on from the
// same place when the focus returns. Keeping it for a popup is what lets the menu's Copy find
// something to copy.
void SumFigureLabel::focusOutEvent(QFocusEvent *event)
{
    // As a selectable label: the selection goes when the focus moves on, not for a menu.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        setSelection(m_cursor, m_cursor);
    QWidget::focusOutEvent(event);
}
