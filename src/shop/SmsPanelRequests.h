#pragma once

#include "core/CustomHttpClient.h"
#include "core/RequestParams.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The conversation with the text-message panel of the account's server: one endpoint, five
// actions. Each request carries the common fields, "action", then the action's own fields in
// the panel's order, "username" and "password" among them. The password travels only in
// those fields: nothing here logs a field.
namespace SmsPanelRequests {

inline constexpr int kTimeoutMs = 10000;

// "https://<account server>/app/zolvani/sms.php".
QUrl url();

// ---- "send_sms" ----

enum class SendKey { Sell, Recive, Debt };
QString keyText(SendKey key); // "sell", "recive", "debt"

// What one send tells the panel; amounts already in their display form.
struct SendData
{
    SendKey key = SendKey::Debt;
    qint64 personId = 0;
    QString mobile;
    qint64 docId = 0; // not sent for the balance
    QString debt;
    QString price; // empty for the balance
};

// The person's phone as the panel takes it: no blanks, ASCII digits.
QString mobileOf(const QString &phone);
// An amount as the message shows it: the display form, one blank, the currency.
QString amountText(double amount);

// Each reads its record as it is now: the invoice is recomputed first, and the person's sums.
// The person of a document is the larger of its two sides (the shop is -1).
SendData sellData(qint64 invoiceId);
SendData reciveData(qint64 payReciveId);
SendData debtData(qint64 personId);

RequestFields sendFields(const SendData &data);

// The panel's answer to a send.
enum class SendOutcome {
    Sent, // a JSON object without a message
    Message, // a JSON object whose "message" is not empty
    Error, // "error"
    DraftNotValid, // "draft_not_valid"
    DraftNotInit, // "draft_not_init"
    NoCredit, // "no_credit"
    Unreadable, // a 200 body that is none of the words and no JSON object
    Failed, // any status other than 200; 408 for the time-out
};
struct SendResult
{
    SendOutcome outcome = SendOutcome::Failed;
    QString message;
    int status = 0;
};
// The four refusal words, compared with the whole body.
std::optional<SendOutcome> refusalOf(const QByteArray &body);
SendResult readSend(const HttpReply &reply);

// ---- "sms_list" and "check_sms" ----

RequestFields listFields(int part);
RequestFields checkFields(qint64 messageId);

struct SentMessage
{
    qint64 messageId = 0;
    QString mobile;
    qint64 personId = 0;
    qint64 sendDateTime = 0; // seconds since the epoch
    QString messageText;
    QString draftKey;
    int deliveryState = 0; // 1 delivered, 7 failed, else pending
};
struct ListPage
{
    double remainingSms = 0;
    QList<SentMessage> messages;
};
// nullopt for "error" and for anything that is no JSON object.
std::optional<ListPage> readList(const QByteArray &body);

struct Delivery
{
    QString messageText;
    qint64 sendDateTime = 0;
    qint64 deliveryDateTime = 0;
    QString deliveryState; // shown as it comes
    double cost = 0;
};
std::optional<Delivery> readCheck(const QByteArray &body);

// ---- "get_sms_panel_draft" and "set_sms_panel_draft" ----

// One kind's saved template as the panel keeps it.
struct KindTemplate
{
    bool present = false; // the reply carries an object for the kind (not absent, not null)
    bool saved = false; // and that object is not empty
    QString header;
    QString footer;
    QString isValid; // "1" approved, "0" waiting, "2" refused
    QString message; // the reviewer's remark
    bool attachDebt = false;
    bool attachLink = false;
};
struct PanelDraft
{
    QString sellBody;
    QString reciveBody;
    QString debtBody;
    std::optional<int> maxLength;
    KindTemplate sell;
    KindTemplate recive;
    KindTemplate debt;
};
RequestFields getDraftFields();
// nullopt for a body that is no JSON object.
std::optional<PanelDraft> readDraft(const QByteArray &body);

// The six texts as typed and the three switches.
struct Templates
{
    QString sellHeader;
    QString sellFooter;
    bool debtInSell = false;
    bool attachLink = false;
    QString reciveHeader;
    QString reciveFooter;
    bool debtInRecive = false;
    QString debtHeader;
    QString debtFooter;
    bool operator==(const Templates &) const = default;
};
RequestFields setDraftFields(const Templates &t);

enum class SaveOutcome {
    Saved, // "result" "successful"
    PhoneNotVerified, // "phone_number_not_verified"
    Error, // "error"
    Refused, // an object with another result: its "message" (may be empty)
    Failed, // any status other than 200
};
struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::Failed;
    QString message;
    int status = 0;
};
SaveResult readSave(const HttpReply &reply);

// What the editor says of a kind's review. The text is plain; the style is the screen's.
struct ReviewState
{
    enum class Style { None, Bold, BoldGreen, BoldRed };
    QString text;
    Style style = Style::None;
    bool operator==(const ReviewState &) const = default;
};
ReviewState reviewState(bool saved, const QString &message, const QString &isValid);

// The message as the panel builds it: header, the panel's middle part, footer, one a line.
QString preview(const QString &header, const QString &body, const QString &footer);

// ---- sending ----

// Posts the fields and waits 10 seconds (a time-out as 408 "Error"). Without the text-message
// right nothing leaves and false comes back; `done` then never runs.
bool post(const RequestFields &fields, QObject *context, std::function<void(const HttpReply &)> done);

} // namespace SmsPanelRequests
