#pragma once

#include "core/MyIcons.h"

#include <QList>
#include <QString>

struct BARow;

// The row menu of the bulk product entry without its window: which entries a row offers, in
// their order, with their texts and icons. The page binds each to its action.
class BARowMenu
{
public:
    enum class Action {
        duplicateSku,
        duplicateRow,
        insertBelow,
        makeAdvanced,
        addSku,
        generateSkus,
        editVariables,
        makeSimple,
        pickImage,
        removeImage,
        pickImages,
        clearRow,
        deleteRow,
    };
    struct Entry
    {
        Action action;
        QString text;
        MyIcons::Kind icon;
    };

    static QList<Entry> entries(const BARow &row);
    // "عملیات ردیف" with two spaces and the row's number in the whole grid.
    static QString title(int number);
};
