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

// How a look for the server ended: it answered (any status counts), no server is set in the
// installation settings, there is no network at all, or the network is up and the server did
// not answer. Each gets its own message, so that a shopkeeper is not sent to check a network
// that works.
enum class ServerReach { Answered, NotConfigured, NoNetwork, NoAnswer };

// Looks for the account's server (or the default server): 5 seconds for each of connecting,
// sending and receiving. When the system cannot say whether there is a network, a network
// interface that is up with an address counts as one.
void reachServer(QObject *context, std::function<void(ServerReach)> done);
// Whether reachServer answers Answered.
void isConnectingToInternet(QObject *context, std::function<void(bool)> done);

// What the retry view says for each failure.
QString serverReachText(ServerReach reach);

// Whether a network interface other than loopback is up and has an address; tests replace it.
void setNetworkInterfaceProbe(std::function<bool()> probe);

// Milliseconds the check took, or -1 when it failed.
void serverPing(QObject *context, std::function<void(int)> done);

// The label shown after the milliseconds.
QString serverPingAsString(int ms);

} // namespace Common
