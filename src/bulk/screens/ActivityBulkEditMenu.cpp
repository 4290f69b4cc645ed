// The bulk editor's column menu and the tools behind it that ask something first.
#include "bulk/screens/ActivityBulkEdit.h"

#include "account/Access.h"
#include "bulk/BECodes.h"
#include "bulk/BEToolText.h"
#include "bulk/screens/BEColumnDialogs.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/Test.h"
#include "core/grid/BulkNumPadTools.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridTsv.h"
#include "ui/grid/GridColumnMenu.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <functional>

namespace {

bool activityBulkEditMenuIsNumber(const BEColumn &c) { return c.type == BEType::number || c.type == BEType::price; }

// A column tool's run once its dialog confirms: over the rows the grid shows then, while the page
// and the column are still there.
template <typename... Args, typename Run>
std::function<void(Args...)> activityBulkEditMenuRun(const QPointer<ActivityBulkEdit> &self, const QString &key,
                                                     Run run)
{
    // The closure keeps the column's key and looks the column up again when it runs, because a
    // dialog can stay open while the page or its columns change. Either one missing ends the run
    // quietly.
    return [self, key, run](Args... args) {
        if (!self)
            return;
        const BEColumn *c = self->columnOf(key);
        if (!c)
            return;
        // The rows are gathered before the run, so the state works in the order the grid has now
        // and not the one it had when the dialog opened.
        self->syncVisible();
        // The run is a pointer to a member of the state, which std::invoke calls on the state with
        // the column first and the dialog's answers after it.
        std::invoke(run, self->state(), *c, args...);
    };
}

// A formula tool's run: a blank formula runs nothing.
std::function<void(const QString &)> activityBulkEditMenuFormula(std::function<void(const QString &)> run)
{
    // Trimming serves the blank test alone: the run gets the text as it was typed.
    return [run = std::move(run)](const QString &text) {
        if (!text.trimmed().isEmpty())
            run(text);
    };
}

} // namespace

void ActivityBulkEdit::installColumnTools()
{
    _ActivityBulkEditState *st = m_state.get();
    // The state works on the page's own history object, so what it records there and what the page
    // undoes are one list.
    st->_history = m_history;
    connect(st, &_ActivityBulkEditState::entriesWritten, m_model, &GridModel::entriesChanged);
    connect(st, &_ActivityBulkEditState::notice, this, &GridPage::notice);
    // The section is turned into a key and then into a column at the time of the click, so a
    // changed column order is followed. A key without a column opens no menu.
    m_view->setHeaderMenu([this](int section, const QPoint &at) {
        if (const BEColumn *c = columnOf(m_model->column(section).key))
            _columnMenu(*c, at);
    });
}

// Rebuilds the state's list of shown rows from the model: view row to grid row, then grid row to
// the entry in _rows. If view row 0 maps to grid row 5, the list starts with _rows[5]. The list
// holds bare pointers while _rows keeps the ownership, so it must not be used past the removal of
// a row.
void ActivityBulkEdit::syncVisible()
{
    QList<BERow *> rows;
    const int n = m_model->rowCount();
    rows.reserve(n);
    for (int v = 0; v < n; ++v) {
        const int g = m_model->gridRow(v);
        // A view row that maps to no entry is left out, so the list can be shorter than the
        // model's row count.
        if (g >= 0 && g < int(m_state->_rows.size()))
            rows.append(m_state->_rows[g].get());
    }
    m_state->_visible = rows;
    // The list matches the grid again; sortBy and _sortNone set this flag when they change the
    // order.
    m_state->_visibleStale = false;
}

void ActivityBulkEdit::sortBy(const QString &key, bool ascending)
{
    // Pending typing becomes its own step while the rows still stand in the old order.
    m_history->commitTyping();
    m_state->_sortKey = key;
    m_state->_sortAsc = ascending;
    // The open edit and the marked block are dropped before the model is told of the new order, so
    // neither carries over to whatever row takes that place.
    m_state->_editing.reset();
    m_view->clearBlock();
    m_model->rowsChanged();
    // From here the state's row list is in the old order until syncVisible rebuilds it.
    m_state->_visibleStale = true;
}

// Builds the menu from the column's key and type and from the user's rights, shows it at the given
// screen point and returns it. Typing is committed first, so the entries work on finished input.
QMenu *ActivityBulkEdit::_columnMenu(const BEColumn &column, const QPoint &globalPos)
{
    m_history->commitTyping();
    // The count is read once, for the subtitle: 0 selected rows gives the text about all rows, 3
    // gives the text that names 3.
    const int selected = int(m_state->_selRows.size());
    QMenu *menu =
        GridColumnMenu::make(this, column.title,
                             selected == 0 ? QStringLiteral("برای همه ردیف‌ها اعمال می‌شود")
                                           : BEText::colApplySelected(selected));
    menu->setObjectName(QStringLiteral("beColumnMenu"));

    QPointer<ActivityBulkEdit> self(this);
    const QString key = column.key;
    // Each entry runs on the column as the catalogue has it, once the menu has closed.
    const auto add = [&](const QString &text, MyIcons::Kind icon, std::function<void(const BEColumn &)> fn) {
        // The key is captured and not the column, whose reference may not last until the entry is
        // chosen. The entries' own functions can use self without a test, since it is checked here
        // first.
        GridColumnMenu::addEntry(menu, icon, text, [self, key, fn = std::move(fn)] {
            if (!self)
                return;
            const BEColumn *c = self->columnOf(key);
            if (c)
                fn(*c);
        });
    };
    // Gives the column's place in the grid at the time of the call, or -1 when the page is gone or
    // the grid does not show the column. Callers must test for -1.
    const auto viewCol = [self, key] { return self ? int(self->m_model->columnKeys().indexOf(key)) : -1; };

    add(QStringLiteral("کپی کل ستون برای انتقال به اکسل"), MyIcons::Kind::Copy, [self, viewCol](const BEColumn &) {
        const int c = viewCol();
        // Both ends of the range count: 10 rows are copied as 0 to 9. An empty grid would make the
        // last row -1, hence the row test above.
        if (c >= 0 && self->m_model->rowCount() > 0)
            self->_copyRange(0, self->m_model->rowCount() - 1, c, c);
    });
    add(QStringLiteral("کپی نام کالا + این ستون"), MyIcons::Kind::Copy, [self, viewCol](const BEColumn &) {
        const int c = viewCol();
        if (c >= 0 && self->m_model->rowCount() > 0)
            self->_copyRange(0, self->m_model->rowCount() - 1, c, c, true, true);
    });
    add(QStringLiteral("چسباندن در این ستون، از ردیف اول"), MyIcons::Kind::ListLines,
        [self, viewCol](const BEColumn &) {
            const int c = viewCol();
            if (c < 0 || self->m_model->rowCount() == 0)
                return;
            // The paste starts from the selection, so the old block goes first and the column's
            // top cell becomes current before the paste is called.
            self->m_view->clearBlock();
            self->m_view->setCurrentCell(0, c);
            self->m_view->pasteAtSelection();
        });
    add(QStringLiteral("انتخاب همه این ستون"), MyIcons::Kind::GridView, [self, viewCol](const BEColumn &) {
        const int c = viewCol();
        if (c >= 0)
            self->m_view->selectWholeColumn(c);
    });
    menu->addSeparator();

    const bool isBuy = key == QLatin1String("buy_price");
    if (isBuy || key == QLatin1String("sell_price") || key == QLatin1String("sell_price2")) {
        // The latest purchase shows buy prices: only with the right to see them.
        if (!isBuy || Access::getValue(QStringLiteral("view_buy_price")) > 0)
            add(_ActivityBulkEditState::_latestTradePriceTitle(column), MyIcons::Kind::History,
                [self](const BEColumn &c) {
                    // _updateFromLatestTrade follows a fresh row list, as the menu may have been
                    // opened after a sort that left the list stale.
                    self->syncVisible();
                    self->m_state->_updateFromLatestTrade(c);
                });
    }
    add(QStringLiteral("مرتب‌سازی صعودی"), MyIcons::Kind::ArrowUp,
        [self](const BEColumn &c) { self->sortBy(c.key, true); });
    add(QStringLiteral("مرتب‌سازی نزولی"), MyIcons::Kind::ArrowDown,
        [self](const BEColumn &c) { self->sortBy(c.key, false); });
    add(QStringLiteral("کپی مقدار ردیف اول در ردیف‌های پایین‌تر"),
        MyIcons::Kind::ArrowDown, [self](const BEColumn &c) {
            // The order of the rows decides which one is first and which lie below it, so the list
            // must match the grid before the fill.
            self->syncVisible();
            self->m_state->_fillDown(c);
        });
    if (key == QLatin1String("product_code") || key == QLatin1String("sku_code"))
        add(QStringLiteral("تولید خودکار کد"), MyIcons::Kind::Tag, [self](const BEColumn &c) { self->_genCodes(c); });
    if (key == QLatin1String("bar_code"))
        add(QStringLiteral("تولید خودکار بارکد"), MyIcons::Kind::Barcode,
            [self](const BEColumn &c) { self->_genBarcodes(c); });
    // The price from the buy price reads buy prices: only with the right to see them.
    if (_ActivityBulkEditState::_buyPriceKeyFor(column) && Access::getValue(QStringLiteral("view_buy_price")) > 0)
        add(QStringLiteral("محاسبه از قیمت خرید"), MyIcons::Kind::Percent,
            [self](const BEColumn &c) { self->_priceFromBuy(c); });
    if (activityBulkEditMenuIsNumber(column))
        add(QStringLiteral("اعمال فرمول برای ستون (+10٪ یا -500)"), MyIcons::Kind::SumSign,
            [self](const BEColumn &c) { self->_formulaOnColumn(c); });
    // Text, number and price columns can be emptied; a column of another type does not get this
    // entry.
    if (column.type == BEType::text || activityBulkEditMenuIsNumber(column))
        add(QStringLiteral("خالی کردن مقدار ستون"), MyIcons::Kind::Clear, [self](const BEColumn &c) {
            self->syncVisible();
            self->m_state->_emptyColumnValues(c);
        });
    add(QStringLiteral("پاک‌کردن ورودی‌های این ستون"), MyIcons::Kind::Delete,
        [self](const BEColumn &c) { self->m_state->_clearColumnInputs(c); });

    GridColumnMenu::popupAt(menu, globalPos);
    return menu;
}

// The confirmed text goes through two wrappers: the outer one stops a blank formula, the inner one
// finds the column again and refreshes the rows, and then the state's _applyFormula runs.
MyPopupDialog *ActivityBulkEdit::_formulaOnColumn(const BEColumn &column)
{
    QPointer<ActivityBulkEdit> self(this);
    const QString key = column.key;
    return BEColumnDialogs::_askFormula(BEText::formulaForColumn(column.title), QStringLiteral("+10%"),
                                        activityBulkEditMenuFormula(activityBulkEditMenuRun<const QString &>(
                                            self, key, &_ActivityBulkEditState::_applyFormula)));
}

MyPopupDialog *ActivityBulkEdit::_priceFromBuy(const BEColumn &column)
{
    // A column without a matching buy price gives no dialog, so callers must expect null. The menu
    // makes the same test, but a direct call does not pass through it.
    if (!_ActivityBulkEditState::_buyPriceKeyFor(column))
        return nullptr;
    QPointer<ActivityBulkEdit> self(this);
    const QString key = column.key;
    return BEColumnDialogs::_askFormula(
        BEText::priceFromBuyTitle(column.title), QStringLiteral("10"),
        activityBulkEditMenuFormula(
            activityBulkEditMenuRun<const QString &>(self, key, &_ActivityBulkEditState::_applyPriceFromBuy)),
        QStringLiteral(
            "درصد سود را وارد کنید؛ مثلاً ۱۰ یعنی قیمت خرید با ۱۰٪ افزایش. برای فرمول دقیق‌تر هم "
            "می‌توانید +10%، *1.2 یا +500 وارد کنید."),
        QStringLiteral("10"));
}

MyPopupDialog *ActivityBulkEdit::_genBarcodes(const BEColumn &column)
{
    QPointer<ActivityBulkEdit> self(this);
    const QString key = column.key;
    const auto prefixOf = [](const QString &text) {
        // A parsed prefix below 1 falls back to 200: 0 becomes 200, while 210 stays 210. The
        // suggested start and the sample both use this, so they agree on the prefix.
        const qint64 p = Test::tInt(text);
        return p < 1 ? qint64(200) : p;
    };
    BEColumnDialogs::CodeGenOptions o;
    o.title = QStringLiteral("تولید خودکار بارکد");
    o.description = QStringLiteral(
        "بارکد استاندارد ۱۳ رقمی ( EAN-13 ) با رقم کنترلی ساخته می‌شود ، فقط برای ردیف‌هایی که "
        "بارکدشان خالی است.\nپیشوند ۲۰۰ تا ۲۹۹ برای استفاده داخلی فروشگاه است و با بارکد کالاهای "
        "کارخانه‌ای تداخل ندارد.");
    o.prefixLabel = QStringLiteral("پیشوند");
    o.initialPrefix = QStringLiteral("200");
    o.prefixHint = QStringLiteral("200");
    o.numberPrefix = true;
    o.suggestStart = [prefixOf](const QString &p) { return QString::number(BECodes::nextBarcodeSerial(prefixOf(p))); };
    o.sample = [prefixOf](const QString &p, qint64 start) { return BECodes::ean13(prefixOf(p), start); };
    // The confirmed prefix arrives as text and the start as a number; the two template arguments
    // must match the order of the state method's parameters after the column.
    o.confirm = activityBulkEditMenuRun<const QString &, qint64>(self, key, &_ActivityBulkEditState::_genBarcodesRun);
    return BEColumnDialogs::_askCodeGen(o);
}

MyPopupDialog *ActivityBulkEdit::_genCodes(const BEColumn &column)
{
    QPointer<ActivityBulkEdit> self(this);
    const QString key = column.key;
    BEColumnDialogs::CodeGenOptions o;
    o.title = QStringLiteral("تولید خودکار کد");
    o.description = QStringLiteral(
        "فقط برای ردیف‌هایی که کدشان خالی است. اگر پیشوند بنویسی ، کد به شکل  KLA1024  ساخته می‌شود.");
    o.prefixLabel = QStringLiteral("پیشوند ( اختیاری )");
    // The dialog opens with the prefix the state holds, not with a fixed one as the barcode dialog
    // does.
    o.initialPrefix = m_state->_codePrefix;
    o.prefixHint = QStringLiteral("KLA");
    // The prefix is used as text with no fallback number, since it is optional here; the
    // suggestion is asked for again with the prefix it is given.
    o.suggestStart = [](const QString &p) { return QString::number(BECodes::nextCode(p)); };
    o.sample = [](const QString &p, qint64 start) { return BECodes::makeCode(p, start); };
    o.confirm = activityBulkEditMenuRun<const QString &, qint64>(self, key, &_ActivityBulkEditState::_genCodesRun);
    return BEColumnDialogs::_askCodeGen(o);
}
