#include "SalesCooperation.h"

#include "account/Marketers.h"
#include "account/SignInRequests.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SalesCooperation {

namespace {

QString textOf(const QJsonObject &o, const char *key) { return SignInRequests::textForm(o.value(QLatin1String(key))); }

void post(const QString &action, QList<QPair<QString, QString>> own, QObject *context,
          std::function<void(const HttpReply &)> done)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), action);
    f.insert(QStringLiteral("userName"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    for (const auto &[name, value] : own)
        f.insert(name, value);
    CustomHttpClient::postForm(Marketers::actionsUrl(), f, context, std::move(done));
}

} // namespace

std::optional<Info> parseInfo(const QByteArray &body)
{
    const QJsonDocument doc = JsonText::readDocument(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    Info info;
    for (const QJsonValue &v : o.value(QLatin1String("transactions")).toArray()) {
        const QJsonObject t = v.toObject();
        Entry e;
        e.id = Test::tInt(textOf(t, "id"));
        e.amount = Test::tInt(textOf(t, "amount"));
        e.payout = Test::tInt(textOf(t, "is_payout")) == 1;
        e.trackingCode = textOf(t, "tracking_code");
        e.date = MyDate::convertToShamsi(textOf(t, "date"));
        info.entries << e;
    }
    info.balance = Test::tInt(textOf(o, "allCash"));
    info.minimumPayout = Test::tInt(textOf(o, "min_withdraw_money"));
    info.inviteLink = textOf(o, "inventCode");
    info.invitedUsers = Test::tInt(textOf(o, "subUsers"));
    const QJsonValue card = o.value(QLatin1String("card_info"));
    if (card.isObject()) {
        const QJsonObject c = card.toObject();
        info.cardNumber = textOf(c, "card_num");
        info.cardHolder = textOf(c, "owner_name");
        info.cardState = int(Test::tInt(textOf(c, "is_accept")));
    }
    return info;
}

bool isCardAcceptable(const QString &cardNumber)
{
    QString digits = cardNumber;
    digits.remove(u' ');
    digits.remove(u'-');
    if (digits.size() != 16)
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    return Common::isCardNumValid(digits);
}

QString cardStateText(int state)
{
    static const QList<QPair<QString, QString>> lines = {
        {QStringLiteral("لطفا اطلاعات زیر را به دقت وارد کنید و منتظر تایید آن بمانید."),
         QStringLiteral("سپس می‌توانید موجودی خود را برداشت کنید.")},
        {QStringLiteral("اطلاعات شما بررسی نشده است."), QStringLiteral("لطفا تا بررسی اطلاعات خود صبر کنید.")},
        {QStringLiteral("اطلاعات شما تایید شده است."),
         QStringLiteral("در صورت تغییر باید تا تایید مجدد اطلاعات صبر کنید.")},
        {QStringLiteral("اطلاعات شما تایید نشده است."), QStringLiteral("لطفا اطلاعات خود را بررسی و مجدد اقدام کنید.")},
    };
    if (state < 0 || state >= lines.size())
        return {};
    const QString indent(5, u' ');
    return indent + lines[state].first + u'\n' + indent + lines[state].second + u'\n' + indent;
}

PayoutCheck checkPayout(const Info &info, bool signedIn)
{
    if (info.minimumPayout == 0)
        return {};
    if (info.balance < info.minimumPayout)
        return {PayoutStep::Refuse, QStringLiteral("حداقل مبلغ برداشتی ") + Formater::formater_int(info.minimumPayout)
                                        + QStringLiteral(" تومان می‌باشد")};
    if (!signedIn)
        return {};
    switch (info.cardState) {
    case 0:
        return {PayoutStep::Refuse, QStringLiteral("شماره کارت ثبت نشده است.")};
    case 1:
        return {PayoutStep::Refuse, QStringLiteral("شماره کارت شما بررسی نشده است.")};
    case 3:
        return {PayoutStep::Refuse, QStringLiteral("شماره کارت شما تایید نشده است.")};
    default:
        return {PayoutStep::Send, {}};
    }
}

void readTransactions(QObject *context, std::function<void(const HttpReply &)> done)
{
    post(QStringLiteral("readTransactions"), {}, context, std::move(done));
}

void applyCardInfo(const QString &cardNumber, const QString &holder, QObject *context,
                   std::function<void(const HttpReply &)> done)
{
    post(QStringLiteral("applyCardInfo"), {{QStringLiteral("cardNum"), cardNumber}, {QStringLiteral("name"), holder}},
         context, std::move(done));
}

void requestPayout(qint64 amount, QObject *context, std::function<void(const HttpReply &)> done)
{
    post(QStringLiteral("requestPayout"), {{QStringLiteral("amount"), QString::number(amount)}}, context,
         std::move(done));
}

} // namespace SalesCooperation
