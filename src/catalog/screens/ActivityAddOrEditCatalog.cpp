/*
 * Runs the form that makes or edits a catalogue. The constructor loads the stored record when the
 * id is above zero, builds the controls and ends in `rebuild`, which copies the members into the
 * widgets. The setters change a member and call `rebuild` again, so the members, not the widgets,
 * hold the form's state; the title is the exception and lives in its text controller. The item
 * list is shared with the product picker, and nothing reaches the database until `save`.
 */
#include "catalog/screens/ActivityAddOrEditCatalog.h"

#include "account/Access.h"
#include "catalog/screens/CatalogItemRows.h"
#include "core/MyColors.h"
#include "core/TextController.h"
#include "db/DbError.h"
#include "product/screens/ActivitySelectProduct.h"
#include "product/screens/EditorParts.h"
#include "records/Catalog.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/FilledButton.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/RoundPanel.h"
#include "ui/SegmentedControl.h"
#include "ui/TablesUi.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

ActivityAddOrEditCatalog::ActivityAddOrEditCatalog(qint64 catalogId, QWidget *parent)
    : QWidget(parent), m_id(catalogId), m_edit(catalogId > 0), m_title(new TextController({}, this))
{
    // Without access the constructor stops here, and the control, row and button pointers stay
    // null. That is why `rebuild` and `save` test `m_noAccess` first and the item getters test
    // `m_rows`; a new method that touches the widgets needs the same guard.
    QVBoxLayout *col = CatalogItemRows::page(this, QStringLiteral("ActivityAddOrEditCatalog"), &m_noAccess);
    if (m_noAccess)
        return;
    if (m_edit) {
        const Catalog_i c = Catalog::getInstance(m_id);
        m_title->setText(c.TITLE);
        m_priceId = int(c.PRICE_ID);
        m_onlyAvailable = c.SHOW_ONLY_AVAILABLE_GOODS;
        m_orderUnavailable = c.ORDER_UNAVAILABLE_GOODS;
        m_unlimited = c.INVENTORY_UNLIMIT;
        *m_items = Catalog::items(c.CONTENT);
    }
    // The callbacks below are handed to other objects, so they hold this guarded pointer and test
    // it: it turns null once the page is destroyed, where a captured `this` would dangle.
    QPointer<ActivityAddOrEditCatalog> self(this);

    col->addWidget(new MyAppBar(
        PageLook::titledBar(this, m_edit ? QStringLiteral("ویرایش کاتالوگ") : QStringLiteral("کاتالوگ جدید"))));

    auto *panel = new RoundPanel(MyColors::bg_white(), 10);
    auto *pc = Boxes::column(panel, {12, 10, 12, 10}, 4);
    MyEditText::Options to;
    to.controller = m_title;
    to.labelText = QStringLiteral("عنوان کاتالوگ");
    to.prefixIconData = MyIcons::Kind::ListNumbered;
    pc->addWidget(new MyEditText(to));

    auto *priceRow = new QHBoxLayout;
    MyText::Options bold;
    bold.bold = true;
    priceRow->addWidget(new MyText(QStringLiteral("نمایش قیمت فروش: "), bold));
    m_price = new SegmentedControl({QStringLiteral("قیمت فروش اول"), QStringLiteral("قیمت فروش دوم")},
                                   QStringLiteral("catalogPrice"), [] { return MyColors::color_primary(); });
    // The number the control reports is kept unchanged as the price id, and `rebuild` feeds it
    // back as the chosen segment. The order of the two captions therefore matters: the catalogue's
    // view names 0 the first sale price and any other value the second.
    connect(m_price, &SegmentedControl::clicked, this, [this](int i) { setPriceColumn(i); });
    priceRow->addWidget(m_price, 1);
    pc->addLayout(priceRow);

    const auto box = [](const QString &text, std::function<void(bool)> changed) {
        MyCheckBox::Options o;
        o.text = text;
        o.onChanged = std::move(changed);
        return new MyCheckBox(o);
    };
    m_onlyBox = box(QStringLiteral("فقط کالاهای موجود نمایش داده شود"), [self](bool on) {
        if (self)
            self->setOnlyAvailable(on);
    });
    m_orderBox = box(QStringLiteral("امکان سفارش گیری از کالاهای ناموجود"), [self](bool on) {
        if (self)
            self->setOrderUnavailable(on);
    });
    m_unlimitedBox = box(QStringLiteral("امکان سفارش نامحدود از هر کالا"), [self](bool on) {
        if (self)
            self->setUnlimited(on);
    });
    pc->addWidget(m_onlyBox);
    pc->addWidget(m_orderBox);
    pc->addWidget(m_unlimitedBox);
    auto *pick = new FilledButton(QStringLiteral("ویرایش کالای کاتالوگ"), MyIcons::Kind::Edit,
                                  MyColors::color_primary(), MyColors::textOn(MyColors::color_primary()));
    pick->setObjectName(QStringLiteral("pickItems"));
    pick->setFixedHeight(44);
    pick->setCursor(Qt::PointingHandCursor);
    connect(pick, &QPushButton::clicked, this, [self] {
        if (self)
            self->openPicker();
    });
    pc->addWidget(pick);
    auto *panelHolder = new QWidget;
    auto *ph = Boxes::column(panelHolder, {8, 8, 8, 8});
    ph->addWidget(panel);
    col->addWidget(panelHolder);

    m_rows = new CatalogItemList(this, col, [self](int row) {
        if (self)
            self->removeItem(row);
    });

    m_save = CatalogItemRows::floatingButton(this, QStringLiteral("ذخیره"), [self] {
        if (self)
            self->save();
    });
    // Runs last because it writes into the price control, the boxes and the rows, which must all
    // exist by now.
    rebuild();
}

bool ActivityAddOrEditCatalog::showsEmpty() const { return m_rows && m_rows->showsEmpty(); }
CatalogItemModel *ActivityAddOrEditCatalog::itemModel() const { return m_rows ? m_rows->model() : nullptr; }
MyList *ActivityAddOrEditCatalog::itemList() const { return m_rows ? m_rows->list() : nullptr; }

void ActivityAddOrEditCatalog::rebuild()
{
    if (m_noAccess)
        return;
    m_price->setChosen(m_priceId);
    m_onlyBox->setValue(m_onlyAvailable);
    // Hidden while only available goods are shown; its value is kept and saved.
    m_orderBox->setVisible(!m_onlyAvailable);
    m_orderBox->setValue(m_orderUnavailable);
    m_unlimitedBox->setValue(m_unlimited);
    m_rows->show(*m_items);
}

void ActivityAddOrEditCatalog::setPriceColumn(int column)
{
    m_priceId = column;
    rebuild();
}

void ActivityAddOrEditCatalog::setOnlyAvailable(bool on)
{
    m_onlyAvailable = on;
    // Switching this off brings the order box back into view, and it comes back unticked. A tick
    // made before switching on survives while the box is hidden, and is lost only at this point.
    if (!on)
        m_orderUnavailable = false;
    rebuild();
}

void ActivityAddOrEditCatalog::setOrderUnavailable(bool on)
{
    m_orderUnavailable = on;
    rebuild();
}

void ActivityAddOrEditCatalog::setUnlimited(bool on)
{
    m_unlimited = on;
    rebuild();
}

void ActivityAddOrEditCatalog::removeItem(int row)
{
    // The row number comes from the list on screen; one outside the current items is ignored,
    // since `at` requires a valid index.
    if (row < 0 || row >= m_items->size())
        return;
    m_items->removeOne(m_items->at(row));
    rebuild();
}

void ActivityAddOrEditCatalog::openPicker()
{
    QPointer<ActivityAddOrEditCatalog> self(this);
    // The picker gets the shared pointer itself, so its ticks land in the form's own list. The
    // confirm callback assigns to the contents and doesn't replace the pointer: with a new
    // pointer, the picker and the form would hold two different lists.
    ActivitySelectProduct *picker = ActivitySelectProduct::select(
        true,
        [self](const QStringList &keys) {
            if (!self)
                return;
            *self->m_items = keys;
            self->rebuild();
        },
        m_items);
    // Leaving the picker without confirming keeps what was ticked there: shown once it closes.
    if (picker)
        connect(picker, &QObject::destroyed, this, [self] {
            if (self)
                self->rebuild();
        });
}

void ActivityAddOrEditCatalog::save()
{
    if (m_noAccess)
        return;
    // Only an empty title is refused: spaces make one.
    if (m_title->text().isEmpty()) {
        MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("عنوان کاتالوگ وارد نشده است.")});
        return;
    }
    // The form carries the members as they stand, including the order option while its box is
    // hidden.
    Catalog::Form form;
    form.title = m_title->text();
    form.items = *m_items;
    form.priceId = m_priceId;
    form.onlyAvailable = m_onlyAvailable;
    form.orderUnavailable = m_orderUnavailable;
    form.unlimited = m_unlimited;
    const bool isNew = !m_edit;
    try {
        Catalog::save(m_id, isNew, form);
    } catch (const DbError &e) {
        // A database error ends the save with the page still open, so what was typed and picked
        // remains for another try.
        EditorParts::saveFailed(e);
        return;
    }
    // Copied to a local, like `isNew`, so that nothing after the page is closed has to read a
    // member of it.
    const qint64 id = m_id;
    Common::closePage(this);
    if (isNew)
        TablesUi::showChangePopup(Catalog::TABLE, id);
}

void ActivityAddOrEditCatalog::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first; the button is then placed again, as its position has
    // to follow the page's new size.
    QWidget::resizeEvent(event);
    CatalogItemRows::placeFloatingButton(m_save);
}
