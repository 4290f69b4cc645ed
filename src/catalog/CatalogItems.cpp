#include "catalog/CatalogItems.h"

#include "core/G.h"
#include "db/DB.h"
#include "core/JsonText.h"
#include "core/WellFormedText.h"
#include "product/Product.h"
#include "product/SKU.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <cstring>

#include <sqlite3.h>

namespace {

// Where the name of one item id lies in the names' buffer (from < 0 while none is read), and
// the table row it was read from.
struct CatalogNameSpan
{
    qsizetype from = -1;
    qsizetype size = 0;
    qint64 row = 0;
};

// The distinct ids of one table among a catalogue's items, each with the span of its name.
struct CatalogTableIds
{
    QHash<qint64, qsizetype> slotOf; // id -> its span's index + 1
    QList<CatalogNameSpan> spans;

    qsizetype slotFor(qint64 id)
    {
        qsizetype &slot = slotOf[id];
        if (slot == 0) {
            spans.append(CatalogNameSpan{});
            slot = spans.size();
        }
        return slot - 1;
    }
};

void catalogKeepName(QByteArray &buffer, CatalogNameSpan &span, QByteArrayView name, qint64 row)
{
    span.from = buffer.size();
    span.size = name.size();
    span.row = row;
    // Grown in place (the buffer's growth is geometric) and copied into: append's general
    // insertion path costs more than the copy of a name.
    buffer.resize(span.from + span.size);
    if (span.size > 0)
        std::memcpy(buffer.data() + span.from, name.data(), size_t(span.size));
}

// The names of the table's rows among `ids` (removed ones too, as the single readers do) into
// `buffer`, each id's from its first row (the least row id), as Tables::getStringValue reads
// it. Where the ids are a large share of the table (a catalogue of most of the products), one
// pass over the table reads them for less than a look-up of each; else one statement looks
// them up, its one parameter the ids as a JSON array.
void catalogItemNames(const QString &table, const QString &idColumn, CatalogTableIds &ids, QByteArray &buffer)
{
    if (ids.spans.isEmpty())
        return;
    // The highest row id bounds the table's rows: found at once, without counting them.
    SqlStatement last = DB::db().prepare(QStringLiteral("SELECT MAX(id) FROM ") + table);
    const qint64 rows = last.step() ? last.int64(0) : 0;
    if (qint64(ids.spans.size()) * 4 >= rows) {
        // In row order (the table's own order, so no sorting): the first row of an id is the
        // first one met, and the only one whose name is read.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + idColumn + QStringLiteral(", name FROM ") + table
                                           + QStringLiteral(" ORDER BY id"));
        while (st.step()) {
            // Only a whole-number id equals one of the ids, as in the look-up below.
            const SqlStatement::Cell id = st.cell(0);
            if (id.type != SQLITE_INTEGER)
                continue;
            const auto at = ids.slotOf.constFind(id.integer);
            if (at == ids.slotOf.cend())
                continue;
            CatalogNameSpan &span = ids.spans[*at - 1];
            if (span.from < 0)
                catalogKeepName(buffer, span, st.utf8(1), 0);
        }
        return;
    }
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + idColumn + QStringLiteral(", id, name FROM ") + table
                                       + QStringLiteral(" WHERE ") + idColumn
                                       + QStringLiteral(" IN (SELECT value FROM json_each(?))"));
    st.bind(1, JsonText::idArray(ids.slotOf.keys()));
    // In whatever order the rows come: a row before the one kept (a lesser row id) replaces it.
    while (st.step()) {
        const auto at = ids.slotOf.constFind(st.int64(0));
        if (at == ids.slotOf.cend())
            continue;
        CatalogNameSpan &span = ids.spans[*at - 1];
        const qint64 row = st.int64(1);
        if (span.from < 0 || row < span.row)
            catalogKeepName(buffer, span, st.utf8(2), row);
    }
}

} // namespace

namespace CatalogItems {

QString Name::text() const { return m_size == 0 ? QString() : WellFormedText::fromUtf8(utf8()); }

namespace {

// The rows of the items `forEach` hands out one by one (`count` of them at most), names read.
template <class ForEach>
QList<Row> catalogRowsOf(qsizetype count, ForEach forEach)
{
    QList<Row> out;
    out.reserve(count);
    // Each row's span among its table's ids.
    QList<qsizetype> rowSlots;
    rowSlots.reserve(count);
    CatalogTableIds products, variants;
    products.slotOf.reserve(count);
    variants.slotOf.reserve(count / 4 + 1);
    forEach([&](QStringView text) {
        Row r;
        r.item = Catalog::itemOf(text);
        rowSlots.append((r.item.kind == CatalogItem::Kind::Product ? products : variants).slotFor(r.item.id));
        out.append(r);
    });
    QByteArray buffer;
    catalogItemNames(Product::TABLE, Product::ID, products, buffer);
    catalogItemNames(SKU::TABLE, SKU::ID, variants, buffer);
    for (qsizetype i = 0; i < out.size(); ++i) {
        Row &r = out[i];
        const CatalogNameSpan &span =
            (r.item.kind == CatalogItem::Kind::Product ? products : variants).spans.at(rowSlots.at(i));
        if (span.from >= 0 && span.size > 0)
            r.name = Name(buffer, span.from, span.size);
    }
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
    // making a text of each: the content is walked a character at a time (a search call for
    // each of twenty thousand pieces costs more than the piece).
    const char16_t *const begin = QStringView(content).utf16();
    const char16_t *const end = begin + content.size();
    const qsizetype count = std::count(begin, end, u'#') + 1;
    return catalogRowsOf(count, [begin, end](const auto &take) {
        for (const char16_t *from = begin; from < end;) {
            const char16_t *to = std::find(from, end, u'#');
            if (to > from)
                take(QStringView(from, to));
            from = to + 1;
        }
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
