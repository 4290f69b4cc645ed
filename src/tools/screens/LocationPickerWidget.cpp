/*
 * Runs a map screen that hands one chosen point to a callback. The constructor lays out the title
 * bar, a waiting layer and the two buttons, then has LocationManager asked for the device's
 * position; the map replaces the waiting layer once that request answers. User gestures flow from
 * MapView into m_currentCenter, while programmed moves do not, so the code that makes them sets
 * m_currentCenter itself. Confirming passes that value on and closes the page. The children of
 * m_body have no layout and are placed by hand on each resize.
 */
#include "tools/screens/LocationPickerWidget.h"

#include "core/MyColors.h"
#include "tools/LocationManager.h"
#include "tools/screens/MapMarks.h"
#include "tools/screens/MapView.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/Waiting.h"

#include <QEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kFabIcon(0x21, 0x96, 0xf3);

// The fixed marker: a green ring 36 pixels across with a 2-pixel dot at its middle.
class CentreMarker : public QWidget
{
public:
    explicit CentreMarker(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(36, 36);
        // Presses and drags go through the marker to the map beneath it, so a drag may begin on
        // the ring.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("centreMarker"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor green = MyColors::green();
        p.setPen(QPen(green, 3));
        p.setBrush(Qt::NoBrush);
        // Half of the 3-pixel pen falls outside the ellipse, so an inset of 1.5 keeps the ring
        // whole within the 36 pixels.
        p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawEllipse(QRectF(rect()).center(), 1, 1);
    }
};

} // namespace

LocationPickerWidget::LocationPickerWidget(std::optional<GeoPoint> initialLocation, const QString &buttonText,
                                           std::function<void(const GeoPoint &)> onPicked, QWidget *parent)
    : QWidget(parent), m_initialLocation(initialLocation), m_onPicked(std::move(onPicked)),
      m_locationManager(new LocationManager(
          [](const QString &text) {
              MyPopup::MessageOptions o;
              o.desc = text;
              MyPopup::message(QStringLiteral("خطا"), o);
          },
          this))
{
    setObjectName(QStringLiteral("LocationPickerWidget"));
    setLayoutDirection(Qt::RightToLeft);
    // A QWidget subclass needs this attribute to paint its style sheet background; the id selector
    // below keeps the colour from the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#LocationPickerWidget{background:%1;}").arg(MyColors::bg_white().name()));
    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    MyAppBar::Options bar = PageLook::titledBar(this, QStringLiteral("انتخاب موقعیت مکانی"));
    bar.onClose = [this] { leave(); };
    col->addWidget(new MyAppBar(bar));

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("pickerBody"));
    m_body->installEventFilter(this);
    col->addWidget(m_body, 1);

    m_preparing = new QWidget(m_body);
    m_preparing->setObjectName(QStringLiteral("mapPreparing"));
    auto *prep = new QVBoxLayout(m_preparing);
    prep->addStretch();
    prep->addWidget(new WaitSpinner, 0, Qt::AlignHCenter);
    prep->addSpacing(16);
    MyText::Options centred;
    centred.align = Qt::AlignHCenter;
    prep->addWidget(new MyText(QStringLiteral("در حال بارگذاری نقشه..."), centred));
    prep->addStretch();

    m_fab = MapMarks::floatingButton(MyIcons::Kind::MyLocation, Qt::white, kFabIcon, QString(), m_body);
    m_fab->setObjectName(QStringLiteral("currentLocationButton"));
    connect(m_fab, &QToolButton::clicked, this, [this] { goToCurrentLocation(); });
    m_bottom = buildBottomButton(buttonText);
    // placeLayers uses m_bottom and m_fab without a null check, so both must be set before this
    // first call.
    placeLayers();

    // Starts from the event loop, after construction is complete; with this as context the call is
    // dropped if the widget goes first.
    QTimer::singleShot(0, this, [this] { initializeApp(); });
}

LocationPickerWidget::~LocationPickerWidget() { m_locationManager->dispose(); }

void LocationPickerWidget::leave() { Common::closePage(this); }

void LocationPickerWidget::initializeApp()
{
    // The position is asked for also when a point was given: the circles show where one is.
    QPointer<LocationPickerWidget> self(this);
    // The result itself is ignored: with or without a position the map is built, and
    // getInitialCenter reads the manager again. The QPointer is checked because the answer may
    // come after the screen is gone.
    m_locationManager->getCurrentLocation([self](std::optional<GeoPoint>) {
        if (!self)
            return;
        self->m_isPreparing = false;
        self->buildMapWithControls();
    });
}

// A given point wins over the device's position, and the fixed fallback serves when neither
// exists. buildMap and onMapReady both ask here, so the recorded centre follows the same choice as
// the map's start.
GeoPoint LocationPickerWidget::getInitialCenter() const
{
    if (m_initialLocation)
        return *m_initialLocation;
    if (const auto current = m_locationManager->currentLocation())
        return *current;
    return {kFallbackLatitude, kFallbackLongitude};
}

double LocationPickerWidget::getInitialZoom() const { return m_initialLocation ? kPointZoom : kOverviewZoom; }

void LocationPickerWidget::onMapReady()
{
    m_locationManager->onMapReady();
    rebuild();
    // The controller moves the map with hasGesture false, which buildMap's handler ignores, so the
    // centre is recorded here and confirmLocation has a point to give before any drag.
    m_currentCenter = getInitialCenter();
    if (m_initialLocation)
        m_locationManager->moveToLocation(*m_initialLocation);
    else if (const auto current = m_locationManager->currentLocation())
        m_locationManager->moveToLocation(*current);
}

void LocationPickerWidget::onMapMoved(const GeoPoint &point)
{
    m_currentCenter = point;
    rebuild();
}

void LocationPickerWidget::goToCurrentLocation()
{
    QPointer<LocationPickerWidget> self(this);
    m_locationManager->goToCurrentLocation([self] {
        if (!self)
            return;
        // An earlier position counts when this request failed.
        if (const auto current = self->m_locationManager->currentLocation()) {
            self->m_currentCenter = current;
            self->rebuild();
        }
    });
}

void LocationPickerWidget::confirmLocation()
{
    // Until a centre is known, confirming picks nothing and the page stays open.
    if (!m_currentCenter)
        return;
    const GeoPoint picked = *m_currentCenter;
    // Taking the callback out of the member lets it run at most once: a second confirm finds it
    // null and only leaves.
    if (auto picked_ = std::exchange(m_onPicked, nullptr))
        picked_(picked);
    leave();
}

MapView *LocationPickerWidget::buildMap()
{
    MapView::Options o;
    o.controller = m_locationManager->mapController();
    o.initialCenter = getInitialCenter();
    o.initialZoom = getInitialZoom();
    o.rotate = false;
    o.onPositionChanged = [this](const MapCamera &camera, bool hasGesture) {
        if (hasGesture)
            onMapMoved(camera.center);
    };
    o.onMapReady = [this] { onMapReady(); };
    auto *map = new MapView(o, m_body);
    map->setObjectName(QStringLiteral("pickerMap"));
    return map;
}

void LocationPickerWidget::buildMapWithControls()
{
    m_preparing->hide();
    m_preparing->deleteLater();
    // placeLayers tests this pointer, so it is cleared at once, while deleteLater frees the widget
    // afterwards.
    m_preparing = nullptr;
    m_map = buildMap();
    m_marker = new CentreMarker(m_body);
    rebuild();
    placeLayers();
    // Children made under an already visible parent stay hidden until shown. They also stack above
    // older siblings, so the bar and the button have to be raised over the map again.
    m_map->show();
    m_marker->show();
    m_marker->raise();
    m_bottom->raise();
    m_fab->raise();
}

QWidget *LocationPickerWidget::buildBottomButton(const QString &buttonText)
{
    auto *bar = new QWidget(m_body);
    bar->setObjectName(QStringLiteral("pickerBottomBar"));
    auto *row = Boxes::row(bar, {16, 0, 16, 0});
    MyBtn::Options o;
    o.type = 3;
    m_confirm = new MyBtn([this] { confirmLocation(); }, buttonText, o);
    m_confirm->setObjectName(QStringLiteral("confirmLocation"));
    QFont f = m_confirm->font();
    f.setBold(true);
    m_confirm->setFont(f);
    m_confirm->setMinimumHeight(44);
    row->addWidget(m_confirm);
    return bar;
}

// Refreshes only the position circles; an unknown position clears them. The current-position
// button can lead here before the map exists, hence the check.
void LocationPickerWidget::rebuild()
{
    if (!m_map)
        return;
    const auto current = m_locationManager->currentLocation();
    m_map->setCircles(current ? MapMarks::positionCircles(*current) : QList<CircleMarker>{});
}

void LocationPickerWidget::placeLayers()
{
    const QRect area = m_body->rect();
    if (m_preparing)
        m_preparing->setGeometry(area);
    if (m_map)
        m_map->setGeometry(area);
    // The bar lies over the map, 50 high and 10 above the bottom edge.
    constexpr int barHeight = 50, barGap = 10, fabMargin = 16;
    m_bottom->setGeometry(0, area.height() - barHeight - barGap, area.width(), barHeight);
    // The floating button at the end side above the bar.
    const int fabX = layoutDirection() == Qt::RightToLeft ? fabMargin : area.width() - fabMargin - m_fab->width();
    // With a body 400 by 700 the bar begins at y 640, and the 56-pixel button lies at x 16, y 568
    // in right-to-left layout.
    m_fab->move(fabX, area.height() - barHeight - barGap - fabMargin - m_fab->height());
    if (m_marker) {
        // In a column with a 25-pixel gap above it, centred on the map: its middle 12.5 below.
        const QPointF middle(area.width() / 2.0, area.height() / 2.0 + kMarkerDrop);
        // For the same body the middle is (200, 362.5), which puts the marker's corner at (182,
        // 344.5), rounded to (182, 345).
        m_marker->move(int(std::lround(middle.x() - m_marker->width() / 2.0)),
                       int(std::lround(middle.y() - m_marker->height() / 2.0)));
    }
}

bool LocationPickerWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        placeLayers();
    return QWidget::eventFilter(watched, event);
}
