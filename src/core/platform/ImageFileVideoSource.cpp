/*
 * Plays picture files as video frames on a timer. start() builds the ordered file list and enters
 * Running, then each tick calls next(), which decodes one picture, emits it and moves the position
 * on, wrapping at the end of the list. The state decides whether next() does anything, so a tick
 * that comes after a stop or a failure emits nothing. The list is read once per start: files added
 * to the folder later are played only after another start.
 */
#include "core/platform/ImageFileVideoSource.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace {

// Name order as people read it: runs of digits compare by their value ("frame2" before
// "frame10"), the rest letter by letter, ignoring case.
bool imageFileNameBefore(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Without leading zeros, a longer run is the larger number.
            QStringView x = QStringView(a).mid(i, ei - i), y = QStringView(b).mid(j, ej - j);
            // One digit is kept, so "000" becomes "0" rather than an empty run.
            while (x.size() > 1 && x.front() == u'0')
                x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0')
                y = y.mid(1);
            // For "frame2" and "frame010" the runs are "2" and "10" by now: one digit against two,
            // so "frame2" comes first. Comparing lengths avoids converting to an integer, which a
            // long run would overflow.
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int c = x.compare(y); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a.at(i).toCaseFolded(), cb = b.at(j).toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // One name has run out, so the one with less left comes first: "a" before "a1".
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    // Names equal so far, such as "a01" and "a1", still need a fixed order; the plain comparison
    // puts "a01" first.
    return a < b;
}

} // namespace

ImageFileVideoSource::ImageFileVideoSource(const QString &path, int framesPerSecond, QObject *parent) : m_path(path)
{
    setParent(parent);
    // The clamp also prevents a division by zero: a rate of 0 counts as 1 and gives 1000 ms, 4
    // gives 250 ms, and anything above 30 gives 33 ms.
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
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return imageFileNameBefore(a, b); });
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
    // A source that has failed keeps its Failed state and reason.
    if (state() == State::Running || state() == State::Starting)
        setState(State::Stopped);
    // The callback is posted with this object as its context, so it runs after stop() returns and
    // is dropped if the source is destroyed first.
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
    // The scaled size must be set before read(). With a limit of 1920x1080, a 4000x3000 picture is
    // read at 1440x1080. A format that cannot tell its size beforehand is read unscaled.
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
