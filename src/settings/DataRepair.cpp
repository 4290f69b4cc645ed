/*
 * Empties, marks and counts database tables, and asks the server to remove its own copy. The steps
 * that change several tables share one Transaction, which takes effect only at commit(): an
 * exception or an early return before it leaves the tables as they were. Database exceptions in
 * the removal, marking and optimising calls are turned into a reason for the screen through
 * reasonOf. The local removal and the server request are separate calls, so their order is the
 * caller's to decide.
 */
#include "settings/DataRepair.h"

#include "core/Login.h"
#include "core/RequestParams.h"
#include "core/ServerAddress.h"
#include "db/DB.h"
#include "db/DbError.h"
#include "db/Img.h"
#include "db/SearchTable.h"
#include "db/TableRegistry.h"
#include "db/Tables.h"
#include "person/Person.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"
#include "records/Cost.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "records/Pay_Recive.h"
#include "records/Withdrawal.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace DataRepair {

namespace {

// Opens no transaction itself: the caller must hold one, or a failure halfway leaves some tables
// empty. Table names cannot be bound as SQL parameters, so they are joined into the text and must
// come from the program's own lists.
void dataRepairDeleteAll(const QStringList &tables)
{
    for (const QString &table : tables)
        DB::db().exec(QStringLiteral("Delete From ") + table);
}

} // namespace

QStringList historyTables()
{
    return {Buy_Sell::TABLE, Pay_Recive::TABLE, InOut::TABLE,      Cost::TABLE,
            Cheque::TABLE,   Deposit::TABLE,    Withdrawal::TABLE, BackBuySell::TABLE};
}

QStringList deviceTables() { return QStringList{Img::TABLE, SearchTable::TABLE} + TableRegistry::synchronisedTables(); }

QString reasonOf(const std::exception &e)
{
    // A DbError carries its own message, which is preferred to the general what() text.
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

std::optional<QString> removeAllHistory(QFuture<void> *recomputation)
{
    try {
        Transaction unit;
        dataRepairDeleteAll(historyTables());
        // The recomputations run inside the same unit after the deletes, so they work from the
        // emptied history and the totals never get committed out of step with it.
        Person::updateAll();
        Inventory::updateAllInventory();
        FundAcc::updateAll();
        unit.commit();
    } catch (const std::exception &e) {
        return reasonOf(e);
    }
    // The worker has a connection of its own: it starts once the history is gone for good.
    QFuture<void> all = Tables::updateAll();
    if (recomputation)
        *recomputation = all;
    return std::nullopt;
}

// IS NOT also counts rows whose mark is NULL, which "<> 1" would pass over: marks of 1, 0, -1 and
// NULL give 3. After markAllForResend every row counts as unsent.
qint64 unsentRowCount()
{
    qint64 n = 0;
    for (const QString &table : TableRegistry::synchronisedTables()) {
        SqlStatement st = DB::db().prepareOnce(QStringLiteral("SELECT COUNT(*) FROM ") + table
                                               + QStringLiteral(" WHERE send_to_server IS NOT 1"));
        if (st.step())
            n += st.int64(0);
    }
    return n;
}

DeviceRemoval removeDeviceData(bool refuseUnsent)
{
    DeviceRemoval out;
    try {
        Transaction unit;
        // Counted inside the unit: nothing written between the count and the deletes.
        if (refuseUnsent) {
            out.unsent = unsentRowCount();
            if (out.unsent > 0) {
                // Leaves without a commit; only counting has been done so far.
                out.result = DeviceRemoval::Result::Unsent;
                return out;
            }
        }
        dataRepairDeleteAll(deviceTables());
        // On success the result keeps its default, Removed.
        unit.commit();
    } catch (const std::exception &e) {
        out.result = DeviceRemoval::Result::Failed;
        out.reason = reasonOf(e);
    }
    return out;
}

int removeRowPictures(const QString &imageDir)
{
    // An empty path would make QDir work on the current directory.
    if (imageDir.isEmpty())
        return 0;
    // The table part may contain underscores itself: "a_b_12.jpg" gives "a_b". Capitals, or
    // anything after the number but ".jpg", do not match.
    static const QRegularExpression pictureName(QStringLiteral("^([a-z_]+)_[0-9]+\\.jpg$"));
    const QStringList synced = TableRegistry::synchronisedTables();
    const QSet<QString> tables(synced.begin(), synced.end());
    QDir dir(imageDir);
    int removed = 0;
    // The list of names is complete before the loop starts, so removing files does not disturb it.
    // A file that cannot be removed is skipped and not counted.
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = pictureName.match(name);
        if (m.hasMatch() && tables.contains(m.captured(1)) && dir.remove(name))
            ++removed;
    }
    return removed;
}

// As -1 is not 1, removeDeviceData(true) afterwards refuses as long as such rows remain.
std::optional<QString> markAllForResend()
{
    try {
        Transaction unit;
        for (const QString &table : TableRegistry::synchronisedTables())
            DB::db().exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" set send_to_server = -1"));
        unit.commit();
    } catch (const std::exception &e) {
        return reasonOf(e);
    }
    return std::nullopt;
}

// Runs without a Transaction because SQLite refuses VACUUM inside one. If ANALYZE then fails, a
// reason is returned although the compaction stays done.
std::optional<QString> optimise()
{
    try {
        DB::db().exec(QStringLiteral("VACUUM;"));
        DB::db().exec(QStringLiteral("ANALYZE;"));
    } catch (const std::exception &e) {
        return reasonOf(e);
    }
    return std::nullopt;
}

QUrl removalUrl()
{
    return ServerAddress::httpsUrl(Login::getServer(), QStringLiteral("/app/zolvani/add_to_server.php"));
}

RequestFields removalFields(const QString &action)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), action);
    f.insert(QStringLiteral("username"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    return f;
}

void postRemoval(const QString &action, QObject *context, std::function<void(const HttpReply &)> done)
{
    // The fields hold the account's password, so they must stay out of the log.
    qDebug().noquote() << "removal request:" << action;
    CustomHttpClient::postForm(removalUrl(), removalFields(action), context, std::move(done));
}

// The body must match exactly: a good status with other text, or even a trailing line break, does
// not count as removed.
bool removedOnServer(const HttpReply &reply) { return reply.isOk() && reply.body == "successful"; }

} // namespace DataRepair
