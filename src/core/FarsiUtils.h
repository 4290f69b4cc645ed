#pragma once

#include <QString>

// Persian alphabetical order for list sorts.
class FarsiUtils
{
public:
    // Negative when a sorts before b, 0 when equal after normalisation (white space removed,
    // Arabic forms of yeh, kaf, heh, alef and waw folded, case folded, digits made Persian),
    // positive otherwise. Persian letters sort before everything else.
    static int comparePersianSmart(const QString &a, const QString &b);
};
