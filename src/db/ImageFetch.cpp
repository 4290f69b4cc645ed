/*
 * Decides whether a record picture has to be fetched, requests it and swaps the received file into
 * place. save_img drives the path: decide compares the row's change time with the time kept in
 * `img`, address builds the URL, and the reply handler writes the file, records the time and
 * passes the outcome to finish. Requests for the same base share one fetch through the pending
 * map. That map has no lock, so save_img and the reply handler have to run on the same thread.
 */
#include "db/ImageFetch.h"

#include "core/Hook.h"
#include "core/CustomHttpClient.h"
#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/Login.h"
#include "core/ServerAddress.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/TableRegistry.h"
#include "db/Img.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSaveFile>

#include <exception>

namespace ImageFetch {

namespace {

struct Waiter
{
    QPointer<QObject> context;
    // A null `context` can mean that none was given or that the object has since been destroyed.
    // This flag tells the two apart, and only the second silences `done`.
    bool hadContext = false;
    std::function<void(Outcome, const QString &)> done;
};

// Keyed by base. A key being present means a fetch is under way, so an entry left behind would
// block later fetches of that picture.
QHash<QString, QList<Waiter>> &pending()
{
    static QHash<QString, QList<Waiter>> p;
    return p;
}

Hook<void(const QString &)> &writtenListener()
{
    static Hook<void(const QString &)> l;
    return l;
}

void finish(const QString &base, Outcome outcome, const QString &file)
{
    // Taking the entry out before the callbacks run lets a callback call save_img for the same
    // base and start a new fetch instead of joining the finished one.
    const QList<Waiter> waiters = pending().take(base);
    for (const Waiter &w : waiters) {
        if (w.hadContext && !w.context)
            continue;
        if (w.done)
            w.done(outcome, file);
    }
}

void logError(const QString &what) { qWarning().noquote() << QStringLiteral("❌ save_img error: ") + what; }

// The synchronised tables, listed again only when the registry has changed: every picture
// shown asks, and a list built per picture cost more than the rest of its check.
const QSet<QString> &imageFetchSynchronisedTables()
{
    // Each thread keeps its own copy, so no lock is needed. The returned reference belongs to the
    // calling thread and its contents change with the next relisting.
    thread_local quint64 version = ~quint64(0);
    thread_local QSet<QString> tables;
    // The version is read before the list. If the registry changes in between, the older version
    // is stored and the next call lists again.
    const quint64 now = TableRegistry::version();
    if (now != version) {
        const QStringList listed = TableRegistry::synchronisedTables();
        tables = QSet<QString>(listed.cbegin(), listed.cend());
        version = now;
    }
    return tables;
}

// The table and id a base names, or an empty table when it names no synchronised row.
std::pair<QString, qint64> tableAndId(const QString &base)
{
    // The table is what comes before the last "_", a name without digits.
    const qsizetype last = base.lastIndexOf(u'_');
    // Covers both a name without "_" (-1) and one that starts with its only "_" (0), which would
    // leave an empty table name.
    if (last <= 0)
        return {};
    const QString table = base.left(last);
    for (const QChar c : table)
        if (c >= u'0' && c <= u'9')
            return {};
    if (!imageFetchSynchronisedTables().contains(table))
        return {};
    // Rebuilding the name from the parsed number rejects whatever the parser tolerates: "doc_007"
    // would be rebuilt as "doc_7", which differs, so it is refused.
    const qint64 id = Test::tInt(base.mid(last + 1));
    // Only exactly "<table>_<digits>" is a record picture: the name becomes part of an address
    // and of a file path, so nothing else of it may pass.
    if (id <= 0 || base != table + u'_' + QString::number(id))
        return {};
    return {table, id};
}

} // namespace

QString pictureBase(const QString &name)
{
    // The later of the two separators wins, and -1 means there is none: "a/b\doc_5.jpg" is cut at
    // 3 and ends as "doc_5".
    const int cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString base = cut >= 0 ? name.mid(cut + 1) : name;
    base.remove(QStringLiteral(".jpg"));
    return base;
}

qint64 getDocUpdateTime(const QString &name)
{
    const auto [table, id] = tableAndId(pictureBase(name));
    if (table.isEmpty())
        return 0;
    // The table name comes from the list of synchronised tables, never from the picture name.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT update_time_milli FROM ") + table
                                       + QStringLiteral(" WHERE ") + table + QStringLiteral("_id = ? LIMIT 1"));
    st.bind(1, id);
    if (!st.step())
        return 0;
    return Test::tInt(st.text(0));
}

Decision decide(const QString &name)
{
    Decision d;
    if (name.isEmpty() || name == QLatin1String("f"))
        return d;
    d.base = pictureBase(name);
    const qint64 last = Img::getLastTryGetImage(d.base);
    d.upd = getDocUpdateTime(name);
    if (d.upd == 0)
        return d;
    const QString dir = G::imgDir(Login::getLoginUserName());
    if (dir.isEmpty())
        return d;
    d.file = dir + d.base + QStringLiteral(".jpg");
    const QFileInfo info(d.file);
    // A missing file does not count as empty. After a 404 there may be no file at all, and the
    // recorded time must still keep the next build from asking again.
    const bool emptyFile = info.exists() && info.isFile() && info.size() == 0;
    // With `last` 1000, a row time of 1000 needs no fetch and 1500 does. A `last` of 0 means no
    // recorded time, so the picture is fetched.
    if (!emptyFile && last != 0 && last >= d.upd)
        return d;
    d.fetch = true;
    return d;
}

QUrl address(const QString &base)
{
    // The path is rebuilt from the checked table and id, not copied from `base`, so a caller that
    // skipped decide gets an invalid URL for a malformed name.
    const auto [table, id] = tableAndId(base);
    const QString shop = Login::getLoginShopCode();
    if (table.isEmpty() || shop.isEmpty())
        return {};
    return ServerAddress::httpsUrl(Login::getServer(), QStringLiteral("/app/zolvani/img/")
                                                           + ServerAddress::pathSegment(shop) + u'/' + table + u'_'
                                                           + QString::number(id) + QStringLiteral(".jpg"));
}

void save_img(const QString &name, QObject *context, std::function<void(Outcome, const QString &)> done)
{
    Decision d;
    try {
        d = decide(name);
    } catch (const std::exception &e) {
        logError(QString::fromUtf8(e.what()));
        // Resetting the decision clears `fetch`, so a check that threw is answered below as
        // NotNeeded with an empty file name.
        d = {};
    }
    Waiter w{context, context != nullptr, std::move(done)};
    if (!d.fetch) {
        // Queued although the answer is already known, so `done` does not run inside the caller's
        // own save_img call. The context is checked again when the event is delivered.
        if (w.done)
            QMetaObject::invokeMethod(
                qApp ? static_cast<QObject *>(qApp) : context,
                [w, file = d.file] {
                    if (!w.hadContext || w.context)
                        w.done(Outcome::NotNeeded, file);
                },
                Qt::QueuedConnection);
        return;
    }
    // Has to be read before the append, because operator[] creates the entry. Read afterwards it
    // would be true even for the first caller, and no request would be sent.
    const bool joined = pending().contains(d.base);
    pending()[d.base].append(std::move(w));
    if (joined)
        return;

    const QUrl url = address(d.base);
    if (!url.isValid()) {
        // finish must run here too: it removes the entry just added, and without it later calls
        // would join a fetch that was never sent.
        QMetaObject::invokeMethod(
            qApp, [base = d.base] { finish(base, Outcome::Failed, {}); }, Qt::QueuedConnection);
        return;
    }
    RequestOptions opt;
    opt.timeoutMs = 10000;
    opt.maxBodyBytes = ReplySize::picture;
    CustomHttpClient::postForm(
        url, RequestFields{}, nullptr,
        [d](const HttpReply &r) {
            Outcome outcome = Outcome::Failed;
            try {
                if (r.failure == HttpReply::Failure::None && r.statusCode == 200 && r.body.size() > 400) {
                    // An error page or a cut-off file must never replace a picture.
                    if (ImageDecode::isPicture(r.body, ImageDecode::Source::Network)) {
                        QDir().mkpath(QFileInfo(d.file).absolutePath());
                        // QSaveFile writes to a temporary file and replaces the target on commit,
                        // so a failed or short write leaves the old picture in place.
                        QSaveFile f(d.file);
                        if (f.open(QIODevice::WriteOnly) && f.write(r.body) == r.body.size() && f.commit()) {
                            // Recorded only after the commit, and with the row time seen by
                            // decide. If the row moves from 1500 to 1800 during the fetch, 1500 is
                            // stored and the next check asks again.
                            Img::setLastTryGetImage(d.base, d.upd);
                            outcome = Outcome::Written;
                            if (writtenListener())
                                writtenListener()(d.file);
                        } else {
                            logError(QStringLiteral("cannot write ") + d.file);
                        }
                    }
                } else if (r.failure == HttpReply::Failure::None && r.statusCode == 404) {
                    // A missing picture is settled as well, so it is not requested again until the
                    // row's time passes `upd`.
                    Img::setLastTryGetImage(d.base, d.upd);
                    outcome = Outcome::NotFound;
                }
            } catch (const std::exception &e) {
                logError(QString::fromUtf8(e.what()));
                outcome = Outcome::Failed;
            }
            // Stands after the try block so that written, refused and failed replies alike release
            // the entry and answer the waiters.
            finish(d.base, outcome, d.file);
        },
        opt);
}

int pendingCount() { return int(pending().size()); }

void setWrittenListener(std::function<void(const QString &)> listener) { writtenListener() = std::move(listener); }

} // namespace ImageFetch
