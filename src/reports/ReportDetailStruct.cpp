/*
 * Composes a row's two description lines from its shared form when first read.
 */
#include "reports/ReportDetailStruct.h"

#include "core/FormaterAppend.h"

void ReportDetailStruct::makeLines() const
{
    const ReportRowForm &form = *later;
    QString line;
    line.reserve(form.amountLabel.size() + 32 + form.currency.size());
    line += form.amountLabel;
    if (desc.isEmpty())
        FormaterAppend::appendFormat(line, amount, form.style);
    else
        line += Formater::format(amount, desc, form.style);
    line += u' ';
    line += form.currency;
    desc = std::move(line);
    desc2 = form.whenLabel + desc2;
    // Comes last because `form` refers into what `later` holds; once empty, it stops a second
    // making.
    later.reset();
}
