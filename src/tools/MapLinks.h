#pragma once

#include "core/GeoPoint.h"

#include <QString>

// The outside map sites that a shown point opens: a map search page and a second map site,
// both on hosts of the installation. The links are made of the point's numbers alone.
namespace MapLinks {

// "https://" host "/maps/search/?api=1&query=" lat "," lon
QString searchLink(const GeoPoint &point, const QString &host);
// "https://" host "/maps/@" lat "," lon ",15z"
QString placeLink(const GeoPoint &point, const QString &host);

// Whether the system is given the link: its host is set and the address may be launched.
bool canOpen(const QString &link, const QString &host);

// The link to open for the point with the installation's hosts: the search link when it can be
// opened, else the place link when that can, else the search link all the same (the system's
// browser then reports that it cannot open it).
QString linkToOpen(const GeoPoint &point);

} // namespace MapLinks
