#include "core/grid/BPText.h"

QString BPText::draftFoundDesc(int count, const QString &when)
{
    return QString::number(count) + QStringLiteral(" ردیف ثبت‌نشده از ") + when
           + QStringLiteral(" باقی مانده است. بارگذاری شود؟");
}

QString BPText::bulkSelectedCount(int n) { return QString::number(n) + QStringLiteral(" ردیف"); }

QString BPText::groupCount(int n) { return QString::number(n) + QStringLiteral(" گروه"); }

QString BPText::deleteRowsConfirm(int n)
{
    return QString::number(n) + QStringLiteral(" ردیف انتخاب‌شده حذف شود؟");
}

QString BPText::bulkDone(int n)
{
    return QStringLiteral("برای ") + QString::number(n) + QStringLiteral(" سلول اعمال شد");
}

QString BPText::importRowsCols(int rows, int cols)
{
    return QString::number(rows) + QStringLiteral(" ردیف × ") + QString::number(cols) + QStringLiteral(" ستون");
}

QString BPText::fillDownDone(const QString &columnTitle)
{
    return QStringLiteral("مقدار ستون «") + columnTitle + QStringLiteral("» کپی شد");
}

QString BPText::imgDone(int n) { return QString::number(n) + QStringLiteral(" تصویر ثبت شد"); }

QString BPText::importAdded(int n) { return QString::number(n) + QStringLiteral(" ردیف اضافه شد"); }

QString BPText::imgFiles(int n) { return QString::number(n) + QStringLiteral(" تصویر"); }
