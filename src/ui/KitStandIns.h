#pragma once

// Temporary screen stand-ins for controls that other parts of the program provide (the icon
// set and the message dialog). To be replaced by the real ones once they are in the tree.

#include <QColor>
#include <QIcon>
#include <QString>

class QWidget;

namespace KitStandIn {

// Icon glyphs of the kit, drawn from text symbols until the program's icon set is in.
enum class Glyph { Clear, More, Calculator, Help, Refresh, WifiOff, Close, Copy, Login, Badge, Check, Info, ArrowForward, Star };
QIcon icon(Glyph glyph, const QColor &color, int size = 18);

// A dark, non-blocking dialog over the window: the layer that covers the window is returned;
// deleting it closes the dialog. A click outside the panel closes it when outsideCloses.
QWidget *openDialog(const QString &title, QWidget *body, int width, bool outsideCloses);
void closeDialog(QWidget *inside);
// A message dialog with one "باشه" button.
QWidget *message(const QString &title, const QString &text);

} // namespace KitStandIn
