#pragma once

#include <QString>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QWidget;

// A page whose views take turns in one stack (loading, the list, a refusal, a retry): the page
// named and prepared with its stack, the shown view switched to (added on its first showing)
// and named, and the views these pages share.
namespace StackedViews {

QStackedLayout *stack(QWidget *page, const QString &objectName);
void show(QStackedLayout *stack, QWidget *view);
// The object name of the shown view; empty with none.
QString shown(const QStackedLayout *stack);
// The refusal of an employee without the right, named "noPermission".
QWidget *refused();
// The loading view with its text, named "loading"; Esc closes the page.
QWidget *loading(QWidget *page, const QString &text);
// The list's view, named "list", with its column (no margins, no spacing) put into *column.
QWidget *listView(QVBoxLayout **column);
// The scrolled list under the bar: a frameless area (named) whose content holds a centred
// column no wider than a form, with the given margins around it and spacing between its rows.
QVBoxLayout *centredColumn(QScrollArea *area, const QString &areaName, int marginX, int marginY, int spacing);

} // namespace StackedViews
