#pragma once

#include "core/grid/GridConfig.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>

#include <functional>

class QKeyEvent;

// The one in-place editor of the bulk grids: number and price cells regroup their digits while
// they are typed (the caret stays after the same typed character), other cells keep to the
// column's length limit; phone cells are typed left to right.
class GridCellEditor : public QLineEdit
{
    Q_OBJECT
public:
    GridCellEditor(const GridColumn &column, QWidget *parent = nullptr);

    // The text it opened with, which Esc puts back.
    QString openingText() const { return m_opening; }
    void open(const QString &text);
    // Opens with the text the first time only: a view hands its editor the data again at
    // every layout, while the editor already holds what was typed.
    void openOnce(const QString &text);

    // The keys of a name column's editor: Enter closes it and then runs below (the next row's
    // name), Esc puts the opening text back and closes it. True when the key was taken.
    static bool nameEditorKey(QAbstractItemDelegate *delegate, GridCellEditor *edit, const QKeyEvent *key,
                              const std::function<void()> &below);

    // The view selects the whole text of an editor it opens; this puts the caret at the end in
    // its place, after the frame, while the editor lives and stillOpen says it is the open one.
    static void caretToEndLater(QLineEdit *editor, QObject *context, std::function<bool()> stillOpen);

private:
    void reformat();

    bool m_numeric = false;
    bool m_formatting = false;
    bool m_openedOnce = false;
    QString m_opening;
};
