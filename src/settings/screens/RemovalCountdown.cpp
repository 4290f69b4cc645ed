/*
 * Delays an action behind a visible countdown. start builds the dialog and the timer calls tick,
 * which lowers the number, closes the dialog at 0 and runs the action one tick later. Cancelling,
 * Esc or the loss of the dialog leads to stop, after which tick does nothing. m_closedItself
 * separates a dialog closed from here from one closed elsewhere, because both raise the same
 * dismissal callback.
 */
#include "settings/screens/RemovalCountdown.h"

#include "core/MyColors.h"
#include "core/Test.h"
#include "ui/Boxes.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Shared by all countdowns and read in start, so it has to be set before a countdown starts.
bool s_countdownManualClock = false;
} // namespace

RemovalCountdown::RemovalCountdown(const QString &pattern, bool boldRedCount, std::function<void()> action,
                                   QObject *parent)
    : QObject(parent), m_pattern(pattern), m_boldRedCount(boldRedCount), m_action(std::move(action))
{
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &RemovalCountdown::tick);
}

RemovalCountdown::~RemovalCountdown()
{
    m_running = false;
    closeDialog();
}

void RemovalCountdown::setManualClock(bool manual) { s_countdownManualClock = manual; }

// Builds the sentence as one string with the current count, with markup around the number when it
// is bold and red; the dialog draws its own pieces instead.
QString RemovalCountdown::text() const
{
    const QString n = QString::number(m_count);
    QString t = m_pattern;
    return t.replace(QStringLiteral("٪"), m_boldRedCount ? Test::red(Test::bold(n)) : n);
}

void RemovalCountdown::start()
{
    // Both are tested because the dialog is already gone between 0 and the final tick, while the
    // countdown is still running.
    if (m_running || m_dialog)
        return;
    m_count = startCount;
    m_running = true;
    const QColor ink = MyColors::textOn(MyColors::color_primary_dark());
    auto [body, v] = Boxes::namedColumn(QStringLiteral("removalCountdown"), {4, 4, 4, 4}, 14);
    // The sentence in three pieces, so that the count takes a red that reads on the dark panel.
    const int at = m_pattern.indexOf(QStringLiteral("٪"));
    const auto piece = [&](const QString &t, bool red) {
        MyText::Options o;
        o.size = 15;
        o.bold = true;
        o.color = red ? MyColors::legibleOn(MyColors::red(), MyColors::color_primary_dark()) : ink;
        return new MyText(t, o);
    };
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    line->addStretch(1);
    // The text before the sign, the count and the text after it become separate labels, so tick
    // only has to rewrite the middle one.
    line->addWidget(piece(m_pattern.left(at), false));
    m_text = piece(QString::number(m_count), m_boldRedCount);
    m_text->setObjectName(QStringLiteral("countdownCount"));
    line->addWidget(m_text);
    line->addWidget(piece(m_pattern.mid(at + 1), false));
    line->addStretch(1);
    v->addLayout(line);
    // The callbacks below may outlive this object, so they hold a guarded pointer.
    QPointer<RemovalCountdown> self(this);
    auto *cancelButton = new MyBtn(
        [self] {
            if (self)
                self->cancel();
        },
        QStringLiteral("لغو"), MyBtn::Options{.icon = MyIcons::Kind::Close, .type = 1});
    cancelButton->setObjectName(QStringLiteral("countdownCancel"));
    v->addWidget(cancelButton);
    m_dialog = MyPopup::panel(QString(), body, 320, false, MyIcons::Kind::Warning);
    m_dialogObject = m_dialog.data();
    // Esc cancels although a click outside does not close the dialog.
    m_dialog->installEventFilter(this);
    // Closed or gone other than by the countdown itself: nothing runs.
    const auto closedElsewhere = [self] {
        if (self && !self->m_closedItself)
            self->stop();
    };
    m_dialog->setOnDismiss(closedElsewhere);
    // Covers a dialog that is destroyed without having been dismissed.
    connect(m_dialog, &QObject::destroyed, this, closedElsewhere);
    if (!s_countdownManualClock)
        m_timer->start();
}

// With a start of 10, ticks 1 to 9 show 9 down to 1, tick 10 reaches 0 and closes the dialog, and
// tick 11 runs the action. The timer therefore keeps going after the dialog has closed.
void RemovalCountdown::tick()
{
    if (!m_running)
        return;
    if (m_count > 0) {
        --m_count;
        if (m_text)
            m_text->setText(QString::number(m_count));
        if (m_count == 0)
            closeDialog();
        return;
    }
    // The tick after the count reached 0.
    stop();
    // Moved into a local first, and no member is used after the call, so the action may delete
    // this object.
    if (auto action = std::move(m_action))
        action();
}

void RemovalCountdown::cancel()
{
    stop();
    closeDialog();
}

void RemovalCountdown::stop()
{
    m_running = false;
    m_timer->stop();
}

void RemovalCountdown::closeDialog()
{
    if (!m_dialog)
        return;
    // Set before dismiss, so that the dismissal callback does not take this for an outside close
    // and stop the countdown before its last tick.
    m_closedItself = true;
    m_dialog->removeEventFilter(this);
    m_dialog->dismiss();
    m_dialog = nullptr;
    m_dialogObject = nullptr;
}

bool RemovalCountdown::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as plain objects: the filter also sees the dialog's last events while it is
    // being destroyed, when it is no longer a MyPopupDialog.
    if (event->type() == QEvent::KeyPress && watched == m_dialogObject
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        cancel();
        // Esc is consumed here and does not reach the dialog's own key handling.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
