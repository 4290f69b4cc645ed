#include "AppVersion.h"

namespace AppVersion {

// Kept in step with the newest entry of the version-changes list when that list arrives.
int code() { return 1; }
QString name() { return QStringLiteral("0.1.0"); }

} // namespace AppVersion
