/*
 * Fills the whole tile with one colour and sets a white disc and a white title on it. The colour
 * is adjusted once, in the initialiser list, and that stored result serves both the glyph made in
 * the constructor and the background drawn in paintEvent, so the two match. Tapping is handled by
 * the base class.
 */
#include "lists/screens/DashboardListTile.h"

#include "core/MyColors.h"
#include "ui/AppFonts.h"
#include "ui/WrappedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

DashboardListTile::DashboardListTile(const QString &title, MyIcons::Kind icon, const QColor &color,
                                     std::function<void()> onTap, QWidget *parent)
    // The tile's colour is darkened, keeping its hue, as far as its white title needs.
    : DashboardTapTile(title, std::move(onTap), parent),
      m_color(MyColors::legibleOn(color, MyColors::text_always_white()))
{
    setObjectName(QStringLiteral("listTile"));
    // The disc and the margins need just 32 + 12 = 44 px; the minimum keeps one-line tiles at 52,
    // while a wrapped title can still make a tile taller.
    setMinimumHeight(52);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(10, 6, 10, 6);
    h->setSpacing(8);
    auto *disc = new QLabel(this);
    disc->setFixedSize(32, 32);
    disc->setAlignment(Qt::AlignCenter);
    disc->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 16px; }").arg(MyColors::text_always_white().name()));
    // The glyph on the white disc takes the tile's darkened colour, which holds against white.
    disc->setPixmap(MyIcons::icon(icon, m_color, 18).pixmap(18, 18));
    h->addWidget(disc);
    auto *t = new WrappedLabel(title, this);
    t->setFont(AppFonts::font(11, true));
    QPalette pal = t->palette();
    pal.setColor(QPalette::WindowText, MyColors::text_always_white());
    t->setPalette(pal);
    // The stretch gives the title all the width the disc leaves, and it wraps within that.
    h->addWidget(t, 1);
}

void DashboardListTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The 2 px inset leaves a strip around the fill where the parent's background shows, which
    // separates neighbouring tiles.
    path.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    p.fillPath(path, m_color);
}
