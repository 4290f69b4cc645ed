/*
 * Draws a scaled preview of label paper, with a caption above a scrolling view of the sheet or
 * roll. A change of paper or size runs relayout, which turns millimetres into pixels once and
 * leaves the places in m_fig, the content of one label in m_items and the code painters ready.
 * Painting then only reads these: the sheet, one label and the frame come from kept pictures, and
 * the label picture is copied to every place that touches the paper. Anything that alters what a
 * label shows must therefore pass through relayout before the next paint.
 */
#include "labels/screens/LablePreview.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "pdf/PdfBarcode.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The web address the sample QR code stands for: the shape of a product's online link.
const QString kSampleLink = QStringLiteral("https://kestrova.example/p/1234567890123");

// Upper limits on the labels drawn, whatever repeat asks for. The capacity in the caption is
// worked out separately and is not limited by them.
constexpr int kSheetLabels = 24, kRollLabels = 8;
constexpr double kShadowRoom = 12; // below and beside the paper, for its shadow
constexpr double kShadowPad = 10; // around the paper in the kept picture of the sheet

} // namespace

// Fills the box with falling 45-degree lines. The lines are kept between paints and worked out
// again only when the box size changes or nothing has been kept yet. An empty box or a spacing of
// zero or less leaves the list empty, and nothing is drawn.
void _HatchPainter::paint(QPainter &p, const QSizeF &size) const
{
    const double bw = size.width(), bh = size.height();
    if (!painted || linesSize != size) {
        lines.clear();
        // The start at -bh lets the diagonals reach the lower left corner. For a box 10 wide and 4
        // high with spacing 5, x is -4, 1 and 6, and the first line runs from (-4, 0) to (0, 4);
        // the clip cuts what lies outside. Without the spacing test the loop would not end.
        if (bw > 0 && bh > 0 && spacing > 0)
            for (double x = -bh; x < bw; x += spacing)
                lines << QLineF(x, 0, x + bh, bh);
        linesSize = size;
        painted = true;
    }
    if (lines.isEmpty())
        return;
    // The box's clip takes the place of the painter's own, as it did when the hatching was
    // replayed from a recorded picture (the boxes lie inside the painter's clip).
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRectF(0, 0, bw, bh), Qt::ReplaceClip);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLines(lines);
    p.restore();
}

// Carries the kept lines over from the painter this one replaces, so an unchanged hatching is not
// worked out again. Set the fields of the new painter first, because the comparison reads them.
void _HatchPainter::takeOver(const _HatchPainter &old)
{
    if (shouldRepaint(old))
        return;
    lines = old.lines;
    linesSize = old.linesSize;
    // With another stroke width the copied lines do not count as ready, and the next paint builds
    // them anew.
    painted = old.painted && strokeWidth == old.strokeWidth;
}

// Works in two kept stages: the text is encoded once into bars or squares, and the outline is
// built from them for one box size. A new size therefore rebuilds the outline but does not encode
// again.
void _BarcodePainter::paint(QPainter &p, const QSizeF &size) const
{
    if (!encoded) {
        if (symbology == Symbology::Code128)
            bars = pdf::Code128(data, 1, 1).modules();
        else
            squares = QrImage::modules(data);
        encoded = true;
    }
    if (!painted || shapeSize != size) {
        // Every dark bar or square as one rectangle of one outline: filled in one pass, the
        // same pixels as each rectangle filled on its own.
        shape = QPainterPath();
        const double bw = size.width(), bh = size.height();
        if (symbology == Symbology::Code128) {
            // The modules share the box width evenly, so the symbol fills it from edge to edge; no
            // quiet zone is added here.
            const double module = bars.isEmpty() ? 0 : bw / double(bars.size());
            for (qsizetype i = 0; i < bars.size();) {
                if (!bars[i]) {
                    ++i;
                    continue;
                }
                // Neighbouring dark modules are joined into one rectangle, which leaves no seam
                // between them. With modules dark, dark, light, dark in a box 8 wide, each module
                // is 2 wide and the rectangles are 0 to 4 and 6 to 8.
                qsizetype j = i;
                while (j < bars.size() && bars[j])
                    ++j;
                shape.addRect(QRectF(i * module, 0, (j - i) * module, bh));
                i = j;
            }
        } else if (!squares.isEmpty()) {
            // The two directions are scaled on their own, so the squares are square only when the
            // box is; the content list gives the QR code equal sides.
            const double mx = bw / squares.side, my = bh / squares.side;
            for (int r = 0; r < squares.side; ++r)
                for (int k = 0; k < squares.side; ++k)
                    if (squares.dark.value(r * squares.side + k))
                        shape.addRect(QRectF(k * mx, r * my, mx, my));
        }
        shapeSize = size;
        painted = true;
    }
    if (shape.isEmpty())
        return;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Without smoothing each pixel is either black or untouched, so edges that fall between pixels
    // do not turn grey.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawPath(shape);
    p.restore();
}

// Takes both the encoding and the outline from the replaced painter when the two would draw the
// same. Otherwise this painter keeps its own state and encodes at its first paint.
void _BarcodePainter::takeOver(const _BarcodePainter &old)
{
    if (shouldRepaint(old))
        return;
    shape = old.shape;
    shapeSize = old.shapeSize;
    painted = old.painted;
    encoded = old.encoded;
    bars = old.bars;
    squares = old.squares;
}

// The caption: a grey box with a frame glyph and at most two lines of text.
class LableCaptionView : public QWidget
{
public:
    explicit LableCaptionView(LablePreview *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("lablePreviewCaption"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // One line of text, or two when it does not fit the width beside the glyph.
    void fitHeight()
    {
        const QFontMetricsF fm(font());
        // What is left for text after the side padding, the 16 pixel glyph and the 6 pixel gap: a
        // width of 360 leaves 322.
        const double room = width() - 8 - 16 - 6 - 8;
        const int lines = fm.horizontalAdvance(m_owner->captionText()) <= room ? 1 : 2;
        // Setting the height from within a resize settles at once, because the number of lines
        // depends on the width alone.
        setFixedHeight(int(std::ceil(lines * fm.lineSpacing() + 16)));
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        fitHeight();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(MyColors::bg_gray());
        p.drawRoundedRect(box, 8, 8);
        const double icon = 16;
        // The glyph at the start (right) side.
        const QRectF iconRect(box.right() - 8 - icon, box.center().y() - icon / 2, icon, icon);
        MyIcons::paint(MyIcons::Kind::AspectRatio, p, iconRect, MyColors::text_gray());
        const QRectF textRect(box.left() + 8, box.top() + 4, iconRect.left() - 6 - box.left() - 8, box.height() - 8);
        if (textRect.width() <= 0)
            return;
        const QFontMetricsF fm(font());
        const QString text = m_owner->captionText();
        // AlignAbsolute keeps right meaning the right-hand side; in right-to-left text Qt would
        // otherwise mirror it to the left.
        QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QTextLayout layout(text, font());
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QTextLine> lines;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Each line needs its width before the next one is created, since the width decides
            // where the following line starts.
            line.setLineWidth(textRect.width());
            lines << line;
        }
        layout.endLayout();
        p.setPen(MyColors::text_black());
        p.setFont(font());
        const double lh = fm.lineSpacing();
        const int shown = int(std::min<qsizetype>(lines.size(), 2));
        double y = textRect.center().y() - shown * lh / 2;
        for (int i = 0; i < shown; ++i) {
            const QTextLine &line = lines[i];
            QString part = text.mid(line.textStart(), line.textLength());
            // When the text needs three lines or more, the second one is given all the remaining
            // text and shortened with an ellipsis, so the reader sees that something was cut.
            if (i == 1 && lines.size() > 2)
                part = fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, textRect.width());
            p.drawText(QRectF(textRect.left(), y, textRect.width(), lh),
                       Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, part.trimmed());
            y += lh;
        }
    }

private:
    LablePreview *m_owner;
};

// The paper and its labels, as large as the paper (with room for its shadow) and centred at
// the top of the view's width.
class LablePaperView : public QWidget
{
public:
    // It starts without a parent because the scroll area takes ownership in setWidget. Figures and
    // pictures are read from the owner at each paint, and nothing is kept here.
    explicit LablePaperView(LablePreview *owner) : QWidget(nullptr), m_owner(owner)
    {
        setObjectName(QStringLiteral("lablePreviewPaper"));
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const LablePreview::Figures &f = m_owner->m_fig;
        // From here on the paper's top left corner is the origin, which is what _buildPaper and
        // the label rectangles expect.
        p.translate(f.paperRect.topLeft());
        m_owner->_buildPaper(p, f.roll ? std::nullopt : std::optional<double>(f.paperRect.height()), f.roll,
                             f.paperRect.width(), f.c);
        ++m_owner->m_paints;
    }

private:
    LablePreview *m_owner;
};

LablePreview::LablePreview(const MyPaper &paper, QString sampleName, QString sampleBarcode, QString sampleDate,
                           double samplePrice, QWidget *parent)
    : QWidget(parent), m_paper(paper), m_sampleName(std::move(sampleName)), m_sampleBarcode(std::move(sampleBarcode)),
      m_sampleDate(std::move(sampleDate)), m_samplePrice(samplePrice), m_currency(G::currency())
{
    setObjectName(QStringLiteral("lablePreview"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    m_caption = new LableCaptionView(this);
    col->addWidget(m_caption);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("lablePreviewScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // relayout gives the paper view a fixed size; a resizable widget would be stretched to the
    // viewport by the scroll area.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_paperView = new LablePaperView(this);
    m_scroll->setWidget(m_paperView);
    col->addWidget(m_scroll, 1);
    m_paperHatch.strokeWidth = 1;
    m_labelHatch.strokeWidth = 1;
    m_bars.symbology = _BarcodePainter::Symbology::Code128;
    m_qr.symbology = _BarcodePainter::Symbology::Qr;
    // Comes last, because it reads the viewport's width and updates the caption and paper view
    // made above.
    relayout();
}

LablePreview::~LablePreview() = default;

QWidget *LablePreview::paperView() const { return m_paperView; }

void LablePreview::setPaper(const MyPaper &paper)
{
    m_paper = paper;
    relayout();
}

void LablePreview::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout();
}

// How many whole labels fit between the margins, by columns times rows. On 210 × 297 paper without
// margins, labels of 70 × 37 give 3 × 8 = 24. A label side that is zero, negative or not a number
// gives 0.
int LablePreview::_capacity(const MyPaper &paper, double w, double h)
{
    const double lw = paper.lableWidth, lh = paper.lableHeight;
    if (!(lw > 0) || !(lh > 0))
        return 0;
    const double uw = std::max(w - paper.paperLeft - paper.paperRight, 0.0);
    const double uh = std::max(h - paper.paperTop - paper.paperBottom, 0.0);
    const double n = std::floor(uw / lw) * std::floor(uh / lh);
    if (!std::isfinite(n) || n < 0)
        return 0;
    // The limit keeps the conversion to int in range when the labels are tiny.
    return int(std::min(n, 1e9));
}

// Whole millimetres are written without decimals and others with one: 80 gives 80 and 57.25 gives
// a single decimal.
QString LablePreview::_num(double mm)
{
    if (std::isfinite(mm) && mm == std::round(mm))
        return QString::number(qint64(std::round(mm)));
    return QString::number(mm, 'f', 1);
}

QString LablePreview::_caption(bool roll, int capacity, double w, double h)
{
    if (roll)
        return QStringLiteral("کاغذ: ") + _num(w) + QStringLiteral(" میلی‌متر × رول (نامحدود)");
    return QStringLiteral("کاغذ: ") + _num(w) + QStringLiteral(" × ") + _num(h) + QStringLiteral(" میلی‌متر")
           + QStringLiteral("  •  ظرفیت ≈ ") + QString::number(capacity) + QStringLiteral(" لیبل");
}

// Drops the fraction and sets a comma between groups of three digits. For 1234567.9 the digits are
// 1234567, commas go in at 4 and then at 1, and the result is 1,234,567.
QString LablePreview::_fmt(double price)
{
    const double whole = std::trunc(price);
    const bool negative = whole < 0;
    QString digits = std::isfinite(whole) ? QString::number(std::fabs(whole), 'f', 0) : QStringLiteral("0");
    // Going from the right keeps the positions still to come valid after each insertion. The sign
    // is added afterwards, so it is never counted as a digit.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return negative ? u'-' + digits : digits;
}

// Works out every figure the painting uses and then asks for the smallest repaint that will do.
// The order matters: the scale comes first, then the paper and label places, then the content of
// one label and its fit, and last the painters and the comparison with the previous figures.
void LablePreview::relayout()
{
    Figures f;
    const QSizeF mm = m_paper.previewSizeMm();
    f.w = mm.width() > 0 ? mm.width() : 80;
    f.h = mm.height();
    // A height that is not above zero means a roll, whose drawn length follows from its rows of
    // labels further down.
    f.roll = !(f.h > 0);
    if (f.roll)
        f.h = 0;
    const double W = width() > 0 ? width() : 360;
    const double H = height() > 0 ? height() : 360;
    const double H2 = std::max(H - 4, 180.0);
    // Pixels per millimetre. A roll is fitted to the width alone, a sheet to both sides: 210 × 297
    // in a 360 × 360 view gives the smaller of 1.65 and 1.08. Since H2 does not fall below 180, a
    // sheet stops shrinking in a low view and is scrolled instead.
    double c = f.roll ? 0.94 * W / f.w : std::min(0.96 * W / f.w, 0.9 * H2 / f.h);
    if (!std::isfinite(c) || !(c > 0))
        c = 1;
    f.c = c;
    const QString caption = _caption(f.roll, f.roll ? 0 : _capacity(m_paper, f.w, f.h), f.w, f.h);
    // A keystroke that leaves the caption as it was (most do) leaves it unpainted.
    const bool captionChanged = caption != m_captionText;
    m_captionText = caption;

    const MyPaper &p = m_paper;
    const double pw = f.w * c;
    const double lw = p.lableWidth * c, lh = p.lableHeight * c;
    const int count = std::min(std::max(p.repeat, 1), f.roll ? kRollLabels : kSheetLabels);
    const double left = p.paperLeft * c, right = p.paperRight * c, top = p.paperTop * c, bottom = p.paperBottom * c;
    const double usableW = std::max(pw - left - right, 0.0);
    const bool drawable = lw > 0 && lh > 0 && std::isfinite(lw) && std::isfinite(lh);
    // The small addition keeps a quotient that should be whole, such as 3, from being floored to 2
    // by rounding. At least one label stands in a row even when it is wider than the usable width.
    const int perRow = drawable ? std::max(1, int(std::min(std::floor(usableW / lw + 1e-9), 1e6))) : 1;
    // Rounds up, so a partly filled row counts: 10 labels at 3 per row give (10 + 2) / 3 = 4 rows.
    const int rows = drawable ? (count + perRow - 1) / perRow : 0;
    double ph = 0;
    if (f.roll) {
        // On a roll the printable area is only as wide as the labels in its fullest row, and lies
        // against the right margin.
        const double areaW = drawable ? std::min(perRow, count) * lw : 0;
        f.printable = QRectF(pw - right - areaW, top, areaW, rows * lh);
        ph = top + rows * lh + bottom;
    } else {
        ph = f.h * c;
        f.printable = QRectF(left, top, usableW, std::max(ph - top - bottom, 0.0));
    }
    if (drawable) {
        f.labels = count;
        for (int i = 0; i < count; ++i) {
            const int r = i / perRow, k = i % perRow;
            // Labels are laid from right to left and then downwards. With 3 per row, label 4 is in
            // row 1 at k = 1, so its left edge is two label widths from the right.
            f.labelRects << QRectF(f.printable.right() - (k + 1) * lw, f.printable.top() + r * lh, lw, lh);
        }
    }
    const double viewW = m_scroll ? std::max(m_scroll->viewport()->width(), 1) : W;
    // A paper narrower than the view is centred; a wider one starts at the left edge rather than
    // at a negative position.
    f.paperRect = QRectF(std::max((viewW - pw) / 2, 0.0), 2, pw, ph);

    // One label: the face inside the margins, the content scaled down to fit.
    const double m = std::max((p.lableWidth - p.lableLeft - p.lableRight) * c, 1.0);
    m_items = _labelContent(c, m);
    double colW = 0, colH = 0;
    for (const Item &it : m_items) {
        colW = std::max(colW, it.w);
        colH += it.h;
    }
    f.contentSize = QSizeF(colW, colH);
    double y = 0;
    f.emptyLabel = false;
    for (const Item &it : m_items) {
        if (it.kind == Item::Bars)
            f.barsRect = QRectF((colW - it.w) / 2, y, it.w, it.h);
        // This text must stay identical to the fallback in _labelContent, since it is how an empty
        // label is recognised here.
        if (it.kind == Item::Text && it.text == QStringLiteral("لیبل خالی"))
            f.emptyLabel = true;
        y += it.h;
    }
    f.hasTitle = !p.fixTitle.trimmed().isEmpty();
    const double spacing = std::max(0.4 * c, 0.5);
    const double innerW = lw - (p.lableLeft + p.lableRight) * c, innerH = lh - (p.lableTop + p.lableBottom) * c;
    const double availW = innerW - 2 * spacing, availH = innerH - 2 * spacing;
    double scale = 0;
    // One factor for both directions keeps the proportions, and 1.0 prevents enlarging. Content
    // 200 wide in 100 available is drawn at 0.5 if its height then fits. When the margins leave no
    // room the factor stays 0 and no content is drawn.
    if (availW > 0 && availH > 0 && colW > 0 && colH > 0)
        scale = std::min({1.0, availW / colW, availH / colH});
    f.contentScale = scale;
    const double faceW = colW * scale + 2 * spacing, faceH = colH * scale + 2 * spacing;
    // The white face wraps the scaled content instead of filling the label, and sits in the top
    // right corner inside the margins.
    f.faceRect = QRectF(lw - p.lableRight * c - faceW, p.lableTop * c, faceW, faceH);

    // The painters: a new one takes the old one's picture when it would draw the same.
    const QColor oldHatch = m_paperHatch.color, oldHint = m_frameHint;
    m_frameHint = MyColors::hint();
    _HatchPainter paperHatch;
    paperHatch.color = MyColors::withAlpha(MyColors::color_attention(), 0.30);
    paperHatch.spacing = 6;
    paperHatch.strokeWidth = 1;
    paperHatch.takeOver(m_paperHatch);
    m_paperHatch = paperHatch;
    _HatchPainter labelHatch;
    labelHatch.color = MyColors::withAlpha(QColor(0x60, 0x7D, 0x8B), 0.28);
    labelHatch.spacing = 5;
    labelHatch.strokeWidth = 1;
    labelHatch.takeOver(m_labelHatch);
    m_labelHatch = labelHatch;
    _BarcodePainter bars;
    bars.symbology = _BarcodePainter::Symbology::Code128;
    bars.data = m_sampleBarcode;
    bars.takeOver(m_bars);
    m_bars = bars;
    _BarcodePainter qr;
    qr.symbology = _BarcodePainter::Symbology::Qr;
    qr.data = kSampleLink;
    qr.takeOver(m_qr);
    m_qr = qr;

    // When the paper stays as it was (a change of the labels' size, margins or content), only
    // the labels' places before and after are painted again: the sheet, its frame and whatever
    // lies over the rest of the view (the editor's save button) stay as they are.
    const Figures old = m_fig;
    const bool samePaper = old.paperRect == f.paperRect && old.printable == f.printable && old.roll == f.roll
                           && oldHatch == paperHatch.color && oldHint == m_frameHint;
    m_fig = f;
    // The label picture has no key of its own, so every relayout discards it. The sheet and frame
    // pictures compare their keys instead and can outlive a relayout.
    m_labelPainted = false;
    if (m_paperView) {
        const QSize viewSize(int(std::ceil(std::max(viewW, pw))), int(std::ceil(f.paperRect.bottom() + kShadowRoom)));
        // Read before setFixedSize, after which the sizes would always agree.
        const bool sameView = m_paperView->size() == viewSize;
        m_paperView->setFixedSize(viewSize);
        if (samePaper && sameView) {
            QRectF changed;
            // The old places are included so that labels which moved or disappeared are wiped as
            // well.
            for (const QRectF &r : old.labelRects)
                changed |= r;
            for (const QRectF &r : f.labelRects)
                changed |= r;
            // A pixel more on every side: the labels are set on whole pixels.
            if (!changed.isEmpty())
                m_paperView->update(changed.translated(f.paperRect.topLeft()).adjusted(-2, -2, 2, 2).toAlignedRect());
        } else {
            m_paperView->update();
        }
    }
    if (m_caption && captionChanged) {
        static_cast<LableCaptionView *>(m_caption)->fitHeight();
        m_caption->update();
    }
}

QFont LablePreview::itemFont(const Item &item, const QPaintDevice *device) const
{
    QFont font = this->font();
    const int dpi = device ? device->logicalDpiY() : logicalDpiY();
    // Turns a pixel size into points for the device painted on, so a text takes the same pixels on
    // the screen and in a picture: 16 pixels at 96 dpi are 12 points. The lower limit is there
    // because Qt rejects a point size of zero or less.
    font.setPointSizeF(std::max(item.fontPx * 72.0 / std::max(dpi, 1), 0.01));
    font.setWeight(QFont::Weight(item.weight));
    return font;
}

// Lists the content of one label from top to bottom, at full size before any fitting. c is pixels
// per millimetre and m the width for the barcode and rule. relayout and paintContent both stack
// the items by their heights, so the order here is the order on the label.
QList<LablePreview::Item> LablePreview::_labelContent(double c, double m) const
{
    // Pixels per typographic point, at 72 points to 25.4 millimetres. With c = 4 this is about
    // 1.41, so a 12 point text is about 16.9 pixels high.
    const double pt = c * 25.4 / 72;
    const MyPaper &p = m_paper;
    QList<Item> items;
    const auto gap = [&](double points) { items.append({Item::Gap, 0, points * pt, {}, 0, 400}); };
    // The widths measured before, for this face and screen: a keystroke that changes no text
    // and no scale measures nothing again.
    const QFont face = font();
    const int dpi = logicalDpiY();
    // The kept widths hold for one face and resolution only; the key below does not contain
    // either.
    if (face != m_measuredFace || dpi != m_measuredDpi) {
        m_textWidths.clear();
        m_measuredFace = face;
        m_measuredDpi = dpi;
    }
    const auto text = [&](const QString &t, int weight, double points) {
        Item it{Item::Text, 0, 1.05 * points * pt, t, points * pt, weight};
        // The separator character keeps the three parts from running together, and 17 digits tell
        // apart any two font sizes.
        const QString key =
            t + QChar(0x1f) + QString::number(it.fontPx, 'g', 17) + QChar(0x1f) + QString::number(weight);
        auto kept = m_textWidths.constFind(key);
        if (kept == m_textWidths.constEnd()) {
            // Each new scale adds new keys, so resizing would let the store grow without end.
            // Emptying it only costs measuring again.
            if (m_textWidths.size() > 64)
                m_textWidths.clear();
            kept = m_textWidths.insert(key, QFontMetricsF(itemFont(it, this), this).horizontalAdvance(t));
        }
        it.w = *kept;
        items.append(it);
    };
    bool shown = false;
    gap(2);
    const QString title = p.fixTitle.trimmed();
    if (!title.isEmpty()) {
        text(title, 800, 12);
        gap(6);
        shown = true;
    }
    if (p.showName) {
        text(m_sampleName, 800, 12);
        shown = true;
    }
    if (p.qr) {
        gap(2);
        items.append({Item::Qr, 30 * pt, 30 * pt, {}, 0, 400});
        gap(2);
        text(QStringLiteral("اسکن کن"), 800, 8);
        shown = true;
    }
    gap(1);
    if (p.price) {
        text(QStringLiteral("قیمت: ") + _fmt(m_samplePrice) + u' ' + m_currency, 800, 10);
        gap(1);
        shown = true;
    }
    if (p.barcode) {
        // 28 × 9 millimetres, narrowed when the label is smaller: with c = 4 and 25 millimetres
        // between the margins, the smaller of 112 and 100 is used.
        items.append({Item::Bars, std::min(28 * c, m), 9 * c, {}, 0, 400});
        shown = true;
    }
    if (p.barcodeString) {
        text(m_sampleBarcode, 800, 9);
        shown = true;
    }
    if (p.date) {
        gap(1);
        items.append({Item::Rule, 0.92 * m, std::max(0.6 * pt, 0.6), {}, 0, 400});
        gap(1);
        text(m_sampleDate, 700, 9);
        shown = true;
    }
    if (!shown)
        text(QStringLiteral("لیبل خالی"), 700, 10);
    return items;
}

// Draws the items at full size from the origin; _buildLabel has already moved and scaled the
// painter. Each box is centred in the widest item's width.
void LablePreview::paintContent(QPainter &p) const
{
    const double colW = m_fig.contentSize.width();
    double y = 0;
    for (const Item &it : m_items) {
        const QRectF box((colW - it.w) / 2, y, it.w, it.h);
        switch (it.kind) {
        case Item::Gap:
            break;
        case Item::Text: {
            p.setFont(itemFont(it, p.device()));
            p.setPen(Qt::black);
            // As wide as the column, so the measured width never cuts a glyph.
            p.drawText(QRectF(0, y, colW, it.h), Qt::AlignCenter | Qt::TextDontClip, it.text);
            break;
        }
        case Item::Qr:
            _barcode(p, _BarcodePainter::Symbology::Qr, kSampleLink, box);
            break;
        case Item::Bars:
            _barcode(p, _BarcodePainter::Symbology::Code128, m_sampleBarcode, box);
            break;
        case Item::Rule:
            p.fillRect(box, Qt::black);
            break;
        }
        y += it.h;
    }
}

void LablePreview::_barcode(QPainter &p, _BarcodePainter::Symbology symbology, const QString &text,
                            const QRectF &box) const
{
    const _BarcodePainter &painter = symbology == _BarcodePainter::Symbology::Qr ? m_qr : m_bars;
    // The kept painters hold the encoding of one text each, so another text draws nothing rather
    // than the wrong code.
    if (painter.data != text || box.width() <= 0 || box.height() <= 0)
        return;
    p.save();
    p.translate(box.topLeft());
    painter.paint(p, box.size());
    p.restore();
}

void LablePreview::_buildLabel(QPainter &p, double lw, double lh, double c) const
{
    const MyPaper &paper = m_paper;
    const double pt = c * 25.4 / 72;
    // The hatching comes first and covers the whole label; the face then hides it, leaving it
    // visible in the margins and any unused space.
    m_labelHatch.paint(p, QSizeF(lw, lh));
    const QRectF face = m_fig.faceRect;
    if (face.width() <= 0 || face.height() <= 0)
        return;
    p.save();
    p.setClipRect(QRectF(0, 0, lw, lh), Qt::IntersectClip);
    const double radius = std::max(2 * pt, 1.5);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(face, radius, radius);
    p.fillPath(shape, Qt::white);
    if (paper.border) {
        const double stroke = std::max(0.6 * pt, 0.7);
        p.setPen(QPen(Qt::black, stroke));
        p.setBrush(Qt::NoBrush);
        // Moved inwards by half the stroke, because a pen is centred on its path and would
        // otherwise spill over the face's edge.
        p.drawRoundedRect(face.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), radius, radius);
    }
    if (m_fig.contentScale > 0) {
        // Must be the same spacing as in relayout, where the face was sized for it; otherwise the
        // content would no longer be centred in the face.
        const double spacing = std::max(0.4 * c, 0.5);
        p.setClipPath(shape, Qt::IntersectClip);
        p.translate(face.left() + spacing, face.top() + spacing);
        p.scale(m_fig.contentScale, m_fig.contentScale);
        paintContent(p);
    }
    p.restore();
}

void LablePreview::paintFrame(QPainter &p, const QRectF &paper) const
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(MyColors::withAlpha(MyColors::hint(), 0.55), 1));
    // The half pixel puts the one-pixel pen in the middle of a pixel row, so an unshifted frame at
    // a whole position is sharp.
    p.drawRect(paper.adjusted(0.5, 0.5, -0.5, -0.5));
}

// The reference points to a single kept picture, which the next call with another size, shift or
// colour replaces.
const QPixmap &LablePreview::framePicture(const QRectF &paper, QPointF shift) const
{
    const QColor colour = MyColors::withAlpha(MyColors::hint(), 0.55);
    const QString key = QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(paper.width(), 0, 'g', 17)
                            .arg(paper.height(), 0, 'g', 17)
                            .arg(shift.x(), 0, 'g', 17)
                            .arg(shift.y(), 0, 'g', 17)
                            .arg(colour.name(QColor::HexArgb));
    if (key == m_frameKey && !m_framePicture.isNull())
        return m_framePicture;
    const QSize px(std::max(1, int(std::ceil(paper.width() + 2 * kShadowPad))),
                   std::max(1, int(std::ceil(paper.height() + 2 * kShadowPad))));
    m_framePicture = QPixmap(px);
    m_framePicture.fill(Qt::transparent);
    QPainter p(&m_framePicture);
    p.translate(QPointF(kShadowPad, kShadowPad) + shift);
    paintFrame(p, paper);
    p.end();
    m_frameKey = key;
    return m_framePicture;
}

// Keeps the parts that do not depend on the label's content: shadow, white paper and hatched
// margins. The key holds what they are drawn from, so editing a label's text does not redraw them.
const QPixmap &LablePreview::sheetPicture(const QRectF &paper) const
{
    const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                            .arg(paper.width())
                            .arg(paper.height())
                            .arg(m_fig.printable.left())
                            .arg(m_fig.printable.top())
                            .arg(m_fig.printable.width())
                            .arg(m_fig.printable.height())
                            .arg(m_paperHatch.color.name(QColor::HexArgb));
    if (key == m_sheetKey && !m_sheetPicture.isNull())
        return m_sheetPicture;
    const qreal dpr = devicePixelRatioF();
    const QSize px(std::max(1, int(std::ceil((paper.width() + 2 * kShadowPad) * dpr))),
                   std::max(1, int(std::ceil((paper.height() + 2 * kShadowPad) * dpr))));
    m_sheetPicture = QPixmap(px);
    m_sheetPicture.setDevicePixelRatio(dpr);
    m_sheetPicture.fill(Qt::transparent);
    QPainter p(&m_sheetPicture);
    p.translate(kShadowPad, kShadowPad);
    // A soft shadow, 3 pixels down: rings of faint black fading outwards.
    const QRectF shadow = paper.translated(0, 3);
    // The opacity falls from 30 at the first ring to 5 at the sixth. The last ring ends 6 + 3 = 9
    // pixels below the paper, inside the 10 pixel padding. The side strips leave out the corners,
    // which would otherwise be darkened twice.
    for (int i = 1; i <= 6; ++i) {
        const QColor ring(0, 0, 0, int(255 * 0.12 * (7 - i) / 6.0));
        const QRectF outer = shadow.adjusted(-i, -i, i, i), inner = shadow.adjusted(-i + 1, -i + 1, i - 1, i - 1);
        p.fillRect(QRectF(outer.left(), outer.top(), outer.width(), 1), ring);
        p.fillRect(QRectF(outer.left(), inner.bottom(), outer.width(), 1), ring);
        p.fillRect(QRectF(outer.left(), inner.top(), 1, inner.height()), ring);
        p.fillRect(QRectF(inner.right(), inner.top(), 1, inner.height()), ring);
    }
    p.fillRect(paper, Qt::white);
    p.setClipRect(paper);
    m_paperHatch.paint(p, paper.size());
    // Painted after the hatching, so that only the margins stay hatched.
    p.fillRect(m_fig.printable, Qt::white);
    p.end();
    m_sheetKey = key;
    return m_sheetPicture;
}

// Every label on the paper is the same, so one is drawn at the size of the first place and copied
// to the others. It is drawn at the first request after a relayout.
const QPixmap &LablePreview::labelPicture() const
{
    if (!m_labelPainted) {
        const QRectF r = m_fig.labelRects.value(0);
        const qreal dpr = devicePixelRatioF();
        // Counted in device pixels and rounded up, so no part of the label is cut: 100.3 wide at a
        // ratio of 1.5 needs 151.
        const QSize px(std::max(1, int(std::ceil(r.width() * dpr))), std::max(1, int(std::ceil(r.height() * dpr))));
        m_labelPicture = QPixmap(px);
        m_labelPicture.setDevicePixelRatio(dpr);
        m_labelPicture.fill(Qt::white);
        QPainter lp(&m_labelPicture);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setRenderHint(QPainter::TextAntialiasing);
        lp.setLayoutDirection(Qt::RightToLeft);
        _buildLabel(lp, r.width(), r.height(), m_fig.c);
        lp.end();
        m_labelPainted = true;
    }
    return m_labelPicture;
}

// Layers the sheet, the labels and the frame in that order, so the frame stays visible over labels
// that reach the paper's edge. The origin must be the paper's top left corner.
void LablePreview::_buildPaper(QPainter &p, std::optional<double> paperHeightPx, bool roll, double paperWidthPx,
                               double) const
{
    const QRectF paper(0, 0, paperWidthPx, roll ? m_fig.paperRect.height() : paperHeightPx.value_or(0));
    p.drawPixmap(QPointF(-kShadowPad, -kShadowPad), sheetPicture(paper));
    p.save();
    // Labels that reach past the paper are cut at its edge, as when the wanted number does not fit
    // on the sheet.
    p.setClipRect(paper);
    if (!m_fig.labelRects.isEmpty()) {
        const QPixmap &label = labelPicture();
        for (const QRectF &r : m_fig.labelRects)
            if (r.intersects(paper))
                p.drawPixmap(r.topLeft(), label);
    }
    p.restore();
    // Stroked straight, the frame's long sides are filled row by row through the painter's
    // worker threads at every paint; copied from its kept picture they are four small blits.
    // The picture is set on whole pixels, so the frame in it is drawn shifted by the part of a
    // pixel that rounding drops: the same pixels either way.
    const QTransform &device = p.deviceTransform();
    const int side = int(kShadowPad) + 3;
    // The kept picture suits only an unscaled, unrotated painter at a pixel ratio of 1. It also
    // needs a paper at least 26 pixels each way, twice the strip width of 13, for the four strips
    // to lie apart.
    if (_strokeFrame || device.type() > QTransform::TxTranslate || devicePixelRatioF() != 1 || paper.width() < 2 * side
        || paper.height() < 2 * side) {
        paintFrame(p, paper);
        return;
    }
    // Where the picture's corner falls on the screen, on whole pixels; each side is set at its
    // own whole pixel from there (rounded alone, a side half a pixel off could round the other way).
    const QPointF at(device.dx() - kShadowPad, device.dy() - kShadowPad);
    const QPoint corner(qRound(at.x()), qRound(at.y()));
    // With the picture's corner due at 10.3, it is set at 10 and the frame inside is drawn 0.3
    // further on.
    const QPointF shift = at - QPointF(corner);
    const QPixmap &frame = framePicture(paper, shift);
    const int fw = frame.width(), fh = frame.height();
    // The strips meet without overlapping, since the half-transparent line would be darker where
    // it was copied twice. For a paper of 100 × 100 the picture is 120 high: rows 0 to 12 on top,
    // 13 to 105 at the sides and 106 to 119 below. The far strips are one pixel wider because the
    // picture's size was rounded up.
    const QRect strips[4] = {QRect(0, 0, fw, side), QRect(0, fh - side - 1, fw, side + 1),
                             QRect(0, side, side, fh - 2 * side - 1),
                             QRect(fw - side - 1, side, side + 1, fh - 2 * side - 1)};
    for (const QRect &strip : strips)
        if (strip.isValid())
            p.drawPixmap(QPointF(corner + strip.topLeft()) - QPointF(device.dx(), device.dy()), frame, QRectF(strip));
}
