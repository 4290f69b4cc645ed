#pragma once

#include <QString>

#include <functional>

// What the operating system gives the program: its folders, a little device information and
// the beep. On Windows the folders come from LOCALAPPDATA, APPDATA and USERPROFILE; those
// variables win here too when set (tests point them at a temporary folder), and
// QStandardPaths answers otherwise.
namespace Platform {

QString localAppData(); // per-machine program data (LOCALAPPDATA)
QString roamingAppData(); // roaming program data (APPDATA)
QString userProfile(); // the user's home (USERPROFILE)
QString documentsDir(); // the user's documents folder (KESTROVA_DOCUMENTS overrides)
QString tempDir();

QString computerName();
int processorCount();

// Puts the calling thread at the lowest priority, for processor and disk, so long background
// work yields to the window and to the writers (Windows: the thread's background mode).
void lowerThreadPriority();
qint64 physicalMemoryBytes(); // 0 when unknown

// The operating system's name, upper case ("LINUX", "WINDOWS").
QString platformName();
// A system's name as the interface shows it, in Persian: "LINUX" and "windows" (the names
// this program and the server's session list use) give «لینوکس» and «ویندوز»; a name it does
// not know is shown as it is. Without a name, the system the program runs on.
QString shownName(const QString &name = platformName());

// A short confirmation tone (the line-item editor's barcode entry). The widget layer installs
// the window system's beep at start; without it the terminal bell is rung.
void beep();
void setBeepHandler(std::function<void()> handler);

} // namespace Platform
