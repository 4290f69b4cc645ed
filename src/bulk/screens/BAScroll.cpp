/*
 * Turns a scroll bar's value, range and page step into a position, with no position for a null
 * bar, one without a page step or one whose range is reversed.
 */
#include "bulk/screens/BAScroll.h"

#include <QScrollBar>

std::optional<BAScrollPos> BAScroll::pos(const QScrollBar *controller)
{
    // The page step is the view's length.
    if (!controller || controller->pageStep() <= 0 || controller->maximum() < controller->minimum())
        return std::nullopt;
    BAScrollPos p;
    p.pixels = controller->value();
    p.minExtent = controller->minimum();
    p.maxExtent = controller->maximum();
    p.viewport = controller->pageStep();
    return p;
}

double BAScroll::offset(const QScrollBar *controller)
{
    const std::optional<BAScrollPos> p = pos(controller);
    return p ? p->pixels : 0;
}
