#pragma once

#include <QString>

// The names of the bulk editor's undo steps, one for each kind of action that changes what the
// user entered; the undo and redo notices show them.
namespace BELabels {

enum class Step {
    typing, // typing in one cell's editor
    numPad, // a value confirmed in the keypad
    picker, // a value chosen in a picker
    toggle, // a switch cell flipped
    clearAll, // every input emptied from the settings sheet
    clearRange, // the range's inputs removed
    emptyRange, // the range's values emptied
    paste, // clipboard pasted
    bulkApply, // the bulk bar applied to the selected rows
    clearColumn, // a column's inputs removed
    emptyColumn, // a column's values emptied
    formula, // a formula on a column, or sell prices from buy prices
    fillDown, // copy down
    latestTrade, // prices from the latest trade
    barcodes, // barcodes generated
    codes, // codes generated
};

QString of(Step step);

} // namespace BELabels

namespace BEText {

// "بازگردانی شد: " + label, after an undo.
QString undoDone(const QString &label);
// "تکرار شد: " + label, after a redo.
QString redoDone(const QString &label);

} // namespace BEText
