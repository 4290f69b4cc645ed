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

} // namespace BPPickers
