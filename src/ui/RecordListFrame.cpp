/*
 * Builds the parts of a record list page around a stacked layout whose first page is the rows and
 * whose second is the empty page. The constructor wires row clicks and pulls through event
 * filters; a pull usually leads to one of the sync methods, which show a bar, start a run and act
 * in its callback. The static helpers hold no state of the frame, so pages and delegates can use
 * them without one.
 */
#include "ui/RecordListFrame.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/SyncHooks.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/PageLook.h"
#include "ui/PullToRefresh.h"

#include <QEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

namespace {

// Passes on the release of any mouse button over a row. It is a child of the view and so dies with
// it, which keeps the plain view pointer valid.
class RecordListFrameRowClicks : public QObject
{
public:
    RecordListFrameRowClicks(QListView *view, RecordListFrame::RowClick clicked)
        : QObject(view), m_view(view), m_clicked(std::move(clicked))
    {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        const auto *e = static_cast<QMouseEvent *>(event);
        // The filter sits on the viewport, so the event position is already in the coordinates
        // indexAt expects; below the last row the index is invalid and nothing is called.
        const QModelIndex i = m_view->indexAt(e->position().toPoint());
        if (i.isValid())
            m_clicked(*e, i);
        // The release goes on to the view, which still does its own selection and press handling.
        return false;
    }

private:
    QListView *m_view;
    RecordListFrame::RowClick m_clicked;
};

} // namespace

RecordListFrame::RecordListFrame(QWidget *page, Options o) : QObject(page), m_page(page)
{
    QWidget *rows = nullptr;
    // The selectable option counts only for the plain view; the paged list is made from its own
    // options.
    if (o.paged) {
        m_list = new MyList(o.model, o.delegate, *o.paged);
        m_view = m_list->view();
        rows = m_list;
    } else {
        m_view = new QListView;
        m_view->setModel(o.model);
        m_view->setItemDelegate(o.delegate);
        // The view takes one row's size for all of them, so the delegate must give every row the
        // same height.
        m_view->setUniformItemSizes(true);
        m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        if (!o.selectable)
            m_view->setSelectionMode(QAbstractItemView::NoSelection);
        rows = m_view;
    }
    if (!o.viewName.isEmpty())
        m_view->setObjectName(o.viewName);
    if (o.pageLook)
        pageLook(m_view);
    if (o.onOpen || o.onSheet)
        connectRows(m_view, std::move(o.onOpen), std::move(o.onSheet), std::move(o.sheetSpot));
    m_empty = o.empty ? o.empty : Common::emptyUi();
    // The layout and its widgets have no parent yet; they get one when the page adds the layout to
    // its own. The order of adding matters, since showRows picks the rows as index 0 and the empty
    // page as index 1.
    m_stack = new QStackedLayout;
    m_stack->addWidget(rows);
    m_stack->addWidget(m_empty);
    if (o.onPull) {
        // The callback is copied for the rows and moved only for the empty page; moving it first
        // would leave one of the two without it.
        PullToRefresh::watch(m_view, o.onPull);
        PullToRefresh::watch(m_empty, std::move(o.onPull));
    }
}

void RecordListFrame::showRows(bool any) { m_stack->setCurrentIndex(any ? 0 : 1); }

bool RecordListFrame::showsEmpty() const { return m_stack->currentWidget() == m_empty; }

QProgressBar *RecordListFrame::refreshBar()
{
    // Made on demand and without a parent, so a page that never refreshes has no bar; later calls
    // return the same one.
    if (!m_refreshBar)
        m_refreshBar = PullToRefresh::indicator();
    return m_refreshBar;
}

// The flag and the bar are set before the run starts and reset in its callback. Unlike syncOnPull,
// this ignores whether the run brought new data and reloads either way.
void RecordListFrame::syncThenReload(std::function<void()> reload, bool onePerRun)
{
    if (onePerRun && m_refreshing)
        return;
    m_refreshing = true;
    refreshBar()->show();
    // The run can outlast the frame; the guarded pointer is then null and the callback touches
    // nothing.
    QPointer<RecordListFrame> self(this);
    Sync::start([self, reload = std::move(reload)](bool) {
        if (!self)
            return;
        self->m_refreshing = false;
        self->m_refreshBar->hide();
        if (reload)
            reload();
    });
}

// Only the page is guarded, so the flag and the bar must live at least as long as it does, for
// instance as its member and its child. The callback is called without a test and must not be
// empty.
void RecordListFrame::syncOnPull(QWidget *page, bool *refreshing, QWidget *bar, std::function<void()> onNewData)
{
    if (*refreshing)
        return;
    *refreshing = true;
    bar->show();
    QPointer<QWidget> self(page);
    Sync::start([self, refreshing, bar, onNewData = std::move(onNewData)](bool newData) {
        if (!self)
            return;
        *refreshing = false;
        bar->hide();
        if (newData)
            onNewData();
    });
}

// Placement happens in eventFilter at the page's resizes, so the button does not move at this call
// but at the next resize.
void RecordListFrame::holdFloatingButton(QWidget *button)
{
    m_floating = button;
    m_page->installEventFilter(this);
}

void RecordListFrame::placeFloatingButton(QWidget *button)
{
    if (!button || !button->parentWidget())
        return;
    // The size is settled first because the position depends on the height: in a parent 600 high,
    // a button 48 high lands at y = 600 - 48 - 16 = 536.
    button->adjustSize();
    button->move(16, button->parentWidget()->height() - button->height() - 16);
    button->raise();
}

bool RecordListFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Resize)
        placeFloatingButton(m_floating);
    return QObject::eventFilter(watched, event);
}

QVBoxLayout *RecordListFrame::pageColumn(QWidget *page, const QString &name)
{
    PageLook::prepare(page, name);
    return Boxes::column(page, {0, 0, 0, 0}, 0);
}

MyAppBar *RecordListFrame::searchBar(QWidget *page, const QString &title, const QString &hint,
                                     std::function<void()> onChange)
{
    MyAppBar::Options bar;
    bar.title = title;
    bar.hintText = hint;
    // The object name is read once here, so the page must be named before its search bar is made.
    bar.className = page->objectName();
    bar.mChange = std::move(onChange);
    return new MyAppBar(bar);
}

void RecordListFrame::connectRows(QListView *view, std::function<void(int row)> open,
                                  std::function<void(int row)> sheet, std::function<QRect(const QRect &row)> sheetSpot)
{
    // Where the click lands decides: the sheet's spot or the right button open the sheet.
    onRowReleased(view, [view, open = std::move(open), sheet = std::move(sheet),
                         spot = std::move(sheetSpot)](const QMouseEvent &e, const QModelIndex &i) {
        const QPoint at = e.position().toPoint();
        const bool onSheet = e.button() == Qt::RightButton
                             || (e.button() == Qt::LeftButton && spot && spot(view->visualRect(i)).contains(at));
        // A middle click selects the empty function and does nothing. A right click without a
        // sheet also does nothing; it does not fall back to opening the row.
        const auto &action = onSheet ? sheet : e.button() == Qt::LeftButton ? open : std::function<void(int)>();
        if (action)
            action(i.row());
    });
}

void RecordListFrame::onRowReleased(QListView *view, RowClick clicked)
{
    new RecordListFrameRowClicks(view, std::move(clicked));
}

void RecordListFrame::pageLook(QListView *view)
{
    view->setMouseTracking(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("QListView{background:%1;border:none;}").arg(MyColors::bg_light().name()));
}

// Answers true when the list is refused, so that the caller can stop before building the rest of
// the page.
bool RecordListFrame::refused(QVBoxLayout *column, bool allowed)
{
    if (!allowed)
        column->addWidget(Common::noPermissionUi());
    return !allowed;
}

bool RecordListFrame::titleRole(int role) { return role == Qt::DisplayRole || role == Qt::AccessibleTextRole; }

QVariant RecordListFrame::titleAndId(int role, const QString &title, qint64 id)
{
    if (titleRole(role))
        return title;
    if (role == Qt::UserRole)
        return id;
    // Any other role gets an invalid variant, which views take as no data.
    return {};
}

// The square is centred with integer arithmetic: for a column at y 100 and 60 high the centre is
// 129, so a side of 24 starts at 129 - 12 = 117. A delegate must use the same inset and side for
// painting and for the click spot, or the two drift apart.
QRect RecordListFrame::moreSpot(const QRect &rowRect, int inset, int side)
{
    const QRect row = MyList::cardColumn(rowRect);
    return QRect(row.left() + inset, row.center().y() - side / 2, side, side);
}

// The saved state stays open on return, with antialiasing on for whatever is painted on the card;
// each call needs one restore from the caller.
QRect RecordListFrame::paintCard(QPainter *p, const QStyleOptionViewItem &option, const QMargins &inset, qreal radius)
{
    const QRect card = MyList::cardColumn(option.rect).marginsRemoved(inset);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(card, radius, radius);
    p->fillPath(path, option.state & QStyle::State_MouseOver ? MyColors::bg_gray() : MyColors::bg_white());
    return card;
}

void RecordListFrame::paintMore(QPainter *p, const QRect &more)
{
    // The icon is 4 pixels smaller than the click square on each side: a square of 24 holds an
    // icon of 16.
    MyIcons::paint(MyIcons::Kind::More, *p, QRectF(more).adjusted(4, 4, -4, -4), MyColors::text_gray());
}

void RecordListFrame::paintLines(QPainter *p, const QRect &title, const QString &titleText, const QRect &second,
                                 const QString &secondText, int secondWeight, std::optional<QColor> secondColor)
{
    Markup::Style base;
    base.color = MyColors::text_black();
    base.size = 14;
    base.weight = 700;
    MarkupPainter::paint(p, title, titleText, base);
    // The style is reused after the title is painted, so a second line without a colour of its own
    // keeps the title's black.
    base.size = 12;
    base.weight = secondWeight;
    if (secondColor)
        base.color = *secondColor;
    MarkupPainter::paint(p, second, secondText, base);
}
