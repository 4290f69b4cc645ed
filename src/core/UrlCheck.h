#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace Common {
// The address as it may be handed to the system: only https, http (with a host checked as it
// is written), mailto (one address or none, at most a subject and a body), file (an existing
// local folder only), tel and sms; a tel:/sms: address keeps only "+" and the digits of its
// phone number (an sms body stays). Anything else gives no address.
std::optional<QUrl> launchableUrl(const QString &address);
} // namespace Common
