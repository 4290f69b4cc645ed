#include "ui/TextLines.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace TextLines {

QStringList wrap(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    if (width <= 0 || maxLines <= 0 || text.isEmpty())
        return lines;
    // One line is the whole text cut to the width: no line breaking to lay out.
    if (maxLines == 1)
        return {QFontMetrics(font).elidedText(text.simplified(), Qt::ElideRight, width)};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            // A rest that this line holds whole, within the width, is the line as it stands:
            // cutting it would measure it again to change nothing.
            const bool whole = line.textStart() + line.textLength() >= text.size() && line.naturalTextWidth() <= width
                               && rest == text.mid(line.textStart()).trimmed();
            lines << (whole ? rest : QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace TextLines
