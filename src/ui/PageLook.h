#pragma once

#include "ui/MyTableRow.h"

#include <QString>

#include <functional>

class QBoxLayout;
class QWidget;

namespace PageLook {

// A screen's own page: right to left, named, on the theme's light background with its text
// colour.
void prepare(QWidget *page, const QString &objectName);

// A view's redraw: the shown frame gives way to the next one in the same layout.
void replace(QBoxLayout *layout, QWidget *&current, QWidget *next);

// A label and value line of a record view in the theme's text colour; the value is drawn by
// the text view, so its markup shows and the data in it stays plain text.
MyTableRow::Ptr tableLine(const QString &title, const QString &value, std::function<void()> onClick = {});

} // namespace PageLook
