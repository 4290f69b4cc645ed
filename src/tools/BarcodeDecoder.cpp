/*
 * Finds the texts of barcodes in frames without holding up the thread that delivers them. submit()
 * either starts a frame through run() or parks it while another is in work; the worker scales it
 * with prepare(), reads it, and posts finished() back, which starts the parked frame and reports
 * the codes. The busy flag, the parked job and the generation have no lock, so submit() and
 * clear() must be called on the decoder's own thread.
 */
#include "tools/BarcodeDecoder.h"

#include "core/platform/VideoSource.h"

#include <QtConcurrent/QtConcurrentRun>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <string>
#include <type_traits>

namespace {

// The reader's text is UTF-16 in this version and UTF-8 in later ones.
template <typename Text>
QString barcodeDecoderText(const Text &s)
{
    // The branch not taken is discarded at compile time; it would not compile, because each
    // conversion accepts only its own string type.
    if constexpr (std::is_same_v<Text, std::string>)
        return QString::fromStdString(s);
    else
        return QString::fromStdWString(s);
}

const ZXing::DecodeHints &barcodeDecoderHints()
{
    // Built once on first use; the initialisation of a local static is thread-safe, so the worker
    // and a direct caller of decode() can share it.
    static const ZXing::DecodeHints hints = [] {
        ZXing::DecodeHints h;
        h.setFormats(ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::UPCA
                     | ZXing::BarcodeFormat::UPCE | ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code93
                     | ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::ITF | ZXing::BarcodeFormat::Codabar
                     | ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::Aztec
                     | ZXing::BarcodeFormat::PDF417);
        // This and the rotation below cost time on each frame but find codes that are harder to
        // read or turned.
        h.setTryHarder(true);
        h.setTryRotate(true);
        h.setMaxNumberOfSymbols(8);
        return h;
    }();
    return hints;
}

// The pixel layout of a picture as the reader names it; None for layouts it cannot read.
ZXing::ImageFormat barcodeDecoderLayout(QImage::Format f)
{
    // Qt defines its 32-bit formats as 0xAARRGGBB integers, so their bytes lie as B, G, R, A on a
    // little-endian machine and the other way round on a big-endian one. The 8888 formats are
    // defined byte by byte and need no such check.
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    switch (f) {
    case QImage::Format_Grayscale8:
        return ZXing::ImageFormat::Lum;
    case QImage::Format_RGB888:
        return ZXing::ImageFormat::RGB;
    case QImage::Format_BGR888:
        return ZXing::ImageFormat::BGR;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return little ? ZXing::ImageFormat::BGRX : ZXing::ImageFormat::XRGB;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return ZXing::ImageFormat::RGBX;
    default:
        return ZXing::ImageFormat::None;
    }
}

} // namespace

namespace BarcodeDecoding {

Prepared prepare(const QImage &frame, const QRect &crop, const QSize &limit)
{
    Prepared out{frame, crop.isEmpty() ? frame.rect() : crop.intersected(frame.rect())};
    if (frame.isNull())
        return out;
    // A missing or empty limit falls back to a square of the largest side; the next step also
    // holds a given limit to that side.
    QSize bound =
        limit.isValid() && !limit.isEmpty() ? limit : QSize(VideoSource::kMaxFrameSide, VideoSource::kMaxFrameSide);
    bound = bound.boundedTo(QSize(VideoSource::kMaxFrameSide, VideoSource::kMaxFrameSide));
    // The limit is a camera's landscape size; a portrait frame of the same camera fits it turned.
    if ((frame.width() > frame.height()) != (bound.width() > bound.height()))
        bound.transpose();
    // Frames are only ever made smaller; one that already fits goes on as it is, sharing its
    // pixels.
    if (frame.width() <= bound.width() && frame.height() <= bound.height())
        return out;
    // With a bound of 640x480, a 1280x960 frame is halved. A crop at (101, 50) of 301x200 becomes
    // (50.5, 25) of 150.5x100, and toAlignedRect() rounds it outwards to (50, 25) of 151x100, so
    // no edge of the window is lost. The intersection removes what the rounding may add beyond the
    // frame.
    const QSize to = frame.size().scaled(bound, Qt::KeepAspectRatio);
    const double sx = double(to.width()) / frame.width();
    const double sy = double(to.height()) / frame.height();
    out.frame = frame.scaled(to, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    out.crop = QRectF(out.crop.x() * sx, out.crop.y() * sy, out.crop.width() * sx, out.crop.height() * sy)
                   .toAlignedRect()
                   .intersected(out.frame.rect());
    return out;
}

QStringList decode(const QImage &frame, const QRect &crop)
{
    const QRect area = crop.isEmpty() ? frame.rect() : crop.intersected(frame.rect());
    if (frame.isNull() || area.isEmpty())
        return {};
    // The view made below points into these pixels without owning them, so this image must live
    // until the reading is done.
    QImage picture = frame;
    QRect at = area;
    ZXing::ImageFormat layout = barcodeDecoderLayout(picture.format());
    if (layout == ZXing::ImageFormat::None) {
        // Only the crop is converted.
        picture = frame.copy(area).convertToFormat(QImage::Format_Grayscale8);
        // The converted copy starts at the crop's corner, so the area is now the whole copy and no
        // longer the position in the frame.
        at = picture.rect();
        layout = ZXing::ImageFormat::Lum;
    }
    // The row length is passed on because QImage pads each row to a multiple of 4 bytes: a grey
    // row of 5 pixels takes 8 bytes.
    const ZXing::ImageView view =
        ZXing::ImageView(picture.constBits(), picture.width(), picture.height(), layout, int(picture.bytesPerLine()))
            .cropped(at.x(), at.y(), at.width(), at.height());
    QStringList texts;
    for (const ZXing::Result &r : ZXing::ReadBarcodes(view, barcodeDecoderHints()))
        if (r.isValid())
            texts << barcodeDecoderText(r.text());
    return texts;
}

} // namespace BarcodeDecoding

// An empty function, which is also the default argument, selects BarcodeDecoding::decode.
BarcodeDecoder::BarcodeDecoder(DecodeFn decode, QObject *parent)
    : QObject(parent), m_decode(decode ? std::move(decode) : DecodeFn(&BarcodeDecoding::decode))
{
    m_pool.setMaxThreadCount(1);
}

BarcodeDecoder::~BarcodeDecoder()
{
    m_hasPending = false;
    m_pool.waitForDone();
}

void BarcodeDecoder::submit(const QImage &frame, const QRect &crop, const QSize &limit)
{
    if (frame.isNull())
        return;
    if (m_busy) {
        m_pending = Job{frame, crop, limit};
        m_hasPending = true;
        return;
    }
    run(Job{frame, crop, limit});
}

void BarcodeDecoder::clear()
{
    m_hasPending = false;
    m_pending = {};
    // Marks the job in work as outdated: if it began with generation 3, the number is now 4 and
    // finished() drops its codes. m_busy stays set until then, so a frame submitted meanwhile is
    // parked.
    ++m_generation;
}

void BarcodeDecoder::run(Job job)
{
    m_busy = true;
    // The generation and the function are copied here, on the decoder's thread, so that the worker
    // reads neither member.
    const quint64 generation = m_generation;
    DecodeFn decode = m_decode;
    // The answer is posted to this object (the destructor waits for the worker, and a posted
    // call to a destroyed object is dropped).
    (void)QtConcurrent::run(&m_pool, [this, decode, job = std::move(job), generation] {
        const BarcodeDecoding::Prepared p = BarcodeDecoding::prepare(job.frame, job.crop, job.limit);
        const QStringList codes = decode(p.frame, p.crop);
        QMetaObject::invokeMethod(
            this, [this, generation, codes] { finished(generation, codes); }, Qt::QueuedConnection);
    });
}

void BarcodeDecoder::finished(quint64 generation, const QStringList &codes)
{
    ++m_decoded;
    m_busy = false;
    // The next frame starts before the signal goes out, so a slow receiver does not leave the
    // worker idle. It takes the current generation, since clear() would have removed a frame
    // parked before it.
    if (m_hasPending) {
        m_hasPending = false;
        run(std::exchange(m_pending, Job{}));
    }
    if (generation == m_generation && !codes.isEmpty())
        emit detected(codes);
}
