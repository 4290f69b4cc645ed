/*
 * Shows the messages sent through the panel, part by part, and starts delivery checks and group
 * sends. build() settles the right, then hands a first part to applyPage(), directly or through
 * fetchPart(); the first part builds the page and later ones only add rows. m_arrayToShow and
 * m_rowViews grow in step, so one index names both a message and its view. A group send passes
 * from sendToGroup() through the picker to confirmGroupSend(), runGroupSend() and at last
 * showGroupSummary(). Callbacks that can outlast the page hold it through a QPointer.
 */
#include "shop/screens/ActivitySmsList.h"

#include "account/Access.h"
#include "core/ConnectionErrors.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/MyIcons.h"
#include "core/S.h"
#include "core/SectionLayout.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "lists/screens/ActivitySelect.h"
#include "person/Person.h"
#include "shop/SmsBulkSend.h"
#include "shop/screens/ActivitySmsPanelDraft.h"
#include "shop/screens/SmsPanel.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/StackedViews.h"
#include "ui/TopActionCard.h"
#include "ui/Waiting.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString kSmsListTitle = QStringLiteral("سامانه ارسال پیامک");
const QString kSmsListCheckTitle = QStringLiteral("اطلاعات تکمیلی");
const QString kSmsListGroupTitle = QStringLiteral("ارسال پیامک گروهی مانده حساب");
const QString kSmsListSending = QStringLiteral("درحال ارسال اطلاعات");
constexpr int kSmsListCardWidth = 200;
constexpr int kSmsListCardGap = 8;

QColor smsListBlue() { return QColor(0x1e, 0x88, 0xe5); }
QColor smsListPurple() { return QColor(0x5e, 0x35, 0xb1); }

// With `plain` the text is shown as it stands; without it, markup such as that of Test::small
// takes effect. A size or colour left out stays unset in the options. Lines wrap unless the caller
// turns it off, as rowView() does for a row's title.
MyText *smsListText(const QString &text, bool bold, bool plain, std::optional<double> size = std::nullopt,
                    std::optional<QColor> color = std::nullopt)
{
    MyText::Options o;
    o.bold = bold;
    o.plain = plain;
    o.size = size;
    o.color = color;
    auto *t = new MyText(text, o);
    t->setWordWrap(true);
    return t;
}

// One sent message: Enter and a double-click run its delivery check, the right-click and the
// menu key offer it, the arrow keys move to the row above or below.
class SmsListRowView : public QFrame
{
public:
    std::function<void()> onCheck;
    std::function<void()> onMenu;
    std::function<void(int step)> onMove;

    // Lets the row take the focus by Tab and by click; without it neither the keys below nor the
    // tint would ever come into play.
    SmsListRowView() { setFocusPolicy(Qt::StrongFocus); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hasFocus()) {
            QColor tint = MyColors::color_attention();
            tint.setAlphaF(0.14f);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
            p.fillPath(path, tint);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (onCheck)
            onCheck();
        e->accept();
    }
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        if (onMenu)
            onMenu();
        e->accept();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // The handled keys return without reaching the base class, so the arrows move between rows
        // instead of scrolling the area around them. Other keys go on to QFrame, which lets them
        // travel up to the parent.
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (onCheck)
                onCheck();
            return;
        case Qt::Key_Up:
            if (onMove)
                onMove(-1);
            return;
        case Qt::Key_Down:
            if (onMove)
                onMove(1);
            return;
        case Qt::Key_Menu:
            if (onMenu)
                onMenu();
            return;
        default:
            QFrame::keyPressEvent(e);
        }
    }
    void focusInEvent(QFocusEvent *e) override
    {
        QFrame::focusInEvent(e);
        // The tint in paintEvent() depends on the focus, so a change of focus has to repaint the
        // row.
        update();
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        QFrame::focusOutEvent(e);
        update();
    }
};

// The box around the rows: the theme's white with a thin border.
class SmsListBox : public QFrame
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        PageLook::paintRoundedCard(this, MyColors::bg_white(), MyColors::bg_gray());
    }
};

QLabel *smsListIcon(const QIcon &icon, int size)
{
    auto *l = new QLabel;
    l->setPixmap(icon.pixmap(size, size));
    l->setFixedSize(size, size);
    return l;
}

QLabel *smsListIcon(MyIcons::Kind kind, const QColor &color, int size)
{
    return smsListIcon(MyIcons::icon(kind, color, size), size);
}

// The delivery marks on the icons' 24-unit grid: a double tick, and the message bubble with
// an exclamation mark.
enum class SmsListMark { Delivered, Failed };

// Draws at twice the grid's size, 48 pixels for 24 units, so the mark is scaled down, not up, when
// it is shown at 22 pixels. The centre (12, 12) of the grid lands on pixel (24, 24).
QIcon smsListMarkIcon(SmsListMark mark, const QColor &color)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (mark == SmsListMark::Delivered) {
        p.drawPolyline(QPolygonF({{1.5, 12.5}, {6.5, 17.5}, {15.5, 7}}));
        p.drawPolyline(QPolygonF({{10.5, 16}, {12, 17.5}, {21.5, 7}}));
    } else {
        p.drawPolyline(QPolygonF({{4, 4}, {20, 4}, {20, 16}, {9, 16}, {4, 20.5}, {4, 4}}));
        p.drawLine(QPointF(12, 6.8), QPointF(12, 10.6));
        // The dot is filled without an outline, which keeps its radius at 1.3; the 2-unit pen
        // would add 1 unit all round and make it 2.3.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 13.3), 1.3, 1.3);
    }
    return QIcon(pm);
}

// Texts of the program's dialogs, which stand on their own dark panel in both themes.
MyText *smsListDialogText(const QString &text, bool bold, bool plain)
{
    return smsListText(text, bold, plain, 14, MyColors::text_always_white());
}

QWidget *smsListLine(const QString &label, QWidget *value)
{
    auto *w = new QWidget;
    auto *row = Boxes::row(w, {0, 0, 0, 0}, 4);
    row->addWidget(smsListDialogText(label, true, true), 0);
    row->addWidget(value, 1);
    return w;
}

// Takes seconds, as the delivery check gives them, and turns them into the milliseconds that
// MyDate expects: 1700000000 becomes 1700000000000. The product does not fit 32 bits, so the
// argument has to stay a qint64. The list's own sendTime is passed to MyDate without this step.
QString smsListDateTime(qint64 seconds) { return MyDate::convertTimeMilliToDateTime(QString::number(seconds * 1000)); }

} // namespace

// Uses nothing of a page, so it can run after the one that began the send has closed. Every
// outcome gets an entry, in the order given, with the person's name above the result.
void ActivitySmsList::showGroupSummary(const QList<SmsBulkSend::Outcome> &outcomes)
{
    auto [list, col] = Boxes::namedColumn(QStringLiteral("groupSummary"), {0, 0, 0, 0}, 6);
    bool draftMissing = false;
    for (const SmsBulkSend::Outcome &o : outcomes) {
        const QString name = Person::getName(o.personId);
        QString text;
        // A send that never started has no reply to read, so it gets a fixed text and has no say
        // in whether a template is missing.
        if (!o.started) {
            text = QStringLiteral("ارسال نشد.");
        } else {
            text = SmsPanel::replyText(o.reply);
            // Once one reply reports a missing template the flag stays set, whatever the later
            // replies say; a single such reply is enough to offer the template page.
            draftMissing =
                draftMissing
                || SmsPanelRequests::readSend(o.reply).outcome == SmsPanelRequests::SendOutcome::DraftNotInit;
        }
        auto [entry, v] = Boxes::namedColumn(QStringLiteral("summaryEntry"), {0, 0, 0, 0}, 0);
        MyText *who = smsListDialogText(name, true, true);
        who->setObjectName(QStringLiteral("summaryName"));
        MyText *what = smsListDialogText(text, false, true);
        what->setObjectName(QStringLiteral("summaryText"));
        v->addWidget(who);
        v->addWidget(what);
        col->addWidget(entry);
    }
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    // A short list gets the height it needs and a long one scrolls: a hint of 100 gives a minimum
    // of 104, while a hint of 400 is held at 320, which is also the maximum.
    scroll->setMinimumHeight(qMin(320, list->sizeHint().height() + 4));
    scroll->setMaximumHeight(320);
    MyPopup::AlertOptions a;
    a.extraWidget = scroll;
    a.title_icon = MyIcons::Kind::Sms;
    if (draftMissing) {
        // The panel has no template yet: the way to write one, as a single send offers it.
        a.yes = QStringLiteral("ثبت قالب پیامک");
        a.yes_work = [] { Common::openActivity(new ActivitySmsPanelDraft); };
        a.no = QStringLiteral("باشه");
        a.no_work = [] {};
    } else {
        a.yes = QStringLiteral("باشه");
    }
    MyPopup::dialogAlert(kSmsListGroupTitle, a);
}

ActivitySmsList::ActivitySmsList(QWidget *parent) : QWidget(parent) { build(std::nullopt); }

ActivitySmsList::ActivitySmsList(const SmsPanelRequests::ListPage &shown, QWidget *parent) : QWidget(parent)
{
    build(shown);
}

// Both constructors end here. The right is read once and kept in m_allowed, which the methods that
// reach the panel test again because they can be called from outside. The waiting view goes up
// first even when a part was given, and applyPage() then replaces it.
void ActivitySmsList::build(const std::optional<SmsPanelRequests::ListPage> &shown)
{
    m_stack = StackedViews::stack(this, QStringLiteral("ActivitySmsList"));
    m_allowed = Access::isSMS();
    if (!m_allowed) {
        // An employee without the right: nothing is asked of the panel.
        showView(StackedViews::refused());
        return;
    }
    m_loading = StackedViews::loading(this, QStringLiteral("درحال دریافت اطلاعات"));
    showView(m_loading);
    if (shown)
        applyPage(*shown);
    else
        fetchPart();
}

void ActivitySmsList::showView(QWidget *view) { StackedViews::show(m_stack, view); }

QString ActivitySmsList::shownView() const { return StackedViews::shown(m_stack); }

void ActivitySmsList::fetchPart()
{
    // One part at a time: a second press while one is on its way would ask for it twice.
    if (!m_allowed || m_fetching)
        return;
    // Set before the request goes out and cleared as soon as the answer arrives, ahead of the
    // error checks, so that after any failure that leaves the page open the button works again.
    // m_nextPart moves on only in applyPage(), which is why the same part is then asked for again.
    m_fetching = true;
    QPointer<ActivitySmsList> self(this);
    const bool sent =
        SmsPanelRequests::post(SmsPanelRequests::listFields(m_nextPart), this, [self](const HttpReply &reply) {
            if (!self)
                return;
            self->m_fetching = false;
            if (!reply.isOk()) {
                // Silent after a time-out. The same part is asked for again at the next press;
                // before the first part the waiting view stays.
                Common::handel_connection_error(reply);
                return;
            }
            // A body of exactly this word closes the page, whereas an answer that merely cannot be
            // read shows a notice and leaves the page open.
            if (reply.body == "error") {
                Common::closePage(self);
                return;
            }
            const auto page = SmsPanelRequests::readList(reply.body);
            if (!page) {
                Common::showSnackBar(S::error_try_again_later(), MyIcons::Kind::Warning);
                return;
            }
            self->applyPage(*page);
        });
    // When nothing was sent the flag must be taken back here; left set, it would turn away every
    // later press.
    if (!sent)
        m_fetching = false;
}

// Takes in one part, the first or a later one. The order matters: the credit has to be set before
// buildPage(), which writes it on its card, and the page has to exist before addRows(), which
// fills its box.
void ActivitySmsList::applyPage(const SmsPanelRequests::ListPage &page)
{
    m_credit = Formater::formaterBold(page.remainingSms);
    // The size before the new rows are added is the index of the first new one. With 20 rows shown
    // and 15 arriving, addRows() starts at 20 and builds rows 20 to 34, leaving the earlier views
    // alone.
    const qsizetype from = m_arrayToShow.size();
    for (const SmsPanelRequests::SentMessage &m : page.messages)
        m_arrayToShow.append(SmsList::rowOf(m));
    // Counts parts, not messages, and moves on even when the part brought none.
    ++m_nextPart;
    if (!m_loaded) {
        m_loaded = true;
        m_page = buildPage();
        showView(m_page);
    }
    addRows(from);
}

// Builds the page once, on the first part, and sets the members that addRows() and focusRow() rely
// on: m_box, m_empty, m_more and m_scroll. It adds no rows itself.
QWidget *ActivitySmsList::buildPage()
{
    QVBoxLayout *col = nullptr;
    QWidget *page = StackedViews::listView(&col);
    QPointer<ActivitySmsList> self(this);
    m_bar = new MyAppBar(PageLook::titledBar(this, kSmsListTitle));
    col->addWidget(m_bar);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    // Escape closes the page only while the focus is on the page or on something inside it, so it
    // does not act for other windows.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { Common::closePage(this); });

    m_scroll = new QScrollArea;
    QVBoxLayout *v = StackedViews::centredColumn(m_scroll, QStringLiteral("smsListArea"), 8, 12, 12);

    auto *cards = new QWidget;
    auto *flow = new FlowLayout(cards, kSmsListCardGap, kSmsListCardGap);
    flow->setCentered(true);
    const QString credit = Test::larg(Test::green(m_credit)) + QStringLiteral(" پیامک ");
    auto *creditCard = new TopActionCard(QStringLiteral("اعتبار شما"), credit, MyIcons::Kind::Wallet, MyColors::green(),
                                         {}, kSmsListCardWidth, cards);
    creditCard->setObjectName(QStringLiteral("cardCredit"));
    // It shows the credit and leads nowhere.
    creditCard->setCursor(Qt::ArrowCursor);
    auto *templates = new TopActionCard(
        QStringLiteral("قالب‌های پیامکی"),
        QStringLiteral("مدیریت و ویرایش قالب‌ها"), MyIcons::Kind::Sms, smsListBlue(),
        [self] {
            if (self)
                self->openTemplates();
        },
        kSmsListCardWidth, cards);
    templates->setObjectName(QStringLiteral("cardTemplates"));
    auto *group = new TopActionCard(
        QStringLiteral("ارسال گروهی"), QStringLiteral("ارسال پیامک به گروهی از مخاطبان"), MyIcons::Kind::Group,
        smsListPurple(),
        [self] {
            if (self)
                self->sendToGroup();
        },
        kSmsListCardWidth, cards);
    group->setObjectName(QStringLiteral("cardGroup"));
    m_cards = {creditCard, templates, group};
    for (TopActionCard *c : m_cards)
        flow->addWidget(c);
    v->addWidget(cards);

    auto *heading = new QWidget;
    auto *h = Boxes::row(heading, {4, 0, 4, 0}, 6);
    h->addWidget(smsListIcon(MyIcons::Kind::History, MyColors::text_black(), 20));
    h->addWidget(smsListText(QStringLiteral("سوابق پیامک‌های ارسالی"), true, true), 1);
    v->addWidget(heading);

    auto *box = new SmsListBox;
    box->setObjectName(QStringLiteral("rowsBox"));
    m_box = Boxes::column(box, {6, 6, 6, 6}, 0);
    m_empty = Common::emptyUi();
    m_empty->setObjectName(QStringLiteral("empty"));
    m_box->addWidget(m_empty);
    v->addWidget(box);

    m_more = new MyBtn(
        [self] {
            if (self)
                self->fetchPart();
        },
        QStringLiteral("بیشتر"), {.icon = MyIcons::Kind::Add, .type = 2});
    m_more->setObjectName(QStringLiteral("more"));
    m_more->setFocusPolicy(Qt::StrongFocus);
    // Stays hidden until addRows() has found at least one row.
    m_more->hide();
    v->addWidget(m_more, 0, Qt::AlignHCenter);
    v->addStretch(1);
    col->addWidget(m_scroll, 1);
    return page;
}

// Appends each view to m_rowViews and to the box in the order of m_arrayToShow, which keeps the
// indexes of both lists equal. It must run after every growth of the list.
void ActivitySmsList::addRows(qsizetype from)
{
    for (qsizetype i = from; i < m_arrayToShow.size(); ++i) {
        QWidget *row = rowView(int(i));
        m_rowViews.append(row);
        m_box->addWidget(row);
    }
    // Judged by the whole list and not by the new part, so the empty view does not come back when
    // a later part is empty.
    const bool any = !m_arrayToShow.isEmpty();
    m_empty->setVisible(!any);
    // Also after a part that brought nothing: the panel may have more later.
    m_more->setVisible(any);
}

// The row's callbacks carry its index, not the message. That holds because rows are only ever
// appended; removing or sorting them would make existing views act on the wrong message.
QWidget *ActivitySmsList::rowView(int index)
{
    const SmsList::Row &r = m_arrayToShow[index];
    auto *row = new SmsListRowView;
    row->setObjectName(QStringLiteral("smsRow"));
    QPointer<ActivitySmsList> self(this);
    row->onCheck = [self, index] {
        if (self)
            self->checkDelivery(index);
    };
    row->onMenu = [self, index] {
        if (self)
            self->openRowMenu(index);
    };
    row->onMove = [self, index](int step) {
        // Passes on the neighbour's index unchecked, since focusRow() drops one that is out of
        // range.
        if (self)
            self->focusRow(index + step);
    };
    auto *h = Boxes::row(row, {8, 6, 8, 6}, 10);
    MyImageView::Options io;
    io.accept_drop = false;
    io.circle_mode = true;
    io.icon = MyIcons::Kind::Person;
    io.size = 44;
    auto *picture =
        new MyImageView(G::imgDir() + Person::preImageName + QString::number(r.personId) + QStringLiteral(".jpg"), io);
    // The picture takes no focus, so Tab goes from row to row and the row's own keys keep working.
    picture->setFocusPolicy(Qt::NoFocus);
    h->addWidget(picture, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    // The panel's mobile and the stored name are shown as they stand, never as markup.
    MyText *title = smsListText(QString::number(r.messageId) + QStringLiteral(" - ") + Person::getName(r.personId)
                                    + QStringLiteral(" | ") + r.mobile,
                                true, true);
    title->setObjectName(QStringLiteral("rowTitle"));
    // The title and the kind stay on one line each, side by side; the stretch after them takes up
    // the remaining width.
    title->setWordWrap(false);
    MyText *kind = smsListText(QStringLiteral(" (") + SmsList::kindName(r.kind) + QStringLiteral(") "), false, true, 12,
                               MyColors::text_gray());
    kind->setObjectName(QStringLiteral("rowKind"));
    kind->setWordWrap(false);
    titleRow->addWidget(title, 0);
    titleRow->addWidget(kind, 0);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    // Not plain, unlike the title, because Test::small adds markup around the elapsed time. Only
    // date texts made by the program go in here, nothing the panel sent as text.
    MyText *when =
        smsListText(MyDate::convertTimeMilliToDateTime(QString::number(r.sendTime))
                        + Test::small(QStringLiteral(" (") + Common::timeDifferent(r.sendTime) + QStringLiteral(")")),
                    false, false, 13, MyColors::text_gray());
    when->setObjectName(QStringLiteral("rowTime"));
    texts->addWidget(when);
    h->addLayout(texts, 1);

    QLabel *state = nullptr;
    // Each case sets the label that the lines after the switch use, so a state added to the enum
    // needs a case of its own here.
    switch (SmsList::stateOf(r.deliveryState)) {
    case SmsList::State::Delivered:
        state = smsListIcon(
            smsListMarkIcon(SmsListMark::Delivered, MyColors::legibleOn(MyColors::green(), MyColors::bg_white())), 22);
        break;
    case SmsList::State::Failed:
        state = smsListIcon(
            smsListMarkIcon(SmsListMark::Failed, MyColors::legibleOn(MyColors::red(), MyColors::bg_white())), 22);
        break;
    case SmsList::State::Pending:
        state = smsListIcon(MyIcons::Kind::Clock, MyColors::text_gray(), 22);
        break;
    }
    state->setObjectName(QStringLiteral("rowState"));
    // Which mark it shows, for the tests: the delivery state as the list reads it.
    state->setProperty("deliveryMark", int(SmsList::stateOf(r.deliveryState)));
    h->addWidget(state, 0, Qt::AlignVCenter);
    return row;
}

// Up on the first row asks for -1 and Down on the last of 20 rows asks for 20; both fall outside
// the range and leave the focus where it is. Otherwise the row is also scrolled into view with 8
// pixels to spare above or below.
void ActivitySmsList::focusRow(int index)
{
    if (index < 0 || index >= m_rowViews.size())
        return;
    m_rowViews[index]->setFocus(Qt::OtherFocusReason);
    m_scroll->ensureWidgetVisible(m_rowViews[index], 0, 8);
}

QMenu *ActivitySmsList::openRowMenu(int row)
{
    if (row < 0 || row >= m_rowViews.size())
        return nullptr;
    auto *menu = new QMenu(this);
    // The menu deletes itself on closing, so the returned pointer is good only while it is open.
    // It is null for a row that does not exist.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(Qt::RightToLeft);
    QPointer<ActivitySmsList> self(this);
    menu->addAction(kSmsListCheckTitle, this, [self, row] {
        if (self)
            self->checkDelivery(row);
    });
    QWidget *at = m_rowViews[row];
    // Opens at the middle of the row instead of at the pointer, as the menu key leads here too.
    // popup() returns at once, which lets the caller have the open menu.
    menu->popup(at->mapToGlobal(QPoint(at->width() / 2, at->height() / 2)));
    return menu;
}

void ActivitySmsList::checkDelivery(int row)
{
    if (!m_allowed || row < 0 || row >= m_arrayToShow.size())
        return;
    Common::wait(this, kSmsListSending, false);
    QPointer<ActivitySmsList> self(this);
    // Bound to the application and not to the page, as fetchPart() is. The callback takes the wait
    // down before it looks at the page, so the wait goes away even when the page has closed in the
    // meantime.
    const bool sent = SmsPanelRequests::post(
        SmsPanelRequests::checkFields(m_arrayToShow[row].messageId), qApp, [self](const HttpReply &reply) {
            Common::dismissWait();
            if (!self)
                return;
            // Tested ahead of the general failure below, because a time-out closes the page where
            // other connection errors only get handled and leave it open.
            if (reply.failure == HttpReply::Failure::Timeout) {
                Common::closePage(self);
                return;
            }
            if (!reply.isOk()) {
                Common::handel_connection_error(reply);
                return;
            }
            const auto d = SmsPanelRequests::readCheck(reply.body);
            if (!d) {
                Common::showSnackBar(S::error_try_again_later(), MyIcons::Kind::Warning);
                return;
            }
            self->showDelivery(*d);
        });
    if (!sent)
        Common::dismissWait();
}

// Needs only the answer it is given, not a page. Both times come in seconds and go through
// smsListDateTime().
void ActivitySmsList::showDelivery(const SmsPanelRequests::Delivery &d)
{
    // The panel's texts (the message, its state) are shown as they stand; only the labels
    // are bold.
    auto [body, col] = Boxes::namedColumn(QStringLiteral("delivery"), {0, 0, 0, 0}, 4);
    col->addWidget(smsListDialogText(QStringLiteral("متن پیام: "), true, true));
    MyText *text = smsListDialogText(d.messageText, false, true);
    text->setObjectName(QStringLiteral("deliveryMessageText"));
    col->addWidget(text);
    col->addWidget(smsListDialogText(QString(50, u'-'), false, true));
    MyText *sentAt = smsListDialogText(smsListDateTime(d.sendDateTime), false, true);
    sentAt->setObjectName(QStringLiteral("deliverySent"));
    col->addWidget(smsListLine(QStringLiteral("زمان ارسال: "), sentAt));
    MyText *receivedAt = smsListDialogText(smsListDateTime(d.deliveryDateTime), false, true);
    receivedAt->setObjectName(QStringLiteral("deliveryReceived"));
    col->addWidget(smsListLine(QStringLiteral("زمان دریافت: "), receivedAt));
    MyText *state = smsListDialogText(d.deliveryState, false, true);
    state->setObjectName(QStringLiteral("deliveryState"));
    col->addWidget(smsListLine(QStringLiteral("وضعیت: "), state));
    MyText *cost = smsListDialogText(Formater::formaterBold(d.cost) + QStringLiteral(" پیامک "), false, false);
    cost->setObjectName(QStringLiteral("deliveryCost"));
    col->addWidget(smsListLine(QStringLiteral("هزینه: "), cost));
    MyPopup::AlertOptions a;
    a.yes = QStringLiteral("باشه");
    a.extraWidget = body;
    a.title_icon = MyIcons::Kind::Info;
    MyPopup::dialogAlert(kSmsListCheckTitle, a);
}

void ActivitySmsList::openTemplates() { Common::openActivity(new ActivitySmsPanelDraft); }

// The first of three steps: an explanation, the picker, then the question in confirmGroupSend().
// The page is looked up anew at each step, as it may close while a dialog or the picker is open.
void ActivitySmsList::sendToGroup()
{
    if (!m_allowed)
        return;
    QPointer<ActivitySmsList> self(this);
    MyPopup::MessageOptions m;
    m.desc = QStringLiteral("لطفا از منوی بعدی اشخاص مورد نظر را انتخاب کنید.");
    m.yes = QStringLiteral("باشه");
    m.onClick = [self] {
        if (!self)
            return;
        ActivitySelect::Options o;
        o.kind = QStringLiteral("person");
        o.is_multi_select = true;
        o.onApply = [self](const QList<qint64> &ids) {
            if (self)
                self->confirmGroupSend(ids);
        };
        ActivitySelect::select(o);
    };
    MyPopup::message(QStringLiteral("انتخاب اشخاص"), m);
}

// An empty choice ends here without a word, so runGroupSend() always gets at least one person.
void ActivitySmsList::confirmGroupSend(const QList<qint64> &personIds)
{
    if (!m_allowed || personIds.isEmpty())
        return;
    QPointer<ActivitySmsList> self(this);
    MyPopup::AlertOptions a;
    // The # stands for the number of persons: with 12 chosen, the question names 12.
    a.desc = QStringLiteral("آیا برای ارسال پیامک گروهی مانده حساب برای # شخص مطمئن هستید؟")
                 .replace(u'#', Formater::formater_int(personIds.size()));
    a.yes = QStringLiteral("بله");
    a.no = QStringLiteral("لغو");
    // The ids are copied into the callback, since the answer to the question may come after this
    // method has returned.
    a.yes_work = [self, personIds] {
        if (self)
            self->runGroupSend(personIds);
    };
    a.no_work = [] {};
    MyPopup::dialogAlert(kSmsListGroupTitle, a);
}

void ActivitySmsList::runGroupSend(const QList<qint64> &personIds)
{
    // The sends belong to the application: the summary still comes when the page has gone.
    auto *send = new SmsBulkSend(personIds, qApp);
    // The send deletes itself when it finishes, so the cancel action holds it through a guard that
    // is null from then on.
    QPointer<SmsBulkSend> guard(send);
    // The wait and both connections are in place before start() is called, so no progress and no
    // early finish can be missed.
    Waiting::_shared().showCancellable(this, kSmsListSending, true, [guard] {
        if (guard)
            guard->cancel();
    });
    Waiting::_shared().setProgress(0, send->total());
    connect(send, &SmsBulkSend::progressed, send,
            [](int answered, int total) { Waiting::_shared().setProgress(answered, total); });
    // The wait comes down before the summary opens. The outcomes are read while the send still
    // exists, and it goes by deleteLater() because this code runs inside its own signal, where a
    // plain delete would destroy the sender in use.
    connect(send, &SmsBulkSend::finished, send, [send] {
        Common::dismissWait();
        showGroupSummary(send->outcomes());
        send->deleteLater();
    });
    // When the send could not start, the wait is taken down and no summary is shown. This is
    // outside the send's signals, so it can be deleted at once.
    if (!send->start()) {
        Common::dismissWait();
        delete send;
    }
}
