/*
 * Builds the form for one service and writes it back. The constructor settles access first and on
 * refusal leaves just the no-permission page. Otherwise, when editing, it fills the text
 * controllers from the stored record, then hands them to the scaffold together with save() as its
 * action. save() checks name and price, gathers the fields into a Service_i and sends it through
 * CatalogEditor::write, and the page closes only when that succeeds. Amounts pass through
 * m_numbers on the way in and on the way out.
 */
#include "product/screens/ActivityAddOrEditService.h"

#include "account/Access.h"
#include "core/TextController.h"
#include "product/screens/CatalogEditor.h"
#include "records/Service.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"

#include <QVBoxLayout>

// An id above zero edits that service, zero or less adds one. The controllers are made in the
// initialiser list, before the access check, so the accessors return usable objects on the refused
// page too.
ActivityAddOrEditService::ActivityAddOrEditService(qint64 serviceId, QWidget *parent)
    : QWidget(parent), m_id(serviceId), m_edit(serviceId > 0), m_name(new TextController({}, this)),
      m_unit(new TextController({}, this)), m_fixPrice(new TextController({}, this)),
      m_price(new TextController({}, this)), m_info(new TextController({}, this)),
      m_invoiceInfo(new TextController({}, this)), m_tax(new TextController({}, this))
{
    PageLook::prepare(this, QStringLiteral("ActivityAddOrEditService"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);

    m_noAccess = Access::isDeny(m_edit ? QStringLiteral("edit_service") : QStringLiteral("add_service"), m_id);
    // From here on the refused page has no picture widget: m_img stays null.
    if (m_noAccess) {
        col->addWidget(Common::noPermissionUi());
        return;
    }
    m_img = CatalogEditor::picture(Service::preImageName, m_id, MyIcons::Kind::Badge);
    if (m_edit) {
        const Service_i s = Service::getInstance(m_id);
        m_name->setText(s.NAME);
        m_info->setText(s.INFO);
        // The key given to show() has to be the one save() uses for the same field, since
        // m_numbers matches the typed text against what was shown under it.
        m_price->setText(m_numbers.show(Price, s.PRICE, s.LONG_AMOUNTS.text(Service::PRICE)));
        m_fixPrice->setText(m_numbers.show(FixPrice, s.FIX_PRICE, s.LONG_AMOUNTS.text(Service::FIX_PRICE)));
        m_unit->setText(s.UNIT);
        m_invoiceInfo->setText(s.INVOICE_INFO);
        m_tax->setText(m_numbers.show(Tax, s.TAX, s.LONG_AMOUNTS.text(Service::TAX)));
    }
    using CatalogEditor::field;
    MyScaffold::AddEditOptions withPicture;
    withPicture.img = m_img;
    col->addWidget(MyScaffold::getAddEditUi(
        [this] { save(); },
        {field(m_name, QStringLiteral("عنوان خدمت"), MyIcons::Kind::Badge),
         field(m_unit, QStringLiteral("واحد شمارش"), MyIcons::Kind::Box),
         field(m_fixPrice, QStringLiteral("هزینه تمام شده"), MyIcons::Kind::Payments, CatalogEditor::Price),
         field(m_price, QStringLiteral("قیمت"), MyIcons::Kind::Payments, CatalogEditor::Price),
         field(m_info, QStringLiteral("اطلاعات بیشتر"), MyIcons::Kind::Info, CatalogEditor::Long),
         field(m_invoiceInfo, QStringLiteral("شرح در فاکتور"), MyIcons::Kind::LongReceipt),
         field(m_tax, QStringLiteral("درصد مالیات بر ارزش افزوده"), MyIcons::Kind::Percent, CatalogEditor::Price)},
        this, m_edit ? QStringLiteral("ویرایش خدمت") : QStringLiteral("افزودن خدمت"), withPicture));
}

void ActivityAddOrEditService::save()
{
    // save() is public and can be called on the refused page, where there is no picture to hand
    // on.
    if (m_noAccess)
        return;
    // Blanks make a name; only an empty field is refused.
    if (m_name->text().isEmpty()) {
        MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("عنوان خدمت وارد نشده است.")});
        return;
    }
    // Only an empty text is stopped, so a typed 0 goes through. The other fields may stay empty.
    if (m_price->text().isEmpty()) {
        MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("قیمت خدمت وارد نشده است.")});
        return;
    }
    Service_i values;
    // A field left as it opened writes the stored value back, a long one its stored text; a
    // typed amount longer than a double holds is written with every digit it was typed with.
    const auto amount = [this, &values](Number field, const QString &column, const TextController *edit) {
        values.LONG_AMOUNTS.read(column, m_numbers.number(field, edit->text()));
        return m_numbers.value(field, edit->text());
    };
    values.NAME = m_name->text();
    values.UNIT = m_unit->text();
    values.PRICE = amount(Price, Service::PRICE, m_price);
    values.FIX_PRICE = amount(FixPrice, Service::FIX_PRICE, m_fixPrice);
    values.INVOICE_INFO = m_invoiceInfo->text();
    values.TAX = amount(Tax, Service::TAX, m_tax);
    values.INFO = m_info->text();
    const bool isNew = !m_edit;
    // The callback holds values by reference, so it may run only while save() is active. When the
    // write returns false the page stays open with what was typed.
    if (!CatalogEditor::write(m_img, Service::TABLE, Service::preImageName, isNew, m_id,
                              [&values](qint64 id, bool asNew) { return Service::save(id, asNew, values); }))
        return;
    Common::closePage(this);
}
