#pragma once

#include "core/CustomHttpClient.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// What the help screens ask the information service and the account's server: the questions,
// the teaching videos, the support channels' addresses and the account's API data; the
// replies read into plain records, and the addresses built from them. No widgets.
namespace HelpRequests {

using Done = std::function<void(const HttpReply &)>;

// "https://<information service>/app/zolvani/actions.php".
QUrl infoUrl();
// "https://<account server>/app/zolvani/extra/api/actions.php".
QUrl apiUrl();

// The common fields, then "action", "username" and "password" (and "key" when given).
RequestFields fields(const QString &action, const QString &key = {});

// Posts to the information service or the API script, 10 seconds at most (a time-out is the
// 408 "Error"); `done` runs once unless `context` goes first.
void postInfo(const QString &action, const QString &key, QObject *context, Done done);
void postApi(const QString &action, QObject *context, Done done);

// A reply value in its text form; a missing key and null read "null".
QString valueText(const QJsonValue &value);

struct Question
{
    QString question, answer, tags;
};
struct Video
{
    QString description, link;
};

// A body that is no JSON array answers nothing.
std::optional<QList<Question>> parseQuestions(const QByteArray &body);
std::optional<QList<Video>> parseVideos(const QByteArray &body);

// The questions shown after the search text changed to `text`, as indexes into `all`: every
// question for an empty text; otherwise the shown ones that still match, in their order, then
// those that match anew, in reply order. A question matches when its question, tags or answer,
// lower-cased, holds the lower-cased text.
QList<int> filter(const QList<Question> &all, const QList<int> &shown, const QString &text);

// The three links of a video's link text: split at "#" when it has one, each part that holds
// "instagram", "youtube" or "aparat" (as written) taken for its kind, a later part replacing an
// earlier one.
struct VideoLinks
{
    QString instagram, youtube, aparat;
};
VideoLinks videoLinks(const QString &link);

// The support channels' addresses from a reply body: the chat service's "/send" with the
// number as its "phone" query value; the messenger's public link host with the name as one path
// segment. A site's address is the body as sent.
QUrl whatsAppUrl(const QString &body);
QUrl telegramUrl(const QString &body);

// The account's API data: "result", "key", "request", "help_link", "message".
struct ApiInfo
{
    bool ok = false;
    QString key;
    qint64 request = 0;
    QString helpLink;
    QString message;
};
// A body that is no JSON object answers nothing.
std::optional<ApiInfo> parseApi(const QByteArray &body);

} // namespace HelpRequests
