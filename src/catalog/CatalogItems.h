#pragma once

#include "records/Catalog.h"

#include <QList>
#include <QString>
#include <QStringList>

// The item rows of a catalogue's editor and view: kind, id, name and picture file of each item,
// with every name read in one statement per table, however long the catalogue.
namespace CatalogItems {

struct Row
{
    CatalogItem item;
    QString name;
};

QList<Row> rows(const QStringList &items);
// The same of a catalogue's stored content (the items of Catalog::items).
QList<Row> rowsOfContent(const QString &content);
// The image folder's "product_<id>.jpg" or "sku_<id>.jpg": made only for the rows painted.
QString picture(const CatalogItem &item);
// The screen a row's tap opens and the argument it takes.
QString viewScreen(const CatalogItem &item);
QString idArgument(const CatalogItem &item);

} // namespace CatalogItems
