/*
 * Builds the product picker's lines for the signed-in user and turns ticks into changes of a
 * shared key list. loadProduct fills m_rows with products, variants and, when grouping, headers;
 * indexRows then records which row lies under which, and filter picks the ones to show. From there
 * on rows are known by their position in m_rows, so the maps, m_shown and the search index hold
 * good only until the next load. The constructor reads settings but no rows, so loadProduct has to
 * run first, and again after setGrouping or setShowBuyPrice. The selection lives both as the
 * ordered list and as the set m_held, which change together.
 */
#include "product/ProductPicker.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/FarsiUtils.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "product/Product.h"
#include "product/ProductCategory.h"
#include "product/SKU.h"
#include "records/Inventory.h"
#include "records/ProductHelper.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

// ProductPriceChange::readRows takes keys of this same form apart, so a new prefix or number
// format has to be brought in there too. The empty key of a header is what add and isSelected turn
// away, which keeps headers out of the selection.
QString ProductPickerRow::key() const
{
    switch (kind) {
    case PickerRowKind::SimpleProduct:
    case PickerRowKind::AdvancedProduct:
        return QStringLiteral("product") + QString::number(productId);
    case PickerRowKind::Variant:
        return QStringLiteral("sku") + QString::number(skuId);
    default:
        return {};
    }
}

bool ProductPicker::filterSet()
{
    // Any one of the three is enough; a group id of 0 or below means that no group is chosen.
    return selected_main_group > 0 || selected_sub_group > 0 || !selected_tags.isEmpty();
}

QString ProductPicker::_onlyAvailableProductsKey()
{
    // The user name is part of the key, so users who share a computer each keep their own choice.
    return QStringLiteral("activity_select_product_only_available_") + Login::getLoginUserName();
}

ProductPicker::ProductPicker(std::shared_ptr<QStringList> selection)
    : m_selection(selection ? std::move(selection) : std::make_shared<QStringList>())
{
    // The set is filled once from the list handed in and a repeated key collapses in it. While the
    // picker is in use, keys have to be changed through its methods, or look-ups in m_held no
    // longer match the list.
    m_held = QSet<QString>(m_selection->cbegin(), m_selection->cend());
    // Read before m_onlyAvailable below, which may be on only for a user who may see stock.
    m_showStock = Access::getValue(QStringLiteral("view_inventory")) != 0;
    m_grouping = Settings::getBoolean(groupKey, false);
    m_showBuyPrice = Settings::getBoolean(buyPriceKey, true);
    m_onlyAvailable =
        m_showStock && MyPreferences::getString(_onlyAvailableProductsKey(), QStringLiteral("0")) == QLatin1String("1");
}

namespace {

// Numbers of the rows, read from the stored bytes: most are plain figures.
qint64 intAt(const SqlStatement &st, int column)
{
    // A column may hold a number or its text, as SQLite types each value and not the column; a
    // stored integer skips the parsing.
    return st.columnType(column) == 1 /*SQLITE_INTEGER*/ ? st.int64(column) : Test::tIntUtf8(st.utf8(column));
}

double numberAt(const SqlStatement &st, int column)
{
    const int type = st.columnType(column);
    return type == 1 || type == 2 /*SQLITE_FLOAT*/ ? st.real(column) : Test::tDoubleUtf8(st.utf8(column));
}

// A stored text a double cannot hold whole; stored numbers (not texts) fit a double.
QString longAt(const SqlStatement &st, int column)
{
    // An empty result means that the double read beside it is enough, so numeric columns give
    // none.
    return st.columnType(column) == 3 /*SQLITE_TEXT*/ ? Test::longAmountTextUtf8(st.utf8(column)) : QString();
}

QString priceLine(const QString &label, double price, const QString &longText, bool bold, const QString &currency,
                  const Formater::Style &style)
{
    const QString n = Formater::format(price, longText, style);
    return QStringLiteral("\n") + label + (bold ? Test::bold(n) : n) + u' ' + currency;
}

} // namespace

// The steps build on each other: products, then their variants, then the stock filter, then
// headers for the groups still in use, and last the maps and the shown list.
void ProductPicker::loadProduct()
{
    QElapsedTimer clock;
    clock.start();
    m_rows.clear();
    m_shown.clear();
    m_shownSet.clear();
    // Search hits are positions in m_rows, so an index over the old rows would point at the wrong
    // ones. The new one is built by the first search and not here.
    m_indexReady = false;
    m_index = SearchEngin::Index();

    // Currency and number style are kept for info, which writes its texts long after the load; a
    // change of either shows after the next load.
    m_currency = G::currency();
    m_style = Formater::currentStyle();
    const QString me = Login::getLoginUserName();
    const int viewRight = Access::getValue(QStringLiteral("view_product"));
    const int stockRight = Access::getValue(QStringLiteral("view_inventory"));
    const int buyRight = Access::getValue(QStringLiteral("view_buy_price"));
    // The rights are read again on each load, so a right withdrawn since the constructor ran takes
    // effect here. Without the stock right each stock stays 0, and "only available" would empty
    // the list; hence it is switched off.
    m_showStock = stockRight != 0;
    if (!m_showStock)
        m_onlyAvailable = false;
    m_sort = Settings::getString(sortKey, QStringLiteral("inventory"));

    // Products' and variants' stock in one read of the cache.
    QHash<qint64, Inventory::Stock> stock;
    QHash<qint64, double> skuStock;
    // Variants' stock comes back through the second argument, keyed by sku id, and spares a query
    // for each variant.
    if (m_showStock)
        stock = Inventory::productStocks(0, &skuStock);

    // Whether the buy price of a product (and of its variants) may be shown, by product id.
    QHash<qint64, bool> buyVisible;
    QHash<qint64, int> productRow;
    // Without the view right no query is made and the list stays empty.
    if (viewRight > 0) {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT product_id, name, main_group, sub_group, unit, unit_sub, zarib, product_code, bar_code, tags, "
            "insert_by_user, is_advanced_product, sell_price, buy_price FROM product "
            "WHERE remove = 0 AND archive = 0 ORDER BY id"));
        while (st.step()) {
            const QString inserter = st.text(10);
            const bool own = inserter == me;
            // Level 1 of the view right covers only the products the user entered; higher levels
            // cover the others too. Stock and buy price below use 1 for own products and 2 for
            // all.
            if (viewRight == 1 && !own)
                continue;
            ProductPickerRow r;
            r.productId = intAt(st, 0);
            r.name = st.text(1);
            r.mainGroup = r.filterMainGroup = intAt(st, 2);
            r.subGroup = r.filterSubGroup = intAt(st, 3);
            r.unit = st.text(4);
            const QString unitSub = st.text(5);
            r.zarib = numberAt(st, 6);
            r.searchText = st.text(7) + u' ' + st.text(8);
            // The raw bytes are tested first, so that rows without tags cost neither a text nor a
            // list.
            if (!st.utf8(9).isEmpty())
                r.tags = Product::idList(st.text(9));
            r.stockVisible = stockRight == 2 || (stockRight == 1 && own);
            r.advanced = intAt(st, 11) == 1;
            r.kind = r.advanced ? PickerRowKind::AdvancedProduct : PickerRowKind::SimpleProduct;
            const bool buy = buyRight == 2 || (buyRight == 1 && own);
            buyVisible.insert(r.productId, buy);
            // A stock the user may not see stays 0. Such a product sorts as if it had none and
            // drops out under "only available".
            if (m_showStock && r.stockVisible) {
                const Inventory::Stock s = stock.value(r.productId);
                r.mainQty = s.main;
                r.subQty = s.sub;
                // Sub-units become a fraction of the main unit: main 3, sub 6 and zarib 12 give 3
                // and 6 / 12 = 0.5, so 3.5. A zarib of 0 means no sub-unit and must not reach the
                // division.
                r.stock = r.advanced || r.zarib == 0 ? s.main : Common::sum2(s.main, s.sub / r.zarib);
                r.stockLine = true;
            }
            r.unitSub = unitSub;
            r.sellPrice = numberAt(st, 12);
            r.buyPrice = numberAt(st, 13);
            r.sellText = longAt(st, 12);
            r.buyText = longAt(st, 13);
            // The setting is taken in here, at load time, so infoLines and info agree on the
            // number of lines until the next load.
            r.buyLine = m_showBuyPrice && buy;
            // Positions stay right while rows are only appended; the removal and sorting further
            // down would break them, so productRow is used before those.
            productRow.insert(r.productId, int(m_rows.size()));
            m_rows.append(std::move(r));
        }
    }

    // The live variants of every listed advanced product, in product order.
    bool anyAdvanced = false;
    for (const ProductPickerRow &r : std::as_const(m_rows))
        anyAdvanced = anyAdvanced || r.advanced;
    // The sku table is not read at all when no listed product has variants.
    if (anyAdvanced) {
        QHash<qint64, QList<ProductPickerRow>> variants;
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT sku_id, product_id, name, sell_price, buy_price FROM sku WHERE remove = 0 AND archive = 0 "
            "ORDER BY product_id, id"));
        while (st.step()) {
            const qint64 pid = intAt(st, 1);
            const auto at = productRow.constFind(pid);
            // A variant is dropped when its product was not listed above (removed, archived or not
            // for this user) or is not an advanced one.
            if (at == productRow.constEnd() || !m_rows.at(*at).advanced)
                continue;
            // The reference stays valid because new variants go into a separate hash; appending to
            // m_rows inside this loop could move the rows.
            const ProductPickerRow &p = m_rows.at(*at);
            ProductPickerRow v;
            v.kind = PickerRowKind::Variant;
            v.skuId = intAt(st, 0);
            v.productId = pid;
            // Groups, unit, zarib and the right to see stock come from the product. The filter
            // groups and tags are not copied: passes refuses variants, and keyRowsOf asks their
            // product instead.
            v.mainGroup = p.mainGroup;
            v.subGroup = p.subGroup;
            v.name = st.text(2);
            v.unit = p.unit;
            v.zarib = p.zarib;
            v.stockVisible = p.stockVisible;
            if (m_showStock && v.stockVisible) {
                v.stock = skuStock.value(v.skuId);
                v.stockLine = true;
            }
            v.sellPrice = numberAt(st, 3);
            v.buyPrice = numberAt(st, 4);
            v.sellText = longAt(st, 3);
            v.buyText = longAt(st, 4);
            v.buyLine = buyVisible.value(pid);
            variants[pid].append(std::move(v));
        }
        // The count is taken before the appends, so the loop visits products only. The variants
        // end up behind all products, in the order of their products.
        const qsizetype products = m_rows.size();
        for (qsizetype i = 0; i < products; ++i) {
            if (m_rows.at(i).advanced)
                m_rows.append(variants.take(m_rows.at(i).productId));
        }
    }

    // This runs before the headers are made, so a group whose products have all gone gets no
    // header.
    if (m_onlyAvailable && m_showStock) {
        // An advanced product stays if at least one variant has stock above 0. The set is gathered
        // first, since the removal below also takes out variants.
        QSet<qint64> inStock;
        for (const ProductPickerRow &r : std::as_const(m_rows)) {
            if (r.kind == PickerRowKind::Variant && r.stock > 0)
                inStock.insert(r.productId);
        }
        m_rows.removeIf([&](const ProductPickerRow &r) {
            switch (r.kind) {
            case PickerRowKind::AdvancedProduct:
                return !inStock.contains(r.productId);
            default:
                return r.stock <= 0;
            }
        });
    }

    if (m_grouping) {
        QHash<qint64, QString> names;
        {
            SqlStatement st =
                DB::db().prepare(QStringLiteral("SELECT product_category_id, name FROM product_category"));
            while (st.step())
                names.insert(Test::tInt(st.text(0)), st.text(1));
        }
        // One set serves main groups and sub-groups, as both ids come from product_category. A
        // first product with main 2 and sub 5 adds headers for 5 and then 2; the next one with sub
        // 5 is skipped, and one with main 2 and no sub-group adds nothing.
        QSet<qint64> headed;
        const qsizetype count = m_rows.size();
        for (qsizetype i = 0; i < count; ++i) {
            // The ids are copied because the appends below may move the rows.
            const qint64 main = m_rows.at(i).mainGroup, sub = m_rows.at(i).subGroup;
            if (main == 0 || headed.contains(sub))
                continue;
            if (sub > 0) {
                ProductPickerRow h;
                h.kind = PickerRowKind::SubGroup;
                h.mainGroup = main;
                h.subGroup = sub;
                // A group missing from product_category gets a header with an empty name.
                h.name = names.value(sub);
                m_rows.append(h);
                headed.insert(sub);
            }
            if (!headed.contains(main)) {
                ProductPickerRow h;
                h.kind = PickerRowKind::MainGroup;
                h.mainGroup = main;
                h.name = names.value(main);
                m_rows.append(h);
                headed.insert(main);
            }
        }
        // Rows of one group keep their load order.
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const ProductPickerRow &a, const ProductPickerRow &b) {
            return a.mainGroup < b.mainGroup;
        });
    }
    // The maps store positions, so this comes after the last append, removal and sort, and before
    // filter, which reads them through hasVisible.
    indexRows();
    // The search text and the group and tag filter still apply after a reload.
    filter(m_lastSearch);
    m_loadMs = int(clock.elapsed());
    qDebug() << "product picker loaded" << m_rows.size() << "rows in" << m_loadMs << "ms";
}

// The text is written into mutable fields on the first call and handed back from there later. The
// returned reference points into m_rows and ends with the next load.
const QString &ProductPicker::info(int index) const
{
    const ProductPickerRow &r = m_rows.at(index);
    if (r.infoReady)
        return r.info;
    r.infoReady = true;
    if (r.isHeader())
        return r.info;
    const bool product = r.kind != PickerRowKind::Variant;
    if (r.stockLine) {
        // The word carries the sign: a negative stock is announced as a shortage, so a variant's
        // amount is written without its minus.
        r.info = r.stock >= 0 ? QStringLiteral("موجودی: ") : QStringLiteral("کسری: ");
        // A product's stock in whole units and sub-units, signed; a variant's as its amount.
        r.info += product ? ProductHelper::getproductInventoryAsString(r.unit, r.unitSub, r.mainQty, r.subQty, r.zarib,
                                                                       true, m_style)
                          : QString(Test::bold(Formater::format(std::abs(r.stock), m_style)) + u' ' + r.unit);
    }
    r.info += priceLine(QStringLiteral("قیمت فروش: "), r.sellPrice, r.sellText, product, m_currency, m_style);
    if (r.buyLine)
        r.info += priceLine(QStringLiteral("قیمت خرید: "), r.buyPrice, r.buyText, product, m_currency, m_style);
    return r.info;
}

// m_inMain and m_inSub say what a header opens to, while the m_keyRows maps say what its "همه"
// tick covers. Both are filled in ascending position, an order orderRows relies on.
void ProductPicker::indexRows()
{
    m_variantsOf.clear();
    m_inMain.clear();
    m_inSub.clear();
    m_keyRowsOfMain.clear();
    m_keyRowsOfSub.clear();
    m_productIndex.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        const ProductPickerRow &r = m_rows.at(i);
        switch (r.kind) {
        case PickerRowKind::Variant:
            m_variantsOf[r.productId].append(i);
            break;
        case PickerRowKind::SubGroup:
            m_inMain[r.mainGroup].append(i);
            break;
        case PickerRowKind::SimpleProduct:
        case PickerRowKind::AdvancedProduct:
            m_productIndex.insert(r.productId, i);
            // Only a product without a sub-group stands directly under its main group; the others
            // are reached through their sub-group's header.
            if (r.subGroup <= 0)
                m_inMain[r.mainGroup].append(i);
            m_inSub[{r.mainGroup, r.subGroup}].append(i);
            break;
        default:
            break;
        }
        // An advanced product is left out, as its variants stand for it in the tick of a header.
        if (r.kind == PickerRowKind::SimpleProduct || r.kind == PickerRowKind::Variant) {
            m_keyRowsOfMain[r.mainGroup].append(i);
            // The main part of the key is a fixed 0, so rows are found by sub-group alone;
            // keyRowsOf has to ask with the same 0.
            m_keyRowsOfSub[{0, r.subGroup}].append(i);
        }
    }
}

// The top level is the main headers plus products without a main group; sub-groups and variants
// come through children. The descending sort puts groupless products last: main groups 2, 0 and 5
// are shown as 5, 2, 0.
void ProductPicker::finalizeGrouping()
{
    m_shown.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        const ProductPickerRow &r = m_rows.at(i);
        if (r.kind == PickerRowKind::MainGroup
            || (r.mainGroup < 1 && r.kind != PickerRowKind::SubGroup && r.kind != PickerRowKind::Variant))
            m_shown.append(i);
    }
    std::stable_sort(m_shown.begin(), m_shown.end(),
                     [this](int a, int b) { return m_rows.at(a).mainGroup > m_rows.at(b).mainGroup; });
}

void ProductPicker::buildShown()
{
    // The headers this form needs are made in loadProduct, so after a change of m_grouping the
    // rows have to be loaded again before this runs.
    if (m_grouping) {
        finalizeGrouping();
        return;
    }
    m_shown.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).kind != PickerRowKind::Variant)
            m_shown.append(i);
    }
    orderRows(m_shown);
}

void ProductPicker::orderRows(QList<int> &indices) const
{
    if (m_sort == QLatin1String("newest")) {
        // Reversing gives the newest first only because the positions arrive ascending and rows
        // are loaded by ascending id. A list already sorted otherwise must not be passed in.
        std::reverse(indices.begin(), indices.end());
    } else if (m_sort.isEmpty() || m_sort == QLatin1String("inventory")) {
        std::stable_sort(indices.begin(), indices.end(),
                         [this](int a, int b) { return m_rows.at(a).stock > m_rows.at(b).stock; });
    } else {
        // Any other value of the setting sorts by name.
        std::stable_sort(indices.begin(), indices.end(), [this](int a, int b) {
            return FarsiUtils::comparePersianSmart(m_rows.at(a).name, m_rows.at(b).name) < 0;
        });
    }
}

// A search text puts the group and tag filter out of force, for the shown list as well as for
// children and ticks.
bool ProductPicker::filtering() const { return m_lastSearch.trimmed().isEmpty() && filterSet(); }

bool ProductPicker::passes(const ProductPickerRow &r) const
{
    if (!r.isProduct())
        return false;
    if (selected_main_group > 0 && r.filterMainGroup != selected_main_group)
        return false;
    if (selected_sub_group > 0 && r.filterSubGroup != selected_sub_group)
        return false;
    // One shared tag is enough: with tags 3 and 7 chosen, a product tagged only 7 passes.
    if (!selected_tags.isEmpty()
        && std::none_of(r.tags.cbegin(), r.tags.cend(), [](qint64 t) { return selected_tags.contains(t); }))
        return false;
    return true;
}

// Expects a header. A main group looks into its sub-groups by calling itself, and that ends one
// level down because m_inSub holds products only.
bool ProductPicker::hasVisible(int index) const
{
    const ProductPickerRow &h = m_rows.at(index);
    const QList<int> inside =
        h.kind == PickerRowKind::MainGroup ? m_inMain.value(h.mainGroup) : m_inSub.value({h.mainGroup, h.subGroup});
    return std::any_of(inside.cbegin(), inside.cend(), [this](int i) {
        const ProductPickerRow &r = m_rows.at(i);
        return r.kind == PickerRowKind::SubGroup ? hasVisible(i) : passes(r);
    });
}

void ProductPicker::filter(const QString &text)
{
    m_lastSearch = text;
    m_shown.clear();
    // Scores of an earlier search are cleared, so rows it found do not keep them.
    for (ProductPickerRow &r : m_rows)
        r.searchScore = 0;
    if (text.trimmed().isEmpty()) {
        buildShown();
        if (filterSet()) {
            m_shown.removeIf([this](int i) {
                const ProductPickerRow &r = m_rows.at(i);
                return r.isHeader() ? !hasVisible(i) : !passes(r);
            });
        }
    } else {
        if (!m_indexReady) {
            QList<SearchEngin::Item> items;
            items.reserve(m_rows.size());
            // Every row becomes an item, headers and variants included, so that an item's number
            // equals the row's position and a hit's index can be used directly.
            for (const ProductPickerRow &r : std::as_const(m_rows))
                items.append(SearchEngin::prepareItem(r.searchText, r.name));
            m_index.setItems(std::move(items));
            m_indexReady = true;
        }
        const QList<SearchEngin::Hit> hits = m_index.search(text);
        m_shown.reserve(hits.size());
        for (const SearchEngin::Hit &h : hits) {
            m_rows[h.index].searchScore = h.score;
            m_shown.append(h.index);
        }
        // The sort is stable, so hits of equal score stay in the order the search returned.
        std::stable_sort(m_shown.begin(), m_shown.end(),
                         [this](int a, int b) { return m_rows.at(a).searchScore > m_rows.at(b).searchScore; });
    }
    // Kept in step with m_shown for children, which asks it about single rows.
    m_shownSet = QSet<int>(m_shown.cbegin(), m_shown.cend());
}

QList<int> ProductPicker::children(int index) const
{
    const ProductPickerRow &r = m_rows.at(index);
    QList<int> out;
    switch (r.kind) {
    case PickerRowKind::AdvancedProduct:
        // Variants are not filtered: a product that passed opens to all its loaded variants.
        out = m_variantsOf.value(r.productId);
        break;
    case PickerRowKind::MainGroup:
        for (int i : m_inMain.value(r.mainGroup)) {
            // A search may put a sub-group or product on the top level beside its main group; it
            // is then not listed a second time inside.
            if (m_shownSet.contains(i))
                continue;
            const ProductPickerRow &c = m_rows.at(i);
            if (filtering() && !(c.kind == PickerRowKind::SubGroup ? hasVisible(i) : passes(c)))
                continue;
            out.append(i);
        }
        break;
    case PickerRowKind::SubGroup:
        for (int i : m_inSub.value({r.mainGroup, r.subGroup})) {
            if (!filtering() || passes(m_rows.at(i)))
                out.append(i);
        }
        break;
    default:
        return {};
    }
    orderRows(out);
    return out;
}

// The choice is stored even without the stock right, but takes effect only with it. A reload is
// needed because rows without stock are missing from m_rows, not merely hidden.
void ProductPicker::setOnlyAvailable(bool on)
{
    MyPreferences::setString(_onlyAvailableProductsKey(), on ? QStringLiteral("1") : QStringLiteral("0"));
    m_onlyAvailable = on && m_showStock;
    loadProduct();
}

void ProductPicker::add(const QString &key)
{
    if (!key.isEmpty() && !m_held.contains(key)) {
        m_selection->append(key);
        m_held.insert(key);
    }
}

void ProductPicker::remove(const QString &key)
{
    if (!m_held.contains(key))
        return;
    // The m_held test above means the key is in the list, so indexOf finds it. Only the first
    // occurrence goes.
    m_selection->removeAt(m_selection->indexOf(key));
    // A list handed in may hold a key twice; the set follows the list.
    if (!m_selection->contains(key))
        m_held.remove(key);
}

void ProductPicker::toggle(const QString &key)
{
    if (m_held.contains(key))
        remove(key);
    else
        add(key);
}

QList<int> ProductPicker::keyRowsOf(int index) const
{
    const ProductPickerRow &h = m_rows.at(index);
    QList<int> rows;
    if (h.kind == PickerRowKind::MainGroup)
        rows = m_keyRowsOfMain.value(h.mainGroup);
    else if (h.kind == PickerRowKind::SubGroup)
        rows = m_keyRowsOfSub.value({0, h.subGroup});
    // Under the group and tag filter a header holds only the products that pass it.
    if (filtering()) {
        // A variant has no filter groups or tags of its own, so its product is looked up and
        // tested; without a product row it is left out.
        rows.removeIf([this](int i) {
            const ProductPickerRow &r = m_rows.at(i);
            if (r.kind != PickerRowKind::Variant)
                return !passes(r);
            const int p = m_productIndex.value(r.productId, -1);
            return p < 0 || !passes(m_rows.at(p));
        });
    }
    return rows;
}

bool ProductPicker::isCheckAll(int index) const
{
    if (!m_rows.at(index).isHeader())
        return false;
    const QList<int> rows = keyRowsOf(index);
    // all_of is true for an empty list, so a header with nothing under it would look ticked
    // without the first test.
    return !rows.isEmpty()
           && std::all_of(rows.cbegin(), rows.cend(), [this](int i) { return m_held.contains(m_rows.at(i).key()); });
}

void ProductPicker::setCheckAll(int index, bool on)
{
    // keyRowsOf returns its own list, and rows outside the group and tag filter are neither added
    // nor removed.
    for (int i : keyRowsOf(index)) {
        if (on)
            add(m_rows.at(i).key());
        else
            remove(m_rows.at(i).key());
    }
}

void ProductPicker::setSelectAll(bool on)
{
    m_selectAll = on;
    // The caller's list is emptied in place, including keys of rows that are not shown now.
    m_selection->clear();
    m_held.clear();
    if (!on)
        return;
    for (int i : std::as_const(m_shown)) {
        const ProductPickerRow &r = m_rows.at(i);
        if (r.isHeader()) {
            setCheckAll(i, true);
            continue;
        }
        // An advanced product's own key is taken here along with its variants' keys, while a
        // header's tick adds only the variants'. A row met twice, on its own and under a shown
        // header, is harmless since add ignores a held key.
        add(r.key());
        if (r.kind == PickerRowKind::AdvancedProduct) {
            for (int v : m_variantsOf.value(r.productId))
                add(m_rows.at(v).key());
        }
    }
}
