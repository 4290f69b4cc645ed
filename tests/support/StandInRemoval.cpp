// The account server's removal of an account's data: the document history, or everything.
#include "StandInServer.h"

namespace {

// Differs from the sync script of the same file name only by its folder, so the whole path has to
// be compared.
const QString kStandInRemovalScript = QStringLiteral("/app/zolvani/add_to_server.php");

} // namespace

std::optional<StandInServer::Reply> StandInServer::removalAction(Role role, const HttpRequestData &req)
{
    if (role != Role::Account || req.path != kStandInRemovalScript)
        return std::nullopt;
    const QString action = req.field(QStringLiteral("action"));
    const bool history = action == QLatin1String("remove_all_history");
    // Once role and path have matched, an unknown action is answered with "error" here; only
    // another role or path gives nullopt, which lets answer() go on to its next handler.
    if (!history && action != QLatin1String("remove_all_data"))
        return Reply::text("error");
    const AccountState *a = checkUser(req.field(QStringLiteral("username")), req.field(QStringLiteral("password")));
    if (!a)
        return Reply::text("error");
    // Rows go by shop code. The history action names eight tables and touches no other; the full
    // one passes whatever tables() lists.
    m_syncStore.removeTables(a->shopCode,
                             history ? QStringList{QStringLiteral("buy_sell"), QStringLiteral("pay_recive"),
                                                   QStringLiteral("in_out"), QStringLiteral("cost"),
                                                   QStringLiteral("cheque"), QStringLiteral("deposit"),
                                                   QStringLiteral("withdrawal"), QStringLiteral("back_buy_sell")}
                                     : StandInSyncStore::tables());
    return Reply::text("successful");
}
