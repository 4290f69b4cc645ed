/*
 * Adds or edits a product that has attributes, and offers to define its variants once a new one is
 * stored. m_form holds the values: the constructor fills the fields from it, and save copies them
 * back, has it checked and either writes or asks the user. write stores the row, then the picture,
 * then reports and closes the screen. Attributes are the exception, since they stay in m_form and
 * the field only displays them.
 */
#include "product/screens/ActivityAddOrEditProduct_advanced.h"

#include "account/Access.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "db/Img.h"
#include "product/Product.h"
#include "product/screens/ActivitySelectAttributes.h"
#include "product/screens/ProductFormParts.h"
#include "product/screens/ProductGroupField.h"
#include "product/screens/ProductSaveChecks.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"
#include "ui/MyText.h"
#include "ui/ScreenClose.h"

#include <QPointer>
#include <QVBoxLayout>

#include <exception>

ActivityAddOrEditProduct_advanced::ActivityAddOrEditProduct_advanced(qint64 productId, QWidget *parent)
    : QWidget(parent), m_id(productId), m_edit(productId > 0)
{
    QVBoxLayout *outer = ProductFormParts::page(this, QStringLiteral("ActivityAddOrEditProduct_advanced"));
    // When access is refused the constructor stops here and no field is created, so save must test
    // m_denied before it touches one.
    m_denied = ProductFormParts::refused(outer, m_edit, m_id, 0);
    if (m_denied)
        return;

    // For a new product m_form keeps its defaults, and the fields below start from those.
    m_picture = ProductFormParts::pictureView(Product::preImageName, m_id);
    if (m_edit)
        m_form = AdvancedProductForm::load(m_id);

    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(0);
    m_name = new MyEditText({.labelText = QStringLiteral("نام کالا"), .required = true});
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setText(m_form.name);
    col->addWidget(m_name);
    m_group = new ProductGroupField(m_form.mainGroup, m_form.subGroup, m_form.tags);
    col->addWidget(m_group);
    m_unit = new MyEditText({.labelText = QStringLiteral("واحد شمارش")});
    m_unit->setObjectName(QStringLiteral("unitField"));
    m_unit->setText(m_form.unit);
    col->addWidget(m_unit);
    m_tax = new MyEditText({.labelText = QStringLiteral("درصد مالیات بر ارزش افزوده"), .isPrice = true});
    m_tax->setObjectName(QStringLiteral("taxField"));
    m_tax->setText(m_form.tax);
    col->addWidget(m_tax);
    col->addSpacing(20);
    auto *hint = new MyText(QStringLiteral(
        "از فیلد پایین می‌توانید برای کالای خود ویژگی انتخاب کنید. مانند رنگ، سایز، حجم و …"));
    hint->setWordWrap(true);
    hint->setContentsMargins(8, 0, 8, 0);
    col->addWidget(hint);
    QPointer<ActivityAddOrEditProduct_advanced> self(this);
    // The field cannot be typed in; a tap opens the picker, and the text is derived from
    // m_form.attributes.
    m_attributes = new MyEditText({.labelText = QStringLiteral("ویژگی کالا"), .readOnly = true, .onTap = [self] {
                                       if (self)
                                           self->openAttributePicker();
                                   }});
    m_attributes->setObjectName(QStringLiteral("attributeField"));
    col->addWidget(m_attributes);
    refreshAttributeText();
    if (!m_edit) {
        m_help = new MyHelpBox(
            {},
            {QStringLiteral(
                 "بعد از ثبت کالای پیشرفته می‌توانید تنوع تعریف کنید."),
             QStringLiteral("برای هر نوع کالا یک تنوع باید تعریف شود."),
             QStringLiteral(
                 "برای مثال اگر کالای پیشرفته بلوز باشد تنوع‌ها به شکل زیر تعریف می‌شوند:"),
             QStringLiteral("بلوز سایز 40 رنگ آبی - بلوز سایز 41 رنگ سفید و ...")});
        col->addWidget(m_help);
    }
    col->addStretch();

    outer->addWidget(
        ProductFormParts::frame(this, m_picture, PageLook::call(this, &ActivityAddOrEditProduct_advanced::save), {body},
                                m_edit ? QStringLiteral("ویرایش کالا") : QStringLiteral("افزودن کالای پیشرفته")));
}

void ActivityAddOrEditProduct_advanced::openAttributePicker()
{
    QPointer<ActivityAddOrEditProduct_advanced> self(this);
    // The callback does not use the ids it receives. The text is rebuilt from m_form.attributes,
    // so that list must already hold the choice by then.
    ActivitySelectAttributes::select(
        [self](const QList<qint64> &) {
            if (self)
                self->refreshAttributeText();
        },
        m_form.attributes);
}

void ActivityAddOrEditProduct_advanced::refreshAttributeText()
{
    m_attributes->setText(AdvancedProductForm::attributeText(m_form.attributes));
}

// Every run reads all fields again, so the check and the write see what is on the screen at that
// moment.
void ActivityAddOrEditProduct_advanced::save()
{
    if (m_denied)
        return;
    m_form.name = m_name->text();
    m_form.unit = m_unit->text();
    m_form.tax = m_tax->text();
    m_form.mainGroup = m_group->mainGroup();
    m_form.subGroup = m_group->subGroup();
    m_form.tags = m_group->tags();
    const AdvancedProductForm::Check c = m_form.check(m_id, m_switches.name);
    if (c == AdvancedProductForm::Check::Ok) {
        write();
        return;
    }
    // ask gets the switches by pointer and save as its callback, so a run started from there goes
    // through reading and checking from the top.
    ProductSaveChecks::ask(c, &m_switches, this, PageLook::call(this, &ActivityAddOrEditProduct_advanced::save));
}

// Called by save once the check gives Ok; it relies on m_form being filled already.
void ActivityAddOrEditProduct_advanced::write()
{
    Img::TakenPicture picture = m_picture->takenPicture();
    // Stays 0 for an edit. That value goes to onSaved and also keeps the dialog about variants
    // from opening.
    qint64 newId = 0;
    try {
        if (m_edit) {
            DB::update(Product::TABLE, m_form.updateValues(), {{Product::ID, m_id}}, true);
        } else {
            newId = DB::generateRandomNumber(Product::TABLE);
            DB::insert(Product::TABLE, m_form.insertValues(newId), true);
        }
    } catch (const std::exception &e) {
        ProductFormParts::writeFailed(e);
        return;
    }
    // After the row is stored, so a failed save leaves the old picture alone.
    Img::saveImage(picture, Product::preImageName, m_edit ? m_id : newId);
    m_picture->takenPictureSaved(picture);
    // Copied while the form is still open, for the dialog that follows the closing.
    const QString name = m_form.name;
    if (onSaved)
        onSaved(newId);
    closeScreenOf(this);
    if (newId > 0)
        showSavedDialog(newId, name);
}

// Runs after the screen has been closed, so it works from its arguments and reads no member.
void ActivityAddOrEditProduct_advanced::showSavedDialog(qint64 productId, const QString &name)
{
    MyPopup::AlertOptions o;
    o.desc = AdvancedProductForm::savedText(name);
    o.title_icon = MyPopup::Glyph::Check;
    o.yes = QStringLiteral("تعریف تنوع‌ها");
    o.no = QStringLiteral("بعداً");
    // Captures only the id, not the form, because the button is pressed when the form is already
    // closed. The screen is opened by name through ScreenHooks.
    o.yes_work = [productId] {
        ScreenHooks::open(QStringLiteral("ActivityBulkEdit.openForProductSkus"),
                          {{Product::ID, productId}, {QStringLiteral("openSkuCreatorOnStart"), true}});
    };
    // Nothing to undo or store: the product was written before the dialog appeared.
    o.no_work = [] {};
    MyPopup::dialogAlert(QStringLiteral("کالای پیشرفته ثبت شد"), o);
}
