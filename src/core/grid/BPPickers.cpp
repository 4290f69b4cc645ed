/*
 * Converts id lists between "#"-delimited text and numbers, and holds the process-wide map of
 * pending names. parse and build work on their arguments alone; the pending functions all go
 * through the one map in _pending.
 */
#include "core/grid/BPPickers.h"

#include "core/Test.h"

#include <QSet>

namespace BPPickers {

QList<qint64> parse(const QString &text)
{
    QList<qint64> ids;
    if (text.isEmpty())
        return ids;
    QSet<qint64> seen;
    // The outer "#" signs of "#12#5#" yield empty parts, which are skipped.
    for (const QStringView part : QStringView(text).split(QLatin1Char('#'))) {
        if (part.isEmpty())
            continue;
        const qint64 id = Test::tInt(part.toString());
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

QString build(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return QString();
    QString out = QStringLiteral("#");
    for (const qint64 id : ids)
        out += QString::number(id) + QLatin1Char('#');
    return out;
}

QMap<qint64, QString> &_pending()
{
    // Created at the first call and kept until the process ends.
    static QMap<qint64, QString> map;
    return map;
}

// Returns a copy, so changing it leaves the map as it was.
QMap<qint64, QString> pending() { return _pending(); }

QString pendingName(qint64 id) { return _pending().value(id); }

void clearPending() { _pending().clear(); }

void restorePending(const QMap<QString, QString> &entries)
{
    QMap<qint64, QString> &map = _pending();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const qint64 id = Test::tInt(it.key());
        const QString name = it.value().trimmed();
        // When two keys read as the same id, the first in key order wins.
        if (id <= 0 || name.isEmpty() || map.contains(id))
            continue;
        map.insert(id, name);
    }
}

} // namespace BPPickers
