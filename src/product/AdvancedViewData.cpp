/*
 * Turns a product's stored values and inventory figures into titled text for display. It reads
 * from the records and keeps nothing between calls, so the functions can be called in any order.
 */
#include "product/AdvancedViewData.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Test.h"
#include "product/SKU_Attribute.h"
#include "records/Inventory.h"
#include "records/Store.h"

namespace AdvancedViewData {

namespace {

Line line(const QString &title, const QString &value) { return Line{.title = title, .value = value}; }

QString amount(double x, const QString &unit) { return Formater::formaterBold(x) + QLatin1Char(' ') + unit; }

} // namespace

QString variablesText(const QString &stored)
{
    QString text;
    for (const QString &piece : stored.split(QLatin1Char('#'))) {
        // A piece that is not a number adds an empty name instead of stopping the text. With 3 as
        // Color and 5 as Size, "#3#5" first gives " - Color - Size - ", and the trimming below
        // leaves "Color - Size". An empty stored text ends as an empty text.
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        text += (ok ? SKU_Attribute::getName(id) : QString()) + QStringLiteral(" - ");
    }
    text = text.trimmed();
    if (text.endsWith(QLatin1Char('-')))
        text.chop(1);
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('-')))
        text = text.mid(1).trimmed();
    return text;
}

QList<SKU_i> variants(qint64 productId) { return SKU::liveVariants(productId, true); }

QString showAllText(int count)
{
    return QStringLiteral("نمایش همه ") + QString::number(count) + QStringLiteral(" تنوع");
}

QString variantStockLine(qint64 productId, qint64 skuId, const QString &unit)
{
    // The right is checked against the product, not the variant, and before the stock is worked
    // out; a refusal gives an empty text.
    if (Access::isDeny(QStringLiteral("view_inventory"), productId))
        return {};
    return QStringLiteral("موجودی ") + amount(Inventory::getSkuInevntorySlow(skuId, 0), unit);
}

QList<Line> informationLines(const Product_i &p, const QString &variables)
{
    return {line(QStringLiteral("خصوصیات کالا"), variables), line(QStringLiteral("واحد شمارش"), p.UNIT),
            line(QStringLiteral("درصد مالیات بر ارزش افزوده"), Formater::formaterBold(p.TAX) + QStringLiteral(" %"))};
}

Line profitLine(std::optional<double> profit)
{
    // An unknown profit keeps the profit title with an empty value, which sets it apart from a
    // profit of 0.
    if (!profit)
        return line(QStringLiteral("سود کل از فروش کالا"), QString());
    // Zero counts as profit. A loss changes the title, and its amount is passed on with the minus
    // sign.
    return line(*profit >= 0 ? QStringLiteral("سود کل از فروش کالا") : QStringLiteral("ضرر کل از فروش کالا"),
                amount(*profit, G::currency()));
}

QList<Line> stockLines(const Product_i &p)
{
    const inventory_i total = Inventory::getProductInputOutput(p.ID);
    QList<Line> out;
    out << line(QStringLiteral("ورودی کل"), amount(total.INPUT, p.UNIT));
    out << line(QStringLiteral("خروجی کل"), amount(total.OUTPUT, p.UNIT));
    out << Line{.title = {}, .value = {}, .divider = true};
    for (const inventory_i &s : Inventory::getProductInventoryDetails(p.ID, 0))
        out << line(Store::getName(s.STORE_ID), amount(s.INVENTORY, p.UNIT));
    // Taken from the totals, not by adding up the store lines: an input of 120 and an output of 45
    // give 75.
    out << line(QStringLiteral("موجودی کل"), amount(total.INPUT - total.OUTPUT, p.UNIT));
    return out;
}

} // namespace AdvancedViewData
