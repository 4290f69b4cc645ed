/*
 * Builds the bulk editor's counted Persian messages from fixed text and QString::number, which
 * ignores the locale: 1200 shows in Latin digits without a group separator.
 */
#include "bulk/BEText.h"

QString BEText::kvCount(int n) { return QString::number(n) + QStringLiteral(" مشخصه"); }

QString BEText::kvPasted(int n) { return QString::number(n) + QStringLiteral(" مشخصه اضافه شد"); }

QString BEText::saveConfirm(int a, int b)
{
    return QString::number(a) + QStringLiteral(" مورد و ") + QString::number(b) + QStringLiteral(" تغییر ثبت شود؟");
}

QString BEText::moreChanges(int n) { return QStringLiteral("و ") + QString::number(n) + QStringLiteral(" مورد دیگر…"); }

QString BEText::savedDesc(int n) { return QString::number(n) + QStringLiteral(" مورد با موفقیت ذخیره شد."); }
