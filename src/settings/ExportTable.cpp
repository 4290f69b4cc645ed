/*
 * Prepares table rows for the export dialog. exportColumns turns the title row into columns with
 * cleaned names, from which initialSelection and sortableColumns leave out the picture column.
 * getSortedArray reorders the data rows under the title row, by numbers from sortValue or by text
 * keys. A column is known throughout by its index in the source rows, not by its place in a
 * filtered list.
 */
#include "settings/ExportTable.h"

#include "core/Common.h"
#include "core/FarsiUtils.h"
#include "core/G.h"
#include "core/Test.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ExportHelper {

namespace {
const QString s_tableImage = QStringLiteral("تصویر");
} // namespace

QString columnName(const QString &title, const QString &currency)
{
    QString name = title;
    name.replace(u'\n', u' ');
    // With the currency Rial, "Amount (Rial)" becomes "Amount ()" here, then loses its brackets
    // and the blank left at the end.
    if (!currency.isEmpty())
        name.remove(currency);
    name.remove(u'(');
    name.remove(u')');
    return name.trimmed();
}

QList<ExportColumn> exportColumns(const QList<ExcelRow> &rows) { return exportColumns(rows, G::currency()); }

QList<ExportColumn> exportColumns(const QList<ExcelRow> &rows, const QString &currency)
{
    QList<ExportColumn> out;
    if (rows.isEmpty())
        return out;
    const QList<ExcelCell> &titles = rows.first().cells;
    out.reserve(titles.size());
    for (int i = 0; i < titles.size(); ++i)
        out.append({i, columnName(titles.at(i).text, currency)});
    return out;
}

bool isImageColumn(const QString &name) { return name == s_tableImage; }

QSet<int> initialSelection(const QList<ExportColumn> &columns)
{
    QSet<int> out;
    for (const ExportColumn &c : columns)
        if (!isImageColumn(c.name))
            out.insert(c.index);
    return out;
}

QList<ExportColumn> sortableColumns(const QList<ExportColumn> &columns)
{
    QList<ExportColumn> out;
    for (const ExportColumn &c : columns)
        if (!isImageColumn(c.name))
            out.append(c);
    return out;
}

QList<int> selectedColumnIndexes(const QSet<int> &selected)
{
    // A QSet has no fixed order, so the sort is what makes the result repeatable.
    QList<int> out(selected.begin(), selected.end());
    std::sort(out.begin(), out.end());
    return out;
}

QString cellTextAt(const ExcelRow &row, int column)
{
    return column >= 0 && column < row.cells.size() ? row.cells.at(column).text : QString();
}

double sortValue(const QString &text)
{
    // A value that is no finite number would leave the order undefined: it counts 0.
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    if (const std::optional<double> v = Test::readDouble(text))
        return finite(*v);
    return finite(Test::tDouble(Common::getOnlyNum(text)));
}

QList<ExcelRow> getSortedArray(const QList<ExcelRow> &rows, int sortColumn, int sortType)
{
    // Past this check there is at least one data row, so n is 1 or more.
    if (sortColumn < 0 || rows.size() < 2)
        return rows;
    // Each text is read once into its key; the comparisons then only compare keys.
    const qsizetype n = rows.size() - 1;
    std::vector<qsizetype> order(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        order[size_t(i)] = i + 1;
    // Keys sit at their row's own index, with slot 0 unused for the title row. For values 5, 20
    // and -3 in rows 1 to 3, order becomes 2, 1, 3. std::sort is not stable, so rows with equal
    // keys may change places. A sortType other than Numeric sorts by text.
    if (sortType == Numeric) {
        std::vector<double> keys(size_t(rows.size()));
        for (qsizetype i = 1; i < rows.size(); ++i)
            keys[size_t(i)] = sortValue(cellTextAt(rows.at(i), sortColumn));
        std::sort(order.begin(), order.end(),
                  [&](qsizetype a, qsizetype b) { return keys[size_t(a)] > keys[size_t(b)]; });
    } else {
        std::vector<std::u32string> keys(size_t(rows.size()));
        for (qsizetype i = 1; i < rows.size(); ++i)
            keys[size_t(i)] = FarsiUtils::sortKey(cellTextAt(rows.at(i), sortColumn));
        std::sort(order.begin(), order.end(),
                  [&](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
    }
    QList<ExcelRow> out;
    out.reserve(rows.size());
    out.append(rows.first());
    for (const qsizetype i : order)
        out.append(rows.at(i));
    return out;
}

} // namespace ExportHelper
