#pragma once

#include "core/grid/GridConfig.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// How a column of the bulk product entry is edited and kept as text.
enum class BAType { text, multiline, number, price, boolean, group, tags, attributes, date, store, keyValue };

// One column of the bulk product entry.
struct BAColumn
{
    QString key;
    QString title;
    BAType type = BAType::text;
    double width = 120;
    bool onProduct = false;
    bool onSku = false;
    bool needsMultiStore = false;
    QString groupTitle;
    int maxLen = 0; // 0: no limit

    // Edited in place.
    bool isTextInput() const;
    // Kept as typed text (the in-place kinds and the long texts); the others are picked values.
    bool isTextValue() const;
    bool onAdvancedProduct() const;
    bool inheritedBySku() const;
    bool isNumeric() const { return type == BAType::number || type == BAType::price; }

    // The column as the grid kit shows it.
    GridColumn toGrid() const;
};

// The catalogue of the bulk product entry's columns. "__store" is offered only when the account
// has more than one store; the screen records that when it opens and empties the caches, so
// that the catalogue follows the stores of the moment.
class BAColumns
{
public:
    static BAColumn name();
    static const QList<BAColumn> &all();
    // "name" gives the name column; an unknown key none.
    static std::optional<BAColumn> byKey(const QString &key);
    static QStringList defaultKeys();
    static QList<std::pair<QString, QStringList>> presets();
    static const QSet<QString> &advancedKeys();
    static const QSet<QString> &inheritedBySkuKeys();
    // The titles of the chooser's groups, in the catalogue's order.
    static QStringList groupTitles();

    static void setMultiStore(bool multi);
    static bool multiStore();
    static void resetCaches();
};
