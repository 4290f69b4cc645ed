#pragma once

#include "core/platform/VideoSource.h"

#include <QTimer>

#include <memory>

// A video source that plays what the test hands it, one frame at a time, and fails as its
// script says; it counts what it was asked. Installed with install();
// VideoSource::setService(nullptr) removes it.
class ScriptedVideoSource : public VideoSourceService
{
public:
    // The machine has no camera: every start says so.
    bool noCamera = false;
    // Every start fails with this reason while it is set.
    QString failStarts;
    QSize limit{1280, 720};

    int starts = 0;
    int stops = 0;
    bool torchOn = false;

    static std::shared_ptr<ScriptedVideoSource> install()
    {
        auto s = std::make_shared<ScriptedVideoSource>();
        VideoSource::setService(s);
        return s;
    }

    void start() override
    {
        ++starts;
        if (noCamera)
            setState(State::NoCamera);
        else if (!failStarts.isEmpty())
            setState(State::Failed, failStarts);
        else
            setState(State::Running);
    }
    void stop(std::function<void()> done = {}) override
    {
        ++stops;
        if (state() != State::NoCamera)
            setState(State::Stopped);
        if (done)
            QTimer::singleShot(0, this, std::move(done));
    }
    void setTorch(bool on) override { torchOn = on; }
    bool torch() const override { return torchOn; }
    QSize frameSizeLimit() const override { return limit; }

    // Hands one frame to whoever listens; false (and nothing handed) unless running.
    bool hand(const QImage &image)
    {
        if (state() != State::Running)
            return false;
        emit frame(image);
        return true;
    }
    // The running source fails now.
    void fail(const QString &reason) { setState(State::Failed, reason); }
};
