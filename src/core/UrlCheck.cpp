#include "core/UrlCheck.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"

#include "core/ServerAddress.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>

namespace Common {

namespace {
QString phoneDigits(const QString &raw)
{
    const QString latin = Common::faToEn(QUrl::fromPercentEncoding(raw.toUtf8()));
    QString out;
    for (QChar c : latin)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+'))
            out.append(c);
    return out;
}
} // namespace

std::optional<QUrl> launchableUrl(const QString &address)
{
    const QString a = address.trimmed();
    const qsizetype colon = a.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    const QString scheme = a.left(colon).toLower();
    const QString rest = a.mid(colon + 1);

    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        // The host opened is the host written: the authority as it stands must be a plain host
        // (no user info, nothing QUrl would read differently) and QUrl must find that host.
        if (!rest.startsWith(QLatin1String("//")))
            return std::nullopt;
        const QString afterSlashes = rest.mid(2);
        const qsizetype end = afterSlashes.indexOf(QRegularExpression(QStringLiteral("[/?#\\\\]")));
        const QString authority = end < 0 ? afterSlashes : afterSlashes.left(end);
        if (end >= 0 && afterSlashes.at(end) == QLatin1Char('\\'))
            return std::nullopt;
        const QString host = ServerAddress::normalizeHost(authority);
        const QUrl url(a, QUrl::StrictMode);
        if (host.isEmpty() || !url.isValid() || !url.userInfo().isEmpty()
            || url.authority(QUrl::FullyEncoded).toLower() != host)
            return std::nullopt;
        return url;
    }
    if (scheme == QLatin1String("mailto")) {
        // One address, and at most a subject and a body: nothing else reaches the mail program
        // (no "attach", "cc", or headers of its own).
        const qsizetype q = rest.indexOf(QLatin1Char('?'));
        const QString to = QUrl::fromPercentEncoding((q < 0 ? rest : rest.left(q)).toUtf8());
        // No address at all is a message the user addresses in the mail program (the share
        // sheet's e-mail).
        QString address;
        if (!to.isEmpty()) {
            const qsizetype at = to.lastIndexOf(QLatin1Char('@'));
            static const QRegularExpression local(QStringLiteral("\\A[A-Za-z0-9._+-]{1,64}\\z"));
            if (at <= 0 || !local.match(to.left(at)).hasMatch())
                return std::nullopt;
            const QString domain = to.mid(at + 1);
            const QString host = ServerAddress::normalizeHost(domain);
            if (host.isEmpty() || host != domain.toLower() || host.contains(QLatin1Char(':')))
                return std::nullopt;
            address = to.left(at + 1) + host;
        }
        QString query;
        if (q >= 0) {
            QStringList seen;
            for (const auto &[key, value] : QUrlQuery(rest.mid(q + 1)).queryItems(QUrl::FullyDecoded)) {
                const QString k = key.toLower();
                if ((k != QLatin1String("subject") && k != QLatin1String("body")) || seen.contains(k))
                    return std::nullopt;
                seen << k;
                query += (query.isEmpty() ? QString() : QStringLiteral("&")) + k + QLatin1Char('=')
                         + QString::fromLatin1(QUrl::toPercentEncoding(value));
            }
        }
        if (address.isEmpty() && query.isEmpty())
            return std::nullopt;
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(address);
        if (!query.isEmpty())
            url.setQuery(query, QUrl::StrictMode);
        if (!url.isValid())
            return std::nullopt;
        return url;
    }
    if (scheme == QLatin1String("file")) {
        // Only a local folder, which the file manager shows (the share sheet's "open folder"):
        // never a file, which the platform might run.
        const QUrl url(a, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || !QFileInfo(url.toLocalFile()).isDir())
            return std::nullopt;
        return url;
    }
    if (scheme == QLatin1String("tel") || scheme == QLatin1String("sms")) {
        const qsizetype q = rest.indexOf(QLatin1Char('?'));
        const QString phone = phoneDigits(q < 0 ? rest : rest.left(q));
        if (phone.isEmpty() || phone.lastIndexOf(QLatin1Char('+')) > 0)
            return std::nullopt;
        QUrl url;
        url.setScheme(scheme);
        url.setPath(phone);
        if (scheme == QLatin1String("sms") && q >= 0) {
            const QUrlQuery given(rest.mid(q + 1));
            const QString body = given.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
            if (!body.isEmpty())
                url.setQuery(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(body)));
        }
        return url;
    }
    return std::nullopt;
}

} // namespace Common
