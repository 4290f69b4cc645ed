#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Record pictures on the account's server. A record picture is the file
// <image folder><table>_<business id>.jpg of a synchronised table; it is asked for again only
// when its row has changed since the last fetch that settled it (the time kept in `img`), or
// when the local file is empty.
namespace ImageFetch {

// The last segment of a picture name (after the last "/" or "\"), without ".jpg".
QString pictureBase(const QString &name);

// The row's `update_time_milli` for a record picture name; 0 when the name is no record
// picture of a synchronised table, its id is 0, or the row does not exist.
qint64 getDocUpdateTime(const QString &name);

struct Decision
{
    bool fetch = false;
    QString base; // "<table>_<id>", checked
    qint64 upd = 0;
    QString file; // where a fetched picture is written
};
// Whether a build of a view showing `name` must ask the server (no network touched).
Decision decide(const QString &name);

// https://<server>/app/zolvani/img/<shop code>/<base>.jpg; invalid when a piece is refused.
QUrl address(const QString &base);

enum class Outcome {
    NotNeeded, // nothing asked
    Written, // a picture arrived and replaced the file; its time is recorded
    NotFound, // 404: the time is recorded, the file left as it was
    Failed, // anything else: nothing written or recorded, the next build asks again
};

// Runs the check and, when needed, the fetch. A fetch of the same picture already under way
// is joined instead of sent twice. `done` runs once, asynchronously for a fetch, and not at
// all when `context` is gone by then.
void save_img(const QString &name, QObject *context, std::function<void(Outcome, const QString &file)> done = {});

// Fetches under way (tests, benchmark).
int pendingCount();

// Called with the file whenever a fetched picture replaced it, so shown copies can be dropped.
void setWrittenListener(std::function<void(const QString &file)> listener);

} // namespace ImageFetch
