#pragma once

#include "catalog/CatalogList.h"
#include "ui/RecordListFrame.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

class MyAppBar;
class QListView;
class QPushButton;
class RecordListFrame;

// The shop's catalogues with a search, a short help text and a button for a new one: per
// catalogue its title and number of items, its online state and its age.
class ActivitycatalogList : public QWidget
{
    Q_OBJECT
public:
    explicit ActivitycatalogList(QWidget *parent = nullptr);

    void readData();
    void filter();
    void openItem(int shownRow);
    void openSheet(int shownRow);
    void addCatalog();

    const QList<CatalogList::Row> &arrayAll() const { return m_all; }
    const QList<CatalogList::Row> &arrayToShow() const { return m_shown; }
    bool showsNoAccess() const { return m_noAccess; }
    bool showsEmpty() const;
    MyAppBar *appBar() const { return m_bar; }
    QListView *view() const;
    QPushButton *newButton() const { return m_add; }

private:
    void show(QList<CatalogList::Row> rows);

    bool m_noAccess = false;
    QList<CatalogList::Row> m_all;
    QList<CatalogList::Row> m_shown;
    MyAppBar *m_bar = nullptr;
    class CatalogListModel *m_model = nullptr;
    RecordListFrame *m_rows = nullptr;
    QPushButton *m_add = nullptr;
};

class CatalogListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<CatalogList::Row> rows);
    const CatalogList::Row *rowAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr; }
    // The row's two lines as the list shows them, in the text view's markup.
    static QString titleLine(const CatalogList::Row &row);
    static QString stateLine(const CatalogList::Row &row);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<CatalogList::Row> m_rows;
};

class CatalogListDelegate : public RecordRowDelegate<66>
{
    Q_OBJECT
public:
    using RecordRowDelegate::RecordRowDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
