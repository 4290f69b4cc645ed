#pragma once

#include <QString>

// The date routines of the bulk grids' date columns that need no window.
class BADate
{
public:
    // A date text from an imported file in the grids' form: "-", "." and "\" become "/", a time
    // of day is cut off, and three whole numbers give year "/" month "/" day with the month and
    // the day on two digits (neither reordered nor checked as a calendar date). Anything else
    // comes back cleaned; blank input gives the empty text.
    static QString normalize(const QString &text);
};
