#pragma once

#include "ui/MyTableRow.h"

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

// What the holder, movement and cost screens share: their page, their view rows and the way a
// failed write is told.
namespace TreasuryPage {

// Names the page, lays it out right to left on the light background and returns its column.
QVBoxLayout *prepare(QWidget *page, const QString &name);
// One row of a view's table; a row with an action is tappable.
MyTableRow::Ptr row(const QString &title, const QString &value, std::function<void()> onClick = {});
// Runs a write; a failure shows "خطا" with its reason (`failed` leads it) and gives false.
bool write(const std::function<void()> &work, const QString &failed = QStringLiteral("ذخیره انجام نشد: "));
// The message a refused save shows under "توجه".
void refuse(const QString &message);

} // namespace TreasuryPage
