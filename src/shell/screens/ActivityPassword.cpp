/*
 * Shows a centred column with a picture, a title and a four-digit field, and compares each full
 * entry with IntroPassword::current(). Callers come in through requestPass, which runs their
 * routine at once when no password is set and otherwise hands it to a new page that keeps it in
 * m_onSuccess. The field's completed signal leads to checkEntry, which either closes the page and
 * then runs the routine, or clears and shakes the field. Cancelling goes through the same leave()
 * but drops the routine.
 */
#include "shell/screens/ActivityPassword.h"

#include "core/Common.h"
#include "core/IntroPassword.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "ui/AssetPicture.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

ActivityPassword::ActivityPassword(std::function<void()> onSuccess, bool cancelable, QWidget *parent)
    : QWidget(parent), m_onSuccess(std::move(onSuccess))
{
    setObjectName(QStringLiteral("activityPassword"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::bg_gray());
    setPalette(pal);

    auto *outer = Boxes::column(this, {0, 0, 0, 0});
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    outer->addWidget(scroll);

    auto *content = new QWidget(scroll);
    auto *centring = new QHBoxLayout(content);
    auto *column = new QWidget(content);
    // The column takes at most 330 pixels; in a wider window the stretches on both sides share
    // what is left.
    column->setMaximumWidth(330);
    centring->addStretch();
    centring->addWidget(column);
    centring->addStretch();
    scroll->setWidget(content);

    auto *v = new QVBoxLayout(column);
    v->addStretch();
    auto *picture = new QLabel(column);
    picture->setObjectName(QStringLiteral("passwordPicture"));
    picture->setPixmap(AssetPicture::toHeight(QStringLiteral("assets/images/no_permission.png"), 180));
    picture->setAlignment(Qt::AlignCenter);
    v->addWidget(picture);
    v->addSpacing(30);
    MyText::Options to;
    to.bold = true;
    to.size = 16;
    to.align = Qt::AlignCenter;
    auto *title = new MyText(QStringLiteral("لطفا رمز ورود را وارد کنید"), to, column);
    title->setObjectName(QStringLiteral("passwordTitle"));
    v->addWidget(title);
    v->addSpacing(30);

    // The length given here and the minimum in checkEntry must stay the same number.
    m_code = new PinCodeField(4, true, column);
    m_code->setObjectName(QStringLiteral("passwordCode"));
    auto *fieldRow = Boxes::row(nullptr, {30, 0, 30, 0});
    fieldRow->addWidget(m_code);
    v->addLayout(fieldRow);
    connect(m_code, &PinCodeField::completed, this, &ActivityPassword::checkEntry);

    // Without this button m_cancel stays null, and so does what cancelButton() returns.
    if (cancelable) {
        v->addSpacing(8);
        m_cancel =
            new MyBtn([this] { leave(); }, QStringLiteral("لغو"),
                      MyBtn::Options{.icon = MyIcons::Kind::Close, .text_color = MyColors::red(), .type = 4}, column);
        m_cancel->setObjectName(QStringLiteral("passwordCancel"));
        v->addWidget(m_cancel, 0, Qt::AlignHCenter);
    }
    v->addStretch();

    // Focus waits for the event loop, as the page is not on screen yet while it is being
    // constructed. With m_code as the context, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, m_code, [code = m_code] { code->focusEntry(); });
}

void ActivityPassword::requestPass(std::function<void()> routine)
{
    if (IntroPassword::current().isEmpty()) {
        if (routine)
            routine();
        return;
    }
    Common::openActivity(new ActivityPassword(std::move(routine), true));
}

void ActivityPassword::installRequestHook()
{
    ScreenHooks::set(QStringLiteral("ActivityPassword.requestPass"),
                     [](const ScreenHooks::Args &args, std::function<void()>) {
                         // The arguments are copied into the routine, because this handler returns
                         // long before the password is typed.
                         requestPass([args] { ScreenHooks::giveResult(args, true); });
                     });
}

void ActivityPassword::checkEntry(const QString &text)
{
    if (text.size() < 4)
        return;
    if (text == IntroPassword::current()) {
        // Held in a local, the routine no longer depends on this object once leave() has closed
        // the page.
        auto success = m_onSuccess;
        leave();
        if (success)
            success();
        return;
    }
    m_code->clear();
    m_code->focusEntry();
    auto *shake = new QPropertyAnimation(m_code, "pos", m_code);
    // The field swings around its resting place and ends exactly there: from x = 30 it passes 38,
    // 22 and 34 and is back at 30 after 300 ms.
    const QPoint at = m_code->pos();
    shake->setDuration(300);
    shake->setKeyValueAt(0, at);
    shake->setKeyValueAt(0.25, at + QPoint(8, 0));
    shake->setKeyValueAt(0.5, at - QPoint(8, 0));
    shake->setKeyValueAt(0.75, at + QPoint(4, 0));
    shake->setKeyValueAt(1, at);
    shake->start(QAbstractAnimation::DeleteWhenStopped);
}

void ActivityPassword::leave()
{
    // The navigator's last remaining page is not closed, so with a count of 1 a correct entry only
    // runs the routine.
    if (PageNavigator *nav = Common::navigator(); nav && nav->count() > 1)
        nav->close(this);
}
