#pragma once

#include "core/ViewRowsModel.h"
#include "returns/SelectFromTransactionsState.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class MyAppBar;
class MyList;
class MyText;
class QPushButton;
class QStackedLayout;

// The flat rows of the picker (invoice tiles and the lines of the open ones) as a list model:
// the delegate draws each row as it comes into view.
class ReturnPickerModel : public ViewRowsModel
{
    Q_OBJECT
public:
    explicit ReturnPickerModel(SelectFromTransactionsState *state, QObject *parent = nullptr)
        : ViewRowsModel(parent), m_state(state)
    { }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const SelectFromTransactionsState &state() const { return *m_state; }

private:
    SelectFromTransactionsState *m_state;
};

class ReturnPickerDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ReturnPickerDelegate(const ReturnPickerModel *model, QObject *parent = nullptr)
        : QStyledItemDelegate(parent), m_model(model)
    { }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static constexpr int rowHeight = 64;

private:
    const ReturnPickerModel *m_model;
};

// The full-screen picker of a return's lines: the person's invoices of the fiscal year as
// tiles that open to their product lines, a search over invoices and lines, and the floating
// button that closes the picker and hands over the ticked lines' ids in ticking order.
class ActivitySelectProductFromTransactions : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(const QList<qint64> &inOutIds)>;

    ActivitySelectProductFromTransactions(bool isBackFromSell, qint64 person_id, Callback callback,
                                          QWidget *parent = nullptr);

    // A tap on a row of the list: an invoice opens or closes, a line is ticked or unticked.
    void tapRow(int row);
    void filter();
    void apply();

    const SelectFromTransactionsState &state() const { return m_state; }
    MyAppBar *appBar() const { return m_appBar; }
    MyList *list() const { return m_list; }
    QPushButton *applyButton() const { return m_apply; }
    QString applyText() const;
    bool showsEmptyView() const;

private:
    void refreshBody();
    void placeApply();

    SelectFromTransactionsState m_state;
    Callback m_callback;
    bool m_applied = false;
    MyAppBar *m_appBar = nullptr;
    MyList *m_list = nullptr;
    ReturnPickerModel *m_model = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QPushButton *m_apply = nullptr;
    MyText *m_applyLabel = nullptr;
};
