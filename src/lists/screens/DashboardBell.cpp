/*
 * Draws the button entirely by itself: QToolButton's own painting is not called, so the pressed
 * state is a faint white fill made here. The unread number is turned into badge text once, in the
 * constructor; a count of zero or less leaves that text empty and paintEvent stops after the bell.
 */
#include "lists/screens/DashboardBell.h"

#include "core/Formater.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/AppFonts.h"

#include <QPainter>
#include <QPainterPath>

DashboardBell::DashboardBell(int unread, QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("messagesButton"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("پیام‌ها"));
    setFixedSize(44, 44);
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    if (unread > 0)
        m_badge = Formater::formater_int(unread);
}

void DashboardBell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.fillRect(rect(), MyColors::withAlpha(MyColors::text_always_white(), 0.12));
    MyIcons::paint(MyIcons::Kind::Bell, p, QRectF(10, 10, 24, 24), MyColors::text_always_white());
    if (m_badge.isEmpty())
        return;
    QFont f = AppFonts::font(7.5, true);
    p.setFont(f);
    // The minimum of 18 equals the badge's height, so with radius 9 a short number sits in a
    // circle. Text 16 px wide gives a pill of 24, growing to the right from the fixed left edge.
    const int w = qMax(18, p.fontMetrics().horizontalAdvance(m_badge) + 8);
    const QRectF badge(2, 2, w, 18);
    QPainterPath pill;
    pill.addRoundedRect(badge, 9, 9);
    p.fillPath(pill, MyColors::red());
    p.setPen(MyColors::text_always_white());
    p.drawText(badge, Qt::AlignCenter, m_badge);
}
