#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>

#include <functional>

// One request on the wire and its time limit, shared by the form client, the multipart post and
// the connection probe. The limit is either for the whole exchange or for each phase
// (connecting, sending, receiving: the clock restarts whenever the exchange makes progress).
struct ExchangeResult
{
    bool timedOut = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool hasStatus = false;
    int status = 0;
    QByteArray body;
};

enum class LimitKind { Whole, PerPhase };

// Takes ownership of `reply`. `done` runs once on the reply's thread unless `context` is gone.
void runExchange(QNetworkReply *reply, int limitMs, LimitKind kind, QObject *context,
                 std::function<void(const ExchangeResult &)> done);

bool isTlsFailure(QNetworkReply::NetworkError e);
bool isNoConnection(QNetworkReply::NetworkError e);
