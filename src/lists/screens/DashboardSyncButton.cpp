/*
 * Shows the synchronisation state as an icon and animates the switch between states. setRunning
 * stores the flag and restarts the animation; its ticks write m_progress and request a repaint,
 * and paintEvent turns that progress into an angle and a size. Progress starts at 1, so a new
 * button appears settled, without animating.
 */
#include "lists/screens/DashboardSyncButton.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

QString tipFor(bool running) { return running ? QStringLiteral("درحال همگام سازی") : QStringLiteral("همگام سازی"); }

} // namespace

DashboardSyncButton::DashboardSyncButton(bool running, QWidget *parent) : QToolButton(parent), m_running(running)
{
    setObjectName(QStringLiteral("dashboardSyncButton"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
    setToolTip(tipFor(running));
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(360);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
}

void DashboardSyncButton::setRunning(bool running)
{
    // Repeated calls with the same state return here; otherwise frequent updates would keep
    // restarting the animation.
    if (running == m_running)
        return;
    m_running = running;
    setToolTip(tipFor(running));
    // Stopping first makes a change in mid-animation begin again from the start rather than carry
    // on from the old position.
    m_anim->stop();
    m_progress = 0.0;
    m_anim->start();
}

bool DashboardSyncButton::isAnimating() const { return m_anim->state() == QAbstractAnimation::Running; }

void DashboardSyncButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_running ? MyColors::color_attention() : MyColors::text_black();
    // At progress 0 the icon is at 0.4 of its size and turned by -180 degrees, at 0.5 it is at 0.7
    // and -90, at 1 full size and upright.
    const double scale = 0.4 + 0.6 * m_progress;
    // Moving the origin to the centre first makes the rotation and scaling pivot there; the box is
    // centred on 0,0 to match.
    p.translate(rect().center());
    p.rotate((1.0 - m_progress) * -180.0);
    p.scale(scale, scale);
    const QRectF box(-12, -12, 24, 24);
    MyIcons::paint(m_running ? MyIcons::Kind::CloudSync : MyIcons::Kind::CloudDone, p, box, color);
}
