/*
 * Picks the grid colours out of MyColors and stores none of them; the two cell fills are theme
 * colours at low opacity, so what lies beneath shows through.
 */
#include "core/grid/BEStyle.h"

#include "core/MyColors.h"

namespace BEStyle {

QColor fieldChanged() { return MyColors::withAlpha(MyColors::sell_color(), 0.14); }
QColor bgCellError() { return MyColors::withAlpha(MyColors::red(), 0.13); }
QColor bgRowSelected()
{
    // The darkness of the current background decides between the two fixed fills.
    return MyColors::colorFromHex(MyColors::isColorDark(MyColors::bg_white()) ? QStringLiteral("3A3324")
                                                                              : QStringLiteral("FFF0D2"));
}
QColor accent() { return MyColors::color_attention(); }
QColor onAccent() { return MyColors::text_always_black(); }
QColor popupBg() { return MyColors::color_primary_dark(); }
QColor popupText() { return MyColors::text_always_white(); }

} // namespace BEStyle
