/*
 * Builds the bulk edit page by wiring one shared state object to a grid model, a view and an undo
 * history. The constructor loads the state first and then fills a GridConfig with callbacks that
 * read it, so the grid asks for its texts, locks, colours and search matches on demand. The model
 * and the history work on the same cell store inside the state, which is how a typed, picked or
 * pasted value can be shown, counted and undone. Dialogs answer later through callbacks that hold
 * the row and column by key, find the cell again and write it as one history step. Columns arrive
 * through applyColumns, which has to run before there are cells to edit. The destructor takes the
 * grid objects down before the state they point into.
 */
#include "bulk/screens/ActivityBulkEdit.h"

#include "account/Access.h"
#include "bulk/BELabels.h"
#include "bulk/BEBulkApply.h"
#include "bulk/BEClipboard.h"
#include "bulk/BEGridColumns.h"
#include "bulk/screens/BEKeyValueSheet.h"
#include "bulk/screens/BulkEditColumnSelector.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "bulk/screens/BulkNumPad.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/grid/BEStyle.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/BulkNumPadTools.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "product/SKU.h"
#include "ui/ScreenClose.h"
#include "ui/grid/GridView.h"

#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace {

// Shown in a text cell whose entry is a single backslash, the entry that stands for emptying the
// field.
const QString kActivityBulkEditEmpty = QStringLiteral("( خالی )");

// Number and price columns share the arithmetic entry, the up and down colours, the "0" hint and
// the keypad; the other types skip all four.
bool activityBulkEditIsNumber(const BEColumn &c) { return c.type == BEType::number || c.type == BEType::price; }

} // namespace

ActivityBulkEdit::ActivityBulkEdit(QStringList keys, bool variantMode, qint64 productId, bool openSkuCreatorOnStart,
                                   QWidget *parent)
    : GridPage({.title = variantMode ? QStringLiteral("مدیریت گروهی تنوع‌ها")
                                     : QStringLiteral("ویرایش گروهی کالاها"),
                .searchHint = QStringLiteral("جست‌وجو در نام، کد یا بارکد…")},
               parent),
      m_state(std::make_unique<_ActivityBulkEditState>(std::move(keys), variantMode, productId, openSkuCreatorOnStart))
{
    setObjectName(QStringLiteral("ActivityBulkEdit"));
    // The state has to be started before the lines below: the title reads its _productTitle, and
    // the callbacks read its _rows.
    m_state->start();
    if (variantMode && !m_state->_productTitle.isEmpty())
        setTitle(title() + QStringLiteral(" - ") + m_state->_productTitle);
    m_catalogue = BEColumns::all();
    // Maps a column key to its position in m_catalogue, so that columnOf, which nearly every cell
    // callback calls, needs no search through the list.
    for (int i = 0; i < m_catalogue.size(); ++i)
        m_catalogueIndex.insert(m_catalogue[i].key, i);

    // The callbacks capture this raw pointer, so the model and the view must not outlive m_state;
    // the destructor sees to that order.
    _ActivityBulkEditState *st = m_state.get();
    GridConfig cfg;
    cfg.catalogue = BEGridColumns::of(m_catalogue);
    cfg.rowCount = [st] { return int(st->_rows.size()); };
    cfg.rowKey = [st](int r) { return st->_rows[r]->key(); };
    cfg.isHeaderRow = [st](int r) { return st->_rows[r]->isHeader; };
    cfg.headerText = [](int) {
        return QStringLiteral("تنوع‌های زیر به این کالا تعلق دارند");
    };
    cfg.rowName = [st](int r) {
        const BERow &row = *st->_rows[r];
        return row.isSku ? QStringLiteral("↳ ") + row.name : row.name;
    };
    cfg.rowError = [st](int r) { return st->_rowErrorText(*st->_rows[r]); };
    // A plain, case-sensitive substring of the name or the codes; a product's rows stay together.
    cfg.matches = [this, st](int r, const QString &query) {
        const QString q = query.trimmed();
        // An empty or blank query matches every row and leaves the cached result of the last real
        // query alone.
        if (q.isEmpty())
            return true;
        // The callback is asked row by row, so the first row asked with a new query scans all the
        // rows once and stores the matching product ids; the other rows then cost one set lookup.
        // If only one variant of product 7 has the bar code, 7 goes into the set, and the
        // product's own row and its other variants match as well.
        if (q != m_matchQuery) {
            m_matchQuery = q;
            m_matchProducts.clear();
            for (const auto &row : st->_rows) {
                const BERowData &d = row->data;
                if (row->name.contains(q) || d.text(QStringLiteral("bar_code")).contains(q)
                    || d.text(QStringLiteral("product_code")).contains(q)
                    || d.text(QStringLiteral("sku_code")).contains(q))
                    m_matchProducts.insert(row->productId);
            }
        }
        return m_matchProducts.contains(st->_rows[r]->productId);
    };
    cfg.cellState = [this, st](int r, const GridColumn &gc) {
        GridCellState s;
        const BEColumn *c = columnOf(gc.key);
        const BERow &row = *st->_rows[r];
        // Applicability is settled before the lock check, so _lockReason is only asked about a
        // column that exists and applies to the row.
        if (!c || !BEColumns::applies(*c, row)) {
            // A variant's inherited field shows why it cannot be edited; other fields that do
            // not apply to the row are a dash.
            if (c && row.isSku && c->inheritedBySku())
                s.lockReason = QStringLiteral(
                    "این فیلد از کالای اصلی به ارث می‌رسد و در تنوع قابل ویرایش نیست.");
            else
                s.dash = true;
            return s;
        }
        // A column that applies can still be locked for this one row; the reason text then goes
        // into the cell state, and without a reason the state keeps its defaults.
        if (const auto reason = _ActivityBulkEditState::_lockReason(row, *c))
            s.lockReason = *reason;
        return s;
    };
    // The text shown in a cell: the entry if there is one, otherwise the stored value. Text inputs
    // use the entry handed in, while picker cells ignore it and look up the state's picked value.
    cfg.text = [this, st](int r, const GridColumn &gc, const QString &entry) -> QString {
        const BEColumn *c = columnOf(gc.key);
        const BERow &row = *st->_rows[r];
        if (!c)
            return entry;
        const QString current = _ActivityBulkEditState::_currentRaw(row, *c);
        if (c->isTextInput()) {
            const QString typed = entry.trimmed();
            if (typed == QLatin1String("\\"))
                return kActivityBulkEditEmpty;
            if (activityBulkEditIsNumber(*c)) {
                if (typed.isEmpty())
                    return current.trimmed().isEmpty() ? QString() : BEThousandFormatter::pretty(current);
                // The typed text is evaluated against the stored number, so the cell shows the
                // result and not the expression. The history and the store still hold what was
                // typed.
                return BEThousandFormatter::pretty(
                    BulkNumPadTools::norm(BulkNumPadTools::eval(typed, Test::tDecimal(current))));
            }
            // The trimmed copy only decides whether something was typed; the text itself is shown
            // with its spaces. An entry of spaces alone falls back to the stored value.
            return typed.isEmpty() ? current : entry;
        }
        const std::optional<QString> picked = st->_picked.value(_ActivityBulkEditState::_ck(row, *c));
        // Only a missing pick falls back to the stored value. A pick that is an empty string
        // counts as a value and is shown as such, so the two cases must not be merged.
        const QString value = picked.value_or(current);
        // A boolean goes out as its raw value, while the other picker types are turned into a
        // summary by the state.
        if (c->type == BEType::boolean)
            return value;
        return st->_sum(c->type, value);
    };
    // Colours an entry by its effect. An invalid QColor, returned as {}, means no special colour
    // and is the answer for picker cells, untouched cells and plain text.
    cfg.textColor = [this, st](int r, const GridColumn &gc) -> QColor {
        const BEColumn *c = columnOf(gc.key);
        if (!c || !c->isTextInput())
            return {};
        const BERow &row = *st->_rows[r];
        const QString typed = st->_inputs.value(_ActivityBulkEditState::_ck(row, *c)).value_or(QString()).trimmed();
        if (typed.isEmpty())
            return {};
        if (typed == QLatin1String("\\"))
            return MyColors::red();
        if (!activityBulkEditIsNumber(*c))
            return {};
        // Uses the same evaluation as the cell text, so colour and number agree. With 1000 stored,
        // a result of 1200 gets sell_color, 900 gets red and 1000 stays uncoloured.
        const Decimal stored = Test::tDecimal(_ActivityBulkEditState::_currentRaw(row, *c));
        const Decimal result = BulkNumPadTools::eval(typed, stored);
        if (result > stored)
            return MyColors::sell_color();
        if (result < stored)
            return MyColors::red();
        return {};
    };
    cfg.hint = [this](int, const GridColumn &gc) {
        const BEColumn *c = columnOf(gc.key);
        return c && activityBulkEditIsNumber(*c) ? QStringLiteral("0") : QString();
    };
    cfg.oldValue = [this, st](int r, const GridColumn &gc) {
        const BEColumn *c = columnOf(gc.key);
        return c ? st->_oldFor(*st->_rows[r], *c) : QString();
    };
    cfg.touched = [this, st](int r, const GridColumn &gc) {
        const BEColumn *c = columnOf(gc.key);
        if (!c)
            return;
        const BERow &row = *st->_rows[r];
        st->_touch(_ActivityBulkEditState::_ck(row, *c), row, *c);
    };
    // The state reorders the list of row indices in place; the rows themselves are not moved by
    // this callback.
    cfg.sort = [st](QList<int> &order) { st->_sortRows(order); };
    cfg.rowBackground = [st](int r) {
        // The range is checked before _rows is indexed, and an empty selection returns early so
        // that no row key has to be built for painting.
        if (r < 0 || r >= int(st->_rows.size()) || st->_selRows.isEmpty())
            return QColor();
        return st->_selRows.contains(st->_rows[r]->key()) ? BEStyle::bgRowSelected() : QColor();
    };
    cfg.exportValue = [this, st](int r, const GridColumn &gc) {
        const BEColumn *c = columnOf(gc.key);
        return c ? BEClipboard::_exportValue(*st, *st->_rows[r], *c) : QString();
    };
    cfg.paste = [this, st](int r, const GridColumn &gc, const QString &value) {
        const BEColumn *c = columnOf(gc.key);
        // A column key that is not in the catalogue is reported as skipped, so such a cell does
        // not stop the rest of a paste.
        return c ? BEClipboard::pasteCell(*st, *st->_rows[r], *c, value) : GridPasteOutcome::Skipped;
    };
    cfg.rowHeight = 48;
    cfg.rowHeightWithOld = 68;
    cfg.headerHeight = 44;
    cfg.nameWidth = 240;
    cfg.nameWidthNarrow = 150;
    cfg.nameWidthCollapsed = 74;
    cfg.collapseAbove = 28;
    cfg.syncThreshold = 0.01;
    cfg.rowIntoView = GridConfig::RowIntoView::Top;

    // The config is moved into the model, so cfg must not be read after this line. The model gets
    // the address of the state's cell store, not a copy.
    m_model = new GridModel(std::move(cfg), &st->_cells, this);
    m_history = new GridHistory(GridHistory::Mode::Diff, this);
    // The history follows the same store the model writes to; attached to another one, it would
    // have no changes to record.
    m_history->attach(&st->_cells);
    m_view = new GridView(m_model, m_history);
    m_view->setBlockSelection(true);
    m_view->setCornerTitle(QStringLiteral("کالا"));
    m_view->body()->setObjectName(QStringLiteral("bulk_table"));
    connect(m_view, &GridView::notice, this, &GridPage::notice);
    connect(m_view, &GridView::pickerRequested, this, &ActivityBulkEdit::_openPicker);
    connect(m_view, &GridView::numPadRequested, this, &ActivityBulkEdit::_openNumPad);
    setBody(m_view);
    installColumnTools();
    setupPictures();
    setupRange();
    installRowPicks();
    setHistory(m_history);
    // Called without the "first" flag, so cancelling the selector from here leaves the page open
    // even when no column is chosen.
    onChooseColumns = [this] { _askColumns(); };
    if (variantMode)
        addAction(MyIcons::Kind::Add, QStringLiteral("افزودن تنوع جدید"),
                  [this] { _newSkuForProduct(m_state->productId); });
    addMenuEntry(QStringLiteral("settings"), QStringLiteral("تنظیمات صفحه"), MyIcons::Kind::Tune,
                 [this] { _openSettings(); });
    addMenuEntry(QStringLiteral("cols"), QStringLiteral("انتخاب ستون‌ها"), MyIcons::Kind::ListNumbered,
                 [this] { _askColumns(); });
    setupHistory();
    setupSave();
    // Leaving with changes asks first; a confirmation after the page has gone does nothing.
    setLeaveGuard([st](std::function<void()> leave) {
        // With nothing changed the page leaves at once. Otherwise "leave" is handed to the dialog
        // as its confirm action, so declining simply never calls it.
        if (st->_changed.isEmpty()) {
            leave();
            return;
        }
        GridPage::askConfirm(
            QStringLiteral("خروج بدون ثبت"),
            QStringLiteral(
                "تغییرات ثبت‌نشده از بین می‌روند. می‌خواهید خارج شوید؟"),
            leave, MyIcons::Kind::Exit, QStringLiteral("خارج شو"), QStringLiteral("بازگشت"));
    });
    connect(&st->_changeCount, &BEObservableInt::changed, this, &ActivityBulkEdit::updateCounters);
    connect(this, &GridPage::searchChanged, this, &ActivityBulkEdit::searchChanged);
    updateCounters();

    // After the first frame: the new-variant dialog when asked for, then the column selector.
    QTimer::singleShot(0, this, [this] {
        // askColumnsOnStart is read when the timer fires, not in the constructor, so a caller can
        // still switch it off right after creating the page.
        const auto askColumns = [this] {
            if (askColumnsOnStart)
                _askColumns(true);
        };
        // The two dialogs are chained, not opened together: the column selector is passed on as
        // the follow-up of the new-variant dialog. Without a product id above zero that dialog is
        // left out and the selector comes directly.
        if (m_state->openSkuCreatorOnStart && m_state->productId > 0)
            _newSkuForProduct(m_state->productId, askColumns);
        else
            askColumns();
    });
}

ActivityBulkEdit::~ActivityBulkEdit()
{
    // The view and the model read the state: they go first.
    delete m_view;
    // The pointer is nulled because delayed code, such as the focus call in applyColumns, tests
    // m_view before using it.
    m_view = nullptr;
    // The model is also a child of this page, but waiting for Qt to delete it would be too late:
    // members such as m_state are destroyed before the base class deletes its children, and the
    // model points into the state.
    delete m_model;
    m_model = nullptr;
    delete m_history;
    m_history = nullptr;
    // Comes last, when the view, the model and the history that used the state are gone; the
    // unique_ptr frees the object itself after this body.
    m_state->dispose();
}

bool ActivityBulkEdit::mayOpenProduct(qint64 productId)
{
    if (Access::isDeny(QStringLiteral("edit_product"), productId)) {
        Access::noPermissionPopup();
        return false;
    }
    return true;
}

// Stops at the first denied product, so the user sees one dialog however many keys are refused.
bool ActivityBulkEdit::mayOpen(const QStringList &keys)
{
    for (const QString &key : keys) {
        // The id is what follows the prefix: "product12" gives 12 directly, while "sku34" gives
        // variant 34, whose PRODUCT_ID is then looked up, because the permission is held per
        // product.
        qint64 productId = 0;
        if (key.startsWith(QLatin1String("product")))
            productId = key.mid(7).toLongLong();
        else if (key.startsWith(QLatin1String("sku")))
            productId = SKU::getInstance(key.mid(3).toLongLong()).PRODUCT_ID;
        if (productId > 0 && Access::isDeny(QStringLiteral("edit_product"), productId)) {
            Access::noPermissionPopup();
            return false;
        }
    }
    return true;
}

// Returns null for an index out of range, including the -1 of a row that was not found. The
// pointer belongs to the state's row list, so callbacks that run later keep the row's key instead.
const BERow *ActivityBulkEdit::rowAt(int gridRow) const
{
    return gridRow >= 0 && gridRow < int(m_state->_rows.size()) ? m_state->_rows[gridRow].get() : nullptr;
}

// Returns null for an unknown key; -1 serves as the "not found" mark because 0 is a valid
// position. The pointer leads into m_catalogue and is not the caller's to delete.
const BEColumn *ActivityBulkEdit::columnOf(const QString &key) const
{
    const int i = m_catalogueIndex.value(key, -1);
    return i < 0 ? nullptr : &m_catalogue[i];
}

void ActivityBulkEdit::_askColumns(bool first)
{
    QStringList keys;
    for (const BEColumn &c : m_state->_cols)
        keys << c.key;
    // The selector answers later, when the page may already be closed; the QPointer turns null in
    // that case and the callback stops.
    QPointer<ActivityBulkEdit> self(this);
    BulkEditColumnSelector::show(this, m_state->_hasProductRows(), m_state->_hasSkuRows(), keys,
                                 [self, first](const std::optional<QList<BEColumn>> &chosen) {
                                     if (!self)
                                         return;
                                     // No value means the selector was cancelled, which differs
                                     // from an empty list: an empty list is applied like any other
                                     // choice.
                                     if (!chosen) {
                                         // Only the opening selector may close the screen, and
                                         // only while there are no columns; a later cancel keeps
                                         // the current grid.
                                         if (first && self->m_state->_cols.isEmpty())
                                             closeScreenOf(self);
                                         return;
                                     }
                                     self->applyColumns(*chosen);
                                 });
}

void ActivityBulkEdit::applyColumns(const QList<BEColumn> &columns)
{
    // An open edit is committed before the columns change, while its cell still has its place in
    // the grid.
    m_history->commitTyping();
    m_view->clearBlock();
    // The state's columns are replaced before the recount and the bulk bar rebuild below, which
    // work for the new set. The open edit, errors and marks of the old set are dropped with it;
    // typed and picked values are not cleared here.
    m_state->_cols = columns;
    m_state->_editing.reset();
    m_state->_errors.clear();
    m_state->_errorKeys.clear();
    m_state->_marks.clear();
    QStringList keys;
    for (const BEColumn &c : columns)
        keys << c.key;
    m_model->setColumns(keys);
    m_state->_recountAll();
    setHasColumns(!columns.isEmpty());
    _rebuildBulkInputs();
    _syncBulkBar();
    updateCounters();
    QPointer<ActivityBulkEdit> self(this);
    // Focus is given on the next turn of the event loop, after the current call has finished. The
    // page and its view are both tested, as either may be gone by then.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_view)
            self->m_view->body()->setFocus();
    });
}

void ActivityBulkEdit::_openPicker(int viewRow, int viewCol)
{
    // The view counts rows as they are shown, the state as they are stored; gridRow translates
    // between them before the row is fetched.
    const BERow *row = rowAt(m_model->gridRow(viewRow));
    const BEColumn *c = columnOf(m_model->column(viewCol).key);
    if (!row || !c || !m_model->cellState(viewRow, viewCol).enterable())
        return;
    const QString key = _ActivityBulkEditState::_ck(*row, *c);
    // The picker starts from an unsaved pick if there is one, so reopening it continues from what
    // the cell shows and not from the stored value.
    const QString current = m_state->_picked.value(key).value_or(_ActivityBulkEditState::_currentRaw(*row, *c));
    QPointer<ActivityBulkEdit> self(this);
    // Keys are kept instead of the row pointer and the indices, since sorting, searching or
    // reloading while the dialog is open can change all of these.
    const QString rowKey = row->key();
    const QString colKey = c->key;
    auto answer = [self, rowKey, colKey](const std::optional<QString> &value) {
        if (!self || !value)
            return;
        // Finds the row again by its key, first among the state's rows and then as a position in
        // the view. If the row or the column is no longer shown, the answer is dropped without a
        // change.
        const int viewRow = self->m_model->viewRowOfGridRow([&] {
            for (int r = 0; r < int(self->m_state->_rows.size()); ++r)
                if (self->m_state->_rows[r]->key() == rowKey)
                    return r;
            return -1;
        }());
        const int viewCol = self->m_model->columnKeys().indexOf(colKey);
        if (viewRow < 0 || viewCol < 0)
            return;
        // The write happens inside a history step, so one undo takes back the whole pick.
        self->m_history->history(BELabels::of(BELabels::Step::picker),
                                 [&] { self->m_model->setEntry(viewRow, viewCol, *value); });
    };
    switch (c->type) {
    case BEType::group: {
        // A group is stored as two numbers joined by a bar: "5|12" passes 5 and 12 to the picker.
        // value() yields an empty string for a missing part, so a text without a bar does not read
        // past the end of the list.
        const QStringList parts = current.split(u'|');
        BulkEditPickers::pickGroup(this, Test::tInt(parts.value(0)), Test::tInt(parts.value(1)), answer);
        break;
    }
    case BEType::tags:
        BulkEditPickers::pickTags(this, current, answer);
        break;
    case BEType::attributes:
        BulkEditPickers::pickAttributes(this, current, row->productId, answer);
        break;
    case BEType::keyValue:
        BEKeyValue::show(this, current, row->name, answer);
        break;
    default:
        break;
    }
}

void ActivityBulkEdit::_openNumPad(int viewRow, int viewCol)
{
    const BERow *row = rowAt(m_model->gridRow(viewRow));
    const BEColumn *c = columnOf(m_model->column(viewCol).key);
    // Beyond the checks the picker makes, the column must be numeric, because the keypad's text is
    // treated as a number entry.
    if (!row || !c || !activityBulkEditIsNumber(*c) || !m_model->cellState(viewRow, viewCol).enterable())
        return;
    QPointer<ActivityBulkEdit> self(this);
    const QString rowKey = row->key();
    const QString colKey = c->key;
    BulkNumPad::show(
        this, m_model->entry(viewRow, viewCol), row->name, c->title, _ActivityBulkEditState::_currentRaw(*row, *c),
        [self, rowKey, colKey](const std::optional<QString> &text) {
            if (!self || !text)
                return;
            // Looks among the visible rows only, so an answer for a row that has since been
            // filtered out is discarded.
            const int viewRow = self->m_model->visibleRowKeys().indexOf(rowKey);
            const int viewCol = self->m_model->columnKeys().indexOf(colKey);
            if (viewRow < 0 || viewCol < 0)
                return;
            // Three outcomes are kept apart: no value means cancelled and was handled above, an
            // empty text removes the entry so the stored number shows again, and any other text is
            // formatted and becomes the entry.
            const std::optional<QString> entry =
                text->isEmpty() ? std::nullopt : std::optional<QString>(BEThousandFormatter::pretty(*text));
            self->m_history->history(BELabels::of(BELabels::Step::numPad),
                                     [&] { self->m_model->setEntry(viewRow, viewCol, entry); });
        });
}

MyPopupDialog *ActivityBulkEdit::_openSettings()
{
    // The sheet's entries hold a guarded pointer, so a switch used after the page has closed reads
    // as off and changes nothing.
    QPointer<ActivityBulkEdit> self(this);
    QList<SettingsEntry> entries;
    entries.append({.title = QStringLiteral("نمایش مقدار قبلی زیر هر فیلد"),
                    .subtitle = QStringLiteral("فقط برای سلول‌هایی که تغییر کرده‌اند"),
                    .value = [self] { return self && self->m_showOld; },
                    .setValue =
                        [self](bool on) {
                            if (!self)
                                return;
                            // The flag is kept in three places, the page, the state and the view;
                            // they have to be set together or showOld() and the grid would
                            // disagree.
                            self->m_showOld = on;
                            self->m_state->_showOld = on;
                            self->m_view->setShowOld(on);
                        }});
    entries.append({.title = QStringLiteral("جمع‌کردن ستون نام کالا"),
                    .subtitle = QStringLiteral("فقط تصویر کالا نمایش داده می‌شود"),
                    .value = [self] { return self && self->m_view->collapsed(); },
                    .setValue =
                        [self](bool on) {
                            if (self)
                                self->m_view->setCollapseByUser(on);
                        }});
    entries.append({.title = QStringLiteral("انتخاب ستون‌ها"),
                    .icon = MyIcons::Kind::ListNumbered,
                    .iconColor = MyColors::color_attention(),
                    .action = [self] {
                        if (self)
                            self->_askColumns();
                    }});
    entries.append({.title = QStringLiteral("خالی کردن همه فیلدها"),
                    .icon = MyIcons::Kind::Delete,
                    .iconColor = MyColors::red(),
                    .action = [self] {
                        if (!self)
                            return;
                        GridPage::askConfirm(
                            QStringLiteral("خالی کردن"), QStringLiteral("همه اطلاعات واردشده پاک شوند؟"),
                            [self] {
                                // Tested again because the confirmation is answered later than the
                                // tap that opened it, and the page may have closed in between.
                                if (self)
                                    self->_clearAllInputs();
                            },
                            MyIcons::Kind::Delete);
                    }});
    return openSettings(QStringLiteral("تنظیمات صفحه"), entries);
}

void ActivityBulkEdit::_clearAllInputs(bool silent)
{
    // An edit still open is committed first so that its text is in the store and gets cleared with
    // the rest.
    m_history->commitTyping();
    GridCellStore &cells = m_state->_cells;
    const auto work = [&] {
        // The entries are collected first and removed in a second loop, so the store is not
        // altered while it is being walked. Each change keeps the old value beside an empty new
        // one, which is also what the model is told.
        QList<GridCellStore::Change> changes;
        cells.forEachEntry([&](int r, int c, GridCellStore::Kind kind, const QString &value) {
            changes.append({r, c, kind, value, std::nullopt});
        });
        for (const GridCellStore::Change &c : changes)
            cells.set(c.row, c.col, c.kind, std::nullopt);
        // The bulk bar's inputs too; they are never part of a step, so no undo brings them back.
        cells.dropRow(BEBulkApply::kBulkRow);
        m_state->_recountAll();
        if (!silent)
            m_model->entriesChanged(changes);
    };
    // The silent form runs outside a history step and does not notify the model, so the caller has
    // to refresh the grid. The bulk inputs are rebuilt either way, because their row was dropped
    // from the store.
    if (silent) {
        work();
        _rebuildBulkInputs();
        return;
    }
    m_view->clearBlock();
    m_history->history(BELabels::of(BELabels::Step::clearAll), work);
    _rebuildBulkInputs();
    updateCounters();
}

// Parts with a zero count are left out: 12 rows, 3 changes and no selection give "12 مورد  •  3
// تغییر".
QString ActivityBulkEdit::countersText() const
{
    QString s = QString::number(m_state->_editableCount) + QStringLiteral(" مورد");
    const int changes = m_state->_changeCount.value();
    if (changes > 0)
        s += QStringLiteral("  •  ") + QString::number(changes) + QStringLiteral(" تغییر");
    if (!m_state->_selRows.isEmpty())
        s += QStringLiteral("  •  ") + QString::number(m_state->_selRows.size()) + QStringLiteral(" انتخاب");
    return s;
}

void ActivityBulkEdit::updateCounters() { setCounters(countersText()); }

void ActivityBulkEdit::searchChanged(const QString &text)
{
    // The selected block is cleared before the filter changes the visible rows, so it cannot end
    // up covering cells the user did not select.
    m_view->clearBlock();
    m_model->setSearch(text);
}
