#pragma once

#include "core/UndoHistory.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

// What the image editor does around the picture: the names and places of its output files,
// the size limit and the encoding of the result, and the crop-and-rotate edit itself. No
// widgets here; the editor page (MyCrop) and the image view (MyImageView) call these.
namespace ImageCrop {

// "logo", "stamp" or "sign": the shop's pictures kept in the `setting` table.
bool isLogoStamp(const QString &name);

// "png" for the online shop's pictures, else "jpg".
QString getCropExtention(const QString &imageName);
// "crop_<last segment, safe>_<microseconds>_<counter>"; the process-wide counter rises.
QString _newCropName(const QString &imageName);
// In the account's image folder when signed in, else "<temp>/kestrova_<name>.<ext>".
QString _cropOutputFilePath(const QString &cropName, const QString &extention);

// Scaled down so neither side exceeds `limit` (halves rounded away from zero); never enlarged.
QSize resizedSize(const QSize &size, double limit);
QImage _resizeIfNeeded(const QImage &picture, double limit);

// Pixels with transparency laid on white, then JPEG at quality 60 (transparent areas would
// otherwise turn black).
QByteArray encodeJpeg(const QImage &picture, int quality = 60);
QByteArray encodePng(const QImage &picture);

struct Finished
{
    bool ok = false;
    QString path; // the written file (record and other pictures)
    QByteArray png; // the stored PNG (logo, stamp, sign)
    QString error;
};
// `_finishCrop` without the page: decode the editor's bytes, limit (350 for the shop's
// pictures), then write the file (`_handleRegularImage`) or store the Base64 PNG
// (`_handleLogoStamp`). Nothing is written when a step fails.
Finished finishCrop(const QString &imageName, const QByteArray &editedBytes, double maxSide, const QString &extention,
                    const QString &outputFilePath);

// Deletes "crop.jpg" of the image folder when it exists.
void clearCropFile();

// The crop-and-rotate edit, in the coordinates of the picture as shown: the source mirrored
// (when `mirrored`) and then turned clockwise by `quarterTurns` quarters; the crop area is a
// fraction of that shown picture (0..1 on both axes).
struct Edit
{
    int quarterTurns = 0;
    bool mirrored = false;
    QRectF crop{0, 0, 1, 1};
    int ratio = 0; // index into ratios()

    bool operator==(const Edit &) const = default;

    Edit rotated() const; // a quarter turn clockwise, the crop area turning with the picture
    Edit flipped() const; // mirrored left to right as shown
};

struct Ratio
{
    QString label;
    double value; // width / height; 0 free, -1 the picture's own
};
// "Free", "Original", "1*1", "4*3", "3*4", "16*9", "9*16".
const QList<Ratio> &ratios();

QSize shownSize(const QSize &source, const Edit &edit);
// The picture as shown, without the crop.
QImage oriented(const QImage &source, const Edit &edit);
// The finished picture.
QImage apply(const QImage &source, const Edit &edit);
// The largest area of the ratio (width / height in pixels of the shown picture), centred on
// the current area's centre and kept inside the picture.
QRectF fitRatio(const QRectF &crop, double ratio, const QSize &shown);
// The pixel ratio of a ratio entry for a shown picture (0 for free).
double ratioValue(int index, const QSize &source, const Edit &edit);

// Undo and redo over committed edits.
using History = UndoHistory<Edit>;

// The pixels of the crop area in a shown picture of the given size (the whole picture when
// the area rounds to nothing or to all of it).
QRect cropPixels(const QSize &shown, const Edit &edit);

} // namespace ImageCrop
