/*
 * Takes over the painting of a header's viewport through an event filter. A paint event asks the
 * collapsed callback for the current state, starts or redirects the title's fade when that state
 * has flipped, and then draws the ground, lines, title and chevron. The fade writes the opacity
 * and requests another repaint, so painting and animation drive each other until the end value is
 * reached.
 */
#include "bulk/screens/BACornerCell.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QVariantAnimation>

BACornerCell::BACornerCell(QHeaderView *header, std::function<bool()> collapsed)
    : QObject(header), m_header(header), m_collapsed(std::move(collapsed))
{
    setObjectName(QStringLiteral("baCorner"));
    // Taking the state here puts the opacity at its end value, so a header that opens collapsed
    // does not fade on its first paint.
    m_wasCollapsed = m_collapsed && m_collapsed();
    m_opacity = m_wasCollapsed ? 0 : 1;
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kFadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toDouble();
        m_header->viewport()->update();
    });
}

BACornerCell *BACornerCell::install(QHeaderView *header, std::function<bool()> collapsed)
{
    auto *cell = new BACornerCell(header, std::move(collapsed));
    header->viewport()->installEventFilter(cell);
    header->viewport()->update();
    return cell;
}

QRectF BACornerCell::chevronRect() const
{
    const QWidget *viewport = m_header->viewport();
    return QRectF(4, viewport->height() / 2.0 - 9, 18, 18);
}

void BACornerCell::follow(bool collapsed)
{
    if (collapsed == m_wasCollapsed)
        return;
    m_wasCollapsed = collapsed;
    m_fade->stop();
    // The fade starts from the opacity reached so far: a state flipped back at 0.4 runs from 0.4
    // to 1 without a jump, over the full duration.
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(collapsed ? 0.0 : 1.0);
    m_fade->start();
}

bool BACornerCell::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || watched != m_header->viewport())
        return false;
    const bool collapsed = m_collapsed && m_collapsed();
    // The column's width changes with its state and repaints the corner: the fade starts here.
    follow(collapsed);
    QWidget *viewport = m_header->viewport();
    const QRect r = viewport->rect();
    QPainter p(viewport);
    p.fillRect(r, MyColors::bg_light());
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), MyColors::bg_gray());
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), MyColors::bg_gray());
    const QRectF chevron = chevronRect();
    const QString title =
        m_header->model() ? m_header->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    if (m_opacity > 0 && !title.isEmpty()) {
        QFont f = m_header->font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.setOpacity(m_opacity);
        p.setPen(MyColors::text_black());
        // Right to left: after the box at the leading edge, up to the chevron.
        const QRect area(int(chevron.right()) + 4, 0, qMax(0, r.width() - 2 - kBoxWidth - int(chevron.right()) - 8),
                         r.height());
        // In a header 200 wide the chevron ends at 22, so the area starts at 26 and is 200 - 2 -
        // 28 - 22 - 8 = 140 wide, leaving 34 pixels at the right for the box.
        p.drawText(area, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(title, Qt::ElideRight, area.width()));
        p.setOpacity(1);
    }
    // The chevron: pointing left while collapsed (the column opens that way), right while open.
    p.setRenderHint(QPainter::Antialiasing);
    // With the origin at the chevron's centre the turn leaves it in place, and the icon's
    // rectangle becomes -9 to 9 both ways.
    p.translate(chevron.center());
    p.rotate(collapsed ? 90 : -90);
    MyIcons::paint(MyIcons::Kind::ExpandMore, p, QRectF(-9, -9, 18, 18), MyColors::text_gray());
    return true; // the style's section is not drawn
}
