#pragma once

#include "core/ScreenHooks.h"

#include <QString>

class QWidget;

// The page that stands in for a screen of a part of the program not built yet: the screen's
// title and a line saying that this part is not available yet. Closing it (its close button
// or Esc) runs the caller's onClose, as the real screen would.
namespace ScreenFallback {

// The Persian title of a screen name: a "title" argument wins, then a title set here, then the
// one a record kind declares for its view; an unknown name gets a plain one.
QString titleOf(const QString &name, const ScreenHooks::Args &args = {});
// The title of a screen not built yet that is no record's view, set by the program's shell.
void setTitle(const QString &name, const QString &title);
QWidget *page(const QString &name, const ScreenHooks::Args &args = {});
// Makes the page the registry's fallback, opened on the root navigator.
void install();

inline const QString notAvailableText = QStringLiteral("این بخش هنوز در دسترس نیست.");

} // namespace ScreenFallback
