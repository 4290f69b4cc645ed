#pragma once

#include "bulk/BARow.h"

#include <QList>
#include <QString>

class ActivityBulkAdd;
class QWidget;

// Saving the bulk product entry: the check with its error and warning dialogs, the
// confirmation with its summary and preview, the writes under the wait overlay and the result.
class BASaveFlow
{
public:
    // Ctrl+S and the save button.
    static void _save(ActivityBulkAdd *page);
    // The first shown row with an error, else with a warning, one row below the top.
    static void _scrollToFirstIssue(ActivityBulkAdd *page);
    static void _confirmSave(ActivityBulkAdd *page, const QList<BARow *> &rows);
    // The confirmation's preview: the first 15 rows (name, sell price, opening stock) and the
    // count of the others.
    static QWidget *_savePreview(ActivityBulkAdd *page, const QList<BARow *> &rows);
    // The confirmation's text.
    static QString confirmText(ActivityBulkAdd *page, const QList<BARow *> &rows);
    static void _writeAll(ActivityBulkAdd *page, const QList<BARow *> &rows);
    // While a save runs a second one is refused.
    static bool running();
    // The writes wait this long after the overlay shows, so that it is drawn (60 ms).
    static void setPauseMs(int ms);
};
