#pragma once

#include "bulk/ActivityBulkPersonState.h"
#include "core/MyIcons.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridColumnChooser.h"
#include "ui/grid/GridEntryPage.h"

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>

class BENameCell;
class GridModel;
class GridView;
class QLabel;
class QAction;
class QLineEdit;
class QMenu;
class QPainter;
class QToolButton;

// The bulk person entry page: new persons typed in one grid (add mode), or the persons chosen
// in the person list edited together (edit mode), with the name column frozen at the right. A
// loaded person's cells show the stored values faded until something is typed, and "—" in red
// where the user emptied a stored value on purpose. Rows and cells live in the state; the page
// shows them on the grid kit and writes every edit through the state.
class ActivityBulkPerson : public GridEntryPage
{
    Q_OBJECT
public:
    // ids: the persons to edit (only those the employee may edit are loaded), none for add mode.
    explicit ActivityBulkPerson(const QList<qint64> &ids = {}, int startRows = 5, QWidget *parent = nullptr);
    ~ActivityBulkPerson() override;

    static void openAdd(std::function<void()> onClose = {});
    static void openEdit(const QList<qint64> &ids, std::function<void()> onClose = {});

    _ActivityBulkPersonState *state() const { return m_state; }
    // The second line of the app bar's title.
    QLabel *countLine() const;
    // How many chosen persons were left out for want of the right to edit them.
    int leftOut() const { return m_leftOut; }

    // The back arrow and an Esc that nothing else took: straight out while nothing changed,
    // else the leave question.
    void _back();
    // How to leave with unsaved work; leave closes the page.
    void _askExit(std::function<void()> leave = {});
    // The table's keys (Ctrl or Meta with V, Z, Y, S, on a key press without an open cell
    // editor); true when the key was taken.
    bool _onKey(QKeyEvent *event);
    // The app bar's second line, the undo and redo buttons and the search strip, as the state
    // stands.
    void _appBar();
    void _historyBtn(QToolButton *button, const QString &tip, bool enabled);
    void _searchBar(bool shown);
    // Column commands with the clipboard.
    void _fillDown(const BPColumn &column);
    void _copyColumn(const BPColumn &column);
    void _pasteColumn(const BPColumn &column);
    void _clearColumn(const BPColumn &column);
    // Jumps of the table body, clamped to its range.
    void _setH(double offset);
    void _setV(double offset);
    // The window stopped or started being active, or the program is quitting.
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    void _toast(const QString &text);
    void _stopEdit();
    // The save from the app bar's button or Ctrl+S.
    void _save();
    void _scrollToFirstIssue();
    void _askColumns();
    void _applyColumns(const QStringList &keys);
    void refreshRows();

    // Cells.
    struct CellLook
    {
        QString text;
        QColor color;
        bool bold = false;
        bool changed = false; // typed or cleared: the highlighted tile
    };
    // The read view of a cell (bulk: the selection bar's row, which shows no stored value).
    CellLook _look(const BPRow &row, const BPColumn &column, bool bulk = false) const;
    // The cell's tile and border by its state.
    struct Deco
    {
        QColor fill;
        QColor border; // invalid: none
    };
    static Deco _cellDeco(bool changed, bool error = false, bool warn = false);
    // The editor's hint: the stored value when there is one, else the title.
    QString _hint(const BPRow &row, const BPColumn &column, bool bulk = false) const;
    // A long press (right click, Delete): the cell emptied, a stored value marked cleared.
    void _longPress(BPRow &row, const BPColumn &column);
    // Opens the dialog of a groups, date, location or multi-line cell.
    void _openPicker(BPRow &row, const BPColumn &column, bool bulk = false);
    void _openLongText(BPRow &row, const BPColumn &column);
    void _pickLocation(const QString &current, std::function<void(const QString &)> answer);
    static QString _cutNum(double value);
    // The starting point of the map for a location text, none when it holds no ", ".
    static std::optional<std::pair<double, double>> _locationStart(const QString &text);
    // Writes an answer of a dialog (none: nothing) into the cell.
    void _takeAnswer(BPRow &row, const BPColumn &column, const std::optional<QString> &value);

    // Live writes of the open editor (the name column's and the body's).
    void attachEditor(QLineEdit *editor, const QString &rowKey, const BPColumn &column);
    void editorClosed(const QString &rowKey, const BPColumn &column);
    void continueBelow(int viewRow, int viewCol);
    void startNameEdit(int viewRow);
    BPRow *rowOfView(int viewRow) const;
    void repaintCell(BPRow *row, const QString &columnKey);
    QString editingKey() const { return m_state->_editing; }
    // Files dragged over the page: the row whose name lies under the point, or the whole page.
    void _hover(const QPoint &posInPage);
    BPRow *_rowAt(const QPoint &posInPage) const;
    // Files dropped on the page: a workbook to the import, pictures to the rows.
    void _onDropFiles(const QStringList &files, const QPoint &posInPage);
    // The dialog a cell opened last (tests drive it).
    MyPopupDialog *lastDialog() const { return m_lastDialog; }
    GridColumnChooser *columnChooser() const { return m_chooser; }

    // The grid's "بیشتر" menu, opened under the anchor (none: the page's own button) and
    // walked with the arrows, Enter and Esc. Its entries follow the mode: _menuKeys.
    void openMoreMenu(QWidget *anchor);
    QMenu *moreMenu() const;
    static QStringList _menuKeys(bool edit, bool phoneBook);
    static QString _menuText(const QString &key);
    QAction *_menuItem(const QString &key, const QString &text, MyIcons::Kind icon);
    // What a menu entry does, by its key ("contacts" too, which the desktop's menu lacks).
    void _onMenu(const QString &key);
    void _askAddRows();
    void _openSettings();
    void _askClear();
    void _askDeleteDraft();
    void _showHelp();
    static QStringList _helpLines(bool edit);
    // The name cell (box and number, picture, issue mark, more button, name), the row menu and
    // the column menu from the header.
    BENameCell *nameCell() const { return m_nameCell; }
    class MyCheckBox *selectAllBox() const { return m_selectAll; }
    QMenu *_rowMenu(BPRow &row);
    QAction *_sheetItem(QMenu *menu, MyIcons::Kind icon, const QString &text, std::function<void()> action);
    MyPopupDialog *_askDeleteRow(BPRow &row);
    QMenu *_columnMenu(const BPColumn &column);
    QMenu *lastMenu() const { return m_lastMenu; }
    // The selection bar under the table while rows are selected.
    void _syncBulkBar();
    void _rebuildBulkInputs();
    void _applyBulk();
    MyPopupDialog *_askDeleteSelected();
    // One row's picture through the file dialog and the crop page.
    void _pickImageFor(BPRow &row);
    static void _paintRowBackground(QPainter *p, const QRect &r, int viewRow, bool selected);
    static void _paintTile(QPainter *p, const QRectF &tile, const Deco &deco);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool _menuHasPhoneBook() const;
    void _menuImages();
    void _menuContacts();
    void _menuSelectAll();
    // After a setting changed: the cells and the name column drawn again.
    void _redrawGrid();
    void updateBar();
    void placeOverlays();
    bool stillShown() const;
    void clearDrag();
    void installNameCell();
    void installRowTools();
    void setupFrame();
    void _keyPaste();
    // The frame's share of the page's event filter: keys, wheel, header, search field, window.
    bool frameFilter(QObject *watched, QEvent *event);
    void watchWindow();
    bool takesWheel(QObject *watched, QEvent *event);
    void setupMedia();

    _ActivityBulkPersonState *m_state;
    int m_leftOut = 0;
    bool m_noticeShown = false;
    bool m_windowWatched = false;
    QWidget *m_dropTint = nullptr;
    QPointer<MyPopupDialog> m_lastDialog;
    QPointer<GridColumnChooser> m_chooser;
    QPointer<QMenu> m_menu;
    QPointer<QToolButton> m_more;
    BENameCell *m_nameCell = nullptr;
    QPointer<QMenu> m_lastMenu;
    class GridBulkHead *m_bulkHead = nullptr;
    QStringList m_bulkInputKeys;
    class MyCheckBox *m_selectAll = nullptr;
};
