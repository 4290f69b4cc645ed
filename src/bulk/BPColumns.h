#pragma once

#include "core/grid/GridConfig.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How a column of the bulk person entry is edited and kept as text.
enum class BPType { text, multiline, number, groups, date, location };

// One column of the bulk person entry.
struct BPColumn
{
    QString key; // a column of table person, or a virtual key ("__debt")
    QString title;
    BPType type = BPType::text;
    double width = 120;
    QString groupTitle;
    int maxLen = 0; // 0: no limit
    bool isPhone = false; // phone keyboard, left to right; imports drop spaces and take ASCII digits

    // Edited in place.
    bool isTextInput() const { return type == BPType::text || type == BPType::number; }
    // Kept as typed text (the in-place kinds and the long texts); the others are picked values.
    bool isTextValue() const { return isTextInput() || type == BPType::multiline; }
    // Not a column of the person's own row: the save writes it elsewhere.
    bool isVirtual() const;

    // The column as the grid kit shows it: text and number cells are typed in place, the
    // others open their dialogs.
    GridColumn toGrid() const;
};

// The catalogue of the bulk person entry's columns. The screen empties the caches when it opens.
class BPColumns
{
public:
    // Always shown first; not part of the catalogue.
    static BPColumn name();
    static const QList<BPColumn> &all();
    // "name" gives the name column; an unknown key none.
    static std::optional<BPColumn> byKey(const QString &key);
    // Shown in catalogue order: groups, phone, address.
    static QStringList defaultKeys();
    static void resetCaches();
};
