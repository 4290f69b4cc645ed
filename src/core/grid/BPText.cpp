/*
 * Builds Persian messages by joining counts and ready-made texts to fixed pieces. Counts are
 * written by QString::number, in Latin digits without grouping, and zero gets no wording of its
 * own. The functions share no state and call nothing of each other.
 */
#include "core/grid/BPText.h"

QString BPText::draftFoundDesc(int count, const QString &when)
{
    // The fixed pieces bring the spaces around `when`, so it should come without its own.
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
    // `sumText` goes in unchanged: grouping and any unit must already be in it.
    return QString::number(n) + QStringLiteral(" شخص با مانده اولیه • جمع: ") + sumText;
}

QString BPText::saveConfirm(int n) { return QString::number(n) + QStringLiteral(" شخص جدید ثبت شود؟"); }

QString BPText::saveEditConfirm(int n, int changes)
{
    // The text names the changes first and the persons second, the reverse of the parameters: n =
    // 3 and changes = 7 read as 7 changes on 3 persons.
    return QString::number(changes) + QStringLiteral(" تغییر روی ") + QString::number(n)
           + QStringLiteral(" شخص ذخیره شود؟");
}

QString BPText::savedIdFixed(int n)
{
    // The leading line break puts this note on its own line when it is appended to another
    // message.
    return QStringLiteral("\n( شناسه ") + QString::number(n) + QStringLiteral(" ردیف چون تکراری بود عوض شد )");
}

QString BPText::savedDesc(int n) { return QString::number(n) + QStringLiteral(" شخص با موفقیت ثبت شد."); }

QString BPText::savedEditDesc(int n)
{
    return QStringLiteral("تغییرات ") + QString::number(n) + QStringLiteral(" شخص ذخیره شد.");
}
QString BPText::importAdded(int n) { return QString::number(n) + QStringLiteral(" ردیف اضافه شد"); }

QString BPText::imgFiles(int n) { return QString::number(n) + QStringLiteral(" تصویر"); }
