#pragma once

#include <QFuture>
#include <QString>

#include <functional>

class QWidget;
class MyPopupDialog;

// The widget half of Tables: the circular pictures of records shown in editors, pickers and
// view screens (the table classes live in the core library, which has no widgets).
namespace TablesUi {

// A circle of radius 12 (a 24-pixel disc) with `padding` around it: the record's picture on
// the attention colour, the white placeholder there when the file does not decode, or the
// green placeholder on white when there is no file. Id -1 is the shop: its profile picture.
QWidget *getCircleImage(const QString &table, qint64 id, int padding = 4);

// The person's (or, for -1, the shop's) picture and name in bold, side by side.
QWidget *getCircleImageByName(qint64 personId);

// The post-save dialog of a record: under "توجه" the kind's sentence and " ثبت شد.", and a
// button "مشاهده" that opens the record's view; a receipt also offers its text message, a sale
// and a pre-invoice their printing. Every screen it opens goes through the screen registry.
// Tables without a dialog show nothing. Returns the dialog, or null.
MyPopupDialog *showChangePopup(const QString &table, qint64 id);

// The paper a sale's quick print names when the print screen never stored a choice.
inline QString defaultPaperSize() { return QStringLiteral("A4"); }

// A sale's quick print recomputes the balances of buyer and seller in a worker first, each
// through this routine (installed by the schema's screens); without one it prints at once.
using BalanceRecompute = std::function<QFuture<bool>(qint64 personId)>;
void setBalanceRecompute(BalanceRecompute recompute);

} // namespace TablesUi
