// The bulk product entry's selection, its selection bar (bulk apply and bulk delete) and the
// column tools, without their windows: the page asks the questions and hands the answers here.
#include "bulk/ActivityBulkAddState.h"

#include "bulk/BAText.h"
#include "bulk/BEClipboard.h"
#include "bulk/BECodes.h"
#include "core/Decimal.h"
#include "core/Test.h"
#include "core/grid/BulkNumPadTools.h"
#include "core/grid/GridTsv.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace {

bool baToolsIsCodeKey(const QString &key)
{
    return key == QLatin1String("product_code") || key == QLatin1String("sku_code") || key == QLatin1String("bar_code");
}

// The columns whose texts a code of this column must not repeat.
QStringList baToolsComparedKeys(const BAColumn &column)
{
    // Barcodes are compared among themselves, while product and variant codes share one set: a
    // product code A1 also rules out A1 as a variant code.
    if (column.key == QLatin1String("bar_code"))
        return {QStringLiteral("bar_code")};
    return {QStringLiteral("product_code"), QStringLiteral("sku_code")};
}

// A number typed into a dialog: digits made Latin, read exactly; unreadable text is 0.
Decimal baToolsNumber(const QString &text) { return Test::tDecimal(BulkNumPadTools::toEn(text)); }

} // namespace

// Setting a key to the state it already has sends no signal, so listeners hear of real changes
// alone.
void _ActivityBulkAddState::_setSelected(const QString &key, bool on)
{
    if (key.isEmpty() || _selected.contains(key) == on)
        return;
    if (on)
        _selected.insert(key);
    else
        _selected.remove(key);
    emit selectionChanged();
}

void _ActivityBulkAddState::_toggleSelected(const QString &key) { _setSelected(key, !_selected.contains(key)); }

// Equal sizes are checked first; then finding each row's key in the set proves that the two match.
// An empty grid answers false.
bool _ActivityBulkAddState::_allSelected() const
{
    if (_rows.empty() || _selected.size() != qsizetype(_rows.size()))
        return false;
    for (const auto &r : _rows)
        if (!_selected.contains(r->key()))
            return false;
    return true;
}

// Decides by size alone: a partial selection is completed, a full one is emptied.
void _ActivityBulkAddState::_toggleSelectAll()
{
    const bool clear = _selected.size() == qsizetype(_rows.size());
    _selected.clear();
    if (!clear)
        for (const auto &r : _rows)
            _selected.insert(r->key());
    emit selectionChanged();
}

void _ActivityBulkAddState::_clearSelection()
{
    if (_selected.isEmpty())
        return;
    _selected.clear();
    emit selectionChanged();
}

// Returns -1 when nothing was tried (no selection, or no value in the bar), otherwise the number
// of cells written, which can be 0 if all of them were closed. Two values on three open rows count
// as 6.
int _ActivityBulkAddState::_applyBulk()
{
    if (_selected.isEmpty())
        return -1;
    QList<std::pair<BAColumn, QString>> values;
    for (const BAColumn &c : _columns) {
        const QString text = _raw(_bulkRow, c);
        if (!text.trimmed().isEmpty())
            values.append({c, text});
    }
    if (values.isEmpty()) {
        emit notice(QStringLiteral("موردی برای اعمال وجود ندارد."));
        return -1;
    }
    _pushUndo();
    int count = 0;
    for (const auto &r : _rows) {
        if (!_selected.contains(r->key()))
            continue;
        // Each column is tested against the row as this apply's earlier columns left it.
        for (const auto &[column, text] : std::as_const(values)) {
            // If the bar holds both a zarib and a qty, and a product row has neither, the first
            // one in column order is written and _lockReason then closes the other cell, so it is
            // neither written nor counted.
            if (!_cellOpen(*r, column))
                continue;
            _set(*r, column, text);
            ++count;
        }
    }
    // The bar is emptied once its values, copied beforehand, are in the rows, so a second apply
    // does not repeat them.
    for (const BAColumn &c : _columns)
        _set(_bulkRow, c, QString());
    _editing.clear();
    markVisibleStale();
    _recount();
    _scheduleDraft();
    emit notice(BAText::bulkDone(count));
    return count;
}

// Works in two passes: first collects the rows, then drops their data and erases them, since
// _skusOf needs the grid whole.
void _ActivityBulkAddState::_deleteSelected()
{
    if (_selected.isEmpty())
        return;
    _pushUndo();
    QList<BARow *> taken;
    QSet<const BARow *> seen;
    for (const auto &r : _rows) {
        if (!_selected.contains(r->key()) || seen.contains(r.get()))
            continue;
        taken.append(r.get());
        seen.insert(r.get());
        // A product takes its variants with it even if they are not selected. The seen set keeps a
        // variant that is selected as well from being taken twice.
        if (!r->isSku)
            for (BARow *sku : _skusOf(*r))
                if (!seen.contains(sku)) {
                    taken.append(sku);
                    seen.insert(sku);
                }
    }
    // Cell marks are found by row key, so they must go before the rows do. The bar at the end of
    // the prefix keeps r12 from matching the cells of r123.
    for (BARow *r : std::as_const(taken)) {
        const QString prefix = r->key() + QLatin1Char('|');
        _autoSellCells.removeIf([&prefix](const QString &k) { return k.startsWith(prefix); });
        _caretAtEnd.removeIf([&prefix](const QString &k) { return k.startsWith(prefix); });
        _dropRowData(*r);
    }
    std::erase_if(_rows, [&seen](const std::unique_ptr<BARow> &r) { return seen.contains(r.get()); });
    m_byKey.clear();
    _selected.clear();
    if (_rows.empty()) {
        auto row = _makeRow(true);
        noteName(*row);
        _rows.push_back(std::move(row));
    }
    _editing.clear();
    emit selectionChanged();
    markVisibleStale();
    _recount();
    _scheduleDraft();
}

// A selection wins over the view: selected rows are taken from the whole grid even if _visible()
// leaves them out. Without a selection, the visible rows are the targets. Both come in order.
QList<BARow *> _ActivityBulkAddState::_targetRows()
{
    QList<BARow *> out;
    if (!_selected.isEmpty()) {
        for (const auto &r : _rows)
            if (_selected.contains(r->key()))
                out.append(r.get());
        return out;
    }
    return _visible();
}

void _ActivityBulkAddState::_fillDown(const BAColumn &column)
{
    QList<BARow *> open;
    for (BARow *r : _targetRows())
        if (_cellOpen(*r, column))
            open.append(r);
    if (open.isEmpty())
        return;
    // The source is the first open target cell, not the first target row. If it is blank, the fill
    // empties the other open cells.
    const QString value = _raw(*open.first(), column);
    _pushUndo();
    for (BARow *r : std::as_const(open))
        _set(*r, column, value);
    markVisibleStale();
    _recount();
    _scheduleDraft();
    emit notice(BAText::fillDownDone(column.title));
}

void _ActivityBulkAddState::_clearColumn(const BAColumn &column)
{
    const QList<BARow *> targets = _targetRows();
    _pushUndo();
    for (BARow *r : targets)
        if (_cellOpen(*r, column))
            _set(*r, column, QString());
    _editing.clear();
    markVisibleStale();
    _recount();
    _scheduleDraft();
}

// The title goes first as a heading, which _pasteColumnText drops again when it matches the
// column. Numbers are copied with Latin digits, and picked values as their display text and not
// their stored form.
QString _ActivityBulkAddState::_copyColumnText(const BAColumn &column)
{
    QList<QStringList> lines{{column.title}};
    for (BARow *r : _targetRows()) {
        const QString raw = _raw(*r, column);
        if (column.isNumeric())
            lines.append({BulkNumPadTools::toEn(raw)});
        else if (column.type == BAType::text || column.type == BAType::multiline)
            lines.append({raw});
        else
            lines.append({_display(column, raw)});
    }
    return BATsv::build(lines);
}

// Pastes by position from the top of the grid: kept line i goes to row i, whatever is selected or
// searched for. Rows are added as needed up to kMaxRows.
void _ActivityBulkAddState::_pasteColumnText(const BAColumn &column, const QString &text)
{
    if (text.trimmed().isEmpty()) {
        emit notice(QStringLiteral("کلیپ‌بورد خالی است"));
        return;
    }
    // Only the first cell of a line is written; lines far past the row limit are only counted.
    const GridTsv::Table table = BATsv::parse(text, qsizetype(kMaxRows) * 10, 64);
    // Wholly blank lines are dropped before counting, so A, blank, B fills the first two rows. A
    // line with a blank first cell but text further on is kept, and writes a blank.
    QStringList lines;
    for (const QStringList &cells : table.rows)
        if (std::any_of(cells.cbegin(), cells.cend(), [](const QString &c) { return !c.trimmed().isEmpty(); }))
            lines.append(cells.value(0).trimmed());
    if (lines.isEmpty())
        return;
    if (lines.first() == column.title.trimmed())
        lines.removeFirst();
    // Lines that were not kept by the bounded read and hold something are left out too.
    const qsizetype unread = qMax<qsizetype>(0, table.filledRowCount - table.rows.size());
    if (lines.isEmpty() && unread == 0)
        return;
    _pushUndo();
    const bool digits = baToolsIsCodeKey(column.key);
    int placed = 0;
    for (int i = 0; i < lines.size(); ++i) {
        while (int(_rows.size()) <= i && int(_rows.size()) < kMaxRows) {
            auto row = _makeRow(true);
            noteName(*row);
            _rows.push_back(std::move(row));
        }
        if (i >= int(_rows.size()))
            break;
        // Counts the lines that reached a row, even where the cell is closed and nothing is
        // written. Lines beyond the row limit are reported as left over instead.
        ++placed;
        BARow &r = *_rows[size_t(i)];
        // Codes get ASCII digits, so that the same code typed with other digits compares as equal.
        if (_cellOpen(r, column))
            _set(r, column, digits ? BEClipboard::asciiDigits(lines[i]) : lines[i]);
    }
    // Leaves one more row with the defaults at the end for further typing, if the limit allows it.
    if (int(_rows.size()) < kMaxRows) {
        auto row = _makeRow(true);
        noteName(*row);
        _rows.push_back(std::move(row));
    }
    m_byKey.clear();
    markVisibleStale();
    _recount();
    _scheduleDraft();
    // With 10 lines kept, 8 placed before the limit and 3 more not kept by the read, 10 - 8 + 3 =
    // 5 are reported as left out.
    const int left = int(lines.size()) - placed + int(unread);
    QString done = BAText::colDone(placed);
    if (left > 0)
        done += BAText::importTruncated(left);
    emit notice(done);
}

namespace {

// One step, then every target row's open cell for which value gives a number is written with
// it; returns the cells written.
int baToolsWriteNumbers(_ActivityBulkAddState &s, const BAColumn &column,
                        const std::function<std::optional<Decimal>(const BARow &)> &value)
{
    const QList<BARow *> targets = s._targetRows();
    s._pushUndo();
    int count = 0;
    for (BARow *r : targets) {
        if (!s._cellOpen(*r, column))
            continue;
        if (const std::optional<Decimal> v = value(*r)) {
            s._set(*r, column, BulkNumPadTools::norm(*v));
            ++count;
        }
    }
    s.markVisibleStale();
    s._scheduleDraft();
    return count;
}

} // namespace

// A step that is zero, negative or unreadable returns 0 before an undo step is taken, which also
// keeps the division below from dividing by zero.
int _ActivityBulkAddState::_roundColumnRun(const BAColumn &column, const QString &stepText)
{
    const Decimal step = baToolsNumber(stepText);
    if (step.sign() <= 0)
        return 0;
    // A blank or zero cell stays as it is and is not counted.
    const int count = baToolsWriteNumbers(*this, column, [&](const BARow &r) -> std::optional<Decimal> {
        const Decimal v = baToolsNumber(_raw(r, column));
        if (v.isZero())
            return std::nullopt;
        // Goes to the nearest multiple, halves up: with step 500, 12740 / 500 = 25.48 gives 12500,
        // and 12750 gives 25.5, so 13000. A value under half a step, such as 200, becomes 0.
        return (v / step).roundHalfUp(0) * step;
    });
    emit notice(BAText::colDone(count));
    return count;
}

// A percent of 25 gives the factor 1.25, so a buy price of 80000 becomes 100000. Blank or
// unreadable text counts as 0 percent and writes the buy price itself. Rows without a positive buy
// price are left alone.
int _ActivityBulkAddState::_marginFromRun(const BAColumn &column, const QString &percentText)
{
    const Decimal factor = baToolsNumber(percentText) / Decimal::fromInt(100) + Decimal::fromInt(1);
    // Every sell price column is priced from the main buy price.
    const int count = baToolsWriteNumbers(*this, column, [&](const BARow &r) -> std::optional<Decimal> {
        const Decimal buy = _num(r, QStringLiteral("buy_price"));
        if (buy.sign() <= 0)
            return std::nullopt;
        return buy * factor;
    });
    emit notice(count > 0 ? BAText::colDone(count) : QStringLiteral("برای هیچ ردیفی قیمت خرید وارد نشده است."));
    return count;
}

namespace {

// The trimmed texts of the compared columns in every row, to test many candidates against.
QSet<QString> baToolsPageCodes(const _ActivityBulkAddState &s, const BAColumn &column)
{
    QList<BAColumn> columns;
    for (const QString &key : baToolsComparedKeys(column))
        if (const std::optional<BAColumn> c = BAColumns::byKey(key))
            columns.append(*c);
    QSet<QString> out;
    for (int i = 0; i < s.rowCount(); ++i)
        for (const BAColumn &c : std::as_const(columns)) {
            const QString v = s._raw(*s.row(i), c).trimmed();
            if (!v.isEmpty())
                out.insert(v);
        }
    return out;
}

} // namespace

// exceptRow lets a row be tested without meeting its own code. A blank code equals a blank cell,
// so the answer has meaning only for a code with text. For many candidates, baToolsPageCodes reads
// the page once instead.
bool _ActivityBulkAddState::_codeUsedInPage(const QString &code, const BAColumn &column, const BARow *exceptRow) const
{
    const QString wanted = code.trimmed();
    QList<BAColumn> columns;
    for (const QString &key : baToolsComparedKeys(column))
        if (const std::optional<BAColumn> c = BAColumns::byKey(key))
            columns.append(*c);
    for (const auto &r : _rows) {
        if (r.get() == exceptRow)
            continue;
        for (const BAColumn &c : std::as_const(columns))
            if (_raw(*r, c).trimmed() == wanted)
                return true;
    }
    return false;
}

namespace {

// Gives every target row whose cell is open, blank and in a filled row the next candidate that
// is neither stored (the values read once for the run) nor on the page; the page's set takes
// each code written. make(n) is the candidate of number n; n goes on after the last one used.
int baToolsFillCodes(_ActivityBulkAddState &s, const BAColumn &column, const QList<BARow *> &targets,
                     const BECodes::Taken &stored, const std::function<QString(qint64)> &make, qint64 n)
{
    QSet<QString> page = baToolsPageCodes(s, column);
    int count = 0;
    for (BARow *r : targets) {
        // Existing codes are kept. Blank rows are passed over because a code would make them count
        // as filled, and _rowsToSave would then take them.
        if (!s._cellOpen(*r, column) || !s._raw(*r, column).trimmed().isEmpty() || !s._isRowFilled(*r))
            continue;
        QString candidate = make(n);
        // Starting at 5 with 5 stored and 6 on the page, the row gets 7 and the next row starts at
        // 8. Because n carries on from row to row, numbers already tried are not tested again.
        while (!stored.isFree(candidate) || page.contains(candidate))
            candidate = make(++n);
        s._set(*r, column, candidate);
        page.insert(candidate);
        ++n;
        ++count;
    }
    return count;
}

} // namespace

// A prefix that is blank, unreadable or below 1 falls back to 200. The numbering then starts at
// the serial worked out from the stored barcodes, and baToolsFillCodes steps over those already on
// the page.
int _ActivityBulkAddState::_genBarcodesRun(const BAColumn &column, const QString &prefixText)
{
    qint64 prefix = Test::tInt(BulkNumPadTools::toEn(prefixText));
    if (prefix < 1)
        prefix = 200;
    // One read of the stored barcodes gives the numbering's start and the codes taken.
    const BECodes::Taken stored = BECodes::takenBarcodes();
    const qint64 serial = stored.nextBarcodeSerial(prefix);
    const QList<BARow *> targets = _targetRows();
    _pushUndo();
    const int count = baToolsFillCodes(
        *this, column, targets, stored, [prefix](qint64 n) { return BECodes::ean13(prefix, n); }, serial);
    markVisibleStale();
    _recount();
    _scheduleDraft();
    emit notice(BAText::genDone(count));
    return count;
}

// The trimmed prefix is kept in _lastCodePrefix beyond the run. Numbering starts where the caller
// says, but not below 1, and moves past stored codes and codes on the page.
int _ActivityBulkAddState::_genCodesRun(const BAColumn &column, const QString &prefixText, qint64 start)
{
    _lastCodePrefix = prefixText.trimmed();
    const QString prefix = _lastCodePrefix;
    const QList<BARow *> targets = _targetRows();
    _pushUndo();
    const int count = baToolsFillCodes(
        *this, column, targets, BECodes::takenCodes(), [prefix](qint64 n) { return BECodes::makeCode(prefix, n); },
        qMax<qint64>(start, 1));
    markVisibleStale();
    _recount();
    _scheduleDraft();
    emit notice(BAText::genDone(count));
    return count;
}
