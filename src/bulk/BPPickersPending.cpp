#include "bulk/BPPickersPending.h"

#include "db/DB.h"
#include "person/PersonGroup.h"

#include <QDebug>

#include <exception>

namespace {

QList<QPair<qint64, QString>> &bpPendingStore()
{
    static QList<QPair<qint64, QString>> store;
    return store;
}

bool bpPendingHas(qint64 id)
{
    for (const auto &[pid, name] : bpPendingStore())
        if (pid == id)
            return true;
    return false;
}

} // namespace

namespace BPPickers {

QList<QPair<qint64, QString>> pending() { return bpPendingStore(); }

void clearPending() { bpPendingStore().clear(); }

void restorePending(const QList<QPair<qint64, QString>> &groups)
{
    for (const auto &[id, name] : groups)
        if (id > 0 && !name.trimmed().isEmpty() && !bpPendingHas(id))
            bpPendingStore().append({id, name.trimmed()});
}

qint64 reserve(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return 0;
    for (const auto &[id, n] : bpPendingStore())
        if (n == wanted)
            return id;
    for (int i = 0; i < 12; ++i) {
        qint64 id = 0;
        try {
            id = DB::generateRandomNumber(PersonGroup::TABLE);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("BPPickers.reserve : ") + QString::fromUtf8(e.what());
            return 0;
        }
        if (id > 0 && !bpPendingHas(id)) {
            bpPendingStore().append({id, wanted});
            return id;
        }
    }
    return 0;
}

qint64 idByName(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return 0;
    for (const PersonGroup_i &g : PersonGroup::getPersonGroupArray())
        if (g.name.trimmed() == wanted)
            return g.person_group_id;
    for (const auto &[id, n] : bpPendingStore())
        if (n == wanted)
            return id;
    return 0;
}

int flushPending(const QSet<qint64> &used)
{
    int written = 0;
    for (const auto &[id, name] : bpPendingStore()) {
        if (!used.contains(id))
            continue;
        DB::insert(PersonGroup::TABLE, {{PersonGroup::ID, id}, {PersonGroup::NAME, name}, {PersonGroup::TYPE, 3}},
                   true);
        ++written;
    }
    return written;
}

void afterFlush(const QSet<qint64> &used)
{
    QList<QPair<qint64, QString>> &store = bpPendingStore();
    store.erase(std::remove_if(store.begin(), store.end(), [&used](const auto &p) { return used.contains(p.first); }),
                store.end());
    try {
        PersonGroup::getPersonGroupArray(true);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BPPickers.afterFlush : ") + QString::fromUtf8(e.what());
    }
}

} // namespace BPPickers
