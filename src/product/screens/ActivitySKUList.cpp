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
    : QWidget(parent), m_productId(productId),
      m_title(QStringLiteral("لیست تنوع‌های کالای ") + Product::getName(productId))
{
    PageLook::prepare(this, QStringLiteral("ActivitySKUList"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<ActivitySKUList> self(this);
    MyAppBar::Options ao;
    ao.type = 1;
    ao.title = m_title;
    ao.desc = m_title;
    ao.onClose = [self] {
        if (self)
            Common::closePage(self);
    };
    col->addWidget(new MyAppBar(ao));
    col->addWidget(PageLook::rowsArea(&m_tiles, &m_listHost), 1);
    m_add = PageLook::addButton(this, QStringLiteral("تنوع جدید"), QStringLiteral("newSkuButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { addSku(); });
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
    while (QLayoutItem *item = m_tiles->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_empty = m_rows.isEmpty();
    if (m_empty) {
        m_tiles->addWidget(Common::emptyUi());
        return;
    }
    QPointer<ActivitySKUList> self(this);
    for (const SKU_i &s : m_rows) {
        const QString stock = AdvancedViewData::variantStockLine(m_productId, s.ID, m_unit);
        const qint64 id = s.ID;
        m_tiles->addWidget(new SkuTile(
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
    m_tiles->addWidget(room);
    m_tiles->addStretch();
}

QString ActivitySKUList::stockLine(qint64 skuId) const
{
    auto *tile = m_listHost ? m_listHost->findChild<QWidget *>(QStringLiteral("skuTile_%1").arg(skuId)) : nullptr;
    auto *t = tile ? tile->findChild<MyText *>(QStringLiteral("skuStock")) : nullptr;
    return t ? t->sourceText() : QString();
}

void ActivitySKUList::openSku(qint64 skuId)
{
    QPointer<ActivitySKUList> self(this);
    ScreenHooks::open(QStringLiteral("ActivityViewSKU"), {{SKU::ID, skuId}}, [self] {
        if (self)
            self->loadData();
    });
}

void ActivitySKUList::openSheet(const SKU_i &sku)
{
    QPointer<ActivitySKUList> self(this);
    const auto reload = [self] {
        if (self)
            self->loadData();
    };
    ActivityViewSKU::openBottomSheet(this, reload, reload, sku);
}

void ActivitySKUList::addSku()
{
    QPointer<ActivitySKUList> self(this);
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditSKU"),
                      {{Product::ID, m_productId}, {SKU::ID, qint64(0)}, {QStringLiteral("copy"), false}}, [self] {
                          if (self)
                              self->loadData();
                      });
}

void ActivitySKUList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PageLook::placeAddButton(m_add);
}
