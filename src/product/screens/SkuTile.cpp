/*
 * Builds one variant's row entirely in its constructor: the picture first, then the chips, name
 * and stock line stacked in the stretching middle, and a small button last. The base tile and that
 * button share the same sheet callback.
 */
#include "product/screens/SkuTile.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "product/screens/CatalogChips.h"
#include "ui/MyBtn.h"
#include "ui/MyImageView.h"
#include "ui/MyText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The base gets a copy of sheet, not a move, because the body still has to hand it to the button;
// moving it here would leave the button with an empty callback.
SkuTile::SkuTile(const SKU_i &sku, const QString &stock, std::function<void()> open, std::function<void()> sheet)
    : ListTile(QStringLiteral("skuTile_%1").arg(sku.ID), std::move(open), sheet)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 6, 4, 6);
    const QString dir = G::imgDir();
    auto *pic =
        new MyImageView(dir.isEmpty() ? QStringLiteral("f")
                                      : dir + SKU::preImageName + QString::number(sku.ID) + QStringLiteral(".jpg"),
                        {.icon = MyIcons::Kind::Box, .size = 50});
    // Presses on the picture fall through to the tile, so they count as clicks on the row.
    pic->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(pic, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QWidget *chips = CatalogChips::getAttributesAsWidget(sku.ID);
    chips->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(chips);
    auto *name = new MyText(sku.NAME, {.bold = true, .color = MyColors::text_black()});
    name->setObjectName(QStringLiteral("skuName"));
    texts->addWidget(name);
    auto *sub = new MyText(stock, {.color = MyColors::text_black()});
    sub->setObjectName(QStringLiteral("skuStock"));
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    auto *more = new MyIconButtonSmall(std::move(sheet));
    more->setObjectName(QStringLiteral("skuMore"));
    line->addWidget(more, 0, Qt::AlignTop);
}
