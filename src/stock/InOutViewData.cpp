/*
 * Turns one stored movement row into the ready texts the movement view shows. read loads the row,
 * decides its direction, checks the matching view right and then fills the item, discount, profit,
 * invoice and date parts through discountText and expiryText. Nothing is cached, so each call of
 * read reflects the database at that moment.
 */
#include "stock/InOutViewData.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "person/Person.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Benefit.h"
#include "records/Buy_Sell.h"
#include "records/InvoiceCost.h"
#include "records/Service.h"

#include <cmath>

// A percent wins over a fixed amount when the row holds both. With OFF_PERCENT 12.5 and FEE 2000
// the text shows 12.5 and the amount 12.5 / 100 * 2000 = 250. Neither above 0 gives an empty text.
QString InOutViewData::discountText(const InOut_i &row)
{
    if (row.OFF_PERCENT > 0) {
        // The percent in its plain decimal form: 10.0, 12.5.
        QString percent = QString::number(row.OFF_PERCENT, 'g', 15);
        // 10 prints as "10" and becomes "10.0"; a text in exponent form must not get the suffix.
        if (!percent.contains(QLatin1Char('.')) && !percent.contains(QLatin1Char('e')))
            percent += QStringLiteral(".0");
        return QStringLiteral("(") + percent + QStringLiteral("%) ")
               + Formater::formaterBold(row.OFF_PERCENT / 100 * row.FEE) + QLatin1Char(' ') + G::currency();
    }
    if (row.OFF > 0)
        return Formater::formaterBold(row.OFF) + QLatin1Char(' ') + G::currency();
    return {};
}

QString InOutViewData::expiryText(const InOut_i &row, bool productInput)
{
    // Texts of two characters or fewer count as no date and are returned as stored, before any day
    // count is tried.
    if (!productInput || row.EXPIRY_DATE.size() <= 2)
        return row.EXPIRY_DATE;
    const int days = MyDate::dayUntilToday(row.EXPIRY_DATE, row.EXPIRY_DATE_TYPE == 1);
    // A count of -3 shows as 3 days past, in red; 0, the day itself, falls in the branch for days
    // ahead.
    const QString count =
        days < 0 ? Test::red(QStringLiteral("(روز گذشته ") + QString::number(std::abs(days)) + QStringLiteral(")"))
                 : QStringLiteral("(روز بعد ") + QString::number(days) + QStringLiteral(")");
    return row.EXPIRY_DATE + QLatin1Char(' ') + Test::small(count);
}

InOutViewData InOutViewData::read(qint64 movementId)
{
    InOutViewData d;
    d.row = InOut::getInstance(movementId);
    const InOut_i &r = d.row;
    d.input = r.INPUT > 0;
    d.mayView = !Access::isDeny(d.input ? QStringLiteral("view_input") : QStringLiteral("view_output"), movementId);
    // Without the right the caller gets only row, input and mayView; the other fields keep their
    // defaults, so mayView must be tested first.
    if (!d.mayView)
        return d;
    // The first id that is set decides the item: product, then service, then invoice cost.
    if (r.PRODUCT_ID >= 1) {
        d.name = Product::getName(r.PRODUCT_ID);
        if (r.SKU_ID > 0)
            d.name += QLatin1Char(' ') + SKU::getName(r.SKU_ID);
        d.unit = r.IS_SUB == 1 ? Product::getSubUnit(r.PRODUCT_ID, QStringLiteral("تعداد"))
                               : Product::getUnit(r.PRODUCT_ID, QStringLiteral("تعداد"));
        d.title = d.input ? QStringLiteral("اطلاعات ورودی کالا") : QStringLiteral("اطلاعات خروجی کالا");
    } else if (r.SERVICE_ID >= 1) {
        d.name = Service::getName(r.SERVICE_ID);
        d.unit = Service::getUnit(r.SERVICE_ID, QStringLiteral("عدد"));
        d.title = d.input ? QStringLiteral("خدمت دریافت شده") : QStringLiteral("خدمت ارائه شده");
    } else if (r.INVOICE_COST_ID >= 1) {
        d.name = InvoiceCost::getName(r.INVOICE_COST_ID);
        d.unit = InvoiceCost::getUnit(r.INVOICE_COST_ID, QStringLiteral("عدد"));
    }
    d.productInput = d.input && r.PRODUCT_ID >= 1;
    d.discount = discountText(r);
    if (Access::isAdmin() && r.OUTPUT > 0) {
        Benefit benefit;
        d.profit = benefit.getOutputBenefit(movementId);
    }
    if (r.BUY_SELL_ID >= 1) {
        const qint64 buyer = Buy_Sell::get_buyer_id(r.BUY_SELL_ID);
        const qint64 seller = Buy_Sell::get_seller_id(r.BUY_SELL_ID);
        // The seller is looked at first, so an invoice with a seller reads as a purchase even if a
        // buyer id is present.
        if (seller > 0)
            d.linked = QStringLiteral("خرید از ") + Test::bold(Person::getName(seller));
        else if (buyer >= 1)
            d.linked = QStringLiteral("فروش به ") + Test::bold(Person::getName(buyer));
        d.linked += QStringLiteral(". برای مشاهده سند مربوطه کلیک کنید.");
    }
    d.expiry = expiryText(r, d.productInput);
    const QString age = Common::timeDifferentOf(r.DATE_TIME);
    d.dateLine = Test::bold(r.DATE_TIME)
                 + (age.isEmpty() ? QString() : Test::small(QStringLiteral(" (") + age + QStringLiteral(")")));
    return d;
}
