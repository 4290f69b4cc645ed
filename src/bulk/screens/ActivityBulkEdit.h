#pragma once

#include "bulk/ActivityBulkEditState.h"
#include "bulk/screens/BENameCell.h"
#include "bulk/screens/BENameTexts.h"
#include "ui/grid/GridPage.h"

#include <QHash>

#include <functional>

#include <memory>

class BEHeaderMarks;
class MyCheckBox;
class GridHistory;
class GridModel;
class GridView;
class MyPopupDialog;
class QLineEdit;
class QMenu;

// The bulk editor's screen: the chosen products and variants as a grid under the chosen
// columns, on the grid kit's page. The column selector opens after the first frame; cancelled
// with no column, the screen closes. Typed and picked values stay over the stored ones until the
// save; the counters and the save badge follow the changes.
class ActivityBulkEdit : public GridPage
{
    Q_OBJECT
public:
    ActivityBulkEdit(QStringList keys, bool variantMode = false, qint64 productId = 0,
                     bool openSkuCreatorOnStart = false, QWidget *parent = nullptr);
    ~ActivityBulkEdit() override;

    // Whether the user may edit every product the keys name (a variant's product included);
    // otherwise the no-access dialog shows and nothing opens.
    static bool mayOpen(const QStringList &keys);
    static bool mayOpenProduct(qint64 productId);

    // Off before the first frame: the column selector does not open by itself (the gallery
    // gives the columns).
    bool askColumnsOnStart = true;

    _ActivityBulkEditState &state() { return *m_state; }
    GridModel *model() const { return m_model; }
    GridView *view() const { return m_view; }
    GridHistory *history() const { return m_history; }

    // Opens the column selector and applies its choice; the first opening cancelled with no
    // column leaves the screen.
    void _askColumns(bool first = false);
    void applyColumns(const QList<BEColumn> &columns);
    // The picker of a picker cell (group, tags, attributes, the feature list).
    void _openPicker(int viewRow, int viewCol);
    // The keypad of a number or price cell (F4, Alt+Down); its text becomes the cell's entry as one step.
    void _openNumPad(int viewRow, int viewCol);
    // The settings sheet: the old-value line, the collapse of the name column, the columns and
    // emptying every input.
    MyPopupDialog *_openSettings();
    // Every typed and picked value of the grid removed; one step unless silent (the save).
    void _clearAllInputs(bool silent = false);
    bool showOld() const { return m_showOld; }
    // The second line of the title: rows, then changes and selected rows when there are any.
    QString countersText() const;

    // The save: the open edit closed, the changes checked (errors marked at their rows and
    // listed), then the question with the preview; "ثبت" writes them (ActivityBulkEditSave.cpp).
    void _save();
    QWidget *_changesPreview(const QList<_Change> &changes);
    // Writes the changes and shows the grid afresh with them as stored, or says why it failed.
    void _writeChanges(const QList<_Change> &changes);
    // The first row with an error, with the row above it at the top.
    void _scrollToFirstError();

    // The row and column of a grid row index and a column key.
    const BERow *rowAt(int gridRow) const;
    const BEColumn *columnOf(const QString &key) const;

    // New variants (ActivityBulkEditNewSku.cpp): the dialog for a product, then its rows under
    // the product, the history emptied; `then` runs after the dialog in any case.
    void _newSkuForProduct(qint64 productId, std::function<void()> then = {});
    void _newSku(const BERow &row);
    // The dialog's new variants of the product into the grid: only they are read and put
    // under the product (every row is read again when they cannot be placed so).
    void _takeNewSkus(qint64 productId, const QStringList &keys);

    // Row pictures (ActivityBulkEditPictures.cpp), by row key since the rows are reloaded.
    BENameCell *nameCell() const { return m_nameCell; }
    void _pickImageFor(const QString &rowKey);
    // Writes the row's picture; a failed write shows "خطا در ثبت" and keeps the old picture.
    bool _applyImageTo(const QString &rowKey, const QByteArray &bytes);
    MyPopupDialog *_imageMenu(const QString &rowKey);
    // Files dropped at a position of this page.
    void _onDropFiles(const QStringList &files, const QPoint &posInPage);
    // The visible row under a position of this page in the name column, or none.
    const BERow *_rowAt(const QPoint &posInPage) const;
    void _cropInto(const QString &rowKey, const QString &file);
    void _runImageQueue(const QList<QPair<QString, QString>> &pairs);
    QList<const BERow *> visibleRows() const;

    // The column tools (ActivityBulkEditMenu.cpp): the menu of a column, opened at its header
    // cell by a click or a right click, and the tools that ask first. The state's tools walk the
    // rows the grid shows now (syncVisible).
    QMenu *_columnMenu(const BEColumn &column, const QPoint &globalPos = QPoint());
    MyPopupDialog *_genBarcodes(const BEColumn &column);
    MyPopupDialog *_genCodes(const BEColumn &column);
    MyPopupDialog *_formulaOnColumn(const BEColumn &column);
    MyPopupDialog *_priceFromBuy(const BEColumn &column);
    void sortBy(const QString &key, bool ascending);
    void syncVisible();
    // Block copy and paste with the editor's rules (ActivityBulkEditRange.cpp). The paste of
    // more than one value asks first with a preview and its notes; each paste is one step.
    void _copyRange(int r1, int r2, int c1, int c2, bool withHeader = false, bool withName = false);
    void _pasteInto(int row, int col);
    int _applyPaste(const QList<QStringList> &rows, int startRow, int startCol);
    // The bulk bar's values into every selected row as one step; the cells written.
    int _applyBulk();

    // Undo and redo (ActivityBulkEditHistory.cpp): an open editor closes first and its typing
    // is the step undone; a notice names the step.
    void _undoOnce();
    void _redoOnce();
    // "حذف مرتب‌سازی": the rows back in their load order.
    void _sortNone();
    // The name column and the headers (ActivityBulkEditNames.cpp): a click on a row's name
    // opens its record (a variant's, else the product's), a right click the product's.
    void _openItem(const BERow &row);
    // After rows were ticked or unticked: the corner's box, the name column and the bulk bar.
    void _rowPicksChanged();
    // The cell menu at the current cell (the Menu key, Shift+F10).
    QMenu *_cellMenuAtCurrent();
    MyCheckBox *selectAllBox() const { return m_selectAll; }
    BEHeaderMarks *headerMarks() const { return m_headerMarks; }
    BEHeaderMarks *cornerMarks() const { return m_cornerMarks; }
    // The bulk bar's keypad for a number input, subtitled with the rows it applies to.
    MyPopupDialog *_openBulkNumPad(QLineEdit *edit, const BEColumn &column);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void installColumnTools();
    void setupHistory();
    void _closeOpenEditor();
    void installNameParts(BENameCell::Hooks &hooks);
    void installRowPicks();
    void _paintNameText(QPainter *p, const QRect &area, const QFont &base, const BERow &row);
    MyCheckBox *m_selectAll = nullptr;
    BEHeaderMarks *m_headerMarks = nullptr;
    BEHeaderMarks *m_cornerMarks = nullptr;
    QHash<QString, QStringList> m_nameLines; // the names' lines by name, width and count
    std::unique_ptr<BENameTexts> m_nameTexts = std::make_unique<BENameTexts>(); // and drawn from their glyphs

    void setupSave();
    void _hover(const QPoint &posInPage);
    void setupPictures();
    void setupRange();
    // The bulk bar: its inputs made again for the chosen columns, shown while rows are selected.
    void _rebuildBulkInputs();
    // The keypad of a bulk bar's number input: its sign in the field, F4 and Alt+Down
    // (ActivityBulkEditBulkPad.cpp).
    void _attachBulkNumPad(QLineEdit *edit, const BEColumn &column);
    void _syncBulkBar();
    QWidget *m_bulkHead = nullptr;
    // The selection bar under the grid, shown while a block of cells is selected.
    void _syncSelectionBar();
    QWidget *m_selectionBar = nullptr;
    class QLabel *m_selSize = nullptr;
    QStringList chosenTitles() const;
    BENameCell *m_nameCell = nullptr;

    void updateCounters();
    void searchChanged(const QString &text);

    std::unique_ptr<_ActivityBulkEditState> m_state;
    QList<BEColumn> m_catalogue;
    QHash<QString, int> m_catalogueIndex;
    GridModel *m_model = nullptr;
    GridView *m_view = nullptr;
    GridHistory *m_history = nullptr;
    bool m_showOld = false;
    QString m_matchQuery;
    QSet<qint64> m_matchProducts;
};
