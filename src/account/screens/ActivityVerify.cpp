/*
 * Confirms a mobile number with a code. getMobileNumAddCode() asks the server, which answers with
 * the number and the seconds to wait; startTimer() counts these down, and redraw() shows either
 * the countdown or the resend button. A completed code goes to sendCodeToServer(), whose outcome
 * closes the page or leaves it open for another try. m_remaining and m_asking steer the resend
 * part, and m_views swaps in a retry view when the answer about the number cannot be used.
 */
#include "account/screens/ActivityVerify.h"

#include "account/MobileVerification.h"
#include "core/ConnectionErrors.h"
#include "core/MyColors.h"
#include "ui/AssetPicture.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PinCodeField.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("تایید شماره موبایل");

MyText *centred(const QString &text, bool bold = false, double size = 14)
{
    MyText::Options o;
    o.align = Qt::AlignCenter;
    o.bold = bold;
    o.size = size;
    o.color = MyColors::text_black();
    return new MyText(text, o);
}
} // namespace

// Called after the page has been told to close, so it relies on nothing of the page.
void ActivityVerify::mobileNumberIncorrect()
{
    MyPopup::message(QStringLiteral("خطا"),
                     {.desc = QStringLiteral("شماره موبایل وارد شده معتبر نیست.\nفرمت صحیح: 09123456789")});
}

ActivityVerify::ActivityVerify(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ActivityVerify"));
    setLayoutDirection(Qt::RightToLeft);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    // One tick a second. From 2 the ticks give 1 and 0, and the third finds 0 and stops the timer;
    // the resend button is back at the second already, since redraw() looks at m_remaining and not
    // at the timer.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_remaining != 0)
            --m_remaining;
        else
            m_timer->stop();
        redraw();
    });

    m_views.stack = new QStackedLayout(this);
    m_views.page = new QWidget;
    auto *outer = Boxes::column(m_views.page, {0, 0, 0, 0});
    MyAppBar::Options bar;
    bar.type = 1;
    bar.desc = kTitle;
    bar.onClose = [this] { leave(); };
    outer->addWidget(new MyAppBar(bar));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll, 1);
    auto *content = new QWidget;
    auto *col = Boxes::column(content, {20, 20, 20, 20}, 14);

    // The envelope is white: it sits on a disc of the primary colour in both themes.
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("verifyPicture"));
    picture->setPixmap(AssetPicture::toHeight(QStringLiteral("assets/images/sms.png"), 70));
    picture->setAlignment(Qt::AlignCenter);
    picture->setFixedSize(130, 130);
    // A radius of half the 130 pixel side makes the square label a circle.
    picture->setStyleSheet(
        QStringLiteral("#verifyPicture{background:%1;border-radius:65px;}").arg(MyColors::color_primary().name()));
    col->addWidget(picture, 0, Qt::AlignHCenter);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("verifyNumberCard"));
    card->setStyleSheet(
        QStringLiteral("#verifyNumberCard{background:%1;border-radius:10px;}").arg(MyColors::bg_white().name()));
    auto *cardRow = new QVBoxLayout(card);
    m_number = centred(QString());
    m_number->setObjectName(QStringLiteral("verifyNumber"));
    cardRow->addWidget(m_number);
    col->addWidget(card);
    col->addWidget(centred(QStringLiteral("لطفا کد دریافتی را در بخش زیر وارد کنید.")));

    m_code = new PinCodeField(6, false);
    m_code->setObjectName(QStringLiteral("verifyCode"));
    m_code->setMaximumWidth(400);
    col->addWidget(m_code, 0, Qt::AlignHCenter);
    // There is no submit button: filling the field sends the code.
    connect(m_code, &PinCodeField::completed, this, [this] { sendCodeToServer(); });

    m_countdownBox = new QWidget;
    auto *cd = Boxes::column(m_countdownBox, {0, 0, 0, 0});
    cd->addWidget(centred(QStringLiteral("ارسال دوباره کد بعد از ")));
    m_countdown = centred(QString(), true);
    m_countdown->setObjectName(QStringLiteral("verifyCountdown"));
    cd->addWidget(m_countdown);
    col->addWidget(m_countdownBox);
    m_resend = new MyBtn([this] { getMobileNumAddCode(); }, QStringLiteral("ارسال دوباره"), {.type = 2});
    m_resend->setObjectName(QStringLiteral("verifyResend"));
    col->addWidget(m_resend, 0, Qt::AlignHCenter);
    col->addStretch(1);
    scroll->setWidget(content);
    m_views.stack->addWidget(m_views.page);

    // Comes last because redraw() writes to the labels and the button made above, and the request
    // calls redraw() at once.
    redraw();
    getMobileNumAddCode();
}

// Stops the timer before closing, so that no tick redraws a page on its way out.
void ActivityVerify::leave()
{
    m_timer->stop();
    Common::closePage(this);
}

// Derives the visible parts from m_remaining and m_asking. At 45 the countdown shows; at 0 the
// resend button does, unless a request is running, when both are hidden.
void ActivityVerify::redraw()
{
    m_number->setText(QStringLiteral("تایید شماره موبایل برای:  ") + QStringLiteral("<bold>") + m_mobile
                      + QStringLiteral("<//bold>"));
    m_countdownBox->setVisible(m_remaining >= 1);
    m_countdown->setText(MobileVerification::countdownText(m_remaining));
    // Not while the number is being asked for: the first answer decides what comes.
    m_resend->setVisible(m_remaining == 0 && !m_asking);
}

void ActivityVerify::startTimer() { m_timer->start(); }

// The guard keeps a second retry view from being put over the first. Its button closes the view
// before asking again, as another failure can lead straight back here.
void ActivityVerify::showRetry()
{
    if (m_views.retry)
        return;
    m_views.show(Common::tryAgain(
                     QStringLiteral("خطا در دریافت اطلاعات"),
                     [this] {
                         m_views.close();
                         getMobileNumAddCode();
                     },
                     MyIcons::Kind::Warning, kTitle, [this] { leave(); }),
                 QStringLiteral("verifyRetry"));
}

// Serves the first request, the resend button and the retry view alike. m_asking is set before
// redraw(), which then hides the resend button so that it cannot be pressed again meanwhile.
void ActivityVerify::getMobileNumAddCode()
{
    m_asking = true;
    redraw();
    QPointer<ActivityVerify> self(this);
    MobileVerification::getMobileNumAddCode(this, [self](const HttpReply &reply) {
        if (!self)
            return;
        self->m_asking = false;
        if (reply.statusCode != 200) {
            self->leave();
            Common::handel_connection_error(reply);
            return;
        }
        const auto r = MobileVerification::NumberReply::parse(reply.body);
        using Kind = MobileVerification::NumberReply::Kind;
        // Returns before m_mobile is set, so an unusable answer does not overwrite a number
        // received earlier.
        if (r.kind == Kind::Unusable) {
            self->redraw();
            self->showRetry();
            return;
        }
        self->m_mobile = r.mobile;
        if (r.kind == Kind::Confirmed) {
            self->leave();
            MyPopup::message(QStringLiteral("خطا"), {.desc = QStringLiteral("شماره موبایل تایید شده است.")});
            return;
        }
        if (r.kind == Kind::Incorrect) {
            self->leave();
            mobileNumberIncorrect();
            return;
        }
        // Negative values become 0, so -5 offers the resend button at once. Left as it is, a
        // negative number would never meet the timer's test for 0 and would go on counting down.
        self->m_remaining = qMax<qint64>(r.remaining, 0);
        if (!r.message.isEmpty())
            MyPopup::message(QStringLiteral("توجه"), {.desc = r.message});
        self->startTimer();
        self->redraw();
        self->m_code->focusEntry();
    });
}

void ActivityVerify::sendCodeToServer()
{
    const QString code = m_code->text();
    Common::wait(this, QStringLiteral("درحال ارسال اطلاعات"), false);
    QPointer<ActivityVerify> self(this);
    MobileVerification::checkCode(m_mobile, code, this, [self](const HttpReply &reply) {
        // Done before the page is checked, so the wait goes away even if the page has.
        Common::dismissWait();
        if (!self)
            return;
        if (reply.statusCode != 200) {
            self->leave();
            Common::handel_connection_error(reply);
            return;
        }
        const auto r = MobileVerification::CheckReply::parse(reply.body);
        if (r.errorBody) {
            MyPopup::message(QStringLiteral("خطا"), {.desc = QStringLiteral("خطا")});
            self->redraw();
            return;
        }
        if (r.result == QLatin1String("successful")) {
            self->leave();
            MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("با موفقیت ثبت شد.")});
            return;
        }
        // Only error empties the field for a new code; other results that get this far leave the
        // typed one. Both then show the server's message, or a general error text when it is
        // empty.
        if (r.result == QLatin1String("error")) {
            self->m_code->clear();
            self->m_code->focusEntry();
        }
        MyPopup::message(QStringLiteral("توجه"), {.desc = r.message.isEmpty() ? QStringLiteral("خطا") : r.message});
        self->redraw();
    });
}
