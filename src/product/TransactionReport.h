#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The movement rows of one product, variant, service or store in the current fiscal year:
// what the transaction report lists.
namespace TransactionReport {

enum class Kind { Product, Sku, Service, Store };

struct Entity
{
    Kind kind = Kind::Product;
    qint64 id = 0;
};

struct Row
{
    qint64 inOutId = 0;
    QString date; // the date part of the row's date and time
    double quantity = 0; // the larger of input and output
    QString unit;
    double price = 0;
    QString info;
};

// The entity that arguments keyed by "product_id", "sku_id", "service_id" or "store_id" name:
// exactly one of them above 0, the others 0 or absent, and no other argument holding a value
// (a user name, a person). Anything else names none.
std::optional<Entity> entityOf(const QVariantMap &args);

// The live rows of the entity in the current fiscal year, newest first, between the two
// dates (each may be empty; both ends included, compared on the date part). A store's rows
// are those that come into it and those moved out of it to another store.
QList<Row> rows(const Entity &entity, const QString &from = {}, const QString &to = {});

} // namespace TransactionReport
