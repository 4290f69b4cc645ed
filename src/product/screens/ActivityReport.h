#pragma once

#include "product/TransactionReport.h"

#include <QWidget>

class MyDateView;
class MyList;
class QListView;
class QStackedLayout;
class QStandardItemModel;

// The movements of one product, variant, service or store in the current fiscal year, newest
// first, optionally between two dates; a row opens its movement.
class ActivityReport : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityReport(const TransactionReport::Entity &entity, QWidget *parent = nullptr);

    void loadData();
    void openRow(int index);

    const QList<TransactionReport::Row> &rows() const { return m_rows; }
    MyDateView *fromField() const { return m_from; }
    MyDateView *toField() const { return m_to; }
    QListView *view() const;
    bool showsEmpty() const;
    // The two lines a row shows.
    QString rowTitle(int index) const;
    QString rowDetail(int index) const;

private:
    TransactionReport::Entity m_entity;
    QList<TransactionReport::Row> m_rows;
    MyDateView *m_from = nullptr;
    MyDateView *m_to = nullptr;
    QStandardItemModel *m_model = nullptr;
    MyList *m_list = nullptr;
    QWidget *m_empty = nullptr;
    QStackedLayout *m_stack = nullptr;
};
