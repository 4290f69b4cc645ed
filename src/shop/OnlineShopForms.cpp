/*
 * Checks the slider and discount-code rows typed by the user and gives back either the rows fit
 * for sending or a message with the row at fault. Both checks stop at the first problem. Sliders
 * are tested in full before any row is collected, whereas codes are tested and collected in one
 * pass.
 */
#include "shop/OnlineShopForms.h"

#include "core/Common.h"
#include "core/Test.h"
#include "core/UrlCheck.h"

namespace OnlineShopForms {

QString illegalCharMessage(const QString &ch)
{
    // The # in the sentence is only a placeholder for the character found.
    return QStringLiteral("لینک نمی‌تواند شامل کاراکتر # باشد.")
        .replace(QLatin1Char('#'), ch);
}
QString notWebAddressMessage() { return QStringLiteral("لینک باید با http:// یا https:// شروع شود."); }
QString emptyMessage() { return QStringLiteral("لینک نمی‌تواند خالی باشد."); }
QString notNumberMessage()
{
    return QStringLiteral("درصد تخفیف باید به‌صورت عدد و انگلیسی باشد.");
}
QString aboveHundredMessage()
{
    return QStringLiteral("درصد تخفیف نمی‌تواند بیشتر از ۱۰۰ باشد.");
}
QString negativeMessage() { return QStringLiteral("درصد تخفیف نمی‌تواند منفی باشد."); }

namespace {

// The site puts these addresses into its pages: only a web address with a host may go there.
bool isWebAddress(const QString &address)
{
    const std::optional<QUrl> url = Common::launchableUrl(address);
    if (!url)
        return false;
    const QString scheme = url->scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url->host().isEmpty();
}

} // namespace

Check<Slider> sliders(const QList<Slider> &rows)
{
    Check<Slider> out;
    // Illegal characters are sought in every row before any address is judged, so one in the third
    // row is reported ahead of a bad address in the first.
    for (int i = 0; i < rows.size(); ++i) {
        for (const QString &field : {rows[i].link, rows[i].img}) {
            const QString ch = Common::findIllegalChars(field);
            if (!ch.isEmpty()) {
                out.message = illegalCharMessage(ch);
                out.row = i;
                return out;
            }
        }
    }
    for (int i = 0; i < rows.size(); ++i) {
        for (const QString &field : {rows[i].link, rows[i].img}) {
            // Empty fields pass, because half-filled rows are dropped below.
            if (!field.isEmpty() && !isWebAddress(field)) {
                out.message = notWebAddressMessage();
                out.row = i;
                return out;
            }
        }
    }
    for (const Slider &s : rows)
        if (!s.img.isEmpty() && !s.link.isEmpty())
            out.list.append(s);
    // At least one complete row is required. No row is named, since the fault lies with none in
    // particular.
    if (out.list.isEmpty())
        out.message = emptyMessage();
    return out;
}

Check<OffCode> offCodes(const QList<OffCode> &rows)
{
    Check<OffCode> out;
    for (int i = 0; i < rows.size(); ++i) {
        const OffCode &c = rows[i];
        // An incomplete row is skipped before its percentage is tested, so "abc" without a code
        // raises no message.
        if (c.code.isEmpty() || c.percent.isEmpty())
            continue;
        // The number test comes first, as the limits mean something only for a number. 0 and 100
        // pass; 100.5 and -1 do not.
        if (!Test::isDouble(c.percent))
            out.message = notNumberMessage();
        else if (Test::tDouble(c.percent) > 100)
            out.message = aboveHundredMessage();
        else if (Test::tDouble(c.percent) < 0)
            out.message = negativeMessage();
        if (!out.ok()) {
            out.row = i;
            // Drops the rows already collected, so a failed check never carries a partial list.
            out.list.clear();
            return out;
        }
        out.list.append(c);
    }
    // Unlike the sliders, an empty list is accepted here.
    return out;
}

} // namespace OnlineShopForms
