#pragma once

// Stand-in for the tolerant integer reader of the number helpers (Test::tInt) until they
// are merged; dates, formatting and the globals call it through here so the switch is one
// place.

#include <QString>
#include <QStringView>

#include <cmath>
#include <limits>

namespace TextNumbers {

inline qint64 tInt(QStringView t)
{
    if (t.isEmpty() || t == u"null" || t == u"n")
        return 0;
    QString u;
    u.reserve(t.size());
    for (QChar qc : t) {
        const char16_t c = qc.unicode();
        if (c == 0x200C || c == 0x200E || c == 0x200F || c == 0x202C || c == 0x202D || c == u','
            || c == 0x066C || c == 0x060C || c == u'"')
            continue;
        if (c >= 0x06F0 && c <= 0x06F9)
            u.append(QChar(u'0' + (c - 0x06F0)));
        else if (c >= 0x0660 && c <= 0x0669)
            u.append(QChar(u'0' + (c - 0x0660)));
        else if (c == 0x2212 || c == 0x2013 || c == 0x2014)
            u.append(u'-');
        else if (c == 0x066B || c == u'/')
            u.append(u'.');
        else
            u.append(qc);
    }
    u.remove(QLatin1String("&quot"));
    if (u.isEmpty())
        return 0;
    bool ok = false;
    const double d = u.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    if (d >= double(std::numeric_limits<qint64>::max()) || d <= double(std::numeric_limits<qint64>::min()))
        return 0;
    return qint64(std::trunc(d));
}

} // namespace TextNumbers
