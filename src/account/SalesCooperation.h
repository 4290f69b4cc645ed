#pragma once

#include "core/CustomHttpClient.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The referral programme of the account: invite link, invited users, commission balance and
// entries, the bank card that payouts go to, and the payout request, all on the account's
// server ("/app/zolvani/actions.php" with the account's "userName" and "password").
namespace SalesCooperation {

struct Entry
{
    qint64 id = 0;
    qint64 amount = 0;
    bool payout = false;
    QString trackingCode;
    QString date; // Jalali
};

struct Info
{
    QList<Entry> entries;
    qint64 balance = 0;
    qint64 minimumPayout = 0; // 0: no payouts
    QString inviteLink;
    qint64 invitedUsers = 0;
    QString cardNumber;
    QString cardHolder;
    int cardState = 0; // 0 none, 1 waiting for review, 2 confirmed, 3 rejected
};

// nullopt when the body is not a JSON object.
std::optional<Info> parseInfo(const QByteArray &body);

// Sixteen digits once blanks and dashes are left out, passing the Luhn check.
bool isCardAcceptable(const QString &cardNumber);

// The two lines the card dialog shows for a state, each after five blanks; empty for a state
// it does not know.
QString cardStateText(int state);

// What the payout entry does after its checks.
enum class PayoutStep { Nothing, Refuse, Send };
struct PayoutCheck
{
    PayoutStep step = PayoutStep::Nothing;
    QString refusal; // for Refuse
};
PayoutCheck checkPayout(const Info &info, bool signedIn);

void readTransactions(QObject *context, std::function<void(const HttpReply &)> done);
// "cardNum" is the card field's text as shown, blanks included.
void applyCardInfo(const QString &cardNumber, const QString &holder, QObject *context,
                   std::function<void(const HttpReply &)> done);
// "amount" is the balance in decimal digits; the reply is "ok" or "error".
void requestPayout(qint64 amount, QObject *context, std::function<void(const HttpReply &)> done);

} // namespace SalesCooperation
