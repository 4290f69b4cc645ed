#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One published version of the program: its build code (compared as a number), the name the
// user sees (never parsed) and its changes in display order.
struct Version
{
    int buildCode = 0;
    QString versionName;
    QStringList changeTexts;
};

// The program's release history, newest first; the first entry is the running version.
namespace VersionChanges {

// A new list at every call, built here in code: nothing is read from a file, the database or
// the server. Callers that need only the running version use AppVersion.
QList<Version> get();

} // namespace VersionChanges
