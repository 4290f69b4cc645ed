/*
 * Shows costs, cheques, funds and bank accounts as one screen of four tabs over a single list.
 * m_state holds the tab, search text, filters, sort and rows; the controls here change it, and its
 * onRedraw hook leads to redraw(), which brings the bar, summary, chips, list and add button in
 * line with it. The row model and delegate read the same state by row index, so the model has to
 * be reset whenever the rows change. Records and editors are opened by name through ScreenHooks,
 * and their callbacks hold the screen in a QPointer because it may be gone when they run.
 */
#include "treasury/screens/ActivityFinancial.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "db/LOAD_DB.h"
#include "lists/screens/ActivitySelect.h"
#include "records/Cost_Group.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/MyTag.h"
#include "ui/MyText.h"
#include "ui/PullToRefresh.h"
#include "ui/RowPicture.h"
#include "ui/PageLook.h"
#include "ui/RecordListFrame.h"
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHelpEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtMath>

#include <exception>

using namespace Treasury;

namespace {

// Indexed by the tab number, so the order must stay that of the tabs. openSheet() also builds its
// hook name from these by adding ".openBottomSheet".
const QString viewNames[] = {QStringLiteral("ActivityViewCost"), QStringLiteral("ActivityViewCheque"),
                             QStringLiteral("ActivityViewFund"), QStringLiteral("ActivityViewAcc")};

// Funds and bank accounts share one id column, so both fall to the default; the result is the
// argument name under which a row's id is passed to the screen opened for it.
QString idColumn(int tab)
{
    switch (tab) {
    case CostTab:
        return Cost::ID;
    case ChequeTab:
        return Cheque::ID;
    default:
        return FundAcc::ID;
    }
}

MyIcons::Kind kindIcon(int tab)
{
    switch (tab) {
    case CostTab:
        return MyIcons::Kind::LongReceipt;
    case ChequeTab:
        return MyIcons::Kind::Cheque;
    case FundTab:
        return MyIcons::Kind::Wallet;
    default:
        return MyIcons::Kind::Bank;
    }
}

// A state other than PASSED or NOT_PASSED counts as still waiting and gets the clock, so an
// unknown value from the data never leaves a row without an icon.
MyIcons::Kind stateIcon(qint64 state)
{
    switch (state) {
    case Cheque::PASSED:
        return MyIcons::Kind::Check;
    case Cheque::NOT_PASSED:
        return MyIcons::Kind::Close;
    default:
        return MyIcons::Kind::Clock;
    }
}

QToolButton *financialBarButton(MyIcons::Kind kind, const QString &tip, std::function<void()> action)
{
    return PageLook::barIcon(kind, tip, std::move(action));
}

// The lines of a markup text, one per "\n".
QStringList markupLines(const QString &text) { return text.split(QLatin1Char('\n')); }

// A row's icon drawn once for each kind, colour, size and pixel ratio and kept: every row draws
// the same few icons, and drawing their paths costs more than the rest of the row.
void paintFinancialRowIcon(QPainter *p, MyIcons::Kind kind, const QRect &rect, const QColor &color)
{
    // Kept for the whole run and shared by all rows. Entries are never dropped, which stays small
    // as long as callers keep to a few kinds, colours and sizes.
    static QHash<QString, QPixmap> drawn;
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // Everything that changes the pixels has to be part of the key, or a row would get an icon
    // drawn for another colour or screen. The position is left out because it matters just when
    // the pixmap is drawn.
    const QString key = QString::number(int(kind)) + QLatin1Char(' ') + QString::number(color.rgba()) + QLatin1Char(' ')
                        + QString::number(rect.width()) + QLatin1Char('x') + QString::number(rect.height())
                        + QLatin1Char(' ') + QString::number(dpr);
    auto it = drawn.find(key);
    if (it == drawn.end()) {
        // The pixmap is sized in device pixels and rounded up so that a fractional ratio cuts
        // nothing off: a 20 pixel icon at ratio 1.5 gets 30 pixels, at 1.33 it gets 27. With the
        // ratio set on the pixmap, the painting below still works in logical units.
        QPixmap pm(QSize(qCeil(rect.width() * dpr), qCeil(rect.height() * dpr)));
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter ip(&pm);
        MyIcons::paint(kind, ip, QRectF(0, 0, rect.width(), rect.height()), color);
        // Painting ends before the pixmap goes into the hash, so the stored copy is a finished
        // one.
        ip.end();
        it = drawn.insert(key, pm);
    }
    p->drawPixmap(rect.topLeft(), *it);
}

} // namespace

// --- rows ----------------------------------------------------------------------------------

template <>
int FinancialRowModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children. The count is read live
    // from the state, so the view learns of a change through the model's reset() in redraw().
    return parent.isValid() ? 0 : source()->shownCount();
}

template <>
QVariant FinancialRowModel::data(const QModelIndex &index, int role) const
{
    // An index may be invalid (row -1) or, between a change of the state and the model's reset,
    // point past the rows now held. Both get an empty value instead of reaching shownAt().
    if (index.row() < 0 || index.row() >= source()->shownCount())
        return {};
    const FinancialRecord &r = source()->shownAt(index.row());
    // The delegate paints titles from the state itself; this plain form, without tags and on one
    // line, serves those who ask the model for text, such as screen readers.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return Markup::stripTags(source()->rowTitle(r)).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (role == Qt::UserRole)
        return r.id;
    return {};
}

// The height depends on the tab alone, never on the row's text. Lines are painted 19 pixels high,
// so five take 95 of a cheque row's 116 and three take 57 of the 72 elsewhere; longer titles or
// subtitles need a larger number here.
int FinancialRowDelegate::rowHeight(int tab) { return tab == ChequeTab ? 116 : 72; }

QSize FinancialRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so the view must sit directly on a FinancialRowModel. A proxy model
    // put between them would break this, paint() and helpEvent().
    const auto *model = static_cast<const FinancialRowModel *>(index.model());
    return {option.rect.width(), rowHeight(model->source()->tab())};
}

// Both paint() and the click handler in the constructor take the rectangle from here, so the drawn
// button and the area that reacts cannot drift apart. For a column 72 high at 0,0 it covers x 32
// to 59 and y 21 to 48.
QRect FinancialRowDelegate::moreRect(const QRect &rowRect)
{
    const QRect row = MyList::cardColumn(rowRect);
    return QRect(row.left() + 32, row.center().y() - 14, 28, 28);
}

// Used for drawing the state icon and for its tooltip. It starts 66 from the left, leaving 6
// pixels after the "more" button, which ends at 59; moving one means checking the other.
QRect FinancialRowDelegate::stateRect(const QRect &rowRect)
{
    const QRect row = MyList::cardColumn(rowRect);
    return QRect(row.left() + 66, row.top() + 10, 20, 20);
}

void FinancialRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const FinancialRowModel *>(index.model());
    const MState *state = model->source();
    // A repaint can arrive after the state has lost rows but before the model is reset, so the row
    // is checked against the live count.
    if (index.row() >= state->shownCount())
        return;
    const FinancialRecord &r = state->shownAt(index.row());
    const int tab = state->tab();
    const QRect card = MyList::cardColumn(option.rect).adjusted(6, 3, -6, -3);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(card, 8, 8);
    p->fillPath(path, MyColors::bg_white());
    if (tab == ChequeTab) {
        // Who pays tells the colour of the bar at the row's start edge.
        const QRect bar(card.right() - 4, card.top() + 6, 4, card.height() - 12);
        // A payer_id of -1 marks a cheque the user pays, the same value addRecord() passes for a
        // new outgoing cheque. Any other payer means money coming in.
        p->fillRect(bar, r.cheque().payer_id == -1 ? MyColors::pay_color() : MyColors::recive_color());
    }
    // The screen runs right to left, but the painter's coordinates do not mirror, so the picture
    // is placed by hand from the card's right edge: 12 pixels in, 48 square, centred in height.
    const QRect pic(card.right() - 12 - 48, card.center().y() - 24, 48, 48);
    const QString file =
        G::imgDir() + MState::tableOf(tab) + QLatin1Char('_') + QString::number(r.id) + QStringLiteral(".jpg");
    // A false answer means no picture was drawn, and the tab's icon on a grey square takes its
    // place. The file is named after the table and the id, so the same id in two tables does not
    // clash.
    if (!RowPicture::paint(p, pic, file, 8)) {
        p->setPen(Qt::NoPen);
        p->setBrush(MyColors::bg_gray());
        p->drawRoundedRect(pic, 8, 8);
        paintFinancialRowIcon(p, kindIcon(tab), pic.adjusted(12, 12, -12, -12), MyColors::text_gray());
    }
    // Text begins after the last icon on the left: the state icon on cheque rows, the "more"
    // button elsewhere. With the column at 0 that is 85 + 8 = 93 for cheques and 59 + 8 = 67 for
    // the others.
    const int textLeft = (tab == ChequeTab ? stateRect(option.rect).right() : moreRect(option.rect).right()) + 8;
    const int textRight = pic.left() - 10;
    Markup::Style base;
    base.color = MyColors::text_black();
    base.size = 13;
    base.weight = 400;
    const int lineH = 19;
    QStringList lines = markupLines(state->rowTitle(r));
    // Counted before the subtitle's lines are added, since a title may span several lines; the
    // loop uses it to tell where the smaller grey style begins.
    const int titleLines = int(lines.size());
    lines << markupLines(state->rowSubtitle(r));
    // Title and subtitle are centred as one block: two lines take 38 pixels, so in a card 66 high
    // the first starts 14 below its top.
    int y = card.top() + (card.height() - lineH * int(lines.size())) / 2;
    for (int i = 0; i < lines.size(); ++i) {
        Markup::Style s = base;
        if (i >= titleLines) {
            s.size = 12;
            s.color = MyColors::text_gray();
        }
        MarkupPainter::paint(p, QRect(textLeft, y, textRight - textLeft, lineH), lines.at(i), s);
        y += lineH;
    }
    if (tab == ChequeTab) {
        const qint64 st = r.cheque().IS_PASSED;
        const QColor c = st == Cheque::PASSED       ? MyColors::recive_color()
                         : st == Cheque::NOT_PASSED ? MyColors::red()
                                                    : MyColors::text_gray();
        paintFinancialRowIcon(p, stateIcon(st), stateRect(option.rect), c);
    }
    // The icon is inset by 4 on each side, so the 28 pixel area that takes the click is larger
    // than the 20 pixel drawing.
    paintFinancialRowIcon(p, MyIcons::Kind::More, moreRect(option.rect).adjusted(4, 4, -4, -4), MyColors::text_gray());
    p->restore();
}

bool FinancialRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // The state icon has no words beside it, so hovering it names the state. The row is checked
    // before shownAt() for the same reason as in paint(), and returning true stops the default
    // tooltip handling.
    const auto *model = static_cast<const FinancialRowModel *>(index.model());
    if (event->type() == QEvent::ToolTip && model && model->source()->tab() == ChequeTab
        && index.row() < model->source()->shownCount() && stateRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(),
                           Cheque::stateName(int(model->source()->shownAt(index.row()).cheque().IS_PASSED)), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// --- screen --------------------------------------------------------------------------------

ActivityFinancial::ActivityFinancial(std::function<void()> refresh, bool dueSoon, OpenDrawerWith openDrawerWith,
                                     QWidget *parent)
    : QWidget(parent), m_refresh(std::move(refresh)), m_openDrawerWith(std::move(openDrawerWith)), m_state(dueSoon)
{
    setObjectName(QStringLiteral("ActivityFinancial"));
    setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(this);

    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    m_col->setSpacing(0);
    m_refreshBar = PullToRefresh::indicator();
    m_col->addWidget(m_refreshBar);

    // The labels stand in tab number order: a click passes its index straight to chooseTab(), and
    // m_state.tab() goes back into setChosen() unchanged.
    m_tabs = new SegmentedControl(
        {QStringLiteral("هزینه"), QStringLiteral("چک"), QStringLiteral("صندوق"), QStringLiteral("حساب بانکی")},
        QStringLiteral("financialTab"), [] { return MyColors::color_primary(); });
    m_tabs->setChosen(m_state.tab());
    connect(m_tabs, &SegmentedControl::clicked, this, [this](int i) { chooseTab(i); });
    auto *tabsRow = new QHBoxLayout;
    tabsRow->setContentsMargins(10, 8, 10, 4);
    tabsRow->addWidget(m_tabs);
    m_col->addLayout(tabsRow);

    m_summary = new MyText;
    m_summary->setObjectName(QStringLiteral("financialSummary"));
    m_summary->setContentsMargins(14, 2, 14, 2);
    m_col->addWidget(m_summary);
    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("financialChips"));
    // A plain QWidget needs this attribute to paint a style sheet background reliably. The rule
    // below names the object, so the grey box does not spread to the chips inside it.
    m_chips->setAttribute(Qt::WA_StyledBackground);
    m_chips->setStyleSheet(
        QStringLiteral("#financialChips{background:%1;border-radius:8px;}").arg(MyColors::bg_gray().name()));
    auto *flowLayout = new FlowLayout(m_chips, 6, 4);
    flowLayout->setContentsMargins(8, 4, 8, 4);
    auto *chipsRow = new QHBoxLayout;
    chipsRow->setContentsMargins(8, 2, 8, 2);
    chipsRow->addWidget(m_chips);
    m_col->addLayout(chipsRow);
    m_summaryButton = new QPushButton(QStringLiteral("مشاهده مجموع"));
    m_summaryButton->setObjectName(QStringLiteral("chequeSummaryButton"));
    m_summaryButton->setIcon(MyIcons::icon(MyIcons::Kind::SumSign, MyColors::text_black(), 18));
    m_summaryButton->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;background:%2;border:none;border-radius:8px;padding:6px 14px;}")
            .arg(MyColors::text_black().name(), MyColors::bg_white().name()));
    connect(m_summaryButton, &QPushButton::clicked, this, [this] { viewChequeSummury(); });
    auto *summaryRow = new QHBoxLayout;
    summaryRow->setContentsMargins(10, 2, 10, 2);
    summaryRow->addWidget(m_summaryButton);
    summaryRow->addStretch();
    m_col->addLayout(summaryRow);

    // The model gets the state's address, not a copy of the rows, so each lookup sees the current
    // tab, filter and sort.
    m_model = new FinancialRowModel(&m_state, this);
    m_list = new MyList(m_model, new FinancialRowDelegate(this), {});
    QListView *view = m_list->view();
    // The list's ground by the palette: a style sheet would restyle the view, its viewport and
    // its scroll bars at every open.
    QPalette viewPal = view->palette();
    viewPal.setColor(QPalette::Base, MyColors::bg_light());
    view->setPalette(viewPal);
    view->viewport()->setAutoFillBackground(true);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QListView::customContextMenuRequested, this, [this, view](const QPoint &at) {
        const QModelIndex i = view->indexAt(at);
        if (i.isValid())
            openSheet(i.row());
    });
    connect(view, &QListView::clicked, this, [this, view](const QModelIndex &i) {
        if (!i.isValid())
            return;
        // The clicked signal carries the row but no position, so the cursor is read and mapped to
        // the viewport, the coordinates visualRect() uses. This is how one click is split between
        // the sheet and the record itself.
        const QPoint at = view->viewport()->mapFromGlobal(QCursor::pos());
        if (FinancialRowDelegate::moreRect(view->visualRect(i)).contains(at))
            openSheet(i.row());
        else
            openRecord(i.row());
    });
    // The stack joins the screen before the list joins the stack: a list put first into a stack
    // of no widget would be shown as a window of its own and laid out for nothing.
    m_stack = new QStackedLayout;
    m_col->addLayout(m_stack, 1);
    m_stack->addWidget(m_list);
    PullToRefresh::watch(view, [this] { pullToRefresh(); });

    // The button is a child of the screen but in no layout, so it can float over the list;
    // placeAddButton() must be called whenever its size or the screen's changes.
    m_add = PageLook::pillButton(this, QString(), MyIcons::Kind::Add);
    m_add->setObjectName(QStringLiteral("financialAddButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { addRecord(); });

    // The hook is set before the first redraw, which is called by hand because the app bar and
    // chips are built there and not in the constructor.
    m_state.onRedraw = [this] { redraw(); };
    redraw();
}

QWidget *ActivityFinancial::listArea() const { return m_stack->currentWidget(); }

// The empty and no-access views are made when first shown: most opens show the list.
QWidget *ActivityFinancial::emptyView()
{
    // Built once and then kept in the stack. It gets its own pull gesture because the list's does
    // not reach it, and a user with no rows yet still has to be able to sync.
    if (!m_empty) {
        m_empty = Common::emptyUi();
        m_stack->addWidget(m_empty);
        PullToRefresh::watch(m_empty, [this] { pullToRefresh(); });
    }
    return m_empty;
}

QWidget *ActivityFinancial::noAccessView()
{
    if (!m_noAccess) {
        m_noAccess = Access::noPermissionUiSmall();
        m_stack->addWidget(m_noAccess);
    }
    return m_noAccess;
}

QToolButton *ActivityFinancial::barButton(const QString &tooltip) const
{
    // The tooltip serves as the button's key, so changing a tooltip's text changes what callers
    // must ask for. The result is null before the first bar is built or when the current tab has
    // no such button.
    if (!m_appBar)
        return nullptr;
    for (QToolButton *b : m_appBar->findChildren<QToolButton *>())
        if (b->toolTip() == tooltip)
            return b;
    return nullptr;
}

void ActivityFinancial::rebuildBar()
{
    // Cheques due soon matter to the bar on the cheque tab alone, so elsewhere the count is held
    // at 0 and a change in it causes no rebuild.
    const int due = m_state.tab() == ChequeTab ? m_state.dueSoonCount() : 0;
    // The bar depends on the tab and the due count. Keeping it otherwise also keeps the search
    // field's focus and cursor, which would be lost if a redraw during typing replaced the bar.
    if (m_appBar && m_barTab == m_state.tab() && m_barDue == due)
        return;
    m_barTab = m_state.tab();
    m_barDue = due;
    QPointer<ActivityFinancial> self(this);
    MyAppBar::Options o;
    o.title = QStringLiteral("امور مالی");
    o.hintText = S::search();
    o.className = QStringLiteral("ActivityFinancial");
    // A new bar has a new search field, so the current text is carried over.
    o.initialText = m_state.searchText();
    if (m_openDrawerWith)
        o.openSideMenu = [self] {
            // The drawer can outlast the screen, so the pointer is tested twice: when the menu is
            // opened and again when the drawer reports a change.
            if (self)
                self->m_openDrawerWith([self] {
                    if (self)
                        self->onSideMenuChanged();
                });
        };
    // A fresh button is made for each bar and added after the switch, so sorting comes last on
    // every tab.
    const auto sortButton = [this] {
        return financialBarButton(MyIcons::Kind::Sort91, QStringLiteral("مرتب‌سازی"),
                                  [this] { openSortDialog(); });
    };
    switch (m_state.tab()) {
    case CostTab:
        o.btns << financialBarButton(MyIcons::Kind::Filter, QStringLiteral("گروه هزینه‌ها"),
                                     [this] { openCostGroupPicker(); });
        break;
    case ChequeTab:
        // The warning button exists just while some cheque is due soon. It shows the count beside
        // its icon, and pressing it filters the list down to those cheques.
        if (due > 0) {
            auto *b = financialBarButton(MyIcons::Kind::Warning, MState::dueSoonTooltip(),
                                         [this] { m_state.applyDueSoonChequeFilter(); });
            b->setObjectName(QStringLiteral("dueSoonButton"));
            const QColor onRed = MyColors::textOn(MyColors::red());
            b->setIcon(MyIcons::icon(MyIcons::Kind::Warning, onRed, 20));
            b->setText(QString::number(due));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setStyleSheet(
                QStringLiteral("QToolButton{color:%2;background:%1;border-radius:9px;font-weight:bold;padding:0 4px;}")
                    .arg(MyColors::red().name(), onRed.name()));
            o.btns << b;
        }
        o.btns << financialBarButton(MyIcons::Kind::Filter, QStringLiteral("فیلتر چک‌ها"),
                                     [this] { openChequeFilter(); });
        o.btns << financialBarButton(MyIcons::Kind::Download,
                                     QStringLiteral("خروجی اکسل یا پی‌دی‌اف"),
                                     [this] { exportFilteredCheques(); });
        break;
    default:
        break;
    }
    o.btns << sortButton();
    auto *bar = new MyAppBar(o);
    connect(bar->searchField(), &QLineEdit::textChanged, this, [this](const QString &t) { m_state.setSearchText(t); });
    // m_appBar still names the old bar here, or null on the first call, and is moved to the new
    // one after the swap.
    PageLook::swapBar(m_col, m_appBar, bar);
    m_appBar = bar;
}

void ActivityFinancial::redraw()
{
    // Rights are read again before anything is shown, so the choice between list and no-access
    // view below rests on current values.
    m_state.readRights();
    rebuildBar();
    // The texts differ when the search was changed by something other than typing. Signals are
    // blocked because setText() would otherwise send the text back to the state and could start a
    // redraw inside this one.
    if (m_appBar && m_appBar->text() != m_state.searchText()) {
        const QSignalBlocker block(m_appBar->searchField());
        m_appBar->setText(m_state.searchText());
    }
    m_tabs->setChosen(m_state.tab());
    m_summary->setText(m_state.summaryLine());
    m_summary->setVisible(!m_state.summaryLine().isEmpty());
    rebuildChips();
    m_summaryButton->setVisible(m_state.tab() == ChequeTab && m_state.shownCount() > 0);
    // Must follow the state's change and come before the list is shown, or the view would go on
    // using its old row count.
    m_model->reset();
    // The right is tested before the row count, so a user without access is told so rather than
    // shown an empty list.
    if (m_state.currentRight() == 0)
        m_stack->setCurrentWidget(noAccessView());
    else if (m_state.shownCount() == 0)
        m_stack->setCurrentWidget(emptyView());
    else
        m_stack->setCurrentWidget(m_list);
    const QString label = MState::addLabel(m_state.tab());
    m_add->setText(label);
    m_add->setToolTip(label);
    // The label differs by tab and so does its width. The button is resized first, because
    // placeAddButton() reckons with its height.
    m_add->adjustSize();
    placeAddButton();
}

void ActivityFinancial::placeAddButton()
{
    // Sits 16 pixels from the left and bottom edges: in a screen 600 high, a button 40 high goes
    // to y 544. raise() is needed each time, since the empty and no-access views are created later
    // and would otherwise lie over it.
    m_add->move(16, height() - m_add->height() - 16);
    m_add->raise();
}

void ActivityFinancial::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void ActivityFinancial::rebuildChips()
{
    // A keystroke changes the chips only through the count they show: build them again only
    // when what they show has changed.
    QString key = QString::number(m_state.tab());
    // The key is the tab number plus what the chips show: groups 3 and 8 add ",3,8", a cheque
    // filter with 12 rows adds "f12". Anything new shown in a chip has to be added here, or it
    // will not refresh.
    if (m_state.tab() == CostTab)
        for (qint64 id : m_state.selectedCostGroup())
            key += QLatin1Char(',') + QString::number(id);
    else if (m_state.tab() == ChequeTab && m_state.chequeFilter().hasActiveFilters())
        key += QStringLiteral("f") + QString::number(m_state.shownCount());
    if (key == m_chipsKey)
        return;
    m_chipsKey = key;
    auto *flow = m_chips->layout();
    // takeAt() hands over the layout item but not its widget, so each is removed separately. The
    // widget goes by deleteLater() because it may still be handling an event.
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    QPointer<ActivityFinancial> self(this);
    bool any = false;
    if (m_state.tab() == CostTab && !m_state.selectedCostGroup().isEmpty()) {
        flow->addWidget(new MyText(QStringLiteral("فیلترها: ")));
        for (qint64 id : m_state.selectedCostGroup()) {
            MyTag::Options o;
            o.onCloseIconPressed = [self, id] {
                // Removing the group redraws the screen and drops this very chip, so the work
                // waits until its click handler has returned. By then the screen may be gone too,
                // hence the test.
                QTimer::singleShot(0, [self, id] {
                    if (self)
                        self->m_state.removeCostGroup(id);
                });
            };
            auto *tag = new MyTag(Cost_Group::getName(id), o);
            tag->setObjectName(QStringLiteral("costGroupChip"));
            flow->addWidget(tag);
        }
        any = true;
    } else if (m_state.tab() == ChequeTab && m_state.chequeFilter().hasActiveFilters()) {
        flow->addWidget(new MyText(Test::bold(QStringLiteral("فیلتر: ")) + Formater::formater_int(m_state.shownCount())
                                   + QStringLiteral(" مورد")));
        auto *close = new QToolButton;
        close->setObjectName(QStringLiteral("clearChequeFilter"));
        close->setToolTip(QStringLiteral("حذف فیلترها"));
        close->setAutoRaise(true);
        close->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::red(), 18));
        connect(close, &QToolButton::clicked, this, [self] {
            QTimer::singleShot(0, [self] {
                if (self)
                    self->m_state.clearChequeFilter();
            });
        });
        flow->addWidget(close);
        any = true;
    }
    m_chips->setVisible(any);
}

void ActivityFinancial::reload() { m_state.getArray(); }

void ActivityFinancial::chooseTab(int tab) { m_state.setTab(tab); }

void ActivityFinancial::openRecord(int shownIndex)
{
    // The index is checked because the rows may have changed since the click. The record's id is
    // what gets passed on, as an index would mean another row after a sort or reload.
    if (shownIndex < 0 || shownIndex >= m_state.shownCount())
        return;
    const int tab = m_state.tab();
    QPointer<ActivityFinancial> self(this);
    ScreenHooks::open(viewNames[tab], {{idColumn(tab), m_state.shownAt(shownIndex).id}}, [self] {
        if (self)
            self->reload();
    });
}

void ActivityFinancial::openSheet(int shownIndex)
{
    if (shownIndex < 0 || shownIndex >= m_state.shownCount())
        return;
    const int tab = m_state.tab();
    QPointer<ActivityFinancial> self(this);
    // The sheet answers "deleted" after a removal and anything else after a change.
    ScreenHooks::open(
        viewNames[tab] + QStringLiteral(".openBottomSheet"),
        ScreenHooks::withResult({{idColumn(tab), m_state.shownAt(shownIndex).id}}, [self](const QVariant &answer) {
            if (!self)
                return;
            // After a deletion the caller's refresh is skipped and just this list is reloaded. The
            // screen is tested again below because m_refresh is outside code that may have
            // destroyed it.
            if (answer.toString() != QLatin1String("deleted") && self->m_refresh)
                self->m_refresh();
            if (self)
                self->reload();
        }));
}

// An id of 0 asks the editor for a new record. Three tabs open their editor at once; a cheque
// needs its direction first, so that tab goes on to a popup with two choices.
void ActivityFinancial::addRecord()
{
    QPointer<ActivityFinancial> self(this);
    const auto reloadAfter = [self] {
        if (self)
            self->reload();
    };
    switch (m_state.tab()) {
    case CostTab:
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditCost"), {{Cost::ID, qint64(0)}}, reloadAfter);
        return;
    case FundTab:
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditFund"), {{FundAcc::ID, qint64(0)}}, reloadAfter);
        return;
    case AccTab:
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditAcc"), {{FundAcc::ID, qint64(0)}}, reloadAfter);
        return;
    default:
        break;
    }
    // The user's own side is -1 and the other side goes in as 0: a received cheque has payer 0 and
    // receiver -1, a paid one the reverse. paint() colours the row by the same payer value.
    const auto chequeEntry = [reloadAfter](const QString &title, const QColor &color, qint64 payer, qint64 receiver) {
        BottomSheetStruct s;
        s.title = title;
        s.icon = MyIcons::Kind::Cheque;
        s.barColor = color;
        s.onClick = [reloadAfter, payer, receiver] {
            // The popup is closed before the editor opens, while it is still the topmost one.
            MyPopup::closeTopmost();
            ScreenHooks::open(QStringLiteral("ActivityAddOrEditCheque"),
                              {{Cheque::ID, qint64(0)},
                               {Cheque::BUY_SELL_ID, qint64(0)},
                               {Cheque::PAYER_ID, payer},
                               {Cheque::RECEIVER_ID, receiver},
                               {QStringLiteral("is_draft"), false}},
                              reloadAfter);
        };
        return s;
    };
    MyPopup::ListOptions o;
    o.title = QStringLiteral("چک جدید");
    MyPopup::listAlert(
        QList<BottomSheetStruct>{chequeEntry(QStringLiteral("چک دریافتی"), MyColors::recive_color(), 0, -1),
                                 chequeEntry(QStringLiteral("چک پرداختی"), MyColors::pay_color(), -1, 0)},
        o);
}

void ActivityFinancial::openSortDialog()
{
    // Entries are matched by their stored value, not their label, so labels can be reworded
    // without losing the user's choice.
    const QString stored = m_state.storedSort();
    QPointer<ActivityFinancial> self(this);
    QList<BottomSheetStruct> rows;
    for (const MState::SortEntry &e : MState::sortEntries(m_state.tab())) {
        BottomSheetStruct s;
        s.title = e.label;
        s.icon = e.value == QLatin1String("alphabetic") ? MyIcons::Kind::Sort19 : MyIcons::Kind::Sort91;
        s.selected = e.value == stored;
        // Copied out of the loop's entry, because onClick runs long after the loop has ended.
        const QString value = e.value;
        s.onClick = [self, value] {
            MyPopup::closeTopmost();
            if (self)
                self->m_state.setSort(value);
        };
        rows << s;
    }
    MyPopup::ListOptions o;
    o.title = QStringLiteral("مرتب‌سازی");
    o.title_icon = MyIcons::Kind::SortArrows;
    MyPopup::listAlert(rows, o);
}

void ActivityFinancial::openCostGroupPicker()
{
    QPointer<ActivityFinancial> self(this);
    ActivitySelect::Options o;
    o.kind = QStringLiteral("cost_group");
    o.is_multi_select = true;
    // The picker edits a copy: toggles made in a picker left without applying change nothing.
    o.selected_ids = std::make_shared<QList<qint64>>(m_state.selectedCostGroup());
    o.onApply = [self](const QList<qint64> &ids) {
        if (self)
            self->m_state.setSelectedCostGroup(ids);
    };
    ActivitySelect::select(o);
}

void ActivityFinancial::openChequeFilter()
{
    QPointer<ActivityFinancial> self(this);
    // The filter screen edits a copy and answers with the filter to apply, or nothing.
    ScreenHooks::open(
        QStringLiteral("ActivityChequeFilter"),
        ScreenHooks::withResult({{QStringLiteral("filter"), QVariant::fromValue(m_state.chequeFilter().copy())}},
                                [self](const QVariant &answer) {
                                    // Leaving by back gives an answer that holds no filter, so the
                                    // conversion test fails and the current filter stays.
                                    if (self && answer.canConvert<ChequeFilter>())
                                        self->m_state.applyChequeFilter(answer.value<ChequeFilter>());
                                }));
}

void ActivityFinancial::viewChequeSummury()
{
    // Taken once, so both tables show figures from the same moment.
    const ChequeSummary s = m_state.chequeSummary();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("chequeSummary"));
    body->setLayoutDirection(Qt::RightToLeft);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(16, 12, 16, 12);
    MyTextOptions white;
    white.color = MyColors::text_always_white();
    // Captures by reference, which holds because both calls happen before this method returns; the
    // lambda must not be stored for later.
    const auto table = [&](const QString &title, bool received) {
        // The palette's bright gold: the markup's darker one is too faint on the dark panel.
        MyTextOptions gold;
        gold.color = MyColors::gold();
        v->addWidget(new MyText(Test::bold(title), gold));
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(24);
        int row = 0;
        for (const MState::SummaryRow &r : m_state.chequeSummaryRows(s, received)) {
            grid->addWidget(new MyText(r.label, white), row, 0);
            grid->addWidget(new MyText(r.amount, white), row, 1);
            ++row;
        }
        v->addLayout(grid);
    };
    table(QStringLiteral("چک‌های دریافتی"), true);
    v->addSpacing(10);
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:rgba(255,255,255,90);"));
    v->addWidget(line);
    v->addSpacing(10);
    table(QStringLiteral("چک‌های پرداختی"), false);
    v->addSpacing(10);
    MyPopup::panel(QString(), body, 380, true);
}

void ActivityFinancial::exportFilteredCheques()
{
    // The export covers the filtered cheques. With none, a message appears instead of a column
    // chooser for an empty file.
    ChequeExport e = m_state.exportFilteredCheques();
    if (e.rows.isEmpty()) {
        Common::showSnackBar(QStringLiteral("چکی برای خروجی گرفتن وجود ندارد."), MyIcons::Kind::Info);
        return;
    }
    ExportHelper::showUserSelectColumePopup(e.rows, e.fileName, e.title, true, e.summary);
}

void ActivityFinancial::pullToRefresh()
{
    // The flag and the progress bar belong to the screen and are handed over by pointer, so the
    // helper works on this screen's own refresh state.
    RecordListFrame::syncOnPull(this, &m_refreshing, m_refreshBar, [this] { reload(); });
}

void ActivityFinancial::onSideMenuChanged()
{
    try {
        // Called for its effect: the side menu may have switched the account, and its database
        // must open before the rows are read. If that throws, the failure is logged and the reload
        // skipped, leaving the list as it was.
        LOAD_DB::db();
    } catch (const std::exception &e) {
        qWarning() << "opening the account's database failed:" << e.what();
        return;
    }
    reload();
}
