#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QThreadPool>

#include <functional>

// Reading barcodes out of video frames: only the crop of the scan window is looked at.
namespace BarcodeDecoding {

// A frame and its crop as they are decoded: a frame larger than `limit` (or than
// VideoSource::kMaxFrameSide on a side) is scaled down to fit, and the crop with it; the crop
// is clipped to the frame. An empty crop means the whole frame.
struct Prepared
{
    QImage frame;
    QRect crop;
};
Prepared prepare(const QImage &frame, const QRect &crop, const QSize &limit);

// The texts of the codes found in the crop (the common one- and two-dimensional formats), in
// the order the reader gives them; a code without text gives an empty text.
QStringList decode(const QImage &frame, const QRect &crop);

} // namespace BarcodeDecoding

// Decodes frames on one worker thread, one at a time. A frame handed in while one is being
// decoded waits in a single place, and a newer one replaces it there: frames are dropped, never
// queued, so the reports keep up with what the camera shows now. Each result with codes comes
// back on the thread that made the decoder as detected().
class BarcodeDecoder : public QObject
{
    Q_OBJECT
public:
    // (frame, crop) → texts; runs on the worker. The default is BarcodeDecoding::decode.
    using DecodeFn = std::function<QStringList(const QImage &frame, const QRect &crop)>;

    explicit BarcodeDecoder(DecodeFn decode = {}, QObject *parent = nullptr);
    // Waits for the frame being decoded; the one waiting is dropped.
    ~BarcodeDecoder() override;

    // `crop` in the frame's pixels; `limit` the source's negotiated frame size.
    void submit(const QImage &frame, const QRect &crop, const QSize &limit);
    // Forgets the frame waiting (the scanner stopped); a result still being made is dropped.
    void clear();

    bool isBusy() const { return m_busy; }
    // Frames decoded so far.
    int decodedCount() const { return m_decoded; }

signals:
    void detected(const QStringList &codes);

private:
    struct Job
    {
        QImage frame;
        QRect crop;
        QSize limit;
    };
    void run(Job job);
    void finished(quint64 generation, const QStringList &codes);

    DecodeFn m_decode;
    QThreadPool m_pool;
    bool m_busy = false;
    bool m_hasPending = false;
    Job m_pending;
    int m_decoded = 0;
    quint64 m_generation = 0;
};
