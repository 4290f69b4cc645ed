/*
 * Builds two kinds of https map link for a point and chooses which to open. linkToOpen tries the
 * search link first and reads the place host only if that one fails canOpen.
 */
#include "tools/MapLinks.h"

#include "core/InstallSettings.h"
#include "core/UrlCheck.h"

namespace MapLinks {

namespace {
QString pair(const GeoPoint &p)
{
    return GeoPoint::numberText(p.latitude) + QLatin1Char(',') + GeoPoint::numberText(p.longitude);
}
} // namespace

QString searchLink(const GeoPoint &point, const QString &host)
{
    return QStringLiteral("https://") + host + QStringLiteral("/maps/search/?api=1&query=") + pair(point);
}

QString placeLink(const GeoPoint &point, const QString &host)
{
    return QStringLiteral("https://") + host + QStringLiteral("/maps/@") + pair(point) + QStringLiteral(",15z");
}

bool canOpen(const QString &link, const QString &host)
{
    return !host.isEmpty() && Common::launchableUrl(link).has_value();
}

QString linkToOpen(const GeoPoint &point)
{
    const QString searchHost = InstallSettings::mapSearchHost();
    const QString a = searchLink(point, searchHost);
    if (canOpen(a, searchHost))
        return a;
    const QString placeHost = InstallSettings::mapPlaceHost();
    const QString b = placeLink(point, placeHost);
    if (canOpen(b, placeHost))
        return b;
    return a;
}

} // namespace MapLinks
