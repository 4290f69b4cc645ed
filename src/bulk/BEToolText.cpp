/*
 * Joins counts and column titles into Persian messages; a title goes between « and » exactly as
 * given, so an empty one leaves empty quotes.
 */
#include "bulk/BEToolText.h"

QString BEText::colApplySelected(int n)
{
    return QStringLiteral("فقط برای ") + QString::number(n) + QStringLiteral(" مورد انتخاب‌شده");
}

QString BEText::formulaForColumn(const QString &title)
{
    return QStringLiteral("فرمول برای ستون «") + title + QStringLiteral("»");
}

QString BEText::priceFromBuyTitle(const QString &title)
{
    return QStringLiteral("محاسبه «") + title + QStringLiteral("» از قیمت خرید");
}

QString BEText::genDone(int n) { return QString::number(n) + QStringLiteral(" مورد ساخته شد"); }
