#pragma once

#include "catalog/CatalogList.h"
#include "ui/RecordListFrame.h"
#include "ui/RecordListPage.h"
#include "ui/RecordRowsModel.h"

#include <QStyledItemDelegate>
#include <QWidget>

// The shop's catalogues with a search, a short help text and a button for a new one: per
// catalogue its title and number of items, its online state and its age.
class ActivitycatalogList : public RecordListPage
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

private:
    void show(QList<CatalogList::Row> rows);

    QList<CatalogList::Row> m_all;
    QList<CatalogList::Row> m_shown;
    class CatalogListModel *m_model = nullptr;
};

class CatalogListModel : public RecordRowsModel<CatalogList::Row>
{
    Q_OBJECT
public:
    using RecordRowsModel::RecordRowsModel;
    // The row's two lines as the list shows them, in the text view's markup.
    static QString titleLine(const CatalogList::Row &row);
    static QString stateLine(const CatalogList::Row &row);
    QVariant data(const QModelIndex &index, int role) const override;
};

class CatalogListDelegate : public RecordRowDelegate<66>
{
    Q_OBJECT
public:
    using RecordRowDelegate::RecordRowDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
