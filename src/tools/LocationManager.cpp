/*
 * Fetches the device's position through a chain of asynchronous steps: service enabled, permission
 * checked, permission requested if needed, position read. Failures in the chain end in fail, which
 * logs, reports and completes the caller's callback with no value. goToCurrentLocation adds a map
 * move to a successful result, and that move is carried out only after onMapReady.
 */
#include "tools/LocationManager.h"

#include "core/platform/Geolocation.h"

#include <QDebug>

namespace {
const QString kServiceOff = QStringLiteral("سرویس موقعیت‌یابی دستگاه غیرفعال است");
const QString kDenied = QStringLiteral("مجوز دسترسی به موقعیت مکانی رد شد");
const QString kDeniedForever = QStringLiteral("مجوز دسترسی برای همیشه رد شده است");

// The reasons of the service and the permission read as the errors they are raised as.
QString raised(const QString &reason) { return QStringLiteral("Exception: ") + reason; }
} // namespace

// The map controller is a child of this object and is deleted with it.
LocationManager::LocationManager(Reporter report, QObject *parent)
    : QObject(parent), m_report(std::move(report)), m_mapController(new MapController(this))
{ }

void LocationManager::fail(const QString &error, const Result &done)
{
    const QString text = QStringLiteral("خطا در دریافت موقعیت: ") + error;
    qDebug().noquote() << text;
    if (m_report)
        m_report(text);
    if (done)
        done(std::nullopt);
}

void LocationManager::getCurrentLocation(Result done)
{
    using Permission = GeolocationService::Permission;
    const std::shared_ptr<GeolocationService> service = Geolocation::service();
    service->isServiceEnabled(this, [this, service, done](bool on) {
        if (!on) {
            fail(raised(kServiceOff), done);
            return;
        }
        // Shared by the two ways to a granted permission, already held or just given. The captured
        // shared_ptr keeps the service alive until the chain has finished with it.
        auto position = [this, service, done] {
            service->currentPosition(this, [this, done](const GeolocationService::Position &p) {
                // The stored location is written only after this check, so a failure leaves the
                // previous one in place.
                if (!p.ok) {
                    fail(p.error, done);
                    return;
                }
                m_currentLocation = GeoPoint{p.latitude, p.longitude};
                if (done)
                    done(m_currentLocation);
            });
        };
        service->checkPermission(this, [this, service, done, position](Permission first) {
            if (first == Permission::DeniedForever) {
                fail(raised(kDeniedForever), done);
                return;
            }
            if (first == Permission::Granted) {
                position();
                return;
            }
            // Reached only when permission is neither granted nor refused for good.
            service->requestPermission(this, [this, done, position](Permission answer) {
                if (answer == Permission::Granted)
                    position();
                else
                    fail(raised(answer == Permission::DeniedForever ? kDeniedForever : kDenied), done);
            });
        });
    });
}

void LocationManager::moveToLocation(const GeoPoint &point)
{
    if (m_mapReady)
        m_mapController->move(point, kMoveZoom);
}

void LocationManager::goToCurrentLocation(std::function<void()> done)
{
    getCurrentLocation([this, done](std::optional<GeoPoint> p) {
        if (p)
            moveToLocation(*p);
        // Runs after a failure as well, so a caller can end its waiting state here.
        if (done)
            done();
    });
}

// A position that arrives later may still ask for a move, which the released controller ignores.
void LocationManager::dispose() { m_mapController->release(); }
