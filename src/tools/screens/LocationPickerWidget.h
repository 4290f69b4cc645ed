#pragma once

#include "core/GeoPoint.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class LocationManager;
class MapView;
class MyBtn;
class QToolButton;

// The map on which the user picks a point: the map moves under a fixed marker, the point is
// the map's centre, and confirming closes the screen with it. Leaving any other way gives
// nothing. The current-position button moves the map to the device's position.
class LocationPickerWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kFallbackLatitude = 35.6892;
    static constexpr double kFallbackLongitude = 51.389;
    static constexpr double kPointZoom = 15;
    static constexpr double kOverviewZoom = 13;
    // The marker's middle lies this far below the middle of the map.
    static constexpr double kMarkerDrop = 12.5;

    LocationPickerWidget(std::optional<GeoPoint> initialLocation, const QString &buttonText,
                         std::function<void(const GeoPoint &)> onPicked, QWidget *parent = nullptr);
    ~LocationPickerWidget() override;

    bool isPreparing() const { return m_isPreparing; }
    std::optional<GeoPoint> currentCenter() const { return m_currentCenter; }
    LocationManager *locationManager() const { return m_locationManager; }
    MapView *map() const { return m_map; }
    MyBtn *confirmButton() const { return m_confirm; }
    QToolButton *currentLocationButton() const { return m_fab; }
    QWidget *marker() const { return m_marker; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initializeApp();
    GeoPoint getInitialCenter() const;
    double getInitialZoom() const;
    void onMapReady();
    void onMapMoved(const GeoPoint &point);
    void goToCurrentLocation();
    void confirmLocation();
    MapView *buildMap();
    void buildMapWithControls();
    QWidget *buildBottomButton(const QString &buttonText);
    void rebuild();
    void placeLayers();
    void leave();

    std::optional<GeoPoint> m_initialLocation;
    std::function<void(const GeoPoint &)> m_onPicked;
    LocationManager *m_locationManager;
    bool m_isPreparing = true;
    std::optional<GeoPoint> m_currentCenter;

    QWidget *m_body = nullptr;
    QWidget *m_preparing = nullptr;
    MapView *m_map = nullptr;
    QWidget *m_marker = nullptr;
    QToolButton *m_fab = nullptr;
    QWidget *m_bottom = nullptr;
    MyBtn *m_confirm = nullptr;
};
