#include "TableRegistry.h"

#include "db/DbError.h"

#include <QReadWriteLock>
#include <QRegularExpression>

namespace {
QReadWriteLock g_lock;
QHash<QString, std::shared_ptr<const TableRegistry::Table>> g_tables;
} // namespace

QVariant TableRegistry::Table::defaultValue(const QString &column) const
{
    const auto it = index.constFind(column);
    if (it == index.constEnd())
        return {};
    const QString type = columns.at(*it).type;
    static const QRegularExpression re(QStringLiteral("\\bDEFAULT\\s+('(?:[^']|'')*'|[-+]?[0-9.]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(type);
    if (!m.hasMatch())
        return {};
    const QString v = m.captured(1);
    if (v.startsWith(QLatin1Char('\'')))
        return v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    if (ok)
        return i;
    return v.toDouble();
}

bool TableRegistry::isIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

void TableRegistry::add(const QString &table, const QList<Colume> &columns)
{
    if (!isIdentifier(table))
        throw DbError(DbError::UnknownName, QStringLiteral("not a table name: ") + table);
    auto t = std::make_shared<Table>();
    t->name = table;
    t->columns = columns;
    for (int i = 0; i < columns.size(); ++i) {
        if (!isIdentifier(columns.at(i).name))
            throw DbError(DbError::UnknownName,
                          QStringLiteral("not a column name: ") + table + QLatin1Char('.') + columns.at(i).name);
        t->index.insert(columns.at(i).name, i);
    }
    QWriteLocker lock(&g_lock);
    g_tables.insert(table, std::move(t));
}

std::shared_ptr<const TableRegistry::Table> TableRegistry::find(const QString &table)
{
    QReadLocker lock(&g_lock);
    return g_tables.value(table);
}

QStringList TableRegistry::tableNames()
{
    QReadLocker lock(&g_lock);
    return g_tables.keys();
}

std::shared_ptr<const TableRegistry::Table> TableRegistry::require(const QString &table)
{
    auto t = find(table);
    if (!t)
        throw DbError(DbError::UnknownName, QStringLiteral("unknown table: ") + table);
    return t;
}

void TableRegistry::requireColumn(const Table &table, const QString &column)
{
    if (!table.hasColumn(column))
        throw DbError(DbError::UnknownName,
                      QStringLiteral("unknown column: ") + table.name + QLatin1Char('.') + column);
}

void TableRegistry::clear()
{
    QWriteLocker lock(&g_lock);
    g_tables.clear();
}
