#pragma once

// A long test program that ctest runs in parts, each in a process of its own beside the others
// (tests/CMakeLists.txt gives each part KESTROVA_TEST_PART="k/n"): its data table keeps the rows
// that are part k's, every n-th row from the k-th on, so that the costly rows lying together
// spread over the parts. Without the variable (the program run by hand) every row is kept.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace TestPart {

// Whether row `index` (from 0) of the data table is this process's.
inline bool mine(int index)
{
    const QList<QByteArray> kn = qgetenv("KESTROVA_TEST_PART").split('/');
    bool okK = false, okN = false;
    const int k = kn.size() == 2 ? kn[0].toInt(&okK) : 0;
    const int n = kn.size() == 2 ? kn[1].toInt(&okN) : 0;
    if (!okK || !okN || n < 1 || k < 1 || k > n)
        return true;
    return index % n == k - 1;
}

} // namespace TestPart
