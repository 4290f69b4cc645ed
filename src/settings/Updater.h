#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The dialogs and the wait overlay the updater shows; the screens install them at start.
// Without them the updater shows nothing (tests record what it would show).
struct UpdaterUi
{
    // "بروزرسانی جدید ارائه شده است…" with "بله" (yes) and "خیر" (no); closed otherwise, neither runs.
    std::function<void(std::function<void()> yes, std::function<void()> no)> askUpdate;
    std::function<void()> upToDate;
    std::function<void()> noInternet;
    // Shows the not-cancellable wait overlay with the text, or changes the text of the one shown.
    std::function<void(const QString &text)> showWait;
    std::function<void()> dismissWait;
    // "خطا" / "خطا در دریافت فایل".
    std::function<void()> downloadFailed;
};

// Asks the information service whether a newer version exists, offers it, downloads the
// installer with its detached signature into a private temporary folder, starts it only when
// the signature matches the installation's public key, and then ends the program.
namespace Updater {

// The preference that holds the last offered version the user declined.
inline constexpr const char *kLastCheckVersion = "lastCheckVersion";
// A download larger than this is refused; one silent this long is given up.
inline constexpr qint64 kDownloadCap = qint64(1) << 30;
inline constexpr int kStallMs = 30000;
inline constexpr int kQuitDelayMs = 2000;

struct Offer
{
    bool exist = false; // "exist" is "yes"
    QString lastVersion; // "last_version" as text
    QString updateLink; // "update_link"
};
// A body that is no JSON object is no answer at all.
std::optional<Offer> parseReply(const QByteArray &body);

// The offered version: a whole number written in digits only; none (nullopt) otherwise.
std::optional<int> offeredVersion(const QString &text);

enum class Decision { Nothing, Ask, UpToDate };
Decision decide(const Offer &offer, int currentVersion, int lastCheckVersion, bool forceShowResult);

// The check. `answered` runs once the reply has been handled (also when nothing is shown or
// the request failed); with a context, nothing runs once the context has gone.
void checkUpdate(QObject *context, bool forceShowResult = false, std::function<void()> answered = {});

// The download, verification and hand-over. On success the program ends (through the quit
// routine) after kQuitDelayMs; on any failure it keeps running and shows downloadFailed.
void downloadNewVersionWindows(QObject *context, const QString &address);

// "درحال دریافت اطلاعات..." + new line + the whole percentage (0 without a total) + " %".
QString progressText(qint64 received, qint64 total);

void setUi(UpdaterUi ui);
// What ends the program once the installer runs (QCoreApplication::exit(0) by default).
void setQuitRoutine(std::function<void()> quit);
// A smaller cap for tests; 0 restores kDownloadCap.
void setDownloadCap(qint64 bytes);
// Whether a download is running (the tests wait for it to end).
bool isDownloading();

} // namespace Updater
