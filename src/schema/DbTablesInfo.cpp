#include "schema/DbTablesInfo.h"

#include "db/DB.h"
#include "schema/DBHelper.h"

#include <QHash>

namespace {

// One counted row of the screen: its label, its table and the condition of its rows.
struct Counted
{
    const char *label;
    const char *table;
    const char *where;
};

// The stored `input` and `output` are texts: compared as numbers, so "0.0" is no quantity.
constexpr Counted kCounted[] = {
    {"تعداد اشخاص", "person", "remove = 0"},
    {"تعداد فروش", "buy_sell", "remove = 0 AND seller_id = -1"},
    {"تعداد خرید", "buy_sell", "remove = 0 AND buyer_id = -1"},
    {"تعداد دریافت", "pay_recive", "remove = 0 AND receiver_id = -1"},
    {"تعداد پرداخت", "pay_recive", "remove = 0 AND payer_id = -1"},
    {"تعداد کالا", "product", "remove = 0"},
    {"تعداد ورودی", "in_out", "remove = 0 AND CAST(input AS REAL) > 0"},
    {"تعداد خروجی", "in_out", "remove = 0 AND CAST(output AS REAL) > 0"},
    {"تعداد صندوق", "fund_acc", "remove = 0 AND type = 1"},
    {"تعداد حساب بانکی", "fund_acc", "remove = 0 AND type = 2"},
    {"تعداد واریز", "deposit", "remove = 0"},
    {"تعداد برداشت", "withdrawal", "remove = 0"},
    {"تعداد چک", "cheque", "remove = 0"},
    {"تعداد هزینه", "cost", "remove = 0"},
    {"تعداد پیش‌فاکتور", "pre_invoice", "remove = 0"},
    {"تعداد تنوع", "sku", "remove = 0"},
    {"تعداد ویژگی تنوع", "sku_attribute", "remove = 0"},
    {"تعداد کاتالوگ", "catalog", "remove = 0"},
    {"تعداد سرویس", "service", "remove = 0"},
    {"تعداد برگشت از فروش", "back_buy_sell", "remove = 0 AND seller_id = -1"},
    {"تعداد برگشت از خرید", "back_buy_sell", "remove = 0 AND buyer_id = -1"},
};

} // namespace

namespace DbTablesInfo {

QList<Count> load()
{
    // Per table, the indices of its counts among the rows above; the tables in first use order.
    QStringList tables;
    QHash<QString, QList<int>> countsOf;
    for (int i = 0; i < int(std::size(kCounted)); ++i) {
        const QString t = QString::fromLatin1(kCounted[i].table);
        if (!countsOf.contains(t))
            tables << t;
        countsOf[t] << i;
    }
    const QStringList synced = DBHelper::tabels();
    for (const QString &t : synced)
        if (!countsOf.contains(t))
            tables << t;

    QList<Count> out;
    for (const Counted &c : kCounted)
        out.append({QString::fromUtf8(c.label), 0});
    qint64 unsent = 0;
    SqlConnection &db = DB::db();
    for (const QString &t : std::as_const(tables)) {
        // Names and conditions are the program's own; nothing here comes from outside.
        QStringList sums;
        for (int i : countsOf.value(t))
            sums << QStringLiteral("TOTAL(") + QString::fromLatin1(kCounted[i].where) + u')';
        const bool isSynced = synced.contains(t);
        if (isSynced)
            sums << QStringLiteral("TOTAL(send_to_server = 0)");
        SqlStatement q =
            db.prepare(QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + t);
        if (!q.step())
            continue;
        int column = 0;
        for (int i : countsOf.value(t))
            out[i].value = qint64(q.real(column++));
        if (isSynced)
            unsent += qint64(q.real(column));
    }
    out.append({QStringLiteral("پشتیبان آنلاین ندارد"), unsent});
    return out;
}

} // namespace DbTablesInfo
