#pragma once

#include "core/platform/VideoSource.h"

#include <QStringList>
#include <QTimer>

// Still pictures played as a camera: one picture file, or every picture of a folder in name
// order, a few frames a second, round and round while it runs. A folder without pictures, or a
// picture that cannot be read, fails the source with the reason. Pictures are read no larger
// than frameSizeLimit() (a bigger one is scaled down as it is read).
class ImageFileVideoSource : public VideoSourceService
{
    Q_OBJECT
public:
    static constexpr int kDefaultFramesPerSecond = 4;

    explicit ImageFileVideoSource(const QString &path, int framesPerSecond = kDefaultFramesPerSecond,
                                  QObject *parent = nullptr);

    void start() override;
    void stop(std::function<void()> done = {}) override;
    void setTorch(bool on) override { m_torch = on; }
    bool torch() const override { return m_torch; }
    QSize frameSizeLimit() const override { return {1920, 1080}; }

    QString path() const { return m_path; }
    // The pictures in the order they play (after start()).
    QStringList files() const { return m_files; }

private:
    void next();

    QString m_path;
    QStringList m_files;
    qsizetype m_at = 0;
    QTimer m_timer;
    bool m_torch = false;
};
