/*
 * Shows the variants of one product as tiles and refreshes them after an edit. loadData() reads
 * the unit and the rows into members, then rebuild() makes a tile from each row. Tiles and the add
 * button open other screens or a sheet through helpers that are given a reload, so the list
 * follows changes made there.
 */
#include "product/screens/ActivitySKUList.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "product/AdvancedViewData.h"
#include "product/Product.h"
#include "product/screens/ActivityViewSKU.h"
#include "product/screens/SkuTile.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ActivitySKUList::ActivitySKUList(qint64 productId, QWidget *parent)
    : TileListPage(QStringLiteral("ActivitySKUList"), parent), m_productId(productId),
      m_title(QStringLiteral("لیست تنوع‌های کالای ") + Product::getName(productId))
{
    build(m_title, QStringLiteral("تنوع جدید"), QStringLiteral("newSkuButton"), [this] { addSku(); });
    loadData();
}

void ActivitySKUList::loadData()
{
    m_unit = Product::getUnit(m_productId, QString());
    m_rows = SKU::liveVariants(m_productId);
    rebuild();
}

void ActivitySKUList::rebuild()
{
    m_empty = m_rows.isEmpty();
    // A true answer ends the rebuild here, so an empty list gets neither tiles nor the room and
    // stretch below.
    if (clearTiles(m_empty))
        return;
    // The callbacks run long after this loop: they check the page through a QPointer and hold the
    // id or row by value.
    QPointer<ActivitySKUList> self(this);
    for (const SKU_i &s : m_rows) {
        const QString stock = AdvancedViewData::variantStockLine(m_productId, s.ID, m_unit);
        const qint64 id = s.ID;
        tiles()->addWidget(new SkuTile(
            s, stock,
            [self, id] {
                if (self)
                    self->openSku(id);
            },
            [self, s] {
                if (self)
                    self->openSheet(s);
            }));
    }
    // Room under the last row for the add button.
    auto *room = new QWidget;
    room->setFixedHeight(100);
    tiles()->addWidget(room);
    tiles()->addStretch();
}

// Reads the text back from the tile itself, found by object name: id 7 looks for "skuTile_7", then
// for the label inside it.
QString ActivitySKUList::stockLine(qint64 skuId) const
{
    auto *tile = listHost() ? listHost()->findChild<QWidget *>(QStringLiteral("skuTile_%1").arg(skuId)) : nullptr;
    auto *t = tile ? tile->findChild<MyText *>(QStringLiteral("skuStock")) : nullptr;
    return t ? t->sourceText() : QString();
}

void ActivitySKUList::openSku(qint64 skuId) { openThenReload(QStringLiteral("ActivityViewSKU"), {{SKU::ID, skuId}}); }

void ActivitySKUList::openSheet(const SKU_i &sku)
{
    const std::function<void()> reload = reloader();
    ActivityViewSKU::openBottomSheet(this, reload, reload, sku);
}

void ActivitySKUList::addSku()
{
    openThenReload(QStringLiteral("ActivityAddOrEditSKU"),
                   {{Product::ID, m_productId}, {SKU::ID, qint64(0)}, {QStringLiteral("copy"), false}});
}
