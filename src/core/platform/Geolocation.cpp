/*
 * Answers questions about the device's position through Qt Positioning, or through whatever
 * service setService() put in its place. Callers fetch the current service and hand it a context
 * object and a callback. Answers known at once go through later(), which posts them to the
 * context's event loop, while a position request waits on a source of its own until a position or
 * an error ends it. The service is one shared pointer for the whole program.
 */
#include "core/platform/Geolocation.h"

#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>

namespace {

// Positions take a while to come from a cold receiver; a request that hears nothing for this
// long fails rather than keeping the caller waiting.
constexpr int kPositionTimeoutMs = 15000;

template <typename T>
void later(QObject *context, std::function<void(T)> done, T value)
{
    // The zero timer runs the callback after the caller has returned, and Qt drops it if the
    // context is destroyed first.
    QTimer::singleShot(0, context, [done = std::move(done), value] {
        if (done)
            done(value);
    });
}

QString errorText(QGeoPositionInfoSource::Error e)
{
    switch (e) {
    case QGeoPositionInfoSource::AccessError:
        return QStringLiteral("access to the position was refused");
    case QGeoPositionInfoSource::ClosedError:
        return QStringLiteral("the position service was closed");
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return QStringLiteral("no position was received in time");
    case QGeoPositionInfoSource::NoError:
    case QGeoPositionInfoSource::UnknownSourceError:
        break;
    }
    return QStringLiteral("the position service failed");
}

class SystemGeolocation : public GeolocationService
{
public:
    void isServiceEnabled(QObject *context, std::function<void(bool)> done) override
    {
        // A source is made for each question: the plugins look at the system as it is now.
        std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
        // Only the existence of a source counts here; no position is requested, and the source is
        // freed on return.
        later(context, std::move(done), source != nullptr);
    }
    void checkPermission(QObject *context, std::function<void(Permission)> done) override
    {
        later(context, std::move(done), Permission::Granted);
    }
    void requestPermission(QObject *context, std::function<void(Permission)> done) override
    {
        later(context, std::move(done), Permission::Granted);
    }
    void currentPosition(QObject *context, std::function<void(Position)> done) override
    {
        // The context owns the source, so destroying the context during the wait also ends the
        // request and its connections.
        QGeoPositionInfoSource *source = QGeoPositionInfoSource::createDefaultSource(context);
        if (!source) {
            later(context, std::move(done), Position{false, 0, 0, QStringLiteral("no position source")});
            return;
        }
        // Each connection below holds its own copy of finish, so the flag lives on the heap where
        // the copies share it: the first report answers, and a later one finds it set.
        auto finished = std::make_shared<bool>(false);
        auto finish = [source, finished, done = std::move(done)](Position p) {
            if (*finished)
                return;
            *finished = true;
            // The source is still emitting the signal that led here, so it is deleted only once
            // control is back in the event loop.
            source->deleteLater();
            if (done)
                done(p);
        };
        QObject::connect(
            source, &QGeoPositionInfoSource::positionUpdated, source, [finish](const QGeoPositionInfo &info) {
                const QGeoCoordinate c = info.coordinate();
                if (c.isValid())
                    finish(Position{true, c.latitude(), c.longitude(), {}});
                else
                    finish(Position{false, 0, 0, QStringLiteral("the position service gave no coordinate")});
            });
        QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                         [finish](QGeoPositionInfoSource::Error e) {
                             finish(Position{false, 0, 0, errorText(e)});
                         });
        source->requestUpdate(kPositionTimeoutMs);
    }
};

std::shared_ptr<GeolocationService> &installed()
{
    static std::shared_ptr<GeolocationService> s;
    return s;
}

} // namespace

namespace Geolocation {

std::shared_ptr<GeolocationService> service()
{
    // The pointer is empty at first and after setService(nullptr); either way the system's service
    // is made here on demand.
    auto &s = installed();
    if (!s)
        s = std::make_shared<SystemGeolocation>();
    return s;
}

void setService(std::shared_ptr<GeolocationService> service) { installed() = std::move(service); }

} // namespace Geolocation
