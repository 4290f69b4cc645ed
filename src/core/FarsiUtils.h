#pragma once

#include <QString>

#include <string>

// Persian alphabetical order for list sorts.
class FarsiUtils
{
public:
    // Negative when a sorts before b, 0 when equal after normalisation (white space removed,
    // Arabic forms of yeh, kaf, heh, alef and waw folded, case folded, digits made Persian),
    // positive otherwise. Persian letters sort before everything else.
    static int comparePersianSmart(const QString &a, const QString &b);
    // The text's place in that order as a key of its own: two keys compare (as plain strings)
    // as comparePersianSmart compares their texts. A long sort normalises each text once.
    static std::u32string sortKey(const QString &s);
};
