#pragma once

// Stand-ins for the screen services of the first half of the kit (Common's clipboard copy,
// screen width and openActivity), until that half is merged. Everything here is replaced by
// the real services in one place.

#include <QString>
#include <QWidget>

#include <functional>

namespace KitTwoStandIn {

// Copies the text without its inline markup.
void copyToClipboard(const QString &text);
int getScreenWidth(QWidget *context);
void openActivity(QWidget *page, std::function<void()> onResume = {});

} // namespace KitTwoStandIn

// Pops the page that holds `context` from its navigator; a frame outside any navigator closes
// its window.
void closeScreenOf(QWidget *context);
