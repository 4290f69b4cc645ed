#pragma once

#include "orders/OrderList.h"
#include "ui/RecordListFrame.h"
#include "ui/RecordListPage.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

class MyDateView;
class MyText;
class SegmentedControl;

// The saved orders, newest first, with a search, a time filter, pull-to-refresh through a
// synchronisation run and a button for a new order; a row opens the order or its sheet.
class ActivityOrderList : public RecordListPage
{
    Q_OBJECT
public:
    explicit ActivityOrderList(QWidget *parent = nullptr);
    // The list's model reads the state's rows in place: it lets go of them before they go.
    ~ActivityOrderList() override;

    void readData();
    void filter();
    // A segment tapped, or a date of the user's own range picked.
    void chooseSegment(int segment);
    void applyRange();
    void refresh();
    void openItem(int shownRow);
    void openSheet(int shownRow);
    void addOrder();

    const OrderListState &state() const { return m_state; }
    SegmentedControl *segments() const { return m_segments; }
    MyDateView *fromField() const { return m_from; }
    MyDateView *toField() const { return m_to; }
    QWidget *rangeFields() const { return m_dates; }
    MyText *rangeLabel() const { return m_range; }

private:
    void show();

    OrderListState m_state;
    SegmentedControl *m_segments = nullptr;
    QWidget *m_dates = nullptr;
    MyDateView *m_from = nullptr;
    MyDateView *m_to = nullptr;
    MyText *m_range = nullptr;
    class OrderListModel *m_model = nullptr;
};

class OrderListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // The state's shown entries; the state outlives the model's use of it.
    void setRows(const OrderListState *rows);
    const OrderEntry *rowAt(int row) const;
    // The row's second line: the date-time and, small, the order's age.
    static QString dateLine(const OrderEntry &row);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const OrderListState *m_rows = nullptr;
};

class OrderListDelegate : public RecordRowDelegate<66>
{
    Q_OBJECT
public:
    using RecordRowDelegate::RecordRowDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
