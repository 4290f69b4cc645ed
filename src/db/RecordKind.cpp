/*
 * Keeps the record kinds in a hash by table and the tables' first-added order in a list, both
 * guarded by one read-write lock. Writers change the two together, so each listed table has its
 * kind. Readers get shared pointers to const copies, which outlive a later replacement or clear.
 */
#include "db/RecordKind.h"

#include <QReadWriteLock>

namespace {
QReadWriteLock g_kindLock;
QHash<QString, std::shared_ptr<const RecordKind>> g_kindByTable;
QStringList g_kindOrder;
} // namespace

const RecordKind::View &RecordKind::viewFor(qint64 id) const
{
    static const View none;
    if (views.isEmpty())
        return none;
    const int i = viewOf ? viewOf(id) : 0;
    // An index outside the list falls back to the first view: with two views, -1 and 2 both give
    // views.at(0).
    return views.at(i >= 0 && i < views.size() ? i : 0);
}

RecordKind RecordKind::synced(int place, int yearlyPlace)
{
    RecordKind k;
    k.traits.syncOrder = place;
    k.traits.yearlyOrder = yearlyPlace;
    return k;
}

RecordKind RecordKind::draft()
{
    RecordKind k;
    k.traits.draft = true;
    return k;
}

namespace RecordKinds {

void add(const RecordKind &kind)
{
    QWriteLocker lock(&g_kindLock);
    // A replaced kind keeps its place; appending its table again would make all() return it twice.
    if (!g_kindByTable.contains(kind.table))
        g_kindOrder << kind.table;
    g_kindByTable.insert(kind.table, std::make_shared<const RecordKind>(kind));
}

std::shared_ptr<const RecordKind> find(const QString &table)
{
    QReadLocker lock(&g_kindLock);
    return g_kindByTable.value(table);
}

QList<std::shared_ptr<const RecordKind>> all()
{
    QReadLocker lock(&g_kindLock);
    QList<std::shared_ptr<const RecordKind>> out;
    for (const QString &table : std::as_const(g_kindOrder))
        out << g_kindByTable.value(table);
    return out;
}

QString viewTitle(const QString &screen)
{
    // The lock is released once all() has copied the pointers, so the scan runs without it.
    for (const auto &kind : all())
        for (const RecordKind::View &v : kind->views)
            if (v.screen == screen && !v.title.isEmpty())
                return v.title;
    return {};
}

void clear()
{
    QWriteLocker lock(&g_kindLock);
    g_kindByTable.clear();
    g_kindOrder.clear();
}

} // namespace RecordKinds
