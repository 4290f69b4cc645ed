// New variants joining the bulk editor's rows: read alone and put under their product, as a
// reload of every row would place them, without reading the other rows again.
#include "bulk/ActivityBulkEditState.h"

#include "core/Test.h"
#include "core/JsonText.h"
#include "product/SKU.h"

namespace {

qint64 bulkEditNewRowsId(const BERowData &row, const QString &column)
{
    const QVariant v = row.value(column);
    return v.typeId() == QMetaType::LongLong ? v.toLongLong() : Test::tInt(row.text(column));
}

} // namespace

std::optional<int> _ActivityBulkEditState::_insertNewRows(const QStringList &keys)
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
    std::vector<BERowData> read =
        _select(QStringLiteral("SELECT * FROM sku WHERE remove = 0 AND sku_id IN (SELECT value FROM json_each(?))"),
                JsonText::idArray(ids));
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
        _rowByKey.insert(row->key(), row.get());
        _newKeys.insert(row->key());
        ++_editableCount;
    }
    _rows.insert(_rows.begin() + first, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    return first;
}
