#pragma once

// Qt's own texts (the file, print and colour dialogs, the standard buttons) in Persian, from the
// translation Qt ships ("qtbase_fa.qm" in its translations folder). Without that file they stay
// in English and the program's own texts are unchanged.
namespace AppTranslations {

// Loads the translation into the application once; true when Qt's Persian texts are in use.
bool install();

} // namespace AppTranslations
