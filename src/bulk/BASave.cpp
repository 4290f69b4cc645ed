/*
 * Writes the chosen rows to the product, sku and in_out tables in one transaction, then their
 * pictures to files. write() validates, groups variants under their products, lets findCells()
 * note where each cell lies and drawFreeIds() settle the ids, and only then runs the inserts. That
 * order matters: the inserts walk the column lists findCells() fills and take ids from m_ids, and
 * a variant or a movement names its product by that id. Cell text reaches the inserts through
 * raw(), number() and value().
 */
#include "bulk/BASave.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BASkuTools.h"
#include "bulk/BAValidation.h"
#include "bulk/BPKeys.h"

#include "core/G.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/grid/BulkNumPadTools.h"
#include "core/grid/GridCellStore.h"
#include "db/DB.h"
#include "records/Inventory.h"
#include "records/Store.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

// A stored quantity or price: every digit, a whole number with one decimal ("5.0").
QString baSaveAmount(const Decimal &d) { return d.toAmountText(); }

// The ids of `ids` that rows of `table` hold, in one read (a look-up a row would cost a
// statement step and a seek each).
QSet<qint64> baSaveTakenIds(const QString &table, const QList<qint64> &ids)
{
    QSet<qint64> taken;
    // Without ids there is nothing to ask, so no statement is prepared.
    if (ids.isEmpty())
        return taken;
    QByteArray list;
    list.reserve(ids.size() * 12 + 2);
    list += '[';
    for (qint64 id : ids) {
        if (list.size() > 1)
            list += ',';
        list += QByteArray::number(id);
    }
    list += ']';
    // The table name becomes part of the statement's text, so it must be a fixed name whose id
    // column is that name plus "_id". The ids travel as one bound JSON text, 5 and 7 as "[5,7]",
    // so their number never changes the statement.
    const QString idColumn = table + QStringLiteral("_id");
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + idColumn + QStringLiteral(" FROM ") + table
                                       + QStringLiteral(" WHERE ") + idColumn
                                       + QStringLiteral(" IN (SELECT value FROM json_each(?))"));
    st.bind(1, QString::fromLatin1(list));
    while (st.step())
        taken.insert(st.int64(0));
    return taken;
}

} // namespace

QString BASave::imgAddressOf(bool sku, qint64 id)
{
    // The prefix keeps the two kinds apart, since a product and a variant may have the same number
    // as id.
    return G::imgDir() + (sku ? QStringLiteral("sku_") : QStringLiteral("product_")) + QString::number(id)
           + QStringLiteral(".jpg");
}

// Uses the row's own id. After a save that drew another id, the file lies under writtenId()
// instead.
QString BASave::_imgAddress(const BARow &row) { return imgAddressOf(row.isSku, row.id); }

QString BASave::skuName(const _ActivityBulkAddState &s, const BARow &variant, const BARow &product)
{
    const QString own = s._raw(variant, s._nameColumn).trimmed();
    if (!own.isEmpty())
        return own;
    // A product "Shirt" with the values' summary "Red" gives "Shirt Red". The last trim removes
    // the joining space when either part is empty.
    const QString joined = s._raw(product, s._nameColumn).trimmed() + QLatin1Char(' ')
                           + BASkuTools::summary(s._rawKey(variant, QStringLiteral("attributes")));
    return joined.trimmed();
}

BASaveSummary BASave::summary(const _ActivityBulkAddState &s, const QList<BARow *> &rows)
{
    BASaveSummary out;
    for (const BARow *r : rows) {
        const Decimal inv = s._num(*r, QStringLiteral("__inventory"));
        const Decimal sub = s._num(*r, QStringLiteral("__inventory_sub"));
        // A row counts once however many of its two stocks are filled: 10 at 200 and 3 at 50 add 1
        // to k, 13 to q and 2150 to v.
        if (!inv.isZero() || !sub.isZero())
            ++out.k;
        out.q += inv + sub;
        out.v += inv * s._num(*r, QStringLiteral("buy_price")) + sub * s._num(*r, QStringLiteral("buy_price_sub"));
    }
    return out;
}

void BASave::findCells(const QList<BARow *> &rows)
{
    const GridCellStore *store = m_s.store();
    m_storeRow.clear();
    m_storeRow.reserve(rows.size() * 2);
    // A row without cells is entered too, with a negative place. raw() can then tell it from a row
    // that was not looked up, which it reads through the state.
    for (const BARow *r : rows)
        m_storeRow.insert(r, store->findRow(r->key()));
    m_simpleColumns.clear();
    m_advancedColumns.clear();
    m_skuColumns.clear();
    const QList<BAColumn> &columns = m_s._allColumns();
    // The cell keeps the column's address, so the state's column list must stay unchanged until
    // the save is over.
    const auto cellOf = [&](const BAColumn &c) { return Cell{&c, store->findColumn(c.key)}; };
    const auto keyed = [&](const QString &key) {
        for (const BAColumn &c : columns)
            if (c.key == key)
                return cellOf(c);
        // A key the catalogue does not have gives a cell with no column, which raw() reads as
        // empty and number() as zero.
        return Cell{};
    };
    for (const BAColumn &c : columns) {
        // Virtual keys enter none of the insert lists. Those the movements need are looked up by
        // key further down.
        if (BPKeys::isVirtual(c.key))
            continue;
        if (c.onProduct) {
            m_simpleColumns.append(cellOf(c));
            if (c.onAdvancedProduct())
                m_advancedColumns.append(cellOf(c));
        }
        // What a variant inherits stays with its product and is not written to the sku record.
        if (c.onSku && !c.inheritedBySku())
            m_skuColumns.append(cellOf(c));
    }
    m_inventory = keyed(QStringLiteral("__inventory"));
    m_inventorySub = keyed(QStringLiteral("__inventory_sub"));
    m_buyPrice = keyed(QStringLiteral("buy_price"));
    m_buyPriceSub = keyed(QStringLiteral("buy_price_sub"));
    m_expire = keyed(QStringLiteral("__expire"));
    m_store = keyed(QStringLiteral("__store"));
    m_qty = keyed(QStringLiteral("qty"));
    m_zarib = keyed(QStringLiteral("zarib"));
}

QString BASave::raw(const BARow &row, const Cell &cell) const
{
    if (!cell.column)
        return QString();
    const auto it = m_storeRow.constFind(&row);
    if (it == m_storeRow.cend())
        return m_s._raw(row, *cell.column); // a row the save did not look up
    // A row or a column without cells has nothing in it.
    const int sr = *it;
    if (sr < 0 || cell.index < 0)
        return QString();
    const GridCellStore *store = m_s.store();
    // Typed text and picked values are read from the store by different calls, so the column's
    // type has to choose. A picked cell without a value reads as empty.
    return cell.column->isTextValue() ? store->typed(sr, cell.index)
                                      : store->picked(sr, cell.index).value_or(QString());
}

Decimal BASave::number(const BARow &row, const Cell &cell) const
{
    const QString text = raw(row, cell);
    return text.isEmpty() ? Decimal() : Test::tDecimal(BulkNumPadTools::toEn(text));
}

QString BASave::value(const BARow &row, const Cell &cell) const
{
    const QString text = raw(row, cell).trimmed();
    // The empty test must come first: a cell with no column always reads as empty, so its null
    // pointer is never followed. A numeric text is parsed and written out again in one form, and
    // other text is only trimmed.
    if (text.isEmpty() || !cell.column->isNumeric())
        return text;
    return BulkNumPadTools::norm(Test::tDecimal(BulkNumPadTools::toEn(text)));
}

void BASave::drawFreeIds(const QList<BARow *> &rows)
{
    // Every row's id checked against its table in one read per table; one taken since the row
    // was made (a synchronised record of another device), or held by an earlier row of this
    // save, is drawn again.
    QList<qint64> productIds, skuIds;
    // Ids below 1 are not looked up, because the loop below replaces them anyway.
    for (const BARow *r : rows)
        if (r->id >= 1)
            (r->isSku ? skuIds : productIds).append(r->id);
    const QSet<qint64> takenProducts = baSaveTakenIds(QStringLiteral("product"), productIds);
    const QSet<qint64> takenSkus = baSaveTakenIds(QStringLiteral("sku"), skuIds);
    QSet<qint64> givenProducts, givenSkus;
    givenProducts.reserve(productIds.size());
    givenSkus.reserve(skuIds.size());
    for (const BARow *r : rows) {
        QSet<qint64> &given = r->isSku ? givenSkus : givenProducts;
        const QSet<qint64> &taken = r->isSku ? takenSkus : takenProducts;
        qint64 id = r->id;
        // With product ids 0, 7 and 7, and 7 free in the table, the first row gets a drawn id, the
        // second keeps 7 and the third is drawn again. Products and variants are tracked apart, so
        // the same number in both kinds is no clash.
        if (id < 1 || taken.contains(id) || given.contains(id)) {
            const QString table = r->isSku ? QStringLiteral("sku") : QStringLiteral("product");
            do
                id = DB::generateRandomNumber(table);
            while (m_s._usedIds.contains(id) || given.contains(id));
            m_s._usedIds.insert(id);
        }
        given.insert(id);
        // The row itself keeps its old id; the new one stands only in m_ids, so whatever is
        // written must take its id from there.
        m_ids.insert(r, id);
    }
}

void BASave::_insertProduct(const BARow &row, bool advanced, const QString &user)
{
    const qint64 id = m_ids.value(&row);
    KeyValues v;
    v.reserve(32);
    v.append({QStringLiteral("product_id"), id});
    v.append({QStringLiteral("is_advanced_product"), advanced ? QStringLiteral("1") : QStringLiteral("0")});
    if (advanced && !row.variables.trimmed().isEmpty())
        v.append({QStringLiteral("variables"), row.variables});
    v.append({QStringLiteral("insert_by_user"), user});
    v.append({QStringLiteral("update_by_user"), user});
    // Both are read before the loop because each one's writing depends on the other, whichever
    // column comes first. A quantity of 5 with an empty "zarib" is stored as details {"qty":5.0};
    // a "zarib" of 12 with a quantity of 0 stores only the "zarib".
    const bool qty = number(row, m_qty).sign() > 0;
    const bool zarib = number(row, m_zarib).sign() > 0;
    for (const Cell &cell : advanced ? m_advancedColumns : m_simpleColumns) {
        const BAColumn &c = *cell.column;
        const QString text = value(row, cell);
        if (text.isEmpty())
            continue;
        if (c.key == QLatin1String("zarib")) {
            if (!qty)
                v.append({c.key, text});
        } else if (c.key == QLatin1String("qty")) {
            if (!zarib)
                v.append({QStringLiteral("details"),
                          QStringLiteral("{\"qty\":") + baSaveAmount(Test::tDecimal(text)) + QLatin1Char('}')});
        } else if (c.type == BAType::group) {
            // "12|34" gives main group 12 and sub group 34; "12" and "12|" both give sub group 0.
            const qsizetype bar = text.indexOf(QLatin1Char('|'));
            const QString sub = bar < 0 ? QString() : text.mid(bar + 1).trimmed();
            v.append({QStringLiteral("main_group"), bar < 0 ? text : text.left(bar).trimmed()});
            v.append({QStringLiteral("sub_group"), sub.isEmpty() ? QStringLiteral("0") : sub});
        } else {
            v.append({c.key, text});
        }
    }
    DB::insert(QStringLiteral("product"), v, true);
}

void BASave::_insertSku(const BARow &variant, const BARow &product, const QString &user)
{
    KeyValues v;
    v.reserve(24);
    v.append({QStringLiteral("sku_id"), m_ids.value(&variant)});
    // Taken from m_ids and not from parentId, since the product may have been written under a
    // newly drawn id.
    v.append({QStringLiteral("product_id"), m_ids.value(&product)});
    v.append({QStringLiteral("insert_by_user"), user});
    v.append({QStringLiteral("update_by_user"), user});
    for (const Cell &cell : std::as_const(m_skuColumns)) {
        const BAColumn &c = *cell.column;
        const QString text = c.key == QLatin1String("name") ? skuName(m_s, variant, product) : value(variant, cell);
        if (!text.isEmpty())
            v.append({c.key, text});
    }
    DB::insert(QStringLiteral("sku"), v, true);
}

bool BASave::_insertInventory(const BARow &row, const QString &dateTime, qint64 defStore, qint64 productId,
                              qint64 skuId, const QString &user)
{
    const Decimal main = number(row, m_inventory);
    // A variant's sub-unit stock is taken as zero, so a variant gets at most one movement.
    const Decimal sub = row.isSku ? Decimal() : number(row, m_inventorySub);
    if (main.isZero() && sub.isZero())
        return false;
    const QString expiry = raw(row, m_expire).trimmed();
    const qint64 chosen = Test::tInt(raw(row, m_store).trimmed());
    // An empty choice, or one below 1, falls back to the default store.
    const qint64 store = chosen >= 1 ? chosen : defStore;
    // Main and sub stock become separate records: 10 at 200 and 3 at 50 give an input of 10.0 at
    // 200.0 and one of 3.0 at 50.0 marked is_sub.
    const auto addInOut = [&](const Decimal &quantity, const Decimal &price, bool isSub) {
        KeyValues v;
        v.reserve(20);
        v.append({QStringLiteral("product_id"), productId});
        if (skuId > 0)
            v.append({QStringLiteral("sku_id"), skuId});
        v.append({QStringLiteral("store_id"), store});
        v.append({QStringLiteral("input"), baSaveAmount(quantity)});
        v.append({QStringLiteral("price"), baSaveAmount(price)});
        v.append({QStringLiteral("expiry_date"), expiry});
        v.append({QStringLiteral("expiry_date_type"), qint64(m_s._defaults.dateType)});
        v.append({QStringLiteral("date_time"), dateTime});
        v.append({QStringLiteral("info"), QStringLiteral("موجودی اولیه")});
        v.append({QStringLiteral("send_to_server"), QStringLiteral("0")});
        v.append({QStringLiteral("insert_by_user"), user});
        v.append({QStringLiteral("update_by_user"), user});
        if (isSub)
            v.append({QStringLiteral("is_sub"), QStringLiteral("1")});
        DB::insert(QStringLiteral("in_out"), v, true);
    };
    if (!main.isZero())
        addInOut(main, number(row, m_buyPrice), false);
    if (!sub.isZero())
        addInOut(sub, number(row, m_buyPriceSub), true);
    return true;
}

BASaveOutcome BASave::write(const QList<BARow *> &rows)
{
    BASaveOutcome out;
    // Cleared before the first possible return, so after a refused save writtenId() answers with
    // the row's own id and not with one from an earlier save.
    m_ids.clear();
    // The writes refuse by themselves what the page and the fields refuse, whoever calls them
    // (the catalogue was read by the check just before).
    {
        const BAFindings f = BAValidation(m_s).validate(rows, false);
        if (!f.errorList.isEmpty()) {
            out.error = f.errorList.first();
            return out;
        }
    }
    // Keyed by the product row's id in the grid, which drawFreeIds() leaves alone, so the look-ups
    // below still match after a redraw. Variants are reached only through their product, which
    // must therefore be among the rows.
    QHash<qint64, QList<BARow *>> variantsOf;
    for (BARow *r : rows)
        if (r->isSku)
            variantsOf[r->parentId].append(r);
    QList<BARow *> written;
    findCells(rows);
    try {
        // User, time and default store are read once, so all movements of one save carry the same
        // moment.
        const QString user = Login::getLoginUserName();
        const QString dateTime = MyDate::currentDateTime();
        const qint64 defStore = Store::defStore();
        Transaction unit;
        // The rows written: products, then each advanced product's variants.
        QList<BARow *> order;
        order.reserve(rows.size());
        for (BARow *row : rows) {
            if (row->isSku)
                continue;
            order.append(row);
            // Must take in every variant the writing loop reaches: a row missing from this order
            // has no entry in m_ids and would be written under id 0.
            if (row->advanced)
                order.append(variantsOf.value(row->id));
        }
        drawFreeIds(order);
        int counter = 0;
        QList<qint64> stocked; // normal products with opening stock, recomputed together
        for (BARow *row : rows) {
            if (row->isSku)
                continue;
            const QList<BARow *> variants = variantsOf.value(row->id);
            // An advanced row without variants among the rows is written as a simple product, with
            // the simple columns and its own opening stock.
            const bool advanced = row->advanced && !variants.isEmpty();
            const qint64 pid = m_ids.value(row);
            _insertProduct(*row, advanced, user);
            written.append(row);
            ++counter;
            if (!advanced) {
                if (_insertInventory(*row, dateTime, defStore, pid, 0, user))
                    stocked.append(pid);
                continue;
            }
            for (BARow *v : variants) {
                const qint64 sid = m_ids.value(v);
                _insertSku(*v, *row, user);
                _insertInventory(*v, dateTime, defStore, pid, sid, user);
                // Runs for each variant, with or without opening stock, while normal products are
                // gathered and updated in one call.
                Inventory::updateSKUInventory(pid, sid);
                written.append(v);
                ++counter;
            }
        }
        // The stock cache of the products with opening stock, inside the same unit.
        Inventory::updateNormalProducts(stocked);
        unit.commit();
        // Set only after the commit, so a failed save reports 0 saved.
        out.saved = counter;
    } catch (const std::exception &e) {
        m_ids.clear();
        out.error = QString::fromUtf8(e.what());
        return out;
    }
    out.ok = true;
    out.written = written;
    // Pictures only once their records are stored: a failed save leaves no file under an id no
    // record holds.
    out.picturesFailed = _flushImages(written);
    return out;
}

int BASave::_flushImages(const QList<BARow *> &rows)
{
    int failed = 0;
    for (const BARow *row : rows) {
        const QByteArray bytes = row->image;
        if (bytes.isEmpty())
            continue;
        // Without an image folder each row that has picture bytes counts as failed, and the stored
        // records stay.
        if (G::imgDir().isEmpty()) {
            ++failed;
            continue;
        }
        const QString path = imgAddressOf(row->isSku, writtenId(row));
        // Written beside the address and renamed over it: a file is whole or absent.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        // Without the fallback, open() fails where no temporary file can be made, instead of
        // writing straight into the target. A file that is not committed is discarded, so an
        // earlier picture at the address survives a failed write.
        file.setDirectWriteFallback(false);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            qDebug().noquote() << QStringLiteral("bulk_add picture : ") + path + QStringLiteral(" ")
                                      + file.errorString();
            ++failed;
        }
    }
    return failed;
}
