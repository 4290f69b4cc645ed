/*
 * Shows one kind of document as a paged list in which the state object owns the entries and the
 * widgets only display them. Search, time range and shipping boxes change the state; its onChanged
 * callback then leads to refresh(), which resets the model and chooses between the list and the
 * empty view. The delegate paints straight from the state's entries, and an event filter on the
 * list's viewport turns clicks into opening a document or its sheet, after which the list is
 * loaded again. Without the right the constructor stops early and the list widgets stay null,
 * which later calls have to allow for.
 */
#include "lists/screens/ActivityLists.h"
#include "lists/screens/ShippingBoxes.h"

#include "core/Markup.h"
#include "core/S.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "core/Formater.h"
#include "core/G.h"
#include "lists/screens/TimeRangeBar.h"
#include "ui/CommonUi.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/PageLook.h"
#include "ui/RowPicture.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct Opening
{
    QString view;
    QString idKey;
};

// Chooses the view and the argument name its id is passed under; a table other than the first two
// is treated as a return document.
Opening openingOf(const QString &table)
{
    if (table == QLatin1String("buy_sell"))
        return {QStringLiteral("ActivityViewBuySell"), QStringLiteral("buy_sell_id")};
    if (table == QLatin1String("pay_recive"))
        return {QStringLiteral("ActivityViewPayResive"), QStringLiteral("pay_recive_id")};
    return {QStringLiteral("ActivityViewBackFromBuySell"), QStringLiteral("back_buy_sell_id")};
}

} // namespace

// --- model ---------------------------------------------------------------------------------

int DocumentListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_state->entries.size());
}

QVariant DocumentListModel::data(const QModelIndex &index, int role) const
{
    const DocumentListEntry *e = entryAt(index.row());
    if (!e)
        return {};
    // Titles carry markup for the painter, so the tags are taken out for plain display and for
    // screen readers.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return Markup::stripTags(e->title);
    if (role == Qt::UserRole)
        return e->id;
    return {};
}

const DocumentListEntry *DocumentListModel::entryAt(int row) const
{
    // An index left over from a longer list gives null here instead of reading past the end. The
    // pointer returned otherwise leads into the state's own list and holds only until the entries
    // change.
    if (row < 0 || row >= m_state->entries.size())
        return nullptr;
    return &m_state->entries.at(row);
}

// --- delegate ------------------------------------------------------------------------------

DocumentListDelegate::DocumentListDelegate(const DocumentListModel *model, const ActivityListsState *state,
                                           QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_state(state)
{ }

QSize DocumentListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The heights have to fit what paint() stacks. A narrow invoice row takes two title lines, the
    // date line and the balance line, 22 + 22 + 18 + 18 = 80 pixels; a wide one has the date in
    // its own column and takes 62. A line added in paint() needs more height here.
    return {option.rect.width(), isWide(option.rect.width()) ? 84 : 104};
}

QRect DocumentListDelegate::moreRect(const QRect &rowRect)
{
    // Takes the whole row's rectangle and narrows it to the card column itself. Both paint() and
    // the click test call it, which keeps the drawn dots and the area that reacts to them
    // together.
    const QRect row = MyList::cardColumn(rowRect);
    return QRect(row.left() + 8, row.center().y() - 16, 32, 32);
}

QString DocumentListDelegate::ageText(const QString &dateTime)
{
    const QString age = Common::timeDifferentOf(dateTime);
    // An empty age stays empty, so no bare pair of brackets is painted.
    return age.isEmpty() ? QString() : QStringLiteral("(") + age + QStringLiteral(")");
}

QString DocumentListDelegate::remainingText(double remaining, const QString &currency, const QString &longText)
{
    // At the row's own text size: a smaller mark would read at 8 pixels.
    if (remaining == 0)
        return Test::green(Test::bold(QStringLiteral("تسویه شده")));
    if (remaining > 0)
        return Test::red(Test::bold(QStringLiteral("مانده: ") + Formater::amount(remaining, longText) + QLatin1Char(' ')
                                    + currency));
    // The word already says which way the debt goes, so the minus is taken off both the number and
    // its long text: -250 is shown as 250.
    return Test::bold(QStringLiteral("طلب: ")
                      + Formater::amount(std::fabs(remaining), LongAmounts::unsignedText(longText)));
}

void DocumentListDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const DocumentListEntry *e = m_model->entryAt(index.row());
    // Leaves before save() is called, so the painter's save and restore stay paired.
    if (!e)
        return;
    const bool wide = isWide(option.rect.width());
    const bool marked = m_model->highlighted && *m_model->highlighted == e->id;
    const QRect card = MyList::cardColumn(option.rect).adjusted(4, 2, -4, -2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(card, 5, 5);
    p->fillPath(path, MyColors::bg_white());
    if (marked) {
        QColor blueGrey(0x60, 0x7d, 0x8b);
        blueGrey.setAlphaF(0.22);
        // Laid over the white card with an alpha of 0.22, so the mark only tints it; the text is
        // painted later, on top.
        p->fillPath(path, blueGrey);
    }
    // Sales: the shipping state as a line on the row's right edge.
    if (m_state->shippingOffered)
        p->fillRect(QRect(card.right() - 2, card.top(), 3, card.height()), ShippingBoxes::color(e->shippingState));

    // Picture, or the kind's icon, at the start.
    const QRect pic(card.right() - 8 - 50, card.center().y() - 25, 50, 50);
    // For the table "buy_sell" and the id 17 the file name is buy_sell_17.jpg.
    const QString file =
        G::imgDir() + m_state->pictureTable + QLatin1Char('_') + QString::number(e->id) + QStringLiteral(".jpg");
    // The kind's icon stands in when no picture was painted, inset by 10 pixels to 30 by 30 within
    // the same square.
    if (!RowPicture::paint(p, pic, file, 8))
        MyIcons::paint(m_state->icon, *p, QRectF(pic).adjusted(10, 10, -10, -10), MyColors::text_gray());

    // Trailing, at the row's end (left): the more button, and on wide rows the date column.
    const QRect more = moreRect(option.rect);
    QColor dots = MyColors::text_black();
    p->setPen(Qt::NoPen);
    p->setBrush(dots);
    for (int i = -1; i <= 1; ++i)
        p->drawEllipse(QPointF(more.center().x(), more.center().y() + i * 6), 2.0, 2.0);
    const QString age = ageText(e->dateTime);
    Markup::Style base;
    base.color = MyColors::text_black();
    base.size = 12;
    base.weight = 400;
    int textLeft = more.right() + 6;
    if (wide) {
        const QRect column(textLeft, card.top() + 8, 200, card.height() - 16);
        p->setPen(MyColors::text_gray());
        QFont f = p->font();
        f.setPixelSize(12);
        p->setFont(f);
        // AlignAbsolute keeps the date at the left in a right-to-left layout too, where a plain
        // AlignLeft would be mirrored.
        p->drawText(QRect(column.left(), column.top(), column.width(), column.height() / 2),
                    Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, e->dateTime);
        // Under the date, starting where it starts.
        MarkupPainter::paintLine(p, QRect(column.left(), column.center().y(), column.width(), column.height() / 2),
                                 Test::bold(age), p->font(), base, Qt::AlignLeft);
        // Moves the title's left limit past the date column; on narrow rows it stays right beside
        // the more button.
        textLeft = column.right() + 6;
    }

    // Title, then (narrow) date and age, then for invoices the open amount.
    const QRect text(textLeft, card.top() + 6, pic.left() - 10 - textLeft, card.height() - 12);
    Markup::Style title = base;
    title.size = 14;
    title.weight = 700;
    int y = text.top();
    // y moves on with each line, so what follows sits below the title whether it has one line or
    // two. Only the first line is large and bold.
    for (const QString &line : e->title.split(QLatin1Char('\n'))) {
        MarkupPainter::paint(p, QRect(text.left(), y, text.width(), 22), line, title);
        y += 22;
        title.size = 12; // the invoice number's line
        title.weight = 400;
    }
    if (!wide) {
        p->setPen(MyColors::text_gray());
        QFont f = p->font();
        f.setPixelSize(12);
        p->setFont(f);
        const QFontMetrics fm(f);
        // The date is measured first and the age gets the rest: with a text width of 300 and a
        // date of 110 pixels, the age has 300 - 110 - 6 = 184.
        const int dateW = fm.horizontalAdvance(e->dateTime);
        // The date reads left to right; it and the age sit at the start (right).
        p->drawText(QRect(text.right() - dateW, y, dateW, 18), Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter,
                    e->dateTime);
        MarkupPainter::paint(p, QRect(text.left(), y, text.width() - dateW - 6, 18), Test::bold(age), base);
        y += 18;
    }
    if (m_state->kind == QLatin1String("sells") || m_state->kind == QLatin1String("buyes")) {
        // The 20 pixels taken off the width leave room at the right for the 16 pixel icon and a
        // small gap.
        const QRect line(text.left(), y, text.width() - 20, 18);
        const QRect icon(text.right() - 16, y + 1, 16, 16);
        // Tests the sign the same way as remainingText(), so icon and text agree; a change to one
        // needs the same in the other.
        if (e->remaining == 0)
            MyIcons::tasviye(MyColors::green(), 16).paint(p, icon);
        else
            MyIcons::paint(MyIcons::Kind::BalanceScale, *p, QRectF(icon),
                           e->remaining > 0 ? MyColors::red() : MyColors::text_black());
        MarkupPainter::paint(p, line, remainingText(e->remaining, m_state->currency, e->remainingLong), base);
    }
    p->restore();
}

// --- screen --------------------------------------------------------------------------------

ActivityLists::ActivityLists(const QString &kind, QWidget *parent) : QWidget(parent), m_state(kind)
{
    auto *col = PageLook::column(this, QStringLiteral("ActivityLists"));
    col->setSpacing(0);

    // The callbacks hold a guarded pointer, which turns null when the screen is destroyed, so a
    // late call does nothing. They are set before the state is first asked for anything, so that
    // an early report finds its receiver.
    QPointer<ActivityLists> self(this);
    m_state.onChanged = [self] {
        if (self)
            self->refresh();
    };
    m_state.onError = [self](const QString &error) {
        if (self)
            self->showError(error);
    };

    // The right is read first: without it the screen is the no-permission view alone.
    if (!m_state._createPageRequest()) {
        m_noPermission = Common::noPermissionUi();
        col->addWidget(m_noPermission);
        return;
    }

    MyAppBar::Options ao;
    ao.title = getTitle();
    ao.hintText = gethintText();
    ao.className = QStringLiteral("ActivityLists");
    ao.onClose = PageLook::closer(this);
    QToolButton *refreshBtn = PageLook::barIcon(MyIcons::Kind::Refresh, QStringLiteral("به‌روزرسانی"),
                                                [this] { pullToRefresh(); });
    refreshBtn->setObjectName(QStringLiteral("refreshButton"));
    ao.btns = {refreshBtn};
    m_appBar = new MyAppBar(ao);
    connect(m_appBar->searchField(), &QLineEdit::textChanged, this, [this] { filter(); });
    col->addWidget(m_appBar);

    m_timeBar = new TimeRangeBar;
    connect(m_timeBar, &TimeRangeBar::applied, this, [this] {
        // A refused range is not passed on: the state falls back to a default TimeRange, and the
        // list is loaded again either way.
        if (!m_timeBar->range().refused)
            m_state.range = m_timeBar->range();
        else
            m_state.range = TimeRange{};
        loadData();
    });
    col->addWidget(m_timeBar);

    // For the other kinds m_shipping stays null, and shippingBox() then returns null.
    if (m_state.shippingOffered) {
        m_shipping = new ShippingBoxes;
        connect(m_shipping, &ShippingBoxes::changed, this, [this](int state, bool on) { setShipping(state, on); });
        col->addWidget(m_shipping);
    }

    m_model = new DocumentListModel(&m_state, this);
    auto *delegate = new DocumentListDelegate(m_model, &m_state, this);
    MyList::Options lo;
    lo.onLoadMore = [this] { _loadNextBatch(); };
    m_list = new MyList(m_model, delegate, lo);
    // The viewport, not the view, receives the mouse events of a scroll area, so the filter has to
    // sit there.
    m_list->view()->viewport()->installEventFilter(this);
    QPalette listPal = m_list->view()->palette();
    listPal.setColor(QPalette::Base, MyColors::bg_light());
    m_list->view()->setPalette(listPal);
    m_list->view()->viewport()->setAutoFillBackground(true);
    m_stack = new QStackedLayout;
    m_stack->addWidget(m_list);
    m_empty = Common::emptyUi();
    m_stack->addWidget(m_empty);
    col->addLayout(m_stack, 1);

    // Comes last because a load may report back through onChanged, and refresh() needs the model,
    // the list and the stack in place.
    m_state.loadData();
}

bool ActivityLists::showsEmptyView() const { return m_stack && m_stack->currentWidget() == m_empty; }

MyCheckBox *ActivityLists::shippingBox(int state) const { return m_shipping ? m_shipping->box(state) : nullptr; }

void ActivityLists::loadData()
{
    // Without the right there is no list to fill, so no load is started.
    if (m_noPermission)
        return;
    m_state.loadData();
}

void ActivityLists::filter()
{
    if (m_noPermission)
        return;
    m_state.filter(m_appBar ? m_appBar->text() : QString());
}

void ActivityLists::_loadNextBatch() { m_state._loadNextBatch(); }

// The conditional picks one of the three flags as the target of the assignment: 0 is not sent, 3
// preparing, and any other number falls to sent. The filter then runs again with the current
// search text.
void ActivityLists::setShipping(int state, bool on)
{
    (state == 0 ? m_state.shipNotSent : state == 3 ? m_state.shipPreparing : m_state.shipSent) = on;
    filter();
}

void ActivityLists::refresh()
{
    // The state may report a change while the constructor has not yet made the model, or on the
    // no-permission view.
    if (!m_model)
        return;
    m_model->reset();
    // The list is told the full total rather than the number of entries, as these arrive batch by
    // batch.
    m_list->setTotalCount(m_state.total);
    m_stack->setCurrentWidget(m_state.entries.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
}

void ActivityLists::showError(const QString &error)
{
    MyPopup::message(S::attention(), MyPopup::MessageOptions{error});
}

void ActivityLists::_reloadAndHighlight(qint64 id)
{
    loadData();
    // Each highlight takes a new number, and a timer clears the mark only if its number is still
    // the latest. With returns at 0 and 1500 ms, the timer firing at 2000 finds 2 instead of its
    // own 1 and leaves the mark; the second clears it at 3500.
    const int token = ++m_highlightToken;
    if (m_model) {
        // The mark is kept by document id, not by row, so it follows the document when the reload
        // moves it. If the id is not among the loaded entries, no row is marked.
        m_model->highlighted = id;
        m_model->changed();
    }
    QPointer<ActivityLists> self(this);
    QTimer::singleShot(highlightMs, this, [self, token] {
        if (!self || self->m_highlightToken != token || !self->m_model)
            return;
        self->m_model->highlighted.reset();
        self->m_model->changed();
    });
}

void ActivityLists::pullToRefresh()
{
    QPointer<ActivityLists> self(this);
    // The reload waits for the callback given to the sync, and the screen may be gone by then,
    // hence the guarded pointer.
    Sync::start(std::function<void()>([self] {
        if (self)
            self->loadData();
    }));
}

void ActivityLists::tapRow(int row)
{
    const DocumentListEntry *e = m_model ? m_model->entryAt(row) : nullptr;
    if (!e)
        return;
    // The id is copied because the entry belongs to the state's list, which a reload may replace
    // before the callback runs.
    const qint64 id = e->id;
    const Opening o = openingOf(m_state.pictureTable);
    QPointer<ActivityLists> self(this);
    ScreenHooks::open(o.view, {{o.idKey, id}}, [self, id] {
        if (self)
            self->_reloadAndHighlight(id);
    });
}

void ActivityLists::openSheet(int row)
{
    const DocumentListEntry *e = m_model ? m_model->entryAt(row) : nullptr;
    if (!e)
        return;
    const Opening o = openingOf(m_state.pictureTable);
    ScreenHooks::Args args{{o.idKey, e->id}};
    // Payment sheets are also handed the person of the document; the other two tables pass the id
    // alone.
    if (o.idKey == QLatin1String("pay_recive_id"))
        args.insert(QStringLiteral("person_id"), e->personId);
    QPointer<ActivityLists> self(this);
    // Both answers of the sheet (an editor closed, the document deleted) reload the list.
    ScreenHooks::open(o.view + QStringLiteral(".openBottomSheet"),
                      ScreenHooks::withResult(args, [self](const QVariant &) {
                          if (self)
                              self->loadData();
                      }));
}

bool ActivityLists::eventFilter(QObject *watched, QEvent *event)
{
    // m_list is still null while the screen is being built and on the no-permission view, so it is
    // tested before use.
    if (m_list && watched == m_list->view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_list->view()->indexAt(me->position().toPoint());
        if (index.isValid()) {
            const QRect r = m_list->view()->visualRect(index);
            // The right button opens the sheet anywhere on the row, and so does any button
            // released on the dots. This test comes first, or a left click on the dots would open
            // the document instead.
            if (me->button() == Qt::RightButton || DocumentListDelegate::moreRect(r).contains(me->position().toPoint()))
                openSheet(index.row());
            else if (me->button() == Qt::LeftButton)
                tapRow(index.row());
            // A release on a row ends here and does not reach the view, even for a button that
            // opened nothing; one on the empty area below the rows is passed on.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
