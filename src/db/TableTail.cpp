/*
 * Appends the shared bookkeeping columns to a table's own list. The flags are bits, so MustUpdate
 * | Year (3) adds both columns, must_update before year; None adds neither and the list ends at
 * remove.
 */
#include "db/TableTail.h"

namespace TableTail {

void append(QList<Colume> &columns, const Tables &table, int flags)
{
    columns.append({SEND_TO_SERVER, table.INTEGER_DEFAULT});
    columns.append({UPDATE_TIME_MILLI, table.TEXT_DEFAULT});
    columns.append({INSERT_TIME_MILLI, table.TEXT_DEFAULT});
    columns.append({UPDATE_BY_USER, table.TEXT_DEFAULT});
    columns.append({INSERT_BY_USER, table.TEXT_DEFAULT});
    columns.append({REMOVE, table.INTEGER_DEFAULT});
    if (flags & MustUpdate)
        columns.append({MUST_UPDATE, table.INTEGER_DEFAULT});
    if (flags & Year)
        columns.append({YEAR, table.INTEGER_DEFAULT});
}

} // namespace TableTail
