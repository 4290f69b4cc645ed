#pragma once

#include "tools/MapProjection.h"
#include "tools/MapTiles.h"

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class MapController;

// A circle drawn over the map: its middle on the earth, its size in screen pixels.
struct CircleMarker
{
    GeoPoint center;
    double radius = 0;
    QColor fill;
    double borderWidth = 0;
    QColor borderColor;
};

struct MapViewOptions
{
    GeoPoint initialCenter;
    double initialZoom = 13;
    double initialRotation = 0;
    // The gestures the user may make.
    bool drag = true;
    bool fling = true;
    bool pinchMove = true;
    bool pinchZoom = true;
    bool doubleTapZoom = true;
    bool doubleTapDragZoom = true;
    bool scrollWheelZoom = true;
    bool rotate = false;
    // Every change of the camera, and whether a gesture of the user made it.
    std::function<void(const MapCamera &camera, bool hasGesture)> onPositionChanged;
    // Once, when the map is first shown with its size.
    std::function<void()> onMapReady;
    MapController *controller = nullptr;
};

// A slippy map of raster tiles in Web Mercator: drag with fling, wheel zoom about the pointer,
// double-click zoom (and double-click-and-drag zoom), pinch, turning where allowed (two fingers
// or a touchpad's rotation, Shift+wheel by 5°). Tiles come from the shared tile store; a tile
// not at hand shows as a light grid, and a map without a tile service says so.
class MapView : public QWidget
{
    Q_OBJECT
public:
    using Options = MapViewOptions;

    explicit MapView(Options options, QWidget *parent = nullptr);
    ~MapView() override;

    MapCamera camera() const { return m_camera; }
    bool isReady() const { return m_ready; }
    const Options &options() const { return m_opt; }
    void setCircles(const QList<CircleMarker> &circles);
    QList<CircleMarker> circles() const { return m_circles; }

    // Moves the camera (zoom held within 0 … 20, the longitude brought into −180 … 180).
    void setCamera(const MapCamera &camera, bool hasGesture);
    void move(const GeoPoint &center, double zoom, bool hasGesture = false);

    // The tiles the last paint drew from the store, and those it drew as a grid.
    int drawnTiles() const { return m_drawn; }
    int gridTiles() const { return m_grid; }

    static constexpr double kWheelZoomStep = 0.5;
    static constexpr double kWheelTurnDegrees = 5;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void paintTiles(QPainter &p);
    void paintGridCell(QPainter &p, const QRectF &cell) const;
    void paintStandIn(QPainter &p, TileStore &store, const TileKey &key, const QRectF &cell) const;
    void paintCircles(QPainter &p);
    void dragTo(const QPointF &pos);
    void zoomAbout(double zoom, const QPointF &pos, bool hasGesture);
    void turnAbout(double rotation, const QPointF &pos);
    void startFling();
    void flingStep();
    void stopFling();
    bool touch(QEvent *event);

    Options m_opt;
    QPointer<MapController> m_controller;
    MapCamera m_camera;
    QList<CircleMarker> m_circles;
    bool m_ready = false;
    bool m_readyScheduled = false;
    int m_drawn = 0;
    int m_grid = 0;

    // Dragging: the earth's point held under the pointer.
    bool m_dragging = false;
    GeoPoint m_dragAnchor;
    QPointF m_lastPos;
    struct Sample
    {
        QPointF pos;
        qint64 ms;
    };
    QList<Sample> m_samples;
    QElapsedTimer m_clock;
    // Double-click and drag zoom.
    bool m_doubleDown = false;
    bool m_doubleMoved = false;
    QPointF m_doublePos;
    double m_doubleZoom = 0;
    // Fling.
    QTimer m_flingTimer;
    QPointF m_velocity; // pixels per second
    qint64 m_flingLast = 0;
    // Two fingers.
    bool m_pinching = false;
    MapCamera m_pinchCamera;
    GeoPoint m_pinchAnchor;
    QPointF m_pinchStartCentroid;
    double m_pinchStartDistance = 0;
    double m_pinchStartAngle = 0;
};
