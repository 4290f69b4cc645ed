#pragma once

#include "core/CustomHttpClient.h"

#include <QString>

#include <functional>

class ServerPage;

// The one way the help screens load their content: the network is asked first (without one,
// the retry view "اتصال به اینترنت یافت نشد."); a 200 reply goes to `accept`, which answers
// false for a body it cannot read; a reply it cannot read and a connection that failed show the
// retry view with the general error; a time-out waits silently; another status shows the shared
// message with its code and keeps waiting. A reply after the page has gone touches nothing.
namespace HelpPages {

using Send = std::function<void(QObject *context, std::function<void(const HttpReply &)> done)>;

void load(ServerPage *page, const QString &retryTitle, Send send, std::function<bool(const QByteArray &)> accept,
          std::function<void()> again);

// Opens an address from a reply with the system's opener; an address it refuses (a scheme other
// than http, https or mailto) opens nothing and says so.
void openLink(const QString &address);

} // namespace HelpPages
