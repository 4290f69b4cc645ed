#include "catalog/CatalogItems.h"

#include "core/G.h"
#include "db/DB.h"
#include "core/JsonText.h"
#include "product/Product.h"
#include "product/SKU.h"

#include <QHash>
#include <QSet>

namespace {

// id -> name of the table's rows among `ids` (removed ones too, as the single readers do),
// through one statement whose one parameter is the ids as a JSON array.
QHash<qint64, QString> catalogItemNames(const QString &table, const QString &idColumn, const QSet<qint64> &ids)
{
    QHash<qint64, QString> names;
    if (ids.isEmpty())
        return names;
    const QString list = JsonText::idArray(ids);
    // The first row of an id (the least row id), as Tables::getStringValue reads it: kept while
    // reading in whatever order the look-up gives, without sorting all the rows by row id.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + idColumn + QStringLiteral(", id, name FROM ") + table
                                       + QStringLiteral(" WHERE ") + idColumn
                                       + QStringLiteral(" IN (SELECT value FROM json_each(?))"));
    st.bind(1, list);
    QHash<qint64, qint64> firstRow;
    firstRow.reserve(ids.size());
    names.reserve(ids.size());
    while (st.step()) {
        const qint64 id = st.int64(0);
        const qint64 row = st.int64(1);
        auto at = firstRow.find(id);
        if (at == firstRow.end()) {
            firstRow.insert(id, row);
            names.insert(id, st.text(2));
        } else if (row < *at) {
            *at = row;
            names.insert(id, st.text(2));
        }
    }
    return names;
}

} // namespace

namespace CatalogItems {

QList<Row> rows(const QStringList &items)
{
    QList<Row> out;
    out.reserve(items.size());
    QSet<qint64> products, variants;
    for (const QString &text : items) {
        Row r;
        r.item = Catalog::itemOf(text);
        (r.item.kind == CatalogItem::Kind::Product ? products : variants).insert(r.item.id);
        out.append(r);
    }
    const QHash<qint64, QString> productNames = catalogItemNames(Product::TABLE, Product::ID, products);
    const QHash<qint64, QString> variantNames = catalogItemNames(SKU::TABLE, SKU::ID, variants);
    for (Row &r : out)
        r.name = (r.item.kind == CatalogItem::Kind::Product ? productNames : variantNames).value(r.item.id);
    return out;
}

QString picture(const CatalogItem &item)
{
    const bool product = item.kind == CatalogItem::Kind::Product;
    return G::imgDir() + (product ? Product::preImageName : SKU::preImageName) + QString::number(item.id)
           + QStringLiteral(".jpg");
}

QString viewScreen(const CatalogItem &item)
{
    return item.kind == CatalogItem::Kind::Product ? QStringLiteral("ActivityViewProduct_normal")
                                                   : QStringLiteral("ActivityViewSKU");
}

QString idArgument(const CatalogItem &item) { return item.kind == CatalogItem::Kind::Product ? Product::ID : SKU::ID; }

} // namespace CatalogItems
