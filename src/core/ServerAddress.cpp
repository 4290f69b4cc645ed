#include "ServerAddress.h"

#include <QRegularExpression>

namespace {
const QRegularExpression &hostPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "^([a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?(?:\\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)*)"
        "(?::([0-9]{1,5}))?$"));
    return re;
}
} // namespace

namespace ServerAddress {

QString normalizeHost(const QString &text)
{
    QString h = text.trimmed().toLower();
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
    if (m.capturedLength(2) > 0) {
        const int port = m.captured(2).toInt();
        if (port < 1 || port > 65535)
            return {};
    }
    return h;
}

bool isAcceptableHost(const QString &text) { return !normalizeHost(text).isEmpty(); }

QUrl httpsUrl(const QString &host, const QString &encodedPath)
{
    const QString h = normalizeHost(host);
    if (h.isEmpty() || !encodedPath.startsWith(QLatin1Char('/')))
        return {};
    QUrl url = QUrl::fromEncoded(QStringLiteral("https://%1%2").arg(h, encodedPath).toUtf8(),
                                 QUrl::TolerantMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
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
    return httpsUrl(slash < 0 ? rest : rest.left(slash),
                    slash < 0 ? QStringLiteral("/") : rest.mid(slash));
}

} // namespace ServerAddress
