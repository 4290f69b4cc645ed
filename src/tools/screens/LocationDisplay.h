#pragma once

#include "core/GeoPoint.h"

#include <QWidget>

class MapController;
class MapView;
class QToolButton;

// One stored point on a map with its circles: the user looks around (turning included), comes
// back to the point at the zoom of the moment, and opens the point on an outside map site.
class LocationDisplay : public QWidget
{
    Q_OBJECT
public:
    LocationDisplay(const GeoPoint &location, const QString &title, double zoom, QWidget *parent = nullptr);
    ~LocationDisplay() override;

    MapView *map() const { return m_map; }
    double zoom() const { return m_zoom; }
    QToolButton *shareButton() const { return m_share; }
    QToolButton *centreButton() const { return m_centre; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openMap();
    void backToCentre();
    void placeButtons();

    GeoPoint m_location;
    double m_zoom;
    MapController *m_mapController;
    QWidget *m_body = nullptr;
    MapView *m_map = nullptr;
    QToolButton *m_share = nullptr;
    QToolButton *m_centre = nullptr;
};
