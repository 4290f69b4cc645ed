/*
 * Builds the menu from the row's flags and picture state alone. The duplicate entry comes first,
 * then the entries of the row's kind, then the picture, clear and delete entries shared by all
 * three kinds. The list is in display order, so an append moved here moves the entry on screen.
 */
#include "bulk/BARowMenu.h"

#include "bulk/BARow.h"

QList<BARowMenu::Entry> BARowMenu::entries(const BARow &row)
{
    QList<Entry> out;
    const bool product = !row.isSku;
    // The flag counts only on a product row, so a variant that has it set still gets the variant's
    // entries.
    const bool advanced = product && row.advanced;
    if (!product)
        out.append({Action::duplicateSku, QStringLiteral("تکثیر این ردیف"), MyIcons::Kind::Copy});
    if (product) {
        out.append({Action::duplicateRow, QStringLiteral("تکثیر این ردیف"), MyIcons::Kind::Copy});
        out.append({Action::insertBelow, QStringLiteral("افزودن ردیف زیر این ردیف"), MyIcons::Kind::ListNumbered});
    }
    if (product && !advanced)
        out.append({Action::makeAdvanced, QStringLiteral("تبدیل به کالای پیشرفته (دارای تنوع)"), MyIcons::Kind::Group});
    if (advanced) {
        out.append({Action::addSku, QStringLiteral("افزودن تنوع"), MyIcons::Kind::Add});
        out.append({Action::generateSkus,
                    QStringLiteral("ساخت خودکار تنوع‌ها از ویژگی‌ها"),
                    MyIcons::Kind::DashboardCustomize});
        out.append({Action::editVariables, QStringLiteral("ویژگی‌های این کالا"), MyIcons::Kind::Tag});
        out.append({Action::makeSimple, QStringLiteral("برگرداندن به کالای ساده"), MyIcons::Kind::Undo});
    }
    out.append({Action::pickImage, QStringLiteral("تصویر کالا"), MyIcons::Kind::AddPhoto});
    // Either sign is enough: bytes held in memory count even while the flag is not set, and the
    // flag counts without bytes.
    if (row.hasImage || !row.image.isEmpty())
        out.append({Action::removeImage, QStringLiteral("حذف تصویر این ردیف"), MyIcons::Kind::BrokenImage});
    out.append({Action::pickImages, QStringLiteral("افزودن گروهی تصاویر"), MyIcons::Kind::Folder});
    out.append({Action::clearRow, QStringLiteral("خالی کردن این ردیف"), MyIcons::Kind::Close});
    out.append({Action::deleteRow, QStringLiteral("حذف این ردیف"), MyIcons::Kind::Delete});
    return out;
}

QString BARowMenu::title(int number) { return QStringLiteral("عملیات ردیف  ") + QString::number(number); }
