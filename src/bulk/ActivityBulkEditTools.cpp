// The bulk editor's column tools and code generators: every one works on pending entries only,
// as one undo step, over the rows its rule walks.
#include "bulk/ActivityBulkEditState.h"
#include "bulk/BELabels.h"

#include "account/Access.h"
#include "bulk/BEClipboard.h"
#include "bulk/BECodes.h"
#include "bulk/BEToolText.h"
#include "core/Test.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/BPText.h"
#include "core/grid/BulkNumPadTools.h"
#include "core/grid/GridHistory.h"
#include "db/DB.h"

#include <QRegularExpression>
#include <QtDebug>

#include <sqlite3.h>

#include <algorithm>
#include <exception>

namespace {

// Prices count as numbers here, so both types are ordered numerically in _sortRows and regrouped
// by thousands in _setCell.
bool bulkEditToolsIsNumber(const BEColumn &c) { return c.type == BEType::number || c.type == BEType::price; }

// The columns for which _valueNow and _fillDown look at the typed entry first. _emptyColumnValues
// refuses all the others.
bool bulkEditToolsIsTyped(const BEColumn &c) { return c.type == BEType::text || bulkEditToolsIsNumber(c); }

// Product codes and variant codes form one pool: _codesInTable gathers both columns when asked for
// either, so a generated code cannot repeat one that the other column shows in the grid.
bool bulkEditToolsIsCodeKey(const QString &key)
{
    return key == QLatin1String("product_code") || key == QLatin1String("sku_code");
}

// A stored fee as Test::tDecimal reads it (an empty fee is 0); plain ASCII numbers, which every
// write of the program stores, are read without a text in between.
Decimal bulkEditToolsFee(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return Decimal();
    bool plain = utf8.size() < 40;
    for (const char ch : utf8)
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-')) {
            plain = false;
            break;
        }
    // The character test is only a filter: a text such as "1-2" passes it, and fromText decides
    // whether it is a number. What fromText refuses falls through to Test::tDecimal, like the
    // longer texts and those with other characters.
    if (plain)
        if (const auto d = Decimal::fromText(std::string_view(utf8.data(), size_t(utf8.size()))))
            return *d;
    return Test::tDecimal(QString::fromUtf8(utf8));
}

} // namespace

// The tools here that write a value ask this for each row first; _clearColumnInputs, which only
// removes entries, does not. _setCell makes no such check itself, so a new tool must call this
// before writing.
bool _ActivityBulkEditState::_eligible(const BERow &row, const BEColumn &column)
{
    return !row.isHeader && BEColumns::applies(column, row) && !_lockReason(row, column);
}

// Records what the action writes to _cells and hands that list to the undo history and the
// listeners. The action runs before this returns, so the tools' lambdas may capture their locals
// by reference. Flags and count are brought up to date before entriesWritten goes out, so a
// listener that paints reads the new state.
void _ActivityBulkEditState::toolStep(const QString &label, const std::function<void()> &action, bool recount)
{
    // Done before recording begins, so that anything it writes to the store does not end up among
    // the changes recorded for this step.
    if (_history)
        _history->commitTyping();
    // Only the call that began a recording ends it. Inside a recording already under way the list
    // here stays empty, so neither the re-check nor entriesWritten follows, and the changes stay
    // with the outer recording.
    const bool recording = _cells.isRecording();
    if (!recording)
        _cells.beginRecording();
    action();
    QList<GridCellStore::Change> changes;
    if (!recording)
        changes = _cells.endRecording();
    if (_history)
        _history->pushStep(label, changes);
    // Without a recount, the action must have updated _changed for each cell it wrote; only the
    // count is published from it here.
    if (recount)
        _recountAll();
    else
        _changeCount.setValue(int(_changed.size()));
    if (!changes.isEmpty())
        _scheduleRevalidate();
    if (!changes.isEmpty())
        emit entriesWritten(changes);
}

// Without a selection this is the visible list whatever visibleOnly says, headers included, so
// callers still filter with _eligible. With a selection and visibleOnly false, selected rows that
// the search hides are included, in the order of _rows. The pointers belong to _rows and do not
// outlive a reload.
QList<BERow *> _ActivityBulkEditState::toolRows(bool visibleOnly) const
{
    if (_selRows.isEmpty())
        return _visible;
    QList<BERow *> out;
    if (visibleOnly) {
        for (BERow *row : _visible)
            if (_selRows.contains(row->key()))
                out.append(row);
    } else {
        for (const auto &row : _rows)
            if (_selRows.contains(row->key()))
                out.append(row.get());
    }
    return out;
}

// Takes and returns indexes into _rows. The rows are split by product, each group is sorted, then
// the groups are sorted by their first rows. Example, ascending: product A costs 50 with variants
// at 70 and 30, product B costs 40. A's group becomes 50, 30, 70, and B comes first because 40 <
// 50. With no sort key, or one that names no known column, the order stays as it was.
void _ActivityBulkEditState::_sortRows(QList<int> &order) const
{
    if (!_sortKey)
        return;
    std::optional<BEColumn> column;
    for (const BEColumn &c : _cols)
        if (c.key == *_sortKey) {
            column = c;
            break;
        }
    // The sort column may have been taken out of the chosen columns since; its definition then
    // comes from the full list and the sort stays in force.
    if (!column)
        for (const BEColumn &c : BEColumns::all())
            if (c.key == *_sortKey) {
                column = c;
                break;
            }
    if (!column)
        return;

    bool numeric = bulkEditToolsIsNumber(*column);
    // A text column is ordered by number only when every filled cell parses as one: codes "9" and
    // "10" then come in that order, while a single "A1" among them turns to text order, with "10"
    // before "9". All rows are tested, not just those in order, so a search does not switch the
    // rule. A wholly blank column stays text.
    if (column->type == BEType::text) {
        int filled = 0, parsed = 0;
        for (const auto &row : _rows) {
            if (row->isHeader)
                continue;
            const QString v = BulkNumPadTools::toEn(_currentRaw(*row, *column)).trimmed();
            if (v.isEmpty())
                continue;
            ++filled;
            if (Decimal::fromText(QStringView(v)))
                ++parsed;
        }
        numeric = filled > 0 && parsed == filled;
    }
    // The keys once per row.
    QHash<int, double> numbers;
    QHash<int, QString> texts;
    for (const int r : std::as_const(order)) {
        const QString raw = _currentRaw(*_rows[r], *column);
        if (numeric)
            numbers.insert(r, Test::tDouble(BulkNumPadTools::toEn(raw).trimmed()));
        else
            texts.insert(r, raw);
    }
    const bool asc = _sortAsc;
    const auto less = [&](int a, int b) {
        int c;
        if (numeric) {
            const double x = numbers.value(a), y = numbers.value(b);
            c = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            c = QString::compare(texts.value(a), texts.value(b), Qt::CaseSensitive);
        }
        // Descending tests c > 0 instead of negating the ascending result: equal rows must give
        // false both ways, as std::stable_sort requires, and so keep their earlier order.
        return asc ? c < 0 : c > 0;
    };
    // Groups are made in the order their products first appear, which is the order that groups
    // with equal first rows keep. groupOf gives a product's index in this list.
    QList<QList<int>> groups;
    QHash<qint64, qsizetype> groupOf;
    for (const int r : std::as_const(order)) {
        const qint64 pid = _rows[r]->productId;
        auto it = groupOf.constFind(pid);
        if (it == groupOf.constEnd()) {
            groupOf.insert(pid, groups.size());
            groups.append(QList<int>{r});
        } else {
            groups[*it].append(r);
        }
    }
    for (QList<int> &g : groups)
        std::stable_sort(g.begin(), g.end(), [&](int a, int b) {
            const bool va = _rows[a]->isSku, vb = _rows[b]->isSku;
            // The direction does not matter here: a row that is not a variant goes before the
            // variants even when sorting downwards.
            if (va != vb)
                return vb;
            return less(a, b);
        });
    // This must follow the sorting inside the groups, since it compares their first rows. A group
    // made of variants alone is placed by its smallest value ascending and by its largest
    // descending.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const QList<int> &a, const QList<int> &b) { return less(a.front(), b.front()); });
    order.clear();
    for (const QList<int> &g : std::as_const(groups))
        order.append(g);
}

// Writes the entry only: the undo step, the eligibility check and the change flag are the caller's
// part, which the tools get from toolStep, _eligible and the recount.
void _ActivityBulkEditState::_setCell(const BERow &row, const BEColumn &column, const QString &value)
{
    const int r = _cells.internRow(row.key());
    const int c = _cells.internColumn(column.key);
    if (column.isTextInput())
        _cells.set(r, c, GridCellStore::Kind::Typed,
                   bulkEditToolsIsNumber(column) ? BEThousandFormatter::pretty(value) : value);
    else
        _cells.set(r, c, GridCellStore::Kind::Picked, value);
}

QString _ActivityBulkEditState::_exportValue(const BERow &row, const BEColumn &column)
{
    return BEClipboard::_exportValue(*this, row, column);
}

// A typed text comes back as entered, so a relative number is not worked out here; _pending does
// that. Blanks alone count as no entry and the stored value is used.
QString _ActivityBulkEditState::_valueNow(const BERow &row, const BEColumn &column) const
{
    if (bulkEditToolsIsTyped(column)) {
        const QString typed = _inputs.value(_ck(row, column)).value_or(QString()).trimmed();
        if (!typed.isEmpty())
            return typed;
    }
    return _currentRaw(row, column).trimmed();
}

// Walks every row of the editor, also those hidden by the search or not selected, because a code
// must not repeat in them either. Blank cells are left out. When neither code column is among the
// chosen ones, the given column is read alone.
QSet<QString> _ActivityBulkEditState::_codesInTable(const BEColumn &column) const
{
    QList<BEColumn> columns;
    if (bulkEditToolsIsCodeKey(column.key)) {
        for (const BEColumn &c : _cols)
            if (bulkEditToolsIsCodeKey(c.key))
                columns.append(c);
    }
    if (columns.isEmpty())
        columns.append(column);
    QSet<QString> out;
    for (const auto &row : _rows) {
        if (row->isHeader)
            continue;
        for (const BEColumn &c : std::as_const(columns)) {
            const QString v = _valueNow(*row, c);
            if (!v.isEmpty())
                out.insert(v);
        }
    }
    return out;
}

// Follows the grid's order, so generated numbers run from top to bottom as the user sees them.
// Unlike toolRows(false), it leaves out a selected row that the search hides.
QList<BERow *> _ActivityBulkEditState::_targetRows() const
{
    QList<BERow *> out;
    for (BERow *row : _visible) {
        if (row->isHeader)
            continue;
        if (!_selRows.isEmpty() && !_selRows.contains(row->key()))
            continue;
        out.append(row);
    }
    return out;
}

// Fills blank cells only and never goes back to a serial it has passed. Example: with start 5,
// serial 6 already used and three blank cells, the cells get serials 5, 7 and 8. Returns the
// number of cells filled, which also chooses the notice.
int _ActivityBulkEditState::_genBarcodesRun(const BEColumn &column, const QString &prefixText, qint64 start)
{
    qint64 prefix = Test::tInt(prefixText);
    if (prefix < 1)
        prefix = 200;
    qint64 serial = start > 0 ? start : 1;
    int count = 0;
    // Holds unsaved codes as well as stored ones, and grows with each code given below, so two
    // blank cells of one run cannot receive the same code.
    QSet<QString> inGrid = _codesInTable(column);
    const QList<BERow *> targets = _targetRows();
    std::optional<BECodes::Taken> taken; // read once, only when a cell is to be filled
    toolStep(BELabels::of(BELabels::Step::barcodes), [&] {
        for (BERow *row : targets) {
            // A typed but unsaved code also makes the cell count as filled, so the run does not
            // overwrite the user's entry.
            if (!_eligible(*row, column) || !_valueNow(*row, column).isEmpty())
                continue;
            if (!taken)
                taken = BECodes::takenBarcodes();
            QString candidate = BECodes::ean13(prefix, serial);
            // Both tests are needed: inGrid knows the values entered in this screen, while taken
            // is the separate list from BECodes. A candidate must pass both, and each refusal
            // moves the serial on by one.
            while (inGrid.contains(candidate) || !taken->isFree(candidate))
                candidate = BECodes::ean13(prefix, ++serial);
            _setCell(*row, column, candidate);
            inGrid.insert(candidate);
            ++serial;
            ++count;
        }
    });
    emit notice(count > 0 ? BEText::genDone(count) : QStringLiteral("ردیفی با کد خالی پیدا نشد"));
    return count;
}

// Works like _genBarcodesRun with a free text prefix. For a code column the grid's set covers
// product and variant codes together, so a number used by one is passed over for the other.
int _ActivityBulkEditState::_genCodesRun(const BEColumn &column, const QString &prefixText, qint64 start)
{
    const QString prefix = prefixText.trimmed();
    // Kept before any row is looked at, so the prefix is offered again even when the run fills
    // nothing.
    _codePrefix = prefix;
    qint64 number = start > 0 ? start : 1;
    int count = 0;
    QSet<QString> inGrid = _codesInTable(column);
    const QList<BERow *> targets = _targetRows();
    std::optional<BECodes::Taken> taken;
    toolStep(BELabels::of(BELabels::Step::codes), [&] {
        for (BERow *row : targets) {
            if (!_eligible(*row, column) || !_valueNow(*row, column).isEmpty())
                continue;
            if (!taken)
                taken = BECodes::takenCodes();
            QString candidate = BECodes::makeCode(prefix, number);
            while (inGrid.contains(candidate) || !taken->isFree(candidate))
                candidate = BECodes::makeCode(prefix, ++number);
            _setCell(*row, column, candidate);
            inGrid.insert(candidate);
            ++number;
            ++count;
        }
    });
    emit notice(count > 0 ? BEText::genDone(count) : QStringLiteral("ردیفی با کد خالی پیدا نشد"));
    return count;
}

// Main-unit sale prices are derived from the main buy price and sub-unit ones from the sub-unit
// buy price. For any other column there is none, and _applyPriceFromBuy then does nothing.
std::optional<QString> _ActivityBulkEditState::_buyPriceKeyFor(const BEColumn &column)
{
    if (column.key == QLatin1String("sell_price") || column.key == QLatin1String("sell_price2"))
        return QStringLiteral("buy_price");
    if (column.key == QLatin1String("sell_price_sub") || column.key == QLatin1String("sell_price_sub2"))
        return QStringLiteral("buy_price_sub");
    return std::nullopt;
}

// Uses the same test as _updateFromLatestTrade, where every column but buy_price takes sale
// prices; the two must stay in step or the title would promise the wrong price.
QString _ActivityBulkEditState::_latestTradePriceTitle(const BEColumn &column)
{
    return column.key == QLatin1String("buy_price")
               ? QStringLiteral("به‌روزرسانی به آخرین قیمت خرید")
               : QStringLiteral("به‌روزرسانی به آخرین قیمت فروش");
}

// Copies the first eligible visible row's value to the eligible rows below it. The source is
// chosen without regard to the selection, which only limits the rows that receive the value.
void _ActivityBulkEditState::_fillDown(const BEColumn &column)
{
    const BERow *source = nullptr;
    for (const BERow *row : std::as_const(_visible))
        if (_eligible(*row, column)) {
            source = row;
            break;
        }
    if (!source)
        return;
    QString value;
    if (bulkEditToolsIsTyped(column)) {
        // The entry is taken as typed, not as the number it works out to; only without one is the
        // stored value copied.
        value = _inputs.value(_ck(*source, column)).value_or(QString()).trimmed();
        if (value.isEmpty())
            value = _currentRaw(*source, column);
    } else {
        // A picked entry wins over the stored value even when it is empty; the fill then ends at
        // the next test, with no undo step and no notice.
        value = _picked.value(_ck(*source, column)).value_or(_currentRaw(*source, column));
    }
    if (value.isEmpty())
        return;
    toolStep(BELabels::of(BELabels::Step::fillDown), [&] {
        bool after = false;
        for (const BERow *row : std::as_const(_visible)) {
            if (row == source) {
                after = true;
                continue;
            }
            if (!after || !_eligible(*row, column))
                continue;
            if (!_selRows.isEmpty() && !_selRows.contains(row->key()))
                continue;
            _setCell(*row, column, value);
        }
    });
    emit notice(BPText::fillDownDone(column.title));
}

// Drops both kinds of entry from every row, whatever the selection, the search or a lock says, so
// the column falls back to its stored values.
void _ActivityBulkEditState::_clearColumnInputs(const BEColumn &column)
{
    toolStep(BELabels::of(BELabels::Step::clearColumn), [&] {
        for (const auto &row : _rows) {
            const QString key = _ck(*row, column);
            _inputs.remove(key);
            _picked.remove(key);
        }
    });
}

void _ActivityBulkEditState::_emptyColumnValues(const BEColumn &column)
{
    if (!bulkEditToolsIsTyped(column))
        return;
    const QList<BERow *> rows = toolRows(true);
    toolStep(BELabels::of(BELabels::Step::emptyColumn), [&] {
        // The entry is a lone backslash because setting an empty typed text would remove the
        // entry, and the stored value would stand again instead of being emptied.
        for (const BERow *row : rows)
            if (_eligible(*row, column))
                _inputs.set(_ck(*row, column), QStringLiteral("\\"));
    });
}

// Stores the text itself in each cell, not a result, so _pending works it out per row on that
// row's own stored value. It goes straight to _inputs because _setCell would regroup it as a
// number.
void _ActivityBulkEditState::_applyFormula(const BEColumn &column, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    const QList<BERow *> rows = toolRows(true);
    toolStep(BELabels::of(BELabels::Step::formula), [&] {
        for (const BERow *row : rows)
            if (_eligible(*row, column))
                _inputs.set(_ck(*row, column), t);
    });
}

// A number without an operator is a markup in percent: with base 200, "25" and "25%" both give 200
// * (0.25 + 1) = 250, rounded to four decimals. A text that starts with an operator is evaluated
// on the base instead, so "-5" is never read as a markup of minus five. None means the text was
// refused.
std::optional<Decimal> _ActivityBulkEditState::_priceFromBuyFormula(const QString &text, const Decimal &base)
{
    const QString t = BulkNumPadTools::toEn(text).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QChar first = t.front();
    const bool op = first == u'+' || first == u'-' || first == u'*' || first == u'/';
    if (!op) {
        QStringView rest(t);
        if (rest.endsWith(u'%'))
            rest.chop(1);
        if (const std::optional<Decimal> p = BulkNumPadTools::parsePlain(rest))
            return (base * (p->movePoint(-2) + Decimal::fromInt(1))).roundHalfUp(4);
    }
    // One operator, digits with an optional decimal part, and an optional percent sign: "*1.2"
    // matches, "*.5" and "+1,000" do not. A text without an operator that failed to parse above is
    // refused here too.
    static const QRegularExpression formula(QStringLiteral("^[+\\-*/][0-9]+(?:\\.[0-9]+)?%?$"));
    if (formula.match(t).hasMatch())
        return BulkNumPadTools::eval(t, base);
    return std::nullopt;
}

// An unsaved change counts, provided its column is among the chosen ones: with 100 stored and 120
// typed the result is 120. Otherwise the stored text is read, a blank one as 0.
Decimal _ActivityBulkEditState::_effectiveNumber(const BERow &row, const QString &key) const
{
    for (const BEColumn &c : _cols)
        if (c.key == key) {
            if (const std::optional<QString> p = _pending(row, c))
                return Test::tDecimal(*p);
            break;
        }
    const QString stored = row.data.text(key);
    return Test::tDecimal(stored.isEmpty() ? QStringLiteral("0") : stored);
}

// False is returned only for a text that cannot be read. A blank text, or a column with no
// matching buy price, changes nothing and still returns true.
bool _ActivityBulkEditState::_applyPriceFromBuy(const BEColumn &column, const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    const std::optional<QString> buyKey = _buyPriceKeyFor(column);
    if (!buyKey)
        return true;
    // A trial on base 100 checks the text before any row is touched, so a refused text leaves no
    // undo step. Its result is not used.
    if (!_priceFromBuyFormula(text, Decimal::fromInt(100))) {
        emit notice(QStringLiteral("درصد یا فرمول واردشده معتبر نیست."));
        return false;
    }
    QList<BERow *> rows = toolRows(false);
    // Only from the buy prices of the products the user may see.
    QHash<qint64, bool> denied; // one look per product
    rows.removeIf([&denied](const BERow *row) {
        const auto it = denied.constFind(row->productId);
        if (it != denied.constEnd())
            return *it;
        // insert returns an iterator to the new entry, so the answer is stored and returned at
        // once; the variants of a product share it.
        return *denied.insert(row->productId, Access::isDeny(QStringLiteral("view_buy_price"), row->productId));
    });
    int count = 0;
    toolStep(BELabels::of(BELabels::Step::formula), [&] {
        for (const BERow *row : rows) {
            if (!_eligible(*row, column))
                continue;
            const Decimal base = _effectiveNumber(*row, *buyKey);
            // Without a positive buy price there is nothing to derive from. The row keeps its
            // entry rather than getting a price of zero or less, and is not counted.
            if (base.sign() <= 0)
                continue;
            const std::optional<Decimal> price = _priceFromBuyFormula(text, base);
            if (!price)
                continue;
            _inputs.set(_ck(*row, column), BulkNumPadTools::norm(*price));
            ++count;
        }
    });
    emit notice(count > 0 ? BPText::bulkDone(count) : QStringLiteral("برای هیچ ردیفی قیمت خرید معتبر وارد نشده است."));
    return true;
}

// Products and variants are read by one statement each. The result's keys are built as "product"
// or "sku" plus the id, the form of a row's own key, so callers look up by row->key(). A row with
// no matching line has no entry, which differs from a fee of 0.
QHash<QString, Decimal> _ActivityBulkEditState::_latestTradePrices(const QList<BERow *> &rows, bool purchase)
{
    QHash<QString, Decimal> out;
    QList<qint64> productIds, skuIds;
    for (const BERow *row : rows) {
        if (row->isHeader || row->id <= 0)
            continue;
        (row->isSku ? skuIds : productIds).append(row->id);
    }
    const QString qty = purchase ? QStringLiteral("input") : QStringLiteral("output");
    // Invoice lines only: a transfer between stores and a return carry no trade price. The
    // newest line of an id comes first; the others are passed over unread.
    const auto readLatest = [&](const QString &idColumn, const QList<qint64> &ids, const QString &table,
                                const QString &extra) {
        if (ids.isEmpty())
            return;
        // Only fixed column names and conditions are joined into the text; the ids go in as one
        // bound JSON array. The casts let the comparisons work on numbers that are stored as text.
        const QString sql = QStringLiteral("SELECT ") + idColumn
                            + QStringLiteral(", fee FROM in_out WHERE remove = 0 AND CAST(") + qty
                            + QStringLiteral(" AS REAL) > 0 AND COALESCE(CAST(is_sub AS INTEGER), 0) = 0 AND ") + extra
                            + QStringLiteral("CAST(buy_sell_id AS INTEGER) > 0 AND ") + idColumn
                            + QStringLiteral(" IN (SELECT value FROM json_each(?)) ORDER BY id DESC");
        QSet<qint64> seen;
        seen.reserve(ids.size());
        try {
            SqlStatement st = DB::db().prepare(sql);
            st.bind(1, _ActivityBulkEditState::_idArray(ids));
            while (st.step()) {
                const SqlStatement::Cell idCell = st.cell(0);
                const qint64 id = idCell.type == SQLITE_INTEGER ? idCell.integer : Test::tIntUtf8(idCell.text);
                if (id <= 0 || seen.contains(id))
                    continue;
                seen.insert(id);
                // The view does not own its bytes, so the fee is turned into a Decimal before the
                // statement steps on.
                const QByteArrayView fee = st.utf8(1);
                out.insert(table + QString::number(id), bulkEditToolsFee(fee));
            }
        } catch (const std::exception &e) {
            // Prices read before the error stay in the result, and a failure for products does not
            // stop the statement for variants.
            qDebug().noquote() << QStringLiteral("BulkEdit query error: ") + QString::fromUtf8(e.what());
        }
    };
    // A product's row takes only lines that name no variant; otherwise the latest trade of one
    // variant would set the price of the whole product.
    readLatest(QStringLiteral("product_id"), productIds, QStringLiteral("product"),
               QStringLiteral("COALESCE(CAST(sku_id AS INTEGER), 0) = 0 AND "));
    readLatest(QStringLiteral("sku_id"), skuIds, QStringLiteral("sku"), QString());
    return out;
}

int _ActivityBulkEditState::_updateFromLatestTrade(const BEColumn &column)
{
    const bool purchase = column.key == QLatin1String("buy_price");
    QList<BERow *> rows = toolRows(false);
    // Purchase prices only of the products whose buy prices the user may see.
    if (purchase)
        rows.removeIf(
            [](const BERow *row) { return Access::isDeny(QStringLiteral("view_buy_price"), row->productId); });
    // Read before the step starts, so the action only writes cells.
    const QHash<QString, Decimal> prices = _latestTradePrices(rows, purchase);
    // Each cell written gets its change flag here: the new number against the stored one, as
    // the pending value compares them; the other cells keep theirs.
    bool shown = false;
    // _changed holds flags for the chosen columns only. When this column is among them, the action
    // sets the flags itself and toolStep skips the full recount; when it is not, no flag is
    // touched and toolStep recounts.
    for (const BEColumn &c : std::as_const(_cols))
        shown = shown || c.key == column.key;
    int count = 0;
    toolStep(
        BELabels::of(BELabels::Step::latestTrade),
        [&] {
            for (const BERow *row : std::as_const(rows)) {
                if (!_eligible(*row, column))
                    continue;
                // A row without a recorded trade keeps whatever entry it had.
                const auto it = prices.constFind(row->key());
                if (it == prices.constEnd())
                    continue;
                const QString price = BulkNumPadTools::norm(*it);
                _setCell(*row, column, price);
                ++count;
                if (!shown)
                    continue;
                const QString key = _ck(*row, column);
                // _currentRaw gives the stored value, which the _setCell above has not altered.
                // Both sides go through norm, so the numbers are compared in one written form. The
                // flag must be removed when they match, since an earlier entry may have set it.
                if (price != BulkNumPadTools::norm(Test::tDecimal(_currentRaw(*row, column))))
                    _changed.insert(key);
                else
                    _changed.remove(key);
            }
        },
        !shown);
    if (count > 0)
        emit notice(BPText::bulkDone(count));
    else
        emit notice(
            purchase
                ? QStringLiteral(
                    "برای ردیف‌های انتخاب‌شده، خرید ثبت‌شده‌ای پیدا نشد.")
                : QStringLiteral(
                    "برای ردیف‌های انتخاب‌شده، فروش ثبت‌شده‌ای پیدا نشد."));
    return count;
}
