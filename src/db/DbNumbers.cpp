#include "DbNumbers.h"

#include "core/Test.h"

namespace DbNumbers {

qint64 toInt(const QString &text)
{
    // Whole numbers are read exactly first: the shared parser goes through a double.
    bool ok = false;
    const qint64 direct = text.toLongLong(&ok);
    if (ok)
        return direct;
    return Test::tInt(text);
}

double toDouble(const QString &text) { return Test::tDouble(text); }

} // namespace DbNumbers
