/*
 * Answers whether another person already has a name or phone: the text is normalised, the maps are
 * built at the first question, and the key is looked up there or, in per-query mode, the question
 * goes to Person. Both maps and the per-query flag persist between calls until invalidate resets
 * them together.
 */
#include "bulk/BPIndex.h"

#include "bulk/BPNorm.h"
#include "db/DB.h"
#include "db/Sqlite.h"
#include "person/Person.h"

#include <QDebug>

#include <exception>

namespace {

void bpIndexAdd(QHash<QString, QList<qint64>> &map, const QString &key, qint64 id)
{
    if (key.isEmpty())
        return;
    // Two ids are enough because a question excludes one id at most: with persons 5, 8 and 9
    // sharing a name the list is [5, 8], and asking except 5 still finds 8.
    QList<qint64> &ids = map[key];
    if (ids.size() < 2)
        ids.append(id);
}

} // namespace

void BPIndex::setPerQueryAbove(std::optional<qint64> above) { _threshold = above; }

void BPIndex::invalidate()
{
    _names.reset();
    _phones.clear();
    _perQuery = false;
}

void BPIndex::_build()
{
    if (_names || _perQuery)
        return;
    try {
        SqlStatement count = DB::db().prepare(QStringLiteral("SELECT COUNT(*) FROM person WHERE remove = 0"));
        const qint64 live = count.step() ? count.int64(0) : 0;
        // Strictly above: with exactly 300000 live persons and no override the maps are still
        // built.
        if (live > _threshold.value_or(kPerQueryAbove)) {
            _perQuery = true;
            return;
        }
        QHash<QString, QList<qint64>> names;
        QHash<QString, QList<qint64>> phones;
        names.reserve(qsizetype(live));
        phones.reserve(qsizetype(live));
        SqlStatement scan =
            DB::db().prepare(QStringLiteral("SELECT person_id, name, phone FROM person WHERE remove = 0"));
        while (scan.step()) {
            const qint64 id = scan.int64(0);
            if (id < 1)
                continue;
            bpIndexAdd(names, BPNorm::name(scan.text(1)), id);
            bpIndexAdd(phones, BPNorm::phone(scan.text(2)), id);
        }
        // Published only once the scan has ended, so a throw halfway never leaves half-filled maps
        // in use.
        _names = std::move(names);
        _phones = std::move(phones);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BPIndex._build : ") + QString::fromUtf8(e.what());
        _names.reset();
        _phones.clear();
        // Also keeps later questions from repeating the failed scan until invalidate is called.
        _perQuery = true;
    }
}

bool BPIndex::_has(const QHash<QString, QList<qint64>> &map, const QString &key, qint64 id)
{
    const auto it = map.constFind(key);
    if (it == map.cend() || it->isEmpty())
        return false;
    // No person is excluded, so one stored id settles it.
    if (id < 1)
        return true;
    for (qint64 stored : *it)
        if (stored != id)
            return true;
    return false;
}

bool BPIndex::nameExists(const QString &name, qint64 exceptId)
{
    const QString key = BPNorm::name(name);
    if (key.isEmpty())
        return false;
    _build();
    if (!_perQuery)
        return _has(*_names, key, exceptId);
    try {
        return Person::isPersonExistByName(name.trimmed(), exceptId);
    } catch (const std::exception &) {
        // A failed query counts as no match instead of reaching the caller.
        return false;
    }
}

bool BPIndex::phoneExists(const QString &phone, qint64 exceptId)
{
    const QString key = BPNorm::phone(phone);
    if (key.isEmpty())
        return false;
    _build();
    if (!_perQuery)
        return _has(_phones, key, exceptId);
    try {
        return Person::isPersonExistByPhone(phone.trimmed(), exceptId);
    } catch (const std::exception &) {
        return false;
    }
}
