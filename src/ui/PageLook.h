#pragma once

#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyTableRow.h"

#include <QList>
#include <QPair>
#include <QPointer>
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
// A prepared page's column without margins, where its frames take turns (see replace).
QVBoxLayout *column(QWidget *page, const QString &objectName);

// A view's redraw: the shown frame gives way to the next one in the same layout.
void replace(QBoxLayout *layout, QWidget *&current, QWidget *next);

// A call of the view's member that does nothing once the view has gone.
template <class View>
std::function<void()> call(View *view, void (View::*member)())
{
    QPointer<View> self(view);
    return [self, member] {
        if (self)
            (self.data()->*member)();
    };
}
// `action(view)` run only while the view lives.
template <class View, class Action>
std::function<void()> withView(View *view, Action action)
{
    QPointer<View> self(view);
    return [self, action] {
        if (self)
            action(self.data());
    };
}
// Closes the page unless it has gone already.
std::function<void()> closer(QWidget *page);
// The titled bar's options (no search): the title, and the arrow that closes the page.
MyAppBar::Options titledBar(QWidget *page, const QString &title);

// A record view's frame around its sections: the title, the edit button, the pull-down
// refresh and the "more" sheet of the record `id` of `table`.
struct RecordView
{
    qint64 id = 0;
    QString table;
    QString title;
    std::function<void()> edit;
    std::function<void()> refresh;
    std::function<void()> more;
};
QWidget *recordView(QWidget *view, const RecordView &record, const QList<QWidget *> &sections);
// The title and value of every table line shown in a view's frame (none without a frame).
QList<QPair<QString, QString>> tableRows(const QWidget *frame);

// A view's sheet row that removes its record: `refused` (which tells why) may stop it; else the
// sheet closes and `question` is asked under `dialogTitle`; yes runs `remove`, and when that
// succeeded (a failure tells its own reason) `afterDelete`.
struct Removal
{
    QString title{};
    QString question{};
    QString dialogTitle{};
    std::function<bool()> refused{};
    std::function<bool()> remove{};
    std::function<void()> afterDelete{};
};
BottomSheetStruct removalRow(Removal removal);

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
