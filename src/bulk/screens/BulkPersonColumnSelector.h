#pragma once

#include "bulk/BPColumns.h"

#include <QList>
#include <QStringList>

class GridColumnChooser;
class QWidget;

// The bulk person entry's column chooser: the kit's chooser over the offered columns with the
// grid's ready-made sets and its note, without a search or group toggles. It opens modal, so a
// click outside leaves it open.
class BulkPersonColumnSelector
{
public:
    // Not yet shown. keys: the chosen set to start from; a key that is not offered still counts.
    static GridColumnChooser *make(QWidget *parent, const QList<BPColumn> &offered, const QStringList &keys);
};
