/*
 * Registers a bundled font with Qt on first request and gives its family name, remembered per
 * asset so later calls skip the file.
 */
#include "labels/PrintFaces.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace PrintFaces {

std::optional<QString> family(const QString &asset)
{
    static QHash<QString, QString> loaded;
    if (const auto it = loaded.constFind(asset); it != loaded.cend())
        return *it;
    QFile f(QStringLiteral(":/") + asset);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const int id = QFontDatabase::addApplicationFontFromData(f.readAll());
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty())
        return std::nullopt;
    // Only successes are remembered; after a failure the next call tries the file again.
    loaded.insert(asset, families.first());
    return families.first();
}

} // namespace PrintFaces
