/*
 * Shows one fixed location on a map page, with floating buttons to open it through a link and to
 * bring the map back to it. The map reports its camera to the page, which remembers the zoom, and
 * the page moves the map through the shared MapController. The map and buttons are in no layout,
 * so placeButtons sets their geometry at construction and again whenever the body is resized.
 */
#include "tools/screens/LocationDisplay.h"

#include "core/MyColors.h"
#include "tools/MapController.h"
#include "tools/MapLinks.h"
#include "tools/screens/MapMarks.h"
#include "tools/screens/MapView.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/PageLook.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

LocationDisplay::LocationDisplay(const GeoPoint &location, const QString &title, double zoom, QWidget *parent)
    : QWidget(parent), m_location(location), m_zoom(zoom), m_mapController(new MapController(this))
{
    setObjectName(QStringLiteral("LocationDisplay"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#LocationDisplay{background:%1;}").arg(MyColors::bg_white().name()));
    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    col->addWidget(new MyAppBar(PageLook::titledBar(this, title)));

    m_body = new QWidget;
    m_body->installEventFilter(this);
    col->addWidget(m_body, 1);

    MapView::Options o;
    o.controller = m_mapController;
    o.initialCenter = m_location;
    o.initialZoom = m_zoom;
    o.rotate = true;
    // Only the zoom is kept, so the return button undoes panning but not zooming: opened at 15 and
    // zoomed to 17, the map goes back to m_location at 17.
    o.onPositionChanged = [this](const MapCamera &camera, bool) { m_zoom = camera.zoom; };
    // The map is created before the buttons because later siblings stack above earlier ones.
    m_map = new MapView(o, m_body);
    m_map->setObjectName(QStringLiteral("displayMap"));
    m_map->setCircles(MapMarks::positionCircles(m_location));

    const QColor accent = MyColors::color_attention(), onAccent = MyColors::textOn(accent);
    m_share = MapMarks::floatingButton(MyIcons::Kind::Share, accent, onAccent,
                                       QStringLiteral("اشتراک‌گذاری"), m_body);
    m_share->setObjectName(QStringLiteral("shareLocation"));
    connect(m_share, &QToolButton::clicked, this, [this] { openMap(); });
    m_centre =
        MapMarks::floatingButton(MyIcons::Kind::CenterFocus, accent, onAccent, QStringLiteral("برگشت به مرکز"), m_body);
    m_centre->setObjectName(QStringLiteral("backToCentre"));
    connect(m_centre, &QToolButton::clicked, this, [this] { backToCentre(); });
    placeButtons();
}

// Runs before QWidget's destructor deletes the children, so the controller and the map still exist
// when it is released.
LocationDisplay::~LocationDisplay() { m_mapController->release(); }

void LocationDisplay::openMap()
{
    // The link is made from the stored location, not from where the map has been moved. The error
    // callback captures nothing, so it does not depend on this page still being open.
    Common::openUrl(MapLinks::linkToOpen(m_location), [](const QString &error) { Common::showSnackBar(error); });
}

void LocationDisplay::backToCentre() { m_mapController->move(m_location, m_zoom); }

// Stacks the buttons up from the bottom, so the centre button must be placed before the share
// button, which reads its y. In a body 600 high with buttons 56 high, they land at 600 - 16 - 56 =
// 528 and 528 - 10 - 56 = 462.
void LocationDisplay::placeButtons()
{
    const QRect area = m_body->rect();
    m_map->setGeometry(area);
    constexpr int margin = 16, gap = 10;
    const int x = layoutDirection() == Qt::RightToLeft ? margin : area.width() - margin - m_share->width();
    m_centre->move(x, area.height() - margin - m_centre->height());
    m_share->move(x, m_centre->y() - gap - m_share->height());
}

bool LocationDisplay::eventFilter(QObject *watched, QEvent *event)
{
    // The body already has its new size when this event arrives, so rect() is current. The event
    // is still passed on afterwards.
    if (watched == m_body && event->type() == QEvent::Resize)
        placeButtons();
    return QWidget::eventFilter(watched, event);
}
