/*
 * Converts a point to and from its comma-separated record text.
 */
#include "core/GeoPoint.h"

#include "core/JsonText.h"
#include "core/Test.h"

#include <QStringList>

QString GeoPoint::numberText(double value) { return JsonText::number(value); }

QString GeoPoint::fieldText() const
{
    // The cut does not round: 35.123456789 becomes 35.1234567.
    return numberText(latitude).left(10) + QStringLiteral(", ") + numberText(longitude).left(10);
}

std::optional<GeoPoint> GeoPoint::fromFieldText(const QString &text)
{
    if (!text.contains(QLatin1Char(',')))
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char(','));
    // Anything after a second comma is ignored.
    return GeoPoint{Test::tDouble(parts.value(0).trimmed()), Test::tDouble(parts.value(1).trimmed())};
}
