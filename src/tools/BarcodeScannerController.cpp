/*
 * Passes camera frames to the screen and the part under the scan window to the decoder. onFrame()
 * stores and announces each frame, then submits it with its crop; found codes return through the
 * decoder's signal. m_started gates both directions.
 */
#include "tools/BarcodeScannerController.h"

#include <algorithm>

BarcodeScannerController::BarcodeScannerController(std::shared_ptr<VideoSourceService> source, QObject *parent)
    : QObject(parent), m_source(std::move(source)), m_decoder(new BarcodeDecoder({}, this))
{
    connect(m_source.get(), &VideoSourceService::frame, this, &BarcodeScannerController::onFrame);
    connect(m_source.get(), &VideoSourceService::stateChanged, this, [this] { emit stateChanged(); });
    connect(m_decoder, &BarcodeDecoder::detected, this, [this](const QStringList &codes) {
        if (m_started)
            emit detect(codes);
    });
}

BarcodeScannerController::~BarcodeScannerController()
{
    if (m_started)
        m_source->stop();
    // The source outlives the screen: nothing of it may reach this object any more.
    disconnect(m_source.get(), nullptr, this, nullptr);
}

void BarcodeScannerController::start()
{
    m_started = true;
    m_source->start();
}

void BarcodeScannerController::stop(std::function<void()> done)
{
    // Cleared first, so that frames still arriving while the source stops are ignored.
    m_started = false;
    m_decoder->clear();
    m_source->setTorch(false);
    m_source->stop(std::move(done));
}

void BarcodeScannerController::toggleTorch() { m_source->setTorch(!m_source->torch()); }

void BarcodeScannerController::setScanWindow(const QSizeF &area, const QRectF &window)
{
    m_area = area;
    m_window = window;
}

// The larger ratio fills the area and lets the other side overhang equally. A 1600x800 frame in a
// 400x400 area has ratios 0.25 and 0.5, so it shows as 800x400 at (-200, 0).
QRectF BarcodeScannerController::coverRect(const QSizeF &frame, const QSizeF &area)
{
    if (frame.isEmpty() || area.isEmpty())
        return {};
    const double scale = std::max(area.width() / frame.width(), area.height() / frame.height());
    const QSizeF shown = frame * scale;
    return {(area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2, shown.width(), shown.height()};
}

// Undoes that placement: in the same example a window at (100, 150) of 200x100 becomes (600, 300)
// of 400x200 in the frame. An empty frame, area or window gives an empty crop.
QRect BarcodeScannerController::cropFor(const QSize &frame, const QSizeF &area, const QRectF &window)
{
    const QRectF cover = coverRect(QSizeF(frame), area);
    if (cover.isEmpty() || window.isEmpty())
        return {};
    const double scale = cover.width() / frame.width();
    const QRectF inFrame((window.x() - cover.x()) / scale, (window.y() - cover.y()) / scale, window.width() / scale,
                         window.height() / scale);
    return inFrame.toAlignedRect().intersected(QRect(QPoint(0, 0), frame));
}

void BarcodeScannerController::onFrame(const QImage &image)
{
    if (!m_started)
        return;
    m_frame = image;
    // Sent before the crop is checked, so the picture shows even while nothing is decoded.
    emit frameChanged();
    // Until the screen has laid its window out nothing is decoded: codes count only inside it.
    const QRect crop = cropFor(image.size(), m_area, m_window);
    if (!crop.isEmpty())
        m_decoder->submit(image, crop, m_source->frameSizeLimit());
}
