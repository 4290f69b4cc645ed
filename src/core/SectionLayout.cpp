/*
 * Turns a window width into section counts and widths, and sorts child indexes into display order
 * without touching any widget.
 */
#include "core/SectionLayout.h"

#include <algorithm>
#include <cmath>

namespace SectionLayout {

int sectionsPerRow(double windowWidth) { return windowWidth > 0 ? int(std::trunc(windowWidth / sectionWidth)) : 0; }

double maxSectionWidth(double windowWidth)
{
    const int n = sectionsPerRow(windowWidth);
    return n == 0 ? std::numeric_limits<double>::infinity() : windowWidth / n;
}

QList<Placement> recordViewOrder(const QList<Child> &children)
{
    QList<Placement> out;
    QList<int> pending;
    auto flush = [&] {
        if (!pending.isEmpty())
            out.append({pending, true, false});
        pending.clear();
    };
    for (int i = 0; i < children.size(); ++i) {
        const Child &c = children[i];
        // A control does not flush a waiting section: section 0, control 1, section 2 gives
        // control 1 first, then the row {0, 2}.
        if (!c.isSection) {
            out.append({{i}, false, false});
        } else if (c.singleInRow) {
            flush();
            out.append({{i}, true, true});
        } else {
            pending.append(i);
            if (pending.size() == 2)
                flush();
        }
    }
    flush();
    return out;
}

QList<int> addEditOrder(const QList<Child> &children)
{
    QList<int> fields, sections;
    for (int i = 0; i < children.size(); ++i)
        (children[i].isSection ? sections : fields).append(i);
    return fields + sections;
}

int formColumnWidth(int windowWidth)
{
    const double limit = maxSectionWidth(windowWidth);
    // Width 540 gives 540 - 32 = 508; 1200 fits two sections, so 600; 1000 fits one, and its 1000
    // is cut to 720.
    const int width = std::isinf(limit) ? windowWidth - 2 * formMargin : int(std::floor(limit));
    return std::clamp(width, 0, formMaxWidth);
}

} // namespace SectionLayout
