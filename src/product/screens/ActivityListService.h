#pragma once

#include "product/screens/CatalogListPage.h"
#include "records/Service.h"

// The services the employee may see, searchable by name; a row opens the service's view, its
// "more" button or a right click the service's sheet, the round button the editor. The list
// reads itself again after each of them and after a pull-down.
class ActivityListService : public CatalogListPage
{
    Q_OBJECT
public:
    explicit ActivityListService(QWidget *parent = nullptr);

    void loadData() override;
    void search() override;
    void openItem(int shownIndex) override;
    void openSheet(int shownIndex) override;
    void addItem() override;

    const QList<Service_i> &loaded() const { return m_loaded; }
    const QList<Service_i> &shown() const { return m_shown; }
    bool showsNoAccess() const { return m_noAccess; }

private:
    int m_right = 0;
    QString m_user;
    QString m_currency;
    bool m_noAccess = false;
    QList<Service_i> m_loaded;
    QList<Service_i> m_shown;
};
