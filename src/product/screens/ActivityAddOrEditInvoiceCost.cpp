/*
 * Shows one invoice cost in a form and stores it with its picture. The constructor fills the text
 * controllers from the stored record when there is one; save checks name and price, collects the
 * texts into an InvoiceCost_i and leaves the writing to CatalogEditor. The price passes through
 * m_numbers in both directions, under the same Price key.
 */
#include "product/screens/ActivityAddOrEditInvoiceCost.h"

#include "core/TextController.h"
#include "product/screens/CatalogEditor.h"
#include "records/InvoiceCost.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"

#include <QVBoxLayout>

ActivityAddOrEditInvoiceCost::ActivityAddOrEditInvoiceCost(qint64 invoiceCostId, QWidget *parent)
    : QWidget(parent), m_id(invoiceCostId), m_edit(invoiceCostId > 0), m_name(new TextController({}, this)),
      m_unit(new TextController({}, this)), m_price(new TextController({}, this)), m_info(new TextController({}, this)),
      m_invoiceInfo(new TextController({}, this))
{
    PageLook::prepare(this, QStringLiteral("ActivityAddOrEditInvoiceCost"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);

    // Created before the frame because the frame takes it through its options. For a new cost the
    // id is 0 or less.
    m_img = CatalogEditor::picture(InvoiceCost::preImageName, m_id, MyIcons::Kind::LongReceipt);
    if (m_edit) {
        const InvoiceCost_i c = InvoiceCost::getInstance(m_id);
        m_name->setText(c.NAME);
        m_price->setText(m_numbers.show(Price, c.PRICE));
        m_unit->setText(c.UNIT);
        m_invoiceInfo->setText(c.INVOICE_INFO);
        m_info->setText(c.INFO);
    }
    using CatalogEditor::field;
    // The picture is not one of the listed fields, which appear in the order given below.
    MyScaffold::AddEditOptions withPicture;
    withPicture.img = m_img;
    col->addWidget(MyScaffold::getAddEditUi(
        [this] { save(); },
        {field(m_name, QStringLiteral("عنوان هزینه"), MyIcons::Kind::Badge),
         field(m_unit, QStringLiteral("واحد شمارش"), MyIcons::Kind::Box),
         field(m_price, QStringLiteral("قیمت"), MyIcons::Kind::Payments, CatalogEditor::Price),
         field(m_info, QStringLiteral("اطلاعات بیشتر"), MyIcons::Kind::Info, CatalogEditor::Long),
         field(m_invoiceInfo, QStringLiteral("شرح در فاکتور"), MyIcons::Kind::LongReceipt)},
        this, m_edit ? QStringLiteral("ویرایش هزینه") : QStringLiteral("افزودن هزینه"), withPicture));
}

void ActivityAddOrEditInvoiceCost::save()
{
    // Blanks make a name; only an empty field is refused.
    if (m_name->text().isEmpty()) {
        MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("عنوان هزینه وارد نشده است.")});
        return;
    }
    // Only an empty price is refused here; a typed 0 passes this check.
    if (m_price->text().isEmpty()) {
        MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("قیمت هزینه وارد نشده است.")});
        return;
    }
    InvoiceCost_i values;
    values.NAME = m_name->text();
    values.UNIT = m_unit->text();
    // Read back through the same m_numbers that showed the stored price, not parsed directly.
    values.PRICE = m_numbers.value(Price, m_price->text());
    values.INVOICE_INFO = m_invoiceInfo->text();
    values.INFO = m_info->text();
    // The lambda refers to the local values, so it has to run before save returns. A false result
    // leaves the page open with the texts as typed.
    if (!CatalogEditor::write(m_img, InvoiceCost::TABLE, InvoiceCost::preImageName, !m_edit, m_id,
                              [&values](qint64 id, bool isNew) { return InvoiceCost::save(id, isNew, values); }))
        return;
    Common::closePage(this);
}
