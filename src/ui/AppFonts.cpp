#include "ui/AppFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>

namespace {

const QString sansFamily = QStringLiteral("Noto Sans Arabic");
const QString naskhFamily = QStringLiteral("Noto Naskh Arabic");

QString &currentFamily()
{
    static QString family = AppFonts::defaultFamily();
    return family;
}

} // namespace

QString AppFonts::defaultFamily() { return QStringLiteral("IRANSansX"); }

bool AppFonts::registerBundled()
{
    static bool done = false;
    static bool ok = true;
    if (done)
        return ok;
    done = true;
    const QStringList files = {
        QStringLiteral(":/assets/fonts/NotoSansArabic-Regular.ttf"),
        QStringLiteral(":/assets/fonts/NotoSansArabic-Bold.ttf"),
        QStringLiteral(":/assets/fonts/NotoNaskhArabic-Regular.ttf"),
        QStringLiteral(":/assets/fonts/NotoNaskhArabic-Bold.ttf"),
    };
    for (const QString &file : files)
        ok = QFontDatabase::addApplicationFont(file) >= 0 && ok;
    // The emoji of groups, tags and badges come from the colour emoji font the set-up
    // installs; loaded by file, since not every platform plugin looks through the system's
    // fonts for a fallback.
    if (!QFontDatabase::families().contains(emojiFamily()))
        for (const QString &file : {QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"),
                                    QStringLiteral("/usr/share/fonts/noto/NotoColorEmoji.ttf")})
            if (QFile::exists(file) && QFontDatabase::addApplicationFont(file) >= 0)
                break;

    // Latin letters and digits fall back to the system's sans serif font, emoji to the emoji font.
    const QString latin = QStringLiteral("Noto Sans");
    const QString emoji = emojiFamily();
    QFont::insertSubstitutions(QStringLiteral("IRANSansX"), {sansFamily, latin, emoji});
    QFont::insertSubstitutions(QStringLiteral("IRANYekanX"), {sansFamily, latin, emoji});
    QFont::insertSubstitutions(QStringLiteral("IRANYekanBakh"), {naskhFamily, latin, emoji});
    QFont::insertSubstitutions(QStringLiteral("YekanBakh"), {naskhFamily, latin, emoji});
    QFont::insertSubstitutions(QStringLiteral("Vazir"), {naskhFamily, latin, emoji});
    QFont::insertSubstitutions(sansFamily, {latin, emoji});
    QFont::insertSubstitutions(naskhFamily, {latin, emoji});
    return ok && QFontDatabase::families().contains(emoji);
}

QString AppFonts::emojiFamily() { return QStringLiteral("Noto Color Emoji"); }

QString AppFonts::interfaceFamily() { return currentFamily(); }

void AppFonts::setInterfaceFamily(const QString &family)
{
    currentFamily() = family.trimmed().isEmpty() ? defaultFamily() : family;
}

QFont AppFonts::font(qreal pointSize, bool bold) { return font(interfaceFamily(), pointSize, bold); }

QFont AppFonts::font(const QString &family, qreal pointSize, bool bold)
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

QFont AppFonts::pixelFont(int pixels, QFont::Weight weight)
{
    QFont f = font(12);
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

AppFonts::Ink AppFonts::ink(const QFont &font)
{
    static QHash<QString, Ink> known;
    const QString key = font.key();
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    // The tallest and deepest forms: madda and stacked marks above, dots, tails and kasra
    // below, in both digit sets and Latin.
    static const QString sample = QString::fromUtf16(u"آ أ إ لّٰ بِ جٍ چ ژ ی ۀ گ ق ع ۰۱۲۳۴۵۶۷۸۹ 0123456789 ÉÅ gjpqy ()[]|");
    const QRectF r = QFontMetricsF(font).tightBoundingRect(sample);
    const Ink ink{std::max<qreal>(0, -r.top()), std::max<qreal>(0, r.bottom())};
    known.insert(key, ink);
    return ink;
}
