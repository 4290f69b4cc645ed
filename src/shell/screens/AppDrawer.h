#pragma once

#include "core/Login.h"
#include "shell/AccountSwitch.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

class AnimatedClipRect;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The side menu of the main screen's tabs: product title and theme button, the signed-in
// account with its picture, the other saved accounts (switching, adding), the entries of the
// other parts of the program, the credit line and the version line. `reload` is the hosting
// screen's routine, called after the menu changed something it shows.
class MyImageView;

class AppDrawer : public QWidget
{
    Q_OBJECT
public:
    explicit AppDrawer(std::function<void()> reload, QWidget *parent = nullptr);

    // Makes the saved account the signed-in one; refused while a synchronisation run is active.
    static AccountSwitch::Result startLogin(const Account &account);

    // Pages the menu opens, registered by the parts that own them: "account" (the account
    // screen), "settings", "help_video", "contact_us". Until one is
    // registered the menu opens a plain page saying so.
    static void setPageFactory(const QString &key, std::function<QWidget *()> make);
    // Further entries, below the standard ones, in the order they were added.
    static void addEntry(const QString &text, const QIcon &icon, std::function<void()> action);
    static void clearRegistrations();
    // The maker's web site, named at the foot of the menu; help pages live under it.
    static QString makerAddress();

    bool isAccountListOpen() const { return m_listOpen; }
    void setAccountListOpen(bool open);
    void switchTo(const Account &account);
    void addAccount();
    void rebuild();

signals:
    // The menu wants to be closed (an entry opened a page, the version line was tapped).
    void closeRequested();

private:
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildAccountList(QWidget *parent);
    QPushButton *entry(QWidget *parent, const QString &text, const QIcon &icon, std::function<void()> action);
    void openPage(const QString &key, const QString &title, bool reloadAfter);
    void switchTheme();

    std::function<void()> m_reload;
    bool m_listOpen = false;
    QWidget *m_content = nullptr;
    // The list is built on its first opening and then only slides open and shut.
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_accountRow;
    QPointer<QToolButton> m_listToggle;
    QPointer<AnimatedClipRect> m_listClip;
    QPointer<MyImageView> m_profile;
    // The theme the button showed before the last rebuild (-1: none yet), so a change animates.
    int m_shownThemeId = -1;
};
