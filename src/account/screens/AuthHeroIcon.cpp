/*
 * Draws a round picture inside a gradient ring, centred in the width. The picture is loaded once,
 * in the constructor, and scaled at each paint.
 */
#include "account/screens/AuthHeroIcon.h"

#include "core/MyColors.h"
#include "ui/AssetPicture.h"

#include <QPainter>
#include <QPainterPath>

AuthHeroIcon::AuthHeroIcon(const QString &asset, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("authHero"));
    setFixedHeight(120);
    m_picture = AssetPicture::toHeight(asset, 200);
}

void AuthHeroIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In a 400 x 120 widget d is 116, so the ring starts at x = 142 and y = 2.
    const int d = qMin(width(), height()) - 4;
    const QRectF ring((width() - d) / 2.0, 2, d, d);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QLinearGradient g(rtl ? ring.topRight() : ring.topLeft(), rtl ? ring.bottomLeft() : ring.bottomRight());
    g.setColorAt(0, MyColors::color_attention());
    g.setColorAt(1, MyColors::color_primary());
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(ring);
    const QRectF inner = ring.adjusted(5, 5, -5, -5);
    QPainterPath clip;
    clip.addEllipse(inner);
    p.setClipPath(clip);
    // Without a picture the badge is a plain disc inside the ring.
    if (m_picture.isNull()) {
        p.fillRect(inner, MyColors::bg_white());
        return;
    }
    // Expanding fills the whole circle; whatever sticks out on the longer side is cut by the clip.
    const QPixmap scaled =
        m_picture.scaled(inner.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap(inner.center() - QPointF(scaled.width() / 2.0, scaled.height() / 2.0), scaled);
}
