#pragma once

#include "core/MyIcons.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyTableRow.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class MyBtn;
class QBoxLayout;
class QComboBox;
class QToolButton;
class QLayout;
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
// The same call queued after the current event (for a control that goes away with what it
// starts), done only while the view still lives then.
template <class View>
std::function<void()> callLater(View *view, void (View::*member)())
{
    QPointer<View> self(view);
    return [self, member] {
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, member] {
                    if (self)
                        (self.data()->*member)();
                },
                Qt::QueuedConnection);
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

// A print screen's head in its column: the titled bar (named barName when one is given), Ctrl+P
// running print and Ctrl+S save while the page lives, and the focus taken once the page shows,
// so that the keys reach it.
void printHead(QVBoxLayout *column, QWidget *page, const QString &title, const QString &barName,
               std::function<void()> print, std::function<void()> save);

// A widget's rounded card (radius 8) filled with `fill`, outlined in `border` when one is given;
// for a paintEvent.
void paintRoundedCard(QWidget *widget, const QColor &fill, std::optional<QColor> border = std::nullopt);

// A page's retry view in *slot, made on the first failure (a later one tells its text in the
// shown view, and false is returned): its button takes the view out of `layout` and runs
// `again`, its bar's arrow `leave`. True when made: the page shows it next.
bool makeRetry(QPointer<QWidget> *slot, QLayout *layout, const QString &text, bool noNetwork, const QString &title,
               const QString &objectName, std::function<void()> again, std::function<void()> leave);

// A symbol button of a page's bar (20 pixels, in the text colour, with its tooltip).
QToolButton *barIcon(MyIcons::Kind kind, const QString &tip, std::function<void()> action, QWidget *parent = nullptr);
// A page's bar made anew: it takes the old one's place at the top of the column, or is put
// there the first time.
void swapBar(QVBoxLayout *column, QWidget *old, QWidget *bar);

// A button of a page's bar of actions (MyBtn of `type` with its icon), put into `row`:
// `action` runs on a click.
MyBtn *button(QLayout *row, std::function<void()> action, const QString &text, int type, MyIcons::Kind icon,
              const QString &name, const QString &tooltip = {});
// A borderless choice on the theme's white, as the paper rows of the print screens have it.
QComboBox *plainChoice(const QString &name, const QStringList &items, int current);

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
// The wider floating pill of the attention colour over a page: its icon and, when given, its
// bold text.
QPushButton *pillButton(QWidget *page, const QString &text, MyIcons::Kind icon);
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
