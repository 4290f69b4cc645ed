#include "ui/MarkupPainter.h"

#include "core/TextDisplay.h"
#include "ui/AppFonts.h"

#include <QApplication>

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace MarkupPainter {

QString toHtml(const QString &text, const Markup::Style &base)
{
    QString html;
    for (const Markup::Struct &piece : Markup::split_text(text)) {
        const Markup::Style st = Markup::styleFor(base, piece.tags);
        html += QStringLiteral("<span style=\"font-size:%1px; font-weight:%2; color:%3\">%4</span>")
                    .arg(st.size, 0, 'f', 1)
                    .arg(st.weight >= 600 ? 700 : 400)
                    .arg(st.color.name(), piece.text.toHtmlEscaped());
    }
    return html;
}

namespace {
QFont styled(QFont f, const Markup::Style &s)
{
    f.setPixelSize(std::max(1, qRound(s.size)));
    f.setWeight(QFont::Weight(s.weight));
    return f;
}

// The largest style a text's pieces take, as the document of paint() sets its weights.
QFont largestPiece(const QString &text, const Markup::Style &base)
{
    Markup::Style largest = base;
    for (const Markup::Struct &piece : Markup::split_text(text)) {
        const Markup::Style st = Markup::styleFor(base, piece.tags);
        if (st.size > largest.size || (st.size == largest.size && st.weight > largest.weight))
            largest = st;
    }
    largest.weight = largest.weight >= 600 ? 700 : 400;
    return styled(QApplication::font(), largest);
}
} // namespace

int lineHeight(const Markup::Style &base)
{
    const QFont f = styled(QApplication::font(), {base.size, base.weight >= 600 ? 700 : 400, base.color});
    return int(std::ceil(AppFonts::ink(f).height())) + 2;
}

void paint(QPainter *p, const QRect &rect, const QString &text, const Markup::Style &base)
{
    QTextDocument doc;
    doc.setDocumentMargin(0);
    QTextOption opt(Qt::AlignLeading | Qt::AlignVCenter);
    opt.setTextDirection(Qt::RightToLeft);
    opt.setWrapMode(QTextOption::NoWrap);
    doc.setDefaultTextOption(opt);
    doc.setHtml(toHtml(text, base));
    doc.setTextWidth(rect.width());
    // The letters' ink, not the font's much taller line box, sits in the middle of the rectangle.
    qreal top = (rect.height() - doc.size().height()) / 2;
    const QTextLayout *layout = doc.firstBlock().layout();
    if (layout && layout->lineCount() > 0) {
        const QTextLine first = layout->lineAt(0);
        const AppFonts::Ink ink = AppFonts::ink(largestPiece(text, base));
        top = (rect.height() - ink.height()) / 2 + ink.ascent - first.y() - first.ascent();
    }
    p->save();
    p->setClipRect(rect, Qt::IntersectClip);
    p->translate(QPointF(rect.topLeft()) + QPointF(0, std::round(top)));
    doc.drawContents(p);
    p->restore();
}

void paintLine(QPainter *p, const QRect &rect, const QString &text, const QFont &font, const Markup::Style &base,
               Qt::Alignment align)
{
    QString shown;
    QList<QTextLayout::FormatRange> formats;
    for (const Markup::Struct &piece : Markup::split_text(text)) {
        const Markup::Style s = Markup::styleFor(base, piece.tags);
        QString t = TextDisplay::faEn(piece.text, false);
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QTextCharFormat f;
        f.setFont(styled(font, s));
        f.setForeground(s.color);
        formats.append({int(shown.size()), int(t.size()), f});
        shown += t;
    }
    if (shown.isEmpty())
        return;
    QTextLayout layout(shown, styled(font, base));
    layout.setFormats(formats);
    QTextOption option(align);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(rect.width());
    layout.endLayout();
    if (!line.isValid())
        return;
    line.setPosition(QPointF(0, (rect.height() - line.height()) / 2));
    p->save();
    p->setClipRect(rect);
    layout.draw(p, rect.topLeft());
    p->restore();
}

} // namespace MarkupPainter
