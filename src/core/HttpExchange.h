#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>

#include <functional>

// One request on the wire and its limits, shared by the form client, the multipart post and
// the connection probe. The time limit is either for the whole exchange or for each phase
// (connecting, sending, receiving: the clock restarts whenever the exchange makes progress,
// but the three phases together never take longer than three limits, however slowly the
// bytes arrive). A reply body larger than the size limit is aborted as soon as it is seen to be
// (by its Content-Length or by the bytes received); nothing beyond the limit is kept.
struct ExchangeResult
{
    bool timedOut = false;
    bool tooLarge = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool hasStatus = false;
    int status = 0;
    QByteArray body;
};

enum class LimitKind { Whole, PerPhase };

// Largest reply bodies, by what the reply carries.
namespace ReplySize {
constexpr qint64 answer = qint64(8) << 20; // text and JSON answers
constexpr qint64 picture = qint64(10) << 20; // pictures
constexpr qint64 file = qint64(256) << 20; // files and archives
constexpr qint64 probe = qint64(64) << 10; // the connection check, which reads no body
} // namespace ReplySize

struct ExchangeLimits
{
    int limitMs = 10000;
    LimitKind kind = LimitKind::Whole;
    qint64 maxBodyBytes = ReplySize::answer;
};

// Takes ownership of `reply`. `done` runs once on the reply's thread unless `context` is gone.
void runExchange(QNetworkReply *reply, ExchangeLimits limits, QObject *context,
                 std::function<void(const ExchangeResult &)> done);

bool isTlsFailure(QNetworkReply::NetworkError e);
bool isNoConnection(QNetworkReply::NetworkError e);
