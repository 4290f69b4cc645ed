#pragma once

// Temporary stand-ins for helpers that other parts of the program provide (number and text
// helpers, colours, the account's decimals). Everything here is to be replaced by the real
// helpers once they are in the tree; nothing outside the UI kit may include this file.

#include <QColor>
#include <QString>

namespace KitStandIn {

inline QString faToEn(QString t)
{
    if (t == QLatin1String("null"))
        return {};
    t.remove(QChar(0x200C)).remove(QChar(0x200F)).remove(QChar(0x200E));
    for (auto &c : t) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(char16_t(u'0' + (u - 0x06F0)));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(char16_t(u'0' + (u - 0x0660)));
        else if (u == 0x2212 || u == 0x2013 || u == 0x2014)
            c = QLatin1Char('-');
        else if (u == 0x066B)
            c = QLatin1Char('.');
        else if (u == 0x066C || u == 0x060C)
            c = QLatin1Char(',');
    }
    return t;
}

inline QString enToFa(QString t)
{
    if (t == QLatin1String("null"))
        return {};
    for (auto &c : t) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            c = QChar(char16_t(0x06F0 + (u - '0')));
        else if (u == ',')
            c = QChar(0x066C);
    }
    return t;
}

inline double tDouble(const QString &t)
{
    if (t.isEmpty() || t == QLatin1String("null") || t == QLatin1String("NaN"))
        return 0;
    QString u = faToEn(t);
    u.remove(QChar(0x202C)).remove(QChar(0x202D)).remove(QLatin1String("&quot"));
    u.remove(QLatin1Char(',')).remove(QChar(0x066C)).remove(QLatin1Char('"'));
    u.replace(QLatin1Char('/'), QLatin1Char('.')).replace(QChar(0x066B), QLatin1Char('.'));
    bool ok = false;
    const double v = u.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

inline bool isEnglishNumber(const QString &t)
{
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

inline QString replaceLast(const QString &text, const QString &part)
{
    const qsizetype i = text.lastIndexOf(part);
    if (i < 0)
        return text;
    QString r = text;
    r.remove(i, part.size());
    return r;
}

// The account's number of decimals (2 when unset).
inline int &minDecimalRef()
{
    static int d = 2;
    return d;
}
inline int minDecimal() { return minDecimalRef(); }

// Colours of the light theme (theme 0).
namespace MyColors {
inline QColor bg_white() { return QColor(0xfa, 0xfa, 0xfa); }
inline QColor bg_light() { return QColor(0xed, 0xf0, 0xf2); }
inline QColor bg_gray() { return QColor(0xE3, 0xE3, 0xE3); }
inline QColor text_black() { return QColor(0x00, 0x00, 0x00); }
inline QColor text_gray() { return QColor(0x88, 0x88, 0x88); }
inline QColor color_attention() { return QColor(0xFA, 0xAB, 0x1A); }
inline QColor color_primary() { return QColor(0x34, 0x49, 0x55); }
inline QColor color_primary_dark() { return QColor(0x23, 0x2f, 0x34); }
inline QColor text_always_white() { return QColor(0xfb, 0xfb, 0xfb); }
inline QColor hint() { return QColor(0x9a, 0xa2, 0xa7); }
inline QColor red() { return QColor(0xe5, 0x39, 0x35); }
inline QColor green() { return QColor(0x00, 0x79, 0x6B); }
inline QColor gold() { return QColor(0xff, 0xd7, 0x00); }
inline QColor field_fill() { return QColor(0xF5, 0xF5, 0xF5); }
} // namespace MyColors

} // namespace KitStandIn
