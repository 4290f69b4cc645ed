#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What the user entered into a bulk grid, cell by cell: the typed text of a text or number cell
// and the picked value of a picker, check box or list cell. Nothing stored in the database is
// kept here.
//
// Rows and columns are kept as small integer ids (interned from the grid's row keys such as
// "sku5" and column keys such as "sell_price"), so that a paste of 50,000 cells is a run of
// array writes; the text cell keys "sku5|sell_price" are made only where a caller asks for
// them. A row's cells live together, so a row is dropped exactly, never by a prefix that
// would also match "sku50". Rows flagged as bulk rows (the bulk bar's inputs) are kept like the
// others but are left out of snapshots, counts and recordings.
class GridCellStore
{
public:
    enum class Kind : quint8 { Typed = 0, Picked = 1 };

    struct Change
    {
        int row = -1;
        int col = -1;
        Kind kind = Kind::Typed;
        std::optional<QString> before;
        std::optional<QString> after;
        // The grid's change flag of the cell before and after (1 set, 0 clear, -1 not known),
        // when the grid gives a flag source; an undo or redo sets them back without working
        // the flags out again.
        qint8 flagBefore = -1;
        qint8 flagAfter = -1;
    };

    // Row and column ids: made on first use, stable for the store's life.
    int internRow(const QString &rowKey);
    int findRow(const QString &rowKey) const;
    QString rowKey(int row) const;
    int internColumn(const QString &columnKey);
    int findColumn(const QString &columnKey) const;
    QString columnKey(int col) const;
    int rowIdCount() const { return int(m_rows.size()); }
    // Room ahead of a run of writes (an import's rows): for more new row ids, and for a row's
    // cells. Nothing is written.
    void reserveRows(qsizetype more);
    void reserveCells(int row, qsizetype cells);

    void setBulkRow(int row, bool bulk);
    bool isBulkRow(int row) const;

    // None when the cell has no entry of that kind. A typed entry is never empty: writing the
    // empty text (or none) removes it. A picked entry may hold the empty text.
    std::optional<QString> value(int row, int col, Kind kind) const;
    QString typed(int row, int col) const;
    std::optional<QString> picked(int row, int col) const;
    bool hasEntry(int row, int col) const;
    // A cell's entry by the keys: its typed text for a text cell (typedText), its picked value
    // otherwise; empty when it has none.
    QString entry(const QString &rowKey, const QString &columnKey, bool typedText) const;

    // Asks the processor to bring the row's entries closer, for a walk over many rows.
    void prefetch(int row) const
    {
        if (row >= 0 && size_t(row) < m_rows.size())
            __builtin_prefetch(m_rows[size_t(row)].cells.data());
    }

    // True when the entry changed.
    bool set(int row, int col, Kind kind, const std::optional<QString> &value);
    bool setTyped(int row, int col, const QString &text) { return set(row, col, Kind::Typed, text); }
    bool setPicked(int row, int col, const std::optional<QString> &v) { return set(row, col, Kind::Picked, v); }

    // All entries of the row, recorded like other writes.
    void dropRow(int row);
    bool dropRow(const QString &rowKey);
    // Everything, bulk rows included; not recorded.
    void clear();

    // Entries outside bulk rows.
    qsizetype size() const { return m_count; }

    // "rowKey|columnKey", and "T|" / "V|" in front of it for an entry.
    QString cellKey(int row, int col) const;
    QString entryKey(int row, int col, Kind kind) const;
    // Splits an entry key made by entryKey; false when it names no known row or column.
    bool parseEntryKey(const QString &entryKey, int *row, int *col, Kind *kind) const;

    // Every entry outside bulk rows, by entry key.
    QMap<QString, QString> snapshot() const;
    void forEachEntry(const std::function<void(int row, int col, Kind kind, const QString &value)> &fn) const;

    // While recording, the first write to each entry outside bulk rows keeps the value it had;
    // endRecording gives the entries whose value differs from that, before and after, in the
    // order they were first written.
    void beginRecording();
    bool isRecording() const { return m_recording; }
    QList<Change> endRecording();

    // The grid's change flag of a cell now (1, 0, or -1 when it does not know): read at the
    // first recorded write of each entry, and by the history when it writes a step back.
    using FlagSource = std::function<qint8(int row, int col)>;
    void setFlagSource(FlagSource source) { m_flagOf = std::move(source); }
    qint8 flagOf(int row, int col) const { return m_flagOf ? m_flagOf(row, col) : qint8(-1); }
    bool hasFlagSource() const { return bool(m_flagOf); }

private:
    struct Cell
    {
        int col;
        Kind kind;
        QString value;
    };
    struct Row
    {
        std::vector<Cell> cells; // sorted by (col, kind)
        bool bulk = false;
    };

    static quint64 pack(int row, int col, Kind kind)
    {
        return (quint64(quint32(row)) << 32) | (quint64(quint32(col)) << 1) | quint64(kind);
    }
    void note(int row, int col, Kind kind, const std::optional<QString> &before);

    std::vector<Row> m_rows;
    std::vector<QString> m_rowKeys;
    struct RowId
    {
        int id = -1; // -1 while a new key's slot is being filled
    };
    QHash<QString, RowId> m_rowIds;
    std::vector<QString> m_colKeys;
    QHash<QString, int> m_colIds;
    qsizetype m_count = 0;

    bool m_recording = false;
    QHash<quint64, qsizetype> m_recordIndex;
    QList<Change> m_recorded;
    FlagSource m_flagOf;
};
