/*
 * Builds the Persian messages of the bulk product entry by placing counts, titles and ready-made
 * texts between fixed phrases. The functions are static and keep no state; they insert their
 * arguments unchecked, so a zero count is worded like any other.
 */
#pragma once

#include <QString>

// Counting texts of the bulk product entry.
class BAText
{
public:
    // The date text goes in exactly as given, so the caller decides its format.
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
    // Starts with spaces and a bullet because it is meant to follow other text on the same line;
    // appBarSelected has the same shape.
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
    // The leading line break puts this warning on its own line when it is added to another
    // message.
    static QString importTruncated(int n)
    {
        return QStringLiteral("\n⚠️ ") + QString::number(n)
               + QStringLiteral(" ردیف به‌دلیل رسیدن به سقف مجاز وارد نشد.");
    }
    static QString importSkipped(int n)
    {
        // The brackets and outer spaces let this follow another message on the same line.
        return QStringLiteral("  ( ") + QString::number(n) + QStringLiteral(" ردیف بدون نام کالا نادیده گرفته شد )");
    }
    static QString importGroupsMade(int n) { return QString::number(n) + QStringLiteral(" گروه کالایی جدید ساخته شد"); }
    static QString saveConfirm(int n)
    {
        return QStringLiteral("آیا ") + QString::number(n) + QStringLiteral(" کالای جدید ثبت شوند؟");
    }
    // q and v come formatted.
    static QString saveSummary(int k, const QString &q, const QString &v)
    {
        // Three lines: k is the number of products with opening stock, then the total quantity,
        // then the total purchase value.
        return QString::number(k) + QStringLiteral(" کالا با موجودی اولیه\nمجموع موجودی اولیه: ") + q
               + QStringLiteral("\nمجموع ارزش خرید: ") + v;
    }
    static QString savedDesc(int n) { return QString::number(n) + QStringLiteral(" کالای جدید با موفقیت ثبت شدند."); }
    static QString defaultsApplied(int n)
    {
        return QStringLiteral("تنظیمات روی ") + QString::number(n) + QStringLiteral(" ردیف اعمال شد");
    }
    // n counts groups, not rows; the message adds that the group field was left blank for them.
    static QString importGroupNotFound(int n)
    {
        return QString::number(n)
               + QStringLiteral(
                   " گروه کالایی پیدا نشد؛ فیلد مربوط به آن‌ها خالی ماند.");
    }
    static QString bulkApplyOn(int n)
    {
        return QStringLiteral("اعمال روی ") + QString::number(n) + QStringLiteral(" ردیف");
    }
    static QString deleteRowsConfirm(int n)
    {
        return QStringLiteral("آیا ") + QString::number(n)
               + QStringLiteral(" ردیف انتخاب‌شده حذف شوند؟");
    }
    // Counts cells, as colDone does, whereas bulkApplyOn and defaultsApplied count rows.
    static QString bulkDone(int n)
    {
        return QStringLiteral("عملیات برای ") + QString::number(n) + QStringLiteral(" سلول انجام شد");
    }
    static QString skuAdded(int n) { return QString::number(n) + QStringLiteral(" تنوع اضافه شد"); }
    // Same wording as BASkuTools::countText for a count above zero, but an int and without the
    // prompt that one gives for zero.
    static QString matrixCount(int n)
    {
        return QString::number(n) + QStringLiteral(" تنوع ایجاد می‌شود");
    }
    static QString colDone(int n) { return QString::number(n) + QStringLiteral(" سلول تکمیل شد"); }
    static QString genDone(int n) { return QString::number(n) + QStringLiteral(" مورد ایجاد شد"); }
    // The column title is set between guillemets, so pass it without quotes.
    static QString fillDownDone(const QString &title)
    {
        return QStringLiteral("مقدار ستون «") + title + QStringLiteral("» در همهٔ ردیف‌ها کپی شد.");
    }
    // A picture of a saved row that could not be written.
    static QString imagesNotSaved(int n)
    {
        return QStringLiteral("تصویر ") + QString::number(n) + QStringLiteral(" کالا ذخیره نشد.");
    }
};
