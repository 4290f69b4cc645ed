/*
 * Passes moves and camera reads on to the callbacks of the attached map, until release drops them
 * for good.
 */
#include "tools/MapController.h"

void MapController::move(const GeoPoint &center, double zoom)
{
    if (m_mover && !m_released)
        m_mover(center, zoom);
}

MapCamera MapController::camera() const { return m_camera ? m_camera() : MapCamera{}; }

void MapController::release()
{
    m_released = true;
    detach();
}

void MapController::attach(Mover mover, CameraReader camera)
{
    // A map attaching late must not revive a released controller.
    if (m_released)
        return;
    m_mover = std::move(mover);
    m_camera = std::move(camera);
}

void MapController::detach()
{
    m_mover = nullptr;
    m_camera = nullptr;
}
