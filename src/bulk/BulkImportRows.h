#pragma once

#include "core/grid/GridStateTools.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

// What both entry grids (products, persons) do with their rows as an import's rows arrive.
namespace BulkImportRows {

// Makes way for an import's rows: where the import replaces the rows every row goes and the
// selection with them; else the unfilled rows at the end go, so that the import joins after the
// last filled one. forget(row) takes a row out of the state's other holdings before it goes.
template <class Row, class Filled, class Forget>
void makeWay(std::vector<std::unique_ptr<Row>> &rows, QSet<QString> &selected, bool replaceAll, Filled filled,
             Forget forget)
{
    if (replaceAll) {
        for (const auto &row : rows)
            forget(*row);
        rows.clear();
        selected.clear();
    } else {
        GridStateTools::dropTrailing(
            rows, [&filled](const Row &row) { return !filled(row); }, forget);
    }
}

} // namespace BulkImportRows
