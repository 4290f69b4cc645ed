#include "lineitems/FreeRowForm.h"

#include "core/Formater.h"
#include "core/Test.h"
#include "lineitems/ListMakerState.h"

FreeRowForm::FreeRowForm(ListMakerState &state, std::shared_ptr<ListStruct> line)
    : LinePopupForm(state, std::move(line))
{
    if (m_isNew)
        return;
    const ListStruct &l = *m_line;
    title.show(l.name);
    count.show(Formater::amount(l.count, l.longText(ListStruct::COUNT)));
    unit.show(l.unit);
    fee.show(Formater::amount(l.fee, l.longText(ListStruct::FEE)));
    off.show(Formater::amount(l.off, l.longText(ListStruct::OFF)));
    remark.show(l.invoice_info);
}

void FreeRowForm::calculateRowSum()
{
    ListStruct &l = *m_line;
    if (title.edited)
        l.name = title.text;
    if (unit.edited)
        l.unit = unit.text;
    if (fee.edited)
        l.setAmountText(ListStruct::FEE, fee.text);
    if (count.edited)
        l.setAmountText(ListStruct::COUNT, count.text);
    if (off.edited)
        l.setAmountText(ListStruct::OFF, off.text);
    if (remark.edited)
        l.invoice_info = remark.text;
    showRowSum(true, true, false);
}

void FreeRowForm::editCount(const QString &text)
{
    count.edit(text);
    calculateRowSum();
}

void FreeRowForm::editUnit(const QString &text)
{
    unit.edit(text);
    calculateRowSum();
}

void FreeRowForm::editFee(const QString &text)
{
    fee.edit(text);
    calculateRowSum();
}

void FreeRowForm::editOff(const QString &text)
{
    off.edit(text);
    calculateRowSum();
}

void FreeRowForm::editRemark(const QString &text)
{
    remark.edit(text);
    calculateRowSum();
}

LinePopupForm::Outcome FreeRowForm::save()
{
    if (const auto refusal = refuseTyped(
            {{&count, QStringLiteral("مقدار - تعداد")}, {&fee, feeLabel()}, {&off, QStringLiteral("تخفیف")}}))
        return {.refusal = *refusal};
    if (const auto refusal = refuseNegative())
        return {.refusal = *refusal};
    calculateRowSum();
    commit();
    return {};
}
