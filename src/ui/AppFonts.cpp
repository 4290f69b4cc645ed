#include "ui/AppFonts.h"

#include <QFontDatabase>

namespace {

const QString sansFamily = QStringLiteral("Noto Sans Arabic");
const QString naskhFamily = QStringLiteral("Noto Naskh Arabic");

QString &currentFamily()
{
    static QString family = AppFonts::defaultFamily();
    return family;
}

} // namespace

QString AppFonts::defaultFamily()
{
    return QStringLiteral("IRANSansX");
}

bool AppFonts::registerBundled()
{
    static bool done = false;
    static bool ok = true;
    if (done)
        return ok;
    done = true;
    const QStringList files = {
        QStringLiteral(":/assets/fonts/NotoSansArabic-Regular.ttf"),
        QStringLiteral(":/assets/fonts/NotoSansArabic-Bold.ttf"),
        QStringLiteral(":/assets/fonts/NotoNaskhArabic-Regular.ttf"),
        QStringLiteral(":/assets/fonts/NotoNaskhArabic-Bold.ttf"),
    };
    for (const QString &file : files)
        ok = QFontDatabase::addApplicationFont(file) >= 0 && ok;

    // Latin letters and digits fall back to the system's sans serif font.
    const QString latin = QStringLiteral("Noto Sans");
    QFont::insertSubstitutions(QStringLiteral("IRANSansX"), {sansFamily, latin});
    QFont::insertSubstitutions(QStringLiteral("IRANYekanX"), {sansFamily, latin});
    QFont::insertSubstitutions(QStringLiteral("IRANYekanBakh"), {naskhFamily, latin});
    QFont::insertSubstitutions(QStringLiteral("YekanBakh"), {naskhFamily, latin});
    QFont::insertSubstitutions(QStringLiteral("Vazir"), {naskhFamily, latin});
    return ok;
}

QString AppFonts::interfaceFamily()
{
    return currentFamily();
}

void AppFonts::setInterfaceFamily(const QString &family)
{
    currentFamily() = family.trimmed().isEmpty() ? defaultFamily() : family;
}

QFont AppFonts::font(qreal pointSize, bool bold)
{
    return font(interfaceFamily(), pointSize, bold);
}

QFont AppFonts::font(const QString &family, qreal pointSize, bool bold)
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}
