#pragma once

#include <QString>

// The running program's version, as the newest entry of the version-changes list gives it.
// Requests carry it in "version" and "version_name"; the side menu shows it.
namespace AppVersion {

int code();
QString name();

} // namespace AppVersion
