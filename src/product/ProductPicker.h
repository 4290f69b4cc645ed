#pragma once

#include "core/Formater.h"
#include "db/SearchEngin.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

// The kinds of line of the product picker.
enum class PickerRowKind : int {
    MainGroup = 1,
    SubGroup = 2,
    SimpleProduct = 3,
    AdvancedProduct = 4,
    Variant = 5,
};

// One line the product picker can show: a group header, a product or a variant.
struct ProductPickerRow
{
    qint64 productId = 0; // 0 on group headers
    qint64 skuId = 0; // variants only
    PickerRowKind kind = PickerRowKind::SimpleProduct;
    QString name;
    QString searchText; // products: product code, " ", barcode
    // The stock and price lines under the name, with markup. Written when first asked for
    // (ProductPicker::info): a list shows a few of tens of thousands of rows.
    mutable QString info;
    mutable bool infoReady = false;
    QString unit;
    double zarib = 0;
    double stock = 0; // main units, when the user may see it
    qint64 mainGroup = 0;
    qint64 subGroup = 0;
    int searchScore = 0;
    qint64 filterMainGroup = 0; // products only
    qint64 filterSubGroup = 0;
    QList<qint64> tags; // products only
    bool advanced = false;
    bool expanded = false;
    bool stockVisible = false;
    // What the info text is made of.
    QString unitSub;
    double mainQty = 0, subQty = 0, sellPrice = 0, buyPrice = 0;
    // The prices' stored texts where a double cannot hold them whole (Test::longAmountText).
    QString sellText, buyText;
    bool stockLine = false, buyLine = false;
    int infoLines() const { return isHeader() ? 0 : int(stockLine) + 1 + int(buyLine); }

    bool isHeader() const { return kind == PickerRowKind::MainGroup || kind == PickerRowKind::SubGroup; }
    bool isProduct() const { return kind == PickerRowKind::SimpleProduct || kind == PickerRowKind::AdvancedProduct; }
    // "product" + id or "sku" + id; empty for headers.
    QString key() const;
};

// The product picker without its widgets: what it loads for the signed-in user, how it orders,
// groups, searches and filters it, and how the gestures change the selection list (an ordered
// list of keys shared with the caller, in which each key is held once).
class ProductPicker
{
public:
    // The group and tag filter; it outlives the picker.
    static inline qint64 selected_main_group = 0;
    static inline qint64 selected_sub_group = 0;
    static inline QList<qint64> selected_tags;
    static bool filterSet();

    // The display settings (rows of the `setting` table) and their defaults.
    static inline const QString groupKey = QStringLiteral("activity_select_list_product_group");
    static inline const QString buyPriceKey = QStringLiteral("activity_select_list_product_buy_price");
    static inline const QString sortKey = QStringLiteral("activity_select_list_sort");
    static QString _onlyAvailableProductsKey();

    // Reads the display settings; a null list becomes a new empty one.
    explicit ProductPicker(std::shared_ptr<QStringList> selection = {});

    // Reads everything again and ends with the filter pass of the current search text.
    void loadProduct();
    // The shown list of the grouped form, from the working list.
    void finalizeGrouping();
    // The search text and the group and tag filter applied to the working list; an empty text
    // rebuilds the shown list from the rows in memory.
    void filter(const QString &text);

    const QList<ProductPickerRow> &working() const { return m_rows; }
    // The row's info text: "موجودی: " or "کسری: " and the stock (when it may be seen), the sell
    // price and the buy price (when it may be shown), one line each.
    const QString &info(int index) const;
    ProductPickerRow &row(int index) { return m_rows[index]; }
    const ProductPickerRow &row(int index) const { return m_rows.at(index); }
    // Indices into the working list.
    const QList<int> &shown() const { return m_shown; }
    // The lines inside a header or an advanced product, ordered as the setting says.
    QList<int> children(int index) const;

    bool showStock() const { return m_showStock; }
    bool showBuyPrice() const { return m_showBuyPrice; }
    bool grouping() const { return m_grouping; }
    bool onlyAvailable() const { return m_onlyAvailable; }
    QString lastSearch() const { return m_lastSearch; }
    void setShowBuyPrice(bool on) { m_showBuyPrice = on; }
    void setGrouping(bool on) { m_grouping = on; }
    // Stores the choice and loads again.
    void setOnlyAvailable(bool on);

    // The selection list.
    const std::shared_ptr<QStringList> &selection() const { return m_selection; }
    bool isSelected(const QString &key) const { return !key.isEmpty() && m_held.contains(key); }
    // Appends a key not yet held; an empty key or one already there changes nothing.
    void add(const QString &key);
    void remove(const QString &key);
    void toggle(const QString &key);
    // A header's "همه": all its products and variants held.
    bool isCheckAll(int index) const;
    void setCheckAll(int index, bool on);
    // "انتخاب همه": empties the list, then, when ticked, takes every shown line.
    void setSelectAll(bool on);
    bool selectAll() const { return m_selectAll; }

    int loadMs() const { return m_loadMs; }

private:
    void orderRows(QList<int> &indices) const;
    void buildShown();
    bool passes(const ProductPickerRow &r) const;
    bool filtering() const;
    bool hasVisible(int index) const;
    // The simple products and variants that a header's "همه" covers.
    QList<int> keyRowsOf(int index) const;
    void indexRows();

    std::shared_ptr<QStringList> m_selection;
    QSet<QString> m_held; // the keys of the list, for the look-ups
    QList<ProductPickerRow> m_rows;
    QList<int> m_shown;
    QSet<int> m_shownSet;
    QString m_lastSearch;
    QString m_sort;
    QString m_currency;
    Formater::Style m_style;
    bool m_showStock = false;
    bool m_showBuyPrice = true;
    bool m_grouping = false;
    bool m_onlyAvailable = false;
    bool m_selectAll = false;
    int m_loadMs = 0;

    // Lines under their parents: variants by product id, the lines of a main group, of a
    // sub-group (by main and sub-group).
    QHash<qint64, QList<int>> m_variantsOf;
    QHash<qint64, int> m_productIndex;
    QHash<qint64, QList<int>> m_inMain;
    QHash<QPair<qint64, qint64>, QList<int>> m_inSub;
    QHash<qint64, QList<int>> m_keyRowsOfMain;
    QHash<QPair<qint64, qint64>, QList<int>> m_keyRowsOfSub;

    SearchEngin::Index m_index;
    bool m_indexReady = false;
};
