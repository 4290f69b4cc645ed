#pragma once

#include <QString>

// Counting texts of the bulk product entry.
class BAText
{
public:
    static QString draftFoundDesc(int n, const QString &when)
    {
        return QString::number(n) + QStringLiteral(" ردیف ثبت‌نشده از تاریخ ") + when
               + QStringLiteral(" باقی مانده است. آیا بارگذاری شود؟");
    }
    static QString draftTooLarge()
    {
        return QStringLiteral(
            "حجم اطلاعات برای ذخیرهٔ پیش‌نویس زیاد است. لطفاً ردیف‌ها را ثبت کنید.");
    }
    static QString draftNotWritten() { return QStringLiteral("ذخیره پیش‌نویس ممکن نشد."); }
    static QString appBarReady(int n)
    {
        return QStringLiteral("  •  ") + QString::number(n) + QStringLiteral(" کالا آمادهٔ ثبت است");
    }
    static QString appBarSelected(int n)
    {
        return QStringLiteral("  •  ") + QString::number(n) + QStringLiteral(" مورد انتخاب‌شده");
    }
    // The example line of the code generators' dialog.
    static QString genCodeSample(const QString &code) { return QStringLiteral("نمونه:  ") + code; }
    static QString importTruncated(int n)
    {
        return QStringLiteral("⚠️ ") + QString::number(n)
               + QStringLiteral(" ردیف به‌دلیل رسیدن به سقف مجاز وارد نشد.");
    }
    static QString importSkipped(int n)
    {
        return QStringLiteral("  ( ") + QString::number(n) + QStringLiteral(" ردیف بدون نام کالا نادیده گرفته شد )");
    }
    static QString importGroupsMade(int n) { return QString::number(n) + QStringLiteral(" گروه کالایی جدید ساخته شد"); }
    static QString importGroupNotFound(int n)
    {
        return QString::number(n)
               + QStringLiteral(
                   " گروه کالایی پیدا نشد؛ فیلد مربوط به آن‌ها خالی ماند.");
    }
};
