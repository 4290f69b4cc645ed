#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// A point on the earth in degrees. Records keep it as the text "lat, lon" (the person's
// location field); the map screens work with the numbers.
struct GeoPoint
{
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const GeoPoint &, const GeoPoint &) = default;

    // The field text: each number's shortest text cut to its first 10 characters, ", " between.
    QString fieldText() const;
    // The point of a field text: the trimmed parts before and after the first comma read as
    // numbers; none without a comma.
    static std::optional<GeoPoint> fromFieldText(const QString &text);
    // The shortest decimal text that reads back as the same value; a whole number keeps ".0".
    static QString numberText(double value);
};

Q_DECLARE_METATYPE(GeoPoint)
