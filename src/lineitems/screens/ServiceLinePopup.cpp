/*
 * Builds and runs the dialog that edits one service line: count, price, discount, remark and,
 * where the form asks for them, cost and a tax tick. Fields write into m_form through its edit
 * methods, and refresh() then updates the price button and the row sum. save() hands the form's
 * outcome to LinePopupFrame::finish() and does not go on to another item afterwards.
 */
#include "lineitems/screens/ServiceLinePopup.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "lineitems/ListMaker.h"
#include "lineitems/screens/LinePopupFrame.h"
#include "records/Service.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QToolButton>
#include <QVBoxLayout>

ServiceLinePopup::ServiceLinePopup(ListMakerState &state, qint64 serviceId, std::shared_ptr<ListStruct> line)
    : m_form(state, serviceId, std::move(line))
{
    setObjectName(QStringLiteral("ServiceLinePopup"));
}

ServiceLinePopup *ServiceLinePopup::open(const ListMakerState::PopupRequest &request)
{
    // The request's id is the service id here; the request's key is not used. The state behind the
    // request must not be null.
    auto *popup = new ServiceLinePopup(*request.state, request.id, request.line);
    popup->build();
    popup->m_dialog = LinePopupFrame::openBuilt(popup, popup->m_form);
    return popup;
}

void ServiceLinePopup::build()
{
    const ListStruct &l = *m_form.line();
    QVBoxLayout *v = LinePopupFrame::column(this);
    QPointer<ServiceLinePopup> self(this);
    const auto edit = LinePopupFrame::editing(this, &ServiceLinePopup::refresh);
    const QString currency = QStringLiteral(" (") + G::currency() + QStringLiteral(") ");
    // Copied out so that the view button's callback holds a plain number and depends neither on
    // the popup nor on the line being alive.
    const qint64 serviceId = l.service_id;
    v->addWidget(LinePopupFrame::field(
        {.label = QStringLiteral("عنوان خدمت"),
         .text = l.name,
         .readOnly = true,
         .icons = {LinePopupFrame::iconButton(MyIcons::Kind::OpenInNew, QStringLiteral("مشاهده خدمت"),
                                              [serviceId] { Service::view(serviceId); })}},
        QStringLiteral("name")));
    auto *count = LinePopupFrame::field({.label = m_form.countLabel(),
                                         .text = m_form.count.text,
                                         .price = true,
                                         .onChanged = edit(&ServiceLineForm::editCount)},
                                        QStringLiteral("count"));
    // Null unless the form shows a cost; pair() then gets the count field with a null partner.
    MyEditText *cost = nullptr;
    if (m_form.showsCost())
        cost = LinePopupFrame::field({.label = QStringLiteral("هزینه تمام شده") + currency,
                                      .text = m_form.cost.text,
                                      .price = true,
                                      .onChanged = edit(&ServiceLineForm::editCost)},
                                     QStringLiteral("cost"));
    v->addLayout(LinePopupFrame::pair(count, cost));
    // Guarded by self, so a call that comes after the popup is destroyed does nothing. The button
    // must exist before the price field, which takes it as an icon.
    m_priceUpdate = LinePopupFrame::iconButton(MyIcons::Kind::Save, QStringLiteral("بروزرسانی قیمت"), [self] {
        if (self)
            self->updatePrice();
    });
    m_priceUpdate->setObjectName(QStringLiteral("priceUpdate"));
    v->addWidget(LinePopupFrame::field({.label = QStringLiteral("قیمت") + currency,
                                        .text = m_form.fee.text,
                                        .price = true,
                                        .onChanged = edit(&ServiceLineForm::editFee),
                                        .icons = {m_priceUpdate}},
                                       QStringLiteral("fee")));
    v->addWidget(LinePopupFrame::field({.label = QStringLiteral("تخفیف") + currency,
                                        .text = m_form.off.text,
                                        .price = true,
                                        .onChanged = edit(&ServiceLineForm::editOff)},
                                       QStringLiteral("off")));
    v->addWidget(LinePopupFrame::text(QStringLiteral("تخفیف بالا برای هر واحد وارد شود."), QStringLiteral("offNote")));
    v->addWidget(LinePopupFrame::field({.label = QStringLiteral("شرح در فاکتور"),
                                        .text = m_form.remark.text,
                                        .onChanged = edit(&ServiceLineForm::editRemark)},
                                       QStringLiteral("remark")));
    // The box is created just for forms that show tax, and it starts from the form's own value.
    if (m_form.showsTax()) {
        MyCheckBox::Options o;
        o.text = QStringLiteral(
            "این خدمت شامل مالیات و عوارض ارزش افزوده می‌باشد.");
        o.value = m_form.taxTicked();
        o.color = MyColors::text_always_white();
        o.checkColor = MyColors::color_primary_dark();
        // The tick is stored first and refresh() follows, because the row sum is drawn from the
        // form.
        o.onChanged = [self](bool on) {
            if (!self)
                return;
            self->m_form.setTax(on);
            self->refresh();
        };
        auto *box = new MyCheckBox(o);
        box->setObjectName(QStringLiteral("tax"));
        v->addWidget(box);
    }
    m_rowSum = LinePopupFrame::text(QString(), QStringLiteral("rowSum"));
    v->addWidget(m_rowSum);
    v->addWidget(LinePopupFrame::saveAndRemove(this, QStringLiteral("افزودن به لیست")));
    // The last step, as refresh() uses m_priceUpdate and m_rowSum without testing them.
    refresh();
}

void ServiceLinePopup::refresh()
{
    // Tested again on every refresh, so the button can come and go while the user edits the price.
    m_priceUpdate->setVisible(m_form.priceUpdateShown());
    LinePopupFrame::showRowSum(m_dialog, m_rowSum, m_form);
}

void ServiceLinePopup::save() { LinePopupFrame::finish(m_dialog, m_form.save()); }

void ServiceLinePopup::removeRow()
{
    // The line is removed from the form first and the dialog closed afterwards; closing it may end
    // this popup, so nothing follows.
    m_form.removeRow();
    // The dialog pointer is null before open() has set it and after the dialog is destroyed.
    if (m_dialog)
        m_dialog->dismiss();
}

void ServiceLinePopup::updatePrice()
{
    // The refresh() after it lets the form decide anew whether the button is still shown.
    m_form.updatePrice();
    refresh();
}
