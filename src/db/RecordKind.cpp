#include "db/RecordKind.h"

#include <QReadWriteLock>

namespace {
QReadWriteLock g_lock;
QHash<QString, std::shared_ptr<const RecordKind>> g_kinds;
QStringList g_order;
} // namespace

const RecordKind::View &RecordKind::viewFor(qint64 id) const
{
    static const View none;
    if (views.isEmpty())
        return none;
    const int i = viewOf ? viewOf(id) : 0;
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
    QWriteLocker lock(&g_lock);
    if (!g_kinds.contains(kind.table))
        g_order << kind.table;
    g_kinds.insert(kind.table, std::make_shared<const RecordKind>(kind));
}

std::shared_ptr<const RecordKind> find(const QString &table)
{
    QReadLocker lock(&g_lock);
    return g_kinds.value(table);
}

QList<std::shared_ptr<const RecordKind>> all()
{
    QReadLocker lock(&g_lock);
    QList<std::shared_ptr<const RecordKind>> out;
    for (const QString &table : std::as_const(g_order))
        out << g_kinds.value(table);
    return out;
}

QString viewTitle(const QString &screen)
{
    for (const auto &kind : all())
        for (const RecordKind::View &v : kind->views)
            if (v.screen == screen && !v.title.isEmpty())
                return v.title;
    return {};
}

void clear()
{
    QWriteLocker lock(&g_lock);
    g_kinds.clear();
    g_order.clear();
}

} // namespace RecordKinds
