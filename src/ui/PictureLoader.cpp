#include "ui/PictureLoader.h"

#include "core/ImageDecode.h"

#include <QCoreApplication>
#include <QImage>

namespace {

QImage decodeCovering(const QString &file, const QSize &size)
{
    QImage img = ImageDecode::fromFileCovering(file, ImageDecode::Source::Local, size);
    if (img.isNull())
        return {};
    // The decoder stops at a size covering the box (it never enlarges); a scale and a centred
    // crop make it exactly the shown size, so painting is a plain copy.
    if (img.width() != size.width() || img.height() != size.height()) {
        img = img.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const int x = (img.width() - size.width()) / 2, y = (img.height() - size.height()) / 2;
        img = img.copy(x, y, size.width(), size.height());
    }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int costKiB(const QPixmap &p) { return std::max(1, int(qint64(p.width()) * p.height() * 4 / 1024)); }

} // namespace

PictureLoader::PictureLoader(qint64 budgetBytes, QObject *parent) : QObject(parent), m_budget(budgetBytes)
{
    m_cache.setMaxCost(int(std::max<qint64>(1, budgetBytes / 1024)));
    // Two decoders: enough to keep up with a scrolling view, and the UI thread keeps its core.
    m_pool.setMaxThreadCount(2);
}

PictureLoader::~PictureLoader()
{
    m_pending.clear();
    m_pool.clear();
    m_pool.waitForDone();
}

QString PictureLoader::keyOf(const QString &file, const QSize &size)
{
    return file + u'#' + QString::number(size.width()) + u'x' + QString::number(size.height());
}

QPixmap PictureLoader::picture(const QString &file, const QSize &size)
{
    if (file.isEmpty() || size.isEmpty())
        return {};
    const QString key = keyOf(file, size);
    if (const QPixmap *p = m_cache.object(key))
        return *p;
    enqueue(key, file, size, true);
    return {};
}

void PictureLoader::prefetch(const QString &file, const QSize &size)
{
    if (file.isEmpty() || size.isEmpty())
        return;
    const QString key = keyOf(file, size);
    if (!m_cache.contains(key))
        enqueue(key, file, size, false);
}

bool PictureLoader::isMissing(const QString &file, const QSize &size) const
{
    return m_missing.contains(keyOf(file, size));
}

void PictureLoader::dropPending() { m_pending.clear(); }

qint64 PictureLoader::cachedBytes() const { return qint64(m_cache.totalCost()) * 1024; }

void PictureLoader::enqueue(const QString &key, const QString &file, const QSize &size, bool urgent)
{
    if (m_missing.contains(key) || m_running.contains(key))
        return;
    for (qsizetype i = 0; i < m_pending.size(); ++i)
        if (m_pending.at(i).key == key) {
            if (urgent && i > 0)
                m_pending.move(i, 0);
            startMore();
            return;
        }
    if (urgent)
        m_pending.prepend({key, file, size});
    else
        m_pending.append({key, file, size});
    while (m_pending.size() > m_queueLimit)
        m_pending.removeLast();
    startMore();
}

void PictureLoader::startMore()
{
    while (!m_pending.isEmpty() && m_running.size() < m_pool.maxThreadCount()) {
        const Job job = m_pending.takeFirst();
        m_running.insert(job.key);
        // The destructor waits for the pool, so the loader outlives every decoding; an answer
        // still queued when it goes is dropped with its events.
        PictureLoader *owner = this;
        m_pool.start([owner, job] {
            const QImage image = decodeCovering(job.file, job.size);
            QMetaObject::invokeMethod(
                owner, [owner, job, image] { owner->deliver(job.key, job.file, image); }, Qt::QueuedConnection);
        });
    }
}

void PictureLoader::deliver(const QString &key, const QString &file, const QImage &image)
{
    m_running.remove(key);
    if (image.isNull()) {
        // Bounded: a folder full of broken files must not grow it without end.
        if (m_missing.size() > 20000)
            m_missing.clear();
        m_missing.insert(key);
    } else {
        auto *p = new QPixmap(QPixmap::fromImage(image));
        m_cache.insert(key, p, costKiB(*p));
    }
    startMore();
    emit ready(file);
}

void PictureLoader::waitIdle()
{
    while (!m_pending.isEmpty() || !m_running.isEmpty()) {
        m_pool.waitForDone(50);
        QCoreApplication::processEvents();
    }
}
