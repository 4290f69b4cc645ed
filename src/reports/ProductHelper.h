#pragma once

#include "core/ExcelRow.h"
#include "records/Inventory.h"
#include "records/ProductHelper.h"
#include "reports/Report.h"
#include "reports/ReportDetailStruct.h"

#include <QHash>
#include <QList>

#include <memory>

// The product questions of the report centre. Asked for totals a routine fills out.products;
// asked for a list or an export it appends to out.rows or out.excel (the title row first) and
// leaves every total alone. The query gives the stores, the products and the period.
namespace ProductHelper {

// Products (only those added in the period when the query has one); productCount. The list
// also gives the variants that are chosen or whose product is, after the products.
void numberOnProducts(const ReportQuery &q, ReportMode mode, ReportOutput &out);
// Live chosen products with stock above 0 (inStockCount, stockTotal) and at or below 0
// (outOfStockCount); the list gives one of the two, as reportKey says.
void getProductByInventory(const ReportQuery &q, ReportMode mode, ReportOutput &out);
// Movements of the fiscal year in the stores, transfers and lines without a product left
// out: the quantities and amounts in and out; the list gives the "input" or "output" ones.
void allPayForProduct(const ReportQuery &q, ReportMode mode, ReportOutput &out);
// The products with the largest input and output of the period (sub-units in main units);
// the first one met keeps a tie.
void mostProdctInOut(const ReportQuery &q, ReportOutput &out);

// The product pass of the totals in one go: the figures numberOnProducts,
// getProductByInventory, allPayForProduct, mostProdctInOut and (over all products without a
// period) the two alerts leave in out.products asked for totals, from one read of the products
// and one of the movements, the quantities and prices summed as scaled integers: the same
// figures, to the last digit. Marks five steps done as it goes.
void productTotals(const ReportQuery &q, ReportOutput &out);

// Products (not advanced ones) and variants with a minimum stock that they have reached or
// fallen below, over the query's stores. The count is over every item whatever products are
// chosen; the rows keep the chosen ones only, lowest stock first.
void lowInventory(const ReportQuery &q, ReportMode mode, ReportOutput &out);
// Live input batches of the fiscal year, in the query's stores, not used up, whose expiry date
// is within their variant's (else product's) `min_expire` days from today, or past. The count
// is of distinct variants and products; the rows are one per batch of the chosen products
// (a variant batch needs both keys), latest expiry first.
void expireSoon(const ReportQuery &q, ReportMode mode, ReportOutput &out);

// The same over the shared report state, as the dashboard and the products tab ask: the
// counting forms add to (low stock) or set (near expiry) the state's alert counts.
void lowInventory();
void lowInventory(QList<ReportDetailStruct> &rows);
void expireSoon();
void expireSoon(QList<ReportDetailStruct> &rows);

// Stock over the query's stores: every product's (one read), one product's, one variant's.
QHash<qint64, inventory_i> _reportProductInventories(const ReportQuery &q);
inventory_i _reportProductInventory(const ReportQuery &q, qint64 productId);
inventory_i _reportSkuInventory(const ReportQuery &q, qint64 skuId);

// What the list rows show of products and variants, read once per list: names, units, groups,
// the stock over the query's stores, and the number style.
class ProductRows
{
public:
    // Without `withStocks` the rows know no stock (the movement rows show none).
    explicit ProductRows(const ReportQuery &q, bool withStocks = true);
    struct Item
    {
        QString name, unit, subUnit;
        double zarib = 0;
        QString group; // the group's long name, "" without a main group
    };
    // Any product row by its id (a removed one too); none gives an empty item.
    const Item &product(qint64 id) const;
    QString variantName(qint64 skuId) const { return m_variants.value(skuId).second; }
    qint64 variantProduct(qint64 skuId) const { return m_variants.value(skuId).first; }
    inventory_i stock(qint64 productId) const { return m_stocks.value(productId); }
    const QHash<qint64, inventory_i> &stocks() const { return m_stocks; }
    QString number(double value) const;
    const QString &currency() const { return m_currency; }
    const Formater::Style &style() const { return m_style; }
    // The form of the movement rows, whose price and time lines are made when first read.
    const std::shared_ptr<const ReportRowForm> &movementForm() const
    {
        if (!m_movementForm)
            m_movementForm = std::make_shared<const ReportRowForm>(
                ReportRowForm{QStringLiteral("قیمت: "), QStringLiteral("زمان: "), m_style, m_currency});
        return m_movementForm;
    }

private:
    mutable std::shared_ptr<const ReportRowForm> m_movementForm;
    QHash<qint64, Item> m_products;
    QHash<qint64, std::pair<qint64, QString>> m_variants;
    QHash<qint64, inventory_i> m_stocks;
    Formater::Style m_style;
    QString m_currency;
    Item m_none;
};

// List rows of a product, a variant and a movement.
ReportDetailStruct &addProductToListArray(QList<ReportDetailStruct> &rows, const ProductRows &texts, qint64 productId);
ReportDetailStruct &getSKUCusrorForListArray(QList<ReportDetailStruct> &rows, const ProductRows &texts, qint64 skuId);
struct MovementRow
{
    qint64 inOutId = 0;
    qint64 productId = 0;
    qint64 skuId = 0;
    qint64 invoiceCostId = 0;
    double input = 0;
    double output = 0;
    double price = 0;
    bool isSub = false;
    QString dateTime;
};
ReportDetailStruct &getInOutCusrorForListArray(QList<ReportDetailStruct> &rows, const ProductRows &texts,
                                               const MovementRow &row);

// Export rows: id 0 gives the title row of the table (12 columns for products and variants,
// 10 for movements), any other id the record's row tagged with its table and id.
ExcelRow getProductForExcel(const ReportQuery &q, qint64 productId);
ExcelRow getSKUForExcel(const ReportQuery &q, qint64 skuId);
ExcelRow getInOutForExcel(qint64 inOutId);

} // namespace ProductHelper
