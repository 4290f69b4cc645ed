#pragma once

#include <QString>
#include <QStringList>

// The price readers and writers of the catalogue take the column name from their caller, and
// invoice lines carry it in their JSON (`selectedPriceColumName`): only the table's own price
// columns may reach a statement. Any other name reads 0 and writes nothing, and is logged.
namespace PriceColumn {

double read(const QString &table, const QStringList &allowed, qint64 id, const QString &column);
// A user change: stamped, and a synchronisation run asked for.
void write(const QString &table, const QStringList &allowed, qint64 id, const QString &column, double value);

} // namespace PriceColumn
