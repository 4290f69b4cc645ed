#pragma once

#include <memory>

class ListMaker;
class MyPopupDialog;
struct ListStruct;

// The small dialogs of the line tables: one number of a line (its fee or its count), and the
// two sorts of the whole list after a confirmation.
namespace LineQuickEdits {

// Saving writes the typed number (unreadable or empty: 0) only when it was edited, so an
// untouched field keeps the exact value; "لغو" and a tap outside change nothing.
MyPopupDialog *updateFeePopup(ListMaker &maker, const std::shared_ptr<ListStruct> &line);
MyPopupDialog *updateCountPopup(ListMaker &maker, const std::shared_ptr<ListStruct> &line);

MyPopupDialog *sortByPrice(ListMaker &maker);
MyPopupDialog *sortByName(ListMaker &maker);

} // namespace LineQuickEdits
