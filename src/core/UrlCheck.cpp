#include "core/UrlCheck.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"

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
        const QUrl url(a, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
            return std::nullopt;
        return url;
    }
    if (scheme == QLatin1String("mailto")) {
        const QUrl url(a, QUrl::StrictMode);
        if (!url.isValid() || url.path().isEmpty() || !url.path().contains(QLatin1Char('@')))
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
