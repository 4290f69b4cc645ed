#include "bulk/screens/BANameCell.h"

#include <QtGlobal>

BANameCell BANameCell::parts(const QRect &r, bool sku, bool collapsed)
{
    BANameCell p;
    const int cy = r.center().y();
    int x = r.right() - 1;
    const int numberWidth = collapsed ? 22 : 26;
    // The check box over the number.
    p.check = QRect(x - numberWidth / 2 - 7, cy - 16, 14, 14);
    p.number = QRect(x - numberWidth, cy, numberWidth, 16);
    x -= numberWidth + 1;
    if (sku) {
        x -= collapsed ? kIndentCollapsed : kIndent;
        p.arrow = QRect(x - 10, cy - 5, 10, 10);
        x -= collapsed ? 11 : 12;
    }
    p.thumb = QRect(x - 34, cy - 17, 34, 34);
    x -= 36;
    if (collapsed) {
        // No room beside the thumbnail: the mark sits on its near top corner, over the gap
        // above the arrow, so that a variant's mark stays inside the narrow column too.
        p.mark = QRect(p.thumb.right() - 10, p.thumb.top() - 2, 13, 13);
        return p;
    }
    p.mark = QRect(x - 14, cy - 7, 14, 14);
    x -= 16;
    p.more = QRect(x - 20, cy - 11, 20, 22);
    x -= 22;
    p.tile = QRect(r.left() + 3, r.top() + 7, qMax(0, x - r.left() - 3), r.height() - 14);
    return p;
}
