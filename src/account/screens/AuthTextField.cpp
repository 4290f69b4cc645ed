/*
 * Keeps a line edit and an optional TextController in step and redraws the field's marks from
 * their state. Typing goes to the controller through textEdited, and controller changes come back
 * through textChanged. Focus events pass through an event filter to updateFocus() and restyle(),
 * which ends in buildSuffix(); text changes and the eye button call buildSuffix() directly. That
 * method derives the visibility of the marks, the echo mode and the label from m_opt,
 * m_obscureText, m_hasFocus and the text.
 */
#include "account/screens/AuthTextField.h"

#include "core/MyColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

AuthTextField::AuthTextField(const Options &options, QWidget *parent) : QFrame(parent), m_opt(options)
{
    setObjectName(QStringLiteral("authField"));
    m_obscureText = m_opt.isPassword;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    m_iconBox = new QLabel;
    m_iconBox->setFixedSize(32, 32);
    m_iconBox->setAlignment(Qt::AlignCenter);
    row->addWidget(m_iconBox);
    auto *textCol = new QVBoxLayout;
    textCol->setSpacing(0);
    m_label = new QLabel(m_opt.label);
    m_label->setObjectName(QStringLiteral("authFieldLabel"));
    textCol->addWidget(m_label);
    m_edit = new QLineEdit;
    m_edit->setObjectName(QStringLiteral("authFieldEdit"));
    m_edit->setFrame(false);
    m_edit->setReadOnly(m_opt.readOnly);
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit{background:transparent;color:%1;}").arg(MyColors::css(MyColors::text_black())));
    if (m_opt.keyboardType == Options::Keyboard::Phone)
        m_edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Or-ed onto the present hints, so a phone field that is also a password keeps its dialable
    // characters.
    if (m_opt.isPassword)
        m_edit->setInputMethodHints(m_edit->inputMethodHints() | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase
                                    | Qt::ImhSensitiveData);
    if (m_opt.controller)
        m_edit->setText(m_opt.controller->text());
    textCol->addWidget(m_edit);
    row->addLayout(textCol, 1);

    m_clear = new QToolButton;
    m_clear->setObjectName(QStringLiteral("authFieldClear"));
    m_clear->setToolTip(QStringLiteral("پاک کردن"));
    m_clear->setIcon(authIcon(AuthIcon::Clear, MyColors::hint(), 16));
    m_clear->setFocusPolicy(Qt::NoFocus); // clicking it never takes the focus from the text
    m_clear->setAutoRaise(true);
    // The controller is cleared explicitly because clearing the edit emits no textEdited; clearing
    // the edit as well covers a field without a controller.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_opt.controller)
            m_opt.controller->clear();
        m_edit->clear();
    });
    row->addWidget(m_clear);
    m_eye = new QToolButton;
    m_eye->setObjectName(QStringLiteral("authFieldEye"));
    m_eye->setFocusPolicy(Qt::NoFocus);
    m_eye->setAutoRaise(true);
    connect(m_eye, &QToolButton::clicked, this, [this] {
        m_obscureText = !m_obscureText;
        buildSuffix();
    });
    row->addWidget(m_eye);
    m_lock = new QLabel;
    m_lock->setObjectName(QStringLiteral("authFieldLock"));
    m_lock->setPixmap(authIcon(AuthIcon::Lock, MyColors::hint(), 16).pixmap(16, 16));
    row->addWidget(m_lock);

    // textEdited fires for the user's typing but not for setText(), so text that came from the
    // controller is not sent back to it.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_opt.controller)
            m_opt.controller->setText(t);
    });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { buildSuffix(); });
    if (m_opt.controller)
        connect(m_opt.controller, &TextController::textChanged, this, [this](const QString &t) {
            // Setting equal text would still move the cursor to the end, which would disturb
            // typing in the middle.
            if (m_edit->text() != t)
                m_edit->setText(t);
        });
    // Without onSubmitted, Enter works like Tab and moves to the next widget in the focus chain.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_opt.onSubmitted)
            m_opt.onSubmitted();
        else
            m_edit->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    });
    m_edit->installEventFilter(this);
    buildSuffix();
    restyle();
}

void AuthTextField::setIsPassword(bool isPassword)
{
    if (isPassword == m_opt.isPassword)
        return;
    m_opt.isPassword = isPassword;
    m_obscureText = isPassword;
    buildSuffix();
}

bool AuthTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateFocus();
    // The event is only observed; passing it on lets the edit handle its own focus.
    return QFrame::eventFilter(watched, event);
}

void AuthTextField::updateFocus()
{
    m_hasFocus = m_edit->hasFocus();
    restyle();
}

void AuthTextField::buildSuffix()
{
    const bool hasText = !m_edit->text().isEmpty();
    m_clear->setVisible(hasText && !m_opt.readOnly);
    m_eye->setVisible(m_opt.isPassword);
    // The icon and tip tell what a click will do, not the present state: Eye while the text is
    // hidden.
    m_eye->setIcon(authIcon(m_obscureText ? AuthIcon::Eye : AuthIcon::EyeOff, MyColors::hint(), 16));
    m_eye->setToolTip(m_obscureText ? QStringLiteral("نمایش کلمه عبور") : QStringLiteral("پنهان کردن کلمه عبور"));
    m_lock->setVisible(m_opt.readOnly);
    m_edit->setEchoMode(m_obscureText ? QLineEdit::Password : QLineEdit::Normal);
    // A hidden read-only text cannot be selected (and so not copied).
    m_edit->setContextMenuPolicy(m_obscureText && m_opt.readOnly ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    // The caption is in one place at a time: empty and unfocused, it is the placeholder; with
    // focus or text, it moves to the small label above.
    m_label->setVisible(m_hasFocus || hasText);
    m_edit->setPlaceholderText(m_hasFocus || hasText ? QString() : m_opt.label);
}

void AuthTextField::restyle()
{
    const QColor state = m_hasFocus ? MyColors::color_attention() : MyColors::hint();
    QColor fill = m_hasFocus ? MyColors::bg_white() : MyColors::bg_light();
    // Read-only wins over focus for the fill, while the border still shows focus.
    if (m_opt.readOnly)
        fill = MyColors::withAlpha(MyColors::bg_gray(), 0.5);
    const QColor border = m_hasFocus ? MyColors::color_attention() : MyColors::bg_gray();
    // The #authField selector keeps the border off the child widgets; it must match the object
    // name set in the constructor.
    setStyleSheet(QStringLiteral("#authField{background:%1;border:%2px solid %3;border-radius:14px;}")
                      .arg(MyColors::css(fill))
                      .arg(m_hasFocus ? 2 : 1)
                      .arg(MyColors::css(border)));
    m_label->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(MyColors::css(state)));
    m_iconBox->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;")
                                 .arg(MyColors::css(MyColors::withAlpha(MyColors::color_attention(), 0.15))));
    m_iconBox->setPixmap(authIcon(m_opt.icon, state, 18).pixmap(18, 18));
    buildSuffix();
}
