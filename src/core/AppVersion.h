#pragma once

#include <QString>

// The running program's version: the newest entry of the release history, set once at start
// (before any request goes out) and kept. Requests carry it in "version" and "version_name";
// the side menu and the sign-in screen show it.
namespace AppVersion {

int code();
QString name();
void setCurrent(int code, const QString &name);

} // namespace AppVersion
