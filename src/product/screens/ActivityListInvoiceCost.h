#pragma once

#include "product/screens/CatalogListPage.h"
#include "records/InvoiceCost.h"

// Every invoice cost, whoever entered it, with the in-place name search; a row opens the
// cost's view, its "more" button or a right click the cost's sheet, the round button the
// editor. The list reads itself again after each of them and after a pull-down.
class ActivityListInvoiceCost : public CatalogListPage
{
    Q_OBJECT
public:
    explicit ActivityListInvoiceCost(QWidget *parent = nullptr);

    void loadData() override;
    void search() override;
    void openItem(int shownIndex) override;
    void openSheet(int shownIndex) override;
    void addItem() override;

    const QList<InvoiceCost_i> &loaded() const { return m_loaded; }
    const QList<InvoiceCost_i> &shown() const { return m_shown; }

private:
    QList<InvoiceCost_i> m_loaded;
    QList<InvoiceCost_i> m_shown;
};
