#pragma once

#include "core/ScreenHooks.h"
#include "product/ProductViewData.h"
#include "ui/MyTableRow.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The pieces the two product views draw their sections with.
namespace ProductViewParts {

// A line of a section's table; a divider line stays empty.
MyTableRow::Ptr tableRow(const ProductViewData::Line &l, std::function<void()> onClick = {});
// The table of a section, named for the tests and the gallery.
QWidget *table(const QList<MyTableRow::Ptr> &rows, const QString &name);
// A collapsible titled section, open or closed to begin with.
QWidget *section(const QList<QWidget *> &children, const QString &title, const QString &name, bool open = true);
// The small progress circle (8 × 8) that stands for a figure not computed yet.
QWidget *progressCircle(const QString &name);
// A menu entry that first closes the menu, then opens the screen; its close runs onClose.
std::function<void()> closeAndOpen(const QString &screen, ScreenHooks::Args args, std::function<void()> onClose);

} // namespace ProductViewParts
