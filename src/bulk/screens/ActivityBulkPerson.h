#pragma once

#include "bulk/ActivityBulkPersonState.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridColumnChooser.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class GridModel;
class GridView;
class MyAppBar;
class QLabel;
class QLineEdit;
class QToolButton;

// The bulk person entry page: new persons typed in one grid (add mode), or the persons chosen
// in the person list edited together (edit mode), with the name column frozen at the right. A
// loaded person's cells show the stored values faded until something is typed, and "—" in red
// where the user emptied a stored value on purpose. Rows and cells live in the state; the page
// shows them on the grid kit and writes every edit through the state.
class ActivityBulkPerson : public QWidget
{
    Q_OBJECT
public:
    // ids: the persons to edit (only those the employee may edit are loaded), none for add mode.
    explicit ActivityBulkPerson(const QList<qint64> &ids = {}, int startRows = 5, QWidget *parent = nullptr);
    ~ActivityBulkPerson() override;

    static void openAdd(std::function<void()> onClose = {});
    static void openEdit(const QList<qint64> &ids, std::function<void()> onClose = {});

    _ActivityBulkPersonState *state() const { return m_state; }
    bool denied() const { return m_denied; }
    GridView *gridView() const { return m_view; }
    GridModel *gridModel() const { return m_model; }
    MyAppBar *appBar() const { return m_bar; }
    QToolButton *addRowButton() const { return m_addRow; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *countLine() const { return m_count; }
    // How many chosen persons were left out for want of the right to edit them.
    int leftOut() const { return m_leftOut; }

    // The back arrow and an Esc that nothing else took: straight out while nothing changed,
    // else the leave question.
    void _back();
    void _askExit();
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
    // A long press (right click, the Menu key): the cell emptied, a stored value marked cleared.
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
    // The dialog a cell opened last (tests drive it).
    MyPopupDialog *lastDialog() const { return m_lastDialog; }
    GridColumnChooser *columnChooser() const { return m_chooser; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void updateBar();
    void placeOverlays();
    bool stillShown() const;
    void clearDrag();

    _ActivityBulkPersonState *m_state;
    bool m_denied = false;
    int m_leftOut = 0;
    bool m_noticeShown = false;
    MyAppBar *m_bar = nullptr;
    QWidget *m_body = nullptr;
    GridModel *m_model = nullptr;
    GridView *m_view = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_addRow = nullptr;
    bool m_leaving = false;
    class GridNoticeQueue *m_notices = nullptr;
    QPointer<MyPopupDialog> m_lastDialog;
    QPointer<GridColumnChooser> m_chooser;
};
