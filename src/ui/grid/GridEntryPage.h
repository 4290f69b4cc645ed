#pragma once

#include "ui/grid/GridPage.h"

#include <QList>
#include <QStringList>

#include <initializer_list>

class GridModel;
class GridView;
class QLabel;
class QToolButton;

// The page of an entry grid (new rows typed, pasted or imported one under another): the kit's
// page with the grid as its body, the grey note of an empty grid and the round button that adds
// a row over it, and the two flags every entry grid keeps: no right to the grid (the page shows
// the notice and holds nothing else), and leaving (from then on no answer of a dialog reaches
// the rows). What the rows hold and what every action does is the grid's.
class GridEntryPage : public GridPage
{
    Q_OBJECT
public:
    using GridPage::GridPage;

    GridView *gridView() const { return m_view; }
    GridModel *gridModel() const { return m_model; }
    QToolButton *addRowButton() const { return m_addRow; }
    QLabel *emptyLabel() const { return m_empty; }
    bool denied() const { return m_denied; }

    // The keys of a grid's columns, in their order.
    template <class Column>
    static QStringList columnKeys(const QList<Column> &columns)
    {
        QStringList keys;
        keys.reserve(columns.size());
        for (const Column &c : columns)
            keys << c.key;
        return keys;
    }

protected:
    // The body (named `bodyName`) with the view of the model, which the page takes over,
    // showing those columns; the page then has columns.
    void buildGrid(const QString &bodyName, GridModel *model, const QStringList &columns);
    QWidget *m_body = nullptr;
    GridModel *m_model = nullptr;
    GridView *m_view = nullptr;
    // The kit's keys of these names stand down (the grid binds its own).
    void standDownKeys(std::initializer_list<const char *> names);
    // The page watches the cells (the table and its viewport) and the names' viewport; the
    // names' table itself the grid adds with watchNames when its name cell is in place.
    void watchTables();
    void watchNames();
    // Before the page goes: no more events of the tables, and an open cell editor, destroyed
    // with the body after the state, tells the state nothing.
    void releaseTables(QObject *state);
    // Both tables drawn again (the marks of the checks changed).
    void repaintTables();

    // The empty note (named) and the add-row button with what a tap on it does.
    void addEmptyNote(const QString &text, const QString &name);
    QLabel *m_empty = nullptr;
    void addAddRowButton(std::function<void()> add);
    QToolButton *m_addRow = nullptr;
    // The note under the header, the button at the bottom corner, the drop tint (if any) over
    // the whole body.
    void placeEntryOverlays(QWidget *tint);
    // The button while no row is selected, the note while the grid shows no row.
    void showEntryOverlays(bool noneSelected);

    bool m_denied = false; // set before the body is made: then there is none
    bool m_leaving = false;
};
