/*
 * Builds the form fields of the panel's actions, posts them and turns the replies into typed
 * results. A caller lets a field builder lay out its data, hands the fields to post() and gives
 * the reply that reaches `done` to the matching reader. The readers meet two sorts of reply, a
 * bare word or a JSON object; an object's members are taken as text first and only then become
 * numbers or flags. Nothing is kept between calls, and the login is read anew for each request.
 */
#include "shop/SmsPanelRequests.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/JsonText.h"
#include "core/Login.h"
#include "core/ServerAddress.h"
#include "core/Test.h"
#include "person/Person.h"
#include "records/Buy_Sell.h"
#include "records/Pay_Recive.h"
#include "shop/OnlineShop.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcSmsPanel, "kestrova.smspanel")

const QString kSmsPanelPath = QStringLiteral("/app/zolvani/sms.php");

// Lets only an object through: a bare word such as "error", an array or a page cut short all end
// as nullopt, so the readers need no test of their own.
std::optional<JsonValue> smsPanelObject(const QByteArray &body)
{
    JsonValue v;
    if (!parseJson(QString::fromUtf8(body), v) || v.kind() != JsonValue::Object)
        return std::nullopt;
    return v;
}

// A reply's object read by `fill` into a T; none when the body is no object.
template <typename T, typename Fill>
std::optional<T> smsPanelRead(const QByteArray &body, Fill fill)
{
    const auto o = smsPanelObject(body);
    if (!o)
        return std::nullopt;
    // T starts with its default member values. What `fill` leaves alone keeps them, and the reply
    // still counts as read.
    T value;
    fill(*o, value);
    return value;
}

// Serves the members that may have a fraction, the remaining messages and the cost; whole numbers
// go through Test::tInt instead.
double smsPanelNumber(const JsonValue &o, const QString &name)
{
    return Test::tDouble(OnlineShop::memberText(o, name));
}

// The place of this call sets the field order: sendFields and setDraftFields call it ahead of
// their own fields, listFields and checkFields after them.
void addAccount(RequestFields &f)
{
    f.insert(QStringLiteral("username"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
}

// Each request starts here, so the common fields and "action" come ahead of the rest. post() reads
// "action" back for its log lines.
RequestFields withAction(const QString &action)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), action);
    return f;
}

// Tells three replies apart: no object leaves both flags false, {} sets only `present`, and an
// object with members sets `saved` as well. A switch is on only for the exact text "1"; an empty
// or other text leaves it off.
SmsPanelRequests::KindTemplate kindOf(const JsonValue &reply, const QString &name)
{
    SmsPanelRequests::KindTemplate k;
    const JsonValue *o = reply.member(name);
    if (!o || o->kind() != JsonValue::Object)
        return k;
    k.present = true;
    k.saved = !o->members().isEmpty();
    k.header = OnlineShop::memberText(*o, QStringLiteral("header"));
    k.footer = OnlineShop::memberText(*o, QStringLiteral("footer"));
    k.isValid = OnlineShop::memberText(*o, QStringLiteral("is_valid"));
    k.message = OnlineShop::memberText(*o, QStringLiteral("message"));
    k.attachDebt = OnlineShop::memberText(*o, QStringLiteral("attach_debt")) == QLatin1String("1");
    k.attachLink = OnlineShop::memberText(*o, QStringLiteral("attach_link")) == QLatin1String("1");
    return k;
}

} // namespace

namespace SmsPanelRequests {

// Asks for the server at each call and keeps no copy, so a changed server is used from the next
// request on.
QUrl url() { return ServerAddress::httpsUrl(OnlineShop::server(), kSmsPanelPath); }

// Debt leaves the switch to share the last return, which also gives a result for a value outside
// the enum.
QString keyText(SendKey key)
{
    switch (key) {
    case SendKey::Sell:
        return QStringLiteral("sell");
    case SendKey::Recive:
        return QStringLiteral("recive");
    case SendKey::Debt:
        break;
    }
    return QStringLiteral("debt");
}

// The loop drops whatever Unicode counts as space, tabs and no-break spaces included, but leaves a
// plus or a hyphen in place. "0912 345 6789" becomes "09123456789".
QString mobileOf(const QString &phone)
{
    QString out;
    for (const QChar c : phone)
        if (!c.isSpace())
            out += c;
    // The panel dials ASCII digits; a number typed with Persian digits is the same number.
    return Common::faToEn(out);
}

QString amountText(double amount) { return Formater::formater(amount) + QLatin1Char(' ') + G::currency(); }

namespace {

// What every message names of its person: the default phone and the debt, brought up to date.
SendData smsPanelPersonData(SendKey key, qint64 personId)
{
    SendData d;
    d.key = key;
    d.personId = personId;
    // Has to come before the debt is read below, or the message could name a balance from before
    // the latest records.
    Person::update(personId);
    d.mobile = mobileOf(Person::getDefPhone(personId));
    d.debt = amountText(Person::getDebitOnly(personId));
    return d;
}

} // namespace

SendData sellData(qint64 invoiceId)
{
    // Recomputed before it is loaded: `invoice` is a value of its own, and an update after this
    // point would not reach it.
    Buy_Sell::update(invoiceId);
    const Buy_Sell_i invoice = Buy_Sell::getInstance(invoiceId);
    // With buyer 25 and seller -1 the larger is 25, and the other way round it is 25 again, so the
    // code need not ask which side the shop is on.
    SendData d = smsPanelPersonData(SendKey::Sell, std::max(invoice.buyer_id, invoice.seller_id));
    d.docId = invoiceId;
    d.price = amountText(invoice.amount);
    return d;
}

SendData reciveData(qint64 payReciveId)
{
    // Loaded without an update step of its own; the person's sums are still brought up to date in
    // smsPanelPersonData.
    const Pay_Recive_i pay = Pay_Recive::getInstance(payReciveId);
    SendData d = smsPanelPersonData(SendKey::Recive, std::max(pay.payer_id, pay.receiver_id));
    d.docId = payReciveId;
    d.price = amountText(pay.amount);
    return d;
}

// docId stays 0 and price empty; sendFields goes by the key and does not take them for real
// values.
SendData debtData(qint64 personId) { return smsPanelPersonData(SendKey::Debt, personId); }

RequestFields sendFields(const SendData &data)
{
    RequestFields f = withAction(QStringLiteral("send_sms"));
    addAccount(f);
    f.insert(QStringLiteral("key"), keyText(data.key));
    f.insert(QStringLiteral("person_id"), QString::number(data.personId));
    f.insert(QStringLiteral("mobile"), data.mobile);
    // The balance belongs to no document, so "doc_id" is left out altogether, while "price" below
    // is still sent, as an empty text.
    if (data.key != SendKey::Debt)
        f.insert(QStringLiteral("doc_id"), QString::number(data.docId));
    f.insert(QStringLiteral("debt"), data.debt);
    // The key decides, not the text: a price filled in for a Debt send is dropped here.
    f.insert(QStringLiteral("price"), data.key == SendKey::Debt ? QString() : data.price);
    return f;
}

// nullopt says only that the body is none of these words, not that the send worked; readSend still
// has to look for an object. The match is exact, so a word followed by a line break is not
// recognised.
std::optional<SendOutcome> refusalOf(const QByteArray &body)
{
    if (body == "error")
        return SendOutcome::Error;
    if (body == "draft_not_valid")
        return SendOutcome::DraftNotValid;
    if (body == "draft_not_init")
        return SendOutcome::DraftNotInit;
    if (body == "no_credit")
        return SendOutcome::NoCredit;
    return std::nullopt;
}

// Asks in a fixed order: status, refusal word, object. A word such as "no_credit" is no JSON
// object, so without the test ahead of the parser it would end as Unreadable. The status is kept
// for each outcome.
SendResult readSend(const HttpReply &reply)
{
    SendResult r;
    r.status = reply.statusCode;
    if (!reply.isOk()) {
        r.outcome = SendOutcome::Failed;
    } else if (const auto refusal = refusalOf(reply.body)) {
        r.outcome = *refusal;
    } else if (const auto o = smsPanelObject(reply.body)) {
        r.message = OnlineShop::memberText(*o, QStringLiteral("message"));
        // Any text in "message" rules out Sent, whatever else the object holds.
        r.outcome = r.message.isEmpty() ? SendOutcome::Sent : SendOutcome::Message;
    } else {
        // A proxy's page or a body cut short: nothing says the message went out.
        r.outcome = SendOutcome::Unreadable;
    }
    return r;
}

RequestFields listFields(int part)
{
    RequestFields f = withAction(QStringLiteral("sms_list"));
    f.insert(QStringLiteral("part"), QString::number(part));
    addAccount(f);
    return f;
}

RequestFields checkFields(qint64 messageId)
{
    RequestFields f = withAction(QStringLiteral("check_sms"));
    f.insert(QStringLiteral("messageId"), QString::number(messageId));
    addAccount(f);
    return f;
}

std::optional<ListPage> readList(const QByteArray &body)
{
    return smsPanelRead<ListPage>(body, [](const JsonValue &o, ListPage &page) {
        page.remainingSms = smsPanelNumber(o, QStringLiteral("remining_sms"));
        const JsonValue *array = o.member(QStringLiteral("array"));
        // A missing array still gives a page, with the count read above and no messages. Callers
        // can so tell an empty list from a reply they could not read, which is nullopt.
        if (!array || array->kind() != JsonValue::Array)
            return;
        for (const JsonValue &item : array->items()) {
            // Passed over by itself, so one odd entry does not cost the whole page; the page may
            // then hold fewer messages than the array has items.
            if (item.kind() != JsonValue::Object)
                continue;
            SentMessage m;
            m.messageId = Test::tInt(OnlineShop::memberText(item, QStringLiteral("messageId")));
            m.mobile = OnlineShop::memberText(item, QStringLiteral("mobile"));
            m.personId = Test::tInt(OnlineShop::memberText(item, QStringLiteral("person_id")));
            m.sendDateTime = Test::tInt(OnlineShop::memberText(item, QStringLiteral("sendDateTime")));
            m.messageText = OnlineShop::memberText(item, QStringLiteral("messageText"));
            m.draftKey = OnlineShop::memberText(item, QStringLiteral("draft_key"));
            // A number here because SmsList::stateOf compares it with 1 and 7; readCheck keeps the
            // same member as text.
            m.deliveryState = int(Test::tInt(OnlineShop::memberText(item, QStringLiteral("deliveryState"))));
            page.messages.append(m);
        }
    });
}

// Even {} gives a Delivery; only a body that is no object gives nullopt.
std::optional<Delivery> readCheck(const QByteArray &body)
{
    return smsPanelRead<Delivery>(body, [](const JsonValue &o, Delivery &d) {
        d.messageText = OnlineShop::memberText(o, QStringLiteral("messageText"));
        d.sendDateTime = Test::tInt(OnlineShop::memberText(o, QStringLiteral("sendDateTime")));
        d.deliveryDateTime = Test::tInt(OnlineShop::memberText(o, QStringLiteral("deliveryDateTime")));
        d.deliveryState = OnlineShop::memberText(o, QStringLiteral("deliveryState"));
        d.cost = smsPanelNumber(o, QStringLiteral("cost"));
    });
}

RequestFields getDraftFields()
{
    RequestFields f = withAction(QStringLiteral("get_sms_panel_draft"));
    addAccount(f);
    return f;
}

std::optional<PanelDraft> readDraft(const QByteArray &body)
{
    return smsPanelRead<PanelDraft>(body, [](const JsonValue &o, PanelDraft &d) {
        d.sellBody = OnlineShop::memberText(o, QStringLiteral("sell_body"));
        d.reciveBody = OnlineShop::memberText(o, QStringLiteral("recive_body"));
        d.debtBody = OnlineShop::memberText(o, QStringLiteral("debt_body"));
        const QString max = OnlineShop::memberText(o, QStringLiteral("max_lenght"));
        // Only a positive number sets the limit, and 1000 is its ceiling: "160" gives 160, "2500"
        // gives 1000, and "0" or an empty text leaves nullopt. The ceiling is applied in 64 bits,
        // before the cast to int, so a huge number cannot wrap round to a small or negative one.
        if (!max.isEmpty() && Test::tInt(max) > 0)
            d.maxLength = int(std::min<qint64>(Test::tInt(max), 1000));
        d.sell = kindOf(o, QStringLiteral("sell"));
        d.recive = kindOf(o, QStringLiteral("recive"));
        d.debt = kindOf(o, QStringLiteral("debt"));
    });
}

// Sends all six texts and all three switches each time, empty ones included: the request describes
// the whole editor, not just what changed.
RequestFields setDraftFields(const Templates &t)
{
    // The panel's form for a switch, the same "1" that kindOf reads back as on.
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    RequestFields f = withAction(QStringLiteral("set_sms_panel_draft"));
    addAccount(f);
    f.insert(QStringLiteral("sell_header"), t.sellHeader);
    f.insert(QStringLiteral("sell_footer"), t.sellFooter);
    f.insert(QStringLiteral("debt_in_sell"), flag(t.debtInSell));
    f.insert(QStringLiteral("attach_link"), flag(t.attachLink));
    f.insert(QStringLiteral("recive_header"), t.reciveHeader);
    f.insert(QStringLiteral("recive_footer"), t.reciveFooter);
    f.insert(QStringLiteral("debt_in_recive"), flag(t.debtInRecive));
    f.insert(QStringLiteral("debt_header"), t.debtHeader);
    f.insert(QStringLiteral("debt_footer"), t.debtFooter);
    return f;
}

// The two bare words are tested ahead of the parser, as in readSend, because they would fail as
// JSON and end as Refused.
SaveResult readSave(const HttpReply &reply)
{
    SaveResult r;
    r.status = reply.statusCode;
    if (!reply.isOk()) {
        r.outcome = SaveOutcome::Failed;
    } else if (reply.body == "phone_number_not_verified") {
        r.outcome = SaveOutcome::PhoneNotVerified;
    } else if (reply.body == "error") {
        r.outcome = SaveOutcome::Error;
    } else if (const auto o = smsPanelObject(reply.body)) {
        r.message = OnlineShop::memberText(*o, QStringLiteral("message"));
        // Only the exact word reports a save; an absent "result" counts as Refused. The message is
        // kept in both cases.
        r.outcome = OnlineShop::memberText(*o, QStringLiteral("result")) == QLatin1String("successful")
                        ? SaveOutcome::Saved
                        : SaveOutcome::Refused;
    } else {
        // Not a word of the panel and no object: nothing says the templates were stored.
        r.outcome = SaveOutcome::Refused;
    }
    return r;
}

// The first match wins, so an unsaved template gets the hint whatever its code says. Code "2"
// takes the refusal text only with a remark to put after it. A remark under an unknown code is
// shown alone in bold, and with neither a known code nor a remark the state stays empty.
ReviewState reviewState(bool saved, const QString &message, const QString &isValid)
{
    using Style = ReviewState::Style;
    if (!saved)
        return {
            QStringLiteral("متن مورد نظر را در فیلدهای بالا بنویسید و ذخیره کنید. سپس صبر کنید تا تایید انجام شود."),
            Style::None};
    if (isValid == QLatin1String("1"))
        return {QStringLiteral("تایید شده"), Style::BoldGreen};
    if (isValid == QLatin1String("0"))
        return {QStringLiteral("در انتظار بررسی..."), Style::Bold};
    if (isValid == QLatin1String("2") && !message.isEmpty())
        return {QStringLiteral("تایید نشده. ") + message, Style::BoldRed};
    if (!message.isEmpty())
        return {message, Style::Bold};
    return {};
}

// Both line breaks go in even around an empty part, so an empty header leaves a blank first line.
QString preview(const QString &header, const QString &body, const QString &footer)
{
    return header + QLatin1Char('\n') + body + QLatin1Char('\n') + footer;
}

// True says only that the request was handed over; how it went is told to `done` alone.
bool post(const RequestFields &fields, QObject *context, std::function<void(const HttpReply &)> done)
{
    // Copied on its own so that the reply callback can name the action without holding the fields.
    const QString action = fields.value(QStringLiteral("action"));
    // The right is tested here and not in the field builders, so those can be called freely and
    // each action passes the same gate.
    if (!Access::isSMS()) {
        qCDebug(lcSmsPanel).noquote() << action << "not sent: no right";
        return false;
    }
    RequestOptions o;
    o.timeoutMs = kTimeoutMs;
    CustomHttpClient::postForm(
        url(), fields, context,
        [action, done = std::move(done)](const HttpReply &r) {
            // The action and the outcome only: the request carries the password.
            qCInfo(lcSmsPanel).noquote() << action << r.statusCode << failureName(r.failure);
            // An empty `done` is allowed and the reply is then just logged; calling an empty
            // std::function would throw.
            if (done)
                done(r);
        },
        o);
    return true;
}

} // namespace SmsPanelRequests
