#pragma once

#include "lineitems/ListMakerState.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QListView>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ListMaker;
class MyEditText;
class MyPopupDialog;
class QAbstractItemDelegate;
class QLabel;
class QPainter;
class QTableView;
class QTimer;
class QVBoxLayout;
struct ListStruct;

// The lines of a line editor as table rows: the shown lines, the entry row (its item cell is
// the search field) and the totals row. Editable cells show their line's text field, so what
// is typed survives every refresh.
class LineTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { RowId, Name, Count, Unit, Fee, Off, Sum, Info, Plus, Minus, Remove };
    explicit LineTableModel(ListMaker &maker, QObject *parent = nullptr);
    // The narrow layout's columns: no buttons, nothing typed in place, the discount per unit.
    void setNarrow(bool narrow) { m_narrow = narrow; }
    bool narrow() const { return m_narrow; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Returns and modes 4 and 5 have no discount column.
    Column columnKind(int column) const;
    int columnOf(Column kind) const; // -1 when the mode has no such column
    int lineCount() const { return int(m_shown.size()); }
    int entryRow() const { return lineCount(); }
    int totalsRow() const { return lineCount() + 1; }
    std::shared_ptr<ListStruct> lineAt(int row) const;
    int rowOf(const std::shared_ptr<ListStruct> &line) const { return int(m_shown.indexOf(line)); }
    static bool editable(Column kind) { return kind == Count || kind == Fee || kind == Off || kind == Info; }

    // Follows the editor's lines: added, removed or reordered rows, and new values everywhere.
    void sync();
    // A number of the row changed: its sum and the totals row.
    void lineEdited(int row);

private:
    // What a row shows follows from these values alone: a refresh announces the rows whose
    // values differ from those last announced (and the totals), not every row.
    struct RowStamp
    {
        const ListStruct *line = nullptr;
        qint64 rowId = 0;
        double count = 0, fee = 0, off = 0, offPercent = 0, tax = 0;
        QString name, unit, info;
        QString countText, feeText, offText, infoText;
        bool operator==(const RowStamp &) const = default;
    };
    static RowStamp stampOf(const ListStruct &line);
    // Compares the rows from 0 to `known` with their stamps (the rows after it are new), keeps
    // the new stamps and announces the changed rows and the totals row.
    void announceChanges(qsizetype known);

    QString text(const ListStruct &line, Column kind) const;
    QString totalsText(Column kind) const;
    void computeTotals() const;

    ListMaker &m_maker;
    bool m_narrow = false;
    QList<std::shared_ptr<ListStruct>> m_shown;
    QList<RowStamp> m_stamps; // one for each shown line, in the same order
    bool m_stampedTax = false;
    struct TotalTexts
    {
        QString count, off, sum;
    };
    mutable std::optional<TotalTexts> m_totals;
};

// The search suggestions: name, stock note, picture and the more button of each candidate.
class LineSuggestionModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setItems(SuggestionList items);
    // Rows listed in steps: the first `rows` at once, then twice as many each time the list is
    // scrolled to its end, so a letter that matches most of the catalogue lays out a few tiles,
    // not all of them. 0 (the default) lists every row at once.
    void setFirstRows(int rows) { m_firstRows = rows; }
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Lists the rows up to `row` (a keyboard move past the listed ones).
    void listUpTo(int row);
    // The painter of a suggestion row (picture, name, stock note, more button).
    static QAbstractItemDelegate *delegate(LineSuggestionModel *model, QObject *parent);
    // The more button's place in a row.
    static QRect moreButton(const QRect &row);
    // A row's height in the drop-down.
    static constexpr int rowHeight = 40;
    const SuggestionList &items() const { return m_items; }
    // A release on the drop-down: the suggestion under it (none between rows), and whether it
    // fell on its more button.
    struct Tap
    {
        std::optional<AllStruct> item;
        bool onMore = false;
    };
    Tap tapAt(const QListView *list, const QEvent *release) const;
    // A suggestion's more button: its service, invoice-cost or product line popup.
    static void openPopup(ListMakerState &state, const AllStruct &candidate);

private:
    void listRows(int rows);

    SuggestionList m_items;
    int m_firstRows = 0;
    int m_listed = 0;
};

// A line table's header whose size is worked out once: its texts do not change while the
// table lives, and the view asks for it at every added or removed row.
class LineHeaderView : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;
    QSize sizeHint() const override
    {
        if (!m_hint.isValid())
            m_hint = QHeaderView::sizeHint();
        return m_hint;
    }

private:
    mutable QSize m_hint;
};

// A row drag on a line table. A press of 400 ms on a line row lifts it; while it is dragged
// its cells fade, the line row under the pointer (where it will land) is tinted and a label
// with the line's name follows the pointer; a release over another line row asks for the move.
// Header, entry and totals rows are neither lifted nor targets.
class LineRowDrag : public QObject
{
    Q_OBJECT
public:
    static constexpr int delayMs = 400;

    // drop(from, to): positions among the shown lines.
    LineRowDrag(QTableView *table, LineTableModel *model, std::function<void(int, int)> drop);

    // The viewport's press: a line row (-1 for any other) starts the wait.
    void press(int row, QPoint pos);
    // A move of the pointer while pressed: true while a row is dragged.
    bool move(QPoint pos);
    // The release: true when it ended a drag (the drop asked for when over another line row);
    // false for a tap.
    bool release(QPoint pos);
    void cancel();

    bool dragging() const { return m_source >= 0; }
    int source() const { return m_source; }
    int target() const { return m_target; }
    QLabel *label() const;

    // For the cell painter: before a cell of the row is painted (the lifted row fades) and
    // after it (the landing row's tint).
    void beforeCell(QPainter *p, int row) const;
    void afterCell(QPainter *p, const QRect &rect, int row) const;

private:
    void lift();
    void follow(QPoint pos);
    int lineRowAt(QPoint pos) const;

    QTableView *m_table;
    LineTableModel *m_model;
    std::function<void(int, int)> m_drop;
    QTimer *m_timer;
    QPointer<QLabel> m_label;
    int m_pressRow = -1;
    QPoint m_pressPos;
    int m_source = -1;
    int m_target = -1;
};

// What both layouts do with a line's row: its popup by kind (the return popup in returns),
// the row-number dialog (refresh runs after a move), and the drop of one shown line onto
// another's place.
namespace LineRowActions {
void openLinePopup(ListMakerState &state, const std::shared_ptr<ListStruct> &line);
MyPopupDialog *changeRowIdPopup(ListMaker &maker, const std::shared_ptr<ListStruct> &line,
                                std::function<void()> refresh);
} // namespace LineRowActions

// What the wide and narrow line tables look alike in.
namespace LineTableLook {
// The table's own column, right to left, named, with even margins and no spacing.
QVBoxLayout *column(QWidget *table, const QString &objectName, int margin);
// The table's and its header's style: thin rules of the grey text at ruleAlpha, the header
// on grey; tableMore and sectionMore add to the table's and the header section's rules.
QString style(double ruleAlpha, const QString &tableMore, const QString &sectionMore);
} // namespace LineTableLook

// The wide layout of a line editor: one table view over the lines, one editor at a time, the
// search cell with its drop-down, the keyboard path of a cashier and the row actions.
class WideLineTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int searchDelayMs = 180;
    static constexpr int countFocusDelayMs = 30;
    static constexpr int dragDelayMs = 400;

    explicit WideLineTable(ListMaker &maker, QWidget *parent = nullptr);
    ~WideLineTable() override;

    QTableView *tableView() const { return m_table; }
    LineTableModel *model() const { return m_model; }
    MyEditText *searchField() const { return m_search; }
    QListView *dropDown() const { return m_drop; }
    LineRowDrag *rowDrag() const { return m_drag; }
    const SuggestionList &suggestions() const;
    int highlighted() const;
    bool searchPending() const;
    int searchesRun() const { return m_searchesRun; }

    // ListMaker::refresh: the rows follow the lines, the search is emptied and, when the editor
    // asked for it, focused.
    void refresh();
    void focusSearch();
    // Opens the cell's editor with its text selected.
    void editCell(int row, LineTableModel::Column kind);

    // The search field's Enter, and choosing a suggestion.
    void searchEnter();
    // What the search delay runs: the suggestions of the text, shown in the drop-down.
    void runSearch();
    void chooseSuggestion(const AllStruct &candidate);
    void openSuggestionPopup(const AllStruct &candidate);

    // The row actions.
    void openLinePopup(const std::shared_ptr<ListStruct> &line);
    void showRowMenu(const std::shared_ptr<ListStruct> &line);
    void viewItem(const std::shared_ptr<ListStruct> &line);
    MyPopupDialog *askRemove(const std::shared_ptr<ListStruct> &line);
    MyPopupDialog *changeRowIdPopup(const std::shared_ptr<ListStruct> &line);
    void tapUnit(const std::shared_ptr<ListStruct> &line);
    void countButton(const std::shared_ptr<ListStruct> &line, bool up);
    void showSnackBar(const QString &text);

    // The cell that last had the editor, as a line and column.
    struct Tapped
    {
        std::weak_ptr<ListStruct> line;
        int column = -1;
    };
    Tapped lastTappedFocus;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class LineCellDelegate;
    void placeSearch();
    void showDropDown(bool show);
    void moveHighlight(int step);
    void cellEnter(int row, LineTableModel::Column kind);
    void cellArrow(int row, bool up, const QString &text);
    void cellTyped(int row, LineTableModel::Column kind, const QString &text);
    void fitHeight();
    void afterChange(const std::shared_ptr<ListStruct> &line);

    ListMaker &m_maker;
    LineTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    MyEditText *m_search = nullptr;
    LineSuggestionModel *m_suggestions = nullptr;
    QPointer<QListView> m_drop;
    QTimer *m_searchTimer = nullptr;
    LineRowDrag *m_drag = nullptr;
    bool m_searched = false;
    int m_searchesRun = 0;
    // The fee cell's price choices while its editor is open, and the highlighted one.
    QList<ListMakerState::PriceChoice> m_feeChoices;
    int m_feeChoice = 0;
    QPointer<QListView> m_feeDrop;
};
