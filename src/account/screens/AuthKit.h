#pragma once

#include "core/TextController.h"

#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QLineEdit;
class QLabel;
class QToolButton;

// The look shared by the welcome, sign-in and sign-up pages: a page frame over a decorative
// background, a card, two full-width buttons, a round picture badge and a labelled field.
// Colours come from MyColors; geometry is start/end so the page mirrors with the direction.

// Icons of the page kit, drawn from vector paths.
enum class AuthIcon { Person, Lock, SignIn, Phone, AddPerson, Back, Clear, Eye, EyeOff, Devices, Info, Clock, SignOut };
QIcon authIcon(AuthIcon which, const QColor &color, int size = 20);

class AuthPageLayout : public QWidget
{
    Q_OBJECT
public:
    AuthPageLayout(const QString &title, const QString &subtitle, QWidget *child,
                   std::function<void()> onBack, bool showBack, QWidget *parent = nullptr);

    QWidget *header() const { return m_header; }
    QToolButton *backButton() const { return m_back; } // null without showBack
    QWidget *content() const { return m_content; }
    static constexpr int maxWidth = 480;

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QWidget *m_header = nullptr;
    QToolButton *m_back = nullptr;
    QWidget *m_content = nullptr;
    bool m_animated = false;
};

class AuthFormCard : public QFrame
{
    Q_OBJECT
public:
    explicit AuthFormCard(const QList<QWidget *> &children, QWidget *parent = nullptr);
};

class AuthButton : public QFrame
{
    Q_OBJECT
public:
    void click();
    QString text() const { return m_text; }

protected:
    AuthButton(const QString &text, const QIcon &icon, std::function<void()> onTap, bool primary, QWidget *parent);
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QString m_text;
    std::function<void()> m_onTap;
};

class AuthPrimaryButton : public AuthButton
{
    Q_OBJECT
public:
    AuthPrimaryButton(const QString &text, const QIcon &icon, std::function<void()> onTap, QWidget *parent = nullptr)
        : AuthButton(text, icon, std::move(onTap), true, parent) {}
};

class AuthSecondaryButton : public AuthButton
{
    Q_OBJECT
public:
    AuthSecondaryButton(const QString &text, const QIcon &icon, std::function<void()> onTap, QWidget *parent = nullptr)
        : AuthButton(text, icon, std::move(onTap), false, parent) {}
};

class AuthHeroIcon : public QWidget
{
    Q_OBJECT
public:
    explicit AuthHeroIcon(const QString &asset, QWidget *parent = nullptr);
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QPixmap m_picture;
};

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

// The focus handle of a field is its line edit (field()); a page moves the focus there itself.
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
