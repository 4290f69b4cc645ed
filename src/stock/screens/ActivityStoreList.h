#pragma once

#include "records/Store.h"

#include "ui/TileListPage.h"

// The stores the employee may see, the default one marked; a row opens the store's view, its
// "more" button or a right click the store's sheet of actions, the add button the editor.
class ActivityStoreList : public TileListPage
{
    Q_OBJECT
public:
    explicit ActivityStoreList(QWidget *parent = nullptr);

    void loadData() override;
    void openStore(qint64 storeId);
    void openSheet(qint64 storeId);
    void addStore();

    const QList<Store_i> &stores() const { return m_stores; }
    // The shown name of a row (with the default-store mark); empty when no row has the id.
    QString rowText(qint64 storeId) const;
    bool showsNoAccess() const { return m_noAccess; }

private:
    void rebuild();

    QList<Store_i> m_stores;
    bool m_noAccess = false;
};
