#pragma once

#include <QString>

#include <functional>

// The one process-wide receiver of the synchronisation's status line (progress and failure
// texts; an empty text clears the line). The last registration wins; the screens' app bars
// register themselves, the synchronisation reports through reportStatus.
namespace Sync {

using StatusListener = std::function<void(const QString &text)>;
// owner identifies the registration so that only its owner can take it back.
void setStatusListener(const void *owner, StatusListener listener);
void clearStatusListener(const void *owner);
void reportStatus(const QString &text);

} // namespace Sync
