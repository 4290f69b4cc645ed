/*
 * Child widgets carry the tile's picture and text, while paintEvent draws the panel and its colour
 * bar beneath them. The constructor builds the row once from its arguments and keeps the colour in
 * m_color for later repaints. Taps are left to DashboardTapTile, which is handed the title and the
 * action.
 */
#include "lists/screens/DashboardAddOnTile.h"

#include "core/MyColors.h"
#include "ui/AppFonts.h"
#include "ui/AssetPicture.h"
#include "ui/WrappedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

DashboardAddOnTile::DashboardAddOnTile(const QString &title, const QString &description, const QString &picture,
                                       const QColor &color, std::function<void()> onTap, QWidget *parent)
    : DashboardTapTile(title, std::move(onTap), parent), m_color(color)
{
    setObjectName(QStringLiteral("addOnTile"));
    auto *h = new QHBoxLayout(this);
    // The right margin is 4 for the colour bar plus 10 of space. The bar's inner edge lies 6 px in
    // from the widget's edge (2 inset, 4 wide), so the content stays 8 px clear of it.
    h->setContentsMargins(10, 8, 4 + 10, 8);
    h->setSpacing(10);
    auto *disc = new QLabel(this);
    disc->setFixedSize(48, 48);
    disc->setAlignment(Qt::AlignCenter);
    disc->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 24px; }").arg(color.name()));
    disc->setPixmap(AssetPicture::toHeight(QStringLiteral("assets/images/") + picture + QStringLiteral(".png"), 28));
    h->addWidget(disc, 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    auto *t = new WrappedLabel(title, this);
    t->setFont(AppFonts::font(11, true));
    // AlignAbsolute keeps the text on the right even in a right-to-left layout, where Qt would
    // otherwise mirror AlignRight to the left.
    t->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    auto *d = new WrappedLabel(description, this);
    d->setFont(AppFonts::font(9));
    d->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    for (QLabel *l : {t, d}) {
        // Qt's line breaking lets a right-aligned Persian line run a few pixels past the left edge
        // of its width (the space before " - " is not counted): the room on that side keeps
        // such a line inside the tile.
        l->setContentsMargins(6, 0, 0, 0);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, l == t ? MyColors::text_black() : MyColors::text_gray());
        l->setPalette(pal);
        col->addWidget(l);
    }
    h->addLayout(col, 1);
}

void DashboardAddOnTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath path;
    path.addRoundedRect(tile, 8, 8);
    p.fillPath(path, MyColors::bg_white());
    // The clip cuts the bar's outer corners to the tile's curve; without it the square bar would
    // stick out there.
    p.setClipPath(path);
    p.fillRect(QRectF(tile.right() - 4, tile.top(), 4, tile.height()), m_color);
}
