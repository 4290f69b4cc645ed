/*
 * Turns the system camera into a stream of pictures and decides which video source the program
 * uses. start() builds camera, session and sink and sets Starting; the camera's own signal then
 * moves the state to Running, and frames pass only from that point. stop() takes the chain down
 * again. service() makes a source on first use and keeps handing out that one until setService()
 * puts another in its place.
 */
#include "core/platform/VideoSource.h"

#include "core/InstallSettings.h"
#include "core/platform/ImageFileVideoSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// The default camera of the system through Qt Multimedia: camera → capture session → video
// sink, each frame handed on as a picture. Without a camera the source says so at once.
class SystemVideoSource : public VideoSourceService
{
public:
    void start() override
    {
        if (state() == State::Running || state() == State::Starting)
            return;
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull()) {
            setState(State::NoCamera);
            return;
        }
        m_camera = std::make_unique<QCamera>(device);
        m_session = std::make_unique<QMediaCaptureSession>();
        m_sink = std::make_unique<QVideoSink>();
        m_session->setCamera(m_camera.get());
        m_session->setVideoSink(m_sink.get());
        QObject::connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error e, const QString &text) {
            if (e != QCamera::NoError)
                setState(State::Failed, text.isEmpty() ? QStringLiteral("the camera failed") : text);
        });
        QObject::connect(m_camera.get(), &QCamera::activeChanged, this, [this](bool active) {
            if (active)
                setState(State::Running);
        });
        QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &f) {
            if (state() != State::Running || !f.isValid())
                return;
            const QImage image = f.toImage();
            if (!image.isNull())
                emit frame(image);
        });
        // Set before the camera starts: activeChanged may arrive during start(), and setting
        // Starting afterwards would overwrite Running, so the frame handler would drop the
        // pictures.
        setState(State::Starting);
        m_camera->start();
        if (m_torch)
            applyTorch();
    }

    void stop(std::function<void()> done) override
    {
        if (m_camera)
            m_camera->stop();
        // The session holds plain pointers to the sink and the camera, so it goes first.
        m_session.reset();
        m_sink.reset();
        m_camera.reset();
        // NoCamera and Failed outlive a stop, since setState() without a text would also clear
        // errorText().
        if (state() != State::NoCamera && state() != State::Failed)
            setState(State::Stopped);
        // The zero timer runs the callback from the event loop, after this call has returned; a
        // source destroyed before then drops it.
        if (done)
            QTimer::singleShot(0, this, std::move(done));
    }

    void setTorch(bool on) override
    {
        // The wish is kept even without a camera, and start() applies it later; torch() therefore
        // reports the wish, not the lamp.
        m_torch = on;
        applyTorch();
    }
    bool torch() const override { return m_torch; }

    QSize frameSizeLimit() const override
    {
        if (m_camera) {
            const QSize s = m_camera->cameraFormat().resolution();
            if (s.isValid() && !s.isEmpty())
                return s;
        }
        return {1920, 1080};
    }

private:
    void applyTorch()
    {
        if (!m_camera)
            return;
        const QCamera::TorchMode mode = m_torch ? QCamera::TorchOn : QCamera::TorchOff;
        if (m_camera->isTorchModeSupported(mode))
            m_camera->setTorchMode(mode);
    }

    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_sink;
    bool m_torch = false;
};

std::shared_ptr<VideoSourceService> &installedVideoSource()
{
    static std::shared_ptr<VideoSourceService> s;
    return s;
}

} // namespace

namespace VideoSource {

std::shared_ptr<VideoSourceService> service()
{
    // A reference to the shared slot, so the assignments below install the source. The setting is
    // read only while the slot is empty.
    auto &s = installedVideoSource();
    if (!s) {
        const QString pictures = InstallSettings::scannerImageSource();
        if (!pictures.isEmpty())
            s = std::make_shared<ImageFileVideoSource>(pictures);
        else
            s = std::make_shared<SystemVideoSource>();
    }
    return s;
}

void setService(std::shared_ptr<VideoSourceService> service) { installedVideoSource() = std::move(service); }

} // namespace VideoSource
