/*
 * Declares static functions that each turn counts or finished text into one Persian message, so
 * callers need no object.
 */
#pragma once

#include <QString>

// Message texts shared by the bulk grids.
class BPText
{
public:
    static QString draftFoundDesc(int count, const QString &when);
    static QString bulkSelectedCount(int n);
    static QString groupCount(int n);
    static QString deleteRowsConfirm(int n);
    static QString bulkDone(int n);
    static QString importRowsCols(int rows, int cols);
    static QString fillDownDone(const QString &columnTitle);
    static QString imgDone(int n);
    // The person grid's save.
    static QString debtSummary(int n, const QString &sumText);
    static QString saveConfirm(int n);
    // `n` counts persons and `changes` counts edits; both are int, so swapped arguments still
    // compile.
    static QString saveEditConfirm(int n, int changes);
    // A note to append rather than a message by itself, as it starts with a line break.
    static QString savedIdFixed(int n);
    static QString savedDesc(int n);
    static QString savedEditDesc(int n);
    static QString importAdded(int n);
    static QString imgFiles(int n);
};
