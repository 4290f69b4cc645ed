/*
 * Reads, writes, deletes and downloads picture files. A download turns the file path into a name,
 * compares the row's update time with the last recorded try, asks the server and stores the reply.
 * Two sets of paths shared by the whole process steer it: busy holds the requests in flight,
 * checked the paths not to be asked about again until forget or a reset. Writing or deleting a
 * file also tells the picture cache through the hooks given to setPictureCache, so that an old
 * picture does not linger there.
 */
#include "bulk/BEImagePicker.h"

#include "core/CustomHttpClient.h"
#include "core/Hook.h"
#include "core/HttpExchange.h"
#include "core/ImageDecode.h"
#include "db/ImageFetch.h"
#include "db/Img.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QtDebug>

#include <exception>

namespace {

// The paths fetched now and those checked in this run, shared by every grid.
struct BEImagePickerSets
{
    QSet<QString> busy;
    QSet<QString> checked;
    BEImagePickerSets()
    {
        // The lambda keeps this, which stays valid because the instance used is the static one in
        // beImagePickerSets.
        Hooks::onReset([this] {
            busy.clear();
            checked.clear();
        });
    }
};

BEImagePickerSets &beImagePickerSets()
{
    static BEImagePickerSets sets;
    return sets;
}

Hook<void(const QString &)> &beImagePickerEvict()
{
    static Hook<void(const QString &)> hook;
    return hook;
}

Hook<void()> &beImagePickerClear()
{
    static Hook<void()> hook;
    return hook;
}

void beImagePickerLog(const QString &what) { qDebug().noquote() << QStringLiteral("BEImagePicker.download : ") + what; }

} // namespace

QString BEImagePicker::nameOf(const QString &path)
{
    // lastIndexOf gives -1 for an absent separator, so the larger result is the last separator of
    // either kind. a/b\c.jpg gives c; a path without separators is taken whole.
    const int cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = cut >= 0 ? path.mid(cut + 1) : path;
    name.remove(QStringLiteral(".jpg"));
    return name;
}

std::optional<QString> BEImagePicker::fileOf(const QString &path)
{
    if (path.trimmed().isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    return path;
}

std::optional<QByteArray> BEImagePicker::readFile(const QString &path)
{
    if (path.trimmed().isEmpty())
        return std::nullopt;
    QFile f(path);
    // The size is tested before reading, so a file over the limit is not loaded into memory.
    if (!f.exists() || f.size() <= 0 || f.size() > kMaxPickedBytes || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    // readAll has no error result; a failed read may show only as empty data.
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> BEImagePicker::readPicked(const QString &file)
{
    const std::optional<QByteArray> bytes = readFile(file);
    if (!bytes || !ImageDecode::isPicture(*bytes, ImageDecode::Source::Local))
        return std::nullopt;
    return bytes;
}

bool BEImagePicker::writeFile(const QString &path, const QByteArray &bytes, bool overwrite, QString *error)
{
    QString why;
    if (path.trimmed().isEmpty()) {
        why = QStringLiteral("no picture path");
    } else if (!overwrite && QFileInfo::exists(path)) {
        // An existing file with overwrite off counts as success: nothing is written, and neither
        // the cache nor the checked set is touched.
        return true;
    } else {
        // Through a temporary file renamed into place: the old picture or the new one, whole.
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            why = QStringLiteral("cannot make the folder of ") + path;
        } else {
            QSaveFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                why = f.errorString();
            else if (f.write(bytes) != bytes.size())
                why = f.errorString();
            else if (!f.commit())
                why = f.errorString();
            if (!why.isEmpty())
                f.cancelWriting();
        }
    }
    if (!why.isEmpty()) {
        qDebug().noquote() << QStringLiteral("BEImagePicker.writeFile : ") + why;
        if (error)
            *error = why;
        return false;
    }
    // Done after the commit, so that a picture loaded again comes from the new file. forget then
    // lets download consider the path again.
    evictPicture(path);
    forget(path);
    return true;
}

bool BEImagePicker::deleteFile(const QString &path)
{
    if (!fileOf(path))
        return false;
    if (!QFile::remove(path))
        return false;
    // Drops the whole cache, where writeFile evicts a single path.
    clearPictures();
    forget(path);
    return true;
}

void BEImagePicker::forget(const QString &path) { beImagePickerSets().checked.remove(path); }

bool BEImagePicker::isBusy(const QString &path) { return beImagePickerSets().busy.contains(path); }

bool BEImagePicker::isChecked(const QString &path) { return beImagePickerSets().checked.contains(path); }

qint64 BEImagePicker::docUpdateTime(const QString &path)
{
    try {
        return ImageFetch::getDocUpdateTime(nameOf(path));
    } catch (const std::exception &) {
        // An error looks the same as no update time; download takes both as nothing to fetch.
        return 0;
    }
}

// done gets true only when a new picture was written. On the early exits it runs before download
// returns, otherwise once the reply is handled, so a caller must be ready for both.
void BEImagePicker::download(const QString &path, QObject *context, std::function<void(bool)> done)
{
    BEImagePickerSets &sets = beImagePickerSets();
    const auto answer = [done](bool written) {
        if (done)
            done(written);
    };
    // A second call for a path in flight is answered false at once; it does not wait for the
    // first.
    if (path.trimmed().isEmpty() || sets.busy.contains(path) || sets.checked.contains(path)) {
        answer(false);
        return;
    }
    const QString name = nameOf(path);
    const qint64 t = docUpdateTime(path);
    if (t == 0) {
        sets.checked.insert(path);
        answer(false);
        return;
    }
    qint64 last = 0;
    try {
        last = Img::getLastTryGetImage(name);
    } catch (const std::exception &) {
        last = 0;
    }
    // With a recorded try of 100 and an update time of 100 the server is not asked; when the row's
    // time moves to 120 it is.
    if (last != 0 && last >= t) {
        sets.checked.insert(path);
        answer(false);
        return;
    }
    // The address is built from the checked table and id alone.
    const QUrl url = ImageFetch::address(name);
    if (!url.isValid()) {
        // No shop or server to ask (not signed in): nothing to fetch in this run.
        sets.checked.insert(path);
        answer(false);
        return;
    }
    // Set before the request starts, so that a call made meanwhile is turned away.
    sets.busy.insert(path);
    RequestOptions options;
    options.timeoutMs = 10000;
    options.maxBodyBytes = ReplySize::picture;
    // The guard turns null when context is destroyed; hadContext tells that case from a call made
    // without a context.
    const QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    CustomHttpClient::postForm(
        url, RequestFields{}, nullptr,
        [path, name, t, guard, hadContext, answer](const HttpReply &r) {
            BEImagePickerSets &sets = beImagePickerSets();
            bool written = false;
            const bool noReply = r.failure == HttpReply::Failure::NoConnection
                                 || r.failure == HttpReply::Failure::InvalidAddress
                                 || r.failure == HttpReply::Failure::Setup;
            if (noReply) {
                // Never reached the server: the next thumbnail of the path tries again.
                beImagePickerLog(QStringLiteral("no connection for ") + name);
            } else {
                sets.checked.insert(path);
                // A timeout becomes 408 and the other failures -1. Neither matches 200 or 404
                // below, so no try is recorded through Img, yet the path stays in checked and is
                // left alone until forget or a reset.
                const int status = r.failure == HttpReply::Failure::Timeout ? 408
                                   : r.failure == HttpReply::Failure::None  ? r.statusCode
                                                                            : -1;
                try {
                    // A 200 with 400 bytes or fewer is handled like a 404: t is recorded, and the
                    // server is not asked again until the row's time passes t. From 401 bytes on,
                    // the content decides.
                    if (status == 200 && r.body.size() > 400) {
                        // An error page or a cut-off file never becomes the picture, and then
                        // nothing is recorded: the next run asks again.
                        if (ImageDecode::isPicture(r.body, ImageDecode::Source::Network)) {
                            QString error;
                            evictPicture(path);
                            QDir().mkpath(QFileInfo(path).absolutePath());
                            QSaveFile f(path);
                            // t is recorded only after a successful commit. If a step fails,
                            // QSaveFile discards its temporary file, the old picture stays and no
                            // try is recorded.
                            if (f.open(QIODevice::WriteOnly) && f.write(r.body) == r.body.size() && f.commit()) {
                                Img::setLastTryGetImage(name, t);
                                written = true;
                            } else {
                                beImagePickerLog(QStringLiteral("cannot write ") + path + QStringLiteral(": ")
                                                 + f.errorString());
                            }
                        }
                    } else if (status == 200 || status == 404) {
                        // The server has no picture for this version of the row.
                        Img::setLastTryGetImage(name, t);
                    }
                } catch (const std::exception &e) {
                    beImagePickerLog(QString::fromUtf8(e.what()));
                    written = false;
                }
            }
            // Reached after a caught exception too; a path left in busy would be refused until a
            // reset.
            sets.busy.remove(path);
            // The file and the sets are already settled here; only the callback is dropped, as it
            // may use the destroyed object.
            if (hadContext && !guard)
                return;
            answer(written);
        },
        options);
}

void BEImagePicker::setPictureCache(std::function<void(const QString &)> evict, std::function<void()> clearAll)
{
    // Until the hooks are set, evictPicture and clearPictures do nothing.
    beImagePickerEvict() = std::move(evict);
    beImagePickerClear() = std::move(clearAll);
}

void BEImagePicker::evictPicture(const QString &file)
{
    if (beImagePickerEvict())
        beImagePickerEvict()(file);
}

void BEImagePicker::clearPictures()
{
    if (beImagePickerClear())
        beImagePickerClear()();
}
