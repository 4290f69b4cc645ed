// The stand-in's help content: the information service's questions, teaching videos and
// support channels, and the account server's API data.
#include "StandInServer.h"

#include <QJsonDocument>

namespace {

const QString kActions = QStringLiteral("/app/zolvani/actions.php");
const QString kApi = QStringLiteral("/app/zolvani/extra/api/actions.php");

QJsonArray defaultFaq()
{
    return {
        QJsonObject{
            {"question", QStringLiteral("چطور از اطلاعاتم پشتیبان بگیرم؟")},
            {"answer",
             QStringLiteral(
                 "از تنظیمات، بخش پشتیبان‌گیری.<br>راهنما: https://example.com/backup")},
            {"tags", QStringLiteral("پشتیبان backup")}},
        QJsonObject{{"question", QStringLiteral("چطور کالای جدید تعریف کنم؟")},
                    {"answer", QStringLiteral("در زبانه کالاها دکمه افزودن را بزنید.")},
                    {"tags", QStringLiteral("کالا")}}};
}

QJsonArray defaultVideos()
{
    // The first link packs two addresses into one string, joined by '#', and the second holds a
    // single address, so both forms occur in the defaults.
    return {QJsonObject{{"description", QStringLiteral("ثبت فاکتور فروش")},
                        {"link", QStringLiteral("https://www.youtube.com/watch?v=demo#https://www.aparat.com/v/demo")}},
            QJsonObject{{"description", QStringLiteral("تعریف کالا")},
                        {"link", QStringLiteral("https://www.instagram.com/p/demo")}}};
}

} // namespace

// Each path belongs to one kind of host: kActions is answered on the sign-in hosts and kApi on the
// account server. Any other pairing gives nullopt.
std::optional<StandInServer::Reply> StandInServer::helpAction(Role role, const HttpRequestData &req)
{
    const QString action = req.field(QStringLiteral("action"));
    if (req.path == kActions && role != Role::Account) {
        // The defaults apply only while no list has been set; a list set to empty is sent as
        // empty.
        if (action == QLatin1String("faq"))
            return Reply::json(QJsonDocument(m_faq.value_or(defaultFaq())).toJson(QJsonDocument::Compact));
        if (action == QLatin1String("getEducationVideos"))
            return Reply::json(QJsonDocument(m_videos.value_or(defaultVideos())).toJson(QJsonDocument::Compact));
        if (action == QLatin1String("getContactUs")) {
            const QString key = req.field(QStringLiteral("key"));
            // Tests for the key and not for its value, so a contact set to an empty string
            // overrides the default.
            if (m_contacts.contains(key))
                return Reply::text(m_contacts.value(key).toUtf8());
            static const QHash<QString, QString> defaults = {
                {QStringLiteral("whatsapp_number"), QStringLiteral("989120000000")},
                {QStringLiteral("telegram_id"), QStringLiteral("kestrova_support")},
                {QStringLiteral("telegram_channel"), QStringLiteral("kestrova")},
                {QStringLiteral("instagram"), QStringLiteral("https://www.instagram.com/kestrova")},
                {QStringLiteral("website"), QStringLiteral("https://www.example.com")}};
            // A key without a default gets an empty text reply, not nullopt.
            return Reply::text(defaults.value(key).toUtf8());
        }
        return std::nullopt;
    }
    if (req.path != kApi || role != Role::Account)
        return std::nullopt;
    // The field is "username" in lower case here, unlike "userName" in the account actions. The
    // credentials are checked before the action is looked at.
    const AccountState *a = checkUser(req.field(QStringLiteral("username")), req.field(QStringLiteral("password")));
    if (!a)
        return Reply::json(R"({"result":"error","message":""})");
    // Must stay a reference: the first access creates the entry, and the key set below has to last
    // until the next request.
    ApiInfo &info = m_apiInfo[a->userName];
    // An empty key marks an entry not yet filled. This runs before either action, so for user
    // "ali" a reset as the very first request turns key-ali-1 into key-ali-2.
    if (info.key.isEmpty()) {
        info.key = QStringLiteral("key-") + a->userName + QStringLiteral("-1");
        info.request = 12500;
    }
    // The request count goes out as a string, not as a number.
    if (action == QLatin1String("get_api_info"))
        return Reply::json(QJsonDocument(QJsonObject{{"result", "ok"},
                                                     {"key", info.key},
                                                     {"request", QString::number(info.request)},
                                                     {"help_link", info.helpLink},
                                                     {"message", info.message}})
                               .toJson(QJsonDocument::Compact));
    if (action == QLatin1String("reset_api_key")) {
        // Only the part after the last dash is the counter, so a user name may contain dashes
        // itself. A key that does not end in a number counts as 0 and becomes number 1. The reply
        // does not carry the new key; get_api_info returns it.
        const int n = info.key.section(u'-', -1).toInt() + 1;
        info.key = QStringLiteral("key-") + a->userName + u'-' + QString::number(n);
        return Reply::json(
            QJsonDocument(QJsonObject{{"result", "ok"}, {"message", ""}}).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}
