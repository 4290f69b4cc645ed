/*
 * Carries a free row between its line and the popup's fields: an existing line fills them at
 * opening, and calculateRowSum takes them back, the save included.
 */
#include "lineitems/FreeRowForm.h"

#include "core/Formater.h"
#include "core/Test.h"
#include "lineitems/ListMakerState.h"

FreeRowForm::FreeRowForm(ListMakerState &state, std::shared_ptr<ListStruct> line)
    : PricedLineForm(state, std::move(line))
{
    // A new line has nothing to show, so its fields are left untouched.
    if (m_isNew)
        return;
    const ListStruct &l = *m_line;
    title.show(l.name);
    showAmount(count, ListStruct::COUNT);
    unit.show(l.unit);
    showAmount(fee, ListStruct::FEE);
    showAmount(off, ListStruct::OFF);
    remark.show(l.invoice_info);
}

void FreeRowForm::calculateRowSum()
{
    ListStruct &l = *m_line;
    takeText(title, l.name);
    takeText(unit, l.unit);
    takeAmount(fee, ListStruct::FEE);
    takeAmount(count, ListStruct::COUNT);
    takeAmount(off, ListStruct::OFF);
    takeText(remark, l.invoice_info);
    showRowSum(true, true, false);
}

LinePopupForm::Outcome FreeRowForm::save()
{
    if (const auto refusal = refuseSave(
            {{&count, QStringLiteral("مقدار - تعداد")}, {&fee, feeLabel()}, {&off, QStringLiteral("تخفیف")}}))
        return {.refusal = *refusal};
    // Run once more because editTitle changes only the field: a title typed last would otherwise
    // miss the line.
    calculateRowSum();
    commit();
    return {};
}
