#pragma once

#include "core/Decimal.h"
#include "records/ListStruct.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One product of the order-taking catalogue: its order line (whose count is the quantity
// ordered), its stock in main units over all stores, its groups and its codes.
struct CatalogProduct
{
    ListStruct line;
    double inventory = 0;
    qint64 mainGroup = 0;
    qint64 subGroup = 0;
    QString productCode;
    QString barCode;
};

struct CatalogCategory
{
    qint64 id = 0;
    QString name;
};

// The order-taking catalogue without its widgets: the products of a catalogue, a picked set or
// the whole product table with their prices and stock, the bounds of the quantities, the
// filtered and sorted list, the order totals and the save of the order.
class OrderCatalog
{
public:
    struct Source
    {
        qint64 orderId = 0; // the order edited; 0 for a new one
        qint64 buyerId = 0;
        qint64 catalogId = 0; // 0: the picked products, or every product
        QStringList selectedProducts;
        QString title;
        QString dateTime;
        QString info;
    };

    explicit OrderCatalog(Source source) : m_source(std::move(source)) { }

    // Reads products, stock and groups anew; every quantity returns to the stored order's.
    // False (and nothing loaded) when the edited order's lines cannot be read: such an order is
    // not opened here, so that no save replaces it with the lines of this screen only.
    bool load(QString *error = nullptr);

    // "product" and the id, the id; anything else 0.
    static qint64 idFromProductReference(const QString &reference);

    void normalizeCounts();
    bool canIncrease(const CatalogProduct &p) const;
    // One step up or down of the product at `index` of products(); false when nothing changed.
    bool increase(int index);
    bool decrease(int index);

    // The filter of the list: recomputed by visibleProducts() only when one of these, or the
    // loaded data, changed.
    void setSearch(const QString &text);
    void setOnlyAvailable(bool on);
    void setGroupFilter(std::optional<qint64> mainGroup, std::optional<qint64> subGroup);
    QString search() const { return m_search; }
    bool onlyAvailable() const { return m_onlyAvailable; }
    std::optional<qint64> selectedMainGroup() const { return m_main; }
    std::optional<qint64> selectedSubGroup() const { return m_sub; }
    // Indexes into products(), filtered and sorted by main group, sub-group and name.
    const QList<int> &visibleProducts() const;

    QString groupTitle(qint64 groupId) const { return m_groupNames.value(groupId); }
    QString productGroupTitle(const CatalogProduct &p) const;
    bool groupHasProducts(qint64 mainGroup) const { return mainGroupProductCount(mainGroup) > 0; }
    int mainGroupProductCount(qint64 mainGroup) const;
    bool subGroupHasProducts(qint64 mainGroup, qint64 subGroup) const
    {
        return subGroupProductCount(mainGroup, subGroup) > 0;
    }
    int subGroupProductCount(qint64 mainGroup, qint64 subGroup) const;

    // Over every loaded product with a quantity above 0, shown or not; kept up to date by each
    // step without a pass over the products.
    struct Totals
    {
        int products = 0;
        Decimal count;
        Decimal amount; // count × fee, exact
    };
    const Totals &totals() const { return m_totals; }
    bool hasOrderedProducts() const { return m_totals.products > 0; }

    enum class SaveResult { Saved, Empty };
    // Normalises, then writes the order in one unit of work: a new row, or the edited row with
    // its mobile, note and address kept. The listed products with a quantity come first, each
    // once; stored lines this screen does not list (archived or removed products, products
    // outside the source, variant, service and free lines) follow unchanged. Empty when no
    // listed product has a quantity: nothing is written.
    SaveResult save();
    qint64 orderId() const { return m_source.orderId; }

    // Leaving a locked screen: only through the start-up password, when one is set; without
    // one the screen simply closes.
    static bool leavesThroughPassword(bool lockPage);

    // Where the product's picture is kept in the account's image folder.
    static QString pictureFile(qint64 productId);

    QList<CatalogProduct> &products() { return m_products; }
    const QList<CatalogProduct> &products() const { return m_products; }
    const QList<CatalogCategory> &mainGroups() const { return m_mainGroups; }
    QList<CatalogCategory> subGroups(qint64 mainGroup) const { return m_subGroups.value(mainGroup); }
    bool orderUnavailableGoods() const { return m_orderUnavailable; }
    bool inventoryUnlimit() const { return m_unlimited; }
    // +1 or -1: the direction of the product's last step.
    int lastStep(qint64 productId) const { return m_lastStep.value(productId); }

private:
    void recountTotals();
    void prepareOrder() const;
    void addToTotals(const CatalogProduct &p, int sign);

    Source m_source;
    QList<CatalogProduct> m_products;
    QHash<qint64, QString> m_groupNames;
    QList<CatalogCategory> m_mainGroups;
    QHash<qint64, QList<CatalogCategory>> m_subGroups;
    bool m_orderUnavailable = true;
    bool m_unlimited = false;
    QList<ListStruct> m_storedLines; // the edited order's lines as read
    QString m_search;
    bool m_onlyAvailable = false;
    std::optional<qint64> m_main, m_sub;
    QHash<qint64, int> m_lastStep;
    Totals m_totals;
    mutable QList<int> m_visible;
    mutable bool m_visibleStale = true;
    mutable QList<int> m_sorted; // every product, in the list's order
    mutable QStringList m_haystack; // per product: name, code and bar code, lower-cased; made at the first search
    mutable bool m_orderStale = true;
};
