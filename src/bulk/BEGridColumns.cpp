/*
 * Turns the bulk editor's column records into columns of the grid kit and builds two short Persian
 * texts about how many columns are selected. The list form converts one record at a time and keeps
 * the order.
 */
#include "bulk/BEGridColumns.h"

#include "core/MyIcons.h"

namespace BEGridColumns {

GridColumn of(const BEColumn &column)
{
    // Stays Picker for group, tags, attributes and keyValue, which reach the default branch, as
    // would a type added to BEType later.
    GridKind kind = GridKind::Picker;
    switch (column.type) {
    case BEType::text:
        kind = GridKind::Text;
        break;
    case BEType::number:
        kind = GridKind::Number;
        break;
    case BEType::price:
        kind = GridKind::Price;
        break;
    case BEType::boolean:
        kind = GridKind::Boolean;
        break;
    default:
        break;
    }
    GridColumn c = GridColumn::of(column.key, column.title, kind, int(column.width));
    c.group = column.group;
    // Number cells show the sign of their keypad.
    if (kind == GridKind::Number || kind == GridKind::Price)
        c.pickerIcon = int(MyIcons::Kind::Calculator);
    return c;
}

QList<GridColumn> of(const QList<BEColumn> &columns)
{
    QList<GridColumn> out;
    out.reserve(columns.size());
    for (const BEColumn &c : columns)
        out.append(of(c));
    return out;
}

QString columnsSelected(int n, bool narrow)
{
    return narrow ? QString::number(n) : QString::number(n) + QStringLiteral(" ستون انتخاب‌شده");
}

QString columnsGroupSelection(int a, int b) { return QString::number(a) + QStringLiteral(" از ") + QString::number(b); }

} // namespace BEGridColumns
