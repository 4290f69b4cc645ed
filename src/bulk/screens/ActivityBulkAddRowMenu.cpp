// The row menu of the bulk product entry, the unit sheet and the long-text dialog of its cells.
#include "bulk/BARowMenu.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BulkAddLongText.h"
#include "bulk/screens/BulkAddUnits.h"
#include "core/grid/GridModel.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridView.h"

#include <QPointer>
#include <QTableView>

// Shows the menu of one row as a bottom sheet and, with the functions after it, opens the delete
// question, the unit sheet and the long-text dialog. The answers can come once the row or the page
// has gone, so the callbacks hold the row's key and a QPointer to the page, and look the row up
// again before touching it. The unit and long-text answers skip an unchanged value; otherwise they
// arm an undo step, set the value, commit the step, repaint the cell and schedule the draft, in
// that order. A menu entry runs an action of the state, or asks first, and then refreshes the
// rows.
QWidget *ActivityBulkAdd::_rowMenu(BARow *row)
{
    if (!row)
        return nullptr;
    _stopEdit();
    const int n = m_state->indexOf(row) + 1; // 0 for a row no longer in the grid
    QList<BottomSheetStruct> items;
    BottomSheetStruct head;
    head.header = true;
    head.title = BARowMenu::title(n);
    head.subtitle = m_state->_raw(*row, m_state->_nameColumn);
    items.append(head);
    QPointer<ActivityBulkAdd> self(this);
    const QString key = row->key();
    for (const BARowMenu::Entry &e : BARowMenu::entries(*row)) {
        BottomSheetStruct item;
        item.title = e.text;
        item.icon = e.icon;
        const BARowMenu::Action action = e.action;
        // The menu closes first; the row is found again by its key.
        item.onClick = [self, key, action] {
            MyBottomSheet::closeShown();
            if (!self || self->m_leaving)
                return;
            // The BARow pointer given to the menu is not kept, since the rows may have changed
            // while the sheet was open. A key that finds no row ends the entry without any change.
            BARow *r = self->m_state->rowByKey(key);
            if (!r)
                return;
            _ActivityBulkAddState *s = self->m_state;
            switch (action) {
            case BARowMenu::Action::duplicateSku:
                s->_duplicateSku(*r);
                break;
            case BARowMenu::Action::duplicateRow:
                s->_duplicateRow(*r);
                break;
            case BARowMenu::Action::insertBelow:
                s->_insertBelow(*r);
                break;
            case BARowMenu::Action::makeAdvanced:
                s->_makeAdvanced(*r);
                break;
            case BARowMenu::Action::addSku:
                s->_addSku(*r);
                break;
            case BARowMenu::Action::generateSkus:
                s->_generateSkus(*r);
                break;
            case BARowMenu::Action::editVariables:
                s->_editVariables(*r);
                break;
            case BARowMenu::Action::makeSimple:
                self->_askMakeSimple(r);
                break;
            case BARowMenu::Action::pickImage:
                s->_pickImageFor(*r);
                break;
            case BARowMenu::Action::removeImage:
                s->_removeImage(*r);
                break;
            case BARowMenu::Action::pickImages:
                // The one action that takes no row. It is still dropped when the menu's row can no
                // longer be found, because the check above covers every entry.
                s->_pickImages();
                break;
            case BARowMenu::Action::clearRow:
                s->_clearRow(*r);
                break;
            case BARowMenu::Action::deleteRow:
                // This opens a question, so the row is deleted from its confirm callback, which
                // refreshes the rows itself and does not depend on the refresh below.
                self->_askDeleteRow(r);
                break;
            }
            self->refreshRows();
        };
        items.append(item);
    }
    // The sheet object is local and ends with this function; the caller gets the widget that
    // show() returns.
    MyBottomSheet sheet(this, items);
    return sheet.show();
}

void ActivityBulkAdd::_askDeleteRow(BARow *row)
{
    if (!row)
        return;
    QPointer<ActivityBulkAdd> self(this);
    const QString key = row->key();
    askConfirm(
        QStringLiteral("حذف ردیف"), QStringLiteral("آیا این ردیف حذف شود؟"),
        [self, key] {
            if (!self || self->m_leaving)
                return;
            if (BARow *r = self->m_state->rowByKey(key)) {
                self->m_state->_deleteRow(*r);
                self->refreshRows();
            }
        },
        MyIcons::Kind::Delete, QStringLiteral("حذف"));
}

void ActivityBulkAdd::_pickUnit(BARow *row, const BAColumn &column)
{
    if (!row)
        return;
    _stopEdit();
    QPointer<ActivityBulkAdd> self(this);
    const QString key = row->key();
    // The sheet stands beside the cell when the cell is on screen.
    QRect beside;
    // The column is matched by key and the row by its address in the view. When either is not
    // found, beside stays a null rectangle and is passed on like that.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->column(c).key == column.key)
            for (int r = 0; r < m_model->rowCount(); ++r)
                if (rowOfView(r) == row) {
                    // visualRect answers in viewport coordinates, so the corner is mapped to the
                    // screen below. A partly visible cell counts as on screen and is passed with
                    // its full size.
                    const QRect cell = m_view->body()->visualRect(m_model->index(r, c));
                    if (cell.intersects(m_view->body()->viewport()->rect()))
                        beside = QRect(m_view->body()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
                }
    BulkAddUnits::show(
        this, m_state->_raw(*row, column), column.title,
        [self, key, column](const std::optional<QString> &unit) {
            // An unset answer leaves the cell as it is, whereas an empty string is a value and is
            // written.
            if (!self || self->m_leaving || !unit)
                return;
            BARow *r = self->m_state->rowByKey(key);
            if (!r || self->m_state->_raw(*r, column) == *unit)
                return;
            const QString cell = _ActivityBulkAddState::_ck(*r, column);
            // Arming and committing must name the same cell, so the key is built once, from the
            // row found now.
            self->m_state->_armUndo(cell);
            self->m_state->_set(*r, column, *unit);
            self->m_state->_commitArmedUndo(cell);
            self->repaintCell(r, column.key);
            self->m_state->_scheduleDraft();
        },
        beside);
}

void ActivityBulkAdd::_openLongText(BARow *row, const BAColumn &column)
{
    if (!row || column.type != BAType::multiline)
        return;
    _stopEdit();
    QPointer<ActivityBulkAdd> self(this);
    const QString key = row->key();
    m_state->_ctrl(*row, column);
    BulkAddLongText::show(this, m_state->_raw(*row, column), column.maxLen, m_state->_raw(*row, m_state->_nameColumn),
                          column.title, [self, key, column](const std::optional<QString> &text) {
                              if (!self || self->m_leaving || !text)
                                  return;
                              BARow *r = self->m_state->rowByKey(key);
                              if (!r || self->m_state->_raw(*r, column) == *text)
                                  return;
                              const QString cell = _ActivityBulkAddState::_ck(*r, column);
                              self->m_state->_armUndo(cell);
                              self->m_state->_set(*r, column, *text);
                              self->m_state->_commitArmedUndo(cell);
                              self->repaintCell(r, column.key);
                              self->m_state->_scheduleDraft();
                          });
}

void ActivityBulkAdd::_toggleSelected(BARow *row)
{
    if (!row || !m_view)
        return;
    // The state tells the page, which redraws the grid, the count line and the bulk bar.
    m_state->_toggleSelected(row->key());
}
