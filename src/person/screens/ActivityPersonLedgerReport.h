/*
 * Declares a screen that shows one person's ledger as a filterable table, together with the table
 * model and the delegate it uses. The screen holds the PersonLedger by value. The model reads a
 * ledger through a bare pointer, and the delegate holds a pointer to the model, so lifetimes must
 * follow that chain: ledger, model, delegate. Filter state lives in the screen's widgets and in
 * m_quickPeriod, while the public accessors give tests a view of both.
 */
#pragma once

#include "core/MyIcons.h"
#include "person/PersonLedger.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

// Forward declarations are enough for types used through pointers here; PersonLedger and
// MyIcons::Kind are held by value or in a list by value and need their full headers.
class MyAppBar;
class MyCheckBox;
class MyDateView;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QTimer;
class SegmentedControl;
class QToolButton;

// The visible lines of a ledger as a table; the delegate paints the cells from the lines.
class PersonLedgerModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // ColumnCount counts the columns before it, 8 now. A new column goes ahead of it and needs its
    // own entry in fixedWidths().
    enum Column { Date, Kind, Number, Description, Debit, Credit, Balance, Open, ColumnCount };

    explicit PersonLedgerModel(const PersonLedger *ledger, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_ledger(ledger)
    { }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const PersonLedgerEntry *entryAt(int row) const;
    void reset();

    static const QList<int> &fixedWidths(); // per column; the description's is 0 (the rest)
    static int minimumTableWidth() { return 820; }

private:
    // Not owned, and only the address is kept: the ledger has to outlive the model's last read.
    const PersonLedger *m_ledger;
};

// Taking the concrete model type gives access to entryAt(). With a proxy model in between, an
// index's row would no longer be a row of this model.
class PersonLedgerDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    PersonLedgerDelegate(const PersonLedgerModel *model, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const PersonLedgerModel *m_model;
};

// A person's ledger for the fiscal year: the period, kind and text filters, the four summary
// cards, the lines with the balance after each, opening a line's document, and the export.
class ActivityPersonLedgerReport : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityPersonLedgerReport(qint64 personId, QWidget *parent = nullptr);
    ~ActivityPersonLedgerReport() override;

    static constexpr int searchDelayMs = 220;
    static constexpr int rowHeight = 64;

    // Constant for the widget's life, so showing another person takes a new screen.
    const qint64 personId;

    void _loadReport();
    // 0 all, 1 today, 2 the last seven days, 3 the last thirty days, 4 the user's two dates.
    void _setQuickPeriod(std::optional<int> value);
    void _applyCustomPeriod();
    void _refreshVisibleEntries();
    void _scheduleSearch();
    void _scrollToTop(bool animate = true);
    void _openDocument(int row);
    void _exportReport();
    QString _periodTitle() const;
    // The kind boxes: -1 is "همه", else the kind's index.
    void setTypeChecked(int index, bool on);

    // For the tests and the screenshots.
    const PersonLedger &ledger() const { return m_ledger; }
    int quickPeriod() const { return m_quickPeriod; }
    // The pointer doubles as the flag: it starts as null and counts as "no permission" once it is
    // set.
    bool showsNoPermission() const { return m_noPermission != nullptr; }
    bool showsEmptyView() const;
    bool datesShown() const;
    MyAppBar *appBar() const { return m_appBar; }
    QAbstractButton *segment(int value) const;
    MyDateView *fromField() const { return m_from; }
    MyDateView *toField() const { return m_to; }
    QAbstractButton *applyButton() const;
    MyCheckBox *typeBox(int index) const; // -1: "همه"
    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    bool searchPending() const;
    // value() gives null for a card number outside the list, where at() would assert.
    QLabel *cardValue(int card) const { return m_cardValues.value(card); }
    QLabel *caption() const { return m_caption; }
    QTableView *table() const { return m_table; }
    PersonLedgerModel *model() const { return m_model; }
    QToolButton *topButton() const { return m_topButton; }
    QPushButton *exportButton() const { return m_exportButton; }
    QScrollArea *page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Sees the events of objects this screen is installed on as a filter; returning true keeps an
    // event from reaching its target.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFilterPanel();
    QWidget *buildCards();
    QWidget *buildTable();
    void refresh();
    void layoutTable();
    void placeFloatingButtons();

    // As a member it is destroyed before QWidget's destructor deletes the child objects, so a
    // child that points to it must not read it while being destroyed.
    PersonLedger m_ledger;
    int m_quickPeriod = 0;
    QWidget *m_noPermission = nullptr;
    MyAppBar *m_appBar = nullptr;
    QScrollArea *m_page = nullptr;
    SegmentedControl *m_segments = nullptr;
    QWidget *m_dates = nullptr;
    MyDateView *m_from = nullptr;
    MyDateView *m_to = nullptr;
    QAbstractButton *m_apply = nullptr;
    // The first place shifts the rest by one: index -1 is position 0, kind 0 is position 1.
    QList<MyCheckBox *> m_typeBoxes; // "همه" first
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QTimer *m_searchTimer = nullptr;
    QList<QWidget *> m_cards;
    QList<QLabel *> m_cardValues;
    QList<QLabel *> m_cardBadges;
    QList<MyIcons::Kind> m_cardIcons;
    QLabel *m_caption = nullptr;
    QStackedWidget *m_tableStack = nullptr;
    QWidget *m_empty = nullptr;
    QTableView *m_table = nullptr;
    PersonLedgerModel *m_model = nullptr;
    // A QPointer turns null when the animation is deleted, so one that deletes itself on stopping
    // leaves no dangling pointer.
    QPointer<QPropertyAnimation> m_scroll;
    QToolButton *m_topButton = nullptr;
    QPushButton *m_exportButton = nullptr;
};
