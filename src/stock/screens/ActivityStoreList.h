#pragma once

#include "records/Store.h"

#include <QWidget>

class QPushButton;
class QVBoxLayout;

// The stores the employee may see, the default one marked; a row opens the store's view, its
// "more" button or a right click the store's sheet of actions, the add button the editor.
class ActivityStoreList : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityStoreList(QWidget *parent = nullptr);

    void loadData();
    void openStore(qint64 storeId);
    void openSheet(qint64 storeId);
    void addStore();

    const QList<Store_i> &stores() const { return m_stores; }
    // The shown name of a row (with the default-store mark); empty when no row has the id.
    QString rowText(qint64 storeId) const;
    bool showsNoAccess() const { return m_noAccess; }
    QPushButton *addButton() const { return m_add; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    QList<Store_i> m_stores;
    bool m_noAccess = false;
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_listHost = nullptr;
    QPushButton *m_add = nullptr;
};
