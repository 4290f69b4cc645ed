/*
 * Works out which single entity a set of arguments names, and lists that entity's movement rows
 * from in_out. entityOf picks the entity or gives none; rows turns an entity into one query whose
 * condition depends on the kind. Each record found becomes display values, with the units looked
 * up outside the query. Only the fixed column list behind keys lives on between calls.
 */
#include "product/TransactionReport.h"

#include "core/Test.h"
#include "db/DB.h"
#include "product/Product.h"
#include "records/InOut.h"
#include "records/Service.h"

#include <QHash>

namespace TransactionReport {

namespace {

struct Key
{
    QString column;
    Kind kind;
};

const QList<Key> &keys()
{
    static const QList<Key> k{{InOut::PRODUCT_ID, Kind::Product},
                              {InOut::SKU_ID, Kind::Sku},
                              {InOut::SERVICE_ID, Kind::Service},
                              {InOut::STORE_ID, Kind::Store}};
    return k;
}

// An empty text and "0" count as unset, so such an argument under an unknown name does not stop
// entityOf from naming an entity.
bool holdsValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    const QString t = v.toString();
    return !t.isEmpty() && t != QLatin1String("0");
}

} // namespace

// {product_id: 5, sku_id: 0} gives product 5. {product_id: 5, sku_id: 7} gives none, because found
// is already set when the second id is reached.
std::optional<Entity> entityOf(const QVariantMap &args)
{
    std::optional<Entity> found;
    for (auto it = args.cbegin(); it != args.cend(); ++it) {
        const auto key = std::find_if(keys().cbegin(), keys().cend(), [&](const Key &k) { return k.column == it.key(); });
        if (key == keys().cend()) {
            if (holdsValue(it.value()))
                return std::nullopt;
            continue;
        }
        const qint64 id = it.value().toLongLong();
        if (id == 0)
            continue;
        if (id < 0 || found)
            return std::nullopt;
        found = Entity{key->kind, id};
    }
    return found;
}

QList<Row> rows(const Entity &entity, const QString &from, const QString &to)
{
    QString where;
    switch (entity.kind) {
    case Kind::Product: where = QStringLiteral("product_id = ?1"); break;
    case Kind::Sku: where = QStringLiteral("sku_id = ?1"); break;
    case Kind::Service: where = QStringLiteral("service_id = ?1"); break;
    case Kind::Store: where = QStringLiteral("(store_id = ?1 OR from_store_id = ?1)"); break;
    }
    // The numbered placeholders let a store's id, bound once, serve both store columns, and keep
    // the upper date at ?4 even when ?3 is left out.
    QString sql = QStringLiteral("SELECT in_out_id, date_time, input, output, price, info, is_sub, product_id FROM in_out WHERE ")
                  + where + QStringLiteral(" AND remove = 0 AND year = ?2");
    if (!from.isEmpty())
        sql += QStringLiteral(" AND substr(date_time, 1, 10) >= ?3");
    if (!to.isEmpty())
        sql += QStringLiteral(" AND substr(date_time, 1, 10) <= ?4");
    // Date texts order by their digits alone.
    sql += QStringLiteral(" ORDER BY replace(replace(replace(replace(date_time, '/', ''), ' ', ''), '-', ''), ':', '') DESC, id DESC");
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, entity.id);
    st.bind(2, DB::currentYear());
    // The dates are bound under the same conditions that added their placeholders; the two must
    // change together.
    if (!from.isEmpty())
        st.bind(3, from.left(10));
    if (!to.isEmpty())
        st.bind(4, to.left(10));

    const QString serviceUnit = entity.kind == Kind::Service ? Service::getUnit(entity.id, QString()) : QString();
    QHash<qint64, QPair<QString, QString>> productUnits; // product -> (unit, sub unit)
    QList<Row> out;
    while (st.step()) {
        Row r;
        r.inOutId = st.int64(0);
        r.date = st.text(1).left(10);
        r.quantity = std::max(Test::tDouble(st.text(2)), Test::tDouble(st.text(3)));
        r.price = Test::tDouble(st.text(4));
        r.info = st.text(5);
        if (entity.kind == Kind::Service) {
            r.unit = serviceUnit;
        } else if (entity.kind != Kind::Store) {
            const qint64 product = st.int64(7);
            // Units are looked up once per product, however many rows it has. Store rows skip this
            // and keep an empty unit.
            auto it = productUnits.find(product);
            if (it == productUnits.end())
                it = productUnits.insert(product, {Product::getUnit(product, QString()), Product::getSubUnit(product, QString())});
            r.unit = st.int64(6) == 1 ? it->second : it->first;
        }
        out.append(r);
    }
    return out;
}

} // namespace TransactionReport
