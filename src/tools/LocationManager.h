#pragma once

#include "core/GeoPoint.h"
#include "tools/MapController.h"

#include <QObject>

#include <functional>
#include <optional>

// The location picker's helper: the controller of its map, the device's last known position
// and the requests for the current one. A failed request is written to the debug log and shown
// through the reporter ("خطا در دریافت موقعیت: " and the reason); the last position is kept.
class LocationManager : public QObject
{
    Q_OBJECT
public:
    static constexpr double kMoveZoom = 15;

    using Reporter = std::function<void(const QString &text)>;
    using Result = std::function<void(std::optional<GeoPoint>)>;

    explicit LocationManager(Reporter report, QObject *parent = nullptr);

    MapController *mapController() const { return m_mapController; }
    std::optional<GeoPoint> currentLocation() const { return m_currentLocation; }
    bool isMapReady() const { return m_mapReady; }

    // Asks the location service for the position; `done` gets it, or nothing after a failure.
    void getCurrentLocation(Result done);
    // Moves the map to the point at zoom 15 once it is ready; nothing before.
    void moveToLocation(const GeoPoint &point);
    // The position, and the map moved there when one came.
    void goToCurrentLocation(std::function<void()> done = {});
    void onMapReady() { m_mapReady = true; }
    // Releases the map controller.
    void dispose();

private:
    void fail(const QString &error, const Result &done);

    Reporter m_report;
    MapController *m_mapController;
    std::optional<GeoPoint> m_currentLocation;
    bool m_mapReady = false;
};
