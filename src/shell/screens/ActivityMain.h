#pragma once

#include "shell/DoubleBack.h"
#include "shell/screens/AppDrawer.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;
class QVBoxLayout;

// What a tab screen gets from the main screen.
struct MainTabContext
{
    std::function<void()> refresh; // rebuild the main screen and so the tab
    std::function<void()> openDueCheques; // the dashboard's way to the due-soon cheques
    std::function<void()> openBirthdays; // the dashboard's way to the birthday alerts
    std::function<void(QWidget *)> openDrawer; // opens the side menu over the main screen
    // Opens the side menu, which calls onChange (in place of rebuilding the tab) after it
    // switched the account or the theme or its settings page closed.
    std::function<void(std::function<void()> onChange)> openDrawerWith;
    bool dueSoonCheques = false; // the treasury tab opens on its due-soon filter
    bool birthdays = false; // the persons tab opens on coming birthdays
};

// The program's home: five tabs in a bottom bar, each showing the main screen of another part
// of the program. A back request is refused once with a notice; a second one within two
// seconds leaves.
class ActivityMain : public QWidget
{
    Q_OBJECT
public:
    enum Tab { Counter = 0, Persons = 1, Products = 2, Financial = 3, Reports = 4 };
    using TabFactory = std::function<QWidget *(const MainTabContext &)>;

    explicit ActivityMain(int firstTab = Counter, DoubleBack::Clock clock = {}, QWidget *parent = nullptr);

    // The parts of the program register their tab screens; a tab without one shows a plain
    // page with the tab's name and the side menu button.
    static void setTabFactory(int index, TabFactory make);
    static void clearTabFactories();
    static QStringList tabLabels();

    int currentTab() const { return m_current; }
    bool dueSoonChequesFlag() const { return m_dueCheques; }
    bool birthdaysFlag() const { return m_birthdays; }
    QWidget *currentPage() const { return m_page; }
    QToolButton *tabButton(int index) const;
    AppDrawer *drawer() const { return m_drawer; }

    // As a tap on the bar: that tab, both flags off.
    void selectTab(int index);
    void refresh();
    void openDueCheques();
    void openBirthdays();
    // onChange, when given, is what the menu calls after a change; else the tab is rebuilt.
    void openDrawer(std::function<void()> onChange = {});
    void closeDrawer();
    // True when the screen left.
    bool requestLeave();

signals:
    void left();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTab();
    void styleBar();

    int m_current = 0;
    bool m_dueCheques = false;
    bool m_birthdays = false;
    DoubleBack m_back;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_page = nullptr;
    QList<QToolButton *> m_tabs;
    QWidget *m_bar = nullptr;
    QPointer<QWidget> m_scrim;
    QPointer<AppDrawer> m_drawer;
};
