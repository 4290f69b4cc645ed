/*
 * Turns keys such as "sku734211" into grouped product and variant rows, and works out for each
 * cell its stored value, whether it is locked and what change its entry would make. start() loads
 * the rows; entries sit in a cell store under "row|column" keys, apart from the rows' data.
 * _pending joins the two, and _touch (one cell) and _recountAll (the whole grid) keep the set of
 * changed cells and its count in step with it. Texts for display go through caches that depend on
 * each other and are emptied together by _clearValueCaches.
 */
#include "bulk/ActivityBulkEditState.h"

#include "account/Access.h"
#include "core/Login.h"

#include "bulk/BEKeyValue.h"
#include "bulk/BulkEditPickers.h"
#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/Test.h"
#include "core/grid/BulkNumPadTools.h"
#include "db/JsonDetails.h"
#include "db/DB.h"
#include "db/Tables.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "product/SKU_Value.h"

#include <QtDebug>

#include <sqlite3.h>

#include <exception>

void BEObservableInt::setValue(int value)
{
    // Setting the same number again emits nothing, so callers may set the count after each step
    // without waking the listeners.
    if (value == m_value)
        return;
    // Stored before the signal, so a slot that reads the value back gets the new one.
    m_value = value;
    emit changed(value);
}

// Cuts at the first bar: "sku5|price" gives "sku5" and "price", while "|price", "sku5|" and a key
// without a bar give false and leave both views untouched. The views point into cellKey's own
// text, so they must not outlive it.
bool BECellEntries::split(const QString &cellKey, QStringView *row, QStringView *column) const
{
    const qsizetype bar = cellKey.indexOf(u'|');
    if (bar <= 0 || bar == cellKey.size() - 1)
        return false;
    *row = QStringView(cellKey).left(bar);
    *column = QStringView(cellKey).mid(bar + 1);
    return true;
}

std::optional<QString> BECellEntries::value(const QString &cellKey) const
{
    QStringView row, column;
    if (!split(cellKey, &row, &column))
        return std::nullopt;
    // Looked up with find, not intern, so that reading a cell that has no entry does not add its
    // row or column to the store.
    const int r = m_store->findRow(row.toString());
    const int c = m_store->findColumn(column.toString());
    if (r < 0 || c < 0)
        return std::nullopt;
    return m_store->value(r, c, m_kind);
}

bool BECellEntries::set(const QString &cellKey, const std::optional<QString> &value)
{
    QStringView row, column;
    if (!split(cellKey, &row, &column))
        return false;
    // Removing an entry that is not there stops before the intern calls below, which would
    // otherwise give ids to a row and a column that hold nothing. A false here tells the caller
    // that nothing changed.
    if (!value && !contains(cellKey))
        return false;
    const int r = m_store->internRow(row.toString());
    const int c = m_store->internColumn(column.toString());
    return m_store->set(r, c, m_kind, value);
}

namespace {

// The id of a key's rest ("734211" of "sku734211") as Test::tInt reads it; plain digits, which
// every key the program makes has, are read without building a text.
qint64 bulkEditKeyId(QStringView rest)
{
    // The length limit also keeps id * 10 far inside qint64, so the loop cannot overflow.
    if (!rest.isEmpty() && rest.size() <= 15) { // a double holds every such number exactly
        qint64 id = 0;
        bool digits = true;
        for (const QChar ch : rest) {
            if (ch < u'0' || ch > u'9') {
                digits = false;
                break;
            }
            id = id * 10 + (ch.unicode() - u'0');
        }
        if (digits)
            return id;
    }
    // Reached by an empty rest, by one longer than 15 characters and by one with anything but
    // plain digits, such as a sign or a blank.
    return Test::tInt(rest.toString());
}

// A row's id column as Test::tInt reads it; stored ids are integers.
qint64 bulkEditRowId(const BERowData &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    return Test::tInt(row.text(column));
}

// Rows of one table by their id column; the first row read of an id is kept.
QHash<qint64, BERowData> bulkEditById(std::vector<BERowData> &&rows, const QString &idColumn)
{
    QHash<qint64, BERowData> out;
    out.reserve(qsizetype(rows.size()));
    for (BERowData &row : rows) {
        const qint64 id = bulkEditRowId(row, idColumn);
        if (!out.contains(id))
            out.insert(id, std::move(row));
    }
    return out;
}

} // namespace

_ActivityBulkEditState::_ActivityBulkEditState(QStringList keys, bool variantMode, qint64 productId,
                                               bool openSkuCreatorOnStart, QObject *parent)
    : QObject(parent), variantMode(variantMode), productId(productId), openSkuCreatorOnStart(openSkuCreatorOnStart),
      m_screenKeys(std::move(keys))
{
    _marks.setRecheck([this] { _revalidateNow(); });
    // Each recorded entry keeps its cell's change flag, so undo and redo set it back.
    _cells.setFlagSource([this](int row, int col) -> qint8 {
        // Three answers: 1 for a changed cell, 0 for an unchanged one in a chosen column, -1 when
        // the column is not chosen and its state is therefore unknown. _applyStepFlags takes a
        // negative flag as the sign to ask _pending again.
        if (_changed.contains(row, col))
            return 1;
        return _changed.isChosen(col) ? 0 : -1;
    });
}

_ActivityBulkEditState::~_ActivityBulkEditState() { dispose(); }

// The product's key comes first, then those of its variants that are not removed. An id of 0 or
// less gives an empty list; a query that fails is logged, and the keys gathered so far are still
// returned, at least the product's own.
QStringList _ActivityBulkEditState::productSkuKeys(qint64 productId)
{
    QStringList keys;
    if (productId <= 0)
        return keys;
    keys << QStringLiteral("product") + QString::number(productId);
    try {
        // By the order they were made, so the grid opens the same way each time.
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT sku_id FROM sku WHERE remove = 0 AND product_id = ? ORDER BY id"));
        st.bind(1, productId);
        while (st.step()) {
            const qint64 id = st.columnType(0) == SQLITE_INTEGER ? st.int64(0) : Test::tInt(st.text(0));
            if (id > 0)
                keys << QStringLiteral("sku") + QString::number(id);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("ActivityBulkEdit.openForProductSkus: ") + QString::fromUtf8(e.what());
    }
    return keys;
}

void _ActivityBulkEditState::start()
{
    _keys = m_screenKeys;
    if (variantMode && productId > 0)
        _productTitle = Product::getName(productId);
    _loadRows();
}

void _ActivityBulkEditState::dispose() { _marks.clear(); }

// Runs a statement whose one parameter is a JSON array of ids, which its json_each(?) opens into
// rows; the SQL text is thus the same for one id or thousands. No rows and a failed read look the
// same to the caller: both give an empty vector.
std::vector<BERowData> _ActivityBulkEditState::_select(const QString &statement, const QString &ids)
{
    std::vector<BERowData> rows;
    try {
        SqlStatement st = DB::db().prepare(statement);
        st.bind(1, ids);
        std::shared_ptr<const BERowColumns> columns;
        while (st.step()) {
            // The names are built once, at the first row, and that one set is shared by every row
            // of the result.
            if (!columns) {
                QStringList names;
                for (int i = 0; i < st.columnCount(); ++i)
                    names << st.columnName(i);
                columns = std::make_shared<const BERowColumns>(std::move(names));
            }
            rows.push_back(BERowData::read(st, columns));
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BulkEdit query error: ") + QString::fromUtf8(e.what());
        // Rows read before the failure are dropped too, so a caller does not take part of a result
        // for the whole.
        rows.clear();
    }
    return rows;
}

// Rebuilds _rows from _keys in numbered steps: parse, read, group, add headers, set flags,
// flatten, index. The entries, the set of changed cells and the text caches are not touched here.
void _ActivityBulkEditState::_loadRows()
{
    _rows.clear();
    // The index holds plain pointers to the rows just freed, so it has to be emptied along with
    // them.
    _rowByKey.clear();

    // 1. The ids of the keys, in key order.
    struct Key
    {
        bool sku;
        qint64 id;
    };
    std::vector<Key> parsed;
    parsed.reserve(size_t(_keys.size()));
    std::vector<qint64> productIds, skuIds;
    const QLatin1StringView skuPrefix("sku"), productPrefix("product");
    for (const QString &raw : _keys) {
        const QString key = raw.trimmed();
        // A key with neither prefix keeps id 0 and is skipped below, as is one whose rest reads as
        // 0 or less.
        Key k{false, 0};
        if (key.startsWith(skuPrefix))
            k = {true, bulkEditKeyId(QStringView(key).mid(skuPrefix.size()))};
        else if (key.startsWith(productPrefix))
            k = {false, bulkEditKeyId(QStringView(key).mid(productPrefix.size()))};
        if (k.id <= 0)
            continue;
        parsed.push_back(k);
        (k.sku ? skuIds : productIds).push_back(k.id);
    }

    // 2.–4. Picked products, picked variants, and the parents of variants picked without them
    // (removed ones too).
    QHash<qint64, BERowData> products, variants, parents;
    if (!productIds.empty())
        products = bulkEditById(_select(QStringLiteral("SELECT * FROM product WHERE remove = 0 AND product_id IN "
                                                       "(SELECT value FROM json_each(?))"),
                                        _ActivityBulkEditState::_idArray(productIds)),
                                Product::ID);
    if (!skuIds.empty())
        variants = bulkEditById(
            _select(QStringLiteral("SELECT * FROM sku WHERE remove = 0 AND sku_id IN (SELECT value FROM json_each(?))"),
                    _ActivityBulkEditState::_idArray(skuIds)),
            SKU::ID);
    std::vector<qint64> parentIds;
    {
        QSet<qint64> asked;
        for (const BERowData &v : std::as_const(variants)) {
            const qint64 parent = bulkEditRowId(v, SKU::PRODUCT_ID);
            // Variants that share a parent ask for it once. A parent already among the picked
            // products is left out, since its own row will head the group.
            if (parent >= 1 && !products.contains(parent) && !asked.contains(parent)) {
                asked.insert(parent);
                parentIds.push_back(parent);
            }
        }
    }
    if (!parentIds.empty())
        parents = bulkEditById(
            _select(QStringLiteral("SELECT * FROM product WHERE product_id IN (SELECT value FROM json_each(?))"),
                    _ActivityBulkEditState::_idArray(parentIds)),
            Product::ID);

    // 5. Groups by product in the order their first key comes; a key counts once.
    struct Group
    {
        qint64 productId;
        std::vector<std::unique_ptr<BERow>> rows;
        bool hasProductRow = false;
        bool hasVariant = false;
    };
    std::vector<Group> groups;
    // Holds positions, not pointers, because groups moves its elements when it grows. For the same
    // reason the reference groupFor returns is good only until the next call that adds a group.
    QHash<qint64, size_t> groupOf;
    auto groupFor = [&](qint64 id) -> Group & {
        auto it = groupOf.constFind(id);
        if (it != groupOf.constEnd())
            return groups[*it];
        groupOf.insert(id, groups.size());
        groups.push_back(Group{id, {}, false, false});
        return groups.back();
    };
    QSet<qint64> seenProducts, seenVariants;
    const QString nameColumn = QStringLiteral("name");
    for (const Key &k : parsed) {
        if (k.sku) {
            if (seenVariants.contains(k.id))
                continue;
            // Marked before the lookup, and needed for more than tidiness: the first use of a key
            // moves the data out of variants, so a repeat would find a row already emptied.
            seenVariants.insert(k.id);
            auto found = variants.find(k.id);
            if (found == variants.end())
                continue;
            auto row = std::make_unique<BERow>();
            row->kind = QStringLiteral("sku");
            row->id = k.id;
            row->productId = bulkEditRowId(*found, SKU::PRODUCT_ID);
            row->isSku = true;
            row->name = found->text(nameColumn);
            // The parent's id and the name are taken above, since found holds nothing to rely on
            // after this move.
            row->data = std::move(*found);
            Group &g = groupFor(row->productId);
            g.hasVariant = true;
            g.rows.push_back(std::move(row));
        } else {
            if (seenProducts.contains(k.id))
                continue;
            seenProducts.insert(k.id);
            auto found = products.find(k.id);
            if (found == products.end())
                continue;
            Group &g = groupFor(k.id);
            if (g.hasProductRow)
                continue;
            auto row = std::make_unique<BERow>();
            row->id = k.id;
            row->productId = k.id;
            row->name = found->text(nameColumn);
            row->data = std::move(*found);
            // The product goes to the front even when its key comes after its variants' keys. With
            // sku5 and sku6 of product 9, the keys sku5, sku6, product9 give product9, sku5, sku6,
            // and the group keeps the place sku5 gave it.
            g.rows.insert(g.rows.begin(), std::move(row));
            g.hasProductRow = true;
        }
    }

    // 6.–7. Headers above groups that begin with a variant; the advanced flags.
    const QString advancedColumn = QStringLiteral("is_advanced_product");
    for (Group &g : groups) {
        if (!g.rows.empty() && g.rows.front()->isSku) {
            auto header = std::make_unique<BERow>();
            header->id = g.productId;
            header->productId = g.productId;
            header->isHeader = true;
            // A picked product always heads its own group, so a header's product is one looked
            // up as a parent, or none.
            const auto parent = parents.constFind(g.productId);
            if (parent != parents.constEnd()) {
                header->name = parent->text(nameColumn);
                header->data = *parent;
            } else {
                // With no product row at all, the header gets just a name, asked for by id, and
                // its data stays empty.
                header->name = Tables::getStringValue(Product::TABLE, nameColumn, g.productId);
            }
            g.rows.insert(g.rows.begin(), std::move(header));
        }
        for (auto &row : g.rows) {
            if (row->isSku)
                continue;
            const QVariant advanced = row->data.value(advancedColumn);
            const qint64 flag = advanced.typeId() == QMetaType::LongLong ? advanced.toLongLong()
                                                                         : Test::tInt(row->data.text(advancedColumn));
            // One of three things makes a product advanced: the stored flag 1, being a header, or
            // having a variant loaded in its group. So picking product9 together with its sku5
            // locks on product9 the columns that onAdvancedProduct() refuses, even where the
            // stored flag is 0.
            row->isAdvanced = flag == 1 || row->isHeader || g.hasVariant;
        }
    }
    // An employee sees the buy prices only of the products the right grants: one look a product.
    if (Login::isLogAsMarketer() && Access::getValue(QStringLiteral("view_buy_price")) < 2)
        for (Group &g : groups) {
            // Asked once for the group and copied to its rows, where _lockReason uses it to lock
            // buy_price and buy_price_sub.
            const bool hidden = Access::isDeny(QStringLiteral("view_buy_price"), g.productId);
            for (auto &row : g.rows)
                row->buyPriceHidden = hidden;
        }

    // 8. The rows in group order; variant mode shows only the variants.
    size_t total = 0;
    for (const Group &g : groups)
        total += g.rows.size();
    _rows.reserve(total);
    for (Group &g : groups) {
        for (auto &row : g.rows) {
            // Product and header rows are not moved over in this mode; they are freed with groups
            // when the method ends.
            if (variantMode && !row->isSku)
                continue;
            _rows.push_back(std::move(row));
        }
    }

    // 9. The index, the count and the grid's rows to make again.
    _rowByKey.reserve(qsizetype(_rows.size()));
    _editableCount = 0;
    for (const auto &row : _rows) {
        // These pointers stay good while _rows grows or shifts, as when _insertNewRows puts rows
        // in the middle, because each row is held by its own unique_ptr. They end with the row
        // itself.
        _rowByKey.insert(row->key(), row.get());
        // _newKeys is filled by _insertNewRows, so a variant added in this editor is still marked
        // as new after a full reload.
        row->isNew = row->isSku && _newKeys.contains(row->key());
        if (!row->isHeader)
            ++_editableCount;
    }
    _visible.clear();
    _visibleStale = true;
}

bool _ActivityBulkEditState::_hasProductRows() const
{
    for (const auto &row : _rows)
        if (!row->isSku && !row->isHeader)
            return true;
    return false;
}

bool _ActivityBulkEditState::_hasSkuRows() const
{
    // True even before the first variant exists, so variant mode counts as having variants while
    // its grid is empty.
    if (variantMode)
        return true;
    for (const auto &row : _rows)
        if (row->isSku)
            return true;
    return false;
}

// Gives the stored value in the same form an entry or a pick has, so that _pending can compare the
// two as text. A change of form here would make untouched cells look changed.
QString _ActivityBulkEditState::_currentRaw(const BERow &row, const BEColumn &column)
{
    const auto orZero = [&](const QString &key) {
        const QString t = row.data.text(key);
        return t.isEmpty() ? QStringLiteral("0") : t;
    };
    // Both ids go into one text with a bar between them, an empty one as 0: main_group 3 with an
    // empty sub_group gives "3|0".
    if (column.type == BEType::group)
        return QString::number(Test::tInt(orZero(QStringLiteral("main_group")))) + u'|'
               + QString::number(Test::tInt(orZero(QStringLiteral("sub_group"))));
    if (column.key == QLatin1String("qty")) {
        // The count is not a column of its own but a member of the JSON text in details.
        const JsonDetails::Map details = JsonDetails::read(row.data.text(QStringLiteral("details")));
        // The stored number's own text, so a long count keeps every digit.
        const QString text = JsonDetails::extract<QString>(details, QStringLiteral("qty"), QString()).trimmed();
        if (const auto exact = Decimal::fromText(QStringView(text)))
            return BulkNumPadTools::norm(*exact);
        // Used when the text does not parse as a decimal; a missing count then becomes 0.
        return BulkNumPadTools::norm(JsonDetails::extract<double>(details, QStringLiteral("qty"), 0.0));
    }
    // Whatever does not read as 1, an empty field included, becomes "0", so the result is one of
    // two texts.
    if (column.type == BEType::boolean)
        return Test::tInt(orZero(column.key)) == 1 ? QStringLiteral("1") : QStringLiteral("0");
    return row.data.text(column.key);
}

// The first reason that fits is returned, and no value means the cell may be edited. _pending asks
// here too, so an entry in a locked cell is kept in the store but does not count as a change.
std::optional<QString> _ActivityBulkEditState::_lockReason(const BERow &row, const BEColumn &column)
{
    static const QString advanced = QStringLiteral(
        "این کالا پیشرفته است؛ این فیلد فقط برای تنوع‌ها ثبت می‌شود.");
    if (row.isHeader)
        return advanced;
    if (row.isSku && column.inheritedBySku())
        return QStringLiteral(
            "این فیلد از کالای اصلی به ارث می‌رسد و در تنوع قابل ویرایش نیست.");
    // Applies to the product's own row; its variants pass this test and stay editable in these
    // columns.
    if (!row.isSku && row.isAdvanced && !column.onAdvancedProduct())
        return advanced;
    if (_isDisabled(row, column))
        return QStringLiteral("ضریب واحد فرعی این کالا صفر است");
    if (row.buyPriceHidden
        && (column.key == QLatin1String("buy_price") || column.key == QLatin1String("buy_price_sub")))
        return QStringLiteral("دسترسی به قیمت خرید این کالا را ندارید.");
    return std::nullopt;
}

// Concerns columns that need a sub unit: they are disabled while the row's zarib is 0, and an
// empty zarib counts as 0. A header gives false because _lockReason has already locked it before
// asking.
bool _ActivityBulkEditState::_isDisabled(const BERow &row, const BEColumn &column)
{
    if (!column.needsSubUnit || row.isHeader)
        return false;
    const QString zarib = row.data.text(QStringLiteral("zarib"));
    return Test::tDouble(zarib.isEmpty() ? QStringLiteral("0") : zarib) == 0;
}

bool _ActivityBulkEditState::_sameValue(BEType type, const QString &picked, const QString &current)
{
    // The pickers write their own form ("#3#7#", compact JSON); the stored text may be another
    // form of the same choice ("3#7#", JSON with blanks), which is no change.
    if (type == BEType::tags)
        return BulkEditPickers::tagIds(picked) == BulkEditPickers::tagIds(current);
    if (type == BEType::attributes)
        return BulkEditPickers::decodeAttrs(picked) == BulkEditPickers::decodeAttrs(current);
    return picked == current;
}

// The one place that decides whether a cell is changed. No value means nothing to write, while an
// empty string is a real change that empties the field; callers must keep the two apart.
std::optional<QString> _ActivityBulkEditState::_pending(const BERow &row, const BEColumn &column) const
{
    if (row.isHeader || !BEColumns::applies(column, row) || _lockReason(row, column))
        return std::nullopt;
    const QString key = _ck(row, column);
    const QString current = _currentRaw(row, column);
    if (column.isTextInput()) {
        const QString input = _inputs.value(key).value_or(QString()).trimmed();
        // A blank entry leaves the stored value as it is, which is why emptying a field needs the
        // backslash below.
        if (input.isEmpty())
            return std::nullopt;
        if (input == QLatin1String("\\"))
            return current.isEmpty() ? std::nullopt : std::optional<QString>(QString());
        if (column.type == BEType::number || column.type == BEType::price) {
            // Exactly, on the stored text: a 20-digit value keeps every digit. An empty stored
            // number counts as 0.
            const Decimal stored = Test::tDecimal(current);
            // The stored number is handed to eval because an entry is worked out against it. Both
            // sides then go through norm, so the same number written in two ways is no change; an
            // entry that comes to 0 over an empty stored number is none either.
            const QString result = BulkNumPadTools::norm(BulkNumPadTools::eval(input, stored));
            if (result == BulkNumPadTools::norm(stored))
                return std::nullopt;
            return result;
        }
        // The entry was trimmed above but the stored text was not, so stored text with blanks at
        // its ends differs from the same words typed again.
        if (input == current)
            return std::nullopt;
        return input;
    }
    const std::optional<QString> picked = _picked.value(key);
    // What matters is whether a pick exists, not whether it is empty: picking nothing over a
    // stored choice is a change to an empty value.
    if (!picked || _sameValue(column.type, *picked, current))
        return std::nullopt;
    return picked;
}

// Asks _pending for every row and column anew and does not rely on _changed. The result follows
// the order of rows, then columns, and points at the rows, so it must be used before they are
// loaded again.
QList<_Change> _ActivityBulkEditState::_changes() const
{
    QList<_Change> out;
    for (const auto &row : _rows)
        for (const BEColumn &column : _cols)
            if (const auto v = _pending(*row, column))
                out.append(_Change{row.get(), column, _currentRaw(*row, column), *v});
    return out;
}

void _ActivityBulkEditState::_touch(const QString &cellKey, const BERow &row, const BEColumn &column)
{
    // Comes before the early return because a value can change while the cell's state does not:
    // over a stored 3, going from 5 to 7 leaves the cell changed, yet the new value still has to
    // be checked.
    _scheduleRevalidate();
    const bool changed = _pending(row, column).has_value();
    if (changed == _changed.contains(cellKey))
        return;
    if (changed)
        _changed.insert(cellKey);
    else
        _changed.remove(cellKey);
    _changeCount.setValue(int(_changed.size()));
}

// Builds the set of changed cells from nothing, for when the chosen columns or the rows are no
// longer those it was counted with; _touch is enough for a single cell.
void _ActivityBulkEditState::_recountAll()
{
    _changed.clear();
    QList<int> chosenIds;
    for (const BEColumn &c : _cols)
        chosenIds << _cells.internColumn(c.key);
    _changed.setChosen(chosenIds);
    // Only cells with an entry can change: the store's entries are walked, not rows × columns.
    QHash<QString, int> chosen;
    for (int i = 0; i < _cols.size(); ++i)
        chosen.insert(_cols[i].key, i);
    // Remembers, by the store's column id, the position in _cols: -2 is not looked up yet, -1 is
    // not chosen. If the first entry met is in store column 4, the list grows to five places of -2
    // and just the last is filled in, so a key is looked up once per column and not once per
    // entry.
    QList<int> colOfStore;
    _cells.forEachEntry([&](int r, int c, GridCellStore::Kind, const QString &) {
        if (c >= colOfStore.size())
            colOfStore.resize(c + 1, -2);
        if (colOfStore[c] == -2)
            colOfStore[c] = chosen.value(_cells.columnKey(c), -1);
        if (colOfStore[c] < 0)
            return;
        const BERow *row = _rowByKey.value(_cells.rowKey(r));
        // An entry may belong to a row that is not loaded now; it stays in the store and is not
        // counted.
        if (!row)
            return;
        const BEColumn &column = _cols[colOfStore[c]];
        const QString key = _ck(*row, column);
        // A cell with entries of two kinds is visited for each, and the first test saves working
        // out a change already found.
        if (!_changed.contains(key) && _pending(*row, column))
            _changed.insert(key);
    });
    _changeCount.setValue(int(_changed.size()));
}

// The caches are emptied together because they are built from one another: a second line or an old
// value may contain a summary from _sumCache, which in turn holds names from _valueNameCache.
// Clearing one alone could bring an old name back.
void _ActivityBulkEditState::_clearValueCaches()
{
    _hintCache.clear();
    _oldCache.clear();
    _subTitleCache.clear();
    _sumCache.clear();
    _valueNameCache.clear();
    _visibleStale = true;
}

QString _ActivityBulkEditState::_display(const BEColumn &column, const QString &value)
{
    // Tested before the type, so an empty price shows a dash and not 0.
    if (value.trimmed().isEmpty())
        return QStringLiteral("—");
    switch (column.type) {
    case BEType::text:
        return value;
    case BEType::number:
    case BEType::price:
        return Formater::format(Test::tDecimal(value), Formater::currentStyle());
    case BEType::boolean:
        return value == QLatin1String("1") ? QStringLiteral("روشن") : QStringLiteral("خاموش");
    default: {
        const QString s = _sum(column.type, value);
        return s.isEmpty() ? QStringLiteral("—") : s;
    }
    }
}

QString _ActivityBulkEditState::_sum(BEType type, const QString &value)
{
    // The type is part of the key because the same text means different things by type; the
    // separator keeps the type's number from running into a value that begins with a digit.
    const QString key = QString::number(int(type)) + u'\x1f' + value;
    const auto it = _sumCache.constFind(key);
    if (it != _sumCache.constEnd())
        return *it;
    QString s;
    switch (type) {
    case BEType::group:
        s = BulkEditPickers::groupSummary(value);
        break;
    case BEType::tags:
        s = BulkEditPickers::tagsSummary(value);
        break;
    case BEType::keyValue:
        s = BEKeyValue::summary(value);
        break;
    case BEType::attributes: {
        // As BulkEditPickers::attrsSummary, each value's name read once: the variants of a
        // product repeat the same few values in many combinations.
        QStringList names;
        for (const auto &pair : BulkEditPickers::decodeAttrs(value)) {
            // The names may be there already, read for a whole product by _readValueNamesOf; one
            // that is missing is asked for here and kept, even when it is empty.
            auto name = _valueNameCache.constFind(pair.second);
            if (name == _valueNameCache.constEnd())
                name = _valueNameCache.insert(pair.second, SKU_Value::getName(pair.second));
            // A value without a name is left out, so no empty place stands between two separators.
            if (!name->isEmpty())
                names.append(*name);
        }
        s = names.join(QStringLiteral(" ، "));
        break;
    }
    default:
        break;
    }
    _sumCache.insert(key, s);
    return s;
}

// Shows the stored value, not the entry, so typing in the cell does not make the cached text
// wrong; new row data does, until _clearValueCaches runs.
QString _ActivityBulkEditState::_oldFor(const BERow &row, const BEColumn &column)
{
    const QString key = _ck(row, column);
    const auto it = _oldCache.constFind(key);
    if (it != _oldCache.constEnd())
        return *it;
    const QString shown = _display(column, _currentRaw(row, column));
    _oldCache.insert(key, shown);
    return shown;
}

_ActivityBulkEditState::OldLine _ActivityBulkEditState::_oldLine(const BERow &row, const BEColumn &column, bool show,
                                                                 bool suppressed)
{
    OldLine line;
    // Returns before _oldFor, so no text is formatted or cached for a line that will not be seen.
    if (suppressed || !_showOld || !show)
        return line;
    line.visible = true;
    line.text = _oldFor(row, column);
    line.alignment =
        (column.type == BEType::number || column.type == BEType::price) ? Qt::AlignHCenter : Qt::AlignRight;
    return line;
}
