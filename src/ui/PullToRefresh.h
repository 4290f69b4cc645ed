#pragma once

#include <functional>

class QProgressBar;
class QWidget;

// The desktop form of pulling a list down to refresh: the wheel turned up while the list is
// already at its top, and the thin running bar shown until the refresh has ended.
namespace PullToRefresh {

// Calls `onPull` at every upward wheel turn over `area` while it is scrolled to its top; over
// a widget that does not scroll, at every upward turn. The watch lives as long as `area`.
void watch(QWidget *area, std::function<void()> onPull);

// The thin indeterminate bar of a running refresh, hidden until shown.
QProgressBar *indicator(QWidget *parent = nullptr);

} // namespace PullToRefresh
