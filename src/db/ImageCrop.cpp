/*
 * Turns edited image bytes into a finished picture and does the arithmetic of a turn, mirror and
 * crop edit. finishCrop decodes, shrinks and encodes, then either stores Base64 text through
 * LogoUtils or writes a file. An Edit touches no pixels until apply, which orients the source
 * first and then cuts out cropPixels, because the crop fractions refer to the oriented picture.
 * The only shared state that changes is the atomic counter behind the crop names.
 */
#include "db/ImageCrop.h"

#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/Login.h"
#include "db/LogoUtils.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>

#include <atomic>
#include <cmath>

namespace ImageCrop {

namespace {
std::atomic<qint64> g_cropCounter{0};
} // namespace

bool isLogoStamp(const QString &name)
{
    return name == QLatin1String("logo") || name == QLatin1String("stamp") || name == QLatin1String("sign");
}

QString getCropExtention(const QString &imageName)
{
    return imageName.contains(QLatin1String("online_shop")) ? QStringLiteral("png") : QStringLiteral("jpg");
}

QString _newCropName(const QString &imageName)
{
    QString n = imageName.isEmpty() ? QStringLiteral("image") : imageName;
    n.replace(u'\\', u'/');
    // Keeps what follows the last slash; backslashes became slashes first, so both path styles
    // work. "a/b.c.jpg" ends up as "b_c_jpg".
    n = n.mid(n.lastIndexOf(u'/') + 1);
    n.replace(u'.', u'_');
    for (QChar &c : n) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok)
            c = u'_';
    }
    // The clock gives milliseconds, so names made within the same one share this number and differ
    // by the counter.
    const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
    return QStringLiteral("crop_") + n + u'_' + QString::number(micros) + u'_' + QString::number(g_cropCounter++);
}

QString _cropOutputFilePath(const QString &cropName, const QString &extention)
{
    const QString dir = Login::isLogIn() ? G::imgDir() : QString();
    // The folder is joined without a separator, so the string has to end with one already.
    if (!dir.isEmpty())
        return dir + cropName + u'.' + extention;
    return QDir::tempPath() + QStringLiteral("/kestrova_") + cropName + u'.' + extention;
}

QSize resizedSize(const QSize &size, double limit)
{
    // Both sides shrink by limit / longer, which keeps the proportions: 4000 × 3000 at 1000 gives
    // 1000 × 750. A limit of zero or less means no limit.
    const int longer = std::max(size.width(), size.height());
    if (limit <= 0 || longer <= limit)
        return size;
    // std::round takes halves away from zero: 2000 × 1001 at 1000 gives 1000 × 501.
    const int w = int(std::round(double(size.width()) * limit / longer));
    const int h = int(std::round(double(size.height()) * limit / longer));
    // A very thin picture could round to nothing: 5000 × 2 at 1000 gives a height of 0.4, which
    // rounds to 0 and is held at 1.
    return QSize(std::max(1, w), std::max(1, h));
}

QImage _resizeIfNeeded(const QImage &picture, double limit)
{
    const QSize to = resizedSize(picture.size(), limit);
    if (to == picture.size())
        return picture;
    return picture.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray encodeJpeg(const QImage &picture, int quality)
{
    if (picture.isNull())
        return {};
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The painter has its own block so that it is done with the image before save reads it.
        QPainter p(&flat);
        p.drawImage(0, 0, picture);
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!flat.save(&buf, "JPG", quality))
        return {};
    return out;
}

QByteArray encodePng(const QImage &picture)
{
    if (picture.isNull())
        return {};
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!picture.save(&buf, "PNG"))
        return {};
    return out;
}

Finished finishCrop(const QString &imageName, const QByteArray &editedBytes, double maxSide, const QString &extention,
                    const QString &outputFilePath)
{
    Finished r;
    try {
        const QImage decoded = ImageDecode::fromBytes(editedBytes, ImageDecode::Source::Local);
        if (decoded.isNull()) {
            r.error = QStringLiteral("the edited picture cannot be decoded");
            return r;
        }
        const bool shop = isLogoStamp(imageName);
        const QImage picture = _resizeIfNeeded(decoded, shop ? 350.0 : maxSide);
        if (shop) {
            const QByteArray png = encodePng(picture);
            if (png.isEmpty()) {
                r.error = QStringLiteral("PNG encoding failed");
                return r;
            }
            const QString text = QString::fromLatin1(png.toBase64());
            if (imageName == QLatin1String("logo"))
                LogoUtils::setLogo(text);
            else if (imageName == QLatin1String("stamp"))
                LogoUtils::setStamp(text);
            else
                LogoUtils::setSign(text);
            r.ok = true;
            r.png = png;
            return r;
        }
        const QByteArray bytes = extention == QLatin1String("jpg") ? encodeJpeg(picture) : encodePng(picture);
        if (bytes.isEmpty()) {
            r.error = QStringLiteral("encoding failed");
            return r;
        }
        const QString path =
            !outputFilePath.isEmpty() ? outputFilePath : G::imgDir() + QStringLiteral("crop.") + extention;
        if (path.isEmpty() || path.startsWith(u'.')) {
            r.error = QStringLiteral("no image folder");
            return r;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QSaveFile replaces the target only in commit, so a failed write leaves an earlier
        // picture at this path whole.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            r.error = QStringLiteral("cannot write ") + path;
            return r;
        }
        r.ok = true;
        r.path = path;
    } catch (const std::exception &e) {
        r = {};
        r.error = QString::fromUtf8(e.what());
    }
    return r;
}

void clearCropFile()
{
    const QString dir = G::imgDir();
    if (dir.isEmpty())
        return;
    const QString path = dir + QStringLiteral("crop.jpg");
    if (QFile::exists(path))
        QFile::remove(path);
}

// ---- the crop-and-rotate edit ----

Edit Edit::rotated() const
{
    Edit e = *this;
    e.quarterTurns = (quarterTurns + 1) % 4;
    // A clockwise turn moves a point (x, y) to (1 - y, x), so the area's lower left corner becomes
    // its upper left. An area at (0.1, 0.2) sized 0.3 × 0.4 becomes (0.4, 0.1) sized 0.4 × 0.3.
    e.crop = QRectF(1.0 - crop.y() - crop.height(), crop.x(), crop.height(), crop.width());
    // A fixed ratio turns with the picture: 4*3 becomes 3*4.
    static const int turned[] = {0, 1, 2, 4, 3, 6, 5};
    if (ratio >= 0 && ratio < 7)
        e.ratio = turned[ratio];
    return e;
}

Edit Edit::flipped() const
{
    Edit e = *this;
    // Mirroring what is shown undoes the turns' direction: M·R^k = R^-k·M.
    e.quarterTurns = (4 - quarterTurns) % 4;
    e.mirrored = !mirrored;
    // The right edge becomes the left one: x 0.1 with width 0.3 gives 0.6. Width and height stay,
    // so the chosen ratio still holds.
    e.crop = QRectF(1.0 - crop.x() - crop.width(), crop.y(), crop.width(), crop.height());
    return e;
}

const QList<Ratio> &ratios()
{
    // The order is tied to the table in Edit::rotated and to the index kept in Edit::ratio; a new
    // entry needs its turned partner there.
    static const QList<Ratio> r = {
        {QStringLiteral("Free"), 0},          {QStringLiteral("Original"), -1},   {QStringLiteral("1*1"), 1.0},
        {QStringLiteral("4*3"), 4.0 / 3.0},   {QStringLiteral("3*4"), 3.0 / 4.0}, {QStringLiteral("16*9"), 16.0 / 9.0},
        {QStringLiteral("9*16"), 9.0 / 16.0},
    };
    return r;
}

QSize shownSize(const QSize &source, const Edit &edit) { return edit.quarterTurns % 2 ? source.transposed() : source; }

QImage oriented(const QImage &source, const Edit &edit)
{
    // The mirror has to come before the turns: Edit::flipped and ImageEdit::shownToPicture count
    // on that order.
    QImage img = edit.mirrored ? source.mirrored(true, false) : source;
    if (edit.quarterTurns % 4)
        img = img.transformed(QTransform().rotate(90.0 * (edit.quarterTurns % 4)));
    return img;
}

QImage apply(const QImage &source, const Edit &edit)
{
    const QImage shown = oriented(source, edit);
    const QRect px = cropPixels(shown.size(), edit);
    return px == shown.rect() ? shown : shown.copy(px);
}

QRect cropPixels(const QSize &shown, const Edit &edit)
{
    const QRect all(QPoint(0, 0), shown);
    const QRect px = QRectF(edit.crop.x() * shown.width(), edit.crop.y() * shown.height(),
                            edit.crop.width() * shown.width(), edit.crop.height() * shown.height())
                         .toRect()
                         .intersected(all);
    // An area that rounds to no pixels or lies outside the picture yields the whole picture, not
    // an empty image.
    return px.isEmpty() ? all : px;
}

double ratioValue(int index, const QSize &source, const Edit &edit)
{
    if (index < 0 || index >= ratios().size())
        return 0;
    const double v = ratios()[index].value;
    if (v < 0) {
        // The picture's own ratio follows its turns: 4000 × 3000 gives 4/3 unturned and 3/4 after
        // one quarter turn.
        const QSize s = shownSize(source, edit);
        return s.height() > 0 ? double(s.width()) / s.height() : 0;
    }
    return v;
}

QRectF fitRatio(const QRectF &crop, double ratio, const QSize &shown)
{
    if (ratio <= 0 || shown.isEmpty())
        return crop;
    // Works in pixels, because equal fractions of width and height are not equal lengths. For
    // ratio 1 in 400 × 300 the full width would need a height of 400, so both sides become 300;
    // around the middle that gives (0.125, 0, 0.75, 1).
    const double W = shown.width(), H = shown.height();
    // Largest area of the ratio inside the picture, in pixels.
    double w = W, h = W / ratio;
    if (h > H) {
        h = H;
        w = H * ratio;
    }
    const QPointF c(crop.center().x() * W, crop.center().y() * H);
    // Shifts the area back inside when its centre lies near an edge. The fitting above keeps w
    // within W and h within H, so the upper bounds are not negative, as std::clamp requires.
    double x = std::clamp(c.x() - w / 2, 0.0, W - w);
    double y = std::clamp(c.y() - h / 2, 0.0, H - h);
    return QRectF(x / W, y / H, w / W, h / H);
}

} // namespace ImageCrop
