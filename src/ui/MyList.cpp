/*
 * Builds a scrolling list around a caller's model, with a counter, a load-more footer and a
 * back-to-top button that fades. Row changes in the model and setTotalCount lead to refresh, which
 * recomputes the counter and the footer; movement of the scroll bar leads to onScrolled, which
 * starts the fade. The counter and the back-to-top button lie outside the layout, so placeOverlays
 * puts them in position by hand after a refresh or resize. An outside button can be tied to the
 * list by an event filter that moves it and has the view lengthen its scroll range. A delegate for
 * two-line text rows closes the code.
 */
#include "ui/MyList.h"

#include "core/KitRules.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/SectionLayout.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace {

// A list view whose content may run on past its last row by a given room.
class MyListView : public QListView
{
public:
    using QListView::QListView;
    void setRoomBelow(int pixels)
    {
        // A negative room counts as none. The geometry is recomputed at once, so the scroll range
        // follows without waiting for a resize or a model change.
        m_room = std::max(0, pixels);
        updateGeometries();
    }

protected:
    // Lets QListView work out its range first and then only lengthens it, so the room comes on top
    // of whatever the base class decided.
    void updateGeometries() override
    {
        QScrollBar *bar = verticalScrollBar();
        // The view's own range ends where the last row does and pulls a list scrolled into
        // the room back: the place is kept.
        const int before = bar->value();
        QListView::updateGeometries();
        // The test comes after the base call: a nested call still does the base class's work but
        // leaves the range to the outer one. Without rows there is no last row to measure from.
        if (m_room <= 0 || m_updating || model() == nullptr || model()->rowCount(rootIndex()) == 0)
            return;
        // Reading a row's place may lay the rows out, which comes back here.
        m_updating = true;
        const QRect last = visualRect(model()->index(model()->rowCount(rootIndex()) - 1, 0, rootIndex()));
        // visualRect is relative to the viewport, so adding the scroll value gives a position in
        // the content; this holds because the list scrolls by pixels. With 20 rows of 56, a
        // viewport 500 high and a room of 64, the end is 1120 + 64 = 1184 and the maximum becomes
        // 684 instead of 620.
        const int end = last.bottom() + 1 + bar->value() + m_room;
        bar->setRange(0, std::max(bar->maximum(), end - viewport()->height()));
        // Puts back a position the base call cut off, capped at the new maximum in case rows have
        // gone.
        if (before > bar->value())
            bar->setValue(std::min(before, bar->maximum()));
        m_updating = false;
    }

private:
    int m_room = 0;
    bool m_updating = false;
};

// Follows the list (or what is shown in its place) and the button, and keeps the button at
// the list's corner.
class FloatingButtonKeeper : public QObject
{
public:
    // The keeper is a child of the button and goes away with it. The list is the first area and
    // thus the preferred one; the areas are held by QPointer, since they may be deleted before the
    // button.
    FloatingButtonKeeper(MyList *list, QWidget *button, const QList<QWidget *> &inPlaceOf)
        : QObject(button), m_list(list), m_button(button)
    {
        m_areas.append(list);
        for (QWidget *w : inPlaceOf)
            m_areas.append(w);
        for (const QPointer<QWidget> &w : m_areas)
            w->installEventFilter(this);
        button->installEventFilter(this);
        place();
    }

    // Puts the button over the first area that is not hidden, so hiding the list and showing its
    // substitute moves the button across. If no area qualifies, the button stays where it was.
    void place()
    {
        QWidget *parent = m_button ? m_button->parentWidget() : nullptr;
        if (!parent)
            return;
        // For a button 40 high the room is 40 + 16 + 8 = 64: at the end of the scroll the last row
        // stops 8 pixels above the button when the view reaches down to the list's bottom edge.
        if (m_list)
            m_list->setRoomBelowRows(m_button->height() + kEdge + 8);
        for (const QPointer<QWidget> &area : m_areas) {
            // isHidden stays false for a widget that is invisible only because an ancestor is. The
            // ancestor test is needed because mapTo requires the parent to lie above the area.
            if (!area || area->isHidden() || !parent->isAncestorOf(area))
                continue;
            const QPoint at = area->mapTo(parent, QPoint(0, 0));
            // An area at (200, 50) and 600 high puts a button 40 high at x = 216 and y = 50 + 600
            // - 40 - 16 = 594.
            m_button->move(at.x() + kEdge, at.y() + area->height() - m_button->height() - kEdge);
            m_button->raise();
            return;
        }
    }

protected:
    // Only watches: the event goes on to its widget. The button's own Move and Show are left out,
    // since place() itself moves it; its Resize counts, because both its position and the room
    // depend on its height.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            if (watched != m_button || event->type() == QEvent::Resize)
                place();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kEdge = 16;
    QPointer<MyList> m_list;
    QPointer<QWidget> m_button;
    QList<QPointer<QWidget>> m_areas;
};

} // namespace

// Keeps the row's top and height and splits the spare width evenly. Were formMaxWidth 600, a row
// 1000 wide starting at 0 would give a card from x = 200.
QRect MyList::cardColumn(const QRect &row)
{
    if (row.width() <= SectionLayout::formMaxWidth)
        return row;
    return QRect(row.left() + (row.width() - SectionLayout::formMaxWidth) / 2, row.top(), SectionLayout::formMaxWidth,
                 row.height());
}

// The model must not be null: it is connected to and counted here. The view takes ownership of
// neither model nor delegate, so both have to outlive their use by the list. The connections and
// the first refresh come last, as refresh touches the counter, the footer and the back-to-top
// button.
MyList::MyList(QAbstractItemModel *model, QAbstractItemDelegate *delegate, const Options &options, QWidget *parent)
    : QWidget(parent), m_model(model), m_opt(options)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The row counter keeps a band of its own above the rows, 2 pixels from the list's top
    // and left edges: no row or card passes under it, however wide the window.
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("rowCounterBand"));
    col->addWidget(band);
    if (m_opt.header)
        col->addWidget(m_opt.header);

    m_view = new MyListView(this);
    // One row height for all rows: the view then lays out and scrolls in constant time. The
    // scroll mode is set before the model: setting it lays the rows out.
    m_view->setUniformItemSizes(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setModel(model);
    if (delegate)
        m_view->setItemDelegate(delegate);
    // A bar that is always there keeps the rows' width the same whether or not the list needs
    // scrolling.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setLayoutDirection(Qt::RightToLeft);
    col->addWidget(m_view, 1);

    m_footer = new QWidget(this);
    auto *fl = new QHBoxLayout(m_footer);
    fl->setContentsMargins(0, 12, 0, 12);
    m_more = new QPushButton(MyIcons::icon(MyIcons::Kind::ExpandMore, MyColors::text_black(), 18),
                             QStringLiteral("بارگذاری بیشتر"), m_footer);
    m_more->setObjectName(QStringLiteral("loadMore"));
    connect(m_more, &QPushButton::clicked, this, [this] {
        if (m_opt.onLoadMore)
            m_opt.onLoadMore();
    });
    fl->addStretch();
    fl->addWidget(m_more);
    fl->addStretch();
    col->addWidget(m_footer);

    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("rowCounter"));
    m_counter->setToolTip(QStringLiteral("تعداد ردیف لیست"));
    QFont cf = m_counter->font();
    cf.setPointSize(11);
    m_counter->setFont(cf);
    m_counter->setStyleSheet(
        QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:5px;padding:1px 4px;}")
            .arg(MyColors::bg_white().name(), MyColors::bg_gray().name()));
    // The counter: a line of text, 1 pixel of padding and 1 of border above and below.
    band->setFixedHeight(QFontMetrics(cf).height() + 4 + 4);

    m_toTop = new QToolButton(this);
    m_toTop->setObjectName(QStringLiteral("goTopBtn"));
    m_toTop->setToolTip(QStringLiteral("برو به ابتدای لیست"));
    m_toTop->setIcon(MyIcons::icon(MyIcons::Kind::ExpandLess, MyColors::text_white(), 22));
    m_toTop->setFixedSize(40, 40);
    m_toTop->setStyleSheet(QStringLiteral("QToolButton{background:%1;color:%2;border-radius:20px;}")
                               .arg(MyColors::color_primary().name(), MyColors::text_white().name()));
    // The button is never hidden, only transparent. While it is, mouse events must pass through
    // it, or it would swallow clicks meant for the rows below. This start state matches
    // m_toTopShown being false.
    m_toTopOpacity = new QGraphicsOpacityEffect(m_toTop);
    m_toTopOpacity->setOpacity(0.0);
    m_toTop->setGraphicsEffect(m_toTopOpacity);
    m_toTop->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_fade = new QPropertyAnimation(m_toTopOpacity, "opacity", this);
    m_fade->setDuration(200);
    connect(m_toTop, &QToolButton::clicked, this, &MyList::scrollToTop);

    m_scrollAnim = new QPropertyAnimation(m_view->verticalScrollBar(), "value", this);
    m_scrollAnim->setDuration(300);
    QEasingCurve ease(QEasingCurve::BezierSpline);
    // The last point has to be (1, 1), so that the animation finishes exactly on its end value.
    ease.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    m_scrollAnim->setEasingCurve(ease);

    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &MyList::onScrolled);
    // These two signals share a signature and so fit in one loop. Changes of data alone are not
    // followed, as refresh depends only on the row count and the total.
    for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, sig, this, &MyList::refresh);
    connect(model, &QAbstractItemModel::modelReset, this, &MyList::refresh);
    connect(model, &QAbstractItemModel::layoutChanged, this, &MyList::refresh);
    refresh();
}

// The model sends no signal when the total changes, so the refresh has to be started here.
void MyList::setTotalCount(std::optional<qint64> total)
{
    m_opt.totalCount = total;
    refresh();
}

void MyList::refresh()
{
    const KitRules::ListCounter c = KitRules::listCounter(m_model->rowCount(), m_opt.totalCount);
    m_counter->setText(c.text);
    // No layout sizes the counter, so it must be fitted to its new text by hand.
    m_counter->adjustSize();
    // The footer needs the callback as well as remaining rows: without it the button would do
    // nothing.
    m_footer->setVisible(c.more && m_opt.onLoadMore);
    placeOverlays();
}

// Runs at every scroll step but acts only when the button's state flips; otherwise each step would
// restart the fade.
void MyList::onScrolled(int offset)
{
    const bool show = KitRules::showToTop(offset);
    if (show == m_toTopShown)
        return;
    m_toTopShown = show;
    m_toTop->setAttribute(Qt::WA_TransparentForMouseEvents, !show);
    m_fade->stop();
    // Starting from the present opacity avoids a jump: a fade turned round at 0.4 goes back from
    // 0.4.
    m_fade->setStartValue(m_toTopOpacity->opacity());
    m_fade->setEndValue(show ? 1.0 : 0.0);
    m_fade->start();
}

// Each animated step changes the scroll bar's value and so passes through onScrolled, which fades
// the button out on the way up.
void MyList::scrollToTop()
{
    m_scrollAnim->stop();
    m_scrollAnim->setStartValue(m_view->verticalScrollBar()->value());
    m_scrollAnim->setEndValue(0);
    m_scrollAnim->start();
}

// The cast holds because the constructor makes m_view a MyListView.
void MyList::setRoomBelowRows(int pixels) { static_cast<MyListView *>(m_view)->setRoomBelow(pixels); }

void MyList::holdFloatingButton(QWidget *button, const QList<QWidget *> &inPlaceOf)
{
    // Not stored, because the button owns it. The button needs a parent that is also an ancestor
    // of the list, otherwise place() finds no area to put it over.
    new FloatingButtonKeeper(this, button, inPlaceOf);
}

void MyList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void MyList::placeOverlays()
{
    m_counter->move(2, 2);
    m_counter->raise();
    // In a list of 800 by 600 the button, 40 square, lands at (744, 544), in the corner opposite
    // the one used for a floating button.
    m_toTop->move(width() - m_toTop->width() - 16, height() - m_toTop->height() - 16);
    m_toTop->raise();
}

MyListTextDelegate::MyListTextDelegate(int rowHeight, QObject *parent)
    : QStyledItemDelegate(parent), m_rowHeight(rowHeight)
{ }

void MyListTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->fillRect(option.rect, index.row() % 2 ? MyColors::bg_light() : MyColors::bg_white());
    // A row 56 high leaves 44 for text, 22 for each line; with an odd height the lower line gets
    // the spare pixel.
    const QRect r = option.rect.adjusted(12, 6, -12, -6);
    QFont f = option.font;
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(MyColors::text_black());
    const int half = r.height() / 2;
    // AlignAbsolute keeps Qt from mirroring AlignRight to the left in a right-to-left layout.
    painter->drawText(QRect(r.left(), r.top(), r.width(), half), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    f.setBold(false);
    painter->setFont(f);
    painter->setPen(MyColors::text_gray());
    painter->drawText(QRect(r.left(), r.top() + half, r.width(), r.height() - half),
                      Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, index.data(Qt::ToolTipRole).toString());
    painter->restore();
}

// The height does not depend on the index, which the view's uniform item sizes rely on.
QSize MyListTextDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {200, m_rowHeight};
}
