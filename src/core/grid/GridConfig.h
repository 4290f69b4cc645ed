#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

// What a cell holds and how it is edited; what each kind means for the grid's rows stays with
// the grid.
enum class GridKind {
    Text,
    Number, // through the thousands formatter
    Price, // as Number
    Boolean,
    Picker, // a summary and a chooser of the grid's own
    Multiline,
    Date,
    Phone, // edited left to right
};

// One column of a grid's catalogue.
struct GridColumn
{
    QString key;
    QString title;
    GridKind kind = GridKind::Text;
    int width = 120;
    QString group; // the group title in the column chooser
    bool leftToRight = false;
    int maxLen = 0; // 0: no limit
    // A picker's small sign, or a number cell's sign of the grid's number pad (a MyIcons::Kind);
    // -1: a picker's arrow, nothing beside a number.
    int pickerIcon = -1;

    static GridColumn of(QString key, QString title, GridKind kind = GridKind::Text, int width = 120)
    {
        GridColumn c;
        c.key = std::move(key);
        c.title = std::move(title);
        c.kind = kind;
        c.width = width;
        return c;
    }
    bool isNumeric() const { return kind == GridKind::Number || kind == GridKind::Price; }
    bool isTyped() const
    {
        return kind == GridKind::Text || isNumeric() || kind == GridKind::Multiline || kind == GridKind::Phone;
    }
};

// Whether a cell can be entered: open, locked with a reason shown to the user, or a dash
// (the column does not apply to the row).
struct GridCellState
{
    bool open = true;
    QString lockReason;
    bool dash = false;
    bool enterable() const { return open && lockReason.isEmpty() && !dash; }
};

// What pasting one value into one cell did.
enum class GridPasteOutcome { Filled, Skipped, Empty };

// The points a bulk grid fills to run on the kit. Rows are the grid's own indexes
// 0 … rowCount() - 1; columns are entries of the catalogue. Every point has a plain default, so a
// grid fills only what it needs.
struct GridConfig
{
    QList<GridColumn> catalogue;

    // Rows.
    std::function<int()> rowCount;
    std::function<QString(int row)> rowKey;
    std::function<bool(int row)> isHeaderRow; // a full-width strip, never edited
    std::function<QString(int row)> headerText;
    std::function<QString(int row)> rowName; // the text of the frozen name column
    // The row's error messages, shown as a red sign beside its name with them as its tip; empty
    // for none.
    std::function<QString(int row)> rowError;

    // Visible order: the rows a search keeps, then an optional order.
    std::function<bool(int row, const QString &query)> matches;
    std::function<void(QList<int> &order)> sort;

    // Per cell.
    std::function<GridCellState(int row, const GridColumn &column)> cellState;
    // The shown text; by default the entry (typed text, else picked value).
    std::function<QString(int row, const GridColumn &column, const QString &entry)> text;
    std::function<QString(int row, const GridColumn &column)> hint;
    std::function<QString(int row, const GridColumn &column)> oldValue;
    std::function<QColor(int row, const GridColumn &column)> textColor;
    std::function<QColor(int row, const GridColumn &column)> fill;
    // The background of a whole row behind its cells (the bulk editor's ticked rows); none: the
    // view's own.
    std::function<QColor(int row)> rowBackground;
    std::function<QString(const GridColumn &column, const QString &picked)> pickerSummary;

    // After an entry changed (typing, paste, picker, undo): the grid counts and revalidates.
    std::function<void(int row, const GridColumn &column)> touched;

    // Clipboard: the text a copied cell gives, and what a pasted value does to a cell.
    std::function<QString(int row, const GridColumn &column)> exportValue;
    std::function<GridPasteOutcome(int row, const GridColumn &column, const QString &value)> paste;

    // Sizes of the view.
    int rowHeight = 48;
    int rowHeightWithOld = 68;
    int headerHeight = 44;
    int nameWidth = 240;
    int nameWidthNarrow = 150; // below 500 px of width
    int nameWidthCollapsed = 74;
    int collapseAbove = 28; // horizontal offset that collapses the name column
    double syncThreshold = 0.01;
    // How a row is brought into view when its editor opens: one row below the top unless it
    // is in the top 35 % (the bulk editor), or at a third of the height (the entry grids).
    enum class RowIntoView { Top, Third };
    RowIntoView rowIntoView = RowIntoView::Top;

    // The sizes of the two entry grids (products, persons): rows of 48 under a 44 px header,
    // a name column of 260 (170 narrow, 74 collapsed once the cells have gone 30 px sideways),
    // and a row brought into view at a third of the height.
    void useEntrySizes()
    {
        rowHeight = 48;
        headerHeight = 44;
        nameWidth = 260;
        nameWidthNarrow = 170;
        nameWidthCollapsed = 74;
        collapseAbove = 30;
        rowIntoView = RowIntoView::Third;
    }
    // How long the scroll that brings a row into view moves, eased out; 0 jumps.
    int rowIntoViewMs = 0;
};
