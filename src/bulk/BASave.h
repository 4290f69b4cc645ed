#pragma once

#include "bulk/BAColumns.h"
#include "bulk/BARow.h"
#include "core/Decimal.h"

#include <QHash>
#include <QList>
#include <QString>

class _ActivityBulkAddState;

// What a save of the product grid came to.
struct BASaveOutcome
{
    bool ok = false;
    QString error; // the failure's text when not ok
    int saved = 0; // products and variants written
    int picturesFailed = 0;
    QList<BARow *> written; // the rows stored, in the order written
};

// The confirmation's figures over the rows to save: rows with opening stock (k), all opening
// stock (q) and its buying value (v), added exactly.
struct BASaveSummary
{
    int k = 0;
    Decimal q;
    Decimal v;
};

// Writing the product grid's rows: products, then each advanced product's variants, their
// opening-stock movements and the stock cache, in one unit of work, and the rows' pictures
// after it is committed. Nothing of the grid changes here; the state clears the saved rows
// when the outcome is ok.
class BASave
{
public:
    explicit BASave(_ActivityBulkAddState &state) : m_s(state) { }

    // The rows to save as the state chose them (filled rows in grid order).
    BASaveOutcome write(const QList<BARow *> &rows);
    static BASaveSummary summary(const _ActivityBulkAddState &state, const QList<BARow *> &rows);

    // The picture file of a row: "product_" or "sku_", its id and ".jpg" in the account's
    // image folder.
    static QString _imgAddress(const BARow &row);
    static QString imgAddressOf(bool sku, qint64 id);
    // The name a variant is stored under: its own, else its product's and its values' names.
    static QString skuName(const _ActivityBulkAddState &state, const BARow &variant, const BARow &product);

    // The id each saved row was written under (a row's id taken since it was drawn is drawn
    // again); filled by write().
    qint64 writtenId(const BARow *row) const { return m_ids.value(row, row->id); }

private:
    // A column of the grid and its place in the grid's cell store (-1: no cell of it yet).
    struct Cell
    {
        const BAColumn *column = nullptr;
        int index = -1;
    };

    void _insertProduct(const BARow &row, bool advanced, const QString &user);
    void _insertSku(const BARow &variant, const BARow &product, const QString &user);
    bool _insertInventory(const BARow &row, const QString &dateTime, qint64 defStore, qint64 productId, qint64 skuId,
                          const QString &user);
    int _flushImages(const QList<BARow *> &rows);
    void findCells(const QList<BARow *> &rows);
    void drawFreeIds(const QList<BARow *> &rows);
    QString raw(const BARow &row, const Cell &cell) const;
    Decimal number(const BARow &row, const Cell &cell) const;
    QString value(const BARow &row, const Cell &cell) const;

    _ActivityBulkAddState &m_s;
    QHash<const BARow *, qint64> m_ids;
    // Found once per save: the rows' places in the cell store, the columns each kind of row
    // writes, and the cells the movements and the sub unit read.
    QHash<const BARow *, int> m_storeRow;
    QList<Cell> m_simpleColumns, m_advancedColumns, m_skuColumns;
    Cell m_inventory, m_inventorySub, m_buyPrice, m_buyPriceSub, m_expire, m_store, m_qty, m_zarib;
};
