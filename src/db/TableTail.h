#pragma once

#include "db/Tables.h"

// The bookkeeping columns that close the column list of every synchronised table.
namespace TableTail {

inline const QString SEND_TO_SERVER = QStringLiteral("send_to_server");
inline const QString UPDATE_TIME_MILLI = QStringLiteral("update_time_milli");
inline const QString INSERT_TIME_MILLI = QStringLiteral("insert_time_milli");
inline const QString UPDATE_BY_USER = QStringLiteral("update_by_user");
inline const QString INSERT_BY_USER = QStringLiteral("insert_by_user");
inline const QString REMOVE = QStringLiteral("remove");
inline const QString MUST_UPDATE = QStringLiteral("must_update");
inline const QString YEAR = QStringLiteral("year");

enum Flag {
    None = 0,
    MustUpdate = 1, // tables with cached totals or derived data
    Year = 2, // tables kept per fiscal year
};

// Appends send_to_server … remove, then must_update and year as the flags ask.
void append(QList<Colume> &columns, const Tables &table, int flags);

} // namespace TableTail
