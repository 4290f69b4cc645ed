#pragma once

#include <QList>
#include <QSet>
#include <QString>

// Many new business ids for one table at once: what DB::generateRandomNumber draws, with its
// random source, through one prepared look-up. Up to `count` ids, distinct from each other and
// from every id the table holds (fewer only when the random source keeps repeating itself).
// Errors are thrown as by DB::generateRandomNumber.
namespace DbIdDraws {
QList<qint64> draw(const QString &table, int count);
// The same, distinct also from the ids in `used`; every id drawn is added to it.
QList<qint64> draw(const QString &table, int count, QSet<qint64> &used);
} // namespace DbIdDraws
