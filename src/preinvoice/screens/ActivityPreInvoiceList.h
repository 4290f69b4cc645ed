#pragma once

#include "db/ShownRows.h"
#include "preinvoice/PreInvoiceList.h"
#include "ui/RecordListFrame.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

class MyAppBar;
class MyList;
class QPushButton;

// The live pre-invoices, all of them or one person's, the last entered first, with a search,
// a button for a new one and each row's sheet of actions.
class ActivityPreInvoiceList : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityPreInvoiceList(qint64 personId, QWidget *parent = nullptr);
    // The list's model reads the loaded rows in place: it lets go of them before they go.
    ~ActivityPreInvoiceList() override;

    // The screen's state (`MState`): every loaded row and the rows shown.
    void loadData();
    void filter();
    void openBottomSheet(int shownRow);
    void openRow(int shownRow);
    void addPreInvoice();
    void pullToRefresh();
    // The sheet's removal, after its question.
    void removeRow(qint64 id);

    QString title() const;
    const QList<PreInvoiceList::Row> &arrayAll() const { return m_all; }
    // The shown rows, copied from the loaded ones when asked for: the list itself reads them
    // through their places.
    const QList<PreInvoiceList::Row> &shownRows() const;
    bool showsEmpty() const;
    MyAppBar *appBar() const { return m_bar; }
    MyList *list() const;
    QPushButton *newButton() const { return m_add; }

private:
    // Shows the loaded rows at `at` (their places in m_all), in that order.
    void show(QList<qsizetype> at);
    const PreInvoiceList::Row *shownRow(int shownRow) const;

    qint64 m_personId;
    QList<PreInvoiceList::Row> m_all;
    ShownRows<PreInvoiceList::Row> m_shown; // of m_all
    MyAppBar *m_bar = nullptr;
    class PreInvoiceListModel *m_model = nullptr;
    RecordListFrame *m_rows = nullptr;
    QPushButton *m_add = nullptr;
};

class PreInvoiceListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Shares the list (no copy of the rows).
    void setRows(QList<PreInvoiceList::Row> rows);
    // The rows of `all` at the places `at`, in that order; `all` outlives the model's use of it.
    void setRows(const QList<PreInvoiceList::Row> *all, QList<qsizetype> at);
    const PreInvoiceList::Row *rowAt(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<PreInvoiceList::Row> m_rows;
    const QList<PreInvoiceList::Row> *m_all = nullptr;
    QList<qsizetype> m_at;
};

class PreInvoiceListDelegate : public RecordRowDelegate<66>
{
    Q_OBJECT
public:
    using RecordRowDelegate::RecordRowDelegate;
    static QRect moreRect(const QRect &row);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
