/*
 * Finds Qt's Persian texts in Qt's own translations folder and installs them application-wide.
 */
#include "ui/AppTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace AppTranslations {

bool install()
{
    // Owned by the application object, so it goes with it.
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The lookup goes from the full locale name to shorter ones, so a file for the language alone
    // is enough.
    if (!translator->load(QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder)) {
        // Nothing is remembered on failure, so a later call tries again.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace AppTranslations
