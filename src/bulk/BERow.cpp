/*
 * Turns a SQLite result row, or a list of named values, into a compact row in memory and reads it
 * back by column name or position. read(), alike() and of() fill one tagged cell a column and
 * append each text to a single UTF-8 buffer, the cell keeping only its offset and size. Lookups by
 * name go through the shared column index to the cell. For them a missing column, a NULL and a
 * position out of range all end the same way, as absent.
 */
#include "bulk/BERow.h"

#include "db/KeyValue.h"
#include "db/Sqlite.h"

#include <sqlite3.h>

BERowColumns::BERowColumns(QStringList names) : m_names(std::move(names))
{
    m_index.reserve(m_names.size());
    for (int i = 0; i < m_names.size(); ++i)
        m_index.insert(m_names[i], i); // a name read twice keeps its first place
}

void BERowData::takeCell(Cell &c, const SqlStatement &st, int column, const SqlStatement::Cell &read)
{
    switch (read.type) {
    case SQLITE_INTEGER:
        c.type = Type::integer;
        c.integer = read.integer;
        break;
    case SQLITE_FLOAT:
        c.type = Type::real;
        c.real = st.real(column);
        break;
    case SQLITE_TEXT:
        c.type = Type::text;
        // The offset is taken before the append: with 4 bytes already in the buffer, a 2-byte text
        // gets offset 4 and size 2. Unlike a pointer, an offset stays right when the buffer grows
        // or the row is copied.
        c.offset = quint32(m_text.size());
        c.size = quint32(read.text.size());
        m_text.append(read.text);
        break;
    default: // NULL (and blobs, which no column of these tables holds) read as absent
        break;
    }
}

BERowData BERowData::read(const SqlStatement &st, const std::shared_ptr<const BERowColumns> &columns)
{
    BERowData row;
    row.m_columns = columns;
    // The statement's columns must stand in the order of these names, since cell i is filled from
    // statement column i.
    const int n = columns->size();
    row.m_cells.resize(size_t(n));
    // The texts first, to size the one buffer that holds them.
    qsizetype bytes = 0;
    // Up to 64 columns are staged on the stack, so a row of that width needs no further
    // allocation; a wider one is staged in a vector.
    SqlStatement::Cell read[64];
    std::vector<SqlStatement::Cell> more;
    SqlStatement::Cell *cells = read;
    if (n > 64) {
        more.resize(size_t(n));
        cells = more.data();
    }
    for (int i = 0; i < n; ++i) {
        cells[i] = st.cell(i);
        if (cells[i].type == SQLITE_TEXT)
            bytes += cells[i].text.size();
    }
    row.m_text.reserve(bytes);
    for (int i = 0; i < n; ++i)
        row.takeCell(row.m_cells[size_t(i)], st, i, cells[i]);
    return row;
}

BERowData BERowData::alike(const SqlStatement &st, const std::vector<int> &positions) const
{
    BERowData row;
    row.m_columns = m_columns;
    // The copied cells keep their offsets, which hold only because the base's whole text goes into
    // the new buffer first, at offset 0.
    row.m_cells = m_cells;
    const size_t n = positions.size();
    std::vector<SqlStatement::Cell> cells(n);
    qsizetype bytes = m_text.size();
    for (size_t i = 0; i < n; ++i) {
        cells[i] = st.cell(int(i));
        if (cells[i].type == SQLITE_TEXT)
            bytes += cells[i].text.size();
    }
    // The base's texts stay where they are (a replaced one unused); the new ones follow.
    row.m_text.reserve(bytes);
    row.m_text.append(m_text);
    for (size_t i = 0; i < n; ++i) {
        const int at = positions[i];
        if (at < 0 || size_t(at) >= row.m_cells.size())
            continue;
        Cell &c = row.m_cells[size_t(at)];
        // takeCell() leaves the cell alone on NULL, so without this reset the base's old value
        // would show through.
        c = Cell();
        row.takeCell(c, st, int(i), cells[i]);
    }
    return row;
}

BERowData BERowData::of(const QList<std::pair<QString, QVariant>> &values)
{
    QStringList names;
    for (const auto &[name, value] : values)
        names << name;
    BERowData row;
    row.m_columns = std::make_shared<const BERowColumns>(names);
    row.m_cells.resize(size_t(values.size()));
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i].second;
        Cell &c = row.m_cells[size_t(i)];
        if (!v.isValid() || v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            c.type = Type::integer;
            c.integer = v.toLongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            c.type = Type::real;
            c.real = v.toDouble();
            break;
        // Anything else, a qulonglong or a date for instance, is kept as the text toString()
        // gives.
        default: {
            const QByteArray utf8 = v.toString().toUtf8();
            c.type = Type::text;
            c.offset = quint32(row.m_text.size());
            c.size = quint32(utf8.size());
            row.m_text.append(utf8);
        }
        }
    }
    return row;
}

const BERowData::Cell *BERowData::cell(const QString &column) const
{
    if (!m_columns)
        return nullptr;
    const int i = m_columns->indexOf(column);
    if (i < 0 || size_t(i) >= m_cells.size() || m_cells[size_t(i)].type == Type::absent)
        return nullptr;
    return &m_cells[size_t(i)];
}

bool BERowData::contains(const QString &column) const { return cell(column) != nullptr; }

QVariant BERowData::value(const QString &column) const
{
    const Cell *c = cell(column);
    if (!c)
        return {};
    switch (c->type) {
    case Type::integer:
        return QVariant(c->integer);
    case Type::real:
        return QVariant(c->real);
    case Type::text:
        return QString::fromUtf8(m_text.constData() + c->offset, c->size);
    case Type::absent:
        break;
    }
    return {};
}

QString BERowData::text(const QString &column) const
{
    const Cell *c = cell(column);
    if (!c)
        return {};
    switch (c->type) {
    case Type::integer:
        return QString::number(c->integer);
    case Type::real:
        return KeyValue::doubleText(c->real);
    case Type::text:
        return QString::fromUtf8(m_text.constData() + c->offset, c->size);
    case Type::absent:
        break;
    }
    return {};
}

BERowData::RawKind BERowData::raw(const QString &column, qint64 *integer, QByteArrayView *utf8) const
{
    return rawAt(m_columns ? m_columns->indexOf(column) : -1, integer, utf8);
}

// Works in two steps: a call with text false fetches the cell, and a later one with text true
// reads that cell to find the text's address. Asking for the text first would wait on the cell
// itself, the very delay this is there to avoid.
void BERowData::prefetch(int index, bool text) const
{
    if (index < 0 || size_t(index) >= m_cells.size())
        return;
    const Cell *c = &m_cells[size_t(index)];
    if (!text) {
        __builtin_prefetch(c);
        return;
    }
    if (c->type == Type::text)
        __builtin_prefetch(m_text.constData() + c->offset);
}

// Writes only the output that matches the returned kind: *integer for an integer, *utf8 for a
// text, neither otherwise, so the caller must test the kind first. The view points into this row's
// buffer and lasts only while the row lives unchanged.
BERowData::RawKind BERowData::rawAt(int index, qint64 *integer, QByteArrayView *utf8) const
{
    if (index < 0 || size_t(index) >= m_cells.size())
        return RawKind::absent;
    const Cell *c = &m_cells[size_t(index)];
    switch (c->type) {
    case Type::integer:
        *integer = c->integer;
        return RawKind::integer;
    case Type::real:
        return RawKind::real;
    case Type::text:
        *utf8 = QByteArrayView(m_text.constData() + c->offset, qsizetype(c->size));
        return RawKind::text;
    case Type::absent:
        break;
    }
    return RawKind::absent;
}

QStringList BERowData::columns() const { return m_columns ? m_columns->names() : QStringList(); }
