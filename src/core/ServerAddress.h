#pragma once

#include <QString>
#include <QUrl>

// Server names come from the sign-in reply and the installation settings. Only a host name (or
// IPv4 address) with an optional port is accepted, and every address built from it is https:
// the password travels in every request body.
namespace ServerAddress {

// The host, lower case, with ":port" when given; a leading "https://" and a trailing "/" are
// tolerated. A host is a DNS name (a letter in its last label) or four decimal parts; the
// whole text must be one, and read back by QUrl unchanged. Empty when the text is not an
// acceptable host (including any "http://" form, spaces, user info, numeric forms that QUrl
// would rewrite, international names not written in their ASCII form).
QString normalizeHost(const QString &text);
bool isAcceptableHost(const QString &text);

// "https://" + host + path. `encodedPath` starts with "/" and has its variable parts already
// passed through pathSegment(). Invalid when the host is not acceptable.
QUrl httpsUrl(const QString &host, const QString &encodedPath);

// One percent-encoded path segment (user names in picture paths).
QString pathSegment(const QString &text);

// The URL for an address that may or may not carry a scheme: no scheme means https; an https
// URL is used as it stands; any other scheme gives an invalid URL.
QUrl fromAddress(const QString &address);

} // namespace ServerAddress
