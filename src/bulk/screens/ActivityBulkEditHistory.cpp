// The bulk editor's undo and redo on its screen: the steps' labels, the change flags that come
// back with a step, the undo and redo keys inside an open cell editor, and the more menu's
// entries that reset the view.
#include "bulk/screens/ActivityBulkEdit.h"

#include "bulk/BELabels.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "ui/grid/GridView.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QMenu>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

namespace {

// Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z in an open cell editor: the typing so far becomes its step,
// then the page undoes or redoes, as the app bar's buttons do (not the line's own undo).
class ActivityBulkEditHistoryKeys : public QObject
{
public:
    ActivityBulkEditHistoryKeys(ActivityBulkEdit *page, QWidget *viewport) : QObject(page), m_page(page)
    {
        viewport->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // The editor is still being made: its type is looked at when a key comes.
            if (QObject *child = static_cast<QChildEvent *>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
            return false;
        }
        if (event->type() != QEvent::KeyPress || !qobject_cast<QLineEdit *>(watched) || !m_page)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool ctrl = mods == Qt::ControlModifier || mods == Qt::MetaModifier;
        const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
        if (ctrl && key->key() == Qt::Key_Z) {
            m_page->_undoOnce();
            return true;
        }
        if ((ctrl && key->key() == Qt::Key_Y) || (ctrlShift && key->key() == Qt::Key_Z)) {
            m_page->_redoOnce();
            return true;
        }
        return false;
    }

private:
    QPointer<ActivityBulkEdit> m_page;
};

} // namespace

void ActivityBulkEdit::setupHistory()
{
    _ActivityBulkEditState *st = m_state.get();
    m_history->setTypingLabel(BELabels::of(BELabels::Step::typing));
    m_history->setDoneNotices(&BEText::undoDone, &BEText::redoDone);
    m_view->stepLabels.paste = BELabels::of(BELabels::Step::paste);
    m_view->stepLabels.clearRange = BELabels::of(BELabels::Step::clearRange);
    m_view->stepLabels.emptyRange = BELabels::of(BELabels::Step::emptyRange);
    m_view->stepLabels.toggle = BELabels::of(BELabels::Step::toggle);
    // A step written back: the open editor closes, each cell's flag comes from the step (no
    // input is worked out again), and only the cells of the step repaint.
    connect(m_history, &GridHistory::stepWritten, this,
            [this, st](const QList<GridCellStore::Change> &changes, bool after) {
                st->_editing.reset();
                st->_applyStepFlags(changes, after);
                m_model->repaintEntries(changes);
                st->_revalidateNow(); // the errors shown follow at once (nothing without any)
            });
    // The grid passes the history's notices on to the page already: one way is enough, or each
    // undo would be told twice.
    disconnect(m_history, &GridHistory::notice, this, &GridPage::notice);
    new ActivityBulkEditHistoryKeys(this, m_view->body()->viewport());
    onUndo = [this] { _undoOnce(); };
    onRedo = [this] { _redoOnce(); };

    addMenuEntry(QStringLiteral("sortnone"), QStringLiteral("حذف مرتب‌سازی"), MyIcons::Kind::SortArrows,
                 [this] { _sortNone(); });
    // The menu reads settings, columns, select all, no sort.
    QAction *selAll = nullptr;
    QAction *sortNone = nullptr;
    for (QAction *a : moreMenu()->actions()) {
        if (a->data().toString() == QLatin1String("selall"))
            selAll = a;
        else if (a->data().toString() == QLatin1String("sortnone"))
            sortNone = a;
    }
    if (selAll && sortNone) {
        moreMenu()->removeAction(selAll);
        moreMenu()->insertAction(sortNone, selAll);
    }
}

void ActivityBulkEdit::_closeOpenEditor()
{
    if (!m_view->editing())
        return;
    QTableView *body = m_view->body();
    if (QWidget *editor = body->indexWidget(body->currentIndex())) {
        QAbstractItemDelegate *delegate = body->itemDelegate();
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    m_state->_editing.reset();
    body->setFocus();
}

void ActivityBulkEdit::_undoOnce()
{
    // What is typed in an open editor is a step of its own, so it is the one undone.
    _closeOpenEditor();
    m_history->undoOnce();
}

void ActivityBulkEdit::_redoOnce()
{
    _closeOpenEditor();
    m_history->redoOnce();
}

void ActivityBulkEdit::_sortNone()
{
    m_history->commitTyping();
    _closeOpenEditor();
    m_state->_sortKey.reset();
    m_state->_editing.reset();
    m_view->clearBlock();
    m_model->rowsChanged();
    m_state->_visibleStale = true;
}
