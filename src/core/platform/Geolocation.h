#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The device's location service: whether it is on, the program's permission to use it, and the
// current position. Every answer comes asynchronously on the calling thread.
// On this desktop it is Qt Positioning's default source: none means the service is off, and
// the system asks no permission, so it is always granted. Tests install a scripted service.
class GeolocationService
{
public:
    enum class Permission { Denied, DeniedForever, Granted };

    struct Position
    {
        bool ok = false;
        double latitude = 0;
        double longitude = 0;
        QString error; // why there is none
    };

    virtual ~GeolocationService() = default;

    // `context` ends the wait: an answer for a destroyed context is dropped.
    virtual void isServiceEnabled(QObject *context, std::function<void(bool)> done) = 0;
    virtual void checkPermission(QObject *context, std::function<void(Permission)> done) = 0;
    virtual void requestPermission(QObject *context, std::function<void(Permission)> done) = 0;
    virtual void currentPosition(QObject *context, std::function<void(Position)> done) = 0;
};

namespace Geolocation {

// The installed service; the system's own until another is installed.
std::shared_ptr<GeolocationService> service();
// Installs a service (tests); nullptr puts the system's back.
void setService(std::shared_ptr<GeolocationService> service);

} // namespace Geolocation
