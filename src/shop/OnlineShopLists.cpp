/*
 * Copies server replies into the flat records of the comments and sales lists, and searches the
 * sales. fromSale builds one lower-cased search text per sale, searchTexts packs those into one
 * buffer, and search tests a typed text against it, returning positions instead of records. The
 * buffer and the shown positions must therefore belong to the same sales list; after a new reply
 * both have to be rebuilt.
 */
#include "shop/OnlineShopLists.h"

#include "core/MyDate.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace OnlineComments {

QList<Struct> fromReply(const QList<ShopComment> &comments)
{
    QList<Struct> out;
    out.reserve(comments.size());
    for (const ShopComment &c : comments)
        out.append(Struct{c.id, c.status, c.name, c.title, c.comment, c.add_date});
    return out;
}

QString statusText(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("(در انتظار تایید...)");
    case 1:
        return QStringLiteral("(تایید شده)");
    case 2:
        return QStringLiteral("(تایید نشده)");
    default:
        return QStringLiteral("(حذف شده)");
    }
}

Tone statusTone(int status)
{
    if (status == 1)
        return Tone::Green;
    if (status == 2)
        return Tone::Red;
    // Waiting (0) and deleted comments share the plain tone, as does an unknown status.
    return Tone::Plain;
}

QString actionText(int status)
{
    switch (status) {
    case kApprove:
        return QStringLiteral("تایید");
    case kReject:
        return QStringLiteral("رد");
    default:
        return QStringLiteral("حذف");
    }
}

bool setStatus(QList<Struct> &list, qint64 id, int status)
{
    for (Struct &c : list)
        if (c.id == id) {
            c.status = status;
            return true;
        }
    return false;
}

} // namespace OnlineComments

namespace OnlineSellList {

namespace {

// The amount's text into `buf` (at least 400 characters), without allocating: the shortest
// decimal text that reads back as the number, ".0" after a whole number.
qsizetype shopAmountChars(double amount, char *buf, qsizetype size)
{
    if (amount == 0 || !std::isfinite(amount))
        amount = 0; // no "-0.0", and nothing that is no number
    // The fixed format never writes an exponent, so a large amount is still found by its digits.
    // The characters held back at the end leave room for the ".0" added below.
    const auto res = std::to_chars(buf, buf + size - 3, amount, std::chars_format::fixed);
    if (res.ec != std::errc())
        return 0;
    char *end = res.ptr;
    // to_chars writes no terminating zero, so the scan is bounded by the written length. 150 comes
    // out as "150" and gets ".0"; 12.5 already has its point.
    if (!std::memchr(buf, '.', size_t(end - buf))) {
        *end++ = '.';
        *end++ = '0';
    }
    return end - buf;
}

} // namespace

QString amountText(double amount)
{
    char buf[400];
    return QString::fromLatin1(buf, shopAmountChars(amount, buf, sizeof buf));
}

QString infoText(const QString &info)
{
    QString t = info;
    // The match is case-sensitive and exact: "<BR>" or "<br/>" stays in the text.
    t.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    return t;
}

Struct fromSale(const OnlineSale &sale)
{
    Struct s;
    s.invoice_id = sale.buy_sell_id;
    s.amount = sale.amount;
    s.date = MyDate::convertToShamsi(sale.add_date);
    s.pay_code = sale.pay_code;
    s.info = infoText(sale.info);
    // Lines are breaks plus one: "a<br>b" holds one break and counts 2. A trailing break counts an
    // empty last line.
    s.infoLines = s.info.isEmpty() ? 0 : int(s.info.count(u'\n')) + 1;
    char amount[400];
    const qsizetype amountSize = shopAmountChars(sale.amount, amount, sizeof amount);
    s.search.reserve(amountSize + s.date.size() + s.info.size() + s.pay_code.size() + 3);
    s.search += QLatin1StringView(amount, amountSize);
    s.search += u'\n';
    s.search += s.date;
    s.search += u'\n';
    s.search += s.info;
    s.search += u'\n';
    s.search += s.pay_code;
    // Lower-casing here pairs with the lower-casing of the typed text in search; contains itself
    // is case-sensitive.
    s.search = std::move(s.search).toLower();
    return s;
}

QList<Struct> fromReply(const QList<OnlineSale> &sales)
{
    QList<Struct> out;
    out.reserve(sales.size());
    for (const OnlineSale &sale : sales)
        out.append(fromSale(sale));
    return out;
}

bool matches(const Struct &r, const QString &lowered) { return r.search.contains(lowered); }

QList<int> everyRecord(const QList<Struct> &all)
{
    QList<int> out(all.size());
    for (int i = 0; i < all.size(); ++i)
        out[i] = i;
    return out;
}

SearchTexts searchTexts(const QList<Struct> &all)
{
    SearchTexts out;
    qsizetype length = 0;
    for (const Struct &r : all)
        length += r.search.size();
    out.joined.reserve(length);
    out.starts.reserve(all.size() + 1);
    for (const Struct &r : all) {
        out.starts.append(out.joined.size());
        out.joined += r.search;
    }
    // The closing entry lets at(i) subtract neighbouring starts for the last record too: "ab" and
    // "c" give 0, 2, 3. An empty list gives just 0, so size() is 0.
    out.starts.append(out.joined.size());
    return out;
}

QList<int> search(const SearchTexts &texts, const QList<int> &shown, const QString &text)
{
    const qsizetype n = texts.size();
    if (text.isEmpty()) {
        QList<int> out(n);
        for (qsizetype i = 0; i < n; ++i)
            out[i] = int(i);
        return out;
    }
    const QString lowered = text.toLower();
    // Every record shown in reply order (the search field was empty): the matches, in order.
    bool everyInOrder = shown.size() == n;
    for (qsizetype i = 0; i < n && everyInOrder; ++i)
        everyInOrder = shown.at(i) == i;
    if (everyInOrder) {
        QList<int> out;
        out.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            if (texts.at(i).contains(lowered))
                out.append(int(i));
        return out;
    }
    // Per record: 1 when it matches, 2 when it was shown.
    std::vector<unsigned char> state(size_t(n), 0);
    for (qsizetype i = 0; i < n; ++i)
        state[size_t(i)] = texts.at(i).contains(lowered) ? 1 : 0;
    QList<int> out;
    out.reserve(shown.size());
    // Bit 2 drops a repeated position, and the range test drops one outside the buffer. With shown
    // {2, 0} and records 1 and 2 matching, 2 is appended, 0 is only marked, and the last loop adds
    // 1, giving {2, 1}.
    for (int i : shown)
        if (i >= 0 && i < n && !(state[size_t(i)] & 2)) {
            state[size_t(i)] |= 2;
            if (state[size_t(i)] & 1)
                out.append(i);
        }
    // Exactly 1 means matching but not shown before; 3 was already appended above.
    for (qsizetype i = 0; i < n; ++i)
        if (state[size_t(i)] == 1)
            out.append(int(i));
    return out;
}

QList<int> search(const QList<Struct> &all, const QList<int> &shown, const QString &text)
{
    return search(searchTexts(all), shown, text);
}

} // namespace OnlineSellList
