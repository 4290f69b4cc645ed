/*
 * Keeps new person groups in the shared pending map from the moment a name is first used until a
 * save has stored them. A name is turned into an id by reserve or idByName, flushPending writes
 * the used groups inside the save's transaction, and afterFlush, called once that has committed,
 * drops them from the map.
 */
#include "bulk/BPPickersPending.h"

#include "db/DB.h"
#include "person/PersonGroup.h"

#include <QDebug>

#include <exception>

namespace BPPickers {

qint64 reserve(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return 0;
    QMap<qint64, QString> &store = _pending();
    for (auto it = store.cbegin(); it != store.cend(); ++it)
        if (it.value() == wanted)
            return it.key();
    for (int i = 0; i < 12; ++i) {
        qint64 id = 0;
        try {
            id = DB::generateRandomNumber(PersonGroup::TABLE);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("BPPickers.reserve : ") + QString::fromUtf8(e.what());
            return 0;
        }
        // A pending id is not in the table yet, so the draw alone cannot rule it out; the map is
        // checked as well.
        if (id > 0 && !store.contains(id)) {
            store.insert(id, wanted);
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
    // Stored groups come first, so a pending group of the same name is not chosen over one that
    // exists.
    for (const PersonGroup_i &g : PersonGroup::getPersonGroupArray())
        if (g.name.trimmed() == wanted)
            return g.person_group_id;
    const QMap<qint64, QString> &store = _pending();
    for (auto it = store.cbegin(); it != store.cend(); ++it)
        if (it.value() == wanted)
            return it.key();
    return 0;
}

int flushPending(const QSet<qint64> &used)
{
    int written = 0;
    // The map is only read here: if the transaction rolls back, the groups are still pending for
    // the next attempt.
    const QMap<qint64, QString> &store = _pending();
    for (auto it = store.cbegin(); it != store.cend(); ++it) {
        if (!used.contains(it.key()))
            continue;
        DB::insert(PersonGroup::TABLE,
                   {{PersonGroup::ID, it.key()}, {PersonGroup::NAME, it.value()}, {PersonGroup::TYPE, 3}}, true);
        ++written;
    }
    return written;
}

void afterFlush(const QSet<qint64> &used)
{
    // The set may also hold ids of groups stored long ago; removing a key the map lacks does
    // nothing.
    for (qint64 id : used)
        _pending().remove(id);
    try {
        PersonGroup::getPersonGroupArray(true);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BPPickers.afterFlush : ") + QString::fromUtf8(e.what());
    }
}

} // namespace BPPickers
