/*
 * Turns a group-list text into the names shown for it, looking among the stored groups first and
 * the pending ones second.
 */
#include "bulk/BulkPersonPickers.h"

#include "person/PersonGroup.h"

#include <QDebug>
#include <QStringList>

#include <exception>

namespace BPPickers {

QString summary(const QString &text)
{
    QStringList names;
    for (const qint64 id : parse(text)) {
        const QString name = _nameOf(id);
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(QStringLiteral(" ، "));
}

QString _nameOf(qint64 id)
{
    try {
        const QString name = PersonGroup::getName(id).trimmed();
        if (!name.isEmpty())
            return name;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BPPickers._nameOf : ") + QString::fromUtf8(e.what());
    }
    // Reached when the stored name is blank and also when its look-up throws.
    return pendingName(id);
}

} // namespace BPPickers
