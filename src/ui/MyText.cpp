#include "ui/MyText.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/TextDisplay.h"

#include <QFontMetricsF>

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
    m_segments.clear();
    m_plain.clear();
    const Markup::Style base = baseStyle();

    QFont f = font();
    f.setPixelSize(std::max(1, qRound(base.size)));
    f.setWeight(QFont::Weight(base.weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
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
    setMaximumHeight(int(std::ceil(fm.height() * m_opt.maxLines * std::max(1.0, m_opt.height * 0.8))) + 2);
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
