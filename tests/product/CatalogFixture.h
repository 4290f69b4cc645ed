#pragma once

// Rows of the catalogue tables written straight into a signed-in test account.

#include "TestAccount.h"

#include "db/DB.h"

namespace catalogtest {

// A row as the server would have sent it (send_to_server 1, no synchronisation run).
inline qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

} // namespace catalogtest
