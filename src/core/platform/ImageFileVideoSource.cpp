#include "core/platform/ImageFileVideoSource.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

ImageFileVideoSource::ImageFileVideoSource(const QString &path, int framesPerSecond, QObject *parent) : m_path(path)
{
    setParent(parent);
    m_timer.setInterval(1000 / std::clamp(framesPerSecond, 1, 30));
    connect(&m_timer, &QTimer::timeout, this, [this] { next(); });
}

void ImageFileVideoSource::start()
{
    if (state() == State::Running)
        return;
    m_files.clear();
    m_at = 0;
    const QFileInfo info(m_path);
    if (m_path.isEmpty() || !info.exists()) {
        setState(State::Failed, QStringLiteral("no picture at ") + m_path);
        return;
    }
    if (info.isDir()) {
        QStringList filters;
        for (const QByteArray &f : QImageReader::supportedImageFormats())
            filters << QStringLiteral("*.") + QString::fromLatin1(f);
        const QDir dir(m_path);
        QStringList names = dir.entryList(filters, QDir::Files | QDir::Readable);
        QCollator order;
        order.setNumericMode(true);
        std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return order(a, b); });
        for (const QString &n : names)
            m_files << dir.filePath(n);
        if (m_files.isEmpty()) {
            setState(State::Failed, QStringLiteral("no pictures in ") + m_path);
            return;
        }
    } else {
        m_files << m_path;
    }
    setState(State::Running);
    m_timer.start();
    // The first picture at once, as a camera shows its first frame.
    QTimer::singleShot(0, this, [this] {
        if (state() == State::Running)
            next();
    });
}

void ImageFileVideoSource::stop(std::function<void()> done)
{
    m_timer.stop();
    if (state() == State::Running || state() == State::Starting)
        setState(State::Stopped);
    if (done)
        QTimer::singleShot(0, this, std::move(done));
}

void ImageFileVideoSource::next()
{
    if (m_files.isEmpty() || state() != State::Running)
        return;
    const QString file = m_files.at(m_at % m_files.size());
    m_at = (m_at + 1) % m_files.size();
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const QSize limit = frameSizeLimit();
    if (size.isValid() && (size.width() > limit.width() || size.height() > limit.height()))
        reader.setScaledSize(size.scaled(limit, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) {
        m_timer.stop();
        setState(State::Failed, reader.errorString() + QStringLiteral(": ") + file);
        return;
    }
    emit frame(image);
}
