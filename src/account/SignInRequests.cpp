#include "SignInRequests.h"

#include "core/ServerAddress.h"
#include "core/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace SignInRequests {

QUrl loginScriptUrl(const QString &host)
{
    return ServerAddress::httpsUrl(host, QStringLiteral("/app/zolvani/login/action.php"));
}

RequestFields signInParams()
{
    RequestFields p = Common::params();
    // These three belong to the account signed in now, and a sign-in speaks for another one
    // (adding an account, or the same user on another server): sending them would hand the
    // current shop's code and token to whatever server the user typed, so they go empty.
    p.insert(QStringLiteral("shop_code"), QString());
    p.insert(QStringLiteral("token"), QString());
    p.insert(QStringLiteral("server"), QString());
    return p;
}

QString textForm(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const QVariant n = v.toVariant();
        return n.typeId() == QMetaType::LongLong ? QString::number(n.toLongLong()) : QString::number(v.toDouble());
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

QString textOnly(const QJsonValue &v) { return v.isString() ? v.toString() : QString(); }

namespace {
// Text or null (null read as empty); anything else makes the reply unusable.
bool textOrNull(const QJsonObject &o, const char *key, QString &out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isNull() || v.isUndefined()) {
        out.clear();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}
} // namespace

std::optional<SignInReply> SignInReply::parse(const QByteArray &body)
{
    QJsonParseError err{};
    const QJsonDocument doc = JsonText::readDocument(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    SignInReply r;
    if (!o.value(QLatin1String("massage")).isString())
        return std::nullopt;
    r.massage = o.value(QLatin1String("massage")).toString();
    if (!textOrNull(o, "shop_code", r.shop_code) || !textOrNull(o, "token", r.token)
        || !textOrNull(o, "shop_name", r.shop_name))
        return std::nullopt;
    const QString server = textForm(o.value(QLatin1String("server"))).trimmed();
    if (!server.isEmpty()) {
        // The host receives the password in every later request: only a plain host will do.
        r.server = ServerAddress::normalizeHost(server);
        if (r.server.isEmpty())
            return std::nullopt;
    }
    const QJsonValue sessions = o.value(QLatin1String("activeSessions"));
    r.activeSessionsIsList = sessions.isArray();
    for (const QJsonValue &s : sessions.toArray())
        r.activeSessions << SessionRecord::fromJson(s);
    const QJsonValue notice = o.value(QLatin1String("massage_to_show"));
    if (notice.isString())
        r.massage_to_show = notice.toString();
    return r;
}

} // namespace SignInRequests

SessionRecord SessionRecord::fromJson(const QJsonValue &v)
{
    const QJsonObject o = v.toObject();
    auto text = [&](const char *key) { return SignInRequests::textForm(o.value(QLatin1String(key))); };
    SessionRecord s;
    s.token = text("token");
    s.platform = text("platform").trimmed();
    s.device_model = text("device_model").trimmed();
    s.ip = text("ip");
    s.last_seen = text("last_seen").trimmed();
    return s;
}
