#pragma once

#include <QColor>

// The colours of the bulk grids and their pop-ups, read from the theme at each call so that they
// follow a change of theme.
namespace BEStyle {

// Fill of a cell with input and of an open cell editor.
QColor fieldChanged();
// Fill of a cell with a validation error.
QColor bgCellError();
// Rows whose check box is ticked.
QColor bgRowSelected();
QColor accent();
QColor onAccent();
QColor popupBg();
QColor popupText();

} // namespace BEStyle
