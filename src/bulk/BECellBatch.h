#pragma once

#include "bulk/BEColumns.h"
#include "bulk/BERow.h"
#include "core/Decimal.h"
#include "core/grid/BulkNumPadTools.h"
#include "core/grid/GridCellStore.h"

#include <QList>
#include <QString>

class _ActivityBulkEditState;

// Many cells of the bulk editor written in one go (a pasted block, the bulk bar's values): each
// entry goes into the cell store by its row and column ids, its change flag follows at once, and
// the entries that changed are kept, before and after with their flags, as one undo step holds
// them. Numbers are worked out on the stored value as the grid does, without a text per cell.
class BECellBatch
{
public:
    explicit BECellBatch(_ActivityBulkEditState &state) : m_state(state) { }

    // A column's ids and rule, looked up once for all its cells.
    struct Column
    {
        const BEColumn *column = nullptr;
        int id = -1;
        bool number = false; // a number or price column read from the stored text
        // Where the stored value sits in the rows of the last statements seen (products and
        // variants are read by different ones).
        mutable const BERowColumns *sets[2] = {nullptr, nullptr};
        mutable int at[2] = {-1, -1};
    };
    Column column(const BEColumn &column);
    // Brings the stored value a write to the row's cell will read closer: its place in the row
    // (text: the text itself, once the place is at hand). Walks over many rows call it ahead.
    void prefetch(const BERow &row, const Column &column, bool text) const
    {
        if (column.number)
            row.data.prefetch(indexIn(row, column), text);
    }
    // Room for that many more changed entries.
    void reserve(qsizetype cells);

    // The entry of kind into the cell of storeRow (the row's id in the store); the caller has
    // made sure the cell can take it (no header, the column applies, no lock). True when the
    // entry changed.
    bool write(int storeRow, const BERow &row, const Column &column, GridCellStore::Kind kind, const QString &value);

    // Ends the batch: the count follows once and the shown errors are checked again; gives the
    // entries that changed, in the order written.
    QList<GridCellStore::Change> finish();

    // The stored number of a number or price cell as Test::tDecimal reads _currentRaw, and
    // whether that text is empty.
    static Decimal storedNumber(const BERow &row, const BEColumn &column, bool *empty);

private:
    // A stored number: as units / 10^scale when it was read in its plain form, else exact.
    struct Stored
    {
        bool empty = false;
        bool small = false;
        qint64 units = 0;
        int scale = 0;
        Decimal exact;
        Decimal value() const { return small ? Decimal::fromInt(units).movePoint(-scale) : exact; }
    };
    // storedNumber with the column's position in the row's statement (-1: look it up).
    static Stored storedNumberAt(const BERow &row, const BEColumn &column, int index);
    static int indexIn(const BERow &row, const Column &column);

    bool pendingAfter(const BERow &row, const Column &column, GridCellStore::Kind kind, const QString &value);

    _ActivityBulkEditState &m_state;
    QList<GridCellStore::Change> m_changes;
    bool m_written = false;
    // The last typed number read: a value applied to many rows is read once.
    QString m_readText;
    BulkNumPadTools::Input m_read;
    bool m_hasRead = false;
};
