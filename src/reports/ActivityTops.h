#pragma once

#include "core/Decimal.h"
#include "core/ExcelRow.h"
#include "reports/Report.h"
#include "reports/StructTop.h"

#include <QHash>
#include <QList>
#include <QString>

// The gathering behind the ranking screen and the dashboard's sum of sold products.
namespace ActivityTops {

// Rows as they are gathered, each found again by its person or product id and by its variant in
// one look-up: the first row met answers, as a search from the top would.
class TopRows
{
public:
    const QList<StructTop> &rows() const { return m_rows; }
    QList<StructTop> take() { return std::move(m_rows); }
    // The index of the first row whose variant is sku_id (when sku_id ≥ 1), else whose id is
    // value; −1 for none.
    int checkArrayHaveValue(qint64 value, qint64 sku_id = 0) const;
    // Adds the value to the row found, or appends a new row of count 1.
    StructTop &add(qint64 id, qint64 skuId, const Decimal &value, const std::function<QString()> &name);
    // The same for a value the caller sums itself: counts it in the row found (or a new row of
    // count 1 and total 0) and gives the row's index.
    int count(qint64 id, qint64 skuId, const std::function<QString()> &name);
    StructTop &at(int index) { return m_rows[index]; }

private:
    // Appends a new row of count 1 with the total and gives its index.
    int append(qint64 id, qint64 skuId, const Decimal &total, const std::function<QString()> &name);

    QList<StructTop> m_rows;
    QHash<qint64, int> m_byId, m_bySku;
};

// The six rankings' keys.
bool isPersonKey(const QString &key);
bool isProductKey(const QString &key);

// The rows of a ranking key over the query's period and stores, largest total first.
QList<StructTop> loadData(const ReportQuery &q, const QString &key);
// The export rows of a ranking: its title row, then one row per ranking row with its picture.
QList<ExcelRow> generateArray(const QList<StructTop> &rows, const QString &key);

// The products sold in the given sales (any fiscal year), in the order first met.
QList<StructTop> tajmiSells(const QList<qint64> &saleIds, const ReportQuery &q = {});
// Their export rows: "کالا", "مقدار", "تکرار در فروش", no picture.
QList<ExcelRow> tajmiArray(const QList<StructTop> &rows);

} // namespace ActivityTops
