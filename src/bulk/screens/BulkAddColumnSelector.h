#pragma once

#include "bulk/BAColumns.h"

#include <QList>
#include <QStringList>

#include <optional>

class GridColumnChooser;
class QWidget;

// The bulk product entry's column chooser: the kit's chooser over this grid's catalogue, with
// its ready-made sets and its note.
class BulkAddColumnSelector
{
public:
    // The chosen columns in catalogue order, or none when cancelled. An empty start offers the
    // default columns.
    static std::optional<QList<BAColumn>> show(QWidget *parent, const QStringList &keys);
    // The dialog itself, not yet shown (tests drive it).
    static GridColumnChooser *make(QWidget *parent, const QStringList &keys);
    static QList<BAColumn> columnsOf(const QStringList &keys);
};
