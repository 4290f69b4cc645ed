/*
 * Draws a calculator and passes its input on, while the arithmetic itself stays in
 * CalculatorState. Clicks on the keys and presses on the real keyboard both end in that one state
 * object, which answers through signals that refresh the operation line and the display.
 * Submitting asks the state for the final text, writes it into the bound controller and then runs
 * the callback.
 */
#include "tools/screens/Calculator.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "tools/CalculatorState.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/MyBtn.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kLineHeight = 28;
constexpr int kDisplayHeight = 56;
// Five rows at the 60 pixel minimum set in buildKeypad make exactly 300, so a change to the number
// of rows or their minimum has to change this too.
constexpr int kPadHeight = 300; // rows 1 to 5
constexpr int kGap = 8;
constexpr int kLastRowHeight = 40;

// One key of the keypad: flat, in the dialog's own colour, its name in white at size 20;
// "C" in red, and icons for "-", "x" and "DEL".
class KeyboardButton : public QToolButton
{
public:
    // The name does several jobs: it is the caption or picks the icon, it is the tooltip and the
    // end of the object name, and it is the very string handed to `pressed`. Changing a name
    // therefore changes what CalculatorState::press receives.
    KeyboardButton(const QString &name, std::function<void(const QString &)> pressed)
    {
        setObjectName(QStringLiteral("key_") + name);
        // A click must not take the focus from the Calculator, or its keyPressEvent would stop
        // receiving the keyboard.
        setFocusPolicy(Qt::NoFocus);
        setAutoRaise(true);
        // A tool button keeps to its size hint by default; expanding both ways makes it fill its
        // grid cell.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setCursor(Qt::PointingHandCursor);
        const QColor white = MyColors::text_always_white();
        // The keys lie on the dark primary colour in both themes.
        QColor face = name == u"C" ? MyColors::legibleOn(MyColors::red(), MyColors::color_primary_dark()) : white;
        if (name == u"-")
            setIcon(MyIcons::icon(MyIcons::Kind::Minus, white, 20));
        else if (name == u"x")
            setIcon(MyIcons::icon(MyIcons::Kind::Close, white, 20));
        else if (name == u"DEL")
            setIcon(MyIcons::icon(MyIcons::Kind::Backspace, white, 20));
        else
            setText(name);
        setIconSize(QSize(20, 20));
        setToolTip(name);
        setFont(AppFonts::pixelFont(20));
        const QColor bg = MyColors::color_primary_dark();
        setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; }"
                                     "QToolButton:hover { background: %3; }"
                                     "QToolButton:pressed { background: %4; }")
                          .arg(bg.name(), face.name(), bg.lighter(125).name(), bg.lighter(150).name()));
        // Both captures are copies, so the key does not depend on the constructor's arguments
        // after it returns.
        connect(this, &QToolButton::clicked, this, [name, pressed] { pressed(name); });
    }
};

} // namespace

// `bound` may be null: the calculation then starts from an empty text and submit skips the write.
// It is kept in a QPointer, which turns null by itself if the controller is destroyed while the
// calculator is open.
Calculator::Calculator(TextController *bound, std::function<void()> submitAction, QWidget *parent)
    : QWidget(parent), boundController(bound), onSubmit(std::move(submitAction))
{
    setObjectName(QStringLiteral("Calculator"));
    // The keypad reads left to right like any calculator, whatever the screen around it does.
    setLayoutDirection(Qt::LeftToRight);
    setFocusPolicy(Qt::StrongFocus);
    // The field's text is read once, here, so later changes to the field do not reach the
    // calculation. The state has to exist before the connections and the first showDisplay below,
    // which use it.
    m_state = new CalculatorState(bound ? bound->text() : QString(), G::minDecimal(), this);

    auto *column = Boxes::column(this, {0, 0, 0, 0}, 4);

    const QColor white = MyColors::text_always_white();
    m_operation = new QLabel;
    m_operation->setObjectName(QStringLiteral("calculatorOperation"));
    m_operation->setFont(AppFonts::pixelFont(20));
    // AlignAbsolute keeps the text at the physical right; without it Qt mirrors AlignRight in a
    // right-to-left layout.
    m_operation->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_operation->setFixedHeight(kLineHeight);
    m_operation->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(white.name()));
    column->addWidget(m_operation);

    m_display = new QLineEdit;
    m_display->setObjectName(QStringLiteral("calculatorDisplay"));
    // Typing does not edit this field directly: keys go through keyPressEvent to the state, and
    // showDisplay copies the result back.
    m_display->setReadOnly(true);
    m_display->setFocusPolicy(Qt::NoFocus);
    m_display->setFrame(false);
    m_display->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_display->setFont(AppFonts::pixelFont(40, QFont::DemiBold));
    m_display->setFixedHeight(kDisplayHeight);
    // This zero is only drawn while the text is empty. It is not part of the text, and submit
    // takes its value from the state, not from here.
    m_display->setPlaceholderText(QStringLiteral("0"));
    m_display->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: transparent; border: none; }").arg(white.name()));
    QPalette pal = m_display->palette();
    pal.setColor(QPalette::PlaceholderText, MyColors::legibleOn(MyColors::hint(), MyColors::color_primary_dark()));
    m_display->setPalette(pal);
    // Taps on the display do nothing: it never takes the mouse from the dialog.
    m_display->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_display);

    column->addWidget(buildKeypad());
    // A fixed height, so the dialog sizes itself to the whole keypad and never scrolls.
    setFixedHeight(kLineHeight + kDisplayHeight + kPadHeight + kGap + kLastRowHeight + 2 * column->spacing());

    // The state already held its starting text before this connection was made, so showDisplay is
    // called once by hand below. The operation line gets no such call and stays blank until the
    // first developingOperationChanged.
    connect(m_state->display(), &TextController::textChanged, this, &Calculator::showDisplay);
    connect(m_state, &CalculatorState::developingOperationChanged, m_operation, &QLabel::setText);
    showDisplay();
}

Calculator::~Calculator() = default;

QWidget *Calculator::buildKeypad()
{
    auto *pad = new QWidget;
    auto *grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Each key holds a copy of this lambda, and m_state is looked up at the click.
    const auto pressed = [this](const QString &key) { m_state->press(key); };
    // Each row has four names, matching the four stretched columns below.
    const QList<QStringList> rows{
        {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("DEL")},
        {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("x")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("-")},
        {QStringLiteral("0"), QStringLiteral("00"), QStringLiteral("000"), QStringLiteral("+")},
        {QStringLiteral("C"), QStringLiteral("%"), QStringLiteral("."), QStringLiteral("/")},
    };
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            grid->addWidget(new KeyboardButton(rows[r][c], pressed), r, c);
        grid->setRowMinimumHeight(r, 60);
        grid->setRowStretch(r, 1);
    }
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    pad->setFixedHeight(kPadHeight);

    // The pad and the last row share one block with kGap between them, which is why the fixed
    // height in the constructor adds kGap separately from the two column spacings.
    auto *block = new QWidget;
    auto *col = Boxes::column(block, {0, 0, 0, 0}, kGap);
    col->addWidget(pad);
    auto *last = new QHBoxLayout;
    last->setSpacing(8);
    // This key is outside the grid and takes the width that the 150 pixel submit button leaves.
    auto *eq = new KeyboardButton(QStringLiteral("="), pressed);
    eq->setFixedHeight(kLastRowHeight);
    last->addWidget(eq, 1);
    auto *submitBtn = new MyBtn([this] { submit(); }, QStringLiteral("ثبت"), MyBtnOptions{.type = 3});
    submitBtn->setObjectName(QStringLiteral("calculatorSubmit"));
    QFont bold = submitBtn->font();
    bold.setBold(true);
    submitBtn->setFont(bold);
    submitBtn->setFocusPolicy(Qt::NoFocus);
    submitBtn->setFixedSize(150, kLastRowHeight);
    last->addWidget(submitBtn);
    col->addLayout(last);
    return block;
}

void Calculator::showDisplay()
{
    // Read from the holder: the display's own regrouping may already have replaced the text
    // that the change carried.
    m_display->setText(m_state->displayText());
    // With the cursor at the end, a number too long for the field shows its last digits.
    m_display->setCursorPosition(int(m_display->text().size()));
}

// The order matters: the state finishes first, the field is written next, and the callback comes
// last because it may close the dialog around this widget. Nothing here touches a member after it.
// The callback runs even when there is no controller to write to.
void Calculator::submit()
{
    const QString text = m_state->submit();
    if (boundController)
        boundController->setText(text);
    if (onSubmit)
        onSubmit();
}

void Calculator::keyPressEvent(QKeyEvent *event)
{
    // True means the state used the key; accepting the event keeps it from also reaching the
    // parent.
    if (m_state->handelKeyBoardPress(*event)) {
        event->accept();
        return;
    }
    // Esc and the rest go on to the dialog.
    event->ignore();
}

void Calculator::showEvent(QShowEvent *event)
{
    // The zero timer fires once control is back in the event loop, and having `this` as its
    // context cancels it if the widget is destroyed before then.
    QWidget::showEvent(event);
    // After the dialog around it has taken the focus for itself.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::PopupFocusReason); });
}
