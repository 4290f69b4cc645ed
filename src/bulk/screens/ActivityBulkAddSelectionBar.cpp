// The bulk product entry's selection bar (bulk apply and bulk delete) and the column menu of its
// header cells with the tools' dialogs. The rules are the state's; this file asks and shows.
#include "bulk/screens/ActivityBulkAdd.h"

#include "bulk/BAText.h"
#include "bulk/BECodes.h"
#include "bulk/BEKeyValue.h"
#include "bulk/screens/BADate.h"
#include "bulk/screens/BEColumnDialogs.h"
#include "bulk/screens/BEKeyValueSheet.h"
#include "bulk/screens/BulkAddLongText.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/Test.h"
#include "core/grid/BEStyle.h"
#include "core/grid/BPText.h"
#include "core/grid/GridModel.h"
#include "records/Store.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridBulkHead.h"
#include "ui/grid/GridBulkStrip.h"
#include "ui/grid/GridColumnMenu.h"
#include "ui/grid/GridView.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Selection with the mouse: the corner cell's check box over the row numbers selects all or
// none, Ctrl+click on a row's name ticks or unticks it, Ctrl+click on the corner cell is the
// corner's box.
class ActivityBulkAddBarPicks : public QObject
{
public:
    // The page is the QObject parent, so the filter goes with it. The view and the box are only
    // borrowed and must outlive the events handled here.
    ActivityBulkAddBarPicks(ActivityBulkAdd *page, GridView *view, QWidget *cornerBox)
        : QObject(page), m_page(page), m_view(view), m_box(cornerBox)
    { }
    // The corner's box at the leading edge of the header, over the column of row numbers.
    void placeBox()
    {
        QHeaderView *header = m_view->names()->horizontalHeader();
        const QSize size = m_box->sizeHint();
        // Centres the box in the 30 pixels at the header's right end. With a header of 200 by 40
        // and a box of 18 by 18, x is 170 + 6 = 176 and y is 11.
        m_box->move(header->width() - 30 + (30 - size.width()) / 2, (header->height() - size.height()) / 2);
        m_box->raise();
    }

protected:
    // Watches three objects: the viewport of the names table for ticking rows, the corner header's
    // viewport for ticking all, and the corner header itself for its resizing. Returning true
    // keeps an event from the watched widget.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        // The box is placed by hand and not by a layout, so it must be moved with each new header
        // size. The event goes on, as the header needs it too.
        if (t == QEvent::Resize && watched == m_view->names()->horizontalHeader()) {
            placeBox();
            return false;
        }
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
            return false;
        auto *m = static_cast<QMouseEvent *>(event);
        // A plain click passes through to the table. Meta is accepted beside Control, since Qt
        // swaps the two keys on macOS.
        if (m->button() != Qt::LeftButton || !(m->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        // Press and double click are swallowed so that the table starts no selection or editing of
        // its own. The toggle waits for the release, so one click toggles once.
        if (t != QEvent::MouseButtonRelease)
            return true;
        QTableView *names = m_view->names();
        const QObject *header = names->horizontalHeader()->viewport();
        if (watched == header) {
            m_page->_stopEdit();
            m_page->state()->_toggleSelectAll();
            return true;
        }
        // The position is relative to the watched viewport, which is what indexAt expects. A click
        // below the last row gives an invalid index and ticks nothing, but is swallowed all the
        // same.
        const QModelIndex i = names->indexAt(m->position().toPoint());
        if (i.isValid())
            m_page->state()->_toggleSelected(i.data(GridModel::RowKeyRole).toString());
        return true;
    }

private:
    ActivityBulkAdd *m_page;
    GridView *m_view;
    QWidget *m_box;
};

// A click on a number field of the bar: the pad opens in place of the typing when the opener
// says so.
class ActivityBulkAddBarPad : public QObject
{
public:
    // Parented to the field it watches, so it is deleted together with it when the bar's inputs
    // are replaced.
    ActivityBulkAddBarPad(QObject *parent, std::function<bool()> open) : QObject(parent), m_open(std::move(open)) { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        // The opener is asked at each click, so a changed option works without a rebuild. True
        // consumes the press; false, or no opener, leaves it to the field for typing.
        return m_open && m_open();
    }

private:
    std::function<bool()> m_open;
};

// The object name ties an input to its column: rebuildBulkInputs sets it and refreshBulkInput
// searches by it, so both must use this function.
QString activityBulkAddBarInputName(const QString &key) { return QStringLiteral("bulk_input_") + key; }

// An empty input shows the column's title in the hint colour, framed by the empty cells' grey
// (the hint would not read on that grey), a filled one its value on the filled cells' tint.
void activityBulkAddBarStyle(QWidget *w, bool empty)
{
    // The border travels inside the background text, as both end up in one rule. HexArgb keeps the
    // tint's alpha, which the plain name() would drop.
    const QString background =
        empty ? QStringLiteral("%1;border:1px solid %2").arg(MyColors::bg_white().name(), MyColors::bg_gray().name())
              : BEStyle::fieldChanged().name(QColor::HexArgb) + QStringLiteral(";border:none");
    const bool line = qobject_cast<QLineEdit *>(w) != nullptr;
    // A line edit's colour comes from its palette: a colour in the sheet would be its
    // placeholder's too, at half strength.
    const QString color =
        line ? QString() : QStringLiteral("color:%1;").arg((empty ? MyColors::hint() : MyColors::text_black()).name());
    // The class name serves as the selector, so the rule reaches the field and not the differently
    // typed children inside it, such as the button of the number pad's sign.
    w->setStyleSheet(QStringLiteral("%1{background:%2;%3border-radius:9px;margin:7px 3px;padding:0 6px;}")
                         .arg(QString::fromLatin1(w->metaObject()->className()), background, color));
    if (line) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Text, MyColors::text_black());
        pal.setColor(QPalette::PlaceholderText, MyColors::hint());
        w->setPalette(pal);
    }
}

} // namespace

// Builds the bar's head and the corner's box and wires both to the state. It is meant to run once
// per view, since another call would add a second box, event filter and set of connections. The
// inputs are not made here: _syncBulkBar makes them when it sees that the columns differ from
// m_bulkKeys.
void ActivityBulkAdd::setupSelection()
{
    if (!m_view)
        return;
    // The apply button with its text (only its icon while the name column is collapsed), the
    // red bin and the grey cross.
    auto *head =
        new GridBulkHead(MyIcons::icon(MyIcons::Kind::Check, MyColors::color_attention(), 16), QStringLiteral("اعمال"));
    head->setObjectName(QStringLiteral("bulkAddBarHead"));
    head->count()->setObjectName(QStringLiteral("bulkAddBarCount"));
    head->apply()->setObjectName(QStringLiteral("bulkAddBarApply"));
    head->apply()->setFlat(true);
    // The tick in the accent colour; the word in the text colour, which reads on both themes.
    head->apply()->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-weight:bold;border:none;padding:2px 6px;}")
                                     .arg(MyColors::text_black().name()));
    auto *bin = new QToolButton;
    bin->setObjectName(QStringLiteral("bulkAddBarDelete"));
    bin->setIcon(MyIcons::icon(MyIcons::Kind::Delete, MyColors::red(), 18));
    bin->setToolTip(QStringLiteral("حذف ردیف‌های انتخاب‌شده"));
    bin->setAutoRaise(true);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("bulkAddBarClose"));
    close->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_gray(), 18));
    close->setToolTip(QStringLiteral("لغو انتخاب"));
    close->setAutoRaise(true);
    head->addDelete(bin);
    head->addClose(close);
    // Asked as a callback, so the head can follow the name column's present state instead of the
    // one at setup.
    head->isCollapsed = [this] { return m_view && m_view->collapsed(); };
    m_bulkHead = head;
    connect(head, &GridBulkHead::applyClicked, this, [this] {
        _stopEdit();
        m_state->_applyBulk();
        // With the keys cleared, the comparison in _syncBulkBar fails and the inputs are built
        // anew from the bulk row.
        m_bulkKeys.clear(); // the bar was emptied
        _syncBulkBar();
    });
    connect(head, &GridBulkHead::deleteClicked, this, [this] { _askDeleteSelected(); });
    connect(head, &GridBulkHead::closeClicked, this, [this] { m_state->_clearSelection(); });
    m_view->bulkStrip()->setHead(head);

    QHeaderView *corner = m_view->names()->horizontalHeader();
    MyCheckBox::Options all;
    all.color = MyColors::text_gray();
    // The box's new value is ignored: the state decides between all and none, and _syncBulkBar
    // sets the tick from the selection afterwards.
    all.onChanged = [this](bool) {
        _stopEdit();
        m_state->_toggleSelectAll();
    };
    // A child of the header, so it moves and hides with it; its position comes from placeBox.
    auto *allBox = new MyCheckBox(all, corner);
    allBox->setObjectName(QStringLiteral("bulkAddSelectAll"));
    allBox->setToolTip(QStringLiteral("انتخاب همه / لغو انتخاب"));
    m_selectAll = allBox;
    auto *picks = new ActivityBulkAddBarPicks(this, m_view, allBox);
    // Mouse events of a table or header arrive at its viewport, while the resize that placeBox
    // needs is watched on the header itself. Hence the corner is registered twice.
    m_view->names()->viewport()->installEventFilter(picks);
    corner->viewport()->installEventFilter(picks);
    corner->installEventFilter(picks);
    picks->placeBox();
    allBox->show();

    // A row is drawn by two tables, its name in one and its cells in the other, so both must be
    // repainted when its selection changes.
    connect(m_state, &_ActivityBulkAddState::selectionChanged, this, [this] {
        m_view->body()->viewport()->update();
        m_view->names()->viewport()->update();
        updateBar();
    });

    // The section is turned into a key and looked up in the catalogue; a column the catalogue
    // doesn't know gets no menu.
    m_view->setHeaderMenu([this](int section, const QPoint &at) {
        if (const std::optional<BAColumn> c = BAColumns::byKey(m_model->column(section).key))
            _columnMenu(*c, at);
    });
}

// Brings the bar in line with the selection and the columns: corner tick, count, inputs, then
// visibility. It can be called at any time, and does nothing until setupSelection has made the
// head.
void ActivityBulkAdd::_syncBulkBar()
{
    if (!m_view || !m_bulkHead)
        return;
    const int n = int(m_state->_selected.size());
    // Ticked while every row is selected.
    static_cast<MyCheckBox *>(m_selectAll)->setValue(m_state->_allSelected());
    auto *head = static_cast<GridBulkHead *>(m_bulkHead);
    head->count()->setText(BPText::bulkSelectedCount(n));
    head->follow();
    const QStringList keys = columnKeys(m_state->_columns);
    // The comparison includes the order, so moving a column rebuilds the inputs too. With the same
    // columns the widgets stay, which keeps focus and caret, and their values are refreshed only
    // while something is selected.
    if (keys != m_bulkKeys)
        rebuildBulkInputs();
    else if (n > 0)
        for (const BAColumn &c : m_state->_columns)
            refreshBulkInput(c.key);
    // Done last, so the strip appears with inputs that already fit the columns.
    m_view->bulkStrip()->setShown(n > 0);
}

// Makes one input per column, in column order: a line edit for text and numbers, a tick for
// booleans, and a button that opens a picker for the rest. The values live in the state's bulk row
// and not in the widgets, so a rebuild loses nothing that was entered.
void ActivityBulkAdd::rebuildBulkInputs()
{
    m_bulkKeys.clear();
    QList<QWidget *> inputs;
    QList<int> widths;
    QPointer<ActivityBulkAdd> self(this);
    _ActivityBulkAddState *s = m_state;
    QHeaderView *header = m_view->body()->horizontalHeader();
    for (int i = 0; i < m_state->_columns.size(); ++i) {
        const BAColumn c = m_state->_columns[i];
        m_bulkKeys << c.key;
        // Takes the grid's present width so the input stands under its column. A hidden section
        // reports 0 and a column may not have its section yet; both fall back to the catalogue's
        // width.
        const int w = i < header->count() ? header->sectionSize(i) : 0;
        widths << (w > 0 ? w : int(c.width));
        QWidget *input = nullptr;
        if (c.isTextInput()) {
            auto *edit = new QLineEdit;
            edit->setPlaceholderText(c.title);
            // Numbers read from left to right even when the page runs from right to left.
            if (c.isNumeric())
                edit->setLayoutDirection(Qt::LeftToRight);
            // textEdited fires for the user's typing but not for setText, so writing the stored
            // text back here, or from refreshBulkInput, does not run this again.
            connect(edit, &QLineEdit::textEdited, this, [s, c, edit](const QString &text) {
                s->_set(s->_bulkRow, c, text);
                // The state may store something other than what was typed, so the value is read
                // back. The field is rewritten only on a difference, because setText moves the
                // caret to the end.
                const QString stored = s->_raw(s->_bulkRow, c);
                if (stored != text)
                    edit->setText(stored);
            });
            if (c.isNumeric()) {
                // The number pad's sign, as in the grid's cells, and with the pad's option on
                // a click on the field opens the pad in place of typing.
                QAction *pad = edit->addAction(MyIcons::icon(MyIcons::Kind::Calculator, MyColors::text_gray(), 16),
                                               QLineEdit::LeadingPosition);
                pad->setObjectName(QStringLiteral("numPad"));
                pad->setToolTip(QStringLiteral("ماشین‌حساب"));
                connect(pad, &QAction::triggered, this, [self, c] {
                    if (self)
                        self->_openNumPad(&self->m_state->_bulkRow, c, true);
                });
                // The filter guards against a page that has gone, and reads the pad option at the
                // moment of the click. The sign's own action above opens the pad whatever the
                // option says.
                edit->installEventFilter(new ActivityBulkAddBarPad(edit, [self, c] {
                    if (!self || !self->m_state->_numPad)
                        return false;
                    self->_openNumPad(&self->m_state->_bulkRow, c, true);
                    return true;
                }));
            }
            input = edit;
        } else if (c.type == BAType::boolean) {
            // The holder exists to centre the tick. It carries the column's object name, and
            // refreshBulkInput reaches the tick through the child name set below.
            auto *holder = new QWidget;
            auto *h = new QHBoxLayout(holder);
            h->setContentsMargins(0, 0, 0, 0);
            MyCheckBox::Options opts;
            opts.color = MyColors::text_gray();
            // Ticked or empty: the bar switches a column on in many rows, never off.
            opts.onChanged = [s, c](bool on) { s->_set(s->_bulkRow, c, on ? QStringLiteral("1") : QString()); };
            auto *tick = new MyCheckBox(opts);
            tick->setObjectName(QStringLiteral("tick"));
            tick->setToolTip(c.title);
            h->addWidget(tick, 0, Qt::AlignCenter);
            input = holder;
        } else {
            auto *button = new QPushButton;
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            connect(button, &QPushButton::clicked, this, [self, c] {
                if (!self)
                    return;
                _ActivityBulkAddState *st = self->m_state;
                // Read at the click and not when the button was made, so the picker starts from
                // the latest value.
                const QString current = st->_raw(st->_bulkRow, c);
                const QString subtitle = BAText::bulkApplyOn(int(st->_selected.size()));
                // The common end of the pickers: an unset answer changes nothing, an empty one
                // clears the bar's value. It touches only the bulk row; the selected rows change
                // when the apply button is pressed.
                const auto take = [self, c](const std::optional<QString> &value) {
                    if (!self || !value)
                        return;
                    self->m_state->_set(self->m_state->_bulkRow, c, *value);
                    self->refreshBulkInput(c.key);
                };
                switch (c.type) {
                case BAType::group: {
                    // "12|3" gives main group 12 and subgroup 3. value() returns an empty string
                    // for a missing part, so an empty or one-part text is no out-of-range access.
                    const QStringList parts = current.split(u'|');
                    BulkEditPickers::pickGroup(self, Test::tInt(parts.value(0)), Test::tInt(parts.value(1)), take);
                    break;
                }
                case BAType::tags:
                    BulkEditPickers::pickTags(self, current, take);
                    break;
                case BAType::keyValue:
                    BEKeyValue::show(self, current, subtitle, take);
                    break;
                case BAType::multiline:
                    BulkAddLongText::show(self, current, c.maxLen, subtitle, c.title, take);
                    break;
                case BAType::date:
                    // No "for all rows" here: the bar is itself for many rows.
                    BADate::pick(
                        self, current, st->_defaults.dateType, false,
                        [take](const std::optional<BADateResult> &r) {
                            if (r)
                                take(r->date);
                        },
                        subtitle);
                    break;
                case BAType::store:
                    Store::selectPopup([take](qint64 id) {
                        // An id of zero or below is not taken, and the bar keeps the value it had.
                        if (id > 0)
                            take(QString::number(id));
                    });
                    break;
                case BAType::attributes: {
                    // The bar has no product row whose attributes its values could come from.
                    MyPopup::MessageOptions o;
                    o.desc = QStringLiteral("ابتدا برای کالای اصلی ویژگی انتخاب کنید.");
                    o.title_icon = MyIcons::Kind::Info;
                    MyPopup::message(QStringLiteral("ویژگی‌ها"), o);
                    break;
                }
                default:
                    break;
                }
            });
            input = button;
        }
        // Must come before the refresh at the end, which finds the inputs by this name.
        input->setObjectName(activityBulkAddBarInputName(c.key));
        inputs << input;
    }
    // The two lists run in parallel, one width for each input in the same order.
    m_view->bulkStrip()->setInputs(inputs, widths);
    // New widgets start blank, so each is filled and styled from the bulk row.
    for (const BAColumn &c : m_state->_columns)
        refreshBulkInput(c.key);
    m_view->syncH();
}

// Shows the bulk row's value in one input, whichever kind it is. A key without an input or unknown
// to the catalogue is ignored, so callers need not check that the column is shown.
void ActivityBulkAdd::refreshBulkInput(const QString &columnKey)
{
    if (!m_view)
        return;
    const std::optional<BAColumn> c = BAColumns::byKey(columnKey);
    QWidget *input = nullptr;
    for (QWidget *w : m_view->bulkStrip()->inputs())
        if (w->objectName() == activityBulkAddBarInputName(columnKey))
            input = w;
    if (!c || !input)
        return;
    const QString value = m_state->_raw(m_state->_bulkRow, *c);
    if (auto *edit = qobject_cast<QLineEdit *>(input)) {
        // Equal text is not set again, as that would throw the caret to the end while the user
        // types.
        if (edit->text() != value)
            edit->setText(value);
        activityBulkAddBarStyle(edit, value.trimmed().isEmpty());
    } else if (auto *button = qobject_cast<QPushButton *>(input)) {
        // A button has room for one line, so long text is flattened and other values use their
        // display form. A date is replaced below by its stored text.
        QString shown = c->type == BAType::multiline ? BulkAddLongText::oneLine(value) : m_state->_display(*c, value);
        if (c->type == BAType::date)
            shown = value;
        // Judged on the shown text and not on the stored value, so a value that displays as blank
        // still shows the column's title.
        const bool empty = shown.trimmed().isEmpty();
        button->setText(empty ? c->title : shown);
        activityBulkAddBarStyle(button, empty);
    } else if (auto *tick = input->findChild<MyCheckBox *>(QStringLiteral("tick"))) {
        // Just "1" counts as ticked; an empty or any other value shows as unticked.
        tick->setValue(value == QLatin1String("1"));
    }
}

// The count in the question is taken when it opens, while the deletion works on the selection as
// it is when confirmed. The open cell editor is ended only after the confirmation, so declining
// leaves it alone.
void ActivityBulkAdd::_askDeleteSelected()
{
    if (m_state->_selected.isEmpty())
        return;
    QPointer<ActivityBulkAdd> self(this);
    askConfirm(
        QStringLiteral("حذف ردیف"), BAText::deleteRowsConfirm(int(m_state->_selected.size())),
        [self] {
            if (!self || self->m_leaving)
                return;
            self->_stopEdit();
            self->m_state->_deleteSelected();
        },
        MyIcons::Kind::Delete, QStringLiteral("حذف"));
}

// Builds the menu for one column, shows it at the given screen position and returns it. Fill,
// copy, paste and clear are offered for each column; code, barcode and margin tools depend on the
// key, and rounding on the column being numeric.
QMenu *ActivityBulkAdd::_columnMenu(const BAColumn &column, const QPoint &globalPos)
{
    _stopEdit();
    QMenu *menu = GridColumnMenu::make(this, column.title);
    menu->setObjectName(QStringLiteral("baColumnMenu"));

    QPointer<ActivityBulkAdd> self(this);
    const QString key = column.key;
    // Each entry runs once the menu has closed, on the column as the catalogue has it.
    const auto add = [&](const QString &text, MyIcons::Kind icon, std::function<void(const BAColumn &)> fn) {
        // The helper borrows this function's locals, but the stored callback owns its copies of
        // the key and the function, as it may run after the locals are gone.
        GridColumnMenu::addEntry(menu, icon, text, [self, key, fn = std::move(fn)] {
            if (!self || self->m_leaving)
                return;
            if (const std::optional<BAColumn> c = BAColumns::byKey(key))
                fn(*c);
        });
    };
    _ActivityBulkAddState *s = m_state;
    add(QStringLiteral("تکرار مقدار ردیف اول در همهٔ ردیف‌ها"), MyIcons::Kind::ArrowDown,
        [s](const BAColumn &c) { s->_fillDown(c); });
    if (key == QLatin1String("product_code") || key == QLatin1String("sku_code"))
        add(QStringLiteral("تولید خودکار کد کالا"), MyIcons::Kind::Tag,
            [self](const BAColumn &c) { self->_genCodes(c); });
    if (key == QLatin1String("bar_code"))
        add(QStringLiteral("تولید خودکار بارکد"), MyIcons::Kind::Barcode,
            [self](const BAColumn &c) { self->_genBarcodes(c); });
    // The margin tool works from the buy price, so it is limited to the sell price columns.
    if (key == QLatin1String("sell_price") || key == QLatin1String("sell_price2")
        || key == QLatin1String("sell_price_sub"))
        add(QStringLiteral("محاسبه از قیمت خرید (درصد سود)"), MyIcons::Kind::Percent,
            [self](const BAColumn &c) { self->_marginFrom(c); });
    if (column.isNumeric())
        add(QStringLiteral("گرد کردن مقادیر این ستون"), MyIcons::Kind::SumSign,
            [self](const BAColumn &c) { self->_roundColumn(c); });
    add(QStringLiteral("کپی‌کردن کل ستون"), MyIcons::Kind::Copy,
        [self](const BAColumn &c) { self->_copyColumn(c); });
    add(QStringLiteral("چسباندن در این ستون"), MyIcons::Kind::Download,
        [self](const BAColumn &c) { self->_pasteColumn(c); });
    add(QStringLiteral("خالی کردن این ستون"), MyIcons::Kind::Clear, [s](const BAColumn &c) { s->_clearColumn(c); });

    GridColumnMenu::popupAt(menu, globalPos);
    return menu;
}

void ActivityBulkAdd::_copyColumn(const BAColumn &column)
{
    QGuiApplication::clipboard()->setText(m_state->_copyColumnText(column));
    _toast(QStringLiteral("کپی شد"));
}

void ActivityBulkAdd::_pasteColumn(const BAColumn &column)
{
    // Takes the clipboard's plain text; a clipboard without text gives an empty string, which is
    // passed on as well.
    m_state->_pasteColumnText(column, QGuiApplication::clipboard()->text());
}

// Opens the number dialog and lets the answer through only while the page exists and is not
// leaving. The tools below hold the state by plain pointer and rely on this check, so they should
// ask through here and not open the dialog directly. The text is handed on unparsed.
MyPopupDialog *ActivityBulkAdd::_askNumber(const QString &title, const QString &text, const QString &initial,
                                           std::function<void(const QString &)> onConfirm)
{
    QPointer<ActivityBulkAdd> self(this);
    return BEColumnDialogs::_askNumber(title, text, initial, [self, onConfirm](const QString &t) {
        if (self && !self->m_leaving && onConfirm)
            onConfirm(t);
    });
}

MyPopupDialog *ActivityBulkAdd::_roundColumn(const BAColumn &column)
{
    _ActivityBulkAddState *s = m_state;
    return _askNumber(
        QStringLiteral("گرد کردن"),
        QStringLiteral(
            "مقادیر به نزدیک‌ترین مضرب این عدد گرد می‌شوند؛ مثلاً ۱٬۰۰۰."),
        QStringLiteral("1000"), [s, column](const QString &t) { s->_roundColumnRun(column, t); });
}

MyPopupDialog *ActivityBulkAdd::_marginFrom(const BAColumn &column)
{
    _ActivityBulkAddState *s = m_state;
    // The margin from the defaults is offered first, and 20 when it is blank. As the dialog
    // explains, 20 means that a buy price of 1000 leads to a sell price of 1200.
    const QString margin = m_state->_defaults.margin.trimmed();
    return _askNumber(QStringLiteral("محاسبه قیمت فروش"),
                      QStringLiteral("درصد سود نسبت به قیمت خرید را وارد کنید؛ مثلاً با واردکردن ۲۰، قیمت فروش ۲۰٪ "
                                     "بیشتر از قیمت خرید محاسبه می‌شود."),
                      margin.isEmpty() ? QStringLiteral("20") : margin,
                      [s, column](const QString &t) { s->_marginFromRun(column, t); });
}

MyPopupDialog *ActivityBulkAdd::_genBarcodes(const BAColumn &column)
{
    // The 200 offered as the prefix is the start of the range that the dialog's text names for a
    // shop's internal use.
    _ActivityBulkAddState *s = m_state;
    return _askNumber(
        QStringLiteral("تولید خودکار بارکد"),
        QStringLiteral(
            "بارکد استاندارد ۱۳ رقمی (EAN-13) همراه با رقم کنترلی تولید می‌شود و فقط برای "
            "ردیف‌های بدون بارکد است.\nپیشوندهای ۲۰۰ تا ۲۹۹ برای استفادهٔ داخلی فروشگاه در "
            "نظر گرفته شده‌اند و با بارکدهای کارخانه‌ای تداخلی ندارند."),
        QStringLiteral("200"), [s, column](const QString &t) { s->_genBarcodesRun(column, t); });
}

MyPopupDialog *ActivityBulkAdd::_genCodes(const BAColumn &column)
{
    _ActivityBulkAddState *s = m_state;
    return _askCodeGen([s, column](const QString &prefix, qint64 start) { s->_genCodesRun(column, prefix, start); });
}

// Asks for a prefix and a first number, then passes both to onConfirm under the same page check as
// _askNumber.
MyPopupDialog *ActivityBulkAdd::_askCodeGen(std::function<void(const QString &prefix, qint64 start)> onConfirm)
{
    QPointer<ActivityBulkAdd> self(this);
    BEColumnDialogs::CodeGenOptions o;
    o.title = QStringLiteral("تولید خودکار کد کالا");
    o.description = QStringLiteral(
        "با واردکردن پیشوند، کدهایی مانند KLA1024 ساخته می‌شوند. برای پیشوند خالی، "
        "فقط عدد تولید می‌شود.");
    o.prefixLabel = QStringLiteral("پیشوند (اختیاری)");
    o.prefixHint = QStringLiteral("KLA");
    // Starts from the prefix the state remembers, so a further run can continue the same series.
    o.initialPrefix = m_state->_lastCodePrefix;
    o.startLabel = QStringLiteral("شروع شماره‌گذاری از");
    o.width = 380;
    o.sampleFollowsStart = false;
    // The suggested start is worked out from the prefix given to it, so it can change as another
    // prefix is entered. This callback and the sample below capture nothing, hence they need no
    // check of the page.
    o.suggestStart = [](const QString &p) { return QString::number(BECodes::nextCode(p)); };
    o.sample = [](const QString &p, qint64 start) { return BECodes::makeCode(p, start); };
    o.confirm = [self, onConfirm](const QString &prefix, qint64 start) {
        if (self && !self->m_leaving && onConfirm)
            onConfirm(prefix, start);
    };
    return BEColumnDialogs::_askCodeGen(o);
}
