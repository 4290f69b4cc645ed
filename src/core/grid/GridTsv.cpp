/*
 * Reads and writes tab-separated table text. parse walks the text once, gathering characters into
 * a cell, cells into a row and rows into the table, while separate counters keep the true size
 * when limits stop the storing. build does the reverse and leaves quoting to escape, whose doubled
 * quotes parse turns back into single ones.
 */
#include "core/grid/GridTsv.h"

namespace {

bool isBlank(const QString &s)
{
    for (const QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

GridTsv::Table GridTsv::parse(const QString &text, qsizetype maxRows, qsizetype maxCells)
{
    Table t;
    t.maxKeptCells = maxCells < 0 ? std::numeric_limits<qsizetype>::max() : maxCells;
    const qsizetype rowLimit = maxRows < 0 ? std::numeric_limits<qsizetype>::max() : maxRows;

    QString cell;
    QStringList row;
    qsizetype cellsInRow = 0; // counted, kept or not
    bool rowFilled = false;
    // A quote opens a quoted cell only as its first character; in 5"x the quote is plain text.
    bool cellStart = true;
    bool quoted = false;
    bool cellAny = false; // the cell has a character, kept or only counted

    auto keeping = [&] { return t.rowCount < rowLimit; };
    auto endCell = [&] {
        // Only the storing is bounded: cellsInRow grows below for dropped cells too, so width
        // stays exact.
        if (keeping() && cellsInRow < t.maxKeptCells)
            row.append(cell);
        if (!rowFilled && !isBlank(cell))
            rowFilled = true;
        ++cellsInRow;
        cell.clear();
        cellAny = false;
        cellStart = true;
    };
    auto endRow = [&] {
        if (keeping())
            t.rows.append(row);
        row.clear();
        t.width = qMax(t.width, cellsInRow);
        ++t.rowCount;
        if (rowFilled) {
            // Both values are taken at the latest filled row, so blank rows after it leave them
            // alone. With rows filled, blank, filled, blank, rowCount ends at 4 and filledRowCount
            // at 3.
            t.filledRowCount = t.rowCount;
            t.filledWidth = t.width;
        }
        cellsInRow = 0;
        rowFilled = false;
    };

    // Past the row limit no text is gathered, so endCell would see an empty cell; whether the row
    // is filled must be noted here, character by character.
    auto store = [&](QChar c) {
        cellAny = true;
        if (keeping())
            cell.append(c);
        else if (!rowFilled && !c.isSpace())
            rowFilled = true; // a row past the bound is only counted
    };

    const qsizetype n = text.size();
    const QChar *s = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one, so "a""b" gives a"b; tabs and line
                // breaks are stored as text until the closing quote.
                if (i + 1 < n && s[i + 1] == QLatin1Char('"')) {
                    store(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                store(c);
            }
            continue;
        }
        if (c == QLatin1Char('"') && cellStart) {
            quoted = true;
            cellStart = false;
            continue;
        }
        if (c == QLatin1Char('\t')) {
            endCell();
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            endCell();
            endRow();
            // CR LF is one line end; without the skip the LF would add an empty row.
            if (c == QLatin1Char('\r') && i + 1 < n && s[i + 1] == QLatin1Char('\n'))
                ++i;
            continue;
        }
        cellStart = false;
        store(c);
    }
    // A final line end adds no empty row; a final TAB leaves one more, empty, cell.
    if (cellAny || cellsInRow > 0) {
        endCell();
        endRow();
    }
    return t;
}

QString GridTsv::escape(const QString &cell)
{
    if (cell.isEmpty())
        return cell;
    bool needs = false;
    for (const QChar c : cell) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('"')) {
            needs = true;
            break;
        }
    }
    if (!needs)
        return cell;
    QString out = cell;
    // Inner quotes are doubled before the outer pair goes on, so a"b becomes "a""b" and the
    // enclosing quotes stay single.
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString GridTsv::build(const QList<QStringList> &rows, bool crlfAfterLast)
{
    QString out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            out += QStringLiteral("\r\n");
        const QStringList &row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += QLatin1Char('\t');
            out += escape(row[c]);
        }
    }
    if (crlfAfterLast && !rows.isEmpty())
        out += QStringLiteral("\r\n");
    return out;
}
