/*
 * Computes edge-scroll speed, the cell under a pointer and row-reveal offsets purely from its
 * arguments. Nothing is stored here, so the caller must apply each result itself.
 */
#include "core/grid/GridSelection.h"

#include <cmath>

double GridSelection::autoScrollSpeed(double y, double height)
{
    const double band = kAutoScrollBand;
    // At y = 10 the pointer is 30 pixels deep, giving -(30 / 40 * 4 + 2) = -5. The depth is capped
    // at the band, so far outside the area the speed stays at 6.
    if (y < band)
        return -(std::min(std::max(band - y, 0.0), band) / band * 4 + 2);
    if (y > height - band)
        return std::min(std::max(y - (height - band), 0.0), band) / band * 4 + 2;
    return 0;
}

std::optional<GridSelection::Cell> GridSelection::cellAt(double x, double y, double areaWidth, double vOffset,
                                                         double hOffset, int rowHeight, int rowCount,
                                                         const QList<int> &widths)
{
    if (rowCount <= 0 || widths.isEmpty() || rowHeight <= 0)
        return std::nullopt;
    const int row = std::clamp(int(std::floor((y + vOffset) / rowHeight)), 0, rowCount - 1);
    // Distance from the right edge: areaWidth 300, x 250 and no scroll give 50, which with widths
    // 40 and 60 lands in column 1.
    const double d = std::max(areaWidth - x + hOffset, 0.0);
    double sum = 0;
    int col = int(widths.size()) - 1;
    for (int i = 0; i < widths.size(); ++i) {
        sum += widths[i];
        if (d < sum) {
            col = i;
            break;
        }
    }
    return Cell{row, col};
}

std::optional<int> GridSelection::rowIntoViewTop(int index, int rowHeight, int offset, int viewportHeight,
                                                 int maxOffset)
{
    if (index < 0)
        return std::nullopt;
    const int top = index * rowHeight;
    if (offset <= top && top <= offset + 0.35 * viewportHeight)
        return std::nullopt;
    // The inner max keeps the upper bound at 0 or more, since std::clamp needs its bounds in
    // order.
    return std::clamp(top - rowHeight, 0, std::max(maxOffset, 0));
}

std::optional<int> GridSelection::rowIntoViewThird(int index, int rowHeight, int offset, int viewportHeight,
                                                   int maxOffset)
{
    if (index < 0)
        return std::nullopt;
    const int target = std::clamp(index * rowHeight - viewportHeight / 3, 0, std::max(maxOffset, 0));
    if (std::abs(target - offset) < 4)
        return std::nullopt;
    return target;
}
