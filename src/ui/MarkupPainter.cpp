#include "ui/MarkupPainter.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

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
    p->save();
    p->translate(rect.topLeft() + QPoint(0, std::max(0, (rect.height() - int(doc.size().height())) / 2)));
    doc.drawContents(p, QRectF(0, 0, rect.width(), rect.height()));
    p->restore();
}

} // namespace MarkupPainter
