#include "SyncTestExecutors.h"

#include "core/JsonText.h"
#include "db/DB.h"
#include "db/TableRegistry.h"
#include "sync/SyncHelper.h"

namespace SyncTestExecutors {

namespace {
QString executorText(const JsonValue &v)
{
    switch (v.kind()) {
    case JsonValue::String:
        return v.toString();
    case JsonValue::Int:
        return v.numberText().isEmpty() ? QString::number(v.toInt()) : v.numberText();
    case JsonValue::Double:
        return v.numberText().isEmpty() ? QString::number(v.toDouble(), 'g', 17) : v.numberText();
    case JsonValue::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return QString();
    }
}
} // namespace

void writeRows(const QString &table, const JsonValue &map)
{
    const auto t = TableRegistry::require(table);
    const QString idColumn = table + QStringLiteral("_id");
    const JsonValue *array = nullptr;
    for (const auto &m : map.members())
        if (m.first == QLatin1String("array"))
            array = &m.second;
    if (!array)
        return;
    for (const JsonValue &row : array->items()) {
        QStringList names;
        QStringList values;
        QString id;
        QString stamp;
        for (const auto &m : row.members()) {
            if (!t->hasColumn(m.first) || m.first == QLatin1String("id") || m.first == QLatin1String("send_to_server")
                || m.first == QLatin1String("must_update"))
                continue;
            names << m.first;
            values << executorText(m.second);
            if (m.first == idColumn)
                id = values.constLast();
            else if (m.first == QLatin1String("update_time_milli"))
                stamp = values.constLast();
        }
        if (id.isEmpty())
            continue;
        SqlStatement find = DB::db().prepare(QStringLiteral("SELECT send_to_server, update_time_milli FROM ") + table
                                             + QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" = ?"));
        find.bind(1, id);
        if (find.step()) {
            if (find.text(0) != QLatin1String("1") || find.text(1) == stamp)
                continue;
            QStringList sets;
            for (const QString &n : names)
                sets << n + QStringLiteral(" = ?");
            SqlStatement st =
                DB::db().prepare(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(u',')
                                 + QStringLiteral(", send_to_server = 1 WHERE ") + idColumn + QStringLiteral(" = ?"));
            for (int i = 0; i < values.size(); ++i)
                st.bind(i + 1, values[i]);
            st.bind(int(values.size()) + 1, id);
            st.exec();
        } else {
            QStringList marks(names.size(), QStringLiteral("?"));
            SqlStatement st = DB::db().prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                                               + names.join(u',') + QStringLiteral(", send_to_server) VALUES (")
                                               + marks.join(u',') + QStringLiteral(", 1)"));
            for (int i = 0; i < values.size(); ++i)
                st.bind(i + 1, values[i]);
            st.exec();
        }
    }
}

void installWriters()
{
    for (const SyncHelper::Entry &e : SyncHelper::dispatchOrder())
        SyncHelper::setExecutor(e.key, [table = e.key](const JsonValue &map) { writeRows(table, map); });
}

} // namespace SyncTestExecutors
