/*
 * Shows a plain list of products read from the database, with a button for a new one and a sheet
 * of actions for each row. Editors opened from here get reload as their close callback, and reload
 * throws the rows away and builds them from a fresh query, so a row is never updated in place. The
 * constructor must create m_rows before it calls reload. Callbacks hold the widget through a
 * QPointer, since a popup or an editor may outlive it.
 */
#include "product/screens/ProductsTabStandIn.h"

#include "core/Formater.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "product/Product.h"
#include "stock/Inventory.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One tappable line, with the name taking the spare width beside the stock. It does not know its
// product: the tap callback carries the id.
class ProductRow : public QWidget
{
public:
    ProductRow(const QString &name, const QString &stock, std::function<void()> tap, QWidget *parent)
        : QWidget(parent), m_tap(std::move(tap))
    {
        setObjectName(QStringLiteral("productRow"));
        setCursor(Qt::PointingHandCursor);
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(16, 10, 16, 10);
        h->addWidget(new MyText(name, {.bold = true}, this), 1);
        h->addWidget(new MyText(stock, {.color = MyColors::text_gray()}, this));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override
    {
        // Calling an empty std::function throws, so a row without a callback ignores the tap.
        if (m_tap)
            m_tap();
    }

private:
    std::function<void()> m_tap;
};

QString stockText(qint64 productId, double zarib, const QString &unit)
{
    const inventory_i s = Inventory::getProductInventorySlow(productId);
    // The total in whole units, with zarib as the number of sub-units in one. An INVENTORY of 3
    // and a SUB_INVENTORY of 6 with zarib 12 give 3.5. When zarib is 0 or less the sub-units are
    // left out, which avoids dividing by zero.
    const double total = zarib > 0 ? s.INVENTORY + s.SUB_INVENTORY / zarib : s.INVENTORY;
    return QStringLiteral("موجودی: ") + Formater::formater(total) + (unit.isEmpty() ? QString() : u' ' + unit);
}

} // namespace

ProductsTabStandIn::ProductsTabStandIn(std::function<void(QWidget *)> openDrawer, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProductsTabStandIn"));
    setLayoutDirection(Qt::RightToLeft);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.desc = QStringLiteral("انبار");
    QPointer<ProductsTabStandIn> self(this);
    // Without a drawer callback the bar's option stays unset.
    if (openDrawer)
        bar.openSideMenu = [self, openDrawer] { if (self) openDrawer(self); };
    col->addWidget(new MyAppBar(bar, this));
    auto *add = new MyBtn([self] { if (self) self->newProduct(); }, QStringLiteral("کالای جدید"), {.type = 1}, this);
    add->setObjectName(QStringLiteral("newProduct"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 8);
    buttons->addWidget(add);
    buttons->addStretch();
    col->addLayout(buttons);
    auto *scroll = new QScrollArea(this);
    // Lets the content follow the scroll area's width, so the rows span it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(content);
    col->addWidget(scroll, 1);
    reload();
}

void ProductsTabStandIn::reload()
{
    // This also removes the stretch left by the previous reload; that item has no widget, and
    // deleting a null pointer does nothing.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QPointer<ProductsTabStandIn> self(this);
    // Removed and archived products are left out. The id column only sorts, highest first;
    // product_id is what identifies a product to the rest of the code.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT product_id, name, zarib, unit FROM product WHERE remove = 0 AND archive = 0 ORDER BY id DESC"));
    while (st.step()) {
        // Read before the next step moves the statement on, and captured by value in the row's
        // callback. Each row also costs an inventory lookup in stockText, so the time for a reload
        // grows with the number of products.
        const qint64 id = Test::tInt(st.text(0));
        m_rows->addWidget(new ProductRow(st.text(1), stockText(id, Test::tDouble(st.text(2)), st.text(3)),
                                         [self, id] { if (self) self->openProduct(id); }, this));
    }
    // Keeps a short list at the top instead of spreading its rows over the height.
    m_rows->addStretch();
}

void ProductsTabStandIn::newProduct()
{
    QPointer<ProductsTabStandIn> self(this);
    MyPopup::listAlert(QList<BottomSheetStruct>{{.title = QStringLiteral("کالای ساده"), .icon = MyIcons::Kind::Cart,
                                                 .onClick = [self] {
                                                     // The popup is closed first, so it does not stay
                                                     // open along with the editor. The id 0 asks for a
                                                     // new product.
                                                     MyPopup::closeTopmost();
                                                     ScreenHooks::open(QStringLiteral("ActivityAddOrEditProduct_normal"),
                                                                       {{Product::ID, 0}},
                                                                       [self] { if (self) self->reload(); });
                                                 }}},
                       {.title = QStringLiteral("کالای جدید")});
}

void ProductsTabStandIn::openProduct(qint64 productId)
{
    QList<BottomSheetStruct> items;
    QPointer<ProductsTabStandIn> self(this);
    const auto reload = [self] { if (self) self->reload(); };
    // Both entries lead to the normal editor, so an advanced product gets neither.
    if (!Product::isAdvanced(productId)) {
        items.append({.title = QStringLiteral("ویرایش"), .onClick = [productId, reload] {
                          MyBottomSheet::closeShown();
                          ScreenHooks::open(QStringLiteral("ActivityAddOrEditProduct_normal"),
                                            {{Product::ID, productId}}, reload);
                      }});
        // Passes the same id as an edit; only the copy flag tells the two apart.
        items.append({.title = QStringLiteral("کپی کالا"), .icon = MyIcons::Kind::Copy, .onClick = [productId, reload] {
                          MyBottomSheet::closeShown();
                          ScreenHooks::open(QStringLiteral("ActivityAddOrEditProduct_normal"),
                                            {{Product::ID, productId}, {QStringLiteral("copy"), true}}, reload);
                      }});
    }
    MyBottomSheet(this, items).show();
}
