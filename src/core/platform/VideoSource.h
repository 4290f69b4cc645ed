#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// A source of video frames for the barcode scanner: the device's camera, or still pictures
// played as frames (an installation setting or a test chooses them). Frames and state changes
// come on the thread that made the source, the interface thread.
class VideoSourceService : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Stopped,
        Starting,
        Running,
        NoCamera, // the machine has no camera at all
        Failed, // the source was there but failed; errorText() says why
    };

    ~VideoSourceService() override = default;

    // Starts the frames; a running source stays as it is.
    virtual void start() = 0;
    // Stops the frames; `done` runs (on this thread, after the call returns) once nothing
    // more comes from the source.
    virtual void stop(std::function<void()> done = {}) = 0;
    // The torch of the camera; a source without one ignores it.
    virtual void setTorch(bool on) = 0;
    virtual bool torch() const { return false; }
    // The largest frame the source delivers (the camera's negotiated size); a frame larger than
    // this is scaled down before it is decoded.
    virtual QSize frameSizeLimit() const = 0;

    State state() const { return m_state; }
    QString errorText() const { return m_error; }

signals:
    void frame(const QImage &image);
    void stateChanged(VideoSourceService::State state);

protected:
    void setState(State state, const QString &error = {})
    {
        if (state == m_state && error == m_error)
            return;
        m_state = state;
        m_error = error;
        emit stateChanged(state);
    }

private:
    State m_state = State::Stopped;
    QString m_error;
};

namespace VideoSource {

// Pictures are never decoded larger than this, whatever a source says of itself.
constexpr int kMaxFrameSide = 4096;

// The installed source: a test's, else the picture source the installation settings name
// ([scanner] image_source), else the system's default camera.
std::shared_ptr<VideoSourceService> service();
// Installs a source (tests, the try-it program); nullptr puts the default back.
void setService(std::shared_ptr<VideoSourceService> service);

} // namespace VideoSource
