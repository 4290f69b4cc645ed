#pragma once

#include "tools/MapProjection.h"

#include <QObject>

#include <functional>

// The handle through which a screen moves its map. The map attaches itself when it is given the
// controller; once released the controller moves nothing any more.
class MapController : public QObject
{
    Q_OBJECT
public:
    using Mover = std::function<void(const GeoPoint &center, double zoom)>;
    using CameraReader = std::function<MapCamera()>;

    explicit MapController(QObject *parent = nullptr) : QObject(parent) { }

    // A move made by the program: the map reports it as not caused by a gesture.
    void move(const GeoPoint &center, double zoom);
    // The attached map's camera; a default one without a map.
    MapCamera camera() const;
    bool isAttached() const { return bool(m_mover); }
    bool isReleased() const { return m_released; }
    void release();

    // For the map itself.
    void attach(Mover mover, CameraReader camera);
    void detach();

private:
    Mover m_mover;
    CameraReader m_camera;
    bool m_released = false;
};
