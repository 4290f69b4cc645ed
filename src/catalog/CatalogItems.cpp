#include "catalog/CatalogItems.h"

#include "core/G.h"
#include "db/DB.h"
#include "core/JsonText.h"
#include "product/Product.h"
#include "product/SKU.h"

#include <QHash>
#include <QSet>
#include <QStringTokenizer>

#include <sqlite3.h>

namespace {

// Keeps the row's name when it is the first row (the least row id) of its id, as
// Tables::getStringValue reads it, in whatever order the rows come.
void catalogKeepFirst(QHash<qint64, qint64> &firstRow, QHash<qint64, QString> &names, const SqlStatement &st, qint64 id)
{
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

// id -> name of the table's rows among `ids` (removed ones too, as the single readers do).
// Where the ids are a large share of the table (a catalogue of most of the products), one
// pass over the table reads them for less than a look-up of each; else one statement looks
// them up, its one parameter the ids as a JSON array.
QHash<qint64, QString> catalogItemNames(const QString &table, const QString &idColumn, const QSet<qint64> &ids)
{
    QHash<qint64, QString> names;
    if (ids.isEmpty())
        return names;
    names.reserve(ids.size());
    const QString columns = QStringLiteral("SELECT ") + idColumn + QStringLiteral(", id, name FROM ") + table;
    // The highest row id bounds the table's rows: found at once, without counting them.
    SqlStatement last = DB::db().prepare(QStringLiteral("SELECT MAX(id) FROM ") + table);
    const qint64 rows = last.step() ? last.int64(0) : 0;
    if (qint64(ids.size()) * 4 >= rows) {
        // In row order (the table's own order, so no sorting): the first row of an id is the
        // first one met, and the only one whose name is read.
        SqlStatement st = DB::db().prepare(columns + QStringLiteral(" ORDER BY id"));
        while (st.step()) {
            // Only a whole-number id equals one of the ids, as in the look-up below.
            const SqlStatement::Cell id = st.cell(0);
            if (id.type == SQLITE_INTEGER && ids.contains(id.integer) && !names.contains(id.integer))
                names.insert(id.integer, st.text(2));
        }
        return names;
    }
    QHash<qint64, qint64> firstRow;
    firstRow.reserve(ids.size());
    SqlStatement st = DB::db().prepare(columns + QStringLiteral(" WHERE ") + idColumn
                                       + QStringLiteral(" IN (SELECT value FROM json_each(?))"));
    st.bind(1, JsonText::idArray(ids));
    while (st.step())
        catalogKeepFirst(firstRow, names, st, st.int64(0));
    return names;
}

} // namespace

namespace CatalogItems {

namespace {

// The rows of the items `forEach` hands out one by one (`count` of them at most), names read.
template <class ForEach>
QList<Row> catalogRowsOf(qsizetype count, ForEach forEach)
{
    QList<Row> out;
    out.reserve(count);
    QSet<qint64> products, variants;
    products.reserve(count);
    variants.reserve(count / 4 + 1);
    forEach([&](QStringView text) {
        Row r;
        r.item = Catalog::itemOf(text);
        (r.item.kind == CatalogItem::Kind::Product ? products : variants).insert(r.item.id);
        out.append(r);
    });
    const QHash<qint64, QString> productNames = catalogItemNames(Product::TABLE, Product::ID, products);
    const QHash<qint64, QString> variantNames = catalogItemNames(SKU::TABLE, SKU::ID, variants);
    for (Row &r : out)
        r.name = (r.item.kind == CatalogItem::Kind::Product ? productNames : variantNames).value(r.item.id);
    return out;
}

} // namespace

QList<Row> rows(const QStringList &items)
{
    return catalogRowsOf(items.size(), [&items](const auto &take) {
        for (const QString &text : items)
            take(text);
    });
}

QList<Row> rowsOfContent(const QString &content)
{
    // The pieces between "#", empty ones left out, as Catalog::items cuts them, without
    // making a text of each.
    return catalogRowsOf(content.count(u'#') + 1, [&content](const auto &take) {
        for (const QStringView piece : QStringTokenizer(content, u'#', Qt::SkipEmptyParts))
            take(piece);
    });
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
