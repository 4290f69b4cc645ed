#pragma once

#include "reports/ActivityTops.h"

#include <QWidget>

// A ranking: one tile per person, product or variant behind a report centre total, largest
// first, each with its picture, its total, how many documents are behind it and a bar against
// the largest. A tap opens its view; the save button and Ctrl+S export the rows; Esc leaves.
class ActivityTopsScreen : public QWidget
{
    Q_OBJECT
public:
    // The rows are those gathered for the key already (the report centre's run).
    ActivityTopsScreen(const QString &key, QList<StructTop> rows, QWidget *parent = nullptr);

    const QList<StructTop> &rows() const { return m_rows; }
    QString key() const { return m_key; }
    // The total that fills a bar: the first row's, 1 while there is none.
    const Decimal &largest() const { return m_largest; }
    // The part of its bar a row fills (0 … 1; 0 when the largest total is 0 or below).
    double barFraction(int row) const;
    void openRow(int row);
    // Hands the export rows to the export dialog (or says the export is not there yet).
    void exportRows();

    static constexpr int tileHeight = 66;
    static constexpr int freeSpaceBelow = 200;

private:
    QString m_key;
    QList<StructTop> m_rows;
    Decimal m_largest = Decimal::fromInt(1);
};
