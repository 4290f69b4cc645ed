/*
 * Shows the persons as a searchable list with group filters, pins, a selection for bulk work and,
 * for an admin in a wide window, a side panel of the last documents. loadData() reads the persons,
 * filter() narrows them to the shown list by search, tags and birthday mode, and rebuild() redraws
 * the list and what surrounds it. Row painting and clicks both work from the shown list and share
 * the same rectangles. The tags and the sort order are held by PersonList, not by the screen.
 */
#include "person/screens/ActivityListPerson.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "db/DB.h"
#include "db/SearchTable.h"
#include "lists/screens/ActivitySelect.h"
#include "person/PersonGroup.h"
#include "person/PersonList.h"
#include "person/screens/PersonGroupTags.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/RowPicture.h"
#include "ui/MyTag.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/PullToRefresh.h"
#include "ui/RecordListFrame.h"

#include <QContextMenuEvent>
#include <QFutureWatcher>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// An entry of the side panel: as tall as the lines laid in it take at its width (a long amount
// may wrap), so that no letter of theirs is cut; the button's own size hint knows nothing of
// them.
class PanelEntry : public QPushButton
{
protected:
    // Grows the entry when its lines wrap at the new width, and never shrinks it. With a minimum
    // of 48 and lines that need 66, the minimum becomes 66; the resize this causes finds 66 not
    // above 66 and stops, so the calls cannot go on for ever.
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        if (QLayout *l = layout(); l && l->hasHeightForWidth())
            if (const int h = l->totalHeightForWidth(width()); h > minimumHeight()) {
                setMinimumHeight(h);
                l->invalidate(); // laid out again at the height it now has
            }
    }
};

QToolButton *barButton(MyIcons::Kind kind, const QString &tip, std::function<void()> action, QWidget *parent)
{
    return PageLook::barIcon(kind, tip, std::move(action), parent);
}

// The group's name, followed by a blank and its emoji if it has one. Empty for an id not in the
// group list, which tagRects() takes as a sign to leave the tag out.
QString groupLabel(qint64 id)
{
    for (const PersonGroup_i &g : PersonGroup::getPersonGroupArray())
        if (g.person_group_id == id)
            return g.name + (g.emoji.isEmpty() ? QString() : QStringLiteral(" ") + g.emoji);
    return {};
}

} // namespace

// --- rows ----------------------------------------------------------------------------------

template <>
int PersonRowModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat: only the invisible root has rows, one for each shown person.
    return parent.isValid() ? 0 : int(source()->shown().size());
}

template <>
QVariant PersonRowModel::data(const QModelIndex &index, int role) const
{
    // The view may still ask for a row of a longer list than the one now shown; it gets an empty
    // value instead of a read past the end.
    if (index.row() < 0 || index.row() >= source()->shown().size())
        return {};
    const Person_i &p = source()->shown().at(index.row());
    return RecordListFrame::titleAndId(role, p.name, p.person_id);
}

QSize PersonRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Each row has the same height, whatever lines it holds; paint() has to fit the tags, name,
    // balance, birthday and note into it.
    return {option.rect.width(), rowHeight};
}

// The box of the «⋮» mark, 28 by 28, at the left end because the row reads from right to left.
// paint() draws in it and the click handler tests against it, so the mark and its active area move
// together. With the row's left at 0 and its middle at 36, it starts at 8, 22.
QRect PersonRowDelegate::moreRect(const QRect &rowRect)
{
    const QRect row = MyList::cardColumn(rowRect);
    return QRect(row.left() + 8, row.center().y() - 14, 28, 28);
}

// Places the group tags from right to left beside the picture. paint() and the click handler both
// call it, and both must pass the same font, as the widths come from the text: with another font a
// click would meet a different tag than the one drawn.
QList<std::pair<QRect, qint64>> PersonRowDelegate::tagRects(const QRect &rowRect, const Person_i &p, const QFont &font)
{
    const QRect row = MyList::cardColumn(rowRect);
    QList<std::pair<QRect, qint64>> out;
    QFont f = font;
    f.setPointSizeF(8);
    const QFontMetrics fm(f);
    // Skips the card's margin of 4, the picture of 50 and a gap of 12. With the row's right edge
    // at 399, the first tag ends at 333; a label 40 wide makes a tag of 54, which starts at 279,
    // and the next one ends at 275.
    int right = row.right() - 4 - 50 - 12;
    for (qint64 id : p.groupIds) {
        const QString label = groupLabel(id);
        // A group that is no longer in the list takes no room, so the remaining tags close up.
        if (label.isEmpty())
            continue;
        const int w = fm.horizontalAdvance(label) + 14;
        out.append({QRect(right - w, row.top() + 6, w, 18), id});
        right -= w + 4;
    }
    return out;
}

// Draws a whole row straight from the screen's shown list; data() is not asked. The search text,
// the selection, the pins and the birthday mode are read from the screen as well, so a change of
// any of them needs a repaint to be seen.
void PersonRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked: this delegate belongs on a view that uses PersonRowModel directly,
    // not through a proxy model.
    const auto *model = static_cast<const PersonRowModel *>(index.model());
    const ActivityListPerson *screen = model->source();
    if (index.row() >= screen->shown().size())
        return;
    const Person_i &person = screen->shown().at(index.row());
    const bool selected = screen->selected().contains(person.person_id);
    const QRect card = MyList::cardColumn(option.rect).adjusted(4, 2, -4, -2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(card, 6, 6);
    p->fillPath(path, selected ? MyColors::bg_gray() : MyColors::bg_white());

    // Picture, 50 × 50, at the start with its mark at the lower corner.
    const QRect pic(card.right() - 4 - 50, card.center().y() - 25, 50, 50);
    const QString file =
        G::imgDir() + Person::preImageName + QString::number(person.person_id) + QStringLiteral(".jpg");
    // When no picture could be painted, a gray circle with a person icon takes its place.
    if (!RowPicture::paint(p, pic, file, pic.width() / 2.0)) {
        p->setPen(Qt::NoPen);
        p->setBrush(MyColors::bg_gray());
        p->drawEllipse(pic);
        MyIcons::paint(MyIcons::Kind::Person, *p, QRectF(pic).adjusted(12, 12, -12, -12), MyColors::text_gray());
    }
    // One corner holds either mark. During a selection it shows whether the row is chosen, so a
    // pin stays hidden until the selection ends.
    const QRect mark(pic.left(), pic.bottom() - 20, 20, 20);
    if (screen->isPersonSelectionMode()) {
        p->setPen(QPen(Qt::white, 2));
        p->setBrush(selected ? QColor(QStringLiteral("#4CAF50")) : QColor(Qt::gray));
        p->drawEllipse(mark);
        if (selected)
            MyIcons::paint(MyIcons::Kind::Check, *p, QRectF(mark).adjusted(4, 4, -4, -4), Qt::white);
    } else if (screen->pinned().contains(person.person_id)) {
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::white);
        p->drawEllipse(mark);
        MyIcons::paint(MyIcons::Kind::PinFilled, *p, QRectF(mark).adjusted(3, 3, -3, -3), Qt::gray);
    }

    // Group tags, then the name with the search text in red, then the lines under it.
    const QList<std::pair<QRect, qint64>> tags = tagRects(option.rect, person, option.font);
    QFont tagFont = option.font;
    tagFont.setPointSizeF(8);
    p->setFont(tagFont);
    for (const auto &[r, id] : tags) {
        p->setPen(QPen(MyTag::selectionBlue(), 1));
        p->setBrush(Qt::transparent);
        p->drawRoundedRect(r, 9, 9);
        p->setPen(MyTag::selectionText());
        p->drawText(r, Qt::AlignCenter, groupLabel(id));
    }
    const int textLeft = moreRect(option.rect).right() + 8;
    // Leaves room for the tags only when there are some. With the row's top at 100, the card
    // starts at 102 and the tags cover 106 to 123; the name then starts at 128, or at 108 without
    // tags.
    const int top = card.top() + (tags.isEmpty() ? 6 : 26);
    const QRect lines(textLeft, top, pic.left() - 10 - textLeft, card.bottom() - top);
    Markup::Style base;
    base.color = MyColors::text_black();
    base.size = 14;
    base.weight = 700;
    const QString search = screen->appBar() ? screen->appBar()->text() : QString();
    QString name = person.name;
    // Works on a copy of the name, so the markup never gets into the person's data. The empty
    // search must be kept out: replacing an empty text would put the mark between all the letters.
    // The replacement respects case, so a part written in another case is not coloured.
    if (!search.isEmpty())
        name.replace(search, Test::red(search));
    int y = lines.top();
    MarkupPainter::paint(p, QRect(lines.left(), y, lines.width(), 20), name, base);
    // Each line moves y on by its own height, so the birthday line, when shown, pushes the note
    // down and a missing line leaves no gap.
    y += 20;
    base.weight = 400;
    base.size = 12;
    MarkupPainter::paint(p, QRect(lines.left(), y, lines.width(), 18), screen->balanceLine(person), base);
    y += 18;
    if (screen->birthdayMode()) {
        const int d = MyDate::howMuchDayToBirthday(person.birthday).value_or(0);
        const QString text = d == 0 ? QStringLiteral("تولد امروز")
                                    : QStringLiteral("تولد تا ") + QString::number(d) + QStringLiteral(" روز دیگر");
        MarkupPainter::paint(p, QRect(lines.left(), y, lines.width(), 18), Test::green(Test::bold(text)), base);
        y += 18;
    }
    if (!person.noteText.isEmpty()) {
        QString note = person.noteText;
        // In every order but 11, nearest birthday in openSortMenu(), the age of DATE_TIME follows
        // the note.
        if (PersonList::getLastSort() != 11)
            note += Common::ageNoteOf(person.DATE_TIME);
        base.color = MyColors::text_gray();
        MarkupPainter::paint(p, QRect(lines.left(), y, lines.width(), 18), note, base);
    }
    MyIcons::paint(MyIcons::Kind::More, *p, QRectF(moreRect(option.rect)).adjusted(4, 4, -4, -4),
                   MyColors::text_gray());
    p->restore();
}

namespace {

// Runs an action for a context menu asked from the keyboard (the menu key) on the watched view.
class PersonListKeyboardMenu : public QObject
{
public:
    PersonListKeyboardMenu(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action))
    { }

protected:
    // Handles only the context menu asked for by key; one from the mouse goes on to the view.
    // Returning true ends the event here. Otherwise the view would also send its own menu signal,
    // and a second toggle could undo the first.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ContextMenu
            && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

// --- screen --------------------------------------------------------------------------------

ActivityListPerson::ActivityListPerson(std::function<void()> refresh, bool birthdayAlerts, QWidget *parent)
    : QWidget(parent), m_refresh(std::move(refresh)), m_birthdayMode(birthdayAlerts)
{
    setObjectName(QStringLiteral("ActivityListPerson"));
    setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(this);
    m_col = Boxes::column(this, {0, 0, 0, 0}, 0);

    // Without the right to view persons, only the notice is made and none of the list's widgets
    // exist. m_noAccess records this, and loadData(), filter() and resizeEvent() return on it
    // before they touch those widgets.
    if (Access::getValue(QStringLiteral("view_person")) == 0) {
        m_noAccess = true;
        m_col->addWidget(Access::noPermissionUiSmall());
        return;
    }
    PersonGroup::getPersonGroupArray(true);
    // Read before the first load, as filter() passes the pins on.
    m_pins = PersonList::readPinnedPersonIds();

    m_appBar = nullptr;
    m_row = new QHBoxLayout;
    m_row->setSpacing(0);
    auto *listCol = new QVBoxLayout;
    listCol->setSpacing(0);
    m_refreshBar = PullToRefresh::indicator();
    listCol->addWidget(m_refreshBar);
    m_summary = new QWidget;
    auto *sum = Boxes::row(m_summary, {10, 4, 10, 4});
    m_summaryCount = new QLabel;
    m_summaryTotal = new QLabel;
    m_summaryCount->setObjectName(QStringLiteral("summaryCount"));
    m_summaryTotal->setObjectName(QStringLiteral("summaryTotal"));
    sum->addWidget(m_summaryCount);
    sum->addStretch();
    sum->addWidget(m_summaryTotal);
    listCol->addWidget(m_summary);
    m_chipHost = new QWidget;
    new QVBoxLayout(m_chipHost);
    m_chipHost->layout()->setContentsMargins(8, 2, 8, 2);
    listCol->addWidget(m_chipHost);
    m_toolbar = new QWidget;
    m_toolbar->setObjectName(QStringLiteral("selectionToolbar"));
    listCol->addWidget(m_toolbar);
    new QHBoxLayout(m_toolbar);

    m_model = new PersonRowModel(this, this);
    auto *delegate = new PersonRowDelegate(this);
    m_list = new MyList(m_model, delegate, {});
    QListView *view = m_list->view();
    view->setStyleSheet(QStringLiteral("QListView{background:%1;border:none;}").arg(MyColors::bg_light().name()));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The context menu — a right click on a row, or the menu key on the current row — does
    // what a long press does (selects the row, or leaves it); the row's «⋮» opens its sheet.
    const auto longPressRow = [this, view](const QModelIndex &i) {
        if (!i.isValid() || i.row() >= m_shown.size())
            return;
        // The row number is copied first, because the toggle resets the model and the index is not
        // valid after that.
        const int row = i.row();
        togglePersonSelection(m_shown.at(row).person_id);
        // The rows were built again: the keyboard stays on the same row.
        view->setCurrentIndex(view->model()->index(row, 0));
    };
    connect(view, &QListView::customContextMenuRequested, this,
            [view, longPressRow](const QPoint &at) { longPressRow(view->indexAt(at)); });
    // The filter is a child of the view and goes away with it; it takes the current row, as the
    // key has no position of its own.
    view->installEventFilter(
        new PersonListKeyboardMenu(view, [view, longPressRow] { longPressRow(view->currentIndex()); }));
    auto *longPress = new QTimer(this);
    // Pressing a row starts 600 ms of waiting. Let go after 200 ms, and the click stops the timer
    // and acts as usual. Held for 700 ms, the timer toggles the row at 600 and sets longDone, and
    // a click that still follows is ignored.
    longPress->setSingleShot(true);
    longPress->setInterval(600);
    auto pressedRow = std::make_shared<int>(-1);
    auto longDone = std::make_shared<bool>(false);
    connect(view, &QListView::pressed, this, [longPress, pressedRow, longDone](const QModelIndex &i) {
        *pressedRow = i.row();
        *longDone = false;
        longPress->start();
    });
    connect(longPress, &QTimer::timeout, this, [this, pressedRow, longDone] {
        // The list may have become shorter while the button was held, so the row is checked again.
        if (*pressedRow >= 0 && *pressedRow < m_shown.size()) {
            *longDone = true;
            togglePersonSelection(m_shown.at(*pressedRow).person_id);
        }
    });
    connect(view, &QListView::clicked, this, [this, view, longPress, longDone](const QModelIndex &i) {
        longPress->stop();
        if (*longDone || !i.isValid() || i.row() >= m_shown.size())
            return;
        const QRect r = view->visualRect(i);
        // The signal gives only the row, so the position inside it is taken from the cursor.
        const QPoint at = view->viewport()->mapFromGlobal(QCursor::pos());
        const Person_i &p = m_shown.at(i.row());
        // The inner targets come first: the «⋮», then the tags, and only then the row itself,
        // which opens the person or, during a selection, toggles it.
        if (PersonRowDelegate::moreRect(r).contains(at)) {
            openBottomSheet(i.row());
            return;
        }
        for (const auto &[tag, id] : PersonRowDelegate::tagRects(r, p, view->font()))
            if (tag.contains(at)) {
                // The handler must leave right after this: the filter replaces m_shown, and `p`
                // refers to an entry of the old list.
                addTagFilter(id);
                return;
            }
        if (isPersonSelectionMode())
            togglePersonSelection(p.person_id);
        else
            openPerson(i.row());
    });
    m_stack = new QStackedLayout;
    m_stack->addWidget(m_list);
    m_empty = Common::emptyUi();
    m_stack->addWidget(m_empty);
    PullToRefresh::watch(view, [this] { pullToRefresh(); });
    // The empty page is watched as well, so that a list without rows can still be pulled to
    // refresh.
    PullToRefresh::watch(m_empty, [this] { pullToRefresh(); });
    listCol->addLayout(m_stack, 1);
    m_row->addLayout(listCol, 1);
    // Stays empty until rebuild() finds that the side panel is due.
    m_sideHost = new QWidget;
    m_sideHost->setLayout(new QHBoxLayout);
    m_sideHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_row->addWidget(m_sideHost);

    buildAppBar();
    m_col->addLayout(m_row, 1);

    QPushButton *fab = PageLook::pillButton(this, QStringLiteral("شخص جدید"), MyIcons::Kind::AddPerson);
    fab->setObjectName(QStringLiteral("newPersonButton"));
    fab->setToolTip(QStringLiteral("شخص جدید"));
    connect(fab, &QPushButton::clicked, this, [this] { addPerson(); });
    fab->adjustSize();
    // Over the list's corner, clear of the side panel.
    m_list->holdFloatingButton(fab, {m_empty});

    // Comes after the widgets are made, since the load ends in rebuild(), which sets the summary,
    // the chip, the toolbar and the stack.
    loadData();
    // The persons may have changed on the server: one run at start, and a new load after it.
    QPointer<ActivityListPerson> self(this);
    Sync::start([self](bool newData) {
        if (self && newData)
            self->loadData();
    });
}

// The menu's opener is put into the bar only while the bar is being built, so a bar that already
// exists has to be made again.
void ActivityListPerson::setSideMenu(OpenSideMenu open)
{
    m_openSideMenu = std::move(open);
    if (m_appBar)
        buildAppBar();
}

// Builds the bar anew instead of changing it, because the menu opener and the birthday badge are
// fixed at its making. What the user has typed is carried over to the new search field.
void ActivityListPerson::buildAppBar()
{
    MyAppBar::Options o;
    o.title = QStringLiteral("لیست اشخاص");
    if (m_openSideMenu)
        o.openSideMenu = [this] {
            m_openSideMenu([self = QPointer<ActivityListPerson>(this)] {
                if (self)
                    self->loadData();
            });
        };
    o.hintText = S::search_in_persons();
    o.className = QStringLiteral("ActivityListPerson");
    o.initialText = m_appBar ? m_appBar->text() : QString();
    // The cake button exists only while there are birthdays to announce, with their number beside
    // it.
    if (m_birthdayAlertCount > 0) {
        auto *cake = barButton(
            MyIcons::Kind::Cake, QStringLiteral("تولدهای سه روز آینده"), [this] { showBirthdayAlerts(); }, nullptr);
        cake->setObjectName(QStringLiteral("birthdayButton"));
        cake->setText(QString::number(m_birthdayAlertCount));
        cake->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        cake->setStyleSheet(
            QStringLiteral("QToolButton{color:white;background:%1;border-radius:9px;font-weight:bold;padding:0 4px;}")
                .arg(MyColors::red().name()));
        o.btns << cake;
    }
    o.btns << barButton(
        MyIcons::Kind::Sort91, QStringLiteral("مرتب‌سازی"), [this] { openSortMenu(); }, nullptr);
    o.btns << barButton(
        MyIcons::Kind::Filter, QStringLiteral("فیلتر"), [this] { openGroupPicker(); }, nullptr);
    o.btns << barButton(
        MyIcons::Kind::More, QStringLiteral("بیشتر"), [this] { openMoreMenu(); }, nullptr);
    auto *bar = new MyAppBar(o);
    // Connected only after the bar has its first text, so carrying the old search over does not
    // start a filter run of its own.
    connect(bar->searchField(), &QLineEdit::textChanged, this, [this] { filter(); });
    // Needs the old and the new bar together, so m_appBar may change only afterwards.
    PageLook::swapBar(m_col, m_appBar, bar);
    m_appBar = bar;
}

void ActivityListPerson::loadData() { loadData(true); }

// Reads the persons in the last chosen order and shows them. With `startRecompute` the load may
// also start a run that works out the sums again; when that run ends, this method is called once
// more with false. Passing true there could start run after run.
void ActivityListPerson::loadData(bool startRecompute)
{
    if (m_noAccess)
        return;
    m_currency = G::currency();
    PersonList::Loaded loaded = PersonList::load(PersonList::getLastSort(), startRecompute);
    if (loaded.recompute) {
        // The sums shown are those before the run: show them again once it has ended.
        auto *watcher = new QFutureWatcher<void>(this);
        // Connected before setFuture(), so that the end of a run that is already over is not
        // missed.
        connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
            watcher->deleteLater();
            loadData(false);
        });
        watcher->setFuture(*loaded.recompute);
    }
    m_all = std::move(loaded.all);
    // The index was filled from the previous list; it starts empty again with the new one, or a
    // search could match persons who have changed or gone.
    m_search = SearchEngin::Index();
    m_panelStale = true;
    // The bar is made again only if the number differs: from 2 to 3 it is, from 3 to 3 it is not.
    // A needless rebuild would replace the search field under the user's hands.
    const bool badgeChanged = (loaded.birthdayAlertCount > 0) != (m_birthdayAlertCount > 0)
                              || loaded.birthdayAlertCount != m_birthdayAlertCount;
    m_birthdayAlertCount = loaded.birthdayAlertCount;
    if (badgeChanged)
        buildAppBar();
    filter();
}

// Narrows the last loaded persons to the shown ones, without loading again; each keystroke in the
// search field comes through here. m_search is handed over so that it can be used again until the
// next load.
void ActivityListPerson::filter()
{
    if (m_noAccess)
        return;
    m_shown = PersonList::filter(m_all, m_appBar ? m_appBar->text() : QString(), m_birthdayMode,
                                 PersonList::selectedTags(), m_pins, &m_search);
    rebuild();
}

// Puts the sign into words: 0 or more is the person's debt, below 0 the person's credit, in red
// and without a minus. A balance of -250000 shows as a credit of 250000. The long text loses its
// sign too, or the minus would come back with it.
QString ActivityListPerson::balanceLine(const Person_i &p) const
{
    const QString longText = p.LONG_AMOUNTS.text(Person_i::BALANCE_TEXT);
    if (p.balance >= 0)
        return QStringLiteral("بدهی شخص: ") + Formater::amountBold(p.balance, longText) + QLatin1Char(' ') + m_currency;
    return QStringLiteral("طلب شخص: ")
           + Test::red(Formater::amountBold(std::fabs(p.balance), LongAmounts::unsignedText(longText)))
           + QLatin1Char(' ') + m_currency;
}

QString ActivityListPerson::summaryText() const
{
    return m_summaryCount->text() + QStringLiteral(" | ") + m_summaryTotal->text();
}

// Brings everything around the list into line with the current state: rows, summary, filter chip,
// selection toolbar and side panel. It reads no persons, so it is called alone when only the
// selection or the width has changed; a change of search, tags, pins or mode has to go through
// filter().
void ActivityListPerson::rebuild()
{
    // A reset also clears the view's current row; the context menu handler puts it back after its
    // toggle.
    m_model->reset();
    m_stack->setCurrentWidget(m_shown.isEmpty() ? m_empty : m_list);
    m_summary->setVisible(!m_shown.isEmpty());
    m_summaryCount->setText(QStringLiteral("تعداد اشخاص : %1 نفر").arg(Formater::formater_int(m_shown.size())));
    // Added up exactly over the shown persons, so the total follows the filter. The double gives
    // the sign and the colour, the long text the digits a double cannot hold.
    const AmountTotal exact = PersonList::exactTotal(m_shown);
    const double total = exact.value();
    const QString longTotal = exact.longText();
    // A negative total shows its absolute value, in red.
    m_summaryTotal->setText(QStringLiteral("مانده حساب‌ها : %1 ")
                                .arg(Formater::amount(std::fabs(total), LongAmounts::unsignedText(longTotal)))
                            + m_currency);
    m_summaryCount->setStyleSheet(QStringLiteral("color:%1;").arg(MyColors::text_black().name()));
    m_summaryTotal->setStyleSheet(
        QStringLiteral("color:%1;").arg((total < 0 ? MyColors::red() : MyColors::text_black()).name()));

    // The filter chip.
    if (m_chip)
        m_chip->deleteLater();
    // Cleared at once, as the old chip is deleted only later and no new one is made when there is
    // no filter. The later deletion matters: the button that clears the birthday mode sits in the
    // chip itself.
    m_chip = nullptr;
    if (m_birthdayMode || !PersonList::selectedTags().isEmpty()) {
        m_chip = new QWidget;
        m_chip->setObjectName(QStringLiteral("filterChip"));
        m_chip->setStyleSheet(
            QStringLiteral("#filterChip{background:%1;border-radius:10px;}").arg(MyColors::bg_gray().name()));
        m_chip->setAttribute(Qt::WA_StyledBackground);
        auto *h = Boxes::row(m_chip, {8, 4, 8, 4});
        // The birthday mode has the chip to itself; chosen tags appear in it only when that mode
        // is off.
        if (m_birthdayMode) {
            h->addWidget(new MyText(Test::bold(QStringLiteral("هشدار تولد: ")) + Formater::formater_int(m_shown.size())
                                    + QStringLiteral(" مورد")));
            h->addStretch();
            auto *close = barButton(
                MyIcons::Kind::Close, QStringLiteral("حذف فیلتر تولد"), [this] { clearBirthdayAlerts(); }, m_chip);
            close->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::red(), 18));
            h->addWidget(close);
        } else {
            h->addWidget(new MyText(QStringLiteral(" فیلترها: ")));
            // Taking a tag away waits for the next turn of the event loop, because it rebuilds the
            // chip whose tag is just being clicked.
            h->addWidget(PersonGroupTags::getTagsWidget(
                             PersonList::selectedTags(),
                             [this](qint64 id) { QTimer::singleShot(0, this, [this, id] { removeTagFilter(id); }); }),
                         1);
        }
        m_chipHost->layout()->addWidget(m_chip);
    }

    // The selection toolbar.
    auto *tl = static_cast<QHBoxLayout *>(m_toolbar->layout());
    // takeAt() gives up the layout item but not its widget, so the two are freed separately. The
    // buttons go later, as one of them may be the very button whose click led here.
    while (QLayoutItem *item = tl->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    m_toolbar->setVisible(isPersonSelectionMode());
    if (isPersonSelectionMode()) {
        m_toolbar->setAttribute(Qt::WA_StyledBackground);
        m_toolbar->setStyleSheet(QStringLiteral("#selectionToolbar{background:%1;}").arg(MyColors::bg_gray().name()));
        auto *del = barButton(
            MyIcons::Kind::Close, QStringLiteral("حذف انتخاب‌ها"),
            [this] { openSelectedPersonsDeleteOptions(); }, m_toolbar);
        del->setObjectName(QStringLiteral("deleteSelected"));
        del->setIcon(MyIcons::icon(MyIcons::Kind::Clear, MyColors::red(), 20));
        // The selection is not empty in this branch, so the answer is true only if every chosen
        // person is pinned. One unpinned person is enough to offer pinning, which is the same test
        // togglePinnedSelectedPersons() makes.
        const bool allPinned =
            std::all_of(m_selected.cbegin(), m_selected.cend(), [this](qint64 id) { return m_pins.contains(id); });
        auto *pin = barButton(
            MyIcons::Kind::Pin,
            allPinned ? QStringLiteral("برداشتن سنجاق انتخاب‌ها")
                      : QStringLiteral("سنجاق‌کردن انتخاب‌ها"),
            [this] { togglePinnedSelectedPersons(); }, m_toolbar);
        pin->setObjectName(allPinned ? QStringLiteral("unpinSelected") : QStringLiteral("pinSelected"));
        pin->setIcon(
            MyIcons::icon(allPinned ? MyIcons::Kind::PinFilled : MyIcons::Kind::Pin, MyColors::text_black(), 20));
        auto *count = new QLabel(QString::number(m_selected.size()) + QStringLiteral(" شخص انتخاب‌شده"));
        count->setObjectName(QStringLiteral("selectionCount"));
        count->setStyleSheet(QStringLiteral("color:%1;").arg(MyColors::text_black().name()));
        QFont f = count->font();
        f.setBold(true);
        count->setFont(f);
        // Only a changed number fades: going from 2 to 3 does, while resizing the window with 3
        // chosen leaves the label steady.
        if (m_selected.size() != m_countShown) {
            // The count fades to its new value.
            auto *fade = new QGraphicsOpacityEffect(count);
            count->setGraphicsEffect(fade);
            auto *anim = new QPropertyAnimation(fade, "opacity", count);
            anim->setObjectName(QStringLiteral("selectionCountFade"));
            anim->setDuration(200);
            anim->setStartValue(0.0);
            anim->setEndValue(1.0);
            anim->start();
        }
        auto *close = barButton(
            MyIcons::Kind::Close, QStringLiteral("لغو انتخاب‌ها"), [this] { clearPersonSelection(); },
            m_toolbar);
        tl->addWidget(del);
        tl->addWidget(pin);
        tl->addStretch();
        tl->addWidget(count);
        tl->addWidget(close);
    }

    // Set without a selection too: it is then 0, so the first person chosen afterwards fades in.
    m_countShown = int(m_selected.size());

    // The side panel only for admins on wide windows.
    // Its documents are read again at each load (a sheet or an invoice view may have changed
    // them), not at each keystroke of the search.
    const bool side = showsSidePanel();
    // Built when the panel has to appear or go, or when it is visible and a load has taken place
    // since. Clearing the flag while there is no panel loses nothing, because a panel that appears
    // later is built from fresh reads in any case.
    if (side != (m_side != nullptr) || (side && m_panelStale))
        buildSidePanel();
    m_panelStale = false;
}

// Asked again at each rebuild(), so the panel comes and goes as the window crosses a width of 700.
bool ActivityListPerson::showsSidePanel() const { return Access::isAdmin() && width() >= 700; }

// Builds one folding section from a query that must return, in this order, the person's id, the
// document's id, the amount and the insert time in milliseconds. `invoice` decides whether an
// entry opens the screens for invoices or those for payments and receipts.
QWidget *ActivityListPerson::panelSection(const QString &title, const QColor &head, const QString &sql,
                                          const QString &personColumn, bool invoice)
{
    QList<QWidget *> rows;
    SqlStatement st = DB::db().prepare(sql);
    int n = 0;
    while (st.step()) {
        const qint64 person = st.int64(0), id = st.int64(1);
        auto *entry = new PanelEntry;
        entry->setFlat(true);
        entry->setCursor(Qt::PointingHandCursor);
        entry->setStyleSheet(QStringLiteral("QPushButton{text-align:right;border:none;padding:4px;background:%1;}")
                                 .arg(n % 2 == 0 ? MyColors::bg_white().name() : QStringLiteral("transparent")));
        auto *v = Boxes::column(entry, {4, 2, 4, 2});
        v->addWidget(new MyText(Test::bold(Person::getName(person)) + Common::ageNoteOfMilli(st.text(3).toLongLong())));
        // A stored amount with more digits than a double holds shows every digit, and breaks
        // after a group separator where the panel is too narrow for it.
        const QByteArrayView stored = st.utf8(2);
        // Lets a long amount break between its digit groups; in the fixed panel width it may need
        // more than one line.
        MyText::Options amountLine;
        amountLine.breakDigitGroups = true;
        v->addWidget(new MyText(Formater::amountBold(Test::tDoubleUtf8(stored), Test::longAmountTextUtf8(stored))
                                    + Test::small(G::currencyParantez()),
                                amountLine));
        // The button's own size hint knows nothing of the lines laid in it: it takes their
        // full height, so that no letter of theirs is cut.
        v->setSpacing(0);
        // At least 48, or more if the lines need it. This is the height before the real width is
        // known; PanelEntry raises it later if the text wraps.
        entry->setMinimumHeight(std::max(48, v->sizeHint().height()));
        QPointer<ActivityListPerson> self(this);
        connect(entry, &QPushButton::clicked, this, [self, id, invoice] {
            if (invoice)
                ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{QStringLiteral("buy_sell_id"), id}}, [self] {
                    if (self)
                        self->loadData();
                });
            else
                ScreenHooks::open(QStringLiteral("ActivityViewPayResive"), {{QStringLiteral("pay_recive_id"), id}});
        });
        Q_UNUSED(personColumn);
        entry->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(entry, &QWidget::customContextMenuRequested, this, [self, id, invoice, person] {
            if (self)
                self->openPanelSheet(invoice, id, person);
        });
        rows << entry;
        ++n;
    }
    // A section without documents gets one line saying so, and does not open to nothing.
    if (rows.isEmpty()) {
        auto *none = new MyText(QStringLiteral("موردی یافت نشد."));
        none->setAlignment(Qt::AlignCenter);
        rows << none;
    }
    MyExpandLayout::Options o;
    o.head_color = head;
    o.title_color = MyColors::text_always_white();
    return new MyExpandLayout(rows, title, o);
}

// Takes the old panel away and makes a new one if it is still due. Leaving m_side null otherwise
// is part of the method's work: rebuild() compares that pointer with showsSidePanel() to see
// whether anything has to change.
void ActivityListPerson::buildSidePanel()
{
    if (m_side) {
        m_side->deleteLater();
        m_side = nullptr;
    }
    if (!showsSidePanel())
        return;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sidePanel"));
    scroll->setFixedWidth(202);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *v = Boxes::column(inner, {2, 4, 2, 4});
    // Makes the query for the five newest documents that are not removed, newest id first. The
    // selected columns have to stay in the order panelSection() reads them. The side given as -1
    // is fixed by the caller, and the person's id comes from the opposite column: for the sales
    // the seller is -1 and the buyer is named.
    const auto q = [](const QString &where, const QString &person, const QString &table, const QString &idColumn) {
        return QStringLiteral(
                   "SELECT %1, %2, amount, insert_time_milli FROM %3 WHERE remove = 0 AND %4 ORDER BY id DESC LIMIT 5")
            .arg(person, idColumn, table, where);
    };
    v->addWidget(panelSection(QStringLiteral("آخرین فروش‌ها"), MyColors::sell_color(),
                              q(QStringLiteral("seller_id = -1"), QStringLiteral("buyer_id"),
                                QStringLiteral("buy_sell"), QStringLiteral("buy_sell_id")),
                              QStringLiteral("buyer_id"), true));
    v->addWidget(panelSection(QStringLiteral("آخرین خریدها"), MyColors::buy_color(),
                              q(QStringLiteral("buyer_id = -1"), QStringLiteral("seller_id"),
                                QStringLiteral("buy_sell"), QStringLiteral("buy_sell_id")),
                              QStringLiteral("seller_id"), true));
    v->addWidget(panelSection(QStringLiteral("آخرین دریافت‌ها"), MyColors::recive_color(),
                              q(QStringLiteral("receiver_id = -1"), QStringLiteral("payer_id"),
                                QStringLiteral("pay_recive"), QStringLiteral("pay_recive_id")),
                              QStringLiteral("payer_id"), false));
    v->addWidget(panelSection(QStringLiteral("آخرین پرداخت‌ها"), MyColors::pay_color(),
                              q(QStringLiteral("payer_id = -1"), QStringLiteral("receiver_id"),
                                QStringLiteral("pay_recive"), QStringLiteral("pay_recive_id")),
                              QStringLiteral("receiver_id"), false));
    v->addStretch();
    scroll->setWidget(inner);
    auto *divider = new QWidget;
    divider->setFixedWidth(2);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(MyColors::bg_gray().name()));
    auto *holder = new QWidget;
    auto *h = Boxes::row(holder, {0, 0, 0, 0}, 0);
    h->addWidget(divider);
    h->addWidget(scroll);
    m_side = holder;
    m_sideHost->layout()->addWidget(holder);
}

// The panel depends on the width, so each new size goes through rebuild(). Without the right to
// view, the widgets it sets were never made.
void ActivityListPerson::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_noAccess)
        rebuild();
}

// Meant to be called from the sort sheet, as it closes whatever popup is on top. The code is
// stored first because loadData() asks PersonList for the order.
void ActivityListPerson::setLastSort(int code)
{
    PersonList::setLastSort(code);
    MyPopup::closeTopmost();
    loadData();
}

// Empties the search so that it cannot hide a birthday. The mode is set only after that, so the
// filter() at the end is the one that gives the final list.
void ActivityListPerson::showBirthdayAlerts()
{
    if (m_appBar)
        m_appBar->setText(QString());
    m_birthdayMode = true;
    filter();
}

void ActivityListPerson::clearBirthdayAlerts()
{
    m_birthdayMode = false;
    filter();
}

void ActivityListPerson::openSortMenu()
{
    struct Entry
    {
        int code;
        const char *label;
    };
    // The codes go to PersonList as the stored sort, and the row painting tests for 11, so an
    // entry may change its place in the menu but not its code.
    static const Entry menu[] = {{6, "بیشترین بدهی"}, {9, "بیشترین طلب"},
                                 {1, "حروف الفبا"},   {7, "قدیمی‌ترین شخص"},
                                 {8, "جدیدترین شخص"}, {3, "آخرین فروش"},
                                 {2, "آخرین خرید"},   {5, "آخرین دریافت"},
                                 {4, "آخرین پرداخت"}, {11, "نزدیک‌ترین تولد"},
                                 {10, "آخرین ویرایش"}};
    const int current = PersonList::getLastSort();
    QList<BottomSheetStruct> rows;
    for (const Entry &e : menu) {
        BottomSheetStruct s;
        s.title = QString::fromUtf8(e.label);
        s.icon = e.code == 1 ? MyIcons::Kind::Sort19 : MyIcons::Kind::Sort91;
        s.selected = e.code == current;
        const int code = e.code;
        s.onClick = [this, code] { setLastSort(code); };
        rows << s;
    }
    MyPopup::ListOptions o;
    o.title = QStringLiteral("مرتب‌سازی بر اساس: ");
    MyPopup::listAlert(rows, o);
}

void ActivityListPerson::openGroupPicker()
{
    QPointer<ActivityListPerson> self(this);
    ActivitySelect::Options o;
    o.kind = QStringLiteral("person_group");
    o.is_multi_select = true;
    // The picker works on a copy; closing it without applying leaves the filter as it was.
    o.selected_ids = std::make_shared<QList<qint64>>(PersonList::selectedTags());
    o.onApply = [self](const QList<qint64> &ids) {
        // The tags belong to PersonList, not to the screen, so the choice is kept even when this
        // screen is gone and counts for the next one.
        PersonList::selectedTags() = ids;
        if (self)
            self->filter();
    };
    ActivitySelect::select(o);
}

void ActivityListPerson::openMoreMenu()
{
    QList<BottomSheetStruct> rows;
    BottomSheetStruct add;
    add.title = QStringLiteral("افزودن گروهی اشخاص");
    add.icon = MyIcons::Kind::AddPerson;
    QPointer<ActivityListPerson> self(this);
    add.onClick = [self] {
        MyPopup::closeTopmost();
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.add"), {}, [self] {
            if (self)
                self->loadData();
        });
    };
    BottomSheetStruct edit;
    edit.title = QStringLiteral("ویرایش گروهی اشخاص");
    edit.icon = MyIcons::Kind::Person;
    // Goes through three steps, each opened by the one before: a message, the choice of persons,
    // then the bulk editor with the chosen ids. The list loads again only when the editor is done.
    edit.onClick = [self] {
        MyPopup::closeTopmost();
        MyPopup::MessageOptions m;
        m.desc = QStringLiteral("لطفا از منوی بعد اشخاص مورد نظر را انتخاب کنید.");
        m.yes = QStringLiteral("باشه");
        m.onClick = [self] {
            ActivitySelect::Options o;
            o.kind = QStringLiteral("person");
            o.is_multi_select = true;
            o.onApply = [self](const QList<qint64> &ids) {
                // The screen arguments are variants, so the ids are packed one by one into a
                // variant list.
                QVariantList list;
                for (qint64 id : ids)
                    list << id;
                ScreenHooks::open(QStringLiteral("ActivityBulkPerson.edit"), {{QStringLiteral("ids"), list}}, [self] {
                    if (self)
                        self->loadData();
                });
            };
            ActivitySelect::select(o);
        };
        MyPopup::message(QStringLiteral("انتخاب اشخاص"), m);
    };
    rows << add << edit;
    MyPopup::listAlert(rows, {});
}

void ActivityListPerson::addPerson()
{
    QPointer<ActivityListPerson> self(this);
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditPerson"), {{Person::ID, qint64(0)}}, [self] {
        if (self)
            self->loadData();
    });
}

void ActivityListPerson::openPerson(int shownIndex)
{
    // The list can change between a click and this call, so an index outside it is ignored.
    if (shownIndex < 0 || shownIndex >= m_shown.size())
        return;
    QPointer<ActivityListPerson> self(this);
    ScreenHooks::open(QStringLiteral("ActivityViewPerson"), {{Person::ID, m_shown.at(shownIndex).person_id}}, [self] {
        if (self)
            self->loadData();
    });
    // The search text is recorded only when a person is opened, so half-typed words are not stored
    // at each keystroke.
    SearchTable::addKeyWord(QStringLiteral("ActivityListPerson"), m_appBar ? m_appBar->text() : QString());
}

void ActivityListPerson::openBottomSheet(int shownIndex)
{
    if (shownIndex < 0 || shownIndex >= m_shown.size())
        return;
    // The id is copied because the row may belong to another person by the time the sheet answers.
    const qint64 id = m_shown.at(shownIndex).person_id;
    QPointer<ActivityListPerson> self(this);
    // The sheet answers "deleted" when it removed the person, anything else asks for a reload.
    ScreenHooks::open(QStringLiteral("ActivityViewPerson.openBottomSheet"),
                      ScreenHooks::withResult({{Person::ID, id}}, [self, id](const QVariant &answer) {
                          if (!self)
                              return;
                          if (answer.toString() == QLatin1String("deleted"))
                              self->removeFromLists(id);
                          else
                              self->loadData();
                      }));
}

void ActivityListPerson::openPanelSheet(bool invoice, qint64 id, qint64 personId)
{
    ScreenHooks::Args args{{invoice ? QStringLiteral("buy_sell_id") : QStringLiteral("pay_recive_id"), id}};
    // The sheet for a payment or receipt gets the person as well; the one for an invoice gets only
    // the document's id.
    if (!invoice)
        args.insert(Person::ID, personId);
    QPointer<ActivityListPerson> self(this);
    // Whatever the sheet answers (an editor closed, the document deleted), the list reloads.
    ScreenHooks::open(invoice ? QStringLiteral("ActivityViewBuySell.openBottomSheet")
                              : QStringLiteral("ActivityViewPayResive.openBottomSheet"),
                      ScreenHooks::withResult(args, [self](const QVariant &) {
                          if (self)
                              self->loadData();
                      }));
}

void ActivityListPerson::pullToRefresh()
{
    RecordListFrame::syncOnPull(this, &m_refreshing, m_refreshBar, [this] { loadData(); });
}

// Takes a removed person out of both lists without reading the database again. The index is
// emptied because it was made for the longer list. The order of the others stays, so rebuild() is
// enough and no filter run is needed.
void ActivityListPerson::removeFromLists(qint64 id)
{
    const auto drop = [id](QList<Person_i> &list) {
        list.erase(std::remove_if(list.begin(), list.end(), [id](const Person_i &p) { return p.person_id == id; }),
                   list.end());
    };
    drop(m_all);
    m_search = SearchEngin::Index();
    drop(m_shown);
    rebuild();
}

void ActivityListPerson::addTagFilter(qint64 groupId)
{
    // A tag already chosen is not added twice; the list is filtered again all the same.
    if (!PersonList::selectedTags().contains(groupId))
        PersonList::selectedTags().append(groupId);
    filter();
}

void ActivityListPerson::removeTagFilter(qint64 groupId)
{
    PersonList::selectedTags().removeAll(groupId);
    filter();
}

// --- selection -----------------------------------------------------------------------------

void ActivityListPerson::togglePersonSelection(qint64 id)
{
    // removeOne() reports whether the id was there; if not, it is added. So an id is in the
    // selection at most once, and the size is the number of persons.
    if (!m_selected.removeOne(id))
        m_selected << id;
    rebuild();
}

void ActivityListPerson::clearPersonSelection()
{
    // With nothing chosen there is nothing to redraw.
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    rebuild();
}

// Unpins the chosen persons if every one of them is pinned, and otherwise pins those that are not
// yet. Success saves the pins, ends the selection and calls filter(), not just rebuild(), because
// the pins are an input of the filter.
void ActivityListPerson::togglePinnedSelectedPersons()
{
    if (m_selected.isEmpty())
        return;
    const bool allPinned =
        std::all_of(m_selected.cbegin(), m_selected.cend(), [this](qint64 id) { return m_pins.contains(id); });
    if (allPinned) {
        for (qint64 id : m_selected)
            m_pins.removeAll(id);
    } else {
        QList<qint64> fresh;
        for (qint64 id : m_selected)
            if (!m_pins.contains(id))
                fresh << id;
        // At most 10 pins. With 8 pinned and three chosen, one of them pinned already, 2 are new
        // and just fit; with 3 new ones nothing is pinned at all, and the selection stays so that
        // the user can change it.
        if (fresh.size() > 10 - m_pins.size()) {
            Common::showSnackBar(
                QStringLiteral(
                    "برای سنجاق‌کردن این موارد، ابتدا باید جای خالی ایجاد کنید."),
                MyIcons::Kind::Pin);
            return;
        }
        m_pins << fresh;
    }
    PersonList::savePinnedPersonIds(m_pins);
    m_selected.clear();
    filter();
}

// One person who may not be edited refuses the whole group. The loop stops there, so the notice
// appears once and not for each such person.
bool ActivityListPerson::canEditSelectedPersons(const QList<qint64> &ids)
{
    for (qint64 id : ids)
        if (Access::isDeny(QStringLiteral("edit_person"), id)) {
            Access::noPermissionPopup();
            return false;
        }
    return true;
}

void ActivityListPerson::openSelectedPersonsDeleteOptions()
{
    // A copy, so the question, the number in the titles and the deletion all speak of the same
    // persons even if the selection changes in the meantime.
    const QList<qint64> ids = m_selected;
    if (ids.isEmpty())
        return;
    const QString n = QString::number(ids.size());
    QPointer<ActivityListPerson> self(this);
    QList<BottomSheetStruct> rows;
    BottomSheetStruct persons;
    persons.title = QStringLiteral("حذف اشخاص");
    persons.icon = MyIcons::Kind::Clear;
    // Of the two flags, the first stands for the documents and the second for the persons: here
    // false and true, for the history alone true and false, for both true and true.
    persons.onClick = [self, ids, n] {
        if (self && self->canEditSelectedPersons(ids))
            self->confirmSelectedPersonDeletion(
                QStringLiteral("آیا از حذف اشخاص انتخاب‌شده مطمئن هستید؟"), ids,
                false, true, QStringLiteral("حذف ") + n + QStringLiteral(" شخص"));
    };
    // The deletions that take the persons' documents too: the admin's only.
    const auto adminDeletion = [self, ids](const QString &title, const QString &question, bool withPersons,
                                           const QString &confirm) {
        BottomSheetStruct row;
        row.title = title;
        row.icon = MyIcons::Kind::Clear;
        row.onClick = [self, ids, question, withPersons, confirm] {
            if (!self)
                return;
            // Asked when the row is tapped, not when the menu is made: everyone sees the two
            // options, and only an admin gets to the question.
            if (!Access::isAdmin()) {
                Access::noPermissionPopup();
                return;
            }
            self->confirmSelectedPersonDeletion(question, ids, true, withPersons, confirm);
        };
        return row;
    };
    const BottomSheetStruct history = adminDeletion(
        QStringLiteral("حذف تاریخچه اشخاص"),
        QStringLiteral(
            "آیا از حذف تاریخچه اشخاص انتخاب‌شده اطمینان دارید؟\nبا انجام این عملیات، تمام معاملات اشخاص حذف می‌شود اما آمار کالاها بدون تغییر باقی خواهد ماند."),
        false, QStringLiteral("حذف تاریخچه ") + n + QStringLiteral(" شخص"));
    const BottomSheetStruct both = adminDeletion(
        QStringLiteral("حذف اشخاص و تمامی معاملات مربوطه"),
        QStringLiteral(
            "آیا از حذف اشخاص انتخاب‌شده و تمامی معاملات آنها اطمینان دارید؟\nبا انجام این عملیات، آمار کالاها به‌روزرسانی خواهد شد."),
        true, QStringLiteral("حذف ") + n + QStringLiteral(" شخص و معاملات آنها"));
    rows << persons << history << both;
    MyPopup::ListOptions o;
    o.title = QStringLiteral("حذف ") + n + QStringLiteral(" شخص انتخاب‌شده");
    o.title_icon = MyIcons::Kind::Clear;
    MyPopup::listAlert(rows, o);
}

// Asks before deleting and does the work only on yes. `title` is the heading and `text` the
// question; the ids and both flags are copied into the callback, as this method returns before the
// answer comes.
void ActivityListPerson::confirmSelectedPersonDeletion(const QString &text, const QList<qint64> &ids, bool history,
                                                       bool persons, const QString &title)
{
    QPointer<ActivityListPerson> self(this);
    MyPopup::AlertOptions o;
    o.desc = text;
    o.yes = QStringLiteral("بله");
    o.no = QStringLiteral("خیر");
    o.title_icon = MyIcons::Kind::Clear;
    o.no_work = [] {};
    o.yes_work = [self, ids, history, persons] {
        // The confirmation closes itself; the options under it close too.
        QTimer::singleShot(0, [self, ids, history, persons] {
            // Closes the options sheet. It comes before the check of the screen, so the sheet goes
            // even when the screen is gone.
            MyPopup::closeTopmost();
            if (!self)
                return;
            try {
                // Only a run without an exception goes on to the pins, the selection and the
                // success notice.
                PersonList::deletePersons(ids, history, persons);
            } catch (const std::exception &e) {
                MyPopup::MessageOptions m;
                m.desc = QStringLiteral("حذف کامل نشد: ") + QString::fromUtf8(e.what());
                MyPopup::message(QStringLiteral("خطا"), m);
                // The list is read again after a failure, so it shows what is stored now; the
                // selection is kept for another try.
                self->loadData();
                return;
            }
            // Persons who are gone must not keep a place among the 10 pins. When only the history
            // was deleted, the persons remain and so do their pins.
            if (persons) {
                for (qint64 id : ids)
                    self->m_pins.removeAll(id);
                PersonList::savePinnedPersonIds(self->m_pins);
            }
            self->m_selected.clear();
            if (self->m_refresh)
                self->m_refresh();
            // Checked a second time because the refresh function comes from outside and may have
            // closed this screen.
            if (!self)
                return;
            self->loadData();
            Common::showSnackBar(QStringLiteral("عملیات با موفقیت انجام شد."), MyIcons::Kind::Check);
        });
    };
    MyPopup::dialogAlert(title, o);
}
