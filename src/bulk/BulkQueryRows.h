#pragma once

#include "db/Sqlite.h"

#include <QList>
#include <QVariantMap>

// Every row a prepared (and bound) statement steps to, each as its values by column name, for
// the grids' small look-ups. A failing step throws, as the statement does.
inline QList<QVariantMap> bulkQueryRows(SqlStatement &st)
{
    QList<QVariantMap> rows;
    while (st.step()) {
        QVariantMap row;
        for (int c = 0; c < st.columnCount(); ++c)
            row.insert(st.columnName(c), st.value(c));
        rows.append(row);
    }
    return rows;
}
