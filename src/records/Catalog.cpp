/*
 * Stores catalogues as rows whose content is one text, each item written as "product" or "sku"
 * plus a number and closed by '#'. Saving joins the form's items with contentOf; readers split the
 * text with items and turn a piece into a kind and id with itemOf, or collect just the products
 * with productIds. getLive returns a record whose content is already in that joined form, while
 * getInstance hands the stored text over as it is. The split, the join and the item parsers must
 * agree on the separator and the prefixes.
 */
#include "records/Catalog.h"

#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/RecordKind.h"
#include "db/StoredRow.h"
#include "db/TableTail.h"

#include <QSet>
#include <QStringView>

QList<Colume> Catalog::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {TITLE, TEXT_DEFAULT},
        {CONTENT, TEXT_DEFAULT},
        {IS_ONLINE, INTEGER_DEFAULT},
        {PRICE_ID, INTEGER_DEFAULT},
        {SHOW_ONLY_AVAILABLE_GOODS, INTEGER_DEFAULT},
        {ORDER_UNAVAILABLE_GOODS, INTEGER_DEFAULT},
        {INVENTORY_UNLIMIT, INTEGER_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::None);
    return columns;
}

Catalog_i Catalog::getInstance(qint64 id)
{
    Catalog_i c;
    // Without a row the caller gets the default record, so a missing catalogue shows only in its
    // fields.
    const auto row = StoredRow::read(TABLE, id);
    if (!row)
        return c;
    // The options are on only for the text "1": "true" or "2" from elsewhere read as off.
    const auto flag = [&row](const QString &column) { return row->text(column) == QLatin1String("1"); };
    c.ID = Test::tInt(row->text(ID));
    c.TITLE = row->text(TITLE);
    c.CONTENT = row->text(CONTENT);
    c.DATE_TIME = row->text(DATE_TIME);
    c.IS_ONLINE = Test::tInt(row->text(IS_ONLINE));
    c.PRICE_ID = Test::tInt(row->text(PRICE_ID));
    c.SHOW_ONLY_AVAILABLE_GOODS = flag(SHOW_ONLY_AVAILABLE_GOODS);
    c.ORDER_UNAVAILABLE_GOODS = flag(ORDER_UNAVAILABLE_GOODS);
    c.INVENTORY_UNLIMIT = flag(INVENTORY_UNLIMIT);
    c.INFO = row->text(INFO);
    return c;
}

QString Catalog::getTitle(qint64 id) { return Tables::getStringValue(TABLE, TITLE, id); }

namespace {

// "##" anywhere in the content, walked a character at a time.
bool catalogHasEmptyPiece(QStringView content)
{
    // Starting at 1 keeps text[i - 1] inside the view, and a text of fewer than two characters
    // never enters the loop.
    const char16_t *text = content.utf16();
    for (qsizetype i = 1; i < content.size(); ++i)
        if (text[i] == u'#' && text[i - 1] == u'#')
            return true;
    return false;
}

// Content as the editor writes it ("<item>#" for each item, nothing else) is its own
// normal form: it needs no splitting and joining again.
bool catalogIsPlainContent(const QString &content)
{
    // "product5#sku7#" passes; "product5" lacks its closing '#', and "#sku7#" or "sku7##" holds an
    // empty piece, so those are rebuilt.
    return content.isEmpty() || (content.endsWith(u'#') && !content.startsWith(u'#') && !catalogHasEmptyPiece(content));
}

} // namespace

Catalog_i Catalog::getLive(qint64 id)
{
    Catalog_i c;
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT catalog_id, title, price_id, content FROM catalog WHERE remove = 0 AND catalog_id = ? ORDER BY id"));
    st.bind(1, id);
    // Several live rows may share the id: their contents are joined in row order, while title and
    // price come from the last one. Each content must end in '#' first, or "product5" followed by
    // "sku7#" would run together as "product5sku7#".
    while (st.step()) {
        c.ID = st.int64(0);
        c.TITLE = st.text(1);
        c.PRICE_ID = Test::tInt(st.text(2));
        const QString content = st.text(3);
        c.CONTENT += catalogIsPlainContent(content) ? content : contentOf(items(content));
    }
    return c;
}

void Catalog::setIsOnline(qint64 id, int online) { DB::update(TABLE, {{IS_ONLINE, qint64(online)}}, {{ID, id}}, true); }

void Catalog::remove(qint64 id) { DB::softDelete(TABLE, {{ID, id}}, true); }

void Catalog::view(qint64 id) { ScreenHooks::open(QStringLiteral("ActivityViewCatalog"), {{ID, id}}); }

void Catalog::save(qint64 &id, bool isNew, const Form &form)
{
    // getInstance takes only the text "1" as on, so the options are written in exactly this form.
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    KeyValues values{{TITLE, form.title},
                     {CONTENT, contentOf(form.items)},
                     {PRICE_ID, QString::number(form.priceId)},
                     {SHOW_ONLY_AVAILABLE_GOODS, flag(form.onlyAvailable)},
                     {ORDER_UNAVAILABLE_GOODS, flag(form.orderUnavailable)},
                     {INVENTORY_UNLIMIT, flag(form.unlimited)}};
    if (!isNew) {
        DB::update(TABLE, values, {{ID, id}}, true);
        return;
    }
    // The caller's id is overwritten with the new one, whatever it held before; only an insert
    // needs it among the values, as an update finds its row by it.
    id = DB::generateRandomNumber(TABLE);
    values.append({ID, id});
    DB::insert(TABLE, values, true);
}

QStringList Catalog::items(const QString &content) { return content.split(u'#', Qt::SkipEmptyParts); }

// The inverse of items. An item must not contain '#' itself, since items would split it there.
QString Catalog::contentOf(const QStringList &items)
{
    QString out;
    for (const QString &item : items)
        if (!item.isEmpty())
            out += item + u'#';
    return out;
}

namespace {

// The id of "<prefix><digits>", the form the editor writes, without the tolerant parser; -1
// for any other text. Compared a character at a time: a catalogue's every item comes here.
qint64 catalogPlainId(QStringView item, QStringView prefix)
{
    const qsizetype n = prefix.size();
    // At least one digit and at most 18: the largest such number, 10^18 - 1, fits a qint64, so the
    // sum below cannot overflow.
    if (item.size() <= n || item.size() > n + 18)
        return -1;
    const char16_t *text = item.utf16();
    const char16_t *head = prefix.utf16();
    for (qsizetype i = 0; i < n; ++i)
        if (text[i] != head[i])
            return -1;
    qint64 id = 0;
    for (qsizetype i = n; i < item.size(); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return -1;
        id = id * 10 + (c - u'0');
    }
    return id;
}

} // namespace

CatalogItem Catalog::itemOf(QStringView item)
{
    static constexpr QStringView product = u"product";
    static constexpr QStringView sku = u"sku";
    // A product id must be above 0, whereas "sku0" is accepted below as variant 0.
    if (const qint64 id = catalogPlainId(item, product); id > 0)
        return {CatalogItem::Kind::Product, id};
    if (const qint64 id = catalogPlainId(item, sku); id >= 0)
        return {CatalogItem::Kind::Variant, id};
    // Texts the strict form rejects, such as "product 12", come here. The product test goes first
    // because whatever is left over becomes a variant.
    if (item.contains(QLatin1String("product"))) {
        const qint64 id = Test::tInt(item.toString().remove(QStringLiteral("product")));
        if (id > 0)
            return {CatalogItem::Kind::Product, id};
    }
    return {CatalogItem::Kind::Variant, Test::tInt(item.toString().remove(QStringLiteral("sku")))};
}

QList<qint64> Catalog::productIds(const QString &content)
{
    QList<qint64> out;
    QSet<qint64> seen;
    // Variants are skipped and a repeated product keeps its first place:
    // "product5#sku7#product9#product5#" gives 5, 9.
    for (const QString &item : items(content)) {
        if (!item.contains(QLatin1String("product")))
            continue;
        // remove edits the string in place, so it works on a copy of the const item.
        const qint64 id = Test::tInt(QString(item).remove(QStringLiteral("product")));
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            out.append(id);
        }
    }
    return out;
}

RecordKind Catalog::kind()
{
    RecordKind k = RecordKind::synced(24);
    k.views = {
        {QStringLiteral("ActivityViewCatalog"), QStringLiteral("مشاهده کاتالوگ"), QStringLiteral("کاتالوگ با موفقیت")}};
    // How this device shows a catalogue stays its own.
    k.syncKeeps = {QStringLiteral("show_only_available_goods"), QStringLiteral("order_unavailable_goods"),
                   QStringLiteral("inventory_unlimit")};
    return k;
}
