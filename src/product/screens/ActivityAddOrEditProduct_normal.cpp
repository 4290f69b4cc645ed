/*
 * Builds the form for adding, copying or editing a normal product and passes the result to
 * NormalProductSave. The constructor fills m_form, makes the widgets from it and finishes with
 * refreshUnits. From then on the edit fields hold the newest text, and gatherFields copies it back
 * into m_form before labels are worked out or a save is checked. A save then writes, reports a bad
 * number, or hands the outcome to ProductSaveChecks with save() as the way back in. When the user
 * is refused, no form is built and save() does nothing.
 */
#include "product/screens/ActivityAddOrEditProduct_normal.h"

#include "account/Access.h"
#include "product/Product.h"
#include "product/ProductCategory.h"
#include "product/screens/NormalProductSave.h"
#include "product/screens/OnlineShopSection.h"
#include "product/screens/ProductFormParts.h"
#include "product/screens/ProductGroupField.h"
#include "product/screens/ProductSaveChecks.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"
#include "ui/MyText.h"
#include "ui/ScreenClose.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

using F = NormalProductForm;

namespace {

// Equal stretch gives the widgets equal shares of the width. The layout has no parent yet, so the
// caller must add it to another layout or set it on a widget.
QHBoxLayout *row(const QList<QWidget *> &widgets)
{
    auto *h = new QHBoxLayout;
    h->setSpacing(0);
    for (QWidget *w : widgets)
        h->addWidget(w, 1);
    return h;
}

} // namespace

// A copy counts as a new product from the start. With productId 57 and copy set, m_edit is false,
// the form and picture are read from product 57, and m_id then drops to 0, so saving inserts a new
// row.
ActivityAddOrEditProduct_normal::ActivityAddOrEditProduct_normal(qint64 productId, bool copy, QWidget *parent)
    : QWidget(parent), m_id(productId), m_edit(productId > 0 && !copy)
{
    QVBoxLayout *outer = ProductFormParts::page(this, QStringLiteral("ActivityAddOrEditProduct_normal"));
    m_denied = ProductFormParts::refused(outer, m_edit, m_id, 0);
    // Leaving here keeps the field, group and online pointers null, which is why save() tests
    // m_denied before touching them.
    if (m_denied)
        return;

    // The picture and the stored values are looked up by the source product's id, so both reads
    // must come before a copy resets m_id.
    m_picture = ProductFormParts::pictureView(Product::preImageName, m_id);
    if (m_id > 0)
        m_form = NormalProductForm::load(m_id, Access::isDeny(QStringLiteral("view_buy_price"), m_id));
    if (copy)
        m_id = 0;

    QWidget *first = buildFirstSection();
    QWidget *second = buildSecondSection();
    // Made after the first section because its callback reads the sell price field, which must
    // already be in m_fields.
    m_online = new OnlineShopSection(ProductFormParts::onlineState(m_form),
                                     [this] { return m_fields.value(F::SellPrice)->text(); });
    outer->addWidget(ProductFormParts::frame(
        this, m_picture, PageLook::call(this, &ActivityAddOrEditProduct_normal::save),
        {first, second, m_online->section()}, m_edit ? QStringLiteral("ویرایش کالا") : QStringLiteral("افزودن کالا")));
    // The price and opening stock fields were made with empty labels. This call gives them their
    // text and sets which unit widgets are visible.
    refreshUnits();
}

MyEditText *ActivityAddOrEditProduct_normal::makeField(Field f, const QString &label, bool price, int maxLength,
                                                       int lines, bool required)
{
    // Typing in a unit field changes the suffixes in other labels, so those are rebuilt at once.
    // The m_online test is needed because the fields are created before the online section exists.
    const auto changed = [this, f](const QString &) {
        if (f == F::Unit || f == F::UnitSub || f == F::Zarib)
            refreshUnits();
        if (f == F::SellPrice && m_online)
            m_online->refreshPrice();
    };
    MyEditText *e = ProductFormParts::field(int(f), label, price, maxLength, lines, required, changed, m_form.text(f));
    // gatherFields and refreshUnits find fields only through this map, so a field left out of it
    // would never reach m_form.
    m_fields.insert(f, e);
    return e;
}

QWidget *ActivityAddOrEditProduct_normal::buildFirstSection()
{
    auto *body = new QWidget;
    auto *col = Boxes::column(body, {8, 8, 8, 8}, 0);
    col->addWidget(makeField(F::Name, QStringLiteral("نام کالا"), false, 100, 1, true));
    col->addWidget(makeField(F::Code, QStringLiteral("کد کالا")));

    m_group = new ProductGroupField(m_form.mainGroup, m_form.subGroup, m_form.tags);
    col->addWidget(m_group);

    col->addWidget(makeField(F::Unit, QStringLiteral("واحد شمارش")));
    auto *subRow = new QWidget;
    subRow->setLayout(row({makeField(F::UnitSub, QStringLiteral("واحد شمارش فرعی")),
                           makeField(F::Zarib, QStringLiteral("ضریب واحد فرعی"), true)}));
    subRow->layout()->setContentsMargins(0, 0, 0, 0);
    m_subOnly.append(subRow);
    col->addWidget(subRow);
    m_unitLine = new MyText;
    m_unitLine->setObjectName(QStringLiteral("unitLine"));
    col->addWidget(m_unitLine);
    // The sub-unit choice is offered only while adding, and not for type 1. In other cases
    // m_subBox stays null, and hasSubUnit keeps the value the form came with.
    if (!m_edit && m_form.type != 1) {
        m_subBox = new MyCheckBox({.text = QStringLiteral("این کالا واحد فرعی دارد"),
                                   .value = m_form.hasSubUnit,
                                   .onChanged = [this](bool v) {
                                       m_form.hasSubUnit = v;
                                       refreshUnits();
                                   }});
        m_subBox->setObjectName(QStringLiteral("subUnitBox"));
        col->addWidget(m_subBox);
    }
    MyEditText *carton = makeField(F::CartonQty, QStringLiteral("تعداد در کارتن"), true);
    m_mainOnly.append(carton);
    col->addWidget(carton);
    // Puts a main-unit field and its sub-unit partner side by side. Only the partner joins
    // m_subOnly, so without a sub-unit the main field has the row to itself.
    const auto pair = [&](Field main, Field sub) {
        MyEditText *s = makeField(sub, {}, true);
        m_subOnly.append(s);
        col->addLayout(row({makeField(main, {}, true), s}));
    };
    // Opening stock can be entered only for a new product, so in edit mode these two keys are
    // missing from m_fields.
    if (!m_edit)
        pair(F::OpeningMain, F::OpeningSub);
    pair(F::BuyPrice, F::BuyPriceSub);
    pair(F::SellPrice, F::SellPriceSub);
    pair(F::SellPrice2, F::SellPriceSub2);
    return new MyExpandLayout({body}, QStringLiteral("اطلاعات اولیه"));
}

QWidget *ActivityAddOrEditProduct_normal::buildSecondSection()
{
    auto *body = new QWidget;
    auto *col = Boxes::column(body, {8, 8, 8, 8}, 0);
    col->addWidget(makeField(F::Info, QStringLiteral("اطلاعات بیشتر"), false, 5000, 2));
    col->addWidget(makeField(F::InvoiceInfo, QStringLiteral("شرح در فاکتور"), false, 1000, 2));

    MyEditText *barcode =
        ProductFormParts::barcodeField(this, PageLook::call(this, &ActivityAddOrEditProduct_normal::generateBarcode),
                                       int(F::Barcode), m_form.text(F::Barcode));
    // The barcode field doesn't come from makeField, so it has to be registered by hand for its
    // text to be gathered.
    m_fields.insert(F::Barcode, barcode);
    col->addWidget(barcode);

    col->addWidget(makeField(F::MinExpire, QStringLiteral("حداقل روز برای هشدار تاریخ انقضا")));
    col->addWidget(makeField(F::MinInventory, QStringLiteral("حداقل موجودی")));
    col->addWidget(makeField(F::Tax, QStringLiteral("درصد مالیات بر ارزش افزوده")));
    col->addWidget(makeField(F::Weight, QStringLiteral("وزن (گرم)")));
    col->addLayout(row({makeField(F::Length, QStringLiteral("طول (میلی‌متر)")),
                        makeField(F::Width, QStringLiteral("عرض (میلی‌متر)")),
                        makeField(F::Height, QStringLiteral("ارتفاع (میلی‌متر)"))}));
    return new MyExpandLayout({body}, QStringLiteral("اطلاعات تکمیلی"));
}

// Hidden fields are copied too, so sub-unit texts stay in m_form even while the sub-unit is
// switched off.
void ActivityAddOrEditProduct_normal::gatherFields()
{
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
        m_form.setText(Field(it.key()), it.value()->text());
}

void ActivityAddOrEditProduct_normal::refreshUnits()
{
    // The suffixes and the explanation line are computed from m_form, so the text just typed has
    // to be there first.
    gatherFields();
    for (QWidget *w : m_subOnly)
        w->setVisible(m_form.hasSubUnit);
    for (QWidget *w : m_mainOnly)
        w->setVisible(!m_form.hasSubUnit);
    const QString main = m_form.mainUnitSuffix();
    const QString sub = m_form.subUnitSuffix();
    const auto label = [this](Field f, const QString &text) {
        // The lookup gives null for a field this mode did not create, such as opening stock during
        // an edit, and the label is then skipped.
        if (MyEditText *e = m_fields.value(f))
            e->setLabelText(text);
    };
    label(F::OpeningMain, QStringLiteral("موجودی اولیه") + main);
    label(F::OpeningSub, QStringLiteral("موجودی اولیه") + sub);
    label(F::BuyPrice, QStringLiteral("قیمت خرید") + main);
    label(F::BuyPriceSub, QStringLiteral("قیمت خرید") + sub);
    label(F::SellPrice, QStringLiteral("قیمت فروش") + main);
    label(F::SellPriceSub, QStringLiteral("قیمت فروش") + sub);
    label(F::SellPrice2, QStringLiteral("قیمت فروش دوم") + main);
    label(F::SellPriceSub2, QStringLiteral("قیمت فروش دوم") + sub);
    const QString line = m_form.unitExplanation();
    m_unitLine->setText(line);
    m_unitLine->setVisible(!line.isEmpty());
}

void ActivityAddOrEditProduct_normal::setGroups(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags)
{
    m_group->setGroups(mainGroup, subGroup, tags);
}

void ActivityAddOrEditProduct_normal::generateBarcode()
{
    ProductFormParts::generateBarcode(m_fields.value(F::Barcode));
}

void ActivityAddOrEditProduct_normal::gatherOnline() { ProductFormParts::takeOnline(m_form, m_online->state()); }

// May run several times for one save. Each run gathers the widgets afresh and checks with the
// current m_switches, which ProductSaveChecks receives by address along with save() as its
// callback.
void ActivityAddOrEditProduct_normal::save()
{
    if (m_denied)
        return;
    gatherFields();
    m_form.mainGroup = m_group->mainGroup();
    m_form.subGroup = m_group->subGroup();
    m_form.tags = m_group->tags();
    gatherOnline();
    const F::Check c = m_form.check(m_id, m_edit, m_switches);
    if (c == F::Check::Ok) {
        write();
        return;
    }
    // A bad number only gets a message and no way to continue, so the user has to correct the
    // field and save again.
    if (c == F::Check::BadNumber) {
        MyPopup::message(F::checkTitle(c), {.desc = m_form.numberRefusal()});
        return;
    }
    ProductSaveChecks::ask(c, &m_switches, this, PageLook::call(this, &ActivityAddOrEditProduct_normal::save));
}

void ActivityAddOrEditProduct_normal::write()
{
    Img::TakenPicture picture = m_picture->takenPicture();
    // Stays 0 for an edit, and that is what tells onSaved apart from an insert, which reports the
    // new id.
    qint64 result = 0;
    try {
        if (m_edit) {
            // The flag says whether this user may see the buy price. It is the opposite of the
            // denial flag given to load in the constructor.
            NormalProductSave::update(m_id, m_form, !Access::isDeny(QStringLiteral("view_buy_price"), m_id), picture);
        } else {
            result = NormalProductSave::insert(m_form, picture);
            m_id = result;
        }
    } catch (const std::exception &e) {
        ProductFormParts::writeFailed(e);
        // After a failure the screen stays open with its input, the picture is not marked as saved
        // and onSaved is not called, so the user can try again.
        return;
    }
    m_picture->takenPictureSaved(picture);
    if (onSaved)
        onSaved(result);
    closeScreenOf(this);
}
