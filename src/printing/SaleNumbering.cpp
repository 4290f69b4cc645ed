/*
 * Rewrites the invoice numbers of the current year's sales, the rows whose seller_id is -1, either
 * as one running series or to 0, with the commit as the last database step.
 */
#include "printing/SaleNumbering.h"

#include "core/Test.h"
#include "db/DB.h"
#include "db/Settings.h"

#include <vector>

namespace SaleNumbering {

qint64 startNumber() { return Test::tInt(Settings::getString(QStringLiteral("invoice_number"), QStringLiteral("1"))); }

int renumber(qint64 start)
{
    SqlConnection &db = DB::db();
    const qint64 year = DB::currentYear();
    Transaction unit;
    // The ids are collected before the first update, so the ordered read is over when rows start
    // to change.
    std::vector<qint64> ids;
    {
        SqlStatement st =
            db.prepare(QStringLiteral("SELECT buy_sell_id FROM buy_sell WHERE seller_id = -1 AND remove = 0 "
                                      "AND year = ? ORDER BY date_time, id"));
        st.bind(1, year);
        while (st.step())
            ids.push_back(st.int64(0));
    }
    SqlStatement update =
        db.prepare(QStringLiteral("UPDATE buy_sell SET invoice_number = ? WHERE buy_sell_id = ? AND year = ?"));
    // With start 5, three sales become 5, 6 and 7; with no sales nothing is written and 0 is
    // returned.
    qint64 number = start;
    for (qint64 id : ids) {
        update.bind(1, number++).bind(2, id).bind(3, year);
        update.exec();
        update.reset();
    }
    unit.commit();
    return int(ids.size());
}

int zero()
{
    SqlConnection &db = DB::db();
    Transaction unit;
    SqlStatement st =
        db.prepare(QStringLiteral("UPDATE buy_sell SET invoice_number = 0 WHERE seller_id = -1 AND year = ?"));
    st.bind(1, DB::currentYear());
    st.exec();
    const int changed = db.changes();
    unit.commit();
    return changed;
}

} // namespace SaleNumbering
