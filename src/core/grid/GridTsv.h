#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Tab-separated table text as spreadsheets put it on the clipboard: a TAB between cells, CR,
// LF or CR LF after a row, and a cell holding a TAB, a line break or a double quote enclosed in
// double quotes with its quotes doubled.
//
// A clipboard has no length limit, so parse can be bounded: rows past maxRows and cells past
// maxCells of a row are only counted, so that what is kept stays small while the counts
// (rows, widest row) stay exact.
class GridTsv
{
public:
    struct Table
    {
        QList<QStringList> rows; // at most maxRows, each with at most maxCells cells
        qsizetype rowCount = 0; // every row of the text
        qsizetype width = 0; // the most cells of any row
        // Rows up to and including the last one that has a cell that is not blank after
        // trimming, and the most cells of any of them: the table without its trailing blank rows.
        qsizetype filledRowCount = 0;
        qsizetype filledWidth = 0;
        bool truncated() const { return rowCount > rows.size() || width > maxKeptCells; }
        qsizetype maxKeptCells = 0;
    };

    static constexpr qsizetype kNoLimit = -1;

    static Table parse(const QString &text, qsizetype maxRows = kNoLimit, qsizetype maxCells = kNoLimit);
    static QString escape(const QString &cell);
    // Cells joined by TAB, rows by CR LF; with crlfAfterLast the last row ends with CR LF too.
    static QString build(const QList<QStringList> &rows, bool crlfAfterLast);
};

// The codec as the bulk editor's block copy names it: every line ends with CR LF.
class BETsv
{
public:
    static QString escape(const QString &cell) { return GridTsv::escape(cell); }
    static QList<QStringList> parse(const QString &text) { return GridTsv::parse(text).rows; }
    static QString build(const QList<QStringList> &rows) { return GridTsv::build(rows, true); }
};

// The codec as the bulk entry grids name it: CR LF between lines only.
class BATsv
{
public:
    static QString escape(const QString &cell) { return GridTsv::escape(cell); }
    static QList<QStringList> parse(const QString &text) { return GridTsv::parse(text).rows; }
    static GridTsv::Table parse(const QString &text, qsizetype maxRows, qsizetype maxCells)
    {
        return GridTsv::parse(text, maxRows, maxCells);
    }
    static QString build(const QList<QStringList> &rows) { return GridTsv::build(rows, false); }
};
