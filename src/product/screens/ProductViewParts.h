#pragma once

#include "core/ScreenHooks.h"
#include "product/ProductViewData.h"
#include "ui/MyTableRow.h"

#include <QFuture>

#include <QList>
#include <QString>

#include <functional>

class MyBtn;
class QObject;
class QWidget;
struct BottomSheetStruct;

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
// A view's head line: the box icon and the record's name ("-" for none), its text named
// `nameObject`.
QWidget *nameHeader(const QString &name, const QString &nameObject, bool wrap);
// A menu entry that first closes the menu, then opens the screen; its close runs onClose.
std::function<void()> closeAndOpen(const QString &screen, ScreenHooks::Args args, std::function<void()> onClose);
// The stock section's button that opens the product's list of movements.
MyBtn *reportButton(qint64 productId, double textSize, int type);
// The menu's stock entries: a new input, a new output, the transfers' sheet and the list of
// movements. `moveArgs` go to the input and output editor beside the product and the direction.
QList<BottomSheetStruct> stockEntries(QWidget *context, qint64 productId, const ScreenHooks::Args &moveArgs,
                                      std::function<void()> refresh);
// The product's profit computed by a worker; `done` runs on the view's thread while the view
// lives.
QFuture<double> askProfit(QObject *view, qint64 productId, std::function<void(double)> done);

} // namespace ProductViewParts
