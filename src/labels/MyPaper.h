#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// A paper profile of the label printer, as saved in a label template: the `setting_value` of a
// "paper_preset_…" row is a JSON list of them. Only what the template lists read is known here:
// the profile's name and whether it carries a free layout of the designer.
struct MyPaper
{
    QString name;
    QJsonObject json;

    // The page of the profile: "A4", "A5", "A6", "8cm", "5cm", "4cm" or "-1" (custom, of
    // `width` × `height` millimetres, 0 meaning unbounded); orientation 1 is landscape.
    QString paperType = QStringLiteral("A4");
    int orientation = 1;
    double width = 0, height = 0;
    // The profile's own margins in millimetres; the page's margins are raised to them.
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;

    // A page in points: its size (height 0 for a roll without end) and four margins.
    struct PageFormat
    {
        double width = 0, height = 0;
        double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    };
    // The page of the profile's paper type and orientation, each margin raised to the
    // profile's own where that is larger.
    PageFormat getPageFromat() const;

    // The profiles of a stored value; empty when it is not a JSON list of objects.
    static QList<MyPaper> decode(const QString &value);
    // The profile has a designer layout: "custom_layout" is an object with a non-empty
    // "elements" list.
    static bool hasCustomLayout(const MyPaper &paper);
};
