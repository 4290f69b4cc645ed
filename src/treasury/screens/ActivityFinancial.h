#pragma once

#include "treasury/MState.h"
#include "ui/SourceRowModel.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class MyAppBar;
class MyList;
class MyText;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class SegmentedControl;

// The treasury tab of the main screen: costs, cheques, cash boxes and bank accounts in four
// lists under one segmented control, with their search, sort, filters, totals, the cheques due
// soon, the cheque summary and export, and the ways to each record's view, sheet and editor.
class ActivityFinancial : public QWidget
{
    Q_OBJECT
public:
    using OpenDrawerWith = std::function<void(std::function<void()> onChange)>;

    // refresh redraws the main screen (after a sheet reported a change); dueSoon opens the
    // cheque tab filtered to the cheques due soon.
    ActivityFinancial(std::function<void()> refresh, bool dueSoon, OpenDrawerWith openDrawerWith = {},
                      QWidget *parent = nullptr);

    Treasury::MState &state() { return m_state; }
    MyAppBar *appBar() const { return m_appBar; }
    SegmentedControl *tabs() const { return m_tabs; }
    MyList *list() const { return m_list; }
    QWidget *listArea() const;
    QPushButton *addButton() const { return m_add; }
    QPushButton *summaryButton() const { return m_summaryButton; }
    QWidget *chips() const { return m_chips; }
    MyText *summaryText() const { return m_summary; }
    // The title bar's button with the tooltip, if shown.
    QToolButton *barButton(const QString &tooltip) const;

    void chooseTab(int tab);
    void openRecord(int shownIndex);
    void openSheet(int shownIndex);
    void addRecord();
    void openSortDialog();
    void openCostGroupPicker();
    void openChequeFilter();
    void viewChequeSummury();
    void exportFilteredCheques();
    void pullToRefresh();
    void onSideMenuChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeAddButton();
    QWidget *emptyView();
    QWidget *noAccessView();
    void redraw();
    void rebuildBar();
    void rebuildChips();
    void reload();

    std::function<void()> m_refresh;
    OpenDrawerWith m_openDrawerWith;
    Treasury::MState m_state;
    int m_barTab = -1;
    int m_barDue = -1;
    QString m_chipsKey;
    bool m_refreshing = false;

    QVBoxLayout *m_col = nullptr;
    MyAppBar *m_appBar = nullptr;
    SegmentedControl *m_tabs = nullptr;
    MyText *m_summary = nullptr;
    QWidget *m_chips = nullptr;
    QPushButton *m_summaryButton = nullptr;
    QStackedLayout *m_stack = nullptr;
    MyList *m_list = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_noAccess = nullptr;
    QWidget *m_refreshBar = nullptr;
    QPushButton *m_add = nullptr;
    SourceRowModel<Treasury::MState> *m_model = nullptr;
};

// The records of the shown list, one row each.
using FinancialRowModel = SourceRowModel<Treasury::MState>;
template <>
int FinancialRowModel::rowCount(const QModelIndex &parent) const;
template <>
QVariant FinancialRowModel::data(const QModelIndex &index, int role) const;

class FinancialRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    static QRect moreRect(const QRect &row);
    static QRect stateRect(const QRect &row);
    static int rowHeight(int tab);
};
