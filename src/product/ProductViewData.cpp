/*
 * Turns a product's record, stock, figures and expiry dates into label and value lines, with one
 * function per section of the view. Some functions format the Product_i they are given, while the
 * stock, expiry and by-id summary functions fetch their own data. The rights for stock and summary
 * are answered by showsStock and showsSummary, which the line builders do not call, so a caller
 * has to ask them first. The buy price right is the exception: informationLines checks it itself.
 * Nothing is kept between calls.
 */
#include "product/ProductViewData.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/JalaliCalendar.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbNumbers.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "records/ProductHelper.h"
#include "records/Store.h"

#include <cmath>
#include <stdexcept>

namespace ProductViewData {

const QString noExpiryText = QStringLiteral(
    "برای این کالا هیچ تاریخ انقضایی ثبت نشده است. تاریخ انقضا هنگام ثبت خرید کالا قابل تعیین می‌باشد.");

namespace {

Line line(const QString &title, const QString &value) { return Line{.title = title, .value = value}; }

// A money value in the information table: one more blank after the currency.
QString money(double x, const QString &longText = {})
{
    // `longText` is the stored text of an amount that a double cannot hold whole; it travels
    // beside the double so that the formatter has both.
    return Formater::amountBold(x, longText) + QLatin1Char(' ') + G::currency() + QLatin1Char(' ');
}
QString moneyPlain(double x) { return Formater::formaterBold(x) + QLatin1Char(' ') + G::currency(); }

QString stockText(const Product_i &p, double main, double sub)
{
    return ProductHelper::getproductInventoryAsString(p.UNIT, p.UNIT_SUB, main, sub, p.ZARIB, true);
}

} // namespace

QList<Line> informationLines(const Product_i &p)
{
    // Asked once and used for both units: when the right is denied, the buy price lines are left
    // out entirely rather than shown empty.
    const bool buyPrice = !Access::isDeny(QStringLiteral("view_buy_price"), p.ID);
    // ZARIB is the number of sub-units in one main unit, so a value above zero means that the
    // product has a sub-unit.
    const bool sub = p.ZARIB > 0;
    QList<Line> out;
    // The buy price (where it may be seen), the sale price and the second sale price of one unit.
    const auto unitPrices = [&](const QString &unit, double buy, const QString &buyColumn, double sell,
                                const QString &sellColumn, double sell2, const QString &sell2Column) {
        if (buyPrice)
            out << line(QStringLiteral("قیمت خرید هر ") + unit, money(buy, p.LONG_AMOUNTS.text(buyColumn)));
        out << line(QStringLiteral("قیمت فروش هر ") + unit, money(sell, p.LONG_AMOUNTS.text(sellColumn)));
        out << line(QStringLiteral("قیمت فروش دوم هر ") + unit, money(sell2, p.LONG_AMOUNTS.text(sell2Column)));
    };
    // Each double is paired with the name of its own column, which is the key into LONG_AMOUNTS. A
    // mismatched pair would put the long text of one price beside the value of another.
    unitPrices(p.UNIT, p.BUY_PRICE, Product::BUY_PRICE, p.SELL_PRICE, Product::SELL_PRICE, p.SELL_PRICE2,
               Product::SELL_PRICE2);
    if (sub)
        unitPrices(p.UNIT_SUB, p.BUY_PRICE_SUB, Product::BUY_PRICE_SUB, p.SELL_PRICE_SUB, Product::SELL_PRICE_SUB,
                   p.SELL_PRICE_SUB2, Product::SELL_PRICE_SUB2);
    // Only a product packed in counted packs says how many there are in one.
    if (p.ZARIB == 0 && p.CARTON_QTY > 0)
        out << line(QStringLiteral("تعداد در ") + p.UNIT,
                    Formater::formaterBold(p.CARTON_QTY) + QStringLiteral(" عدد "));
    out << line(QStringLiteral("حداقل روز برای هشدار تاریخ انقضا"),
                Formater::amountBold(p.MIN_EXPIRE, p.LONG_AMOUNTS.text(Product::MIN_EXPIRE)));
    out << line(QStringLiteral("حداقل موجودی"),
                Formater::amountBold(p.MIN_INVENTORY, p.LONG_AMOUNTS.text(Product::MIN_INVENTORY)));
    out << line(QStringLiteral("درصد مالیات بر ارزش افزوده"),
                Formater::amountBold(p.TAX, p.LONG_AMOUNTS.text(Product::TAX)));
    out << line(QStringLiteral("شرح در فاکتور"), p.INVOICE_INFO);
    out << line(QStringLiteral("اطلاعات بیشتر"), p.INFO);
    out << line(QStringLiteral("وزن"),
                Formater::amountBold(p.WEIGHT, p.LONG_AMOUNTS.text(Product::WEIGHT)) + QStringLiteral(" گرم "));
    out << line(QStringLiteral("طول - عرض - ارتفاع"),
                Formater::amountBold(p.LENGTH, p.LONG_AMOUNTS.text(Product::LENGTH)) + QStringLiteral(" - ")
                    + Formater::amountBold(p.WIDTH, p.LONG_AMOUNTS.text(Product::WIDTH)) + QStringLiteral(" - ")
                    + Formater::amountBold(p.HEIGHT, p.LONG_AMOUNTS.text(Product::HEIGHT))
                    + QStringLiteral(" میلی‌متر "));
    return out;
}

QString equivalenceLine(const Product_i &p)
{
    if (!(p.ZARIB > 0))
        return {};
    return QStringLiteral("هر ") + p.UNIT + QStringLiteral(" معادل است با ") + QLatin1Char(' ')
           + Formater::formaterBold(p.ZARIB) + QLatin1Char(' ') + p.UNIT_SUB;
}

bool showsStock(qint64 productId)
{
    // The general right is tested first; only when it is not zero does the denial for this
    // particular product matter.
    return Access::getValue(QStringLiteral("view_inventory")) != 0
           && !Access::isDeny(QStringLiteral("view_inventory"), productId);
}

QList<Line> stockLines(const Product_i &p)
{
    const inventory_i total = Inventory::getProductInputOutput(p.ID);
    QList<Line> out;
    out << line(QStringLiteral("ورودی کل"), stockText(p, total.INPUT, total.SUB_INPUT));
    out << line(QStringLiteral("خروجی کل"), stockText(p, total.OUTPUT, total.SUB_OUTPUT));
    // With a single store its line would only repeat the total, so the separator and the store
    // lines are left out.
    if (Store::getCount() > 1) {
        out << Line{.title = {}, .value = {}, .divider = true};
        for (const inventory_i &s : Inventory::getProductInventoryDetails(p.ID, 0))
            out << line(Store::getName(s.STORE_ID), stockText(p, s.INVENTORY, s.SUB_INVENTORY));
    }
    // Main and sub quantities are merged through ZARIB into one number, so that a single sign
    // decides between total and shortage for the pair.
    const double signedTotal =
        ProductHelper::getproductInventoryAsDouble(total.INVENTORY, total.SUB_INVENTORY, p.ZARIB);
    // A total of exactly zero still counts as stock. In the shortage case both quantities are
    // negated, so -2 and -5 are passed on as 2 and 5, and the title alone says that they are
    // missing.
    if (signedTotal >= 0)
        out << line(QStringLiteral("موجودی کل"), Test::blue(stockText(p, total.INVENTORY, total.SUB_INVENTORY)));
    else
        out << line(QStringLiteral("کسری"), Test::red(stockText(p, -total.INVENTORY, -total.SUB_INVENTORY)));
    return out;
}

bool showsSummary(qint64 productId)
{
    return Access::isAdmin() && !Access::isDeny(QStringLiteral("view_report_part"), productId);
}

QList<Line> summaryLines(qint64 productId)
{
    // Only fetches the figures; the other overload does the formatting, so a caller that already
    // holds them can skip the read.
    return summaryLines(Product::getProductFigures(productId, QStringLiteral("product")));
}

QList<Line> summaryLines(const ProductFigures &f)
{
    return {line(QStringLiteral("میانگین قیمت خرید"), moneyPlain(f.averageBuyPrice)),
            line(QStringLiteral("میانگین قیمت فروش"), moneyPlain(f.averageSellPrice)),
            line(QStringLiteral("کل مبلغ پرداختی در ازای خرید کالا"), moneyPlain(f.allPay)),
            line(QStringLiteral("کل مبلغ دریافتی در ازای فروش کالا"), moneyPlain(f.allIncomes))};
}

Line profitLine(std::optional<double> profit)
{
    // An unknown profit is not the same as a profit of 0: the unknown one gets an empty value,
    // while 0 is shown as a green amount.
    if (!profit)
        return line(QStringLiteral("سود کل از فروش کالا"), QString());
    const QString currency = QLatin1Char(' ') + G::currency();
    if (*profit >= 0)
        return line(QStringLiteral("سود کل از فروش کالا"), Test::green(Formater::formaterBold(*profit)) + currency);
    // The sign moves into the title: a profit of -1500 becomes the loss title with the amount
    // 1500.
    Line l = line(QStringLiteral("ضرر کل از فروش کالا"), Test::red(Formater::formaterBold(-*profit)) + currency);
    l.redTitle = true;
    return l;
}

int daysToExpiry(const QString &date, qint64 dateType)
{
    // Only the form of today that the date type needs is asked for. The other is passed empty, and
    // the branch taken in the other overload never reads it.
    return daysToExpiry(date, dateType, dateType == 1 ? QDate() : MyDate::now().date(),
                        dateType == 1 ? MyDate::currentDateGerogios() : QString());
}

int daysToExpiry(const QString &date, qint64 dateType, const QDate &today, const QString &todayGregorian)
{
    if (dateType == 1)
        return MyDate::dayesBetwean2DateGeorguic(date, todayGregorian);
    // The first ten characters hold a padded date, so a time after it is cut off: "1403/02/05
    // 10:30" gives the parts 1403, 2 and 5.
    const QStringList parts = date.left(10).split(QLatin1Char('/'));
    if (parts.size() < 3)
        return 0;
    bool okY = false, okM = false, okD = false;
    const int y = parts.at(0).trimmed().toInt(&okY);
    const int m = parts.at(1).trimmed().toInt(&okM);
    const int d = parts.at(2).trimmed().toInt(&okD);
    // The year is checked before the calendar converts the parts. Every failure in this branch
    // gives 0, the same number as a date that expires today.
    if (!okY || !okM || !okD || !MyDate::yearInRange(y))
        return 0;
    const QDate day = Calendar::jalali().dateFromParts(y, m, d);
    if (!day.isValid())
        return 0;
    // A QDate stands for a day whatever calendar it was built from, so the converted Jalali day
    // can be subtracted directly. The result is negative for a past date: three days ago gives -3.
    return int(today.daysTo(day));
}

QList<Line> expiryLines(qint64 productId)
{
    // Parameters are bound from 1 but columns are read from 0, so the indexes 0, 1 and 2 below are
    // in_out_id, expiry_date and expiry_date_type. Changing the SELECT list means changing those
    // reads too.
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT in_out_id, expiry_date, expiry_date_type FROM in_out "
                                        "WHERE product_id = ? AND is_finish = 0 AND remove = 0 ORDER BY id"));
    st.bind(1, productId);
    QList<Line> out;
    // Today is read once for every row: the clock and the time zone are not cheap to ask.
    const QDate today = MyDate::now().date();
    const QString todayGregorian = MyDate::currentDateGerogios();
    while (st.step()) {
        const QString date = st.text(1);
        if (date.isEmpty())
            continue;
        const int days = daysToExpiry(date, DbNumbers::toInt(st.text(2)), today, todayGregorian);
        // A date of today falls in the first branch and shows 0 days ahead. A past date shows its
        // distance without the sign, so -3 appears as 3 in red.
        const QString count =
            days >= 0 ? Test::small(QStringLiteral("(روز بعد ") + QString::number(days) + QStringLiteral(")"))
                      : Test::red(Test::small(QStringLiteral("(روز گذشته ") + QString::number(std::abs(days))
                                              + QStringLiteral(")")));
        Line l = line(QStringLiteral("تاریخ انقضا"), date + QLatin1Char(' ') + count);
        l.inOutId = st.int64(0);
        out << l;
    }
    return out;
}

QList<Line> onlineShopLines(const Product_i &p)
{
    QString features;
    // The conversion finishes before the first pass of the loop, so when it throws a runtime_error
    // nothing has been added and `features` stays empty. Other kinds of exception pass through to
    // the caller. Each feature starts with a line break, which puts the list below its label.
    try {
        for (const KeyValue &kv : Product::convertStringToKeyValue(p.ONLINE_KEY_VALUE))
            features += QLatin1Char('\n') + kv.name + QStringLiteral(" : ") + Test::bold(kv.value.toString());
    } catch (const std::runtime_error &) {
        // A feature list that is not one (it also arrives by synchronisation) shows nothing.
    }
    return {line(QStringLiteral("وضعیت نمایش در آنلاین شاپ"),
                 p.IS_ONLINE == 1 ? Test::green(QStringLiteral("فعال")) : QStringLiteral("غیرفعال")),
            line(QStringLiteral("تخفیف آنلاین شاپ"), Formater::formaterBold(p.ONLINE_OFF) + QStringLiteral(" ٪ ")),
            line(QStringLiteral("معرفی کالا"), p.ONLINE_INFO),
            line(QStringLiteral("ویژگی‌های کالا"), features)};
}

} // namespace ProductViewData
