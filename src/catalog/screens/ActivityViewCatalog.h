#pragma once

#include "records/Catalog.h"

#include <QWidget>

#include <functional>

class CatalogItemList;
class CatalogItemModel;
class QPushButton;
class QVBoxLayout;

// One catalogue as it is stored now: its title, the sale price it shows and its items, each
// opening its product's or variant's view. The page reads the row again at every rebuild.
class ActivityViewCatalog : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewCatalog(qint64 catalogId, QWidget *parent = nullptr);

    // The sheet of one catalogue: its online link, the online switch, view, edit, delete.
    // `refresh` follows every change and every screen opened from it, `afterDelete` a removal.
    static void openBottomSheet(const Catalog_i &record, QWidget *context, std::function<void()> refresh,
                                std::function<void()> afterDelete);
    // Asks the account's server for the catalogue's public page and shows the link with its code.
    static void getCatalogLink(qint64 catalogId, QWidget *context);
    // The link dialog of a reply that is taken as the link.
    static void showLink(const QString &link);

    void refresh();
    void edit();

    qint64 catalogId() const { return m_id; }
    bool showsNoAccess() const { return m_noAccess; }
    bool showsEmpty() const;
    QString shownTitle() const { return m_shownTitle; }
    QString shownPrice() const { return m_shownPrice; }
    CatalogItemModel *itemModel() const;
    QPushButton *editButton() const { return m_edit; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    qint64 m_id;
    bool m_noAccess = false;
    QString m_shownTitle;
    QString m_shownPrice;
    QVBoxLayout *m_fields = nullptr;
    CatalogItemList *m_rows = nullptr;
    QPushButton *m_edit = nullptr;
};
