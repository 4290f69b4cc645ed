/*
 * Takes pending bulk changes from typed input to stored values, with a check and a question on the
 * way. setupSave ties the state's change count, marks and undo history to the page and sets the
 * save action. That action ends any open edit, reads the changes from m_state and validates them,
 * and only a clean result leads to the confirm dialog. The answer arrives later, so changes cross
 * the dialog by row key and are tied to rows again before writing. A successful write resets the
 * inputs, the history and the view, while a failed one returns before any of that.
 */
#include "bulk/screens/ActivityBulkEdit.h"

#include "bulk/BEText.h"
#include "bulk/screens/BEChangesPreview.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridView.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QToolButton>

namespace {

constexpr int kActivityBulkEditSaveShownErrors = 12;

} // namespace

void ActivityBulkEdit::setupSave()
{
    _ActivityBulkEditState *st = m_state.get();
    onSave = [this] { _save(); };
    // The count is set once by hand because the connection below reports only later changes.
    setSaveCount(st->_changeCount.value());
    connect(&st->_changeCount, &BEObservableInt::changed, this, &GridPage::setSaveCount);
    // The model gets the address of the state's own marks, so filling them in _save needs no
    // second hand-over.
    m_model->setMarks(&st->_marks);
    st->_isShown = [this] { return isVisible(); };
    // An undo or redo changes cells as an edit does: the errors shown are checked again.
    connect(m_history, &GridHistory::stepApplied, this, [st] { st->_scheduleRevalidate(); });
}

void ActivityBulkEdit::_save()
{
    // 1. The open edit ends first: the text in an open editor is the cell's input.
    if (m_view->editing()) {
        QTableView *body = m_view->body();
        if (QWidget *editor = body->indexWidget(body->currentIndex())) {
            QAbstractItemDelegate *delegate = body->itemDelegate();
            // The order matters: commitData lets the view take the text while the editor still
            // exists, then closeEditor ends it. NoHint keeps the view from opening a neighbouring
            // cell.
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    m_history->commitTyping();
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    m_state->_editing.reset();

    // 2.
    const QList<_Change> changes = m_state->_changes();
    if (changes.isEmpty()) {
        notice(QStringLiteral("تغییری برای ذخیره‌سازی وجود ندارد"));
        return;
    }

    // 3.–4.
    const QStringList messages = m_state->_validate(changes);
    // Runs with or without messages, so the marks follow this validation even when it found
    // nothing.
    m_state->_marks.setMarks(m_state->_errors, {});
    if (!messages.isEmpty()) {
        _scrollToFirstError();
        MyPopup::MessageOptions o;
        o.desc =
            messages.mid(0, kActivityBulkEditSaveShownErrors).join(u'\n') + QStringLiteral("\n\n")
            + QStringLiteral(
                "کنار نام کالاهای دارای خطا، یک آیکن قرمز نمایش داده می‌شود. پس از رفع خطا، "
                "آیکن به‌طور خودکار حذف می‌شود.");
        o.title_icon = MyIcons::Kind::Warning;
        o.plainDesc = true;
        MyPopup::message(QStringLiteral("خطا در اطلاعات"), o);
        return;
    }

    // 5. The question. The answer comes later: the changes are kept by their row keys and
    // found again then.
    QSet<QString> rows;
    // The key is copied beside each change because the row pointer inside it may no longer hold
    // when the answer comes.
    QList<QPair<QString, _Change>> kept;
    kept.reserve(changes.size());
    for (const _Change &c : changes) {
        // The set counts a row once: three changed cells in one row and one in another ask about 2
        // rows and 4 changes.
        rows.insert(c.row->key());
        kept.append({c.row->key(), c});
    }
    MyPopup::AlertOptions o;
    o.desc = BEText::saveConfirm(int(rows.size()), int(changes.size()));
    o.extraWidget = _changesPreview(changes);
    o.yes = QStringLiteral("ثبت");
    o.no = QStringLiteral("انصراف");
    o.title_icon = MyIcons::Kind::Save;
    QPointer<ActivityBulkEdit> self(this);
    o.yes_work = [self, kept] {
        if (!self)
            return;
        QList<_Change> again;
        again.reserve(kept.size());
        for (const auto &[key, change] : kept) {
            // A missing key gives null, so the change of a vanished row is dropped and the others
            // are still written.
            const BERow *row = self->m_state->_rowByKey.value(key);
            if (!row)
                continue;
            _Change c = change;
            c.row = row;
            again.append(c);
        }
        self->_writeChanges(again);
    };
    o.no_work = [] {};
    MyPopup::dialogAlert(QStringLiteral("ثبت تغییرات"), o);
}

QWidget *ActivityBulkEdit::_changesPreview(const QList<_Change> &changes)
{
    QList<BEChangesPreview::Line> lines;
    for (const _Change &c : changes) {
        if (lines.size() >= BEChangesPreview::kMaxLines)
            break;
        lines.append({c.row->name, c.column.title,
                      m_state->_display(c.column, c.oldValue) + QStringLiteral("  ←  ")
                          + m_state->_display(c.column, c.newValue)});
    }
    // Changes beyond the line limit are passed on as a number; qMax keeps it at zero when all of
    // them fit.
    return new BEChangesPreview(lines, int(qMax<qsizetype>(0, changes.size() - BEChangesPreview::kMaxLines)));
}

void ActivityBulkEdit::_writeChanges(const QList<_Change> &changes)
{
    const _ActivityBulkEditState::WriteResult r = m_state->_writeChanges(changes);
    if (!r.ok) {
        MyPopup::MessageOptions o;
        o.desc = r.error;
        o.title_icon = MyIcons::Kind::Warning;
        o.plainDesc = true;
        MyPopup::message(QStringLiteral("خطا در ثبت"), o);
        return;
    }
    // The grid afresh: the written values are the stored ones, no input, no history.
    m_view->clearBlock();
    m_matchQuery.clear(); // names and codes the search matched may have changed
    _clearAllInputs(true);
    m_history->clearHistory();
    // An empty grid has no last cell to name as the end of the range, so the signal is skipped
    // then.
    if (m_model->rowCount() > 0 && m_model->columnCount() > 0)
        emit m_model->dataChanged(m_model->index(0, 0),
                                  m_model->index(m_model->rowCount() - 1, m_model->columnCount() - 1));
    m_view->names()->viewport()->update();
    updateCounters();
    MyPopup::MessageOptions o;
    o.desc = BEText::savedDesc(r.rows);
    o.title_icon = MyIcons::Kind::Check;
    MyPopup::message(QStringLiteral("ثبت شد"), o);
}

void ActivityBulkEdit::_scrollToFirstError()
{
    if (m_state->_errors.isEmpty())
        return;
    const QStringList keys = m_model->visibleRowKeys();
    const int height = m_showOld ? 68 : 48;
    for (int i = 0; i < keys.size(); ++i) {
        const BERow *row = m_state->_rowByKey.value(keys[i]);
        if (row && m_state->_rowHasError(*row)) {
            // One row above the error stays in view: at 48 pixels a row, index 5 scrolls to 192.
            m_view->setV(double(i - 1) * height);
            return;
        }
    }
}
