/*
 * Paints the area behind the dashboard in one pass: the page colour first, then either the picture
 * with its veil or a gradient. setPicture stores the pixmap and schedules a repaint, and
 * paintEvent picks the branch by whether that pixmap is null. Theme and colours are read at paint
 * time, so a repaint is enough to follow a theme change.
 */
#include "lists/screens/DashboardBackdrop.h"

#include "core/G.h"
#include "core/MyColors.h"

#include <QLinearGradient>
#include <QPainter>

DashboardBackdrop::DashboardBackdrop(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardBackdrop"));
}

void DashboardBackdrop::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

double DashboardBackdrop::veilOpacity() { return G::selected_theme_id == 1 ? 0.58 : 0.68; }

namespace {

// `over` laid on `base` at the opacity.
QColor blend(const QColor &base, const QColor &over, double opacity)
{
    // A straight mix per channel: base 0.2 and over 1.0 at opacity 0.5 give 0.6. The result is
    // opaque whatever the inputs' alpha.
    return QColor::fromRgbF(base.redF() + (over.redF() - base.redF()) * opacity,
                            base.greenF() + (over.greenF() - base.greenF()) * opacity,
                            base.blueF() + (over.blueF() - base.blueF()) * opacity);
}

} // namespace

void DashboardBackdrop::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor page = MyColors::bg_light();
    p.fillRect(rect(), page);
    if (!m_picture.isNull()) {
        // Expanding fills both sides and lets one overflow: a 100x50 picture on a 200x200 area
        // becomes 400x200, and the centred target starts at x = -100, so 100 px are cut off at
        // either side.
        const QSize cover = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - cover.width()) / 2, (height() - cover.height()) / 2), cover);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(target, m_picture);
        p.fillRect(rect(), MyColors::withAlpha(page, veilOpacity()));
        return;
    }
    const bool dark = G::selected_theme_id == 1;
    QLinearGradient g(QPointF(width(), 0), QPointF(0, height()));
    g.setColorAt(0.0, blend(page, MyColors::color_primary(), dark ? 0.32 : 0.12));
    g.setColorAt(0.5, page);
    g.setColorAt(1.0, blend(page, MyColors::color_attention_reverse(), dark ? 0.16 : 0.10));
    p.fillRect(rect(), g);
}
