#pragma once

class QAction;
class QMenu;

#include "ui/PageNavigator.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

// The one window of the screen tests: a shown window holding the root page stack, installed as
// the program's navigator (Common::openActivity pushes there), with the helpers the tests share
// to settle the event loop, answer dialogs, tap action sheets and take screenshots.
//
// Made with a size it opens at once with one empty page under the screens, the page they close
// back to; made empty it opens with open(), which tests do in their init().
class ScreenHost
{
public:
    ScreenHost();
    explicit ScreenHost(QSize size);
    ~ScreenHost();
    ScreenHost(const ScreenHost &) = delete;
    ScreenHost &operator=(const ScreenHost &) = delete;

    // (Re)opens the window at that size with an empty stack; false when it was not exposed.
    bool open(int width, int height);
    // Closes the window and lets the pages it held go.
    void close();

    QWidget *window() const { return m_window.get(); }
    StackedPageNavigator *navigator() const { return m_nav.get(); }
    QWidget *top() const { return m_nav ? m_nav->top() : nullptr; }
    template <typename T>
    T *top() const
    {
        return qobject_cast<T *>(top());
    }

    // Closes the topmost pages of that kind one by one (at most five), settling after each.
    void closePages(const QMetaObject &kind);

    // drive::settle with five passes: the screens these tests open chain a step more.
    static void settle();

    // The text of the topmost dialog, "" without one.
    static QString dialogText();
    static void closeDialogs();
    static void pressYes();
    // A row of the action sheet now shown.
    static void clickSheetRow(int index);
    // The titles of the action sheet's rows now shown, top to bottom.
    static QStringList sheetTitles();
    // A menu's entries that can be chosen (no title, scope line or divider), and one by its text.
    static QStringList menuEntries(QMenu *menu);
    static QAction *menuEntry(QMenu *menu, const QString &text);
    // Taps the row of the shown action sheet with that title; false without one.
    static bool tapSheetRow(const QString &title);
    // Taps the row of the topmost list dialog with that title; false without one.
    static bool tapDialogRow(const QString &title);

    // The window as PNG into $KESTROVA_SHOTS, when set.
    void shot(const QString &name);
    // The page made anew in each theme, pushed and shot as <name>_light and <name>_dark.
    void shotThemes(const QString &name, const std::function<QWidget *()> &make);
    // The main window paints the theme's background behind every page.
    void paintThemeBackground();

    // A user name not used before in this run: a fresh database for each row of a data table.
    static QString freshUser(const char *stem);

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<StackedPageNavigator> m_nav;
};
