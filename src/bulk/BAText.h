#pragma once

#include <QString>

// Counting texts of the bulk product entry.
class BAText
{
public:
    static QString appBarReady(int n)
    {
        return QStringLiteral("  •  ") + QString::number(n) + QStringLiteral(" کالا آمادهٔ ثبت است");
    }
    static QString appBarSelected(int n)
    {
        return QStringLiteral("  •  ") + QString::number(n) + QStringLiteral(" مورد انتخاب‌شده");
    }
};
