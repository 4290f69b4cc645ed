#include "ui/MyText.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/TextDisplay.h"
#include "ui/AppFonts.h"
#include "ui/MarkupPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
QString cssWeight(int w) { return QString::number(w); }

QString cssPx(double px) { return QString::number(qRound(px)) + QStringLiteral("px"); }
} // namespace

MyText::MyText(const QString &text, const Options &options, QWidget *parent)
    : QLabel(parent), m_source(text), m_opt(options)
{
    setOpenExternalLinks(false);
    rebuild();
}

void MyText::setText(const QString &text)
{
    m_source = text;
    rebuild();
}

void MyText::setOptions(const Options &options)
{
    m_opt = options;
    rebuild();
}

QString MyText::faEn(const QString &text) const { return TextDisplay::faEn(text, m_opt.showOnlyEng); }

Markup::Style MyText::baseStyle() const
{
    Markup::Style s;
    s.size = Markup::effectiveSize(m_opt.size, TextDisplay::fontSizeStep());
    s.weight = m_opt.very_bold ? 900 : (m_opt.bold ? 600 : 300);
    s.color = m_opt.color.value_or(MyColors::text_black());
    return s;
}

void MyText::rebuild()
{
    m_heights.clear();
    m_segments.clear();
    m_plain.clear();
    const Markup::Style base = baseStyle();

    QFont f = font();
    f.setPixelSize(std::max(1, qRound(base.size)));
    f.setWeight(QFont::Weight(base.weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    // Plain texts are set a little looser: as many pixels between words as the line-height
    // factor. Marked-up pieces keep the font's own spacing.
    f.setWordSpacing(!m_opt.plain && Markup::haveTag(m_source) ? 0 : m_opt.height);
    setFont(f);
    setLayoutDirection(m_opt.textDirection);
    setAlignment(m_opt.align | Qt::AlignVCenter);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, base.color);
    setPalette(pal);

    Qt::TextInteractionFlags flags = Qt::NoTextInteraction;
    if (m_opt.selectable)
        flags = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    setTextInteractionFlags(flags);
    setWordWrap(m_opt.maxLines != 1 || m_opt.selectable);

    m_markup = !m_opt.plain && Markup::haveTag(m_source);
    m_formats.clear();
    if (m_markup && m_opt.selectable) {
        // Selection needs the label's own document.
        m_segments = Markup::split_text(m_source);
        const int lineHeight = qRound(m_opt.height * 100);
        QString html = QStringLiteral("<p dir=\"%1\" style=\"margin:0;line-height:%2%;\">")
                           .arg(m_opt.textDirection == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"))
                           .arg(lineHeight);
        for (const Markup::Struct &seg : std::as_const(m_segments)) {
            const Markup::Style s = Markup::styleFor(base, seg.tags);
            QString escaped = faEn(seg.text).toHtmlEscaped();
            escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            html += QStringLiteral("<span style=\"font-size:%1;font-weight:%2;color:%3;\">%4</span>")
                        .arg(cssPx(s.size), cssWeight(s.weight), s.color.name(QColor::HexArgb), escaped);
        }
        html += QStringLiteral("</p>");
        setTextFormat(Qt::RichText);
        QLabel::setText(html);
    } else if (m_markup) {
        m_segments = Markup::split_text(m_source);
        QString shown;
        for (const Markup::Struct &seg : std::as_const(m_segments)) {
            const Markup::Style s = Markup::styleFor(base, seg.tags);
            const QString t = faEn(seg.text);
            QFont pieceFont = f;
            pieceFont.setPixelSize(std::max(1, qRound(s.size)));
            pieceFont.setWeight(QFont::Weight(s.weight));
            QTextCharFormat format;
            format.setFont(pieceFont);
            format.setForeground(s.color);
            m_formats.append({int(shown.size()), int(t.size()), format});
            shown += t;
        }
        setTextFormat(Qt::PlainText);
        QLabel::setText(shown);
    } else {
        QString t = faEn(m_source);
        if (m_opt.max_lenght > 0 && t.size() > m_opt.max_lenght)
            t = t.left(m_opt.max_lenght) + QStringLiteral("...");
        m_plain = t;
        setTextFormat(Qt::PlainText);
        QLabel::setText(t);
    }
    applyLineLimit();
}

void MyText::applyLineLimit()
{
    if (m_opt.selectable || m_opt.maxLines <= 0) {
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const QFontMetricsF fm(font());
    if (paintsLines()) {
        // A marked-up line is as tall as its largest piece makes it.
        qreal tallest = lineHeightFor(font());
        for (const QTextLayout::FormatRange &r : std::as_const(m_formats))
            tallest = std::max(tallest, lineHeightFor(r.format.font()));
        const QMargins m = contentsMargins();
        setMaximumHeight(int(std::ceil(tallest * m_opt.maxLines)) + m.top() + m.bottom() + 2 * margin());
    } else {
        setMaximumHeight(int(std::ceil(fm.height() * m_opt.maxLines * std::max(1.0, m_opt.height * 0.8))) + 2);
    }
    elideToWidth();
}

void MyText::elideToWidth()
{
    if (!m_markup && m_opt.maxLines == 1 && m_opt.overflow != Qt::ElideNone && width() > 0)
        QLabel::setText(QFontMetricsF(font()).elidedText(m_plain, m_opt.overflow, width()));
}

void MyText::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    elideToWidth();
}

bool MyText::paintsLines() const { return !m_opt.selectable && textFormat() == Qt::PlainText; }

qreal MyText::lineHeightFor(const QFont &f) const
{
    return std::max({1.0, m_opt.height * f.pixelSize(), std::ceil(AppFonts::ink(f).height())});
}

qreal MyText::lineHeight() const { return lineHeightFor(font()); }

qreal MyText::layOutLines(qreal width, QPainter *painter, const QRectF &box, qreal *widest, bool wrap,
                          qreal *widestWord) const
{
    if (widest)
        *widest = 0;
    if (widestWord)
        *widestWord = 0;
    if (QLabel::text().isEmpty())
        return painter ? 0 : lineHeight(); // an empty text still takes one line
    QString t = QLabel::text();
    t.replace(u'\n', QChar::LineSeparator);
    QList<QTextLayout::FormatRange> formats = m_formats;
    if (m_opt.breakDigitGroups && wrap)
        // A grouped number may break after its group separators.
        MarkupPainter::addBreaks(t, formats, Formater::digitGroupBreaks(t));
    QTextLayout layout(t, font());
    // The letters shaped for laying the lines out are kept for drawing them.
    layout.setCacheEnabled(true);
    if (!formats.isEmpty())
        layout.setFormats(formats);
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setAlignment(QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask));
    option.setWrapMode(wrap && wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    const QFontMetricsF fm(font());
    const qreal plainLine = lineHeight();
    const AppFonts::Ink plainInk = AppFonts::ink(font());
    const int most = m_opt.maxLines > 0 ? m_opt.maxLines : std::numeric_limits<int>::max();
    int lines = 0;
    bool cut = false;
    qreal height = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (lines == most) {
            // The rest goes on a line of its own that is never shown.
            cut = true;
            break;
        }
        line.setLineWidth(std::max<qreal>(1, width));
        qreal lineH = plainLine;
        AppFonts::Ink ink = plainInk;
        if (!formats.isEmpty()) {
            // As tall as the largest piece on it, `height` times its size, and as its ink.
            int largest = 0;
            const int from = line.textStart(), to = from + std::max(1, line.textLength());
            for (const QTextLayout::FormatRange &r : std::as_const(formats))
                if (r.start < to && r.start + std::max(1, r.length) > from && r.format.font().pixelSize() > largest) {
                    largest = r.format.font().pixelSize();
                    lineH = lineHeightFor(r.format.font());
                    ink = AppFonts::ink(r.format.font());
                }
        }
        // The letters' ink sits in the middle of the line: the space the line height adds is
        // split evenly above and below it.
        const qreal baseline = height + (lineH - ink.height()) / 2 + ink.ascent;
        line.setPosition(QPointF(0, baseline - line.ascent()));
        if (widest)
            *widest = std::max(*widest, line.naturalTextWidth());
        if (widestWord)
            *widestWord = std::max(*widestWord, LabelHeights::widestWord(line, t));
        height += lineH;
        ++lines;
    }
    layout.endLayout();
    if (!painter)
        return height;

    const Qt::Alignment v = alignment() & Qt::AlignVertical_Mask;
    qreal top = box.top();
    if (v & Qt::AlignVCenter)
        top += (box.height() - height) / 2;
    else if (v & Qt::AlignBottom)
        top += box.height() - height;
    painter->setFont(font());
    painter->setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = layout.lineAt(i);
        if (i == lines - 1 && cut && m_opt.overflow != Qt::ElideNone && formats.isEmpty()) {
            // The last shown line ends with the mark that more text follows.
            const QString rest =
                fm.elidedText(t.mid(line.textStart()).replace(QChar::LineSeparator, u' '), m_opt.overflow, width);
            const QRectF at(box.left(), top + line.y() + line.ascent() - fm.ascent(), width, fm.height());
            painter->drawText(at, int(option.alignment() | Qt::AlignVCenter), rest);
            continue;
        }
        line.draw(painter, QPointF(box.left(), top));
    }
    return height;
}

int MyText::wrappedHintWidth() const
{
    // A label tries its text at about 80 average characters, then at half and a quarter of
    // that while it stays on few lines, and asks for the widest line of the last try.
    ensurePolished();
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    int extra = 2 * margin();
    int indentBy = indent();
    if (indentBy < 0 && frameWidth())
        indentBy = fm.horizontalAdvance(u'x') - margin() * 2;
    const Qt::Alignment align =
        QStyle::visualAlignment(QLabel::text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight,
                                alignment() | Qt::Alignment(Qt::TextWordWrap));
    if (indentBy > 0 && (align & (Qt::AlignLeft | Qt::AlignRight)))
        extra += indentBy;
    const bool tryWidths = minimumWidth() <= 0;
    int w = tryWidths ? std::min(fm.averageCharWidth() * 80, maximumWidth()) : minimumWidth();
    w -= extra + m.left() + m.right();
    // The plain characters in the label's font, returns and tabs as blanks.
    QString text = QLabel::text();
    for (QChar &c : text)
        if (c == u'\r' || c == u'\t')
            c = u' ';
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font()).leading();
    // The bounding box of the text wrapped in `width`, in whole pixels, as a label measures it;
    // `wrapped` tells whether a line broke before its end.
    const auto box = [&layout, &text, leading](int width, bool *wrapped = nullptr) {
        qreal widest = 0, height = 0;
        bool broke = false;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            widest = std::max(widest, line.naturalTextWidth());
            const qsizetype end = line.textStart() + line.textLength();
            if (end > 0 && end < text.size() && text.at(end - 1) != QChar::LineSeparator
                && text.at(end) != QChar::LineSeparator)
                broke = true;
        }
        layout.endLayout();
        if (wrapped)
            *wrapped = broke;
        return QSize(int(std::ceil(widest)), int(std::ceil(height)));
    };
    QSize br;
    if (!tryWidths) {
        br = box(w);
    } else {
        // Tried at half the width first: when no line breaks there, none breaks at the whole
        // width either and both tries give the same box.
        bool halfWrapped = false;
        const QSize half = box(w / 2, &halfWrapped);
        br = half;
        if (halfWrapped) {
            br = box(w);
            if (br.height() < 4 * fm.lineSpacing() && br.width() > w / 2)
                br = half;
        }
        if (br.height() < 2 * fm.lineSpacing() && br.width() > w / 4)
            br = box(w / 4);
    }
    return std::max(br.width() + extra + m.left() + m.right(), minimumWidth());
}

LabelHeights::Unwrapped MyText::unwrapped() const
{
    if (const std::optional<LabelHeights::Unwrapped> known = m_heights.unwrapped(*this))
        return *known;
    const QMargins m = contentsMargins();
    const int sides = m.left() + m.right() + 2 * margin();
    LabelHeights::Unwrapped u;
    qreal widest = 0, word = 0;
    u.height = int(std::ceil(layOutLines(QWIDGETSIZE_MAX, nullptr, {}, &widest, false, &word))) + m.top() + m.bottom()
               + 2 * margin();
    u.width = int(std::ceil(widest)) + sides;
    u.word = wordWrap() ? int(std::ceil(word)) + sides : u.width;
    m_heights.storeUnwrapped(*this, u);
    return u;
}

void MyText::paintEvent(QPaintEvent *e)
{
    if (!paintsLines()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    const QRectF box = QRectF(contentsRect()).adjusted(margin(), margin(), -margin(), -margin());
    layOutLines(box.width(), &p, box);
}

bool MyText::hasHeightForWidth() const { return paintsLines() ? wordWrap() : QLabel::hasHeightForWidth(); }

int MyText::heightForWidth(int width) const
{
    if (const std::optional<int> known = m_heights.find(*this, width))
        return *known;
    int height = 0;
    if (!paintsLines()) {
        height = QLabel::heightForWidth(width);
    } else if (const LabelHeights::Unwrapped u = unwrapped(); width >= u.width) {
        // Its lines as written fit: nothing wraps.
        height = u.height;
    } else {
        const QMargins m = contentsMargins();
        const int inner = width - m.left() - m.right() - 2 * margin();
        height = int(std::ceil(layOutLines(inner))) + m.top() + m.bottom() + 2 * margin();
    }
    m_heights.store(*this, width, height);
    return height;
}

// A label's own hints measure its text several times over; a text that fits on its lines as
// written gets the same hints from one measure. A wrapped label is offered a width of about 80
// average characters, and narrower ones down to a quarter of it while the text fits on few lines.
QSize MyText::sizeHint() const
{
    if (!paintsLines())
        return QLabel::sizeHint();
    const LabelHeights::Unwrapped u = unwrapped();
    if (!wordWrap())
        return {u.width, u.height};
    const QMargins m = contentsMargins();
    const int sides = m.left() + m.right() + 2 * margin();
    const int offered = std::min(QFontMetrics(font()).averageCharWidth() * 80, maximumWidth()) - sides;
    if (u.width - sides <= offered / 4)
        return {u.width, u.height};
    // A label that can be selected or followed measures through its text document.
    const int width = textInteractionFlags()
                              & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse
                                 | Qt::LinksAccessibleByKeyboard)
                          ? QLabel::sizeHint().width()
                          : wrappedHintWidth();
    return {width, heightForWidth(width)};
}

QSize MyText::minimumSizeHint() const
{
    if (!paintsLines())
        return QLabel::minimumSizeHint();
    // Wrapped, at least its widest word; at least its lines as written must fit in height.
    const LabelHeights::Unwrapped u = unwrapped();
    return {wordWrap() ? u.word : u.width, u.height};
}
