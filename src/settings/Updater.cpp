/*
 * Runs the whole self-update, from asking the server about a newer version to starting a verified
 * installer and ending the program. A check posts a request, parses the reply into an offer and
 * lets a pure decision function choose between asking, reporting and staying quiet. A yes leads to
 * a self-owning download object that fetches the installer to disk, then its signature into
 * memory, verifies the pair and only then starts the file. Dialogs, overlay and quit routine are
 * file-wide hooks that the screens install beforehand. These hooks, the cap and the running
 * counter are plain shared variables without a lock.
 */
#include "settings/Updater.h"

#include "account/SignInRequests.h"
#include "core/AppVersion.h"
#include "core/CustomHttpClient.h"
#include "core/Hook.h"
#include "core/InstallSettings.h"
#include "core/MyPost.h"
#include "core/MyPreferences.h"
#include "core/JsonText.h"
#include "core/ServerAddress.h"
#include "core/Test.h"
#include "core/platform/Installer.h"
#include "core/platform/Platform.h"
#include "settings/HelpRequests.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcUpdater, "kestrova.updater")

namespace {

// Each hook may be empty and is tested before it is called, so the logic also runs with no screens
// installed. The two functions passed here are the yes and the no action.
Hook<void(std::function<void()>, std::function<void()>)> s_updaterAsk;
Hook<void()> s_updaterUpToDate;
Hook<void()> s_updaterNoInternet;
Hook<void(const QString &)> s_updaterShowWait;
Hook<void()> s_updaterDismissWait;
Hook<void()> s_updaterFailed;
Hook<void()> s_updaterQuit;
// Zero or less means that the built-in limit applies; see cap().
qint64 s_updaterCap = 0;
// Counts live download objects and also refusals that are still waiting to be reported, so a test
// that waits for zero sees both kinds end.
int s_updaterRunning = 0;

// A detached signature is a few hundred bytes; anything far larger is not one.
constexpr qint64 kUpdaterSignatureCap = 64 << 10;

// Loads the preferences on first use, so a check does not depend on another part having loaded
// them before.
PrefStore &updaterPrefs()
{
    if (!MyPreferences::isLoaded())
        MyPreferences::loadPref();
    return MyPreferences::getPrefrences();
}

void updaterQuit()
{
    if (s_updaterQuit)
        s_updaterQuit();
    else
        QCoreApplication::exit(0);
}

// One download: the installer into a private folder, then its signature into memory, then the
// check and the start. It owns itself and goes when it has ended, one way or the other.
class UpdaterDownload : public QObject
{
public:
    // The application is the parent, so a download still running at shutdown is destroyed with it.
    // The counter rises here and not in start(), so even a start that fails at once counts until
    // the object is deleted.
    UpdaterDownload(const QUrl &url, QByteArray publicKey)
        : QObject(QCoreApplication::instance()), m_url(url), m_key(std::move(publicKey))
    {
        ++s_updaterRunning;
        // One timer measures silence, not total time: every sign of progress restarts it, so a
        // slow but steady download is never cut off.
        m_stall.setSingleShot(true);
        m_stall.setInterval(NetTimeouts::scaled(Updater::kStallMs));
        connect(&m_stall, &QTimer::timeout, this,
                [this] { fail(QStringLiteral("no data for %1 ms").arg(m_stall.interval())); });
    }
    // Runs only when the event loop handles deleteLater(), so isDownloading() stays true for a
    // moment after the end has been reported.
    ~UpdaterDownload() override { --s_updaterRunning; }

    void start()
    {
        // Owner-only, and ours alone: nobody else can plant or swap the file between its check
        // and its start, as they could in the shared temporary folder.
        m_dir = std::make_unique<QTemporaryDir>(
            QDir(Platform::tempDir()).filePath(QStringLiteral("kestrova-update-XXXXXX")));
        if (!m_dir->isValid())
            return fail(QStringLiteral("cannot create a temporary folder: ") + m_dir->errorString());
        m_file.setFileName(m_dir->filePath(QStringLiteral("new_version.exe")));
        // NewOnly makes the open fail if the name already exists, instead of writing into a file
        // that something else has put there.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(QStringLiteral("cannot create the file: ") + m_file.errorString());
        request(m_url);
    }

private:
    // The two requests run one after the other through the same slots; the phase decides the size
    // limit, where the bytes go and what follows the end.
    enum class Phase { Installer, Signature };

    qint64 cap() const
    {
        // The signature limit is fixed at 65536 bytes and ignores setDownloadCap(), which concerns
        // the installer alone.
        if (m_phase == Phase::Signature)
            return kUpdaterSignatureCap;
        return s_updaterCap > 0 ? s_updaterCap : Updater::kDownloadCap;
    }

    // Called once per phase. It must reset both counters: with the old m_total, onHeaders() would
    // return early for the signature and keep the installer's length.
    void request(const QUrl &url)
    {
        auto *client = CustomHttpClient::shared();
        if (!client)
            return fail(QStringLiteral("the trusted certificates cannot be loaded"));
        QNetworkRequest req(url);
        // Redirects may move to another https address, never down to plain http.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        req.setMaximumRedirectsAllowed(5);
        m_total = -1;
        m_received = 0;
        m_reply = client->manager()->get(req);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { onHeaders(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { onData(); });
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this] { m_stall.start(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
        // Started before any byte has come, so a server that never answers also ends in the stall
        // failure.
        m_stall.start();
    }

    // Gives 0 while the reply has no HTTP status, for instance when the connection failed; the
    // callers treat 0 as "not known yet", not as a refusal. It needs a live m_reply.
    int status() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    // The announced length, read once the final reply's headers are in; false when it is
    // beyond the limit (and the download has failed).
    bool onHeaders()
    {
        const int code = status();
        // A total of 0 or more means the headers were already read. A 3xx answer is skipped
        // because its length describes the redirect and not the file.
        if (m_total >= 0 || (code >= 300 && code < 400))
            return true;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // A missing length is stored as 0, unlike the -1 of "not read yet". With 0 the
        // completeness check and the percentage are left out, and only the cap limits the body.
        m_total = length.isValid() ? length.toLongLong() : 0;
        if (m_total > cap()) {
            fail(QStringLiteral("%1 bytes announced, more than the limit of %2").arg(m_total).arg(cap()));
            return false;
        }
        return true;
    }

    // False when the download has failed.
    bool onData()
    {
        m_stall.start();
        // The body of a refusal is not the file; the reply's end reports the status.
        const int code = status();
        if (code != 0 && code != 200) {
            m_reply->readAll();
            return true;
        }
        // Repeated here so that the announced length is judged before the first byte is stored,
        // whichever signal arrives first.
        if (!onHeaders())
            return false;
        const QByteArray block = m_reply->readAll();
        // Usual for the extra call from onFinished(), when all the data has been taken already.
        if (block.isEmpty())
            return true;
        m_received += block.size();
        // Tested before the write, so an excess block never reaches the disk. With 1000 bytes
        // announced, 1000 received pass and 1001 fail; without an announced length only the cap
        // counts.
        if (m_received > cap() || (m_total > 0 && m_received > m_total)) {
            fail(QStringLiteral("more bytes than %1").arg(m_total > 0 ? m_total : cap()));
            return false;
        }
        if (m_phase == Phase::Signature) {
            m_signature += block;
            return true;
        }
        // A short write counts as failure, since a file with a hole could only fail later at the
        // signature check.
        if (m_file.write(block) != block.size()) {
            fail(QStringLiteral("cannot write the file: ") + m_file.errorString());
            return false;
        }
        // Without a known total the overlay keeps its first text, as no percentage can be worked
        // out.
        if (m_total > 0 && s_updaterShowWait)
            s_updaterShowWait(Updater::progressText(m_received, m_total));
        return true;
    }

    void onFinished()
    {
        // After fail() the reply pointer is null, and status() below would dereference it.
        if (m_ended)
            return;
        // Takes the bytes that arrived together with the end; they must be counted before the
        // length is compared below.
        if (!onData())
            return;
        // The order of these checks picks the message: a 404 is logged as its status, while a
        // failed connection has status 0, passes here and is logged with the network error text.
        if (status() != 200 && status() != 0)
            return fail(QStringLiteral("status %1").arg(status()));
        if (m_reply->error() != QNetworkReply::NoError)
            return fail(m_reply->errorString());
        if (status() != 200)
            return fail(QStringLiteral("no status"));
        // A connection closed early can look like a finished body; the announced length tells.
        if (m_total > 0 && m_received != m_total)
            return fail(QStringLiteral("%1 of %2 bytes received").arg(m_received).arg(m_total));
        m_stall.stop();
        // This runs inside a signal of the reply, so the reply may not be deleted directly.
        m_reply->deleteLater();
        m_reply = nullptr;

        if (m_phase == Phase::Installer) {
            // QFile buffers its writes, so a full disk may show only now; close() alone would not
            // report it here.
            if (!m_file.flush()) {
                return fail(QStringLiteral("cannot write the file: ") + m_file.errorString());
            }
            // Closed before it is verified and run, because Windows refuses to start a program
            // that is still open for writing.
            m_file.close();
            m_phase = Phase::Signature;
            QUrl sigUrl = m_url;
            // Only the path gets the suffix and a query stays behind it: "/a/setup.exe?x=1"
            // becomes "/a/setup.exe.sig?x=1". It is built from the address first asked for, not
            // from a redirect target.
            sigUrl.setPath(m_url.path() + QStringLiteral(".sig"));
            return request(sigUrl);
        }

        // If the verification or the start below fails, fail() calls this hook a second time, so
        // the hook must bear being called with no overlay shown.
        if (s_updaterDismissWait)
            s_updaterDismissWait();
        QString error;
        // Must stay ahead of the permission change and the start: nothing downloaded is made
        // executable or run until its signature has matched.
        if (!Platform::verifyDownload(m_file.fileName(), m_signature, m_key, &error))
            return fail(QStringLiteral("verification: ") + error);
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!Platform::startInstaller(m_file.fileName()))
            return fail(QStringLiteral("the installer cannot be started"));
        // The installer runs from the private folder: it stays.
        m_dir->setAutoRemove(false);
        m_ended = true;
        qCInfo(lcUpdater) << "installer started";
        // Bound to the application and not to this object, which is deleted long before the delay
        // is over.
        QTimer::singleShot(Updater::kQuitDelayMs, QCoreApplication::instance(), [] { updaterQuit(); });
        deleteLater();
    }

    // The single way out for every failure, from a folder that cannot be made to a bad signature.
    // It can be called at any stage, with or without a reply, and only the first call has an
    // effect.
    void fail(const QString &error)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_stall.stop();
        if (m_reply) {
            // Must come before abort(), which emits finished at once and would lead back into
            // onFinished().
            m_reply->disconnect(this);
            // A reply that has failed by itself is ending already.
            if (m_reply->isRunning() && m_reply->error() == QNetworkReply::NoError)
                m_reply->abort();
            m_reply->deleteLater();
            m_reply = nullptr;
        }
        // The file has to be closed before its folder is removed, since Windows does not delete
        // open files.
        m_file.close();
        if (m_dir)
            m_dir->remove();
        qCWarning(lcUpdater).noquote() << QStringLiteral("❌ خطا در دانلود: ") + error;
        if (s_updaterDismissWait)
            s_updaterDismissWait();
        if (s_updaterFailed)
            s_updaterFailed();
        deleteLater();
    }

    QUrl m_url;
    QByteArray m_key;
    std::unique_ptr<QTemporaryDir> m_dir;
    QFile m_file;
    // A QPointer, so it turns null by itself if the reply is destroyed elsewhere, for example
    // together with its network manager.
    QPointer<QNetworkReply> m_reply;
    QTimer m_stall;
    Phase m_phase = Phase::Installer;
    qint64 m_total = -1;
    qint64 m_received = 0;
    QByteArray m_signature;
    bool m_ended = false;
};

void updaterRefuse(const QString &error)
{
    // Reported after the overlay has been seen, as a refused request would be.
    ++s_updaterRunning;
    QTimer::singleShot(0, QCoreApplication::instance(), [error] {
        --s_updaterRunning;
        qCWarning(lcUpdater).noquote() << QStringLiteral("❌ خطا در دانلود: ") + error;
        if (s_updaterDismissWait)
            s_updaterDismissWait();
        if (s_updaterFailed)
            s_updaterFailed();
    });
}

} // namespace

namespace Updater {

// Only the shape of the reply is judged here. The version text and the link are taken as they
// come; offeredVersion() and downloadNewVersionWindows() check them when they are needed.
std::optional<Offer> parseReply(const QByteArray &body)
{
    const QJsonDocument doc = JsonText::readDocument(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const auto text = [&o](const char *key) { return SignInRequests::textForm(o.value(QLatin1String(key))); };
    Offer offer;
    offer.exist = text("exist") == QLatin1String("yes");
    offer.lastVersion = text("last_version");
    offer.updateLink = text("update_link");
    return offer;
}

std::optional<int> offeredVersion(const QString &text)
{
    const QString t = text.trimmed();
    // Nine digits give at most 999999999, which fits a 32-bit int; ten could overflow it. So " 352
    // " gives a number, while "3.5.2" and an empty text give none.
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    // Compared with the ASCII digits on purpose: QChar::isDigit() would also accept Persian ones.
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return int(Test::tInt(t));
}

Decision decide(const Offer &offer, int currentVersion, int lastCheckVersion, bool forceShowResult)
{
    if (!offer.exist)
        return forceShowResult ? Decision::UpToDate : Decision::Nothing;
    const auto offered = offeredVersion(offer.lastVersion);
    if (!offered || *offered <= currentVersion)
        return Decision::Nothing;
    // Only the very version that was declined is kept quiet. With 351 running and 352 declined, an
    // automatic check that is offered 352 does nothing, one offered 353 asks again, and a forced
    // check asks for 352 too.
    if (!forceShowResult && *offered == lastCheckVersion)
        return Decision::Nothing;
    return Decision::Ask;
}

void checkUpdate(QObject *context, bool forceShowResult, std::function<void()> answered)
{
    const QString address = InstallSettings::signInPrimaryHost().trimmed() + QStringLiteral("/app/zolvani/actions.php");
    // The yes action may run long after the reply, when the screen is gone; the guarded pointer is
    // then null instead of dangling.
    QPointer<QObject> guard(context);
    MyPost::post(address, HelpRequests::fields(QStringLiteral("check_version")), context,
                 [forceShowResult, answered, guard](const ApiResponse &r) {
                     qCDebug(lcUpdater).noquote()
                         << "check_version statusCode ="
                         << (r.statusCode ? QString::number(*r.statusCode) : QStringLiteral("null"))
                         << "body =" << r.body.value_or(QString());
                     if (r.status == ApiStatus::noInternet || r.status == ApiStatus::timeout) {
                         if (forceShowResult && s_updaterNoInternet)
                             s_updaterNoInternet();
                     } else if (r.status == ApiStatus::success && r.statusCode == 200 && r.body) {
                         if (const auto offer = parseReply(r.body->toUtf8())) {
                             // 0 stands for "nothing declined yet".
                             const int last = updaterPrefs().getInt(QLatin1String(kLastCheckVersion)).value_or(0);
                             switch (decide(*offer, AppVersion::code(), last, forceShowResult)) {
                             case Decision::Ask:
                                 if (s_updaterAsk) {
                                     const int offered = offeredVersion(offer->lastVersion).value_or(0);
                                     const QString link = offer->updateLink;
                                     // Only the no action stores the version. After a yes whose
                                     // download fails, nothing is stored, so the next check offers
                                     // the same version again.
                                     s_updaterAsk([guard, link] { downloadNewVersionWindows(guard, link); },
                                                  [offered] {
                                                      updaterPrefs().setInt(QLatin1String(kLastCheckVersion), offered);
                                                  });
                                 }
                                 break;
                             case Decision::UpToDate:
                                 if (s_updaterUpToDate)
                                     s_updaterUpToDate();
                                 break;
                             case Decision::Nothing:
                                 break;
                             }
                         }
                     }
                     // Outside all the branches, so the caller hears of the end after a failed
                     // request or an unreadable body as well.
                     if (answered)
                         answered();
                 });
}

void downloadNewVersionWindows(QObject *context, const QString &address)
{
    Q_UNUSED(context); // the overlay covers the whole window, whichever screen asked
    // Shown before the checks below, so each refusal has an overlay to dismiss, just like a
    // download that fails later.
    if (s_updaterShowWait)
        s_updaterShowWait(progressText(0, 0));
    const QUrl url = ServerAddress::fromAddress(address);
    if (!url.isValid())
        return updaterRefuse(QStringLiteral("not an https address"));
    const QByteArray key = InstallSettings::updaterPublicKey();
    // Without the publisher's key nothing downloaded could ever be started: nothing is fetched.
    if (key.trimmed().isEmpty())
        return updaterRefuse(QStringLiteral("no public key is configured for updates"));
    (new UpdaterDownload(url, key))->start();
}

QString progressText(qint64 received, qint64 total)
{
    qint64 percent = 0;
    // Guards the division by zero, and the division rounds down: 999 of 1000 gives 99, so 100
    // appears only when everything is there. Sizes within the cap, times 100, stay far inside 64
    // bits.
    if (total > 0)
        percent = std::clamp<qint64>(received * 100 / total, 0, 100);
    return QStringLiteral("درحال دریافت اطلاعات...\n") + QString::number(percent) + QStringLiteral(" %");
}

// Replaces all six hooks at once; a member left empty in ui clears the hook set before. The quit
// routine is separate and stays as it is.
void setUi(UpdaterUi ui)
{
    s_updaterAsk = std::move(ui.askUpdate);
    s_updaterUpToDate = std::move(ui.upToDate);
    s_updaterNoInternet = std::move(ui.noInternet);
    s_updaterShowWait = std::move(ui.showWait);
    s_updaterDismissWait = std::move(ui.dismissWait);
    s_updaterFailed = std::move(ui.downloadFailed);
}

void setQuitRoutine(std::function<void()> quit) { s_updaterQuit = std::move(quit); }

// Read anew at each check of the size, so a change also affects a download that is already
// running.
void setDownloadCap(qint64 bytes) { s_updaterCap = bytes; }

bool isDownloading() { return s_updaterRunning > 0; }

} // namespace Updater
