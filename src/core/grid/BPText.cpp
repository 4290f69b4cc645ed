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

QString BPText::debtSummary(int n, const QString &sumText)
{
    return QString::number(n) + QStringLiteral(" شخص با مانده اولیه • جمع: ") + sumText;
}

QString BPText::saveConfirm(int n) { return QString::number(n) + QStringLiteral(" شخص جدید ثبت شود؟"); }

QString BPText::saveEditConfirm(int n, int changes)
{
    return QString::number(changes) + QStringLiteral(" تغییر روی ") + QString::number(n)
           + QStringLiteral(" شخص ذخیره شود؟");
}

QString BPText::savedIdFixed(int n)
{
    return QStringLiteral("\n( شناسه ") + QString::number(n) + QStringLiteral(" ردیف چون تکراری بود عوض شد )");
}

QString BPText::savedDesc(int n) { return QString::number(n) + QStringLiteral(" شخص با موفقیت ثبت شد."); }

QString BPText::savedEditDesc(int n)
{
    return QStringLiteral("تغییرات ") + QString::number(n) + QStringLiteral(" شخص ذخیره شد.");
}
QString BPText::importAdded(int n) { return QString::number(n) + QStringLiteral(" ردیف اضافه شد"); }

QString BPText::imgFiles(int n) { return QString::number(n) + QStringLiteral(" تصویر"); }

QString BPText::importCapped()
{
    return QStringLiteral("داده بیشتر از سقف بود و بریده شد ( حداکثر 5000 ردیف و 64 ستون ).");
}

QString BPText::importFileTooBig(int mib)
{
    return QStringLiteral("حجم فایل بیشتر از ") + QString::number(mib)
           + QStringLiteral(
               " مگابایت است. فایل را کوچک‌تر کن یا به چند بخش تقسیم کن.");
}

QString BPText::importTruncated(int n)
{
    return QStringLiteral("\n⚠️ ") + QString::number(n) + QStringLiteral(" ردیف به دلیل رسیدن به سقف وارد نشد.");
}

QString BPText::importSkipped(int n)
{
    return QStringLiteral("  ( ") + QString::number(n) + QStringLiteral(" ردیف بدون نام نادیده گرفته شد )");
}

QString BPText::importGroupsMade(int n)
{
    return QString::number(n) + QStringLiteral(" گروه جدید هنگام ثبت ساخته می‌شود");
}

QString BPText::appBarCount(int n) { return QString::number(n) + QStringLiteral(" ردیف"); }

QString BPText::appBarReady(int n)
{
    return QStringLiteral("  •  ") + QString::number(n) + QStringLiteral(" آماده ثبت");
}

QString BPText::appBarChanges(int n) { return QStringLiteral("  •  ") + QString::number(n) + QStringLiteral(" تغییر"); }

QString BPText::appBarSelected(int n)
{
    return QStringLiteral("  •  ") + QString::number(n) + QStringLiteral(" انتخاب");
}

QString BPText::colApplySelected(int n)
{
    return QStringLiteral("روی ") + QString::number(n) + QStringLiteral(" ردیف انتخاب‌شده");
}

QString BPText::colDone(int n) { return QString::number(n) + QStringLiteral(" سلول پر شد"); }
QString BPText::contactsCount(int n) { return QString::number(n) + QStringLiteral(" مخاطب"); }

QString BPText::contactsSelected(int n) { return QString::number(n) + QStringLiteral(" انتخاب‌شده"); }

QString BPText::contactsSkipped(int n)
{
    return QStringLiteral("  ( ") + QString::number(n) + QStringLiteral(" مخاطب تکراری رد شد )");
}
