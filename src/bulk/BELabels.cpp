/*
 * Maps each kind of undo step to its Persian label, and puts a given label behind the fixed prefix
 * of the undo or redo notice. The notices take the label as plain text and do not look it up
 * themselves.
 */
#include "bulk/BELabels.h"

QString BELabels::of(Step step)
{
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a new step without a label.
    switch (step) {
    case Step::typing:
        return QStringLiteral("ویرایش سلول");
    case Step::numPad:
        return QStringLiteral("ورود عدد");
    case Step::picker:
        return QStringLiteral("انتخاب مقدار");
    case Step::toggle:
        return QStringLiteral("تغییر وضعیت تیک");
    case Step::clearAll:
        return QStringLiteral("خالی کردن همه");
    case Step::clearRange:
        return QStringLiteral("پاک‌کردن محدوده");
    case Step::emptyRange:
        return QStringLiteral("خالی کردن محدوده");
    case Step::paste:
        return QStringLiteral("چسباندن");
    case Step::bulkApply:
        return QStringLiteral("اعمال گروهی");
    case Step::clearColumn:
        return QStringLiteral("پاک‌کردن ستون");
    case Step::emptyColumn:
        return QStringLiteral("خالی کردن ستون");
    case Step::formula:
        return QStringLiteral("اعمال فرمول");
    case Step::fillDown:
        return QStringLiteral("کپی به پایین");
    case Step::latestTrade:
        return QStringLiteral("به‌روزرسانی از آخرین معامله");
    case Step::barcodes:
        return QStringLiteral("تولید بارکد");
    case Step::codes:
        return QStringLiteral("تولید کد");
    }
    // Reached for a value outside the listed steps; a notice then shows its prefix alone.
    return {};
}

QString BEText::undoDone(const QString &label) { return QStringLiteral("بازگردانی شد: ") + label; }

QString BEText::redoDone(const QString &label) { return QStringLiteral("تکرار شد: ") + label; }
