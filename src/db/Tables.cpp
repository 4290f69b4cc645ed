/*
 * Creates and extends tables from their column lists, reads single values by business id, and
 * flags rows whose cached totals need recomputing. SQL cannot bind table and column names as
 * parameters, so TableRegistry checks them before they are joined into the text: createOrUpdate
 * registers a table, and the value readers and mustUpdate throw for one that is not registered.
 * unRemove builds on these, restoring a row and then reading its references to find the rows to
 * flag.
 */
#include "Tables.h"

#include "db/DB.h"
#include "db/DbNumbers.h"
#include "db/RecordKind.h"
#include "db/TableRegistry.h"

#include <QSet>

namespace {

// A column type text from our own lists; refuse anything that could end the statement.
void requireTypeText(const QString &table, const Colume &c)
{
    if (c.type.contains(QLatin1Char(';')) || c.type.contains(QStringLiteral("--"))
        || c.type.contains(QStringLiteral("/*")))
        throw DbError(DbError::UnknownName, QStringLiteral("not a column type: ") + table + QLatin1Char('.') + c.name);
}

QString selectOne(const QString &table, const QString &column)
{
    auto t = TableRegistry::require(table);
    TableRegistry::requireColumn(*t, column);
    const QString idColumn = table + QStringLiteral("_id");
    TableRegistry::requireColumn(*t, idColumn);
    return QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + idColumn
           + QStringLiteral(" = ? LIMIT 1");
}

// The text form of one stored value, or nothing when the row does not exist.
std::optional<QString> readValue(const QString &table, const QString &column, qint64 id)
{
    SqlStatement st = DB::db().prepare(selectOne(table, column));
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    // Reals go through KeyValue::doubleText, as in StoredRow::text, so both readers give the same
    // text for the same decimal.
    if (st.columnType(0) == 2 /* SQLITE_FLOAT */)
        return KeyValue::doubleText(st.real(0));
    return st.text(0);
}

} // namespace

bool Tables::isTableExists(const QString &table)
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? LIMIT 1"));
    st.bind(1, table);
    return st.step();
}

QStringList Tables::storedColumns(const QString &table)
{
    if (!TableRegistry::isIdentifier(table))
        throw DbError(DbError::UnknownName, QStringLiteral("not a table name: ") + table);
    QStringList names;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    st.bind(1, table);
    while (st.step())
        names << st.text(0);
    return names;
}

void Tables::createOrUpdate(const QString &table, const QList<Colume> &columns)
{
    // Comes first because it throws on a table or column name that is not a plain identifier; the
    // statements below join these names in unescaped.
    TableRegistry::add(table, columns);
    for (const Colume &c : columns)
        requireTypeText(table, c);

    Transaction unit;
    SqlConnection &c = DB::db();
    if (isTableExists(table)) {
        QSet<QString> stored;
        for (const QString &name : storedColumns(table))
            stored.insert(name.toLower()); // SQLite column names ignore case
        for (const Colume &col : columns) {
            if (stored.contains(col.name.toLower()))
                continue;
            c.exec(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + col.name + QLatin1Char(' ')
                   + col.type);
            // Remembered so that a name listed twice, even in different case, is added once; a
            // second ADD COLUMN would fail.
            stored.insert(col.name.toLower());
        }
    } else {
        QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QStringLiteral(" (");
        for (int i = 0; i < columns.size(); ++i) {
            if (i)
                sql += QLatin1Char(',');
            // SQLite accepts a quoted string as a column name here. For the year table the list
            // begins 'id' INTEGER PRIMARY KEY AUTOINCREMENT ,'year_id' INTEGER.
            sql += QLatin1Char('\'') + columns.at(i).name + QStringLiteral("' ") + columns.at(i).type;
        }
        sql += QStringLiteral(");");
        c.exec(sql);
    }
    unit.commit();
}

QString Tables::getStringValue(const QString &table, const QString &column, qint64 id)
{
    return readValue(table, column, id).value_or(QString());
}

qint64 Tables::getIntValue(const QString &table, const QString &column, qint64 id)
{
    const auto v = readValue(table, column, id);
    return v ? DbNumbers::toInt(*v) : 0;
}

double Tables::getDoubleValue(const QString &table, const QString &column, qint64 id)
{
    const auto v = readValue(table, column, id);
    return v ? DbNumbers::toDouble(*v) : 0;
}

void Tables::mustUpdate(const QString &table, qint64 id)
{
    // Returns before the registry checks, so id 0 does not throw even for a table without
    // must_update.
    if (id == 0)
        return;
    auto t = TableRegistry::require(table);
    const QString idColumn = table + QStringLiteral("_id");
    TableRegistry::requireColumn(*t, idColumn);
    TableRegistry::requireColumn(*t, QStringLiteral("must_update"));
    SqlStatement st = DB::db().prepare(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET must_update = 1 WHERE ")
                                       + idColumn + QStringLiteral(" = ?"));
    st.bind(1, id);
    st.exec();
}

void Tables::unRemove(const QString &table, qint64 id)
{
    Transaction unit;
    DB::update(table,
               {KeyValue(QStringLiteral("remove"), QStringLiteral("0")),
                KeyValue(QStringLiteral("send_to_server"), QStringLiteral("0"))},
               {KeyValue(table + QStringLiteral("_id"), id)}, true);

    // Each row it points at, and with `andParty` that row's person: the greater of its two
    // sides, the other one being the shop (-1).
    if (const auto kind = RecordKinds::find(table)) {
        for (const RecordKind::Parent &p : kind->unRemoveParents) {
            const qint64 parentId = getIntValue(table, p.column, id);
            // Zero or less points at no row to flag; a row that does not exist also reads as 0.
            if (parentId <= 0)
                continue;
            mustUpdate(p.table, parentId);
            if (!p.andParty)
                continue;
            const auto parent = RecordKinds::find(p.table);
            if (!parent || parent->partyColumns.isEmpty())
                continue;
            // Starts from the first column rather than from 0; sides of -1 and 57 give 57. When
            // the parent row does not exist, each side reads as 0 and mustUpdate returns at once.
            qint64 party = getIntValue(p.table, parent->partyColumns.first(), parentId);
            for (const QString &column : parent->partyColumns)
                party = std::max(party, getIntValue(p.table, column, parentId));
            mustUpdate(parent->partyTable, party);
        }
    }
    // The restored row and the flags are committed together; a restored row without its flags
    // would leave the parents' totals out of date.
    unit.commit();
}
