#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace Common {

enum class NetworkStatus { Unknown, Offline, Online };

// What the system says about the network. The default asks the system's network information
// backend and answers Unknown when there is none (no NetworkManager); tests install their own.
void setNetworkStatusProvider(std::function<NetworkStatus()> provider);
NetworkStatus networkStatus();

// Whether the account's server (or the default server) answers at all: any status counts.
// 5 seconds for each of connecting, sending and receiving.
void isConnectingToInternet(QObject *context, std::function<void(bool)> done);

// Milliseconds the check took, or -1 when it failed.
void serverPing(QObject *context, std::function<void(int)> done);

// The label shown after the milliseconds.
QString serverPingAsString(int ms);

} // namespace Common
