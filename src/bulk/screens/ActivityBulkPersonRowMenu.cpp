// The person grid's name cell and the menus on rows and columns: the box and number, picture,
// issue mark and more button of each row beside its name, the row menu with its actions, and
// the column menu that the header opens.
#include "bulk/screens/ActivityBulkPerson.h"

#include "bulk/screens/BENameCell.h"
#include "core/MyColors.h"
#include "core/grid/BPText.h"
#include "core/grid/GridModel.h"
#include "person/Person.h"
#include "ui/grid/GridCellEditor.h"
#include "ui/grid/GridColumnMenu.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTableView>

namespace {

// The name cell with the name's own in-place editor in the name's tile.
class BPNameCell : public BENameCell
{
public:
    // The page is kept as a plain pointer that this delegate does not own, so the page has to
    // outlive any use of it.
    BPNameCell(ActivityBulkPerson *page, GridView *view, Hooks hooks) : BENameCell(view, std::move(hooks)), m_page(page)
    {
        // The Menu key on the name column opens the row menu of the current row.
        view->names()->installEventFilter(this);
    }

    // Takes 7 pixels off the top and the bottom and leaves the width alone, so a text area 40 high
    // gives a tile 26 high. The painting and the editor's placement both go through here, which
    // keeps the editor on the painted tile.
    static QRect tile(const QRect &text) { return text.adjusted(0, 7, 0, -7); }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        _ActivityBulkPersonState *s = m_page->state();
        auto *edit = new GridCellEditor(s->_nameColumn.toGrid(), parent);
        // Sends the editor's keys through eventFilter below. The cast is needed because
        // createEditor is const while installEventFilter takes a non-const object.
        edit->installEventFilter(const_cast<BPNameCell *>(this));
        QFont f = edit->font();
        f.setBold(true);
        edit->setFont(f);
        if (BPRow *row = m_page->rowOfView(index.row()))
            edit->setPlaceholderText(m_page->_hint(*row, s->_nameColumn));
        // The page gets the row's key and not its view row, since a view row can come to mean
        // another row when the shown rows change.
        m_page->attachEditor(edit, index.data(GridModel::RowKeyRole).toString(), s->_nameColumn);
        return edit;
    }
    // Qt can call this again for an editor that is already open, when the model reports its index
    // changed, and not just on opening. The cast relies on createEditor making nothing but
    // GridCellEditor.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<GridCellEditor *>(editor)->openOnce(index.data(Qt::EditRole).toString());
    }
    // Left empty on purpose for Qt's commit step: nothing is written to the model from here, as
    // createEditor has handed the editor to the page through attachEditor.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Ignores the option's rectangle, which covers the whole cell, and uses the name's part of
        // the layout. One pixel less on each side leaves the tile's edge visible: a tile 26 high
        // holds an editor 24 high.
        editor->setGeometry(tile(layoutAt(index.row()).text).adjusted(1, 1, -1, -1));
    }

protected:
    // Serves three kinds of watched object: the open editor, the names table and the table's
    // viewport. The editor is dealt with first and returns on its own path, so the context menu
    // code below never sees its events.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *edit = qobject_cast<GridCellEditor *>(watched)) {
            if (event->type() == QEvent::KeyPress) {
                // Read before the key is handled and captured by value, because handling it may
                // close the editor or move the current index. continueBelow then still starts from
                // the row where the key was pressed.
                const int row = view()->names()->currentIndex().row();
                if (GridCellEditor::nameEditorKey(this, edit, static_cast<QKeyEvent *>(event),
                                                  [this, row] { m_page->continueBelow(row, -1); }))
                    return true;
            }
            // Goes straight to Qt's delegate, past BENameCell's filter, so the usual editor
            // handling such as closing on Escape or on loss of focus still applies.
            return QStyledItemDelegate::eventFilter(watched, event);
        }
        // Both pointers are null until watch() has run, so before that no event counts as coming
        // from the table or its viewport.
        const bool onNames = m_names && watched == m_names.data();
        const bool onViewport = m_namesViewport && watched == m_namesViewport.data();
        if (event->type() == QEvent::ContextMenu && (onNames || onViewport)) {
            auto *e = static_cast<QContextMenuEvent *>(event);
            QTableView *names = view()->names();
            // A request from the keyboard has no meaningful mouse position, so the current row is
            // used. The event is consumed even when there is no such row.
            if (e->reason() != QContextMenuEvent::Mouse) {
                if (BPRow *row = m_page->rowOfView(names->currentIndex().row()))
                    m_page->_rowMenu(*row);
                return true;
            }
            // A right click on the name is the name cell's own long press: the name emptied.
            const QPoint at = names->viewport()->mapFromGlobal(e->globalPos());
            // indexAt and the layout's rectangles are both in viewport coordinates, hence the
            // mapping from the global position, which also works whichever of the two widgets
            // received the event.
            const QModelIndex i = names->indexAt(at);
            BPRow *row = i.isValid() ? m_page->rowOfView(i.row()) : nullptr;
            if (row && layoutAt(i.row()).text.contains(at))
                m_page->_longPress(*row, m_page->state()->_nameColumn);
            // Consumed wherever the click fell, so a right click on the box, number or picture
            // neither empties the name nor travels on to a parent widget.
            return true;
        }
        if (onNames)
            return false; // the table itself is no editor of this delegate
        return BENameCell::eventFilter(watched, event);
    }

public:
    // Must be called once after construction, as installNameCell does; without it the context menu
    // branch never matches. The QPointers turn null if the table is destroyed.
    void watch()
    {
        m_names = view()->names();
        m_namesViewport = view()->names()->viewport();
    }

private:
    ActivityBulkPerson *m_page;
    QPointer<QObject> m_names;
    QPointer<QObject> m_namesViewport;
};

} // namespace

// Fills the hooks through which the generic name cell asks the page for content and reports
// clicks, then builds the delegate from them. The hooks receive a view row and look up the BPRow
// at the moment of the call, so none of them holds a row pointer that a deleted row would leave
// dangling.
void ActivityBulkPerson::installNameCell()
{
    _ActivityBulkPersonState *s = m_state;
    QPointer<ActivityBulkPerson> self(this);
    BENameCell::Hooks hooks;
    hooks.partsOf = [this, s](int viewRow, BENameCell::Parts &parts) {
        const BPRow *row = rowOfView(viewRow);
        if (!row)
            return false;
        parts.key = row->key;
        parts.check = true;
        // The selection is kept by row key, so it stays with the row when its position changes.
        parts.checked = s->_selected.contains(row->key);
        // Numbers follow the grid and not the view: if a search leaves grid row 4 as the first one
        // shown, it still reads 5.
        parts.number = m_model->gridRow(viewRow) + 1;
        // An error hides a warning: a row with both shows the error mark.
        parts.issue = s->_rowHasError(*row)  ? BENameCell::Issue::Error
                      : s->_rowHasWarn(*row) ? BENameCell::Issue::Warning
                                             : BENameCell::Issue::None;
        parts.more = true;
        parts.picture.size = 100;
        parts.picture.icon = MyIcons::Kind::AddPhoto;
        parts.picture.bytes = row->image;
        parts.picture.path = s->_imgAddress(*row);
        parts.picture.version = row->imageVersion;
        parts.picture.highlight = s->_dragRowKey == row->key;
        // Only a stored person has a picture on the server; a new row's id names none yet.
        parts.picture.canFetch = !row->isNew;
        return true;
    };
    // Adapts a page method that takes a BPRow to a hook that takes a view row, and does nothing
    // when the page or the row is gone. The inner lambda copies what it needs, as it outlives this
    // function.
    const auto withRow = [self](void (ActivityBulkPerson::*fn)(BPRow &)) {
        return [self, fn](int viewRow) {
            if (!self)
                return;
            if (BPRow *row = self->rowOfView(viewRow))
                (self.data()->*fn)(*row);
        };
    };
    hooks.onCheck = [self](int viewRow) {
        if (!self)
            return;
        if (BPRow *row = self->rowOfView(viewRow))
            self->m_state->_setSelected(*row, !self->m_state->_selected.contains(row->key));
    };
    hooks.onPicture = withRow(&ActivityBulkPerson::_pickImageFor);
    // Shared by the picture's menu and the more button. It cannot go through withRow, which takes
    // methods returning void, while _rowMenu returns the menu.
    const auto menu = [self](int viewRow) {
        if (!self)
            return;
        if (BPRow *row = self->rowOfView(viewRow))
            self->_rowMenu(*row);
    };
    hooks.onPictureMenu = menu;
    hooks.onMore = menu;
    hooks.issueText = [self](int viewRow) {
        BPRow *row = self ? self->rowOfView(viewRow) : nullptr;
        return row ? self->m_state->_rowIssueText(*row) : QString();
    };
    // Runs for a view row without a BPRow too, and paints it as not selected.
    hooks.paintBackground = [self](QPainter *p, const QRect &cell, int viewRow) {
        BPRow *row = self ? self->rowOfView(viewRow) : nullptr;
        _paintRowBackground(p, cell, viewRow, row && self->m_state->_selected.contains(row->key));
    };
    hooks.paintText = [self](QPainter *p, const QRect &text, const QStyleOptionViewItem &option,
                             const QModelIndex &index) {
        BPRow *row = self ? self->rowOfView(index.row()) : nullptr;
        if (!row)
            return;
        _ActivityBulkPersonState *st = self->m_state;
        const CellLook look = self->_look(*row, st->_nameColumn);
        const QRect t = BPNameCell::tile(text);
        // Names this one cell, row and column together, in the error and warning sets, so the tile
        // reflects the name's own issues and not those of the row's other cells.
        const QString key = _ActivityBulkPersonState::_ck(*row, st->_nameColumn);
        _paintTile(p, t, _cellDeco(look.changed, st->_errors.contains(key), st->_warnings.contains(key)));
        QFont f = option.font;
        f.setPixelSize(13);
        f.setBold(look.bold);
        p->setFont(f);
        p->setPen(look.color);
        // Leaves 8 pixels free at each side: a tile 200 wide gives the text 184. The text is
        // elided against that width with the metrics of the same font it is drawn in; another font
        // would cut it too early or too late.
        const QRect area = t.adjusted(8, 0, -8, 0);
        p->drawText(area, Qt::AlignLeading | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(look.text, Qt::ElideRight, area.width()));
    };
    auto *cell = new BPNameCell(this, m_view, std::move(hooks));
    cell->watch();
    m_nameCell = cell;
}

// Finds the new action as the menu's last one, which holds only as long as addEntry appends at the
// end.
QAction *ActivityBulkPerson::_sheetItem(QMenu *menu, MyIcons::Kind icon, const QString &text,
                                        std::function<void()> action)
{
    GridColumnMenu::addEntry(menu, icon, text, std::move(action));
    return menu->actions().last();
}

// Ends any open edit, builds the entries that suit this row and mode, and shows the menu beside
// the row's name cell. The row reference is used only during this call; the entries keep its key.
QMenu *ActivityBulkPerson::_rowMenu(BPRow &row)
{
    _stopEdit();
    _ActivityBulkPersonState *s = m_state;
    const int n = s->indexOf(&row) + 1; // 0 when the row is not in the list
    const QString name = QFontMetrics(font()).elidedText(s->_effective(row, s->_nameColumn), Qt::ElideRight, 240);
    QMenu *menu = GridColumnMenu::make(this, QStringLiteral("عملیات ردیف  ") + QString::number(n), name);
    menu->setObjectName(QStringLiteral("bulkPersonRowMenu"));
    QPointer<ActivityBulkPerson> self(this);
    const QString key = row.key;
    // Each entry finds its row again by its key: the menu may outlive it.
    const auto on = [self, key](std::function<void(ActivityBulkPerson *, BPRow &)> fn) {
        return [self, key, fn = std::move(fn)] {
            if (!self)
                return;
            // A row deleted while the menu was open is not found here, and the entry then does
            // nothing.
            if (BPRow *r = self->m_state->rowByKey(key))
                fn(self, *r);
        };
    };
    const bool add = !s->_isEdit();
    // A new row has no stored person behind it, so there is no page to open.
    if (!row.isNew)
        _sheetItem(menu, MyIcons::Kind::OpenInNew, QStringLiteral("باز کردن صفحه شخص"),
                   on([](ActivityBulkPerson *, BPRow &r) { Person::view(r.id); }));
    _sheetItem(menu, MyIcons::Kind::AddPhoto, QStringLiteral("تصویر شخص"),
               on([](ActivityBulkPerson *p, BPRow &r) { p->_pickImageFor(r); }));
    // Either is enough: the row is marked as having a picture, or it holds picture bytes of its
    // own.
    if (row.hasImage || !row.image.isEmpty())
        _sheetItem(menu, MyIcons::Kind::BrokenImage, QStringLiteral("حذف تصویر این ردیف"),
                   on([](ActivityBulkPerson *p, BPRow &r) { p->m_state->_removeImage(r); }));
    // Copying, inserting and deleting rows change the list itself, so they are offered only when
    // adding persons; clearing a row is offered in both modes.
    if (add) {
        _sheetItem(menu, MyIcons::Kind::Copy, QStringLiteral("کپی این ردیف"),
                   on([](ActivityBulkPerson *p, BPRow &r) { p->m_state->_duplicateRow(r); }));
        _sheetItem(menu, MyIcons::Kind::ListNumbered, QStringLiteral("افزودن ردیف زیر این ردیف"),
                   on([](ActivityBulkPerson *p, BPRow &r) { p->m_state->_insertBelow(r); }));
    }
    _sheetItem(menu, MyIcons::Kind::Clear, QStringLiteral("خالی کردن این ردیف"),
               on([](ActivityBulkPerson *p, BPRow &r) { p->m_state->_clearRow(r); }));
    if (add)
        _sheetItem(menu, MyIcons::Kind::Delete, QStringLiteral("حذف این ردیف"),
                   on([](ActivityBulkPerson *p, BPRow &r) { p->_askDeleteRow(r); }));
    // Beside the name cell, towards the cells (to its left, the grid being right to left).
    QTableView *names = m_view->names();
    // A row that is not in the view gives a negative number. The rectangle then stays invalid and
    // the menu opens at the centre of the page.
    const int viewRow = m_model->viewRowOfGridRow(s->indexOf(&row));
    const QRect cell = viewRow >= 0 ? names->visualRect(names->model()->index(viewRow, 0)) : QRect();
    const QPoint at = cell.isValid()
                          ? names->viewport()->mapToGlobal(isRightToLeft() ? cell.topLeft() : cell.topRight())
                          : mapToGlobal(rect().center());
    GridColumnMenu::popupAt(menu, at);
    m_lastMenu = menu;
    return menu;
}

// Keeps only the key while the question is open, so a row that has gone by the time of the answer
// is skipped.
MyPopupDialog *ActivityBulkPerson::_askDeleteRow(BPRow &row)
{
    QPointer<ActivityBulkPerson> self(this);
    const QString key = row.key;
    m_lastDialog = askConfirm(
        QStringLiteral("حذف ردیف"), QStringLiteral("این ردیف حذف شود؟"),
        [self, key] {
            if (!self)
                return;
            if (BPRow *r = self->m_state->rowByKey(key))
                self->m_state->_deleteRow(*r);
        },
        MyIcons::Kind::Delete, QStringLiteral("حذف"));
    return m_lastDialog;
}

QMenu *ActivityBulkPerson::_columnMenu(const BPColumn &column)
{
    _stopEdit();
    _ActivityBulkPersonState *s = m_state;
    // Decides the caption under the title: with nothing selected it speaks of all rows, otherwise
    // it gives the number selected.
    const int selected = int(s->_selected.size());
    QMenu *menu = GridColumnMenu::make(this, column.title,
                                       selected == 0 ? QStringLiteral("روی همه ردیف‌ها")
                                                     : BPText::colApplySelected(selected));
    menu->setObjectName(QStringLiteral("bulkPersonColumnMenu"));
    QPointer<ActivityBulkPerson> self(this);
    const QString key = column.key;
    // Does for columns what the row menu does for rows: the entry keeps a copy of the key and
    // looks the column up when clicked, so the caller's column need not outlive this call. An
    // unknown key does nothing.
    const auto on = [self, key](std::function<void(ActivityBulkPerson *, const BPColumn &)> fn) {
        return [self, key, fn = std::move(fn)] {
            if (!self)
                return;
            if (const std::optional<BPColumn> c = BPColumns::byKey(key))
                fn(self, *c);
        };
    };
    _sheetItem(menu, MyIcons::Kind::ArrowDown, QStringLiteral("کپی مقدار ردیف اول در بقیه"),
               on([](ActivityBulkPerson *p, const BPColumn &c) { p->_fillDown(c); }));
    _sheetItem(menu, MyIcons::Kind::Copy, QStringLiteral("کپی کل ستون"),
               on([](ActivityBulkPerson *p, const BPColumn &c) { p->_copyColumn(c); }));
    // Not offered in edit mode, in line with the page's own menu, which leaves out pasting there
    // as well.
    if (!s->_isEdit())
        _sheetItem(menu, MyIcons::Kind::Download, QStringLiteral("چسباندن در این ستون"),
                   on([](ActivityBulkPerson *p, const BPColumn &c) { p->_pasteColumn(c); }));
    _sheetItem(menu, MyIcons::Kind::Clear, QStringLiteral("خالی کردن این ستون"),
               on([](ActivityBulkPerson *p, const BPColumn &c) { p->_clearColumn(c); }));
    QHeaderView *header = m_view->body()->horizontalHeader();
    // The header's sections follow the order of columnKeys. A column that is not among them gives
    // -1, and the menu opens at the page's centre instead of under a header.
    const int section = int(m_model->columnKeys().indexOf(key));
    if (section >= 0)
        GridColumnMenu::popupUnder(menu, header, section);
    else
        GridColumnMenu::popupAt(menu, mapToGlobal(rect().center()));
    m_lastMenu = menu;
    return menu;
}
