// Choosing and cropping the row pictures of the bulk grids (BEImagePicker's screen half).
#include "bulk/BEImagePicker.h"

#include "db/ImageCrop.h"
#include "ui/CommonUi.h"
#include "ui/MyCrop.h"
#include "ui/MyImageView.h"

#include <QFile>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

// The program's cache of decoded pictures is the image views' shared one.
void beImagePickerUiInstallCache()
{
    BEImagePicker::setPictureCache([](const QString &file) { MyImageView::_evict(file); },
                                   [] { MyImageView::clearImageCache(); });
}

} // namespace

std::optional<QByteArray> BEImagePicker::_chooseBytes(QWidget *context)
{
    const QString file = MyImageView::askFile(context);
    if (file.isEmpty())
        return std::nullopt;
    return readPicked(file);
}

void BEImagePicker::pick(QWidget *context, const QString &path, Answer answer)
{
    const QPointer<QWidget> guard(context);
    const std::optional<QByteArray> bytes = _chooseBytes(context);
    if (!bytes || (context && !guard)) {
        if (answer)
            answer(std::nullopt);
        return;
    }
    crop(context, path, *bytes, std::move(answer));
}

void BEImagePicker::crop(QWidget *context, const QString &path, const QByteArray &bytes, Answer answer)
{
    Q_UNUSED(context);
    beImagePickerUiInstallCache();
    clearPictures();
    // The page writes its result to a file of its own; the row's file is written by the caller.
    struct Result
    {
        std::optional<QByteArray> bytes;
        QString file;
    };
    auto result = std::make_shared<Result>();
    MyCrop::Params params;
    params.imageName = path;
    params.imageBytes = bytes;
    params.maxSide = 1000;
    params.extention = QStringLiteral("jpg");
    params.outputFilePath = ImageCrop::_cropOutputFilePath(ImageCrop::_newCropName(path), params.extention);
    params.onDone = [result](const QString &file, const QByteArray &png) {
        if (!png.isEmpty())
            result->bytes = png;
        result->file = file;
    };
    auto *page = new MyCrop(std::move(params));
    // Once the page has gone: what it reported; a cancelled page gives none, so the row keeps
    // its present picture untouched.
    QObject::connect(page, &QObject::destroyed, [result, path, answer] {
        std::optional<QByteArray> out = result->bytes;
        if (!out && !result->file.isEmpty()) {
            out = readFile(result->file);
            QFile::remove(result->file);
        }
        forget(path);
        if (answer)
            answer(out);
    });
    Common::openActivity(page);
}
