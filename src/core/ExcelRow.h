#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One cell of an export table: a text (it may hold line breaks) or, for the items of an
// invoice or a return, product lines of four texts each (price, unit, quantity, name) with an
// empty text.
struct ExcelCell
{
    QString text;
    std::optional<QList<QStringList>> productLines;
};

// One row of an export table. The first row of a table holds the column titles; every data
// row has as many cells as the title row. `imageTable` and `imageId` name the record the row
// stands for ("" and 0 for none): the PDF writer finds the row's picture by them, and a report
// can tell which document a row shows.
class ExcelRow
{
public:
    QList<ExcelCell> cells;
    QString imageTable;
    qint64 imageId = 0;

    void add(const QString &text, std::optional<QList<QStringList>> array_for_products = std::nullopt)
    {
        cells.append(ExcelCell{text, std::move(array_for_products)});
    }
    void set(const QString &table, qint64 id)
    {
        imageTable = table;
        imageId = id;
    }
    QStringList texts() const
    {
        QStringList out;
        out.reserve(cells.size());
        for (const ExcelCell &c : cells)
            out << c.text;
        return out;
    }
};
