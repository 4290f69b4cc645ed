#include "shop/OnlineShopLists.h"

#include "core/MyDate.h"

#include <QLocale>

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

QString amountText(double amount)
{
    QString t = QString::number(amount, 'f', QLocale::FloatingPointShortest);
    if (!t.contains(u'.'))
        t += QStringLiteral(".0");
    if (t == QStringLiteral("-0.0"))
        t = QStringLiteral("0.0");
    return t;
}

QString infoText(const QString &info)
{
    QString t = info;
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
    s.infoLines = s.info.isEmpty() ? 0 : int(s.info.count(u'\n')) + 1;
    const QString amount = amountText(sale.amount);
    s.search.reserve(amount.size() + s.date.size() + s.info.size() + s.pay_code.size() + 3);
    s.search += amount;
    s.search += u'\n';
    s.search += s.date;
    s.search += u'\n';
    s.search += s.info;
    s.search += u'\n';
    s.search += s.pay_code;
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

bool matches(const Struct &r, const QString &lowered)
{
    if (!lowered.contains(u'\n'))
        return r.search.contains(lowered);
    // A text holding a line break can only be inside the description.
    return r.info.toLower().contains(lowered);
}

QList<int> everyRecord(const QList<Struct> &all)
{
    QList<int> out(all.size());
    for (int i = 0; i < all.size(); ++i)
        out[i] = i;
    return out;
}

QList<int> search(const QList<Struct> &all, const QList<int> &shown, const QString &text)
{
    if (text.isEmpty())
        return everyRecord(all);
    const QString lowered = text.toLower();
    std::vector<char> match(all.size(), 0);
    for (int i = 0; i < all.size(); ++i)
        match[i] = matches(all.at(i), lowered) ? 1 : 0;
    std::vector<char> wasShown(all.size(), 0);
    QList<int> out;
    out.reserve(all.size());
    for (int i : shown)
        if (i >= 0 && i < all.size() && !wasShown[i]) {
            wasShown[i] = 1;
            if (match[i])
                out.append(i);
        }
    for (int i = 0; i < all.size(); ++i)
        if (match[i] && !wasShown[i])
            out.append(i);
    return out;
}

} // namespace OnlineSellList
