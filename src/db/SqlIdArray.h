#pragma once

#include <QString>

// Ids as one JSON array, bound as a single value and read back with json_each: one statement
// for any number of ids, in the order the container gives them.
template <typename Ids>
QString sqlIdArray(const Ids &ids)
{
    QString out = QStringLiteral("[");
    out.reserve(ids.size() * 11 + 2);
    for (const qint64 id : ids) {
        if (out.size() > 1)
            out += u',';
        out += QString::number(id);
    }
    return out + u']';
}
