#pragma once

// The gallery of screens: every screen, dialog and sheet of the program shown in the program's
// own window, on a small signed-in fixture account, so that they can be rendered in both themes
// and at the window sizes users have, looked at as pictures (kestrova-gallery) and checked by
// the legibility test.
//
// Every name of the screen registry joins on its own (opened without arguments: a new record).
// A screen reached some other way joins with one line in GalleryScreens.cpp.

#include "TempEnv.h"
#include "TestAccount.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class MainWindow;
class QWidget;

namespace Gallery {

// Shows the screen in the program's window: pushes a page (Common::openActivity) or opens a
// dialog or sheet over the page on top.
using Show = std::function<void()>;

struct Entry
{
    QString name;
    Show show;
};

void add(const QString &name, Show show);
void addPage(const QString &name, std::function<QWidget *()> make);
// A screen shown after all others, registry names included: for one whose rows would change
// what the other screens show.
void addLast(const QString &name, Show show);

// The screens listed in GalleryScreens.cpp, then every name of the screen registry that none
// of them already shows, then the screens added last.
QList<Entry> entries();

// The sizes every screen is rendered at.
QList<QSize> sizes();

} // namespace Gallery

class GalleryHost
{
public:
    // Fresh folders, a signed-in fixture account with a few records, and the program's window
    // with every screen installed.
    GalleryHost();
    ~GalleryHost();
    GalleryHost(const GalleryHost &) = delete;
    GalleryHost &operator=(const GalleryHost &) = delete;

    // 0 light, 1 dark; the application is restyled as the theme switch does.
    void setTheme(int themeId);
    void setSize(const QSize &size);
    // Closes everything open and shows the entry; returns the error text when it failed.
    QString show(const Gallery::Entry &entry);
    // Closes dialogs and sheets and leaves one blank page.
    void clear();

    QWidget *window() const;
    // Where the entry's texts are: the dialog or sheet in front if one is open, else the window.
    QWidget *front() const;
    QImage grab() const;

    static void settle(int ms = 120);

private:
    void finishAnimations();

    TempEnv m_env;
    std::unique_ptr<TestAccount> m_account;
    std::unique_ptr<MainWindow> m_window;
};
