// New variants joining the bulk editor's rows: read alone and put under their product, as a
// reload of every row would place them, without reading the other rows again.
#include "bulk/ActivityBulkEditState.h"

#include "bulk/BENewSku.h"

#include "core/Test.h"
#include "core/JsonText.h"
#include "db/DB.h"
#include "db/KeyValue.h"
#include "product/SKU.h"

#include <QtDebug>

namespace {

qint64 bulkEditNewRowsId(const BERowData &row, const QString &column)
{
    const QVariant v = row.value(column);
    return v.typeId() == QMetaType::LongLong ? v.toLongLong() : Test::tInt(row.text(column));
}

// Where variants written in one go differ: their ids (the row's and the variant's), name,
// attributes and the times of their inserts.
const char *const kBulkEditNewRowsVarying[] = {
    "id", "sku_id", "name", "attributes", "insert_time_milli", "update_time_milli"};

const QString &bulkEditNewRowsSelect()
{
    static const QString sql =
        QStringLiteral("SELECT * FROM sku WHERE remove = 0 AND sku_id IN (SELECT value FROM json_each(?))");
    return sql;
}

// The first row read whole, the others made from it and their own varying columns; empty when
// that cannot be done (the first is gone, a column is missing, a read fails).
std::vector<BERowData> bulkEditNewRowsAlike(_ActivityBulkEditState &st, const QList<qint64> &ids)
{
    std::vector<BERowData> first = st._select(bulkEditNewRowsSelect(), JsonText::idArray(QList<qint64>{ids.first()}));
    if (first.size() != 1 || !first.front().columnSet())
        return {};
    const BERowData &base = first.front();
    std::vector<int> positions;
    QStringList names;
    for (const char *name : kBulkEditNewRowsVarying) {
        const QString column = QString::fromLatin1(name);
        const int at = base.columnSet()->indexOf(column);
        if (at < 0)
            return {};
        positions.push_back(at);
        names << column;
    }
    std::vector<BERowData> rows;
    try {
        SqlStatement q = DB::db().prepare(QStringLiteral("SELECT ") + names.join(u',')
                                          + QStringLiteral(" FROM sku WHERE remove = 0 AND sku_id IN "
                                                           "(SELECT value FROM json_each(?))"));
        q.bind(1, JsonText::idArray(ids));
        rows.reserve(size_t(ids.size()));
        while (q.step())
            rows.push_back(base.alike(q, positions));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BulkEdit query error: ") + QString::fromUtf8(e.what());
        return {};
    }
    return rows;
}

} // namespace

std::optional<int> _ActivityBulkEditState::_insertNewRows(const QStringList &keys, bool writtenAlike)
{
    // Only variants new to the grid, of one product.
    QList<qint64> ids;
    for (const QString &key : keys) {
        if (!key.startsWith(QLatin1String("sku")) || _rowByKey.contains(key))
            return std::nullopt;
        const qint64 id = Test::tInt(key.mid(3));
        if (id <= 0)
            return std::nullopt;
        ids << id;
    }
    if (ids.isEmpty())
        return std::nullopt;
    std::vector<BERowData> read;
    if (writtenAlike)
        read = bulkEditNewRowsAlike(*this, ids);
    if (read.empty())
        read = _select(bulkEditNewRowsSelect(), JsonText::idArray(ids));
    QHash<qint64, qsizetype> at;
    for (size_t i = 0; i < read.size(); ++i)
        at.insert(bulkEditNewRowsId(read[i], SKU::ID), qsizetype(i));
    qint64 productId = 0;
    std::vector<std::unique_ptr<BERow>> made;
    for (const qint64 id : std::as_const(ids)) {
        const auto found = at.constFind(id);
        if (found == at.constEnd())
            continue; // removed meanwhile: a reload would leave it out too
        BERowData &data = read[size_t(*found)];
        auto row = std::make_unique<BERow>();
        row->kind = QStringLiteral("sku");
        row->id = id;
        row->productId = bulkEditNewRowsId(data, SKU::PRODUCT_ID);
        row->isSku = true;
        row->isNew = true;
        row->name = data.text(QStringLiteral("name"));
        row->data = std::move(data);
        if (productId != 0 && row->productId != productId)
            return std::nullopt;
        productId = row->productId;
        made.push_back(std::move(row));
    }
    if (made.empty())
        return std::nullopt;

    // The product's rows stand together: the new ones go after the last of them. A product
    // with no row yet (variant mode before its first variant) gets them at the end.
    int last = -1;
    for (int i = int(_rows.size()) - 1; i >= 0; --i)
        if (_rows[size_t(i)]->productId == productId) {
            last = i;
            break;
        }
    if (last < 0 && !variantMode)
        return std::nullopt;
    const int first = last < 0 ? int(_rows.size()) : last + 1;

    // The product's own row is now advanced: its data read again, as the reload would.
    for (const auto &row : _rows) {
        if (row->productId != productId || row->isSku)
            continue;
        row->isAdvanced = true;
        if (row->isHeader)
            continue;
        std::vector<BERowData> product = _select(
            QStringLiteral("SELECT * FROM product WHERE remove = 0 AND product_id IN (SELECT value FROM json_each(?))"),
            JsonText::idArray(QList<qint64>{productId}));
        if (!product.empty())
            row->data = std::move(product.front());
    }

    for (auto &row : made) {
        const QString key = row->key();
        _rowByKey.insert(key, row.get());
        _newKeys.insert(key);
        ++_editableCount;
    }
    _rows.insert(_rows.begin() + first, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    return first;
}

void _ActivityBulkEditState::_readValueNamesOf(qint64 productId)
{
    const QList<qint64> attributes = BENewSku::_variablesOf(productId);
    if (attributes.isEmpty())
        return;
    try {
        SqlStatement q = DB::db().prepare(QStringLiteral(
            "SELECT sku_value_id, name FROM sku_value WHERE sku_attribute_id IN (SELECT value FROM json_each(?))"));
        q.bind(1, JsonText::idArray(attributes));
        // As SKU_Value::getName reads one: the first row of an id, a real number in its text form.
        while (q.step())
            if (!_valueNameCache.contains(q.int64(0)))
                _valueNameCache.insert(
                    q.int64(0), q.columnType(1) == 2 /* SQLITE_FLOAT */ ? KeyValue::doubleText(q.real(1)) : q.text(1));
    } catch (const std::exception &e) {
        // The names are then read one by one as the rows show them.
        qDebug().noquote() << QStringLiteral("BulkEdit query error: ") + QString::fromUtf8(e.what());
    }
}
