/*
 * Lets the user change a whole number by arrows, wheel, keys or typing and reports the result to a
 * callback. Arrow, key and wheel steps go through increase or decrease, where m_range decides
 * whether there is a next value, and then through changed, which updates the text and calls back;
 * typing has its own path in onTyped. An event filter takes the left press and release of the
 * arrows, and the flags it shares with the timers tell a tap, a hold and an abandoned press apart.
 */
#include "ui/MyNumberPicker.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"

#include <QApplication>
#include <QBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace {
constexpr int longPressMs = 400; // a hold this long is a long press, not a tap
constexpr int repeatPauseMs = 200; // then a pause before the repetition
constexpr int repeatEveryMs = 100;
// How far, in pixels, the pointer may drift from the press before the hold is given up.
constexpr int cancelDistance = 20;

QToolButton *arrow(QWidget *parent, bool up)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(MyIcons::icon(up ? MyIcons::Kind::ExpandLess : MyIcons::Kind::ExpandMore, MyColors::text_black(), 30));
    b->setIconSize(QSize(30, 30));
    b->setToolTip(QString());
    // A click must not put the focus on the arrow; the event filter gives it to the picker
    // instead.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

// The starting value is shown as given, without a check against the range.
MyNumberPicker::MyNumberPicker(int value, int max, int min, std::function<void(int)> onChange, const Options &options,
                               QWidget *parent)
    : QWidget(parent), m_value(value), m_range{min, max, options.step}, m_onChange(std::move(onChange)), m_opt(options)
{
    // Right to left puts the up arrow at the right end of a horizontal picker.
    auto *box = new QBoxLayout(m_opt.isHorizontal ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom, this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_up = arrow(this, true);
    m_down = arrow(this, false);
    box->addWidget(m_up, 0, Qt::AlignCenter);
    if (m_opt.typeable) {
        m_field = new QLineEdit(this);
        m_field->setFixedWidth(50);
        m_field->setAlignment(Qt::AlignCenter);
        m_field->setLayoutDirection(Qt::LeftToRight);
        // The pattern also accepts empty text, so the field can be cleared while typing; a minus
        // sign cannot be entered.
        m_field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_field));
        m_field->setInputMethodHints(Qt::ImhDigitsOnly);
        m_field->installEventFilter(this);
        connect(m_field, &QLineEdit::textEdited, this, &MyNumberPicker::onTyped);
        box->addWidget(m_field, 0, Qt::AlignCenter);
    } else {
        m_label = new QLabel(this);
        QFont f = m_label->font();
        f.setBold(true);
        f.setPointSize(18);
        m_label->setFont(f);
        m_label->setAlignment(Qt::AlignCenter);
        box->addWidget(m_label, 0, Qt::AlignCenter);
    }
    if (!m_opt.hint.isEmpty()) {
        auto *hint = new QLabel(m_opt.hint, this);
        QFont f = hint->font();
        f.setPointSize(10);
        hint->setFont(f);
        hint->setAlignment(Qt::AlignCenter);
        box->addWidget(hint, 0, Qt::AlignCenter);
    }
    box->addWidget(m_down, 0, Qt::AlignCenter);

    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_repeat = new QTimer(this);
    m_repeat->setInterval(repeatEveryMs);
    connect(m_delay, &QTimer::timeout, this, [this] {
        if (!m_repeatCancelled)
            m_repeat->start();
    });
    connect(m_repeat, &QTimer::timeout, this, [this] {
        if (m_repeatCancelled)
            return;
        m_repeatUp ? increase() : decrease();
    });
    for (QToolButton *b : {m_up, m_down})
        b->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the picker goes on to the field, so the user can type at once.
    if (m_field)
        setFocusProxy(m_field);
    refreshText();
}

MyNumberPicker::~MyNumberPicker() { cancelIncrease(); }

QString MyNumberPicker::getStringByStyle() const { return KitRules::twoDigits(m_value, m_opt.always2Digit); }

QString MyNumberPicker::shownText() const { return m_field ? m_field->text() : m_label->text(); }

void MyNumberPicker::refreshText()
{
    m_settingText = true;
    if (m_field)
        m_field->setText(getStringByStyle());
    else
        m_label->setText(getStringByStyle());
    m_settingText = false;
}

void MyNumberPicker::setValue(int value)
{
    m_value = value;
    refreshText();
}

// Leaves the present value and text alone, even when the value lies above the new maximum.
void MyNumberPicker::setMax(int max) { m_range.max = max; }

// The text is updated before the callback, so a setValue made by the owner inside it has the last
// word.
void MyNumberPicker::changed()
{
    refreshText();
    if (m_onChange)
        m_onChange(m_value);
}

void MyNumberPicker::increase()
{
    // At the end of the range no value comes back, and then nothing is redrawn or reported.
    if (const auto v = m_range.increased(m_value)) {
        m_value = *v;
        changed();
    }
}

void MyNumberPicker::decrease()
{
    if (const auto v = m_range.decreased(m_value)) {
        m_value = *v;
        changed();
    }
}

void MyNumberPicker::cancelIncrease()
{
    if (m_delay)
        m_delay->stop();
    if (m_repeat)
        m_repeat->stop();
    // The flag is needed besides stopping the timers: the single shot that recognises a long press
    // cannot be stopped and checks it when it fires.
    m_repeatCancelled = true;
}

// Does not call refreshText, so a two-digit style does not rewrite the text under the user's
// hands. The text is replaced, by the maximum, only when the range asks for it; the value is
// reported either way.
void MyNumberPicker::onTyped(const QString &text)
{
    if (m_settingText)
        return;
    const KitRules::NumberRange::Typed t = m_range.typed(text);
    m_value = t.value;
    if (t.replaceText) {
        m_settingText = true;
        m_field->setText(QString::number(m_range.max));
        m_field->setCursorPosition(m_field->text().size());
        m_settingText = false;
    }
    if (m_onChange)
        m_onChange(m_value);
}

bool MyNumberPicker::hasFocusWithin() const
{
    const QWidget *f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f));
}

void MyNumberPicker::wheelEvent(QWheelEvent *event)
{
    // A wheel turned on the way down a page scrolls the page; only the field being edited
    // takes it.
    if (!hasFocusWithin()) {
        // An ignored wheel event goes on to the parent widget, which can then scroll.
        event->ignore();
        return;
    }
    // One event makes one step, whatever the size of its delta; a purely horizontal turn is
    // accepted without a change.
    const int dy = event->angleDelta().y();
    // Qt's positive delta is away from the user.
    if (dy < 0)
        decrease();
    else if (dy > 0)
        increase();
    event->accept();
}

bool MyNumberPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up) {
            increase();
            // Returning true keeps the key from the field; other keys return false and reach it as
            // usual.
            return true;
        }
        if (key == Qt::Key_Down) {
            decrease();
            return true;
        }
        return false;
    }
    if (watched != m_up && watched != m_down)
        return QWidget::eventFilter(watched, event);
    const bool up = watched == m_up;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            break;
        setFocus(Qt::MouseFocusReason);
        m_repeatUp = up;
        m_pressAt = me->globalPosition().toPoint();
        m_repeatCancelled = false;
        m_repeated = false;
        // The delay is 400 + 200 = 600 ms and the repeat timer adds its own 100, so the first
        // repeated step comes 700 ms after the press.
        m_delay->start(longPressMs + repeatPauseMs);
        // The long press is recognised when the pause starts; from then on the release is no tap.
        const quint64 press = ++m_pressCount;
        // The number ties the shot to its press. If press 1 ends at 100 ms and press 2 starts on
        // the other arrow at 300, the shot of press 1 fires at 400, finds the count at 2 and does
        // nothing.
        QTimer::singleShot(longPressMs, this, [this, press] {
            if (press == m_pressCount && !m_repeatCancelled)
                m_repeated = true;
        });
        return true;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // The distance is a straight line: 12 across and 16 down make exactly 20 and still count
        // as holding. Beyond that the press is cancelled, and its release is no tap either.
        if (!m_repeatCancelled && QLineF(me->globalPosition().toPoint(), m_pressAt).length() > cancelDistance)
            cancelIncrease();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            break;
        // Must be read before cancelIncrease, which sets the cancelled flag. A release at 300 ms
        // is a tap and makes one step; at 500 ms it makes none; at 950 ms the repetition has
        // already made three, at 700, 800 and 900.
        const bool wasTap = !m_repeated && !m_repeatCancelled;
        cancelIncrease();
        if (wasTap)
            up ? increase() : decrease();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
