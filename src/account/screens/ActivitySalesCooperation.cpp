/*
 * Shows a referral account once its data has arrived. The constructor puts up the loading view and
 * asks the server; a good reply fills m_info and build() makes the page from it, while a failed
 * one closes the screen. From then on m_info is the shared state: the share and copy buttons, the
 * card dialog and the payout check read it, and a saved card is written back to it. Replies arrive
 * asynchronously, so callbacks that touch the page hold it through a QPointer and test it first.
 */
#include "account/screens/ActivitySalesCooperation.h"

#include "core/ConnectionErrors.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/Test.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/ShareSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Wraps a widget in a rounded card. The style rule is bound to the object name, so the background
// and radius do not spread to the widgets inside; name must therefore work as a style sheet id
// selector. On a dark theme the card is bg_gray, otherwise bg_white.
QWidget *box(QWidget *inside, const QString &name)
{
    auto *b = new QWidget;
    b->setObjectName(name);
    b->setAttribute(Qt::WA_StyledBackground);
    const QColor card = MyColors::isColorDark(MyColors::bg_light()) ? MyColors::bg_gray() : MyColors::bg_white();
    b->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:12px;}").arg(name, card.name()));
    auto *l = Boxes::row(b, {12, 10, 12, 10});
    l->addWidget(inside, 1);
    return b;
}

QToolButton *iconButton(MyIcons::Kind icon, const QString &tip, const QString &name)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setIcon(MyIcons::icon(icon, MyColors::text_black(), 20));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A size of 0 leaves the size that MyText::Options starts with. Lines wrap by default here;
// onDialog() turns that off again.
MyText *text(const QString &t, bool bold = false, double size = 0,
             Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter)
{
    MyText::Options o;
    o.bold = bold;
    o.color = MyColors::text_black(); // the theme's text colour, for the marked-up pieces too
    if (size > 0)
        o.size = size;
    o.align = align;
    auto *m = new MyText(t, o);
    m->setWordWrap(true);
    return m;
}

// Starts from the label's current options, so boldness, size and alignment from text() survive and
// only the colour and wrapping change.
void onDialog(MyText *t)
{
    MyText::Options o = t->options();
    o.color = MyColors::text_always_white();
    t->setOptions(o);
    t->setWordWrap(false);
}

} // namespace

ActivitySalesCooperation::ActivitySalesCooperation(QWidget *parent) : ServerPage(parent)
{
    setObjectName(QStringLiteral("ActivitySalesCooperation"));
    showLoading(QStringLiteral("در حال دریافت اطلاعات"));
    getAccountInfo();
}

void ActivitySalesCooperation::getAccountInfo()
{
    QPointer<ActivitySalesCooperation> self(this);
    SalesCooperation::readTransactions(this, [self](const HttpReply &reply) {
        if (!self)
            return;
        // A failed request and a body that does not parse both end as an empty optional, so one
        // branch below handles them.
        const auto info = reply.isOk() ? SalesCooperation::parseInfo(reply.body) : std::nullopt;
        if (!info) {
            Common::closePage(self);
            // With no reply at all the user gets the no-internet popup. A status of 200 names no
            // error, so it is passed on as 600; a 503 would go through as 503.
            if (reply.failedWithoutReply())
                MyPopup::noIntenet();
            else
                Common::handel_connection_error(reply.statusCode == 200 ? 600 : reply.statusCode);
            return;
        }
        self->m_info = *info;
        self->m_loaded = true;
        self->build();
    });
}

// Builds the page as a separate widget and hands it to showContent() when it is complete. The
// button handlers read m_info when clicked, not the values of the moment of building.
void ActivitySalesCooperation::build()
{
    auto *page = new QWidget;
    QVBoxLayout *outer = PageLook::column(page, QStringLiteral("referralPage"));
    outer->setSpacing(0);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.desc = QStringLiteral("همکاری در فروش");
    auto *settings = iconButton(MyIcons::Kind::Settings, QStringLiteral("تنظیمات"), QStringLiteral("referralSettings"));
    connect(settings, &QToolButton::clicked, this, [this] { openSettings(); });
    bar.btns = {settings};
    bar.onClose = PageLook::closer(this);
    outer->addWidget(new MyAppBar(bar));

    auto *scroll = new QScrollArea;
    QVBoxLayout *col = nullptr;
    QWidget *content = scrolledContent(scroll, QStringLiteral("referralContent"), QMargins(8, 8, 8, 8), 10, &col);
    col->addWidget(text(QStringLiteral("کسب درآمد دایمی و پایدار"), true));
    // Each # in the text is replaced by the app name, so the sentence must not use that character
    // for anything else.
    col->addWidget(text(
        QStringLiteral("جهت همکاری در فروش اپلیکیشن #، لینک زیر را کپی کرده و برای دوستان یا همکاران خود ارسال کنید. "
                       "در صورت خرید اشتراک توسط کاربران معرفی شده، برای شما پورسانت اعمال خواهد شد.")
            .replace(u'#', S::app_name())));

    auto *invite = new QWidget;
    auto *ih = Boxes::row(invite, {0, 0, 0, 0});
    auto *link = text(QStringLiteral("لینک: ") + Test::bold(m_info.inviteLink), false, 0, Qt::AlignCenter);
    link->setObjectName(QStringLiteral("inviteLink"));
    link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ih->addWidget(link, 1);
    auto *share =
        iconButton(MyIcons::Kind::Share, QStringLiteral("اشتراک‌گذاری"), QStringLiteral("shareInvite"));
    connect(share, &QToolButton::clicked, this,
            [this] { ShareSheet::shareText(this, m_info.inviteLink, m_info.inviteLink); });
    ih->addWidget(share);
    auto *copy = iconButton(MyIcons::Kind::Copy, QStringLiteral("کپی لینک"), QStringLiteral("copyInvite"));
    connect(copy, &QToolButton::clicked, this, [this] { Common::copyToClipboard(m_info.inviteLink); });
    ih->addWidget(copy);
    col->addWidget(box(invite, QStringLiteral("inviteBox")));

    auto *invited = text(QStringLiteral("<bold>تعداد کاربران دعوت شده: <//bold><bold>%1<//bold>")
                             .arg(Formater::formater_int(m_info.invitedUsers)));
    invited->setObjectName(QStringLiteral("invitedUsers"));
    col->addWidget(box(invited, QStringLiteral("invitedBox")));

    auto *balance = text(QStringLiteral("<small>موجودی شما   <//small><bold>%1<//bold><small>   تومان <//small>")
                             .arg(Formater::formater_int(m_info.balance)),
                         true, 20, Qt::AlignCenter);
    balance->setObjectName(QStringLiteral("balance"));
    col->addWidget(box(balance, QStringLiteral("balanceBox")));

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:%1;").arg(MyColors::text_gray().name()));
    col->addWidget(divider);
    col->addWidget(text(QStringLiteral("لیست پورسانت‌ها")));

    if (m_info.entries.isEmpty()) {
        col->addWidget(Common::emptyUi());
    } else {
        for (const auto &e : m_info.entries) {
            // Payouts and commissions share one list. A payout gets its own object name, red text
            // and a tracking code line; a commission has the amount alone, and both end with the
            // date.
            auto [entry, el] = Boxes::namedColumn(
                e.payout ? QStringLiteral("payoutEntry") : QStringLiteral("commissionEntry"), {0, 0, 0, 0}, 2);
            if (e.payout) {
                el->addWidget(text(QStringLiteral("<red><bold>برداشت: ") + Formater::formater_int(e.amount)
                                   + QStringLiteral("<//bold><//red> <small>تومان<//small>")));
                el->addWidget(text(QStringLiteral("کد رهگیری: ") + e.trackingCode, false, 10));
            } else {
                el->addWidget(text(QStringLiteral("<bold>پورسانت: ") + Formater::formater_int(e.amount)
                                   + QStringLiteral("<//bold> <small>تومان<//small>")));
            }
            el->addWidget(text(e.date, false, 10));
            col->addWidget(box(entry, QStringLiteral("entryBox")));
        }
        // The space below the last entry lets it be scrolled well clear of the bottom edge; an
        // empty list needs none.
        col->addSpacing(200);
    }
    col->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    showContent(page);
}

// Each row closes the sheet before it opens anything. The order matters: closeTopmost() takes
// whatever is on top, so called afterwards it would hit the new dialog instead of the sheet. The
// page is tested after that, so the sheet goes even if the page is gone.
void ActivitySalesCooperation::openSettings()
{
    QPointer<ActivitySalesCooperation> self(this);
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("اطلاعات حساب بانکی"), .icon = MyIcons::Kind::CreditCard, .onClick = [self] {
                     MyPopup::closeTopmost();
                     if (self)
                         self->openCardDialog();
                 }});
    rows.append({.title = QStringLiteral("درخواست برداشت"), .icon = MyIcons::Kind::Add, .onClick = [self] {
                     MyPopup::closeTopmost();
                     if (self)
                         self->requestPayout();
                 }});
    MyPopup::listAlert(rows, {.title = QString(), .title_icon = MyIcons::Kind::Settings});
}

// Opens the bank card form, filled from m_info, so that a card saved earlier on this page shows up
// again without another request.
void ActivitySalesCooperation::openCardDialog()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("cardDialog"));
    body->setLayoutDirection(Qt::RightToLeft);
    auto *col = Boxes::column(body, {0, 0, 0, 0});
    auto *head = new QHBoxLayout;
    auto *badge = new QLabel;
    badge->setPixmap(MyIcons::icon(MyIcons::Kind::CreditCard, MyColors::color_attention(), 18).pixmap(18, 18));
    head->addWidget(badge);
    // The dialog is dark in both themes; its lines are short enough not to wrap.
    auto *title = text(QStringLiteral("اطلاعات حساب بانکی"), true, 17);
    onDialog(title);
    head->addWidget(title, 1);
    col->addLayout(head);
    const QString state = SalesCooperation::cardStateText(m_info.cardState);
    if (!state.isEmpty()) {
        auto *stateText = text(state, false, 13);
        stateText->setObjectName(QStringLiteral("cardState"));
        onDialog(stateText);
        col->addWidget(stateText);
    }
    MyEditText::Options co;
    co.labelText = QStringLiteral("شماره کارت");
    co.isCard = true;
    auto *card = new MyEditText(co);
    card->setObjectName(QStringLiteral("cardNumber"));
    card->setText(m_info.cardNumber);
    col->addWidget(card);
    MyEditText::Options ho;
    ho.labelText = QStringLiteral("نام دارنده حساب");
    auto *holder = new MyEditText(ho);
    holder->setObjectName(QStringLiteral("cardHolder"));
    holder->setText(m_info.cardHolder);
    col->addWidget(holder);
    QPointer<ActivitySalesCooperation> self(this);
    // The two fields are captured as plain pointers because they sit in the same body as the
    // button: a click can only come while they exist. The page may be gone by then and is checked.
    auto *apply = new MyBtn(
        [self, card, holder] {
            if (self)
                self->registerCard(card, holder);
        },
        QStringLiteral("ثبت"), {.type = 3});
    apply->setObjectName(QStringLiteral("applyCard"));
    col->addWidget(apply);
    // Leaves 40 pixels of the window's width free, within 280 to 400. A window of 360 gives 320,
    // one of 300 gives 260 and so 280, one of 1000 gives 400; without a host window the width is
    // 400.
    const int room = Common::hostWindow() ? Common::hostWindow()->width() - 40 : 400;
    const int width = std::min(400, std::max(280, room));
    MyPopupDialog *dialog = MyPopup::panel(QString(), body, width, true);
    // A form this short never needs to scroll; a bar for a pixel's difference would hide its edge.
    if (auto *scroll = dialog->findChild<QScrollArea *>())
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Both texts are copied out first, since the reply may come after the dialog and its fields are
// gone. The callback works on these copies.
void ActivitySalesCooperation::registerCard(MyEditText *cardField, MyEditText *holderField)
{
    const QString card = cardField->text();
    const QString holder = holderField->text();
    if (!SalesCooperation::isCardAcceptable(card)) {
        Common::showSnackBar(QStringLiteral("شماره کارت نامعتبر می‌باشد."),
                             MyIcons::Kind::Warning);
        return;
    }
    // A single character is refused like an empty name; two are enough.
    if (holder.size() < 2) {
        Common::showSnackBar(QStringLiteral("نام دارنده حساب الزامی می‌باشد."),
                             MyIcons::Kind::Warning);
        return;
    }
    // Further presses are ignored until the reply clears the flag, so a card is not sent twice at
    // once. The input checks come before this, so a bad value is still reported while a request is
    // under way.
    if (m_cardSending)
        return;
    m_cardSending = true;
    QPointer<ActivitySalesCooperation> self(this);
    SalesCooperation::applyCardInfo(card, holder, this, [self, card, holder](const HttpReply &reply) {
        if (!self)
            return;
        self->m_cardSending = false;
        if (reply.isOk() && reply.text() == QLatin1String("ok")) {
            Common::showSnackBar(QStringLiteral("اطلاعات کارت بانکی با موفقیت ثبت شد."), MyIcons::Kind::Check);
            // Mirrors the saved card locally, so that the next openCardDialog() shows the new
            // values and the state text for 1.
            self->m_info.cardNumber = card;
            self->m_info.cardHolder = holder;
            self->m_info.cardState = 1;
            return;
        }
        if (reply.isOk() && reply.text() != QLatin1String("error"))
            return;
        Common::showSnackBar(
            QStringLiteral("ثبت اطلاعات حساب بانکی با خطا مواجه شد. لطفا چند لحظه صبر کنید و دوباره اقدام کنید."),
            MyIcons::Kind::Warning);
    });
}

// Asks for the whole balance; there is no amount to choose. checkPayout() decides from m_info and
// the sign-in state, and a refusal brings its own text.
void ActivitySalesCooperation::requestPayout()
{
    const auto check = SalesCooperation::checkPayout(m_info, Login::isLogIn());
    if (check.step == SalesCooperation::PayoutStep::Refuse) {
        Common::showSnackBar(check.refusal, MyIcons::Kind::Warning);
        return;
    }
    // A step other than Refuse and Send ends here without a message.
    if (check.step != SalesCooperation::PayoutStep::Send)
        return;
    Common::wait(this, QStringLiteral("درحال ارسال اطلاعات"), false);
    // The callback uses nothing of the page, so it captures nothing and needs no guard. The wait
    // is dismissed before the outcome is looked at, so success and failure both clear it.
    SalesCooperation::requestPayout(m_info.balance, this, [](const HttpReply &reply) {
        Common::dismissWait();
        if (reply.isOk() && reply.text() == QLatin1String("ok")) {
            MyPopup::message(QStringLiteral("ثبت درخواست برداشت"),
                             {.desc = QStringLiteral("درخواست شما برای تسویه حساب با موفقیت ثبت شد.")});
            return;
        }
        Common::showSnackBar(QStringLiteral("ثبت درخواست برداشت با خطا مواجه شد. لطفا دوباره تلاش کنید."),
                             MyIcons::Kind::Warning);
    });
}
