#pragma once

#include "db/Sqlite.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

// The columns of one statement's result, by name: made once per read and shared by every row
// read by it, so a row carries its values and not their names.
class BERowColumns
{
public:
    explicit BERowColumns(QStringList names);
    // The column's position; -1 when the statement did not read it.
    int indexOf(const QString &name) const { return m_index.value(name, -1); }
    const QStringList &names() const { return m_names; }
    int size() const { return int(m_names.size()); }

private:
    QStringList m_names;
    QHash<QString, int> m_index;
};

// One database row as it was read: each column's value as stored (an integer, a real or a
// text), under the column index of the statement that read it. A column the statement did not
// read, or that holds NULL, reads as absent. The texts of a row share one buffer, so a row is
// two allocations however many columns it has.
class BERowData
{
public:
    BERowData() = default; // every column absent

    // The current row of the statement, under the statement's shared index.
    static BERowData read(const SqlStatement &st, const std::shared_ptr<const BERowColumns> &columns);
    // Made from values by column name (invalid values are absent): for rows that were not read.
    static BERowData of(const QList<std::pair<QString, QVariant>> &values);

    // A row like this one with the statement's current values in place of this row's at the
    // given column positions (one a statement column): rows written alike, read back by the
    // few columns in which they differ.
    BERowData alike(const SqlStatement &st, const std::vector<int> &positions) const;

    bool isEmpty() const { return m_cells.empty(); }
    bool contains(const QString &column) const;
    // As stored: qint64, double or QString; invalid when absent.
    QVariant value(const QString &column) const;
    // The stored value as text (a real as the database layer writes it); empty when absent.
    QString text(const QString &column) const;
    // The columns the row was read with (absent ones included).
    QStringList columns() const;
    // The stored value without making a text: an integer as stored, a text as its UTF-8 bytes
    // (a real gives neither; text() writes it).
    enum class RawKind : quint8 { absent, integer, real, text };
    RawKind raw(const QString &column, qint64 *integer, QByteArrayView *utf8) const;
    // The same by the column's position in the statement's columns (columnSet): rows read by
    // one statement share them, so a walk over many rows looks a column up once.
    RawKind rawAt(int index, qint64 *integer, QByteArrayView *utf8) const;
    const BERowColumns *columnSet() const { return m_columns.get(); }
    // Asks the processor to bring the value at index closer (text: when its cell is at hand),
    // for a walk over many rows that reads it soon.
    void prefetch(int index, bool text) const;

private:
    enum class Type : quint8 { absent, integer, real, text };
    struct Cell
    {
        Type type = Type::absent;
        quint32 size = 0; // text: bytes in m_text
        union {
            qint64 integer;
            double real;
            quint32 offset; // text: start in m_text
        };
        Cell() : integer(0) { }
    };
    const Cell *cell(const QString &column) const;
    // Sets the cell to the statement's value in `column` (`read` is that value), its text
    // appended to m_text; NULL and blobs leave it absent.
    void takeCell(Cell &c, const SqlStatement &st, int column, const SqlStatement::Cell &read);

    std::shared_ptr<const BERowColumns> m_columns;
    std::vector<Cell> m_cells;
    QByteArray m_text;
};

// One row of the bulk editor: a product, a variant, or the read-only header of a product whose
// variants were picked without it.
struct BERow
{
    QString kind = QStringLiteral("product"); // "product" or "sku": also the table the save writes
    qint64 id = 0; // product_id of a product or header row, sku_id of a variant row
    qint64 productId = 0; // the product the row belongs to
    QString name;
    bool isSku = false;
    bool isHeader = false;
    // On product and header rows: the product is advanced, or is a header, or has variant rows.
    bool isAdvanced = false;
    // A variant made in this screen by the new-variant dialog: its row is already written, so
    // the save updates it like any other.
    bool isNew = false;
    // The signed-in employee may not see this product's buy prices: its buy-price cells are
    // locked and show nothing.
    bool buyPriceHidden = false;
    BERowData data;

    // kind + id: "product12", "sku734211".
    QString key() const { return kind + QString::number(id); }
    // The row's id in its editor's cell store, once looked up by key (-1 before).
    mutable int storeRow = -1;
};
