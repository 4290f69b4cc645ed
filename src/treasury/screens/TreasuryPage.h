#pragma once

#include "ui/MyBottomSheet.h"
#include "ui/MyTableRow.h"

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

// What the holder, movement and cost screens share: their page and the way a failed write is
// told.
namespace TreasuryPage {

// Names the page, lays it out right to left on the light background and returns its column.
QVBoxLayout *prepare(QWidget *page, const QString &name);
// Runs a write; a failure shows "خطا" with its reason (`failed` leads it) and gives false.
bool write(const std::function<void()> &work, const QString &failed = QStringLiteral("ذخیره انجام نشد: "));
// The message a refused save shows under "توجه".
void refuse(const QString &message);
// The sheet's removal row of a record: refused without the right `right` on it, else the
// question `question` under `dialogTitle`, then `remove`; a failure shows "خطا" with its
// reason, a removal runs `afterDelete`.
struct Removal
{
    QString title{};
    QString right{};
    qint64 id = 0;
    QString question{};
    QString dialogTitle{};
    std::function<void()> remove{};
    std::function<void()> afterDelete{};
};
BottomSheetStruct removalRow(Removal removal);

} // namespace TreasuryPage
