#pragma once

#include "bulk/BEColumns.h"
#include "bulk/BERow.h"
#include "core/grid/GridCellStore.h"
#include "core/grid/GridConfig.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class _ActivityBulkEditState;

// The bulk editor's messages of copy, paste and the bulk bar.
namespace BEText {

QString copyDone(int rows, int cols);
QString pasteConfirm(int rows, int cols, const QString &name);
QString pasteNoteTooMany(int k);
QString pasteNoteTooFew(int n);
QString pasteNoteMultiCol(int width, const QString &title);
QString pasteNoteExtraCol(int k);
QString morePasteRows(int k);
QString pasteFilled(int n);
QString pasteFilledSkipped(int filled, int skipped);
QString bulkSelectedCount(int n);
QString bulkApplyOn(int n);

} // namespace BEText

// What the bulk editor's cells give to and take from the clipboard, without a window.
class BEClipboard
{
public:
    // The text a copied cell gives: nothing for a header, a column that does not apply to the
    // row and a locked cell; else the pending value, or the stored one: numbers in plain digits
    // (exact, however many), switches "1" or "0", groups, tags and attributes by their names.
    static QString _exportValue(_ActivityBulkEditState &state, const BERow &row, const BEColumn &column);

    // One pasted value (already trimmed, not empty) into one cell. Text cells keep the text as
    // pasted, only the code and bar-code columns get ASCII digits; numbers are grouped; switches
    // take yes/no words; features are normalised; groups, tags and attributes are not taken.
    // pasteCell's rule without the write: the entry and its kind when the cell is filled.
    static GridPasteOutcome pasteValue(const BERow &row, const BEColumn &column, const QString &value, QString *entry,
                                       GridCellStore::Kind *kind);
    static GridPasteOutcome pasteCell(_ActivityBulkEditState &state, const BERow &row, const BEColumn &column,
                                      const QString &value);
    // "1" or "0" for the words a switch cell takes, none for any other.
    static std::optional<QString> toBoolean(const QString &value);
    // Persian and Arabic-Indic digits made ASCII, nothing else changed.
    static QString asciiDigits(const QString &text);
    static bool isCodeColumn(const QString &key);

    // What a paste from (startRow, startCol) of a grid of rowCount visible rows and the given
    // chosen column titles will do with the parsed clipboard rows.
    struct Plan
    {
        enum class Kind { Empty, Blank, HeaderOnly, Single, Block };
        Kind kind = Kind::Empty;
        QList<QStringList> rows; // without the trailing blank rows and the header
        bool headerRemoved = false;
        int n = 0; // rows that will be filled
        int m = 0; // columns that will be filled
        int width = 0;
        QStringList notes;
        int totalRows = 0; // rows of the clipboard after the header, beyond what is kept too
    };
    static Plan plan(const QString &clipboardText, int rowCount, const QStringList &titles, int startRow, int startCol);

    // The preview lines of the paste confirmation: the first three rows by the names of their
    // target rows ("—" past the last), the count of the rest, then the notes.
    static QStringList previewLines(const Plan &plan, const QStringList &targetNames);

    // The copy text of visible rows r1..r2 and columns c1..c2, with the header line and the
    // name column when asked; empty when there are no rows or columns.
    static QList<QStringList> copyRows(_ActivityBulkEditState &state, const QList<const BERow *> &visible,
                                       const QList<BEColumn> &columns, int r1, int r2, int c1, int c2, bool withHeader,
                                       bool withName);
};
