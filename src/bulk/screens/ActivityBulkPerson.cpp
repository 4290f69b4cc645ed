/*
 * Runs a grid page for entering many persons at once or editing chosen ones. Rows, typed values
 * and clear marks live in m_state; the grid model reads them through callbacks, and a delegate
 * paints the cells and opens the text editors. Editors, dialogs and clears all write to the state,
 * whose signals then refresh the page. Dialog answers come later, so they find their row again by
 * key. Permission is settled first in the constructor, and a denied page never gets a grid, so
 * many methods test for one. m_leaving marks the way out, after which late callbacks do nothing to
 * the page.
 */
#include "bulk/screens/ActivityBulkPerson.h"

#include "account/Access.h"
#include "bulk/BulkPersonPickers.h"
#include "bulk/screens/BADate.h"
#include "bulk/screens/BPImportUi.h"
#include "bulk/screens/BPSaveDialogs.h"
#include "bulk/screens/BulkAddLongText.h"
#include "bulk/screens/BulkPersonColumnSelector.h"
#include "bulk/screens/BulkPersonGroupChooser.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/grid/BEStyle.h"
#include "core/grid/BPText.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridNameEntryModel.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridCellDelegate.h"
#include "ui/grid/GridCellEditor.h"
#include "ui/grid/GridColumnChooser.h"
#include "ui/grid/GridView.h"

#include <QLineEdit>
#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QDebug>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointF>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <cmath>
#include <exception>

namespace {

// Leads from the kit's column back to the person column by their common key. The result is empty
// for an unknown key, so callers test it before use.
std::optional<BPColumn> bpColumnOf(const GridColumn &c) { return BPColumns::byKey(c.key); }

// The frozen name column: one name per shown row, after the grid model's rows.
GridNameEntryModel::Source bpNameSource(_ActivityBulkPersonState *s)
{
    // The callbacks keep the bare state pointer, so the state must outlive the model that holds
    // them.
    GridNameEntryModel::Source source;
    source.rowCount = [s] { return s->rowCount(); };
    source.name = [s](int r) { return s->_typed(*s->row(r), s->_nameColumn); };
    source.rowKey = [s](int r) { return s->row(r)->key; };
    source.title = [s] { return s->_nameColumn.title; };
    return source;
}

// A picker's or long text's sign at the cell's end; the room left for the text.
QRectF bpCellSign(QPainter *p, QRectF area, bool rtl, MyIcons::Kind sign)
{
    // The sign is a 14 pixel square, centred in height, at the left end in right-to-left layout
    // and at the right end otherwise. The text gives up 18 pixels on that side, so 4 stay free
    // between them: an area 100 wide leaves 82.
    const QRectF mark(rtl ? area.left() : area.right() - 14, area.center().y() - 7, 14, 14);
    MyIcons::paint(sign, *p, mark, MyColors::text_gray());
    area.adjust(rtl ? 18 : 0, 0, rtl ? 0 : -18, 0);
    return area;
}

void bpPaintTile(QPainter *p, const QRectF &tile, const ActivityBulkPerson::Deco &deco)
{
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    // A see-through fill gets a white tile beneath it first, so the row's tint does not mix into
    // its colour.
    if (deco.fill.alpha() < 255) {
        p->setBrush(MyColors::bg_white());
        p->drawRoundedRect(tile, 9, 9);
    }
    p->setBrush(deco.fill);
    // Without a valid border colour the pen stays NoPen and the tile is drawn with its fill alone.
    if (deco.border.isValid())
        p->setPen(QPen(deco.border, 1.4));
    p->drawRoundedRect(tile, 9, 9);
}

// The person cells: the read view of the page (stored values faded, clears in red, typed text
// bold), the tile by the cell's state, and the in-place editor of text and number cells.
class BPCellDelegate : public GridCellDelegate
{
public:
    BPCellDelegate(ActivityBulkPerson *page, GridView *view, GridModel *model)
        : GridCellDelegate(view, model), m_page(page), m_view(view), m_grid(model)
    {
        insetY = 7;
        // Going on to the cell below passes through the page, which may let the state add a tail
        // row before the view moves.
        continueBelow = [page](int row, int col) { page->continueBelow(row, col); };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The index counts shown rows, which a search can make differ from the state's rows, so
        // the page translates it.
        BPRow *row = m_page->rowOfView(index.row());
        const std::optional<BPColumn> column = bpColumnOf(m_grid->column(index.column()));
        if (!row || !column)
            return;
        // _cell changes pen, brush, font and render hints; save and restore keep them from
        // reaching the next cell.
        p->save();
        _cell(p, option, *row, *column, index.row());
        p->restore();
    }

    // The cell of a row and column: the row's tint, the tile by the cell's state, then by the
    // column's type the long-text cell, the picker cell or the text cell.
    void _cell(QPainter *p, const QStyleOptionViewItem &option, const BPRow &row, const BPColumn &column,
               int rowIndex) const
    {
        _ActivityBulkPersonState *s = m_page->state();
        const QRect r = option.rect;
        // Painted first because the tile, the focus ring and the text lie on top of it. The tint
        // goes by the shown row number, the selection by the row's key, so a selection stays with
        // its person when rows are filtered.
        GridCellDelegate::paintRowBackground(p, r, rowIndex, s->_selected.contains(row.key));
        const QRectF tile = QRectF(r).adjusted(insetX, insetY, -insetX, -insetY);
        const ActivityBulkPerson::CellLook look = m_page->_look(row, column);
        // Errors, warnings and clear marks are all looked up by this one key made of row and
        // column.
        const QString key = _ActivityBulkPersonState::_ck(row, column);
        // Picker and long-text cells carry no error or warning marks.
        const bool marks = column.isTextInput();
        bpPaintTile(p, tile,
                    ActivityBulkPerson::_cellDeco(look.changed, marks && s->_errors.contains(key),
                                                  marks && s->_warnings.contains(key)));
        // The ring comes after the tile and without a brush, so it outlines the focused cell and
        // leaves the state's fill visible.
        if (option.state & QStyle::State_HasFocus) {
            p->setBrush(Qt::NoBrush);
            p->setPen(QPen(MyColors::legibleOn(MyColors::color_primary(), MyColors::bg_white()), 2));
            p->drawRoundedRect(tile, 9, 9);
        }
        QFont f = option.font;
        f.setPixelSize(13);
        // Bold has to be set before the text is measured in _textCell, since bold letters are
        // wider and the cut depends on the painter's font.
        f.setBold(look.bold);
        p->setFont(f);
        const QRectF area = tile.adjusted(8, 0, -8, 0);
        const bool rtl = option.direction == Qt::RightToLeft;
        switch (column.type) {
        case BPType::multiline:
            _longCell(p, area, rtl, look, column);
            break;
        case BPType::date:
        case BPType::location:
        case BPType::groups:
            _pickerCell(p, area, rtl, look, column);
            break;
        default:
            _textCell(p, area, look, column);
            break;
        }
    }

    // A picked value (birthday, location, groups): its sign at the cell's end, its summary.
    void _pickerCell(QPainter *p, QRectF area, bool rtl, const ActivityBulkPerson::CellLook &look,
                     const BPColumn &column) const
    {
        // Only date, location and groups cells come here, so the last branch stands for groups.
        const MyIcons::Kind sign = column.type == BPType::date       ? MyIcons::Kind::Cake
                                   : column.type == BPType::location ? MyIcons::Kind::Pin
                                                                     : MyIcons::Kind::Tag;
        // bpCellSign does two things in this call: it paints the sign and returns the smaller area
        // the text must keep to.
        _textCell(p, bpCellSign(p, area, rtl, sign), look, column);
    }

    // A multi-line text (address, notes): the edit sign and the text's one-line preview.
    void _longCell(QPainter *p, QRectF area, bool rtl, const ActivityBulkPerson::CellLook &look,
                   const BPColumn &column) const
    {
        _textCell(p, bpCellSign(p, area, rtl, MyIcons::Kind::Edit), look, column);
    }

    // The read view of a text: one line, cut with an ellipsis; numbers centred and phones, as
    // numbers, left to right.
    void _textCell(QPainter *p, const QRectF &area, const ActivityBulkPerson::CellLook &look,
                   const BPColumn &column) const
    {
        // Text is aligned to the right whatever the layout direction; only number cells are
        // centred.
        QTextOption opt(column.type == BPType::number ? Qt::AlignCenter
                                                      : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        opt.setWrapMode(QTextOption::NoWrap);
        if (column.type == BPType::number || column.isPhone)
            opt.setTextDirection(Qt::LeftToRight);
        QString text = look.text;
        // Line breaks become blanks so that a text of several lines still reads as one: "a", a
        // break and "b" show as "a b".
        text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        const QFontMetrics fm(p->font());
        // The text is cut only when it is wider than the area, and after the line breaks are gone,
        // so the measured text is the drawn one.
        if (fm.horizontalAdvance(text) > area.width())
            text = fm.elidedText(text, Qt::ElideRight, int(area.width()));
        p->setPen(look.color);
        p->drawText(area, text, opt);
    }

    // Returning null makes the view open no editor, which keeps picker and long-text cells out of
    // in-place typing even if an edit is asked for.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Only text and number cells are typed in place; the others have their dialogs.
        const std::optional<BPColumn> column = bpColumnOf(m_grid->column(index.column()));
        BPRow *row = m_page->rowOfView(index.row());
        if (!column || !row || !column->isTextInput())
            return nullptr;
        return _editorCell(parent, index, row, *column);
    }

    // The in-place text field of a text or number cell.
    QWidget *_editorCell(QWidget *parent, const QModelIndex &index, BPRow *row, const BPColumn &c) const
    {
        const std::optional<BPColumn> column = c;
        // Numbers are not regrouped while typed; every column keeps to its length.
        GridColumn gc = column->toGrid();
        // The kind is replaced on a copy of the column, so the catalogue's own kind stays as it
        // is.
        gc.kind = column->isPhone ? GridKind::Phone : GridKind::Text;
        auto *edit = new GridCellEditor(gc, parent);
        // A limit of zero or less leaves the field's default length in force.
        if (column->maxLen > 0)
            edit->setMaxLength(column->maxLen);
        if (column->isPhone) {
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        } else if (column->type == BPType::number) {
            edit->setLayoutDirection(Qt::LeftToRight);
            edit->setAlignment(Qt::AlignCenter);
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        QFont f = edit->font();
        f.setBold(true);
        edit->setFont(f);
        // The stored value, or the title when there is none, shows faintly while the field is
        // empty, so the user sees what typing would replace.
        edit->setPlaceholderText(m_page->_hint(*row, *column));
        // createEditor is const but an event filter must be a non-const object, hence the cast.
        // Through the filter the delegate sees the editor's keys and focus changes.
        edit->installEventFilter(const_cast<BPCellDelegate *>(this));
        m_view->editorOpened(index);
        // From here on the text flows into the state at each change, tied to the row's key and not
        // to its pointer.
        m_page->attachEditor(edit, row->key, *column);
        return edit;
    }
    // Nothing is left to commit when an editor closes, because attachEditor has already sent each
    // change to the state. The empty body keeps the default commit from writing to the model a
    // second time.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }

private:
    ActivityBulkPerson *m_page;
    GridView *m_view;
    GridModel *m_grid;
};

// Describes the grid to the kit as callbacks on the state, so the model asks for current values
// instead of holding a copy of the rows.
GridConfig bpGridConfig(_ActivityBulkPersonState *s)
{
    GridConfig cfg;
    // The catalogue holds every known column; which of them are shown is set apart, through the
    // column keys.
    for (const BPColumn &c : BPColumns::all())
        cfg.catalogue.append(c.toGrid());
    cfg.rowCount = [s] { return s->rowCount(); };
    cfg.rowKey = [s](int r) { return s->row(r)->key; };
    // The row's name here is the effective one, while the frozen name column shows only what was
    // typed.
    cfg.rowName = [s](int r) { return s->_effective(*s->row(r), s->_nameColumn); };
    cfg.matches = [s](int r, const QString &q) {
        return s->matches(*s->row(r), _ActivityBulkPersonState::normaliseQuery(q));
    };
    cfg.hint = [](int, const GridColumn &c) { return c.title; };
    // Cells are read as the effective value in display form. A column key unknown to the persons
    // gives an empty text.
    cfg.text = [s](int r, const GridColumn &gc, const QString &) {
        const std::optional<BPColumn> c = bpColumnOf(gc);
        return c ? s->_display(*c, s->_effective(*s->row(r), *c)) : QString();
    };
    cfg.useEntrySizes();
    return cfg;
}

} // namespace

void ActivityBulkPerson::_paintRowBackground(QPainter *p, const QRect &r, int viewRow, bool selected)
{
    GridCellDelegate::paintRowBackground(p, r, viewRow, selected);
}

void ActivityBulkPerson::_paintTile(QPainter *p, const QRectF &tile, const Deco &deco) { bpPaintTile(p, tile, deco); }

// Builds the page in a fixed order: permission, state, leave guard, grid, then the signals that
// keep them in step. An empty id list means new persons, a filled one the editing of those
// persons.
ActivityBulkPerson::ActivityBulkPerson(const QList<qint64> &ids, int startRows, QWidget *parent)
    : GridEntryPage({.title = ids.isEmpty() ? QStringLiteral("ثبت گروهی اشخاص") : QStringLiteral("ویرایش گروهی اشخاص"),
                     .searchHint = QStringLiteral("جست‌وجو در نام ، تلفن یا کد ملی…"),
                     .saveTip = QStringLiteral("ثبت")},
                    parent)
{
    m_denied = Access::isDeny(QStringLiteral("add_person"), 0);
    QList<qint64> allowed = ids;
    if (!m_denied && !ids.isEmpty()) {
        // The person editor refuses a person the employee may not edit; so does the grid.
        allowed = _ActivityBulkPersonState::_editableIds(ids, &m_leftOut);
        // When none of the chosen persons may be edited the page counts as denied. Going on with
        // an empty list would look like a request for new persons, which is how openAdd calls
        // this.
        if (allowed.isEmpty())
            m_denied = true;
    }
    // The state is a child of the page and exists even on a denied page, where it gets no ids.
    m_state = new _ActivityBulkPersonState(m_denied ? QList<qint64>{} : allowed, startRows, this);
    setObjectName(QStringLiteral("ActivityBulkPerson"));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    setPalette(pal);
    // Leaving runs at most once: after m_leaving is set, further requests return at once. With no
    // filled row or no permission the page goes without a question; otherwise go is handed to the
    // exit dialog and runs only if that dialog calls it.
    setLeaveGuard([this](std::function<void()> leave) {
        if (m_leaving)
            return;
        const auto go = [this, leave = std::move(leave)] {
            // Set before leave runs, so whatever closing sets off already finds the page on its
            // way out.
            m_leaving = true;
            leave();
        };
        if (m_denied || m_state->filledCount() == 0) {
            go();
            return;
        }
        _askExit(go);
    });
    if (m_denied) {
        // The return below leaves the grid unbuilt and the state's signals unconnected, so the
        // buttons that would act on them are hidden.
        for (QToolButton *b : {searchButton(), saveButton(), undoButton(), redoButton(), moreButton()})
            b->hide();
        showNoPermission();
        return;
    }

    // The state is prepared before the grid, which takes its rows, store and columns from it in
    // the next call.
    m_state->initState();
    buildGrid(QStringLiteral("bulkPersonBody"), new GridModel(bpGridConfig(m_state), m_state->store(), this),
              columnKeys(m_state->_columns));
    m_view->setCornerTitle(QStringLiteral("نام شخص"));

    QTableView *body = m_view->body();
    body->setObjectName(QStringLiteral("bulk_person_table"));
    body->setItemDelegate(new BPCellDelegate(this, m_view, m_model));
    QTableView *names = m_view->names();
    // The name model is built on the grid model, so the names follow the same shown rows as the
    // body beside them.
    names->setModel(new GridNameEntryModel(m_model, bpNameSource(m_state), this));
    names->setEditTriggers(QAbstractItemView::NoEditTriggers);
    names->horizontalHeader()->setStretchLastSection(true);
    // Rows are chosen one by one here: the kit's block keys stand down; Delete empties the
    // current cell as a long press does.
    standDownKeys({"paste", "delete", "undo", "redo", "copy"});
    m_view->addKey({QKeySequence(Qt::Key_Delete)}, [this] {
        const QModelIndex c = m_view->body()->currentIndex();
        BPRow *row = c.isValid() ? rowOfView(c.row()) : nullptr;
        const std::optional<BPColumn> column = c.isValid() ? bpColumnOf(m_model->column(c.column())) : std::nullopt;
        if (row && column)
            _longPress(*row, *column);
    });
    watchTables();
    installNameCell();
    watchNames();
    // A single click starts the edit; cells that need a dialog come back through pickerRequested
    // below.
    connect(body, &QTableView::clicked, this, [this](const QModelIndex &i) { m_view->startEdit(i.row(), i.column()); });
    connect(m_view, &GridView::pickerRequested, this, [this](int viewRow, int viewCol) {
        BPRow *row = rowOfView(viewRow);
        const std::optional<BPColumn> column = bpColumnOf(m_model->column(viewCol));
        if (row && column)
            _openPicker(*row, *column);
    });

    setAcceptDrops(true);
    setFileDrags([this](const QPoint &posInPage) { _hover(posInPage); }, [this] { clearDrag(); });
    installRowTools();
    setupMedia();

    addEmptyNote(QStringLiteral("ردیف‌ها را پر کن یا از اکسل بچسبان"),
                 QStringLiteral("bulkPersonEmpty"));
    // Rows can be added by hand only when entering new persons; an edit keeps to the persons it
    // was opened with.
    if (!m_state->_isEdit())
        addAddRowButton([this] { m_state->_addRows(1); });

    connect(m_state, &_ActivityBulkPersonState::filledCountChanged, this, [this] { updateBar(); });
    // Used when rows may have changed anywhere: the shown rows are worked out again. Plain
    // additions at the end take the lighter path below, which tells the model only how many came.
    connect(m_state, &_ActivityBulkPersonState::rowsChanged, this, [this] {
        refreshRows();
        updateBar();
        placeOverlays();
    });
    connect(m_state, &_ActivityBulkPersonState::rowsAppended, this, [this](int n) {
        m_model->rowsAppended(n);
        updateBar();
        placeOverlays();
    });
    // The state names the cell it wrote, so a single write need not redraw the whole grid.
    connect(m_state, &_ActivityBulkPersonState::cellWritten, this,
            [this](BPRow *row, const QString &key) { repaintCell(row, key); });
    connect(m_state, &_ActivityBulkPersonState::notice, this, [this](const QString &t) { _toast(t); });
    // A draft, a step back or an import brings its own columns (a contacts import shows phone
    // and address).
    connect(m_state, &_ActivityBulkPersonState::columnsChanged, this,
            [this] { m_model->setColumns(columnKeys(m_state->_columns)); });
    BPImportUi::install(this);
    connect(m_state, &_ActivityBulkPersonState::issuesChanged, this, [this] { repaintTables(); });
    // A first refresh by hand, after the connections are in place, shows the rows the state
    // already has.
    refreshRows();
    if (!m_state->_isEdit()) {
        // The first rows come after the first frame.
        QTimer::singleShot(0, this, [this] {
            // A grid that received rows before the timer fired is left alone, and no draft is
            // looked for.
            if (m_state->rowCount() == 0)
                BPSaveDialogs::checkDraft(m_state, [this](const QString &t) { _toast(t); });
        });
    }
    setupFrame();
    updateBar();
}

ActivityBulkPerson::~ActivityBulkPerson()
{
    // Must come first: editors die during the teardown below, and repaintCell and eventFilter look
    // at this flag before touching the view.
    m_leaving = true;
    // The filter is removed only if it was set and the window is another object, since the window
    // can live on after the page.
    if (m_windowWatched && window() != this)
        window()->removeEventFilter(this);
    // The page's own frame goes before the state (its child made after it): an open cell
    // editor, destroyed with the frame, must then call nothing of this page.
    releaseTables(m_state);
    // A pending draft is written, pictures chosen and not saved leave no staging file behind,
    // and pending groups belong to one opening of the grid.
    if (m_state && !m_denied)
        m_state->dispose();
}

// Opens the page with no ids, which makes it an entry of new persons, and asks for five starting
// rows.
void ActivityBulkPerson::openAdd(std::function<void()> onClose)
{
    Common::openActivity(new ActivityBulkPerson({}, 5), std::move(onClose));
}

void ActivityBulkPerson::openEdit(const QList<qint64> &ids, std::function<void()> onClose)
{
    Common::openActivity(new ActivityBulkPerson(ids, 5), std::move(onClose));
}

// This runs each time the page is shown, so m_noticeShown keeps the message about left-out persons
// to one time. The message waits for the event loop because _toast is silent while the page is not
// visible.
void ActivityBulkPerson::showEvent(QShowEvent *event)
{
    GridPage::showEvent(event);
    watchWindow();
    if (m_leftOut > 0 && !m_denied && !m_noticeShown) {
        m_noticeShown = true;
        QPointer<ActivityBulkPerson> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->_toast(
                    QString::number(self->m_leftOut)
                    + QStringLiteral(
                        " شخص که اجازه ویرایش‌شان را ندارید کنار گذاشته شد"));
        });
    }
}

// Means that the page is not being left. It does not ask whether the page is visible, so an answer
// still counts while a dialog or another screen covers it.
bool ActivityBulkPerson::stillShown() const { return !m_leaving; }

void ActivityBulkPerson::refreshRows()
{
    if (!m_model)
        return;
    // The call is made for its effect: the list of shown rows is brought up to date before the
    // model reads it again.
    m_state->_visible();
    m_model->rowsChanged();
}

void ActivityBulkPerson::updateBar()
{
    if (!m_state || m_denied)
        return;
    _appBar();
    // The entry overlays give way while rows are selected and return when the selection is empty.
    showEntryOverlays(m_state->_selected.isEmpty());
}

void ActivityBulkPerson::placeOverlays() { placeEntryOverlays(m_dropTint); }

void ActivityBulkPerson::resizeEvent(QResizeEvent *event)
{
    GridPage::resizeEvent(event);
    // A resize can come before the state is made. From 500 pixels on the page is no longer narrow.
    if (m_state)
        m_state->_narrow = width() < 500;
    placeOverlays();
}

// Translates a shown row into the state's row. The result is null without a model or when the
// translation falls outside the rows, and callers rely on that test.
BPRow *ActivityBulkPerson::rowOfView(int viewRow) const
{
    if (!m_model)
        return nullptr;
    const int r = m_model->gridRow(viewRow);
    return r >= 0 && r < m_state->rowCount() ? m_state->row(r) : nullptr;
}

// Decides what a cell shows, in the order typed value, clear mark, stored value, column title. For
// a text cell storing 12: untouched it shows a grey 12, after typing 15 a bold 15, and after a
// clear a red dash.
ActivityBulkPerson::CellLook ActivityBulkPerson::_look(const BPRow &row, const BPColumn &column, bool bulk) const
{
    CellLook look;
    const QString typedRaw = m_state->_typed(row, column);
    const QString typed = typedRaw.trimmed();
    // The selection bar stands for many persons, so with bulk set there is no stored value and no
    // clear mark to show.
    const QString current = bulk ? QString() : m_state->_current(row, column).trimmed();
    const bool cleared = !bulk && m_state->_cleared.contains(_ActivityBulkPersonState::_ck(row, column));
    // A typed text of blanks alone is not a change, because it is judged after trimming.
    look.changed = !typed.isEmpty() || cleared;
    const QColor grey = MyColors::text_gray();
    const auto shown = [&](const QString &value) {
        if (column.type == BPType::multiline)
            return BulkAddLongText::oneLine(value);
        return m_state->_display(column, value);
    };
    if (column.isTextInput() || column.type == BPType::multiline) {
        if (typed.isEmpty() && cleared) {
            look = {QStringLiteral("—"), MyColors::red(), true, true};
        } else if (typed.isEmpty() && !current.isEmpty()) {
            look.text = shown(current);
            look.color = grey;
        } else if (!typed.isEmpty()) {
            // The trimmed text only decides the case; what is shown is the text as typed, outer
            // blanks included.
            look.text = column.type == BPType::multiline ? shown(typedRaw) : typedRaw;
            look.color = MyColors::text_black();
            look.bold = true;
        } else {
            look.text = column.title;
            look.color = grey;
        }
        return look;
    }
    // Picker cells: the chosen value, else the clear mark, else the stored value; red while
    // cleared whatever they show.
    QString text;
    // Unlike text cells, a picked value goes through the display form, since the stored form need
    // not be what a user reads.
    if (!typed.isEmpty()) {
        text = shown(typedRaw);
        look.color = MyColors::text_black();
        look.bold = true;
    } else if (cleared) {
        text = QStringLiteral("—");
        look.bold = true;
    } else if (!current.isEmpty()) {
        text = shown(current);
        look.color = grey;
    }
    // With nothing picked, cleared or stored, the title stands in as a grey hint and is not bold.
    if (text.isEmpty()) {
        text = column.title;
        look.color = grey;
        look.bold = false;
    }
    if (cleared)
        look.color = MyColors::red();
    look.text = text;
    return look;
}

// An error outranks a warning and the changed fill: it replaces the fill and sets a red border. A
// warning only adds a border, so a changed cell with a warning keeps its changed fill.
ActivityBulkPerson::Deco ActivityBulkPerson::_cellDeco(bool changed, bool error, bool warn)
{
    Deco d;
    d.fill = changed ? BEStyle::fieldChanged() : MyColors::bg_gray();
    if (error) {
        d.fill = BEStyle::bgCellError();
        d.border = MyColors::red();
    } else if (warn) {
        d.border = MyColors::color_attention_text();
    }
    return d;
}

// The placeholder for an empty editor: the stored value if there is one, else the column title. In
// the bar it is the title, as no single person is meant.
QString ActivityBulkPerson::_hint(const BPRow &row, const BPColumn &column, bool bulk) const
{
    const QString current = bulk ? QString() : m_state->_current(row, column).trimmed();
    return current.isEmpty() ? column.title : current;
}

// Empties a cell by a clear mark, which differs from having typed nothing: an untyped cell still
// shows its stored value. The undo is armed first, while the old value is still in place.
void ActivityBulkPerson::_longPress(BPRow &row, const BPColumn &column)
{
    m_state->_armUndo(_ActivityBulkPersonState::_ck(row, column));
    m_state->_markClear(row, column);
    repaintCell(&row, column.key);
    m_state->_scheduleDraft();
}

// Takes a picker's answer in three ways: no value means the dialog was dismissed and changes
// nothing, a blank one clears the cell, and other text is set.
void ActivityBulkPerson::_takeAnswer(BPRow &row, const BPColumn &column, const std::optional<QString> &value)
{
    if (!value || !stillShown())
        return;
    // The step must be pushed before the value changes, or undo would return to the new value.
    if (&row != &m_state->_bulkRow) // the bar's values are no step
        m_state->_pushUndo();
    if (!value->trimmed().isEmpty())
        m_state->_set(row, column, *value);
    else
        m_state->_markClear(row, column);
    repaintCell(&row, column.key);
    m_state->_scheduleDraft();
}

// Opens the dialog that fits the column and returns at once. The row reference holds only for this
// call; the answers keep the row's key and a guarded pointer to the page.
void ActivityBulkPerson::_openPicker(BPRow &row, const BPColumn &column, bool bulk)
{
    if (column.type == BPType::multiline) {
        _openLongText(row, column);
        return;
    }
    const QString typed = m_state->_typed(row, column);
    // The dialog starts from the typed value, else from the stored one. The bar has no stored
    // value and starts empty.
    const QString start = !typed.trimmed().isEmpty() ? typed : bulk ? QString() : m_state->_current(row, column);
    QPointer<ActivityBulkPerson> self(this);
    const QString rowKey = row.key;
    // The row is found again by its key when the answer comes: it may have gone meanwhile.
    const auto write = [self, rowKey, column](const std::optional<QString> &value) {
        if (!self)
            return;
        if (BPRow *r = self->m_state->rowByKey(rowKey))
            self->_takeAnswer(*r, column, value);
    };
    switch (column.type) {
    case BPType::location:
        // A location answer is a plain text, and the wrapper turns it into the optional that write
        // takes. If no point comes back, write is not called and the cell stays as it was.
        _pickLocation(start, [write](const QString &text) { write(text); });
        break;
    case BPType::groups:
        m_lastDialog = BPPickers::pickGroups(this, start, write);
        break;
    case BPType::date: {
        const QString subtitle = m_state->_effective(row, m_state->_nameColumn);
        m_lastDialog = BADate::pick(
            this, start, m_state->_dateType, !bulk,
            [self, rowKey, column, write](const std::optional<BADateResult> &answer) {
                if (!self || !answer || !self->stillShown())
                    return;
                // A date for one row takes the usual path with its own undo step; only a date for
                // all rows goes on below.
                if (!answer->forAllRows) {
                    write(answer->date);
                    return;
                }
                _ActivityBulkPersonState *s = self->m_state;
                // One step is pushed before the loop, so a single undo takes the date back from
                // all rows together.
                s->_pushUndo();
                // The loop runs over the state's rows and not the shown ones: with 20 rows and a
                // search showing 3, all 20 get the date. A blank date clears them all.
                for (int i = 0; i < s->rowCount(); ++i) {
                    BPRow &r = *s->row(i);
                    if (!answer->date.trimmed().isEmpty())
                        s->_set(r, column, answer->date);
                    else
                        s->_markClear(r, column);
                }
                self->m_view->body()->viewport()->update();
                s->_scheduleDraft();
            },
            subtitle);
        break;
    }
    default:
        break;
    }
}

// Edits a long text in a dialog, starting from the typed text or else the stored one. The answer
// is treated as a picker's is: dismissed changes nothing, blank clears.
void ActivityBulkPerson::_openLongText(BPRow &row, const BPColumn &column)
{
    const QString typed = m_state->_typed(row, column);
    const QString start = !typed.trimmed().isEmpty() ? typed : m_state->_current(row, column);
    QPointer<ActivityBulkPerson> self(this);
    const QString rowKey = row.key;
    m_lastDialog = BulkAddLongText::show(this, start, column.maxLen, m_state->_effective(row, m_state->_nameColumn),
                                         column.title, [self, rowKey, column](const std::optional<QString> &answer) {
                                             if (!self || !answer || !self->stillShown())
                                                 return;
                                             BPRow *r = self->m_state->rowByKey(rowKey);
                                             if (!r)
                                                 return;
                                             // Armed only once an answer is there and the row
                                             // still exists, so a dismissed dialog leaves no undo
                                             // step.
                                             self->m_state->_armUndo(_ActivityBulkPersonState::_ck(*r, column));
                                             if (!answer->trimmed().isEmpty())
                                                 self->m_state->_set(*r, column, *answer);
                                             else
                                                 self->m_state->_markClear(*r, column);
                                             self->repaintCell(r, column.key);
                                             self->m_state->_scheduleDraft();
                                         });
}

// Writes a coordinate in at most 10 characters: 35 becomes "35.0", and 35.123456789 becomes
// "35.1234567".
QString ActivityBulkPerson::_cutNum(double value)
{
    // The shortest text that reads back as the same number, with ".0" on a whole one.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A very small number comes out as "1e-05", and cutting such a text could drop the exponent
    // and change its size. It is written again as plain decimals, here "0.00001".
    if (text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E')))
        text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    // The end is cut off and not rounded, and a minus sign counts among the 10 characters.
    return text.size() > 10 ? text.left(10) : text;
}

// Reads back the text that _pickLocation writes: "35.7, 51.4" gives 35.7 and 51.4. Without a comma
// there is no start point, and the picker opens without one.
std::optional<std::pair<double, double>> ActivityBulkPerson::_locationStart(const QString &text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    return std::pair{Test::tDouble(text.left(comma).trimmed()), Test::tDouble(text.mid(comma + 1).trimmed())};
}

void ActivityBulkPerson::_pickLocation(const QString &current, std::function<void(const QString &)> answer)
{
    ScreenHooks::Args args{{QStringLiteral("confirm_text"), QStringLiteral("تایید موقعیت")}};
    if (const auto start = _locationStart(current)) {
        args.insert(QStringLiteral("latitude"), start->first);
        args.insert(QStringLiteral("longitude"), start->second);
    }
    QPointer<ActivityBulkPerson> self(this);
    ScreenHooks::open(QStringLiteral("LocationPickerWidget"),
                      ScreenHooks::withResult(args, [self, answer](const QVariant &v) {
                          if (!self)
                              return;
                          // An answer that holds no point is only logged, so the cell keeps its
                          // value.
                          if (v.isNull() || !v.canConvert<QPointF>()) {
                              qDebug().noquote() << QStringLiteral("bulk_person location : no point in the answer");
                              return;
                          }
                          // The point's x is written first and y second. _pickLocation reads the
                          // first number back as the latitude, so this order must match the one
                          // there.
                          const QPointF p = v.toPointF();
                          answer(_cutNum(p.x()) + QStringLiteral(", ") + _cutNum(p.y()));
                      }));
}

void ActivityBulkPerson::_askColumns()
{
    // An open editor belongs to a column that may be about to go, so it is closed before the
    // choice starts.
    _stopEdit();
    const QStringList keys = columnKeys(m_state->_columns);
    GridColumnChooser *dialog = BulkPersonColumnSelector::make(this, m_state->_availableColumns(), keys);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ActivityBulkPerson> self(this);
    // The chosen keys are read when the dialog is accepted, while it still exists; it deletes
    // itself on closing.
    connect(dialog, &QDialog::accepted, this, [self, dialog] {
        if (self)
            self->_applyColumns(dialog->result());
    });
    m_chooser = dialog;
    dialog->open();
}

// Keeps the order of the available columns and not that of the keys: with a, b and c available,
// the choice c, a shows a, then c. Keys that are not available are dropped.
void ActivityBulkPerson::_applyColumns(const QStringList &keys)
{
    _stopEdit();
    m_state->_columns.clear();
    QStringList shown;
    for (const BPColumn &c : m_state->_availableColumns())
        if (keys.contains(c.key)) {
            m_state->_columns.append(c);
            shown << c.key;
        }
    m_model->setColumns(shown);
    m_state->markVisibleStale();
    m_state->_scheduleDraft();
}

// Hands the save to the dialogs with three steps of this page: end the open edit, repaint both
// tables and go to the first marked row, and close the page.
void ActivityBulkPerson::_save()
{
    BPSaveDialogs::save(
        this, m_state, [this] { _stopEdit(); },
        [this] {
            m_view->body()->viewport()->update();
            m_view->names()->viewport()->update();
            _scrollToFirstIssue();
        },
        [this] { Common::closePage(this); });
}

void ActivityBulkPerson::_scrollToFirstIssue()
{
    // One row above the first marked one stays in view.
    const QList<BPRow *> &rows = m_state->_visible();
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (m_state->_rowHasError(*rows[i]) || m_state->_rowHasWarn(*rows[i])) {
            QScrollBar *bar = m_view->body()->verticalScrollBar();
            // Rows are 48 pixels high, so index 5 scrolls to 192 and row 4 stays above it. Index 0
            // would give -48, which the clamp lifts to the bar's minimum.
            bar->setValue(std::clamp(int(i) * 48 - 48, bar->minimum(), bar->maximum()));
            return;
        }
}

// Does nothing before the grid is built. Afterwards no cell counts as being edited, even if an
// editor is destroyed only later.
void ActivityBulkPerson::_stopEdit()
{
    if (!m_view)
        return;
    m_view->closeEditors();
    m_state->_editing.clear();
}

void ActivityBulkPerson::_toast(const QString &text)
{
    if (isVisible())
        notice(text);
}

void ActivityBulkPerson::_back() { requestLeave(); }

// The point is given in the page's own coordinates and must be mapped into the view before a row
// is looked up. Beside the rows the result is null.
BPRow *ActivityBulkPerson::_rowAt(const QPoint &posInPage) const
{
    if (!m_view)
        return nullptr;
    const int viewRow = m_view->rowAt(m_view->mapFrom(this, posInPage));
    return viewRow >= 0 ? rowOfView(viewRow) : nullptr;
}

// Over a row, that row becomes the drop target; elsewhere the whole page does, and the tint shows
// it. The two exclude each other, and a row number of -1 takes the row's highlight away.
void ActivityBulkPerson::_hover(const QPoint &posInPage)
{
    BPRow *row = _rowAt(posInPage);
    m_state->_dragRowKey = row ? row->key : QString();
    m_state->_dragOver = row == nullptr;
    if (m_dropTint) {
        m_dropTint->setVisible(m_state->_dragOver);
        m_dropTint->raise();
    }
    m_view->setDropRow(row ? m_model->viewRowOfGridRow(m_state->indexOf(row)) : -1);
}

void ActivityBulkPerson::clearDrag()
{
    m_state->_dragRowKey.clear();
    m_state->_dragOver = false;
    if (m_dropTint)
        m_dropTint->hide();
    if (m_view)
        m_view->setDropRow(-1);
}

// Ties an open editor to its cell. The row is kept by key, because rows may be replaced while the
// editor is open.
void ActivityBulkPerson::attachEditor(QLineEdit *editor, const QString &rowKey, const BPColumn &column)
{
    editor->setObjectName(QStringLiteral("bulk_person_editor"));
    m_state->_editing = rowKey + QLatin1Char('|') + column.key;
    // Armed as the editor opens, before any typing can change the value an undo should return to.
    m_state->_armUndo(m_state->_editing);
    QPointer<ActivityBulkPerson> self(this);
    _ActivityBulkPersonState *s = m_state;
    // The comparison stops a text that equals the typed value from being written again. If the row
    // is gone the change is ignored.
    connect(editor, &QLineEdit::textChanged, s, [s, editor, rowKey, column] {
        BPRow *row = s->rowByKey(rowKey);
        if (row && editor->text() != s->_typed(*row, column))
            s->_setFromEditor(*row, column, editor->text());
    });
    connect(editor, &QObject::destroyed, s, [self, rowKey, column] {
        if (self)
            self->editorClosed(rowKey, column);
    });
    // The key is copied now and compared later, so the caret is moved only if this cell is still
    // the one being edited.
    GridCellEditor::caretToEndLater(editor, s, [s, key = m_state->_editing] { return s->_editing == key; });
}

// An editor may be destroyed after the next one has opened, so the mark is cleared only if it
// still names this cell. Clearing it blindly would make the new cell count as closed.
void ActivityBulkPerson::editorClosed(const QString &rowKey, const BPColumn &column)
{
    if (m_state->_editing == rowKey + QLatin1Char('|') + column.key)
        m_state->_editing.clear();
    if (BPRow *row = m_state->rowByKey(rowKey))
        repaintCell(row, column.key);
}

// Sends a changed value to the place that shows it: the selection bar, the name table or one body
// cell. Nothing is painted while the page is being left.
void ActivityBulkPerson::repaintCell(BPRow *row, const QString &columnKey)
{
    if (!m_model || m_leaving || !row)
        return;
    // The bar's row is not among the grid's rows and is known by its address, so its inputs are
    // rebuilt instead.
    if (row == &m_state->_bulkRow) { // a value of the selection bar
        _rebuildBulkInputs();
        return;
    }
    if (columnKey == m_state->_nameColumn.key) {
        m_view->names()->viewport()->update();
        return;
    }
    // If the model does not take the change for this row and column, the whole body is repainted.
    if (!m_model->entryChanged(row->key, columnKey))
        m_view->body()->viewport()->update();
}

void ActivityBulkPerson::continueBelow(int viewRow, int viewCol)
{
    // Only the last shown row needs this. The tail is ensured before the move, so there can be a
    // row for the view to go to.
    if (viewRow + 1 >= m_model->rowCount())
        m_state->_ensureTail(); // the last shown row: a tail row may join (add mode)
    m_view->editBelowLater(viewRow, viewCol);
}

void ActivityBulkPerson::startNameEdit(int viewRow) { m_view->startNameEdit(viewRow); }

// Sees the events of the tables before they do. Returning true ends an event here, and what is not
// handled goes on to the base page.
bool ActivityBulkPerson::eventFilter(QObject *watched, QEvent *event)
{
    // Without a grid or on the way out there is no view to ask about, so the base page decides
    // alone.
    if (!m_view || m_leaving)
        return GridPage::eventFilter(watched, event);
    // The frame's own handling goes first, and an event it takes does not reach the cases below.
    if (frameFilter(watched, event))
        return true;
    QTableView *body = m_view->body();
    // Escape leaves the page and paste fills rows only while no editor is open; inside an editor
    // both keys keep their usual meaning for the text.
    if (watched == body && event->type() == QEvent::KeyPress && !m_view->editing()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            _back();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            m_state->_pasteFromExcel();
            return true;
        }
    }
    if ((watched == body || watched == body->viewport()) && event->type() == QEvent::ContextMenu) {
        // The long press of a touch screen: a right click clears the cell.
        auto *e = static_cast<QContextMenuEvent *>(event);
        if (e->reason() == QContextMenuEvent::Keyboard && !m_view->editing()) {
            openMoreMenu(nullptr); // the menu key opens the grid's menu
            return true;
        }
        QModelIndex i = body->currentIndex();
        // A right click means the cell under the pointer, which need not be the current one. The
        // global position is used because the event may come from the table or from its viewport.
        if (e->reason() == QContextMenuEvent::Mouse)
            i = body->indexAt(body->viewport()->mapFromGlobal(e->globalPos()));
        if (i.isValid() && !m_view->editing()) {
            BPRow *row = rowOfView(i.row());
            const std::optional<BPColumn> column = bpColumnOf(m_model->column(i.column()));
            if (row && column)
                _longPress(*row, *column);
        }
        // The event ends here even when no cell was hit or an editor is open, so no other context
        // menu follows.
        return true;
    }
    // The name table has its edit triggers off, so a left click on a name starts the edit here,
    // unless the column is collapsed.
    if (watched == m_view->names()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *m = static_cast<QMouseEvent *>(event);
        const QModelIndex i = m_view->names()->indexAt(m->position().toPoint());
        if (m->button() == Qt::LeftButton && i.isValid() && !m_view->collapsed()) {
            startNameEdit(i.row());
            return true;
        }
    }
    return GridPage::eventFilter(watched, event);
}
