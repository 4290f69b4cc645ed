/*
 * Hides a theme change behind a picture of the old look, in which a growing circle uncovers the
 * new one. play() grabs the window, lays a ThemeRevealLayer with that picture over it and only
 * then switches the theme. The layer's animation drives setProgress(), which repaints with a wider
 * hole each time, and at the end the layer deletes itself.
 */
#include "shell/screens/ThemeCircularReveal.h"

#include "shell/ThemeSwitch.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

namespace ThemeCircularReveal {

QPoint centreOf(QWidget *control)
{
    if (!control)
        return {};
    QWidget *window = control->window();
    // A control without size or not visible has no useful place, so the circle starts in the
    // middle: (400, 300) in an 800 × 600 window.
    if (control->width() <= 0 || control->height() <= 0 || !control->isVisible())
        return QPoint(window->width() / 2, window->height() / 2);
    return control->mapTo(window, control->rect().center());
}

void play(QPoint centre, QWidget *context, std::function<void()> switchTheme, std::function<void()> finished)
{
    QWidget *window = context ? context->window() : nullptr;
    // With nothing on screen to animate, the switch and the finished callback still run, in that
    // order, before play() returns.
    if (!window || !window->isVisible() || window->width() <= 0 || window->height() <= 0) {
        if (switchTheme)
            switchTheme();
        if (finished)
            finished();
        return;
    }
    // Has to come before switchTheme(), or the picture would already show the new theme.
    const QPixmap picture = window->grab();
    auto *layer = new ThemeRevealLayer(window, picture, QPointF(centre), std::move(finished));
    layer->show();
    layer->raise();
    if (switchTheme)
        switchTheme();
    // The switch may have rebuilt the window's pages; the picture stays on top of them.
    layer->raise();
}

} // namespace ThemeCircularReveal

ThemeRevealLayer::ThemeRevealLayer(QWidget *cover, const QPixmap &picture, QPointF centre,
                                   std::function<void()> finished)
    : QWidget(cover), m_picture(picture), m_centre(centre), m_finished(std::move(finished))
{
    setObjectName(QStringLiteral("themeRevealLayer"));
    // Clicks go through to the pages below while the animation runs.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The layer paints no background of its own, so the hole shows the pages beneath.
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(cover->rect());

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(ThemeCircularReveal::durationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setProgress(v.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    // Started on the first turn of the event loop after the layer is shown.
    QTimer::singleShot(0, m_animation, [a = m_animation] { a->start(); });
}

ThemeRevealLayer::~ThemeRevealLayer()
{
    // Called on destruction, so it runs after the animation and also when the window is destroyed
    // halfway through it.
    if (m_finished)
        m_finished();
}

void ThemeRevealLayer::setProgress(double eased)
{
    if (eased == m_progress)
        return;
    m_progress = eased;
    update();
}

void ThemeRevealLayer::paintEvent(QPaintEvent *)
{
    const QSizeF area = size();
    // With a largest radius of 1000 and a progress of 0.5 the hole has a radius of 500.
    const double radius = ThemeSwitch::maxRadius(m_centre, area) * m_progress;
    QPainterPath path;
    // Under the odd-even rule a point inside both the rectangle and the circle is left out of the
    // clip, so the old picture is drawn only outside the circle.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(QPointF(0, 0), area));
    path.addEllipse(m_centre, radius, radius);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipPath(path);
    // The source is the whole pixmap in its own pixels: at a display scale of 2, a 1600 × 1200
    // picture is fitted into an 800 × 600 layer.
    p.drawPixmap(QRectF(QPointF(0, 0), area), m_picture, QRectF(m_picture.rect()));
}
