/*
 * Builds the help screens' requests and reads their replies. postInfo and postApi send the same
 * kind of form, made by fields(), to two different hosts. The parse functions take a raw body and
 * return no value when its outer JSON type is wrong, so a caller can tell a bad reply from an
 * empty list. filter works on the parsed questions by index, and the link functions turn reply
 * texts into addresses.
 */
#include "settings/HelpRequests.h"

#include "account/SignInRequests.h"
#include "core/InstallSettings.h"
#include "core/JsonText.h"
#include "core/Login.h"
#include "core/RequestParams.h"
#include "core/ServerAddress.h"
#include "core/Test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace HelpRequests {

QUrl infoUrl()
{
    return ServerAddress::httpsUrl(InstallSettings::signInPrimaryHost(), QStringLiteral("/app/zolvani/actions.php"));
}

QUrl apiUrl()
{
    return ServerAddress::httpsUrl(Login::getServer(), QStringLiteral("/app/zolvani/extra/api/actions.php"));
}

RequestFields fields(const QString &action, const QString &key)
{
    // Built anew for each request, so the login data are those held at the time of the call. An
    // empty key is left out rather than sent empty.
    RequestFields f = Common::params();
    if (!key.isEmpty())
        f.insert(QStringLiteral("key"), key);
    f.insert(QStringLiteral("action"), action);
    f.insert(QStringLiteral("username"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    return f;
}

void postInfo(const QString &action, const QString &key, QObject *context, Done done)
{
    CustomHttpClient::postForm(infoUrl(), fields(action, key), context, std::move(done));
}

void postApi(const QString &action, QObject *context, Done done)
{
    CustomHttpClient::postForm(apiUrl(), fields(action), context, std::move(done));
}

QString valueText(const QJsonValue &value)
{
    // QJsonObject::value gives undefined for a missing key, so both cases end as the text "null",
    // not as an empty string.
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("null");
    return SignInRequests::textForm(value);
}

namespace {

std::optional<QJsonArray> array(const QByteArray &body)
{
    const QJsonDocument doc = JsonText::readDocument(body);
    if (!doc.isArray())
        return std::nullopt;
    return doc.array();
}

} // namespace

std::optional<QList<Question>> parseQuestions(const QByteArray &body)
{
    const auto items = array(body);
    if (!items)
        return std::nullopt;
    QList<Question> out;
    for (const QJsonValue &v : *items) {
        // An element that is no object becomes an empty one, so it still yields a record, with
        // "null" in its fields.
        const QJsonObject o = v.toObject();
        out << Question{valueText(o.value(QLatin1String("question"))), valueText(o.value(QLatin1String("answer"))),
                        valueText(o.value(QLatin1String("tags")))};
    }
    return out;
}

std::optional<QList<Video>> parseVideos(const QByteArray &body)
{
    const auto items = array(body);
    if (!items)
        return std::nullopt;
    QList<Video> out;
    for (const QJsonValue &v : *items) {
        const QJsonObject o = v.toObject();
        QString link = valueText(o.value(QLatin1String("link")));
        // Line breaks can come percent-encoded or raw; removing them here keeps them out of the
        // parts that videoLinks splits off.
        link.remove(QStringLiteral("%0D")).remove(QStringLiteral("%0A")).remove(QLatin1Char('\n'));
        out << Video{valueText(o.value(QLatin1String("description"))), link};
    }
    return out;
}

QList<int> filter(const QList<Question> &all, const QList<int> &shown, const QString &text)
{
    QList<int> out;
    if (text.isEmpty()) {
        for (int i = 0; i < all.size(); ++i)
            out << i;
        return out;
    }
    const QString needle = text.toLower();
    const auto matches = [&](int i) {
        const Question &q = all.at(i);
        return q.question.toLower().contains(needle) || q.tags.toLower().contains(needle)
               || q.answer.toLower().contains(needle);
    };
    // Keeping the shown matches first stops the list from jumping while the user types: with 4, 1
    // shown and 1, 2, 4 matching, the result is 4, 1, 2. The range check drops indexes that do not
    // fit the current list.
    for (int i : shown)
        if (i >= 0 && i < all.size() && matches(i))
            out << i;
    // The contains test keeps a question taken above from being listed twice.
    for (int i = 0; i < all.size(); ++i)
        if (!out.contains(i) && matches(i))
            out << i;
    return out;
}

VideoLinks videoLinks(const QString &link)
{
    VideoLinks out;
    const QStringList parts = link.contains(QLatin1Char('#')) ? link.split(QLatin1Char('#')) : QStringList{link};
    for (const QString &part : parts) {
        // The three tests are independent, so one part can fill several links, and a kind that is
        // not found stays empty. In "youtube-a#aparat-b#youtube-c" the youtube link ends as
        // "youtube-c".
        if (part.contains(QLatin1String("instagram")))
            out.instagram = part;
        if (part.contains(QLatin1String("youtube")))
            out.youtube = part;
        if (part.contains(QLatin1String("aparat")))
            out.aparat = part;
    }
    return out;
}

QUrl whatsAppUrl(const QString &body)
{
    QUrl url = ServerAddress::httpsUrl(InstallSettings::chatHost(), QStringLiteral("/send"));
    QUrlQuery query;
    // Encoded as one value, so the body can neither add fields nor change the host.
    query.addQueryItem(QStringLiteral("phone"), QString::fromLatin1(QUrl::toPercentEncoding(body)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QUrl telegramUrl(const QString &body)
{
    // Trimmed first, so a line break at the end of the reply does not become part of the name.
    return ServerAddress::httpsUrl(InstallSettings::telegramHost(),
                                   QLatin1Char('/') + ServerAddress::pathSegment(body.trimmed()));
}

std::optional<ApiInfo> parseApi(const QByteArray &body)
{
    const QJsonDocument doc = JsonText::readDocument(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const auto text = [&o](const char *key) { return SignInRequests::textForm(o.value(QLatin1String(key))); };
    ApiInfo info;
    info.ok = text("result") == QLatin1String("ok");
    // The key, request count and help link keep their defaults unless the result is exactly "ok";
    // the message is read either way, so a refusal can be shown.
    if (info.ok) {
        info.key = text("key");
        info.request = Test::tInt(text("request"));
        info.helpLink = text("help_link");
    }
    info.message = text("message");
    return info;
}

} // namespace HelpRequests
