#pragma once

#include <optional>

class QScrollBar;

// A scroll position of the product grid: its pixels, its extents and the length of the view.
struct BAScrollPos
{
    double pixels = 0;
    double minExtent = 0;
    double maxExtent = 0;
    double viewport = 0;
};

// The product grid's reads of its scroll controllers (the tables' hidden scroll bars). A
// controller that is gone has no position.
class BAScroll
{
public:
    static std::optional<BAScrollPos> pos(const QScrollBar *controller);
    // The pixels of the position, or 0 when there is none.
    static double offset(const QScrollBar *controller);
};
