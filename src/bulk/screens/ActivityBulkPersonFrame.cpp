// The person grid's frame: the app bar's counters and buttons, the search strip, the leave
// question, the table's keys, the column commands with the clipboard, the wheel and the life
// cycle (drafts written when the window stops being active or the program quits).

#include "bulk/screens/ActivityBulkPerson.h"

#include "bulk/BPDraft.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/BPText.h"
#include "core/grid/GridDraftKeeper.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "ui/MyPopup.h"
#include "ui/ScreenClose.h"
#include "ui/grid/GridView.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QPointer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// The letter of a key by its meaning on the keyboard; a layout without Latin letters falls back
// on the key's place where the platform gives it.
int activityBulkPersonFrameLetter(const QKeyEvent *e)
{
    const int k = e->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k;
    const quint32 vk = e->nativeVirtualKey();
    if (vk >= 'A' && vk <= 'Z')
        return int(vk);
    if (vk >= 'a' && vk <= 'z')
        return int(vk - 'a' + 'A');
    return 0;
}

// The table's binding of a key: V, Z, Y or S with Control or Meta (other modifiers are not looked
// at); 0 for any other key.
int activityBulkPersonFrameBinding(const QKeyEvent *e)
{
    if (!(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return 0;
    const int k = activityBulkPersonFrameLetter(e);
    return k == Qt::Key_V || k == Qt::Key_Z || k == Qt::Key_Y || k == Qt::Key_S ? k : 0;
}

} // namespace

void ActivityBulkPerson::setupFrame()
{
    setHistory(m_state->history());
    onSave = [this] { _save(); };
    onUndo = [this] { m_state->_undoOnce(); };
    onRedo = [this] { m_state->_redoOnce(); };
    moreButton()->setObjectName(QStringLiteral("moreButton"));
    m_more = moreButton();
    onMore = [this] { openMoreMenu(moreButton()); };
    connect(m_state, &_ActivityBulkPersonState::historyChanged, this, [this] { _appBar(); });
    connect(this, &GridPage::searchChanged, this, [this](const QString &text) {
        _stopEdit();
        m_model->setSearch(text);
        m_state->setSearch(text);
    });
    // The page's own connection has already flipped the strip when this one runs.
    connect(searchButton(), &QToolButton::clicked, this, [this] { _searchBar(searchOpen()); });
    searchField()->setObjectName(QStringLiteral("bulkPersonSearch"));
    searchField()->installEventFilter(this);
    // Ctrl+F is the page's own key: it opens the strip and puts the focus in it.
    m_view->body()->horizontalHeader()->viewport()->installEventFilter(this);
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this,
                [this] { didChangeAppLifecycleState(Qt::ApplicationSuspended); });
    // Files over the page but off the name column: the whole grid tinted.
    m_dropTint = new QWidget(m_body);
    m_dropTint->setObjectName(QStringLiteral("bulkPersonDropTint"));
    m_dropTint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropTint->setAttribute(Qt::WA_StyledBackground);
    const QColor tint = MyColors::withAlpha(MyColors::color_attention(), 0.12);
    m_dropTint->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4);")
                                  .arg(tint.red())
                                  .arg(tint.green())
                                  .arg(tint.blue())
                                  .arg(tint.alpha()));
    m_dropTint->hide();
    m_view->body()->setFocus();
    _searchBar(false);
}

QLabel *ActivityBulkPerson::countLine() const { return findChild<QLabel *>(QStringLiteral("gridPageCounters")); }

void ActivityBulkPerson::_appBar()
{
    const int n = m_state->filledCount();
    QString line = BPText::appBarCount(m_state->rowCount());
    if (n >= 1)
        line += m_state->_isEdit() ? BPText::appBarChanges(n) : BPText::appBarReady(n);
    if (!m_state->_selected.isEmpty())
        line += BPText::appBarSelected(int(m_state->_selected.size()));
    setCounters(line);
    setSaveCount(n);
    saveButton()->setToolTip(QStringLiteral("ثبت (Ctrl+S)"));
    GridHistory *h = m_state->history();
    _historyBtn(redoButton(), QStringLiteral("تکرار (Ctrl+Y)"), h->canRedo());
    _historyBtn(undoButton(), QStringLiteral("بازگردانی (Ctrl+Z)"), h->canUndo());
}

void ActivityBulkPerson::_historyBtn(QToolButton *button, const QString &tip, bool enabled)
{
    // A disabled button draws its icon at 32 % and takes no clicks (the page's icon set).
    button->setToolTip(tip);
    button->setEnabled(enabled);
}

void ActivityBulkPerson::_searchBar(bool shown)
{
    searchButton()->setToolTip(shown ? QStringLiteral("بستن جست‌وجو (Esc)")
                                     : QStringLiteral("جستجو (Ctrl+F)"));
}

void ActivityBulkPerson::_askExit(std::function<void()> leave)
{
    QPointer<ActivityBulkPerson> self(this);
    if (!leave)
        leave = [self] {
            if (!self)
                return;
            self->m_leaving = true;
            closeScreenOf(self);
        };
    if (m_state->_isEdit()) {
        m_lastDialog = askConfirm(
            QStringLiteral("خروج از صفحه"),
            QStringLiteral("تغییرات ذخیره‌نشده از بین می‌رود. خارج شویم؟"),
            leave, MyIcons::Kind::Exit, QStringLiteral("بله"), QStringLiteral("بازگشت"));
        return;
    }
    m_lastDialog = GridPage::askExitWithDraft(
        [self] {
            if (!self)
                return false;
            _ActivityBulkPersonState *s = self->m_state;
            s->keeper()->cancelPending();
            // Rows that could not be kept are not thrown away: the page stays (the state has
            // said why).
            return s->_saveDraft(true) || !s->anyRowFilled();
        },
        [self] {
            if (!self)
                return;
            _ActivityBulkPersonState *s = self->m_state;
            s->keeper()->cancelPending();
            // Nothing after this writes a draft, the closing of the screen included.
            s->setAutoDraft(false);
            BPDraft::remove();
            s->_discardNewImages();
        },
        [self, leave] {
            if (self)
                leave();
        });
}

bool ActivityBulkPerson::_onKey(QKeyEvent *event)
{
    if (!event || event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    if (!m_view || m_view->editing() || !m_state->_editing.isEmpty())
        return false;
    switch (activityBulkPersonFrameBinding(event)) {
    case Qt::Key_V:
        _keyPaste();
        return true;
    case Qt::Key_Z:
        m_state->_undoOnce();
        return true;
    case Qt::Key_Y:
        m_state->_redoOnce();
        return true;
    case Qt::Key_S:
        _save();
        return true;
    default:
        return false;
    }
}

void ActivityBulkPerson::_keyPaste()
{
    // The clipboard import takes new rows only; in edit mode it says so.
    m_state->_pasteFromExcel();
}

void ActivityBulkPerson::_fillDown(const BPColumn &column)
{
    _stopEdit();
    m_state->_fillDown(column);
}

void ActivityBulkPerson::_copyColumn(const BPColumn &column)
{
    _stopEdit();
    if (QClipboard *cb = QGuiApplication::clipboard())
        cb->setText(m_state->_copyColumn(column));
    _toast(QStringLiteral("کپی شد"));
}

void ActivityBulkPerson::_pasteColumn(const BPColumn &column)
{
    if (m_state->_isEdit())
        return;
    _stopEdit();
    QClipboard *cb = QGuiApplication::clipboard();
    m_state->_pasteColumn(column, cb ? cb->text() : QString());
}

void ActivityBulkPerson::_clearColumn(const BPColumn &column)
{
    _stopEdit();
    m_state->_clearColumn(column);
    m_view->body()->viewport()->update();
    m_view->names()->viewport()->update();
}

void ActivityBulkPerson::_setH(double offset)
{
    if (m_view)
        m_view->setH(offset);
}

void ActivityBulkPerson::_setV(double offset)
{
    if (m_view)
        m_view->setV(offset);
}

void ActivityBulkPerson::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    if (m_state && !m_denied)
        m_state->didChangeAppLifecycleState(state);
}

void ActivityBulkPerson::changeEvent(QEvent *event)
{
    GridPage::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        didChangeAppLifecycleState(Qt::ApplicationInactive);
}

bool ActivityBulkPerson::frameFilter(QObject *watched, QEvent *event)
{
    if (!m_view)
        return false;
    QTableView *body = m_view->body();
    const bool table = watched == body || watched == m_view->names();
    if (table && event->type() == QEvent::ShortcutOverride) {
        // The table's keys come to it as presses, ahead of the page's shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        if (!m_view->editing() && m_state->_editing.isEmpty() && activityBulkPersonFrameBinding(key)) {
            event->accept();
            return true;
        }
    }
    if (table && event->type() == QEvent::KeyPress && _onKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == searchField() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            setSearchOpen(false);
            _searchBar(false);
            body->setFocus();
            return true;
        }
    }
    if (watched == body->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ShiftModifier) {
            // Sideways: scroll offset 0 is the right end of the table.
            const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
            QScrollBar *h = body->horizontalScrollBar();
            _setH(h->value() - delta * 3 * qMax(1, h->singleStep()) / 120.0);
            return true;
        }
    }
    QObject *win = window();
    if (watched == win && win != this && event->type() == QEvent::Close && !m_leaving && isVisible()
        && m_state->filledCount() > 0) {
        // Closing the window with unsaved work asks first; leaving closes the page, then the
        // window again.
        event->ignore();
        QPointer<QWidget> w(window());
        QPointer<ActivityBulkPerson> self(this);
        _askExit([self, w] {
            if (self) {
                self->m_leaving = true;
                closeScreenOf(self);
            }
            if (w)
                QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
        });
        return true;
    }
    return false;
}

void ActivityBulkPerson::watchWindow()
{
    if (m_windowWatched || m_denied)
        return;
    if (QWidget *w = window(); w && w != this) {
        m_windowWatched = true;
        w->installEventFilter(this);
    }
}
