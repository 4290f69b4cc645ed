/*
 * Posts the two message actions, turns their JSON replies into `Message` values and keeps the
 * count and the marks in the preference store. Both requests take the user name once, before
 * posting, so a reply is booked under the account that asked even if another one has become
 * current meanwhile. The check only counts ids without a mark and the listing sets the marks, so a
 * message that has been listed no longer counts at the next check. `messageHtml` stands apart from
 * this and only formats text.
 */
#include "ServerMessages.h"

#include "account/SignInRequests.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPost.h"
#include "core/MyPreferences.h"
#include "core/RequestParams.h"
#include "core/Test.h"
#include "core/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace ServerMessages {

namespace {

RequestFields fields(const QString &action, const QString &userName)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), action);
    f.insert(QStringLiteral("username"), userName);
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    return f;
}

QString actionsAddress(const QString &host) { return host.trimmed() + QStringLiteral("/app/zolvani/actions.php"); }

PrefStore &prefs()
{
    // Loaded on first use, so `unreadCount` needs no earlier call that reads the preferences.
    if (!MyPreferences::isLoaded())
        MyPreferences::loadPref();
    return MyPreferences::getPrefrences();
}

// Tests `body` too, because both callers dereference it without a test of their own.
bool isOk(const ApiResponse &r) { return r.status == ApiStatus::success && r.statusCode == 200 && r.body; }

} // namespace

QString countKey(const QString &userName) { return userName + QStringLiteral("_have_new_message"); }

QString readMarkKey(const QString &userName, const QString &id)
{
    return userName + QStringLiteral("_is_message_read") + id;
}

int unreadCount(const QString &userName) { return prefs().getInt(countKey(userName)).value_or(0); }

std::optional<QList<Message>> parseList(const QString &body)
{
    const QJsonDocument doc = JsonText::readDocument(body.toUtf8());
    if (!doc.isArray())
        return std::nullopt;
    QList<Message> out;
    for (const QJsonValue &v : doc.array()) {
        // An element that is no object is read as an empty one: it still yields a `Message`, with
        // empty title and text, and does not end the parse.
        const QJsonObject o = v.toObject();
        Message m;
        // Through the text form, 12 and "12" in the reply give the same id.
        m.id = Test::tInt(SignInRequests::textForm(o.value(QLatin1String("id"))));
        m.title = SignInRequests::textForm(o.value(QLatin1String("title")));
        m.text = SignInRequests::textForm(o.value(QLatin1String("message")));
        m.dateTime = MyDate::convertToShamsi(SignInRequests::textForm(o.value(QLatin1String("date_time"))));
        out << m;
    }
    return out;
}

void checkNewMessage(QObject *context, std::function<void()> done)
{
    const QString user = Login::getLoginUserName();
    MyPost::post(actionsAddress(InstallSettings::signInPrimaryHost()), fields(QStringLiteral("checkMessages"), user),
                 context, [user, done](const ApiResponse &r) {
                     if (isOk(r)) {
                         const QJsonDocument doc = JsonText::readDocument(r.body->toUtf8());
                         // Decoded first: a reply that is no list leaves the count as it was.
                         if (doc.isArray()) {
                             int unread = 0;
                             for (const QJsonValue &v : doc.array()) {
                                 const QString id = SignInRequests::textForm(v.toObject().value(QLatin1String("id")));
                                 // The mark is written by `readMessages`, so both must spell an id
                                 // alike: for user "shop1" and id 7 the key is
                                 // "shop1_is_message_read7".
                                 if (!prefs().getBool(readMarkKey(user, id)).value_or(false))
                                     ++unread;
                             }
                             prefs().setInt(countKey(user), unread);
                         }
                     }
                     if (done)
                         done();
                 });
}

void readMessages(QObject *context, std::function<void(const ApiResponse &, std::optional<QList<Message>>)> done)
{
    const QString user = Login::getLoginUserName();
    MyPost::post(actionsAddress(Login::getServer()), fields(QStringLiteral("readMessages"), user), context,
                 [user, done](const ApiResponse &r) {
                     std::optional<QList<Message>> list;
                     if (isOk(r))
                         list = parseList(*r.body);
                     // An empty array is a list too and sets the count to 0; only nullopt skips
                     // this block.
                     if (list) {
                         prefs().setInt(countKey(user), 0);
                         for (const Message &m : *list)
                             prefs().setBool(readMarkKey(user, QString::number(m.id)), true);
                     }
                     done(r, list);
                 });
}

QString messageHtml(const QString &text)
{
    // Web addresses (with a scheme or starting "www.") and e-mail addresses; a trailing
    // full stop or comma belongs to the sentence, not to the address.
    static const QRegularExpression link(
        QStringLiteral(
            R"((?:(?:https?://|www\.)[^\s<>"]+[^\s<>".,;:!?)\]'])|(?:[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList lines;
    // The split comes before the escaping, which would turn "<br>" into visible text.
    for (const QString &piece : text.split(QStringLiteral("<br>"))) {
        QString html;
        qsizetype at = 0;
        auto it = link.globalMatch(piece);
        while (it.hasNext()) {
            const auto m = it.next();
            html += piece.mid(at, m.capturedStart() - at).toHtmlEscaped();
            const QString address = m.captured();
            QString href = address;
            if (address.contains(u'@') && !address.contains(QStringLiteral("://")))
                href = QStringLiteral("mailto:") + address;
            else if (address.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
                href = QStringLiteral("https://") + address;
            // One `arg` call fills both places, so a "%2" inside an address, as in "%20", is not
            // taken for a place marker.
            html += QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), address.toHtmlEscaped());
            at = m.capturedEnd();
        }
        html += piece.mid(at).toHtmlEscaped();
        lines << html;
    }
    // Line breaks inside a piece stay line breaks.
    return lines.join(QStringLiteral("<br>")).replace(u'\n', QStringLiteral("<br>"));
}

} // namespace ServerMessages
