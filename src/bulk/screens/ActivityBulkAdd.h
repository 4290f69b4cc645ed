#pragma once

#include "bulk/ActivityBulkAddState.h"
#include "ui/grid/GridEntryPage.h"

#include <QPointer>
#include <QWidget>

class GridModel;
class GridView;
class MyPopupDialog;
class QLabel;
class QMenu;
class QLineEdit;
class QToolButton;

// The bulk product entry page: many new products typed, pasted or imported in one grid, with
// the name column frozen at the right. Its rows and cells live in the state; the page shows them
// on the grid kit and writes every edit through the state, which reacts to typing. The app bar,
// its menu, the search strip and the options sheet are the kit's page.
class ActivityBulkAdd : public GridEntryPage
{
    Q_OBJECT
public:
    explicit ActivityBulkAdd(int startRows = 5, QWidget *parent = nullptr);
    ~ActivityBulkAdd() override;

    // Opens the page with five starting rows on the root navigator.
    static void open(std::function<void()> onClose = {});

    _ActivityBulkAddState *state() const { return m_state; }

    // The app bar: the counts under the title, search, save with the badge of named rows, redo,
    // undo and the menu "بیشتر" with every tool of the grid.
    void _appBar();
    // The search strip: every change filters the rows by name, code and barcode.
    void _searchBar();
    MyPopupDialog *_openSettings();
    MyPopupDialog *_askAddRows();
    // The chooser of a group, tags, attributes, date, store or feature-list cell (bulk: the
    // selection bar's cell), and the number pad of a number or price cell. Answers are written
    // only while the page is shown, after an undo step.
    void _openPicker(BARow *row, const BAColumn &column, bool bulk = false);
    MyPopupDialog *_openNumPad(BARow *row, const BAColumn &column, bool bulk = false);
    // A long press (a right click) on a chosen cell empties it.
    void _clearPicked(BARow *row, const BAColumn &column, bool bulk = false);

    // The chooser with the keys of the shown columns; a choice replaces them.
    void _askColumns();
    void _applyColumns(const QList<BAColumn> &columns);
    // The back arrow and an Esc that nothing else took: straight out when no row holds
    // anything of the user's, else the leave question.
    void _back();
    // The leave question: keep a draft and leave, leave without one, or stay.
    void _askExit();
    void _stopEdit();
    void _toast(const QString &text);
    // Files dragged over the page: the row whose name lies under the point, or the whole page.
    void _hover(const QPoint &posInPage);
    bool dragOver() const { return m_dragOver; }
    QString dragRowKey() const { return m_dragRowKey; }
    // The row of the name column under a point of the page; null elsewhere.
    BARow *_rowAt(const QPoint &posInPage) const;
    int nameColumnWidth() const;
    // The open editor's cell key, empty when none.
    QString editingKey() const { return m_state->_editing; }
    // Puts the state's rows on the grid (after rows were added or the search changed).
    void refreshRows();

    // Live writes of the open editor (the name column's and the body's).
    void attachEditor(QLineEdit *editor, const QString &rowKey, const BAColumn &column);
    void editorClosed(const QString &rowKey, const BAColumn &column);
    // Enter in the last shown row: a tail row may join, and the editor continues there.
    void continueBelow(int viewRow, int viewCol);
    void startNameEdit(int viewRow);

    // Advanced products: the variant menu of an advanced product's add button, the value
    // dialog of a variant's attributes cell, and making a product simple again after its question.
    void _skuMenu(BARow *row);
    void _pickSkuValues(BARow *row);
    void _askMakeSimple(BARow *row);

    // The selection bar under the table (shown while rows are selected) and the column menu of
    // the header cells with its tools.
    void _syncBulkBar();
    void _askDeleteSelected();
    QMenu *_columnMenu(const BAColumn &column, const QPoint &globalPos = QPoint());
    void _copyColumn(const BAColumn &column);
    void _pasteColumn(const BAColumn &column);
    MyPopupDialog *_roundColumn(const BAColumn &column);
    MyPopupDialog *_marginFrom(const BAColumn &column);
    MyPopupDialog *_genBarcodes(const BAColumn &column);
    MyPopupDialog *_genCodes(const BAColumn &column);
    MyPopupDialog *_askNumber(const QString &title, const QString &text, const QString &initial,
                              std::function<void(const QString &)> onConfirm);
    MyPopupDialog *_askCodeGen(std::function<void(const QString &prefix, qint64 start)> onConfirm);
    QWidget *bulkBarHead() const { return m_bulkHead; }
    // The corner cell's check box: all rows or none.
    QWidget *selectAllBox() const { return m_selectAll; }

    // The row menu (the name cell's more button, a right click or the menu key on the name):
    // the row's actions under its number and name. Returns the open menu.
    QWidget *_rowMenu(BARow *row);
    // The row's check box: its key joins or leaves the selection (no step, no draft).
    void _toggleSelected(BARow *row);
    void _askDeleteRow(BARow *row);
    // The defaults dialog of new rows; its result is applied to the grid at once. The app
    // bar's button opens it, and a menu entry may call it as well.
    void openDefaults();
    void _installDefaults();
    // The unit sheet for a unit cell; its answer is written as one step.
    void _pickUnit(BARow *row, const BAColumn &column);
    // A multi-line cell in its dialog; a right click on the cell empties it without a step.
    void _openLongText(BARow *row, const BAColumn &column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The menu's entries whose work is decided here, and the defaults for new rows, which are
    // wired in their place.
    void _menuDefaults();
    void _menuSelectAll();
    void _menuDraftDelete();
    void _menuClear();
    void _menuHelp();
    BARow *pickerTarget(const QString &rowKey, bool bulk) const;
    void _checkDraft();
    void clearDrag();
    void repaintCell(BARow *row, const QString &columnKey);
    void updateBar();
    void placeOverlays();
    BARow *rowOfView(int viewRow) const;
    void clearTypedCell(int viewRow, int viewCol);
    void toggleBool(int viewRow, int viewCol);

    void setupSelection();
    void rebuildBulkInputs();
    void refreshBulkInput(const QString &columnKey);

    _ActivityBulkAddState *m_state;
    QWidget *m_bulkHead = nullptr;
    QWidget *m_selectAll = nullptr;
    QStringList m_bulkKeys;
    class GridNoticeQueue *m_notices = nullptr;
    QWidget *m_tint = nullptr;
    bool m_dragOver = false;
    QString m_dragRowKey;
    QPoint m_bodyPress; // where the last press on the body fell
};
