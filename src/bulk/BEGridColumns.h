#pragma once

#include "bulk/BEColumns.h"
#include "core/grid/GridConfig.h"

// The bulk editor's columns as the grid kit's columns: kinds by type (text, numbers, switches
// and pickers), widths and group titles as the catalogue gives them.
namespace BEGridColumns {

GridColumn of(const BEColumn &column);
QList<GridColumn> of(const QList<BEColumn> &columns);
// "n ستون انتخاب‌شده", or the number alone on a narrow header.
QString columnsSelected(int n, bool narrow);
// a + " از " + b.
QString columnsGroupSelection(int a, int b);

} // namespace BEGridColumns
