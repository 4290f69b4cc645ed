#include "ui/MyText.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/TextDisplay.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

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

QString MyText::faEn(const QString &text) const
{
    return TextDisplay::faEn(text, m_opt.showOnlyEng);
}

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
    f.setWordSpacing(Markup::haveTag(m_source) ? 0 : m_opt.height);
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

    m_markup = Markup::haveTag(m_source);
    if (m_markup) {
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
    if (paintsPlainLines()) {
        const QMargins m = contentsMargins();
        setMaximumHeight(int(std::ceil(lineHeight() * m_opt.maxLines)) + m.top() + m.bottom() + 2 * margin());
    } else {
        setMaximumHeight(int(std::ceil(fm.height() * m_opt.maxLines * std::max(1.0, m_opt.height * 0.8))) + 2);
    }
    if (!m_markup && m_opt.maxLines == 1 && m_opt.overflow != Qt::ElideNone && width() > 0) {
        QLabel::setText(fm.elidedText(m_plain, m_opt.overflow, width()));
    }
}

void MyText::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    if (!m_markup && m_opt.maxLines == 1 && m_opt.overflow != Qt::ElideNone)
        applyLineLimit();
}

bool MyText::paintsPlainLines() const
{
    return !m_markup && !m_opt.selectable && textFormat() == Qt::PlainText;
}

qreal MyText::lineHeight() const
{
    return std::max(1.0, m_opt.height * font().pixelSize());
}

qreal MyText::layOutPlain(qreal width, QPainter *painter, const QRectF &box) const
{
    QString t = QLabel::text();
    if (t.isEmpty())
        return painter ? 0 : lineHeight(); // an empty text still takes one line
    t.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(t, font());
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setAlignment(QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask));
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    const QFontMetricsF fm(font());
    const qreal lineH = lineHeight();
    // The space the line height adds (or takes) is split evenly above and below the glyphs.
    const qreal lead = (lineH - fm.height()) / 2;
    const int most = m_opt.maxLines > 0 ? m_opt.maxLines : std::numeric_limits<int>::max();
    int lines = 0;
    bool cut = false;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (lines == most) {
            cut = true;
            break;
        }
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, lines * lineH + lead));
        ++lines;
    }
    layout.endLayout();
    const qreal height = lines * lineH;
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
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const bool last = i == layout.lineCount() - 1;
        if (last && cut && m_opt.overflow != Qt::ElideNone) {
            const QString rest = fm.elidedText(t.mid(line.textStart()).replace(QChar::LineSeparator, u' '),
                                               m_opt.overflow, width);
            const QRectF at(box.left(), top + line.y() - lead, width, lineH);
            painter->drawText(at, int(option.alignment() | Qt::AlignVCenter), rest);
            continue;
        }
        line.draw(painter, QPointF(box.left(), top));
    }
    return height;
}

void MyText::paintEvent(QPaintEvent *e)
{
    if (!paintsPlainLines()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    const QRectF box = QRectF(contentsRect()).adjusted(margin(), margin(), -margin(), -margin());
    layOutPlain(box.width(), &p, box);
}

bool MyText::hasHeightForWidth() const
{
    return paintsPlainLines() ? wordWrap() : QLabel::hasHeightForWidth();
}

int MyText::heightForWidth(int width) const
{
    if (const std::optional<int> known = m_heights.find(*this, width))
        return *known;
    int height = 0;
    if (!paintsPlainLines()) {
        height = QLabel::heightForWidth(width);
    } else {
        const QMargins m = contentsMargins();
        const int inner = width - m.left() - m.right() - 2 * margin();
        height = int(std::ceil(layOutPlain(inner))) + m.top() + m.bottom() + 2 * margin();
    }
    m_heights.store(*this, width, height);
    return height;
}

QSize MyText::sizeHint() const
{
    const QSize label = QLabel::sizeHint();
    if (!paintsPlainLines())
        return label;
    return {label.width(), heightForWidth(label.width())};
}

QSize MyText::minimumSizeHint() const
{
    const QSize label = QLabel::minimumSizeHint();
    if (!paintsPlainLines())
        return label;
    // Wrapped or not, at least its lines as written must fit.
    const QMargins m = contentsMargins();
    return {label.width(), int(std::ceil(layOutPlain(QWIDGETSIZE_MAX))) + m.top() + m.bottom() + 2 * margin()};
}
