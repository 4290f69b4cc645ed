#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWidget;

// The row pictures of the bulk grids: one JPEG per product or variant (or person) in the
// account's image folder, named after its table and id. The file routines and the fetch from
// the account's server live here; choosing and cropping (defined with the screens) open the
// file dialog and the crop page.
class BEImagePicker
{
public:
    // Files the user chooses or drops are read only up to this size; larger ones are skipped.
    static constexpr qint64 kMaxPickedBytes = 256LL * 1024 * 1024;

    // The last segment of the path (after "\" or "/") with every ".jpg" removed.
    static QString nameOf(const QString &path);
    // The path when it is not blank and the file exists, else none.
    static std::optional<QString> fileOf(const QString &path);
    // The file's bytes when it exists, is not empty and is within kMaxPickedBytes.
    static std::optional<QByteArray> readFile(const QString &path);
    // Writes the bytes whole or not at all (a crash leaves the old file or the new one), making
    // the folders; an existing file is kept unless overwrite. False on error, which is logged as
    // "BEImagePicker.writeFile : " and given in `error`.
    static bool writeFile(const QString &path, const QByteArray &bytes, bool overwrite = false,
                          QString *error = nullptr);
    // Removes the file, empties the decoded-picture cache and forgets the path; false when
    // there was no file or it could not be removed.
    static bool deleteFile(const QString &path);
    // The path's next thumbnail checks the server again.
    static void forget(const QString &path);
    // update_time_milli of the row the picture belongs to; 0 when none (or on error).
    static qint64 docUpdateTime(const QString &path);

    // The fetch check: asks the account's server for the picture when the row changed since
    // the last settled attempt, at most once per path and run of the program. `done` gets true
    // when a picture arrived and was written; it runs at once when nothing is asked, else when
    // the reply came (not at all when `context` is gone by then).
    static void download(const QString &path, QObject *context, std::function<void(bool written)> done = {});
    static bool isBusy(const QString &path);
    static bool isChecked(const QString &path);

    // Choosing and cropping (the screens): each answers once with the picture's bytes or none.
    using Answer = std::function<void(const std::optional<QByteArray> &bytes)>;
    static void pick(QWidget *context, const QString &path, Answer answer);
    static void crop(QWidget *context, const QString &path, const QByteArray &bytes, Answer answer);
    static std::optional<QByteArray> _chooseBytes(QWidget *context);
    // Reads a file the user chose or dropped, within kMaxPickedBytes and only when it decodes
    // as a picture; none otherwise.
    static std::optional<QByteArray> readPicked(const QString &file);

    // The program's cache of decoded pictures, which the screens give: drop one file's
    // pictures, drop them all.
    static void setPictureCache(std::function<void(const QString &file)> evict, std::function<void()> clearAll);
    static void evictPicture(const QString &file);
    static void clearPictures();
};
