#pragma once

#include "db/SearchEngin.h"
#include "product/Product.h"

#include <QHash>
#include <QList>
#include <QString>

// The filters of the products tab. They outlive the tab and are also set by the group and tag
// chips, which then open the tab.
struct ProductListFilters
{
    static inline qint64 selected_main_group = 0;
    static inline qint64 selected_sub_group = 0;
    static inline QList<qint64> selected_tags;
    static inline qint64 selected_store = 0;
    static inline bool only_available = false;

    static bool any();
    static void clear();
};

// The data of the products tab: every live, non-archived product the user may see, in the
// chosen order, and the shown list that the search, the filters and the pins make of it.
class ProductListData
{
public:
    // Reads the rights "view_product" and "view_inventory" and the pins.
    ProductListData();

    int viewRight() const { return m_viewRight; }
    int stockRight() const { return m_stockRight; }
    int order() const { return m_order; }

    void loadData();
    // The stock cache changed since the last load (a movement was written or removed on a
    // screen the tab did not open).
    bool stockChanged() const;
    void filter(const QString &searchText);
    QString lastSearch() const { return m_lastSearch; }

    // The lowest (above 0, else 0) and highest buy, sell and second sell price of an advanced
    // product's live variants.
    struct PriceRange
    {
        double min[3] = {0, 0, 0};
        double max[3] = {0, 0, 0};
        // Their stored texts where a double cannot hold them whole (Test::longAmountText).
        QString minText[3], maxText[3];
    };
    PriceRange priceRange(qint64 productId) const { return m_ranges.value(productId); }

    const QList<Product_i> &fullList() const { return m_full; }
    const QList<Product_i> &shownList() const { return m_shown; }
    QList<qint64> shownIds() const;

    // The order codes of the menu (1 … 7, 10, 11, 12), stored per user.
    static int getLastSort();
    static void setLastSort(int code);
    static bool sorts(const Product_i &a, const Product_i &b, int code);

    // Pins: at most 10 ids, kept per user. Ids of products no longer in the table are dropped
    // when the pins are read (they could never be unpinned); archived ones stay.
    const QList<qint64> &pinnedIds() const { return m_pinned; }
    bool isPinned(qint64 id) const { return m_pinned.contains(id); }
    static QString pinnedItemsPreferenceKey();
    static QList<qint64> readPinnedProductIds();
    void savePinnedProductIds() const;
    // Pins or unpins the selection; false (nothing changed) when the free places do not suffice.
    bool togglePinned(const QList<qint64> &selected);
    // Takes these ids off the pins (removed products) and saves the pins when any was pinned.
    void unpin(const QList<qint64> &ids);
    static constexpr int maxPins = 10;

    // The stock shown for a product: main + sub ÷ zarib with a sub-unit, else main.
    static double totalStock(double main, double sub, double zarib);
    bool maySeeStock(const Product_i &p) const;

    // The names and emojis of the groups and tags, read with each load for the items' chips.
    QString categoryName(qint64 id) const { return m_categories.value(id).first; }
    QString categoryEmoji(qint64 id) const { return m_categories.value(id).second; }

    // The display preferences of the items.
    static bool showSetting(const QString &suffix);
    static void setShowSetting(const QString &suffix, bool on);
    static QString displayMode(); // "1" grid on wide windows, "0" list
    static void setDisplayMode(const QString &mode);

private:
    void movePinnedToTop();

    int m_viewRight = 0;
    int m_stockRight = 0;
    int m_order = 0;
    QString m_lastSearch;
    QList<Product_i> m_full;
    // m_full's names, prepared at the first search after a load, searched keystroke by keystroke.
    SearchEngin::Index m_search;
    bool m_searchReady = false;
    QList<Product_i> m_shown;
    QList<qint64> m_pinned;
    QHash<qint64, PriceRange> m_ranges;
    QHash<qint64, QPair<QString, QString>> m_categories;
    QString m_stockSeen;
};

// The texts of one item of the products tab.
namespace ProductListTexts {

// "موجودی: " and the stock, or "کسری: " and the shortage in red; with a sub-unit the whole
// units and the rest in sub-units.
QString stock(const Product_i &p);
// Whole units "و" the rest in sub-units, numbers in bold; the figures are not negative.
QString inventoryAsString(const QString &unit, const QString &subUnit, double main, double sub, double zarib);
// "قیمت فروش: " and the price; an advanced product's range over its variants ("از … تا …").
QString price(const QString &label, double min, double max, const QString &minText = {}, const QString &maxText = {});
// The name with every occurrence of the search text in red.
QString highlighted(const QString &name, const QString &search);

} // namespace ProductListTexts
