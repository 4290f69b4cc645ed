#pragma once

#include "account/screens/AuthIcon.h"
#include "core/TextController.h"

#include <QFrame>

#include <functional>

class QLineEdit;
class QLabel;
class QToolButton;

struct AuthTextFieldOptions
{
    enum class Keyboard { Text, VisiblePassword, Phone };
    enum class Action { Next, Done };
    QString label;
    TextController *controller = nullptr; // owned by the page
    AuthIcon icon = AuthIcon::Person;
    Keyboard keyboardType = Keyboard::Text;
    Action inputAction = Action::Next;
    std::function<void()> onSubmitted{};
    bool readOnly = false;
    bool isPassword = false;
};

// A labelled text field with clear, show-password and read-only marks. Its focus handle is its
// line edit (field()); a page moves the focus there itself.
class AuthTextField : public QFrame
{
    Q_OBJECT
public:
    using Options = AuthTextFieldOptions;
    explicit AuthTextField(const Options &options, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_edit; }
    QToolButton *clearButton() const { return m_clear; }
    QToolButton *visibilityToggle() const { return m_eye; }
    QLabel *lockMark() const { return m_lock; }
    bool isObscured() const { return m_obscureText; }
    bool hasFocusState() const { return m_hasFocus; }
    // The page rebuilt with possibly another isPassword: only a change resets the hiding.
    void setIsPassword(bool isPassword);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateFocus();
    void buildSuffix();
    void restyle();

    Options m_opt;
    QLineEdit *m_edit = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_iconBox = nullptr;
    QToolButton *m_clear = nullptr;
    QToolButton *m_eye = nullptr;
    QLabel *m_lock = nullptr;
    bool m_obscureText = false;
    bool m_hasFocus = false;
};
