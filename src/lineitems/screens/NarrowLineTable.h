#pragma once

#include "lineitems/ListMakerState.h"
#include "records/ListStruct.h"

#include <QListView>
#include <QPointer>
#include <QWidget>

class LineRowDrag;
class LineSuggestionModel;
class LineTableModel;
class ListMaker;
class MyBtn;
class MyEditText;
class MyText;
class QTableView;
class QTimer;

// The narrow layout of a line editor (700 logical pixels of window or less): the guidance while
// there is no line at all, else a compact table of the lines over the same line model as the
// wide table; under it the entry row (search, count, fee) that adds a line in one step, and its
// two buttons.
class NarrowLineTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dragDelayMs = 400;

    explicit NarrowLineTable(ListMaker &maker, QWidget *parent = nullptr);
    ~NarrowLineTable() override;

    QTableView *tableView() const { return m_table; }
    LineTableModel *model() const { return m_model; }
    MyText *guidance() const { return m_guidance; }
    MyEditText *searchField() const { return m_search; }
    MyEditText *countField() const { return m_count; }
    MyEditText *feeField() const { return m_fee; }
    QListView *dropDown() const { return m_drop; }
    QListView *feeChoicesView() const { return m_feeDrop; }
    MyBtn *addButton() const { return m_addBtn; }
    MyBtn *priceButton() const { return m_priceBtn; }
    LineRowDrag *rowDrag() const { return m_drag; }
    const SuggestionList &suggestions() const;
    const QList<ListMakerState::PriceChoice> &feeChoices() const { return m_feeChoices; }

    // The mode's sentence, its bold phrase marked, for a frame without lines.
    static QString guidanceText(int mode);

    void refresh();
    void focusSearch();
    void choose(const AllStruct &candidate);
    void tapCell(int row, int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void searchChanged(const QString &text);
    void feeChanged();
    void showChosen();
    void showButtons();
    void placeDrop(QListView *drop, QWidget *field, int rows);
    void warmTiles();
    void fitTable();

    ListMaker &m_maker;
    LineTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    MyText *m_guidance = nullptr;
    QWidget *m_guidanceBox = nullptr;
    MyEditText *m_search = nullptr;
    MyEditText *m_count = nullptr;
    MyEditText *m_fee = nullptr;
    MyBtn *m_addBtn = nullptr;
    MyBtn *m_priceBtn = nullptr;
    LineSuggestionModel *m_suggestions = nullptr;
    QPointer<QListView> m_drop;
    QPointer<QListView> m_feeDrop;
    QList<ListMakerState::PriceChoice> m_feeChoices;
    ListStruct m_history;
    LineRowDrag *m_drag = nullptr;
    bool m_choosing = false;
};
