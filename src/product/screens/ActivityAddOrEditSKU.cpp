/*
 * Builds the form for one variant of an advanced product and stores it, whether new, copied or
 * edited. SkuForm holds the state: the constructor opens it, the sections are made from it, and
 * gather() copies the field texts and online state back before a check. Attribute values take
 * another path, since a choice in the popup goes straight into m_form.entries and the read-only
 * fields are then redrawn from there. save() leads to insert() or update(), each writing in a
 * transaction, and both end in finish(), which stores the picture, notifies the caller and closes
 * the screen.
 */
#include "product/screens/ActivityAddOrEditSKU.h"

#include "account/Access.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/SectionLayout.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/Img.h"
#include "product/AttributeEditing.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "product/SKU_Attribute.h"
#include "product/SKU_Value.h"
#include "product/screens/OnlineShopSection.h"
#include "product/screens/ProductFormParts.h"
#include "product/screens/ProductSaveChecks.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "records/Store.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"
#include "ui/MyText.h"
#include "ui/ScreenClose.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

using F = SkuForm;

namespace {

// A group's body as wide as a section may be, so the groups line up in even columns however
// few fields they hold.
class GroupBody : public QWidget
{
public:
    // Raises the preferred width to at least the section width and leaves the height alone. A body
    // whose fields need more room keeps its larger width.
    QSize sizeHint() const override
    {
        QSize s = QWidget::sizeHint();
        s.setWidth(qMax(s.width(), int(SectionLayout::sectionWidth)));
        return s;
    }
};

// Callers cast body->layout() back to QVBoxLayout with a static_cast, so the layout made here must
// remain of that type.
QWidget *column()
{
    auto *body = new GroupBody;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(0);
    return body;
}

} // namespace

ActivityAddOrEditSKU::ActivityAddOrEditSKU(qint64 productId, qint64 skuId, bool copy, QWidget *parent) : QWidget(parent)
{
    QVBoxLayout *outer = ProductFormParts::page(this, QStringLiteral("ActivityAddOrEditSKU"));

    // The rights of a variant are its product's.
    const qint64 owner = skuId > 0 ? SKU::getProuctId(skuId) : productId;
    // A copy has a skuId but is still an addition, so it is checked for the right to add and gets
    // the title for adding.
    const bool edit = skuId > 0 && !copy;
    m_denied = ProductFormParts::refused(outer, edit, owner, owner);
    if (m_denied)
        return;
    m_form = SkuForm::open(productId, skuId, copy, Access::isDeny(QStringLiteral("view_buy_price"), owner));

    // A copy still shows the copied variant's picture; only a picture chosen in it is stored.
    m_picture = ProductFormParts::pictureView(SKU::preImageName, skuId);

    // buildMain must run before the online section is made, because that section's callback reads
    // the sell price field from m_fields.
    QWidget *main = buildMain();
    QWidget *more = buildMore();
    QWidget *attributes = buildAttributes();
    m_online = new OnlineShopSection(ProductFormParts::onlineState(m_form),
                                     [this] { return m_fields.value(F::SellPrice)->text(); });
    outer->addWidget(ProductFormParts::frame(this, m_picture, PageLook::call(this, &ActivityAddOrEditSKU::save),
                                             {main, more, attributes, m_online->section()},
                                             edit ? QStringLiteral("ویرایش تنوع") : QStringLiteral("افزودن تنوع")));
    // The attribute fields were created with a label only, so their value names are filled in
    // here.
    refreshAttributeTexts();
}

// Only the name is marked as required. The sell price handler tests m_online because this field is
// made before the online section is.
MyEditText *ActivityAddOrEditSKU::makeField(Field f, const QString &label, bool price, int maxLength, int lines)
{
    std::function<void(const QString &)> changed;
    if (f == F::SellPrice)
        changed = [this](const QString &) {
            if (m_online)
                m_online->refreshPrice();
        };
    MyEditText *e =
        ProductFormParts::field(int(f), label, price, maxLength, lines, f == F::Name, changed, m_form.text(f));
    m_fields.insert(f, e);
    return e;
}

QWidget *ActivityAddOrEditSKU::buildMain()
{
    auto *body = column();
    auto *col = static_cast<QVBoxLayout *>(body->layout());
    const QString unit = m_form.unitSuffix();
    col->addWidget(makeField(F::Name, QStringLiteral("نام کالا")));
    col->addWidget(makeField(F::Code, QStringLiteral("کد کالا")));
    // Opening stock belongs to a new variant only. In edit mode the field doesn't exist, so
    // gather() leaves that form value untouched.
    if (!m_form.editMode())
        col->addWidget(makeField(F::FirstInventory, QStringLiteral("موجودی اولیه") + unit, true));
    col->addWidget(makeField(F::BuyPrice, QStringLiteral("قیمت خرید") + unit, true));
    col->addWidget(makeField(F::SellPrice, QStringLiteral("قیمت فروش") + unit, true));
    col->addWidget(makeField(F::SellPrice2, QStringLiteral("قیمت فروش دوم") + unit, true));
    return new MyExpandLayout({body}, QStringLiteral("اطلاعات اولیه"));
}

QWidget *ActivityAddOrEditSKU::buildMore()
{
    auto *body = column();
    auto *col = static_cast<QVBoxLayout *>(body->layout());
    col->addWidget(makeField(F::Info, QStringLiteral("اطلاعات بیشتر"), false, 5000, 2));
    col->addWidget(makeField(F::InvoiceInfo, QStringLiteral("شرح در فاکتور"), false, 1000, 2));

    MyEditText *barcode = ProductFormParts::barcodeField(
        this, PageLook::call(this, &ActivityAddOrEditSKU::generateBarcode), int(F::Barcode), m_form.text(F::Barcode));
    // barcodeField returns a field that is not yet in the map. Without this line gather() would
    // skip it and generateBarcode would not find it.
    m_fields.insert(F::Barcode, barcode);
    col->addWidget(barcode);

    col->addWidget(makeField(F::MinExpire, QStringLiteral("حداقل روز برای هشدار تاریخ انقضا")));
    col->addWidget(makeField(F::MinInventory, QStringLiteral("حداقل موجودی")));
    col->addWidget(makeField(F::Weight, QStringLiteral("وزن (گرم)"), true));
    auto *dims = new QHBoxLayout;
    dims->setSpacing(0);
    dims->addWidget(makeField(F::Length, QStringLiteral("طول (میلی‌متر)"), true), 1);
    dims->addWidget(makeField(F::Width, QStringLiteral("عرض (میلی‌متر)"), true), 1);
    dims->addWidget(makeField(F::Height, QStringLiteral("ارتفاع (میلی‌متر)"), true), 1);
    col->addLayout(dims);
    return new MyExpandLayout({body}, QStringLiteral("اطلاعات تکمیلی"));
}

// Field i in m_attributeFields always stands for entry i in m_form.entries. Refreshing and the
// popup both rely on this shared index, so entries must not be reordered, added or removed once
// the fields are built.
QWidget *ActivityAddOrEditSKU::buildAttributes()
{
    auto *body = column();
    auto *col = static_cast<QVBoxLayout *>(body->layout());
    if (m_form.attributesUnreadable) {
        m_notice = new MyText(Test::red(SkuForm::unreadableAttributesNotice()));
        m_notice->setObjectName(QStringLiteral("attributesNotice"));
        m_notice->setWordWrap(true);
        col->addWidget(m_notice);
    }
    // The guarded pointer turns null when the editor is destroyed, so a tap handler that outlives
    // it does nothing.
    QPointer<ActivityAddOrEditSKU> self(this);
    for (int i = 0; i < m_form.entries.size(); ++i) {
        auto *e = new MyEditText(
            {.labelText = SKU_Attribute::getName(m_form.entries[i].attributeId), .readOnly = true, .onTap = [self, i] {
                 if (self)
                     self->value_popup(i);
             }});
        e->setObjectName(QStringLiteral("attributeEntry"));
        m_attributeFields.append(e);
        col->addWidget(e);
    }
    return new MyExpandLayout({body}, QStringLiteral("ویژگی‌ها"));
}

// Null when access was refused, because the constructor then returns before making the online
// section.
QWidget *ActivityAddOrEditSKU::getOnlineShopLayout() const { return m_online ? m_online->section() : nullptr; }

void ActivityAddOrEditSKU::refreshAttributeTexts()
{
    for (int i = 0; i < m_attributeFields.size(); ++i)
        m_attributeFields[i]->setText(SKU_Value::getName(m_form.entries[i].valueId));
}

// Lists the values of the entry's attribute, read anew at each opening. Attributes of type 1 also
// get a colour dot on each row. An index outside the entries is ignored.
void ActivityAddOrEditSKU::value_popup(int entry)
{
    if (entry < 0 || entry >= m_form.entries.size())
        return;
    const qint64 attribute = m_form.entries[entry].attributeId;
    const bool colored = SKU_Attribute::getType(attribute) == 1;
    QList<BottomSheetStruct> rows;
    QPointer<ActivityAddOrEditSKU> self(this);
    for (const AttributeEditing::ValueRow &v : AttributeEditing::read(attribute).rows) {
        // The id is captured by value because v lasts only for one pass of the loop, while the tap
        // comes later. The list is closed first, and the choice is applied only if the editor
        // still exists.
        BottomSheetStruct row{.title = v.name, .onClick = [self, entry, id = v.id] {
                                  MyPopup::closeTopmost();
                                  if (self)
                                      self->chooseValue(entry, id);
                              }};
        if (colored) {
            // A dot of the value's colour before its name, ringed so white shows on white.
            const QColor color = MyColors::colorFromHex(v.color);
            QPixmap dot(18, 18);
            dot.fill(Qt::transparent);
            QPainter p(&dot);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(MyColors::hint(), 1));
            p.setBrush(color);
            // The one-pixel pen is centred on the outline. A circle from 1.5 to 16.5 therefore
            // paints from 1 to 17, which leaves a clear pixel on each side of the 18-pixel square
            // and keeps the smoothed edge from being cut off.
            p.drawEllipse(QRectF(1.5, 1.5, 15, 15));
            // Painting has to end before the label takes its copy of the pixmap.
            p.end();
            auto *swatch = new QLabel;
            swatch->setObjectName(QStringLiteral("valueColor"));
            swatch->setProperty("color", color);
            swatch->setPixmap(dot);
            row.iconWidget = swatch;
            row.barColor = color;
        }
        rows.append(row);
    }
    MyPopup::listAlert(rows, {.title = QStringLiteral("مقادیر")});
}

// Changes only the form in memory. The database sees the new value when the variant is saved, so
// closing the editor without saving drops it.
void ActivityAddOrEditSKU::chooseValue(int entry, qint64 valueId)
{
    if (entry < 0 || entry >= m_form.entries.size())
        return;
    m_form.entries[entry].valueId = valueId;
    refreshAttributeTexts();
}

void ActivityAddOrEditSKU::generateBarcode() { ProductFormParts::generateBarcode(m_fields.value(F::Barcode)); }

// Attribute values are not collected here because chooseValue has already put them in the form.
// The online section is read without a null test, so this must not run on a refused screen.
void ActivityAddOrEditSKU::gather()
{
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
        m_form.setText(Field(it.key()), it.value()->text());
    ProductFormParts::takeOnline(m_form, m_online->state());
}

// Runs from the start each time it is called, including as the callback given to
// ProductSaveChecks. Text edited in between is therefore gathered and checked again, with
// m_switches as they then stand.
void ActivityAddOrEditSKU::save()
{
    if (m_denied)
        return;
    gather();
    const F::Check c = m_form.check(m_switches);
    // Handled before the other outcomes because it offers no way to continue. The message carries
    // the form's own explanation of which number was refused.
    if (c == F::Check::BadNumber) {
        MyPopup::message(NormalProductForm::checkTitle(c), {.desc = m_form.numberRefusal()});
        return;
    }
    if (c != F::Check::Ok) {
        ProductSaveChecks::ask(c, &m_switches, this, PageLook::call(this, &ActivityAddOrEditSKU::save));
        return;
    }
    if (m_form.editMode())
        update();
    else
        insert();
}

void ActivityAddOrEditSKU::insert()
{
    Img::TakenPicture picture = m_picture->takenPicture();
    const qint64 productId = m_form.productId();
    qint64 id = 0;
    try {
        // The variant, its opening stock and the product's stock cache are one unit of work.
        Transaction unit;
        // The id is needed before anything is written, because the variant's row, its opening
        // stock row and later its picture all refer to it.
        id = DB::generateRandomNumber(SKU::TABLE);
        DB::insert(SKU::TABLE, m_form.insertValues(id), true);
        // The form may return no row, and then the variant is stored without an opening stock
        // entry.
        if (auto row = m_form.openingStockRow(id, Store::defStore(), MyDate::currentDateTime()))
            DB::insert(InOut::TABLE, *row, true);
        // Comes after both inserts so that the product's stock is worked out with the new variant
        // included, and before the commit so that all three changes are stored together.
        Inventory::updateAdvancedProduct(productId);
        unit.commit();
    } catch (const std::exception &e) {
        ProductFormParts::writeFailed(e);
        return;
    }
    // After the commit, so a failed save leaves no picture behind.
    finish(picture, id);
}

// Writes the form as it stands, without gathering or checking, so the normal way in is through
// save(). The flag passed to updateValues tells it whether this user may see the buy price. Stock
// is not touched here.
void ActivityAddOrEditSKU::update()
{
    Img::TakenPicture picture = m_picture->takenPicture();
    const qint64 id = m_form.skuId();
    try {
        Transaction unit;
        DB::update(SKU::TABLE,
                   m_form.updateValues(!Access::isDeny(QStringLiteral("view_buy_price"), m_form.productId())),
                   {{SKU::ID, id}}, true);
        unit.commit();
    } catch (const std::exception &e) {
        ProductFormParts::writeFailed(e);
        // Returning before finish() keeps the editor open with the user's input, and neither the
        // picture nor onSaved is reached.
        return;
    }
    finish(picture, id);
}

// Runs only after a successful commit, so the id it files the picture under belongs to a stored
// variant. onSaved gets that id after an edit as well as after an insert, and is called before the
// screen closes.
void ActivityAddOrEditSKU::finish(Img::TakenPicture &picture, qint64 skuId)
{
    Img::saveImage(picture, SKU::preImageName, skuId);
    m_picture->takenPictureSaved(picture);
    if (onSaved)
        onSaved(skuId);
    closeScreenOf(this);
}
