/*
 * Builds a row of tinted icon, texts and arrow on a card that it paints itself. One number,
 * m_lift, drives the look: entering and leaving the widget animate it through the lift property,
 * and setLift moves the contents and repaints, where the card's position and shadow depth are
 * worked out from the same number. A left click released inside the card runs the callback.
 */
#include "ui/TopActionCard.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "ui/Boxes.h"
#include "ui/MyText.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

TopActionCard::TopActionCard(const QString &title, const QString &subtitle, MyIcons::Kind icon, const QColor &accent,
                             std::function<void()> onTap, int width, QWidget *parent)
    : QWidget(parent), m_accent(accent), m_onTap(std::move(onTap))
{
    setFixedWidth(width);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *row = Boxes::row(this, {14, 14, 14, 14}, 10);

    auto *tile = new QLabel;
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    QColor tint = accent;
    tint.setAlphaF(0.12f);
    // The glyph takes the shade of the accent that stands out from the tint on the card.
    const QColor card = MyColors::bg_white();
    // The opaque colour that the 12 percent tint gives over the card, needed to judge contrast: an
    // accent channel of 200 over 255 gives (2400 + 22440) / 100 = 248.
    const QColor under((accent.red() * 12 + card.red() * 88) / 100, (accent.green() * 12 + card.green() * 88) / 100,
                       (accent.blue() * 12 + card.blue() * 88) / 100);
    tile->setPixmap(MyIcons::icon(icon, MyColors::legibleOn(accent, under), 32).pixmap(32, 32));
    tile->setStyleSheet(QStringLiteral("background:%1;border-radius:7px;").arg(tint.name(QColor::HexArgb)));
    row->addWidget(tile);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // This stretch and the one after the texts keep them centred in height, with or without a
    // subtitle.
    texts->addStretch();
    MyText::Options t;
    t.very_bold = true;
    texts->addWidget(new MyText(title, t));
    if (!subtitle.isEmpty()) {
        MyText::Options s;
        s.size = 12;
        s.color = MyColors::text_gray();
        auto *sub = new MyText(subtitle, s);
        m_subtitle = sub;
        texts->addWidget(sub);
    }
    texts->addStretch();
    row->addLayout(texts, 1);

    auto *arrow = new QLabel;
    arrow->setPixmap(MyIcons::icon(MyIcons::Kind::ArrowForward, MyColors::hint(), 18).pixmap(18, 18));
    row->addWidget(arrow);

    m_anim = new QPropertyAnimation(this, "lift", this);
    m_anim->setDuration(180);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
}

void TopActionCard::setLift(qreal v)
{
    // The top and bottom margins set below add up to 28 at each lift (12 and 16 at 0.5), so the
    // layout asks for the same height throughout the animation.
    m_lift = v;
    setContentsMargins(0, 0, 0, 0);
    // The contents move up with the card; the space below holds the deeper shadow.
    if (layout())
        layout()->setContentsMargins(14, 14 - int(4 * v), 14, 14 + int(4 * v));
    update();
}

void TopActionCard::animateTo(qreal target)
{
    m_anim->stop();
    // Starting from the present lift keeps the card from jumping when the mouse leaves before it
    // is fully raised.
    m_anim->setStartValue(m_lift);
    m_anim->setEndValue(target);
    m_anim->start();
}

void TopActionCard::enterEvent(QEnterEvent *e)
{
    m_hover = true;
    animateTo(1);
    QWidget::enterEvent(e);
}

void TopActionCard::leaveEvent(QEvent *e)
{
    m_hover = false;
    animateTo(0);
    QWidget::leaveEvent(e);
}

void TopActionCard::mouseReleaseEvent(QMouseEvent *e)
{
    // A press dragged off the card and released outside does not count as a tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(e);
}

void TopActionCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal up = 4 * m_lift;
    const qreal elevation = 2 + 6 * m_lift;
    QRectF card = QRectF(rect()).adjusted(2, 2 - up + 4, -2, -2 - elevation);
    card.moveTop(2 + 4 - up);
    // Soft shadow tinted with the accent.
    for (int i = int(elevation); i > 0; --i) {
        // Layers run from the farthest and faintest to the nearest: at rest, with elevation 2, the
        // alphas are 0.02 and then 0.04. A fully raised card has eight layers.
        QColor sh = m_accent;
        sh.setAlphaF(float(0.18 * (1.0 - qreal(i) / (elevation + 1)) / 3));
        p.setPen(Qt::NoPen);
        p.setBrush(sh);
        p.drawRoundedRect(card.translated(0, i * 0.6).adjusted(-i * 0.3, 0, i * 0.3, 0), 14, 14);
    }
    QColor border = m_accent;
    border.setAlphaF(0.15f);
    p.setPen(QPen(border, 1));
    p.setBrush(MyColors::bg_white());
    p.drawRoundedRect(card, 14, 14);
}
