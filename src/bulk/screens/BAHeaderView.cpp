/*
 * Paints a whole table header from an event filter on its viewport. A paint event draws the ground
 * and bottom line, then walks the sections in view, wraps each title and draws it with its menu
 * dots as one centred block. Positions, sizes and titles are read from the header and its model on
 * each paint and nothing is cached, so a change needs no more than a repaint.
 */
#include "bulk/screens/BAHeaderView.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int baHeaderViewPad = 3;
constexpr int baHeaderViewDots = 12;

} // namespace

BAHeaderView::BAHeaderView(QHeaderView *header) : QObject(header), m_header(header)
{
    setObjectName(QStringLiteral("baHeader"));
}

BAHeaderView *BAHeaderView::install(QHeaderView *header)
{
    auto *cells = new BAHeaderView(header);
    header->viewport()->installEventFilter(cells);
    header->viewport()->update();
    return cells;
}

QFont BAHeaderView::titleFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}

// Only the first line is really laid out; whatever is left becomes the second line as one elided
// text. An empty title or a width of zero or less gives no lines.
QStringList BAHeaderView::titleLines(const QString &title, const QFont &font, int width)
{
    const QString text = title.simplified();
    if (text.isEmpty() || width <= 0)
        return {};
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(text) <= width)
        return {text};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    // For "Sale price" broken after the space the cut is 5, giving "Sale" and "price"; the trims
    // drop the space at the break.
    const int cut = first.textLength();
    const QString head = text.left(cut).trimmed();
    const QString rest = text.mid(cut).trimmed();
    if (rest.isEmpty())
        return {head};
    return {head, fm.elidedText(rest, Qt::ElideRight, width)};
}

bool BAHeaderView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || watched != m_header->viewport())
        return false;
    QWidget *viewport = m_header->viewport();
    QPainter p(viewport);
    p.fillRect(viewport->rect(), MyColors::bg_light());
    p.fillRect(QRect(0, viewport->height() - 1, viewport->width(), 1), MyColors::bg_gray());
    const QAbstractItemModel *model = m_header->model();
    // Without a model the loop does not run and the header shows just its ground and line.
    for (int i = 0; model && i < m_header->count(); ++i) {
        const int x = m_header->sectionViewportPosition(i);
        const int w = m_header->sectionSize(i);
        if (m_header->isSectionHidden(i) || w <= 0 || x + w < 0 || x > viewport->width())
            continue;
        paintCell(&p, QRect(x, 0, w, viewport->height()),
                  model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    return true; // the style's sections are not drawn
}

void BAHeaderView::paintCell(QPainter *p, const QRect &rect, const QString &title) const
{
    p->save();
    p->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), MyColors::bg_gray());
    const QFont f = titleFont(m_header->font());
    const QFontMetrics fm(f);
    const QRect inner = rect.adjusted(baHeaderViewPad, 0, -baHeaderViewPad, 0);
    // The padding on both sides, the dots and their gap take 20 pixels, so a column 100 wide wraps
    // its title at 80.
    const QStringList lines = titleLines(title, f, inner.width() - baHeaderViewDots - 2);
    int textWidth = 0;
    for (const QString &line : lines)
        textWidth = qMax(textWidth, fm.horizontalAdvance(line));
    // Right to left: the title, then the dots at its left, the two centred together.
    const int block = textWidth + (textWidth > 0 ? 2 : 0) + baHeaderViewDots;
    // For a cell from 0 to 99 and a text 40 wide the block is 54 and the right edge 49 + 27 + 1 =
    // 77: text from 37, dots from 23 to 35, and 23 pixels free on either side.
    const int right = inner.center().x() + block / 2 + 1;
    const int lineHeight = fm.height();
    // Two lines of 15 in a cell 40 high start at 19 - 15 + 1 = 5 and end at 35.
    const int top = rect.center().y() - lineHeight * int(lines.size()) / 2 + 1;
    p->setFont(f);
    p->setPen(MyColors::text_black());
    for (int i = 0; i < lines.size(); ++i)
        p->drawText(QRect(right - textWidth, top + i * lineHeight, textWidth, lineHeight), Qt::AlignCenter, lines[i]);
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF dots(right - block, rect.center().y() - baHeaderViewDots / 2.0, baHeaderViewDots, baHeaderViewDots);
    MyIcons::paint(MyIcons::Kind::More, *p, dots, MyColors::text_gray());
    p->restore();
}
