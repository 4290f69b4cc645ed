/*
 * Reads stored profile lists from JSON and works out a profile's page in points. decode fills just
 * the name and the raw object, leaving the page fields at their defaults; getPageFromat works from
 * those fields alone.
 */
#include "labels/MyPaper.h"

#include "core/JsonText.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>

QList<MyPaper> MyPaper::decode(const QString &value)
{
    QList<MyPaper> out;
    const QJsonDocument doc = JsonText::readDocument(value.toUtf8());
    if (!doc.isArray())
        return out;
    for (const QJsonValue &v : doc.array()) {
        // One entry that is no object discards the whole list, including profiles already read.
        if (!v.isObject())
            return {};
        MyPaper p;
        p.json = v.toObject();
        p.name = p.json.value(QStringLiteral("name")).toString();
        out << p;
    }
    return out;
}

bool MyPaper::hasCustomLayout(const MyPaper &paper)
{
    const QJsonValue layout = paper.json.value(QStringLiteral("custom_layout"));
    return layout.isObject() && !layout.toObject().value(QStringLiteral("elements")).toArray().isEmpty();
}

MyPaper::PageFormat MyPaper::getPageFromat() const
{
    // A point is 1/72 inch and an inch 25.4 mm, so a 20 mm margin is about 56.69 points.
    constexpr double pointsPerMm = 72.0 / 25.4;
    PageFormat f;
    const auto sheet = [&](double shortSide, double longSide, double marginMm) {
        const bool landscape = orientation == 1;
        f.width = landscape ? longSide : shortSide;
        f.height = landscape ? shortSide : longSide;
        f.marginLeft = f.marginTop = f.marginRight = f.marginBottom = marginMm * pointsPerMm;
    };
    // Rolls ignore the orientation, and their height of 0 stands for no end.
    const auto roll = [&](double width, double marginMm) {
        f.width = width;
        f.height = 0;
        f.marginLeft = f.marginTop = f.marginRight = f.marginBottom = marginMm * pointsPerMm;
    };
    if (paperType == QLatin1String("A4"))
        sheet(595.28, 841.89, 20);
    else if (paperType == QLatin1String("A5"))
        sheet(419.53, 595.28, 20);
    else if (paperType == QLatin1String("A6"))
        sheet(297.64, 419.53, 10);
    else if (paperType == QLatin1String("8cm"))
        roll(204.09, 0);
    else if (paperType == QLatin1String("5cm"))
        roll(161.57, 5);
    else if (paperType == QLatin1String("4cm"))
        roll(113.39, 0);
    else if (paperType == QLatin1String("-1")) {
        // Custom sizes are taken as given, without turning for landscape: 100 mm becomes about
        // 283.46 points, and 0 stays 0.
        f.width = width * pointsPerMm;
        f.height = height * pointsPerMm;
    }
    // The larger margin wins: on A4 a profile's 5 mm leaves the format's 20 mm in place, while 25
    // mm raises it to about 70.87 points.
    f.marginLeft = std::max(f.marginLeft, marginLeft * pointsPerMm);
    f.marginTop = std::max(f.marginTop, marginTop * pointsPerMm);
    f.marginRight = std::max(f.marginRight, marginRight * pointsPerMm);
    f.marginBottom = std::max(f.marginBottom, marginBottom * pointsPerMm);
    return f;
}
