#include "db/DefaultRows.h"

#include "db/DB.h"
#include "db/TableRegistry.h"
#include "db/TableTail.h"

namespace DefaultRows {

void addSystemUser(KeyValues &values)
{
    values.append({TableTail::UPDATE_BY_USER, QStringLiteral("SYSTEM")});
    values.append({TableTail::INSERT_BY_USER, QStringLiteral("SYSTEM")});
}

Outcome ensureSingleLiveRow(const QString &table, const QString &idColumn, qint64 id, const KeyValues &extra,
                            const std::function<void()> &insert)
{
    // Names reach the SQL text only from our own column lists.
    auto t = TableRegistry::require(table);
    TableRegistry::requireColumn(*t, idColumn);
    for (const KeyValue &kv : extra)
        TableRegistry::requireColumn(*t, kv.name);

    QString where = idColumn + QStringLiteral(" = ? AND remove = 0");
    for (const KeyValue &kv : extra)
        where += QStringLiteral(" AND ") + kv.name + QStringLiteral(" = ?");

    Transaction unit;
    SqlConnection &c = DB::db();
    QList<qint64> rows;
    {
        SqlStatement st = c.prepare(QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE ") + where
                                    + QStringLiteral(" ORDER BY CAST(update_time_milli AS INTEGER) DESC, id DESC"));
        st.bind(1, id);
        int n = 2;
        for (const KeyValue &kv : extra)
            st.bind(n++, kv.text());
        while (st.step())
            rows.append(st.int64(0));
    }
    Outcome outcome = Outcome::Present;
    if (rows.isEmpty()) {
        insert();
        outcome = Outcome::Inserted;
    } else if (rows.size() > 1) {
        // Deleting every copy and adding the row afresh would lose what the user set on it
        // (the first year's dates, the cash fund's name) and its creation time; the newest
        // live copy already is the row, so only the older copies go.
        SqlStatement del = c.prepare(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id = ?"));
        for (qsizetype i = 1; i < rows.size(); ++i) {
            del.bind(1, rows[i]);
            del.exec();
            del.reset();
        }
        outcome = Outcome::Repaired;
    }
    unit.commit();
    return outcome;
}

} // namespace DefaultRows
