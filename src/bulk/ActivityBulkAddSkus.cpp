// The advanced products of the bulk product entry: a product row with its variant rows under it.
#include "bulk/ActivityBulkAddState.h"

#include "core/grid/BPPickers.h"

#include <QPointer>

#include <algorithm>

namespace {

QString baSkusLimitNotice()
{
    return QStringLiteral("تعداد ردیف‌ها به سقف مجاز رسیده است.");
}

} // namespace

// Builds the row without putting it in the grid; the caller inserts it and clears m_byKey. The
// parent is linked by id and not by pointer, so the link survives a draft or an undo.
std::unique_ptr<BARow> _ActivityBulkAddState::_makeSkuRow(const BARow &parent, const QString &attributes,
                                                          const QString &nameSuffix)
{
    // No defaults: a variant has its product's unit, tax, group and tags, and nothing else of
    // the defaults unless the user gives it.
    auto row = std::make_unique<BARow>();
    row->id = _newId(true);
    row->isSku = true;
    row->parentId = parent.id;
    if (!attributes.trimmed().isEmpty())
        if (const std::optional<BAColumn> c = BAColumns::byKey(QStringLiteral("attributes")))
            _set(*row, *c, attributes);
    // A product named Shirt with the suffix Red gives Shirt Red. Without a product name the suffix
    // stands alone, and with neither the name cell is not written.
    QString name = _raw(parent, _nameColumn).trimmed();
    if (!nameSuffix.trimmed().isEmpty())
        name = name.isEmpty() ? nameSuffix : name + QLatin1Char(' ') + nameSuffix;
    if (!name.isEmpty())
        _set(*row, _nameColumn, name);
    return row;
}

// Gives the place after which a new variant goes. It walks over the rows directly below, so a
// product's variants must stay next to it: a product at 3 with variants at 4 and 5 gives 5. A row
// that is not in the grid gives the last index, so the insert lands at the end.
int _ActivityBulkAddState::_lastIndexOfGroup(const BARow &row) const
{
    int i = indexOf(&row);
    if (i < 0)
        return rowCount() - 1;
    while (i + 1 < rowCount() && _rows[size_t(i) + 1]->isSku && _rows[size_t(i) + 1]->parentId == row.id)
        ++i;
    return i;
}

// Asks for the variables if the product has none, then for the combinations, and passes those to
// _insertSkus. The dialogs answer through callbacks, so the row is held by key and the page by
// QPointer: either may be gone by then, and a kept reference would dangle.
void _ActivityBulkAddState::_generateSkus(BARow &row)
{
    QPointer<_ActivityBulkAddState> self(this);
    const QString key = row.key();
    const auto ask = [self, key] {
        BARow *r = self ? self->rowByKey(key) : nullptr;
        if (!r || !self->m_skuDialogs.generate)
            return;
        // Existing variants may be skipped as identical, so they count on top of the room left.
        const qint64 room = std::max(0, kMaxRows - self->rowCount());
        // With room for 10 more rows and 4 variants present, up to 14 combinations may be chosen,
        // as 4 of them may be skipped.
        const qint64 limit = room + qint64(self->_skusOf(*r).size());
        self->m_skuDialogs.generate(r->variables, limit, [self, key](const std::optional<QList<BASkuCombo>> &combos) {
            if (!self || !self->skuShown() || !combos || combos->isEmpty())
                return;
            if (BARow *r = self->rowByKey(key))
                self->_insertSkus(*r, *combos);
        });
    };
    if (!row.variables.trimmed().isEmpty()) {
        ask();
        return;
    }
    if (!m_skuDialogs.pickVariables)
        return;
    m_skuDialogs.pickVariables(row.variables, [self, key, ask](const std::optional<QString> &variables) {
        if (!self || !self->skuShown() || !variables)
            return;
        BARow *r = self->rowByKey(key);
        if (!r)
            return;
        r->variables = *variables;
        ask();
    });
}

// Adds the combinations the product does not have yet, as one undo step, and returns how many were
// made.
int _ActivityBulkAddState::_insertSkus(BARow &row, const QList<BASkuCombo> &combos)
{
    _pushUndo();
    // Holds back the typing reactions, so that writing many names does not set off a draft, a
    // recheck and a count for each of them.
    _filling = true;
    row.advanced = true;
    // Attributes are compared as stored text, against the variants that were there before this
    // run.
    QSet<QString> existing;
    const std::optional<BAColumn> attributes = BAColumns::byKey(QStringLiteral("attributes"));
    for (const BARow *sku : _skusOf(row))
        existing.insert(attributes ? _raw(*sku, *attributes) : QString());
    // The new variants go after the last existing one, and at moves on with each insert, so they
    // keep the order of the combinations.
    int at = _lastIndexOfGroup(row) + 1;
    int made = 0;
    for (const BASkuCombo &combo : combos) {
        // The limit is tested before each insert: a list that does not fit is cut short, and the
        // notice gives the number really made.
        if (rowCount() >= kMaxRows)
            break;
        if (existing.contains(combo.attributes))
            continue;
        std::unique_ptr<BARow> sku = _makeSkuRow(row, combo.attributes, combo.label);
        _usedIds.insert(sku->id);
        _rows.insert(_rows.begin() + at, std::move(sku));
        ++at;
        ++made;
    }
    _filling = false;
    m_byKey.clear();
    // The names were written with the typing reactions held back, so the count is made again.
    recountAll();
    markVisibleStale();
    _scheduleDraft();
    emit notice(QString::number(made) + QStringLiteral(" تنوع اضافه شد"));
    return made;
}

// Adds one variant that takes its name from the product and has no attributes, for the user to
// fill in.
void _ActivityBulkAddState::_addSku(BARow &row)
{
    if (rowCount() >= kMaxRows) {
        emit notice(baSkusLimitNotice());
        return;
    }
    row.advanced = true;
    std::unique_ptr<BARow> sku = _makeSkuRow(row);
    BARow *made = sku.get();
    _rows.insert(_rows.begin() + (_lastIndexOfGroup(row) + 1), std::move(sku));
    m_byKey.clear();
    noteName(*made);
    markVisibleStale();
    _recount();
    _scheduleDraft();
}

// Turns a product into an advanced one after its variables are picked. While the page lives, done
// runs whether or not a choice was made, and it runs before the variants are made.
void _ActivityBulkAddState::_makeAdvanced(BARow &row, std::function<void()> done)
{
    if (row.isSku || !m_skuDialogs.pickVariables) {
        if (done)
            done();
        return;
    }
    QPointer<_ActivityBulkAddState> self(this);
    const QString key = row.key();
    m_skuDialogs.pickVariables(row.variables, [self, key, done](const std::optional<QString> &variables) {
        if (!self)
            return;
        BARow *r = self->rowByKey(key);
        const bool chosen = variables && r && self->skuShown();
        if (chosen) {
            self->_pushUndo();
            r->advanced = true;
            r->variables = *variables;
            // These cells are locked on an advanced product by _lockReason, so a value left in
            // them could no longer be edited by the user.
            for (const BAColumn &c : self->_allColumns())
                if (!c.onAdvancedProduct())
                    self->_set(*r, c, QString());
            self->markVisibleStale();
            self->_scheduleDraft();
        }
        if (done)
            done();
        // done is the caller's code and may have removed the row or the page, so both are checked
        // again before r is used.
        if (!chosen || !self || !self->rowByKey(key))
            return;
        // Variables that can be read lead to the choice of combinations; otherwise a single
        // variant is added, so the product has one to fill in.
        if (!BPPickers::parse(r->variables).isEmpty())
            self->_generateSkus(*r);
        else
            self->_addSku(*r);
    });
}

// Removes the variants for good, apart from undo. Their data and selection go first, since _skusOf
// cannot find them after the erase.
void _ActivityBulkAddState::_makeSimple(BARow &row)
{
    _pushUndo();
    for (BARow *sku : _skusOf(row)) {
        _dropRowData(*sku);
        _selected.remove(sku->key());
    }
    const qint64 parent = row.id;
    std::erase_if(_rows, [parent](const std::unique_ptr<BARow> &r) { return r->isSku && r->parentId == parent; });
    m_byKey.clear();
    row.advanced = false;
    row.variables.clear();
    markVisibleStale();
    _recount();
    _scheduleDraft();
}

// Changes the stored variables and nothing else: existing variants stay as they are, and the new
// list serves the next _generateSkus.
void _ActivityBulkAddState::_editVariables(BARow &row)
{
    if (!m_skuDialogs.pickVariables)
        return;
    QPointer<_ActivityBulkAddState> self(this);
    const QString key = row.key();
    m_skuDialogs.pickVariables(row.variables, [self, key](const std::optional<QString> &variables) {
        if (!self || !self->skuShown() || !variables)
            return;
        if (BARow *r = self->rowByKey(key)) {
            r->variables = *variables;
            self->_scheduleDraft();
        }
    });
}

// The copy starts with the product's name, which the source variant's own name replaces if it has
// one. The variant code and the barcode are not carried over.
void _ActivityBulkAddState::_duplicateSku(BARow &row)
{
    const BARow *parent = _parentOf(row);
    if (!parent)
        return;
    if (rowCount() >= kMaxRows) {
        emit notice(baSkusLimitNotice());
        return;
    }
    _pushUndo();
    std::unique_ptr<BARow> copy = _makeSkuRow(*parent);
    for (const BAColumn &c : _allColumns()) {
        if (!c.onSku || c.key == QLatin1String("sku_code") || c.key == QLatin1String("bar_code"))
            continue;
        const QString text = _raw(row, c);
        if (!text.trimmed().isEmpty())
            _set(*copy, c, text);
    }
    BARow *made = copy.get();
    _rows.insert(_rows.begin() + (indexOf(&row) + 1), std::move(copy));
    m_byKey.clear();
    noteName(*made);
    markVisibleStale();
    _recount();
    _scheduleDraft();
}

// The row is appended first because the picker works on a row of the grid. If no choice is made,
// the callback takes it out again.
void _ActivityBulkAddState::_newAdvancedRow()
{
    if (rowCount() >= kMaxRows) {
        emit notice(baSkusLimitNotice());
        return;
    }
    appendRow(_makeRow(true));
    markVisibleStale();
    QPointer<_ActivityBulkAddState> self(this);
    const QString key = _rows.back()->key();
    _makeAdvanced(*_rows.back(), [self, key] {
        BARow *r = self ? self->rowByKey(key) : nullptr;
        // The row stays if it became advanced or was filled in the meantime, so nothing the user
        // typed is lost.
        if (!r || !self->skuShown() || r->advanced || self->_isRowFilled(*r))
            return;
        self->_dropRowData(*r);
        std::erase_if(self->_rows, [r](const std::unique_ptr<BARow> &x) { return x.get() == r; });
        self->m_byKey.clear();
        self->markVisibleStale();
    });
}
