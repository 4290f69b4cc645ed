/*
 * Builds, prices, checks and stores the formula of a product or variant: its lines of products,
 * variants and services, kept as encoded text in the `formula` column. The owner is named by a
 * text key that parseKey splits into table and id for reading, saving and the rights check. A
 * variant's line carries its product's id as well, so lookups test the variant first, then the
 * product, then the service. save() does not ask saveDenied, so the caller has to.
 */
#include "product/ProductionForm.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/InputFormatters.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/Tables.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Service.h"

namespace ProductionForm {

namespace {

const QString kDefaultUnit = QStringLiteral("عدد");
const QString kFormula = QStringLiteral("formula");

} // namespace

// Splits a key such as "sku15" into the table and the id 15. A key without a known table or a
// positive number gives an empty Key, which storedFormula, linesForKeys and save recognise by an
// id that is not above zero.
Key parseKey(const QString &key)
{
    for (const QString &table : {Product::TABLE, SKU::TABLE}) {
        if (key.startsWith(table)) {
            const qint64 id = Test::tInt(key.mid(table.size()));
            if (id > 0)
                return {table, id};
        }
    }
    return {};
}

double unitPrice(const ListStruct &row)
{
    // A fee of -1 marks a line without a price of its own, which then takes the current price of
    // its record. A fee of 0 is a real price and is returned as it is.
    if (row.fee != -1)
        return row.fee;
    if (row.sku_id > 0)
        return SKU::getPrice(row.sku_id, SKU::SELL_PRICE);
    if (row.product_id > 0)
        return Product::getPrice(row.product_id, Product::SELL_PRICE);
    if (row.service_id > 0)
        return Service::getPrice(row.service_id, Service::PRICE);
    return 0;
}

// A line with fee 500 and count 2 adds 1000; a line with fee -1, count 3 and a looked-up price of
// 300 adds 900, making 1900.
double total(const QList<ListStruct> &rows)
{
    double sum = 0;
    for (const ListStruct &row : rows)
        sum = Common::sum2(sum, Common::multiply(unitPrice(row), row.count));
    return sum;
}

QList<ListStruct> result(const QList<ListStruct> &rows)
{
    QList<ListStruct> out;
    // A variant passes this test through the product_id that linesForKeys sets beside its sku_id.
    for (const ListStruct &row : rows)
        if (row.product_id > 0 || row.service_id > 0)
            out.append(row);
    return out;
}

QList<ListStruct> linesForKeys(const QStringList &keys)
{
    QList<ListStruct> out;
    for (const QString &k : keys) {
        const Key key = parseKey(k);
        // Unreadable keys are skipped, so the answer can be shorter than `keys`. A key given twice
        // gives two lines.
        if (key.id <= 0)
            continue;
        ListStruct line;
        line.count = 1;
        if (key.table == SKU::TABLE) {
            line.sku_id = key.id;
            line.product_id = SKU::getProuctId(key.id);
            // The price is copied into the line now, so unlike a fee of -1 it does not follow
            // later changes of the sale price.
            line.fee = SKU::getPrice(key.id, SKU::SELL_PRICE);
        } else {
            line.product_id = key.id;
            line.fee = Product::getPrice(key.id, Product::SELL_PRICE);
        }
        out.append(line);
    }
    return out;
}

ListStruct serviceLine(qint64 serviceId)
{
    ListStruct line;
    line.service_id = serviceId;
    line.count = 1;
    line.fee = Service::getPrice(serviceId, Service::PRICE);
    return line;
}

std::optional<QList<ListStruct>> storedFormula(const QString &key)
{
    const Key k = parseKey(key);
    // A bad key counts as an empty formula. An empty optional can come only from the decoder, and
    // copiedFrom passes it on instead of treating it as an empty list.
    if (k.id <= 0)
        return QList<ListStruct>{};
    return ListStruct::decode4Production(Tables::getStringValue(k.table, kFormula, k.id));
}

std::optional<QList<ListStruct>> copiedFrom(const QString &key)
{
    const std::optional<QList<ListStruct>> stored = storedFormula(key);
    if (!stored)
        return std::nullopt;
    QList<ListStruct> out;
    // Only these five fields are carried over and the rest of the new line keeps its defaults. A
    // field added to ListStruct is not copied until it is named here.
    for (const ListStruct &from : *stored) {
        ListStruct line;
        line.sku_id = from.sku_id;
        line.product_id = from.product_id;
        line.fee = from.fee;
        line.service_id = from.service_id;
        line.count = from.count;
        out.append(line);
    }
    return out;
}

bool saveDenied(const QString &key)
{
    const Key k = parseKey(key);
    // The right is held per product, so a variant is judged by the product it belongs to.
    const qint64 productId = k.table == SKU::TABLE ? SKU::getProuctId(k.id) : k.id;
    return Access::isDeny(QStringLiteral("edit_product"), productId);
}

QString refusal(const QList<ListStruct> &rows)
{
    for (const ListStruct &row : rows) {
        QString r = AmountField::valueRefusal(row.count, QStringLiteral("مقدار «%1»").arg(nameOf(row)));
        // The marker -1 is not an entered price, so it skips the check. The first refused value
        // ends the search, count before fee within a line.
        if (r.isEmpty() && row.fee != -1)
            r = AmountField::valueRefusal(row.fee, QStringLiteral("فی «%1»").arg(nameOf(row)));
        if (!r.isEmpty())
            return r;
    }
    return {};
}

QString save(const QString &key, const QList<ListStruct> &rows)
{
    const Key k = parseKey(key);
    if (k.id <= 0)
        return {};
    // The check runs over all rows before the update, so one refused value leaves the stored
    // formula untouched. The rows are then encoded exactly as given; dropping empty ones is the
    // work of result().
    if (QString r = refusal(rows); !r.isEmpty())
        return r;
    const QString idColumn = k.table == SKU::TABLE ? SKU::ID : Product::ID;
    DB::update(k.table, {{kFormula, ListStruct::encode4Production(rows)}}, {{idColumn, k.id}}, true);
    return {};
}

// A line with both a product and a service counts as a product, in keeping with the order used by
// unitPrice and nameOf.
bool isService(const ListStruct &row) { return row.product_id <= 0 && row.sku_id <= 0 && row.service_id > 0; }

QString nameOf(const ListStruct &row)
{
    if (row.sku_id > 0)
        return SKU::getName(row.sku_id);
    if (row.product_id > 0)
        return Product::getName(row.product_id);
    if (row.service_id > 0)
        return Service::getName(row.service_id);
    return {};
}

QString unitOf(const ListStruct &row)
{
    if (isService(row))
        return Service::getUnit(row.service_id, kDefaultUnit);
    // Units belong to the product, so a line that has only a sku_id finds its product first.
    const qint64 productId = row.product_id > 0 ? row.product_id : SKU::getProuctId(row.sku_id);
    return Product::getUnit(productId, kDefaultUnit);
}

} // namespace ProductionForm
