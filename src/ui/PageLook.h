#pragma once

#include "ui/MyTableRow.h"

#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace PageLook {

// A screen's own page: right to left, named, on the theme's light background with its text
// colour.
void prepare(QWidget *page, const QString &objectName);

// A view's redraw: the shown frame gives way to the next one in the same layout.
void replace(QBoxLayout *layout, QWidget *&current, QWidget *next);

// A label and value line of a record view in the theme's text colour; the value is drawn by
// the text view, so its markup shows and the data in it stays plain text.
MyTableRow::Ptr tableLine(const QString &title, const QString &value, std::function<void()> onClick = {});

// A list page's body: a frameless scroll area showing the page's background, holding a column
// of rows (its layout put into *rows, its widget into *host) with room below the last row for
// the floating add button.
QScrollArea *rowsArea(QVBoxLayout **rows, QWidget **host);
// The round add button floating over a list page; placeAddButton (from the page's resize)
// keeps it in the lower leading corner above the rows.
QPushButton *addButton(QWidget *page, const QString &tooltip, const QString &objectName);
void placeAddButton(QPushButton *button);

// A tile of a list page, rounded on the theme's white: a left click runs onOpen, a right click
// onMenu (the row's sheet of actions).
class ListTile : public QWidget
{
public:
    ListTile(const QString &objectName, std::function<void()> onOpen, std::function<void()> onMenu);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_open;
    std::function<void()> m_menu;
};

} // namespace PageLook
