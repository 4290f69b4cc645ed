#pragma once

#include "core/CustomHttpClient.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The database work behind the settings screen's synchronisation repairs and the three degrees
// of removal: emptying the history or every table in one unit of work, the marks that offer
// every row to the server again, the count of rows the server never received, the account's row
// pictures, the optimisation, and the removal request to the account's server. No widgets; the
// screen shows the waits, questions and results.
namespace DataRepair {

// The document history, in the order it is emptied: every other table (persons, products,
// stores, cash boxes and accounts, settings, fiscal years) stays.
QStringList historyTables();
// "img", "search", then every synchronised table in its order.
QStringList deviceTables();

// Empties the history and recomputes the persons' turnover, the stock cache and the cash boxes'
// totals, all in one unit of work; after the commit the whole-database recomputation starts in
// its worker (its future in `recomputation` when given). Answers the reason of a failure, which
// leaves every table as it was and starts nothing.
std::optional<QString> removeAllHistory(QFuture<void> *recomputation = nullptr);

// Rows of the synchronised tables that the server has not confirmed (send_to_server other than
// 1): they exist on this device only.
qint64 unsentRowCount();

struct DeviceRemoval
{
    enum class Result { Removed, Unsent, Failed };
    Result result = Result::Removed;
    QString reason; // for Failed
    qint64 unsent = 0; // for Unsent
};
// Empties deviceTables() in one unit of work. With `refuseUnsent` rows the server never had
// stop it (Unsent, nothing deleted). A failure leaves every table as it was.
DeviceRemoval removeDeviceData(bool refuseUnsent);

// Removes the account's row pictures ("<table>_<id>.jpg" of a synchronised table) from the
// image folder; the profile picture and other files stay. Answers how many went.
int removeRowPictures(const QString &imageDir);

// Sets send_to_server to -1 in every row of every synchronised table, in one unit of work; the
// reason of a failure, which leaves every mark as it was.
std::optional<QString> markAllForResend();

// "VACUUM;" then "ANALYZE;" on the open database; the reason of a failure.
std::optional<QString> optimise();

// The reason text of a failed database step.
QString reasonOf(const std::exception &e);

// The removal request: HTTPS POST to the account's server, "/app/zolvani/add_to_server.php",
// the common fields, then "action", "username" and "password". 10 seconds at most (a time-out
// is the 408 "Error"); `done` runs once unless `context` goes first. Only the action is logged.
QUrl removalUrl();
RequestFields removalFields(const QString &action);
void postRemoval(const QString &action, QObject *context, std::function<void(const HttpReply &)> done);
inline QString removeAllHistoryAction() { return QStringLiteral("remove_all_history"); }
inline QString removeAllDataAction() { return QStringLiteral("remove_all_data"); }
// A reply that says the server removed the data.
bool removedOnServer(const HttpReply &reply);

} // namespace DataRepair
