#include "ServerAddress.h"

#include <QRegularExpression>

namespace {
// A DNS name of labels whose last label has a letter (so no number QUrl would read as an IPv4
// address: "2130706433", "0x7f.0.0.1", "127.1"), or a dotted quad of four decimal parts
// without leading zeros; an optional port 1–65535 without leading zeros. The whole text must
// match: \z, unlike $, does not match before a final newline.
const QRegularExpression &hostPattern()
{
    static const QRegularExpression re(QStringLiteral("\\A((?:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\\.)*"
                                                      "(?=[a-z0-9-]*[a-z])[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?"
                                                      "|(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}"
                                                      "(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9]))"
                                                      "(?::([1-9][0-9]{0,4}))?\\z"));
    return re;
}
} // namespace

namespace ServerAddress {

QString normalizeHost(const QString &text)
{
    QString h = text.toLower();
    if (h.startsWith(QLatin1String("https://")))
        h = h.mid(8);
    if (h.endsWith(QLatin1Char('/')))
        h.chop(1);
    if (h.isEmpty() || h.size() > 260)
        return {};
    const auto m = hostPattern().match(h);
    if (!m.hasMatch())
        return {};
    if (m.capturedLength(1) > 253)
        return {};
    int port = -1;
    if (m.capturedLength(2) > 0) {
        port = m.captured(2).toInt();
        if (port < 1 || port > 65535)
            return {};
    }
    // The host used is the host checked: QUrl must read the text back unchanged.
    QUrl probe;
    probe.setScheme(QStringLiteral("https"));
    probe.setAuthority(h, QUrl::StrictMode);
    if (!probe.isValid() || probe.host(QUrl::FullyEncoded) != m.captured(1) || probe.port() != port
        || !probe.userInfo().isEmpty())
        return {};
    return h;
}

bool isAcceptableHost(const QString &text) { return !normalizeHost(text).isEmpty(); }

QUrl httpsUrl(const QString &host, const QString &encodedPath)
{
    const QString h = normalizeHost(host);
    if (h.isEmpty() || !encodedPath.startsWith(QLatin1Char('/')))
        return {};
    QUrl url = QUrl::fromEncoded(QStringLiteral("https://%1%2").arg(h, encodedPath).toUtf8(), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        return {};
    // The path must not move the host either ("/" is required, so "#@", "\\" cannot).
    const int colon = h.indexOf(QLatin1Char(':'));
    if (url.host(QUrl::FullyEncoded) != (colon < 0 ? h : h.left(colon))
        || url.port() != (colon < 0 ? -1 : h.mid(colon + 1).toInt()) || !url.userInfo().isEmpty())
        return {};
    return url;
}

QString pathSegment(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QUrl fromAddress(const QString &address)
{
    const QString a = address.trimmed();
    const int schemeEnd = a.indexOf(QLatin1String("://"));
    if (schemeEnd < 0) {
        const int slash = a.indexOf(QLatin1Char('/'));
        const QString host = slash < 0 ? a : a.left(slash);
        const QString path = slash < 0 ? QStringLiteral("/") : a.mid(slash);
        return httpsUrl(host, path);
    }
    if (a.left(schemeEnd).compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return {};
    const QString rest = a.mid(schemeEnd + 3);
    const int slash = rest.indexOf(QLatin1Char('/'));
    return httpsUrl(slash < 0 ? rest : rest.left(slash), slash < 0 ? QStringLiteral("/") : rest.mid(slash));
}

} // namespace ServerAddress
