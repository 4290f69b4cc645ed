/*
 * Answers location requests from public fields that a test sets, and counts the permission and
 * position requests. Each answer goes through later(), which copies the value when asked, so
 * changing a field afterwards does not alter an answer under way.
 */
#pragma once

#include "core/platform/Geolocation.h"

#include <QPointer>
#include <QTimer>

#include <memory>

// A location service that answers as its script says, a moment later (as a real one does), and
// counts what it was asked. Installed with install(); Geolocation::setService(nullptr) removes it.
class ScriptedGeolocation : public GeolocationService
{
public:
    bool enabled = true;
    Permission permission = Permission::Granted;
    Permission answerToRequest = Permission::Granted;
    Position position{true, 35.75, 51.42, {}};
    int delayMs = 0;

    int permissionRequests = 0;
    int positionRequests = 0;

    static std::shared_ptr<ScriptedGeolocation> install()
    {
        auto s = std::make_shared<ScriptedGeolocation>();
        Geolocation::setService(s);
        return s;
    }

    void isServiceEnabled(QObject *context, std::function<void(bool)> done) override { later(context, done, enabled); }
    void checkPermission(QObject *context, std::function<void(Permission)> done) override
    {
        later(context, done, permission);
    }
    void requestPermission(QObject *context, std::function<void(Permission)> done) override
    {
        ++permissionRequests;
        // Stored before answering, so a later checkPermission reports the new state.
        permission = answerToRequest;
        later(context, done, answerToRequest);
    }
    void currentPosition(QObject *context, std::function<void(Position)> done) override
    {
        ++positionRequests;
        later(context, done, position);
    }

private:
    template <typename T>
    void later(QObject *context, std::function<void(T)> done, T value)
    {
        // Even a delay of 0 waits for the event loop, so `done` never runs inside the request. If
        // `context` is destroyed first, it is not called.
        QTimer::singleShot(delayMs, context, [done, value] { done(value); });
    }
};
