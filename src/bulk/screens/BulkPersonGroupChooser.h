#pragma once

#include "bulk/BulkPersonPickers.h"

#include <QString>

#include <functional>
#include <optional>

class MyPopupDialog;
class QWidget;

namespace BPPickers {

using GroupAnswer = std::function<void(const std::optional<QString> &groups)>;

// The person group chooser over a group-list text: a chip per stored live group, then one per
// pending group with a clock. The answer comes once: the chosen ids as a group-list text (ids
// of the starting text that have no chip kept, in their place), the empty text for "حذف همه",
// none for "انصراف", Esc or a tap outside. Enter confirms.
MyPopupDialog *pickGroups(QWidget *context, const QString &current, GroupAnswer answer);

} // namespace BPPickers
