#pragma once

#include "core/grid/GridSelection.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <functional>

class GridModel;
class GridHistory;
class GridCellDelegate;
class GridBulkStrip;
class GridScrollBar;
class QVariantAnimation;
class QTableView;
class QAbstractTableModel;
class QAction;
class QMenu;
class QModelIndex;

// A bulk grid on screen: the frozen name column on the right, the cells in a table of fixed
// rows beside it, one header over both, scrolled together. The name column collapses to its
// narrow width once the cells are scrolled sideways past the grid's threshold, unless the user
// has set it; the chevron in its corner sets it. One editor is open at a time; Enter commits
// and moves down to the next cell that can be entered, past headers, locks and dashes.
//
// Keys outside an editor go through the shortcut map (so a Persian layout still gives Ctrl+Z):
// Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, Ctrl+C copies the block, Ctrl+V pastes at its
// top-left cell as one step, Delete or Backspace clears the block's inputs as one step, Space
// ticks a check box. Arrows, Tab, Home/End and PgUp/PgDn move the current cell; Enter or F2
// opens its editor and a typed key opens it replacing the text.
class GridView : public QWidget
{
    Q_OBJECT
public:
    GridView(GridModel *model, GridHistory *history, QWidget *parent = nullptr);
    ~GridView() override;

    GridModel *model() const { return m_model; }
    QTableView *body() const { return m_body; }
    QTableView *names() const { return m_names; }
    GridCellDelegate *delegate() const { return m_delegate; }

    // Block selection with Shift+arrows and drag (the bulk editor); otherwise one cell.
    void setBlockSelection(bool on);
    void setCornerTitle(const QString &title);
    void setShowOld(bool on);

    // The name column collapses by itself only on a narrow grid (below 500 px), while the cells
    // stand scrolled sideways past the grid's threshold; a wide grid expands it again. Once the
    // user sets it (chevron, settings), only the user changes it. Its width moves over 240 ms.
    bool collapsed() const { return m_collapsed; }
    bool narrow() const;
    bool collapseByUser() const { return m_collapseByUser; }
    void setCollapseByUser(bool collapsed);
    int nameColumnWidth() const;

    // The row under a point of the name column (for drops of pictures); -1 elsewhere.
    int rowAt(const QPoint &posInView) const;
    void setDropRow(int row);
    int dropRow() const { return m_dropRow; }

    // The current cell and the block (top, left, bottom, right); a single cell when there is
    // no block.
    QModelIndex currentIndex() const;
    void setCurrentCell(int row, int col);
    QRect selectedBlock() const;
    bool editing() const;
    void startEdit(int row, int col);
    // Opens the editor of a shown row's name, brought into view (a grid whose names are typed).
    void startNameEdit(int row);
    // After the frame, the editor below: the next open cell down the column, or the next row's
    // name for a column of -1; nothing where the shown rows end.
    void editBelowLater(int row, int col);
    // Closes an open editor of the cells or of the names.
    void closeEditors();
    // Scrolls the row into view by the grid's rule.
    void ensureRowVisible(int row);

    // The grid's own slim scroll bars, beside and under the cells; the tables' own are hidden.
    GridScrollBar *verticalBar() const { return m_vBar; }
    GridScrollBar *horizontalBar() const { return m_hBar; }
    // Jumps of the cell area, clamped to 0 … the controller's maximum.
    void setV(double offset);
    void setH(double offset);
    // The scrolling parts kept in step: the cells' sideways offset copied to the bulk strip
    // (the header scrolls with the cells), and the vertical offset between the cells and the
    // name column, either way. Differences up to the grid's threshold are not copied.
    void syncH();
    void followH();
    void syncV();
    void syncVName();
    // The strip under the cells (the bulk bar): its head is as wide as the name column, its
    // inputs follow the cells sideways. Hidden until shown.
    GridBulkStrip *bulkStrip() const { return m_bulk; }

    // The cells' header as the opener of a column menu: a click or a right click on a header
    // cell calls open with its section and the global point under the cell's start (its right
    // edge, right to left) from which the menu hangs.
    // The menus themselves are made and shown with GridColumnMenu.
    void setHeaderMenu(std::function<void(int section, const QPoint &globalBelow)> open);

    void copySelection();
    // A grid's own copy of the block (its texts and notice); when set, Ctrl+C, the cell menu
    // and the selection bar call it with the block.
    std::function<void(const QRect &block)> copyHandler;
    void pasteAtSelection();
    // A grid's own paste from a cell on (its checks, question and notes); when set, Ctrl+V and
    // the cell menu's paste entry call it with the block's top-left or the clicked cell.
    std::function<void(int row, int col)> pasteHandler;
    // The names of the undo steps the view records itself; a grid may give its own.
    struct StepLabels
    {
        QString paste = QStringLiteral("چسباندن");
        QString clearRange = QStringLiteral("پاک‌کردن محدوده");
        QString emptyRange = QStringLiteral("خالی کردن محدوده");
        QString toggle = QStringLiteral("تغییر وضعیت تیک");
    };
    StepLabels stepLabels;
    // Delete and Backspace: the block's inputs removed when it has any, else its values emptied.
    void deleteInBlock();
    bool blockHasInput() const;
    void clearSelectionInputs();
    void emptySelection();
    void selectWholeColumn(int col);
    void clearBlock();
    // The cell menu at a cell (right click, the Menu key); returns the menu shown.
    class QMenu *cellMenu(int row, int col, const QPoint &globalPos);
    bool autoScrolling() const;
    void toggleCurrent();
    void undo();
    void redo();

    // The grid's key table, outside an editor: the kit's actions by name ("undo", "redo",
    // "copy", "paste", "delete"), which a grid may rebind or disable, and keys of its own (Ctrl+S,
    // the entry grids' Ctrl+V wizard). They go through the shortcut map, so a Persian layout
    // still gives Ctrl+Z.
    QAction *keyAction(const QString &name) const { return m_actions.value(name); }
    QAction *addKey(const QList<QKeySequence> &keys, std::function<void()> fn);

    // Used by the delegate.
    void editorOpened(const QModelIndex &index);
    void focusNext(bool up);
    void moveCurrentColumn(int step);
    QString takeTypedStart();
    QRect bodyViewportRect() const;

signals:
    void notice(const QString &text);
    // Enter, F2, F4 or a double click on an open picker cell: the grid opens its chooser.
    void pickerRequested(int row, int col);
    // F4 or Alt+Down on an open number cell.
    void numPadRequested(int row, int col);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateCollapse();
    void animateNameWidth();
    void applyColumnWidths();
    void applyBlock();
    void dragTo(const QPoint &posInViewport);
    void autoScrollCheck(const QPoint &posInViewport);
    void autoScrollTick();
    void stopAutoScroll();
    std::optional<GridSelection::Cell> cellAt(const QPoint &posInViewport) const;
    QAction *action(const QString &name, const QList<QKeySequence> &keys, void (GridView::*slot)());
    QHash<QString, QAction *> m_actions;

    GridModel *m_model;
    QPointer<GridHistory> m_history;
    QTableView *m_body = nullptr;
    QTableView *m_names = nullptr;
    QAbstractTableModel *m_nameModel = nullptr;
    GridCellDelegate *m_delegate = nullptr;
    GridScrollBar *m_vBar = nullptr;
    GridScrollBar *m_hBar = nullptr;
    GridBulkStrip *m_bulk = nullptr;
    QVariantAnimation *m_nameAnim = nullptr;
    QVariantAnimation *m_rowAnim = nullptr; // a row brought into view
    bool m_collapsed = false;
    bool m_collapseByUser = false;
    bool m_userSetCollapse = false;
    bool m_syncingV = false;
    bool m_rowAnimating = false; // the row-into-view animation moving the rows itself
    bool m_nudgingH = false; // the realignment after a width change, no movement of the user's
    bool m_restyling = false;
    int m_dropRow = -1;
    QString m_typedStart;
    QString m_cornerTitle;
    GridSelection m_sel;
    QPoint m_dragPos;
    class QTimer *m_autoScroll = nullptr;
    double m_autoScrollSpeed = 0;
    double m_autoScrollPos = 0;
    bool m_blockSelection = false;
    QPersistentModelIndex m_editing;
    QString m_editingKey;
};
