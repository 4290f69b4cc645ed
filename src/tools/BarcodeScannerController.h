#pragma once

#include "core/platform/VideoSource.h"
#include "tools/BarcodeDecoder.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>

// The camera scanner behind the scanner screen: a video source, whose frames it keeps for the
// screen to show, and the decoder, which reads only the part of each frame under the screen's
// scan window. The screen gives the size of the area that shows the picture (scaled to cover
// it) and the window inside that area; reports of codes found come as detect().
class BarcodeScannerController : public QObject
{
    Q_OBJECT
public:
    explicit BarcodeScannerController(std::shared_ptr<VideoSourceService> source = VideoSource::service(),
                                      QObject *parent = nullptr);
    // Stops the source when it was started here.
    ~BarcodeScannerController() override;

    void start();
    // `done` runs once the source has stopped.
    void stop(std::function<void()> done = {});
    void toggleTorch();

    VideoSourceService *source() const { return m_source.get(); }
    VideoSourceService::State state() const { return m_source->state(); }
    QString errorText() const { return m_source->errorText(); }
    QImage lastFrame() const { return m_frame; }
    BarcodeDecoder *decoder() const { return m_decoder; }

    // The picture area's size and the scan window inside it, in logical pixels.
    void setScanWindow(const QSizeF &area, const QRectF &window);
    QRectF scanWindow() const { return m_window; }

    // Where a frame of that size lies in an area when scaled to cover it.
    static QRectF coverRect(const QSizeF &frame, const QSizeF &area);
    // The frame's pixels under a window of the area.
    static QRect cropFor(const QSize &frame, const QSizeF &area, const QRectF &window);

signals:
    void frameChanged();
    void stateChanged();
    void detect(const QStringList &codes);

private:
    void onFrame(const QImage &image);

    std::shared_ptr<VideoSourceService> m_source;
    BarcodeDecoder *m_decoder;
    QImage m_frame;
    QSizeF m_area;
    QRectF m_window;
    bool m_started = false;
};
