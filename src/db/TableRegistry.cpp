/*
 * Keeps the process-wide list of tables, with their columns and traits, behind one read-write
 * lock, and checks names before they go into SQL text. A listed table is not changed in place: add
 * builds a new one and swaps the shared pointer, so a reader that still holds the old pointer
 * keeps a consistent table. Each change raises a version number, which tells ordered and outside
 * callers that what they derived from the list is out of date.
 */
#include "TableRegistry.h"

#include "db/DbError.h"

#include <QReadWriteLock>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>

namespace {
QReadWriteLock g_lock;
QHash<QString, std::shared_ptr<const TableRegistry::Table>> g_tables;
QStringList g_order; // names in the order they were first added
std::atomic<quint64> g_version{1};

// The names whose traits give an order, sorted by it; each thread keeps the lists it asked for
// until the registry changes (every change counts up the version under the write lock).
QStringList ordered(int TableRegistry::Traits::*order)
{
    // Holding the read lock keeps writers out, so the version read below belongs to the very
    // tables that get sorted.
    QReadLocker lock(&g_lock);
    struct Kept
    {
        int TableRegistry::Traits::*order = nullptr;
        quint64 version = 0;
        QStringList names;
    };
    // One slot per trait: yearlyOrder and syncOrder take the first two as they are asked for. A
    // null member pointer marks a free slot, and a slot with an older version is filled again in
    // place.
    thread_local Kept kept[4];
    const quint64 version = g_version.load(std::memory_order_acquire);
    Kept *slot = &kept[0];
    for (Kept &k : kept) {
        if (k.order == order) {
            if (k.version == version)
                return k.names;
            slot = &k;
            break;
        }
        if (!k.order) {
            slot = &k;
            break;
        }
    }
    QList<std::pair<int, QString>> listed;
    for (const QString &name : std::as_const(g_order)) {
        const int place = g_tables.value(name)->traits.*order;
        // -1 leaves the table out; 0 is a valid first place.
        if (place >= 0)
            listed.append({place, name});
    }
    // Stable, so equal places stay in the order of adding: tables a, b, c with places 2, 0, 2 give
    // b, a, c.
    std::stable_sort(listed.begin(), listed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList names;
    for (const auto &p : listed)
        names << p.second;
    *slot = Kept{order, version, names};
    return names;
}
} // namespace

// Reads the default out of the type text: INTEGER DEFAULT 0 gives the integer 0, TEXT DEFAULT
// 'it''s' gives it's, and DEFAULT 0.5 fails the integer parse and comes out as a double. An
// unquoted word such as NULL does not match and gives an invalid QVariant.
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
    // ASCII only: QChar's own letter test would let other scripts through. year_2 passes; 2year
    // does not, because a digit may not come first.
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
    const auto listed = find(table);
    add(table, columns, listed ? listed->traits : Traits{});
}

void TableRegistry::add(const QString &table, const QList<Colume> &columns, Traits traits)
{
    // The name checks all run before the write lock is taken, so a throw leaves the registry as it
    // was.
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
    t->traits = std::move(traits);
    QWriteLocker lock(&g_lock);
    // A replaced table keeps its first place in the order, so tableNames and draftTables do not
    // reshuffle.
    if (!g_tables.contains(table))
        g_order.append(table);
    g_tables.insert(table, std::move(t));
    g_version.fetch_add(1, std::memory_order_release);
}

quint64 TableRegistry::version() { return g_version.load(std::memory_order_acquire); }

std::shared_ptr<const TableRegistry::Table> TableRegistry::find(const QString &table)
{
    QReadLocker lock(&g_lock);
    return g_tables.value(table);
}

QStringList TableRegistry::tableNames()
{
    QReadLocker lock(&g_lock);
    return g_order;
}

QStringList TableRegistry::yearlyTables() { return ordered(&Traits::yearlyOrder); }
QStringList TableRegistry::synchronisedTables() { return ordered(&Traits::syncOrder); }

QStringList TableRegistry::draftTables()
{
    QReadLocker lock(&g_lock);
    QStringList names;
    for (const QString &name : std::as_const(g_order))
        if (g_tables.value(name)->traits.draft)
            names << name;
    return names;
}

bool TableRegistry::isYearly(const QString &table)
{
    const auto t = find(table);
    return t && t->traits.yearly();
}

bool TableRegistry::isDraft(const QString &table)
{
    const auto t = find(table);
    return t && t->traits.draft;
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
    g_order.clear();
    // Counted up rather than reset: a version number used twice would make a thread's outdated
    // lists look current.
    g_version.fetch_add(1, std::memory_order_release);
}
