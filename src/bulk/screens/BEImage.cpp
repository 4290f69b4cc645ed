/*
 * Paints row thumbnails from a pixmap cache and fills that cache from two worker threads. paint()
 * derives a key from the row's bytes or file and calls request() on a miss; the worker decodes and
 * posts the image back, and deliver() files it under its key and emits changed(), so that the next
 * paint finds it. fetchCheck() runs beside this and moves the row's epoch on when a download has
 * written the file. The maps and sets are touched on the UI thread alone, which is why they have
 * no lock.
 */
#include "bulk/screens/BEImage.h"

#include "bulk/BEImagePicker.h"
#include "core/ImageDecode.h"
#include "core/MyColors.h"
#include "ui/AppFonts.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

// Scales until the square is covered, then cuts the middle: 300 x 200 for side 100 becomes 150 x
// 100 and is copied from x 25. A null image stays null, which deliver() takes as a failure.
QImage beImageCovering(const QImage &image, int side)
{
    if (image.isNull())
        return {};
    const QImage scaled = image.scaled(QSize(side, side), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
}

} // namespace

BEImage::BEImage(QObject *parent) : QObject(parent)
{
    // A thumbnail of size 100 is decoded at 200 x 200, about 156 KiB with 32-bit pixels, so
    // roughly 315 of them fit.
    m_cache.setMaxCost(48 * 1024); // KiB
    m_pool.setMaxThreadCount(2);
}

BEImage::~BEImage()
{
    // Drops the queued decodings and waits for the running ones. A delivery still in the event
    // queue then finds its guard null and does nothing.
    m_pool.clear();
    m_pool.waitForDone();
}

void BEImage::paint(QPainter *p, const QRect &box, const QString &rowKey, const Input &in)
{
    // Creates the record on first sight. The reference must survive the whole paint, so nothing
    // called from here may insert into m_rows; fetchCheck() defers its work and keeps to that.
    Row &row = m_rows[rowKey];
    if (!row.made) {
        row.made = true;
        row.path = in.path;
        row.version = in.version;
        fetchCheck(rowKey, in);
    } else if (row.path != in.path || row.version != in.version) {
        row.path = in.path;
        row.version = in.version;
        // The new epoch changes the file's key, so a file that failed before is also tried again.
        ++row.epoch;
        fetchCheck(rowKey, in);
    }

    // A box 50 wide with size 100 gives scale 0.5 and a radius of 6, while the decoding side stays
    // 200: it follows the size, not the box.
    const qreal scale = in.size > 0 ? box.width() / in.size : 1;
    const int side = int(in.size * 2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->setPen(Qt::NoPen);
    const QColor frame =
        in.highlight ? MyColors::color_attention() : MyColors::withAlpha(MyColors::color_primary(), 0.3);
    p->setBrush(frame);
    // The same box on every row: copied once drawn.
    const qreal radius = 12 * scale;
    m_frames.draw(p, QRectF(box),
                  QStringLiteral("frame|") + QString::number(frame.rgba()) + u'|' + QString::number(radius),
                  [&frame, radius](QPainter &q, const QRectF &r) {
                      q.setRenderHint(QPainter::Antialiasing);
                      q.setPen(Qt::NoPen);
                      q.setBrush(frame);
                      q.drawRoundedRect(r, radius, radius);
                  });

    QPixmap picture;
    bool waiting = false;
    if (!in.bytes.isEmpty()) {
        // Needs no epoch: new bytes give a new hash or length, and with it a new key.
        const QString key = QStringLiteral("bytes|") + rowKey + u'|' + QString::number(qHash(in.bytes)) + u'|'
                            + QString::number(in.bytes.size());
        // The cache owns the pixmap and may evict it later, so a shared copy is taken at once.
        if (QPixmap *cached = m_cache.object(key))
            picture = *cached;
        else if (!m_failed.contains(key)) {
            request(key, QString(), in.bytes, side);
            waiting = true;
        }
    } else if (const auto file = BEImagePicker::fileOf(in.path)) {
        const QString key = *file + u'|' + QString::number(row.epoch);
        if (QPixmap *cached = m_cache.object(key))
            picture = *cached;
        else if (!m_failed.contains(key)) {
            request(key, *file, {}, side);
            waiting = true;
        }
    }
    // A ready picture becomes the one kept. While a decoding is under way the old one stays; with
    // no source, or a failed one, it is cleared and the icon appears.
    if (!picture.isNull())
        row.shown = picture;
    else if (!waiting)
        row.shown = QPixmap();
    const QPixmap &draw = picture.isNull() ? row.shown : picture;
    row.showing = !draw.isNull();
    if (!draw.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(box), 11 * scale, 11 * scale);
        p->setClipPath(clip);
        p->drawPixmap(box, draw);
    } else {
        const qreal icon = in.size / 3 * scale;
        const QRectF iconRect(box.center().x() - icon / 2 + 0.5, box.center().y() - icon / 2 + 0.5, icon, icon);
        // Every row without a picture shows the same mark: drawn once into a pixmap, at the
        // same fraction of a pixel, and copied from then on.
        const QColor ink = MyColors::text_always_white();
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        // Splits the position into whole pixels and a fraction. For a 100-wide box at 0 the icon
        // starts at 32.83: origin 32, inside 0.83. Rows with the same fraction share one pixmap.
        const QPointF origin(std::floor(iconRect.left()), std::floor(iconRect.top()));
        const QRectF inside = iconRect.translated(-origin);
        const QString iconKey = QString::number(int(in.icon)) + u'|' + QString::number(ink.rgba()) + u'|'
                                + QString::number(inside.x()) + u'|' + QString::number(inside.y()) + u'|'
                                + QString::number(inside.width()) + u'|' + QString::number(dpr);
        auto mark = m_icons.constFind(iconKey);
        if (mark == m_icons.constEnd()) {
            // Emptied before the insert, so the iterator used below stays valid.
            if (m_icons.size() >= 64)
                m_icons.clear();
            const QSize side(int(std::ceil(inside.right())) + 1, int(std::ceil(inside.bottom())) + 1);
            QPixmap drawn(side * dpr);
            drawn.setDevicePixelRatio(dpr);
            drawn.fill(Qt::transparent);
            {
                // The inner scope ends the painter before the pixmap is stored and drawn.
                QPainter ip(&drawn);
                ip.setRenderHint(QPainter::Antialiasing);
                MyIcons::paint(in.icon, ip, inside, ink);
            }
            mark = m_icons.insert(iconKey, drawn);
        }
        p->drawPixmap(origin, *mark);
        if (in.showAddText) {
            QFont f = AppFonts::font(12 * scale, true);
            p->setFont(f);
            p->setPen(MyColors::text_always_white());
            const QFontMetricsF fm(f);
            const QRectF line(box.left(), box.bottom() - 10 * scale - fm.height(), box.width(), fm.height());
            p->drawText(line, Qt::AlignCenter, QStringLiteral("افزودن تصویر"));
        }
    }
    p->restore();
}

void BEImage::fetchCheck(const QString &rowKey, const Input &in)
{
    if (!in.canFetch || in.path.trimmed().isEmpty())
        return;
    // The check reads the row's times and may ask the server: it runs after the frame that
    // showed the row, never inside its paint.
    QPointer<BEImage> self(this);
    // Copied because the input reference is no longer valid when the timer fires.
    const QString path = in.path;
    QTimer::singleShot(0, this, [self, rowKey, path] {
        if (!self)
            return;
        BEImagePicker::download(path, self, [self, rowKey](bool written) {
            if (!written || !self)
                return;
            // Only a written file moves the epoch on; otherwise the cached picture keeps its key.
            ++self->m_rows[rowKey].epoch;
            emit self->changed();
        });
    });
}

// Starts at most one decoding per key at a time, so repeated paints of a waiting row cost a
// lookup. An empty file name selects the bytes.
void BEImage::request(const QString &key, const QString &file, const QByteArray &bytes, int side)
{
    if (m_pending.contains(key))
        return;
    m_pending.insert(key);
    QPointer<BEImage> self(this);
    m_pool.start([self, key, file, bytes, side] {
        const QSize cover(side, side);
        const QImage decoded = file.isEmpty() ? ImageDecode::fromBytesCovering(bytes, ImageDecode::Source::Local, cover)
                                              : ImageDecode::fromFileCovering(file, ImageDecode::Source::Local, cover);
        const QImage image = beImageCovering(decoded, side);
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        // Posted to the application, which outlives this object; the guard is tested there, on the
        // UI thread, and not in the worker.
        QMetaObject::invokeMethod(
            app,
            [self, key, image] {
                if (self)
                    self->deliver(key, image);
            },
            Qt::QueuedConnection);
    });
}

// Clears the pending mark for failures too, or waitIdle() would never end. A failed key is not
// retried until clearCache() or a new key.
void BEImage::deliver(const QString &key, const QImage &image)
{
    m_pending.remove(key);
    if (image.isNull()) {
        m_failed.insert(key);
    } else {
        // The worker hands over a QImage because pixmaps belong to the UI thread.
        auto *px = new QPixmap(QPixmap::fromImage(image));
        // The cache takes ownership. The floor of 1 gives pictures under 1 KiB a cost, so they
        // count towards the limit.
        m_cache.insert(key, px, std::max<qsizetype>(1, qsizetype(image.sizeInBytes() / 1024)));
    }
    emit changed();
}

// Finished workers are not enough: their results are queued events, so these are run here, and the
// loop repeats in case a repaint has requested more. Call it on the UI thread.
void BEImage::waitIdle()
{
    while (!m_pending.isEmpty()) {
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Rows keep their epochs and shown pictures, so thumbnails stay visible while they are decoded
// again.
void BEImage::clearCache()
{
    m_cache.clear();
    m_failed.clear();
    m_icons.clear();
}
