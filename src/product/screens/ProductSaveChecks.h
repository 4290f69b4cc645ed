#pragma once

#include "product/NormalProductForm.h"

#include <functional>

class QObject;

// How the product and variant editors answer a save that stopped: a message for an error; a
// warning with "ذخیره کن" and "لغو" for a duplicate or a zero buy price. "ذخیره کن" turns that
// warning's switch off for the rest of the screen's life and runs the save again; "لغو" leaves
// the form as it is.
namespace ProductSaveChecks {

// `switches` belongs to `screen`; nothing runs once the screen is gone.
void ask(NormalProductForm::Check check, NormalProductForm::Switches *switches, QObject *screen,
         std::function<void()> saveAgain);

} // namespace ProductSaveChecks
