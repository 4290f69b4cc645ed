#include "Marketers.h"

#include "account/Access.h"
#include "account/SignInRequests.h"
#include "core/Common.h"
#include "core/JsonText.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/ServerAddress.h"
#include "core/Test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Marketers {

namespace {

QString textOf(const QJsonObject &o, const char *key) { return SignInRequests::textForm(o.value(QLatin1String(key))); }

void post(RequestFields fields, QObject *context, std::function<void(const HttpReply &)> done)
{
    // The owner's credentials come after the request's own fields.
    fields.insert(QStringLiteral("userName"), Login::getLoginUserName());
    fields.insert(QStringLiteral("password"), Login::getLoginPassword());
    CustomHttpClient::postForm(actionsUrl(), fields, context, std::move(done));
}

RequestFields withAction(const QString &action)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), action);
    return f;
}

} // namespace

QUrl actionsUrl()
{
    return ServerAddress::httpsUrl(Login::getServer().trimmed(), QStringLiteral("/app/zolvani/actions.php"));
}

std::optional<QList<ListEntry>> parseList(const QByteArray &body)
{
    const QJsonDocument doc = JsonText::readDocument(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue array = doc.object().value(QLatin1String("array"));
    if (array.isUndefined() || array.isNull())
        return QList<ListEntry>{};
    if (!array.isArray())
        return std::nullopt;
    QList<ListEntry> out;
    for (const QJsonValue &v : array.toArray()) {
        const QJsonObject o = v.toObject();
        ListEntry e;
        e.id = Test::tInt(textOf(o, "id"));
        e.name = textOf(o, "name");
        e.userName = textOf(o, "marketer_username");
        e.lastSeen = MyDate::convertToShamsi(textOf(o, "last_seen"));
        out << e;
    }
    return out;
}

void readMyMarketer(QObject *context, std::function<void(const HttpReply &)> done)
{
    post(withAction(QStringLiteral("readMyMarketer")), context, std::move(done));
}

QList<int> rightsFromPermissions(const QJsonObject &permissions)
{
    QList<int> out;
    for (const QString &name : Access::rightNames())
        out << int(Test::tInt(SignInRequests::textForm(permissions.value(name))));
    return out;
}

std::optional<Record> parseRecord(const QByteArray &body)
{
    const QJsonDocument doc = JsonText::readDocument(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    for (const char *key : {"marketer_username", "pass", "permitions"})
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    for (const char *key : {"marketer_name", "marketer_phone", "info"}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString() && !v.isNull() && !v.isUndefined())
            return std::nullopt;
    }
    const QJsonDocument permissions = JsonText::readDocument(o.value(QLatin1String("permitions")).toString().toUtf8());
    if (!permissions.isObject())
        return std::nullopt;
    Record r;
    r.userName = textOf(o, "marketer_username");
    r.name = textOf(o, "marketer_name");
    r.phone = textOf(o, "marketer_phone");
    r.info = textOf(o, "info");
    r.pass = textOf(o, "pass");
    r.rights = rightsFromPermissions(permissions.object());
    return r;
}

QString generatePermitionJson(const QList<int> &rights)
{
    const QStringList &names = Access::rightNames();
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i)
            out += u',';
        out += JsonText::quote(names[i]) + u':' + QString::number(i < rights.size() ? rights[i] : 0);
    }
    return out + u'}';
}

void readMarketer(qint64 id, QObject *context, std::function<void(const HttpReply &)> done)
{
    RequestFields f = withAction(QStringLiteral("readMarketer"));
    f.insert(QStringLiteral("marketer_id"), QString::number(id));
    post(f, context, std::move(done));
}

QString checkForm(const Form &form)
{
    if (form.name.isEmpty())
        return QStringLiteral("نام کارمند وارد نشده است.");
    if (form.userName.size() < 5)
        return QStringLiteral("نام کاربری باید حداقل ۵ کاراکتر باشد.");
    if (form.pass.size() < 5)
        return QStringLiteral("کلمه عبور باید حداقل ۵ کاراکتر باشد.");
    if (form.userName.contains(u' '))
        return QStringLiteral("نام کاربری باید بدون فاصله باشد.");
    if (!Common::isUserNameValid(form.userName))
        return QStringLiteral("نام کاربری باید شامل حروف انگلیسی یا اعداد انگلیسی باشد.");
    return {};
}

RequestFields updateFields(const Form &form)
{
    RequestFields f = withAction(QStringLiteral("updateMarketer"));
    f.insert(QStringLiteral("marketer_id"), QString::number(form.id));
    f.insert(QStringLiteral("marketer_name"), form.name);
    f.insert(QStringLiteral("marketer_username"), form.userName);
    f.insert(QStringLiteral("marketer_phone"), form.phone);
    f.insert(QStringLiteral("marketer_pass"), form.pass);
    f.insert(QStringLiteral("info"), form.info);
    f.insert(QStringLiteral("permitions"), generatePermitionJson(form.rights));
    return f;
}

void updateMarketer(const Form &form, QObject *context, std::function<void(const HttpReply &)> done)
{
    post(updateFields(form), context, std::move(done));
}

RemoveReply parseRemoveReply(const QByteArray &body)
{
    const QJsonObject o = JsonText::readDocument(body).object();
    return {textOf(o, "result"), textOf(o, "message")};
}

void removeMarketer(qint64 id, QObject *context, std::function<void(const HttpReply &)> done)
{
    RequestFields f = withAction(QStringLiteral("removeMarketer"));
    f.insert(QStringLiteral("marketer_id"), QString::number(id));
    post(f, context, std::move(done));
}

} // namespace Marketers
