#pragma once

#include "core/CustomHttpClient.h"

#include <QString>

#include <functional>

namespace Common {

// Tells the user that a request failed: silent for the time-out and caught-failure substitutes
// (408, 600), whose screens decide alone; otherwise "خطا" with the code.
void handel_connection_error(const HttpReply &reply);
void handel_connection_error(int statusCode);

// The message dialog is the widget layer's; it installs itself here at start. Without one the
// message goes to the log.
using MessagePresenter = std::function<void(const QString &title, const QString &text)>;
void setMessagePresenter(MessagePresenter presenter);

} // namespace Common
