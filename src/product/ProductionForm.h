#pragma once

#include "records/ListStruct.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the production formula screen reads and writes: a formula is a list of raw materials
// (products, variants) and services, each with a quantity and a unit price, kept as text in
// the `formula` column of the product or variant it makes.
namespace ProductionForm {

// The item a key names: "product7" → ("product", 7), "sku12" → ("sku", 12); anything else
// names no table and id 0.
struct Key
{
    QString table;
    qint64 id = 0;
};
Key parseKey(const QString &key);

// The row's unit price: its fee, or for -1 the item's current price (a variant's or a
// product's "sell_price", a service's "price"; 0 for a row without an item).
double unitPrice(const ListStruct &row);
// Σ unit price × quantity, in exact decimal arithmetic.
double total(const QList<ListStruct> &rows);
// The rows that carry a product or a service, in order: what "ادامه" hands back.
QList<ListStruct> result(const QList<ListStruct> &rows);

// New rows for the chosen keys, one per key and in order (a key chosen twice gives two
// rows), with quantity 1 and the item's sale price.
QList<ListStruct> linesForKeys(const QStringList &keys);
ListStruct serviceLine(qint64 serviceId);

// The rows copied from the stored formula of the item a key names: new lines carrying the
// variant, product, service, fee and quantity of each. An item without a formula gives no
// rows; a formula that does not read gives nullopt.
std::optional<QList<ListStruct>> copiedFrom(const QString &key);
// The stored formula of the item, decoded; a formula that does not read gives nullopt.
std::optional<QList<ListStruct>> storedFormula(const QString &key);

// Whether the user may not change the formula of the item the key names: "edit_product" of
// the product (of a variant's product).
bool saveDenied(const QString &key);
// What the save refuses of the rows, as their fields refuse it: a quantity or fee that is not a
// number or is negative (a fee of -1 is the item's own price, not a typed one), with the field's
// message naming the row's item. Empty when every row passes.
QString refusal(const QList<ListStruct> &rows);
// Writes the encoded rows into the item's `formula` as a user change, after refusal() passed:
// the refusal is returned and nothing written otherwise. A key that names no item writes
// nothing.
QString save(const QString &key, const QList<ListStruct> &rows);

// The texts of a row: its item's name, and the unit of its quantity ("عدد" when none).
QString nameOf(const ListStruct &row);
QString unitOf(const ListStruct &row);
bool isService(const ListStruct &row);

} // namespace ProductionForm
