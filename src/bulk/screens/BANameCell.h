#pragma once

#include <QRect>

// Where the parts of the product grid's name cell lie, from its leading (right) edge: the check
// box over the row's number, a variant's indent and down-left arrow, the thumbnail, the issue
// mark, the more button and the name's tile in the rest. A collapsed column keeps the check box,
// number, indent, thumbnail and mark (on the thumbnail's corner) only.
struct BANameCell
{
    QRect check, number, arrow, thumb, mark, more, tile;

    static constexpr int kIndentCollapsed = 4;
    static constexpr int kIndent = 10;

    static BANameCell parts(const QRect &cell, bool sku, bool collapsed);
};
