/*
 * Loads the products an order can be taken from, keeps their quantities within bounds and writes
 * the order back. load() fills m_products and ends in normalizeCounts(), which bounds the
 * quantities and rebuilds the totals; increase() and decrease() then adjust both in step.
 * Positions in m_products link the parts: visibleProducts() returns them and the step methods take
 * them, so they hold only until the next load(). The sorted order, the searched texts and the
 * visible list are caches, rebuilt on demand when the stale flags say so.
 */
#include "orders/OrderCatalog.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/IntroPassword.h"
#include "core/Test.h"
#include "db/DB.h"
#include "records/Catalog.h"
#include "records/Order.h"

#include <QSet>

#include <algorithm>

namespace {

// A value that does not convert becomes a default Decimal instead of stopping the totals.
Decimal orderCatalogExact(double value) { return Decimal::fromDouble(value).value_or(Decimal()); }

} // namespace

qint64 OrderCatalog::idFromProductReference(const QString &reference)
{
    if (!reference.contains(QLatin1String("product")))
        return 0;
    // remove() edits in place, hence the copy of the const reference: "product12" leaves "12",
    // read as 12. Callers drop results that are not above 0.
    return Test::tInt(QString(reference).remove(QStringLiteral("product")));
}

bool OrderCatalog::load(QString *error)
{
    m_products.clear();
    m_groupNames.clear();
    m_mainGroups.clear();
    m_subGroups.clear();
    m_storedLines.clear();
    // Both caches hold positions in m_products, so they would point at wrong or absent rows after
    // a reload. The search text and the filters are kept and apply to the new data.
    m_visibleStale = true;
    m_orderStale = true;

    QString priceColumn = QStringLiteral("sell_price");
    bool showOnlyAvailable = false;
    QSet<qint64> ids;
    if (m_source.catalogId >= 1) {
        const Catalog_i c = Catalog::getInstance(m_source.catalogId);
        m_orderUnavailable = c.ORDER_UNAVAILABLE_GOODS;
        m_unlimited = c.INVENTORY_UNLIMIT;
        showOnlyAvailable = c.SHOW_ONLY_AVAILABLE_GOODS;
        // The column name is joined into the SQL text below, since a name cannot be bound as a
        // parameter. It must stay one of the fixed literals set here.
        if (c.PRICE_ID == 1)
            priceColumn = QStringLiteral("sell_price2");
        for (const QString &item : Catalog::items(c.CONTENT))
            if (const qint64 id = idFromProductReference(item); id > 0)
                ids.insert(id);
    } else {
        m_orderUnavailable = true;
        m_unlimited = false;
        for (const QString &item : std::as_const(m_source.selectedProducts))
            if (const qint64 id = idFromProductReference(item); id > 0)
                ids.insert(id);
    }
    // An empty id set has two meanings: without a catalogue it stands for the whole table, while a
    // catalogue whose content yields no ids lists nothing.
    const bool everyProduct = m_source.catalogId < 1 && ids.isEmpty();

    // The quantities of the edited order, by product; a later line of a product wins. Only
    // whole-product lines count: a variant line names its product too.
    QHash<qint64, double> stored;
    if (m_source.orderId >= 1) {
        const Order_i order = Order::getInstance(m_source.orderId);
        // Blank content is an order without lines, not a decoding failure, so loading goes on.
        if (!order.CONTENT.trimmed().isEmpty()) {
            QString why;
            const std::optional<QList<ListStruct>> lines = ListStruct::decode(order.CONTENT, &why);
            if (!lines) {
                if (error)
                    *error = why;
                return false;
            }
            m_storedLines = *lines;
        }
        for (const ListStruct &l : std::as_const(m_storedLines))
            if (l.isProduct())
                stored.insert(l.product_id, l.count);
    }

    QHash<qint64, double> stock;
    {
        // Summed once into a hash, so that the product loop needs one lookup each. Inputs of 10
        // and 5 with an output of 4 give 11; rows with a nonzero sku_id are left out.
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT product_id, SUM(input) - SUM(output) AS inventory_value FROM inventory "
                           "WHERE sku_id = 0 OR sku_id IS NULL GROUP BY product_id"));
        while (st.step())
            stock.insert(st.int64(0), Test::tDouble(st.text(1)));
    }
    {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT product_category_id, name, type, parent FROM product_category WHERE remove = 0"));
        while (st.step()) {
            const qint64 id = st.int64(0);
            const QString name = st.text(1);
            // A skipped group has no entry in m_groupNames, so groupTitle() returns an empty text
            // for it and its products count as having no such group in titles and sorting.
            if (id == 0 || name.isEmpty())
                continue;
            m_groupNames.insert(id, name);
            const qint64 type = Test::tInt(st.text(2));
            // Main groups form one list, while sub-groups are filed under their parent's id, the
            // key subGroups() looks up. Other types keep only their name.
            if (type == 1)
                m_mainGroups.append({id, name});
            else if (type == 2)
                m_subGroups[Test::tInt(st.text(3))].append({id, name});
        }
    }
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT product_id, name, unit, unit_sub, invoice_info, zarib, tax, ") + priceColumn
        + QStringLiteral(", main_group, sub_group, product_code, bar_code FROM product "
                         "WHERE remove = 0 AND archive = 0 ORDER BY id DESC"));
    // The lines start from one line of the constructor's defaults (the default store read
    // once). They are written out as JSON only, so they go without the line editor's text
    // fields, which would cost four objects a product.
    ListStruct defaults;
    defaults.feeText.reset();
    defaults.countText.reset();
    defaults.offText.reset();
    defaults.infoText.reset();
    // 1024 is just a first allocation for the whole table, not a limit; the list grows past it.
    m_products.reserve(everyProduct ? 1024 : ids.size());
    while (st.step()) {
        const qint64 id = st.int64(0);
        if (!everyProduct && !ids.contains(id))
            continue;
        // A product without inventory rows counts as stock 0, so a catalogue showing only
        // available goods leaves it out.
        const double inventory = stock.value(id, 0);
        if (showOnlyAvailable && inventory <= 0)
            continue;
        CatalogProduct p{
            .line = defaults, .inventory = 0, .mainGroup = 0, .subGroup = 0, .productCode = {}, .barCode = {}};
        p.line.product_id = id;
        p.line.name = st.text(1);
        p.line.unit = st.text(2);
        p.line.sub_unit = st.text(3);
        p.line.invoice_info = st.text(4);
        p.line.haveSubProduct = Test::tDouble(st.text(5)) != 0;
        p.line.tax = Test::tDouble(st.text(6));
        p.line.selectedPriceColumName = priceColumn;
        p.line.setAmountText(ListStruct::FEE, st.text(7)); // every digit of a long price kept
        // The stored quantity goes in unbounded; normalizeCounts() below fits it to the present
        // stock once every product is in the list.
        p.line.count = stored.value(id, 0);
        p.inventory = inventory;
        p.mainGroup = Test::tInt(st.text(8));
        p.subGroup = Test::tInt(st.text(9));
        p.productCode = st.text(10);
        p.barCode = st.text(11);
        m_products.append(std::move(p));
    }
    normalizeCounts();
    return true;
}

// Fits every quantity to the rules: with a stock of 3, 5 becomes 3; with no stock, 5 stays if
// unavailable goods may be ordered and becomes 0 otherwise. Negative quantities are cleared even
// when the stock is unlimited, because that test comes first. The totals are rebuilt at the end,
// as any number of quantities may have changed.
void OrderCatalog::normalizeCounts()
{
    for (CatalogProduct &p : m_products) {
        double &count = p.line.count;
        if (count < 0)
            count = 0;
        if (m_unlimited)
            continue;
        if (p.inventory > 0) {
            if (count > p.inventory)
                count = p.inventory;
        } else if (!m_orderUnavailable) {
            count = 0;
        }
    }
    recountTotals();
}

// Compares the quantity before the step, so a stock of 2.5 still allows going from 2 to 3, and
// only the step after that is refused.
bool OrderCatalog::canIncrease(const CatalogProduct &p) const
{
    if (m_unlimited)
        return true;
    if (p.inventory > 0)
        return p.line.count < p.inventory;
    return m_orderUnavailable;
}

// The index is a position in products(), not a row of the visible list; a row must first be
// translated through visibleProducts().
bool OrderCatalog::increase(int index)
{
    if (index < 0 || index >= m_products.size() || !canIncrease(m_products.at(index)))
        return false;
    CatalogProduct &p = m_products[index];
    // The old share must leave the totals before the quantity changes, and the new one enter after
    // it. At a fee of 100, going from 2 to 3 takes off 200 and adds 300.
    addToTotals(p, -1);
    // Not cut at the stock: the next normalising brings 3 of a stock of 2.5 back to 2.5.
    p.line.count = Common::sum2(p.line.count, 1);
    addToTotals(p, 1);
    m_lastStep.insert(p.line.product_id, 1);
    return true;
}

bool OrderCatalog::decrease(int index)
{
    if (index < 0 || index >= m_products.size() || m_products.at(index).line.count <= 0)
        return false;
    CatalogProduct &p = m_products[index];
    addToTotals(p, -1);
    // The floor handles fractions: 0.5 less 1 becomes 0, not -0.5. The second addToTotals() then
    // adds nothing, so the product drops out of the totals.
    p.line.count = std::max(0.0, Common::sum2(p.line.count, -1));
    addToTotals(p, 1);
    m_lastStep.insert(p.line.product_id, -1);
    return true;
}

void OrderCatalog::recountTotals()
{
    m_totals = {};
    for (const CatalogProduct &p : std::as_const(m_products))
        addToTotals(p, 1);
}

// Adds or takes off one product's share; sign must be 1 or -1, as it also moves the product count.
void OrderCatalog::addToTotals(const CatalogProduct &p, int sign)
{
    // Skipping empty quantities in both directions keeps the product count right: a first step
    // from 0 to 1 removes nothing and then adds one product.
    if (p.line.count <= 0)
        return;
    const Decimal count = orderCatalogExact(p.line.count);
    // The fee comes from the exact amounts when the line keeps any, since a double could lose
    // digits of a long price.
    const Decimal amount =
        count * (p.line.longAmounts.isEmpty() ? orderCatalogExact(p.line.fee) : p.line.exact(ListStruct::FEE));
    m_totals.products += sign;
    if (sign > 0) {
        m_totals.count += count;
        m_totals.amount += amount;
    } else {
        m_totals.count -= count;
        m_totals.amount -= amount;
    }
}

void OrderCatalog::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    m_visibleStale = true;
}

void OrderCatalog::setOnlyAvailable(bool on)
{
    m_onlyAvailable = on;
    m_visibleStale = true;
}

// An empty optional switches that filter off. The two are tested independently, so a sub-group can
// be set without a main group.
void OrderCatalog::setGroupFilter(std::optional<qint64> mainGroup, std::optional<qint64> subGroup)
{
    m_main = mainGroup;
    m_sub = subGroup;
    m_visibleStale = true;
}

// Fills m_sorted with positions in m_products. The sort is stable, so products equal in group,
// sub-group and name keep the load order, highest id first.
void OrderCatalog::prepareOrder() const
{
    // The order and the searched texts depend on the loaded data alone: made once per load, so
    // that a keystroke or a filter is one pass over the products.
    m_sorted.resize(m_products.size());
    for (int i = 0; i < m_products.size(); ++i)
        m_sorted[i] = i;
    // Titles are looked up once per product rather than at each comparison. The keys stay in
    // product order, so the positions being sorted index them directly.
    struct Key
    {
        QString group, sub;
    };
    QList<Key> keys;
    keys.reserve(m_products.size());
    for (const CatalogProduct &p : m_products)
        keys.append({groupTitle(p.mainGroup), groupTitle(p.subGroup)});
    // The searched texts wait for the first search.
    m_haystack.clear();
    // Plain character-code order of group, sub-group and name; no group sorts first.
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [this, &keys](int a, int b) {
        const Key &x = keys.at(a), &y = keys.at(b);
        if (x.group != y.group)
            return x.group < y.group;
        if (x.sub != y.sub)
            return x.sub < y.sub;
        return m_products.at(a).line.name < m_products.at(b).line.name;
    });
    m_orderStale = false;
}

// Returns a reference to the cached list, whose content changes when a later call recomputes it.
// Quantity steps do not mark it stale, because no filter or sort key depends on the quantity.
const QList<int> &OrderCatalog::visibleProducts() const
{
    if (!m_visibleStale)
        return m_visible;
    if (m_orderStale)
        prepareOrder();
    m_visibleStale = false;
    m_visible.clear();
    const QString query = m_search.trimmed().toLower();
    // The size tells whether the texts exist. This relies on prepareOrder() emptying them after a
    // load, since a reload with an equal number of products would otherwise keep the old texts.
    if (!query.isEmpty() && m_haystack.size() != m_products.size()) {
        m_haystack.clear();
        m_haystack.reserve(m_products.size());
        for (const CatalogProduct &p : std::as_const(m_products))
            m_haystack.append((p.line.name + u' ' + p.productCode + u' ' + p.barCode).toLower());
    }
    for (int i : std::as_const(m_sorted)) {
        const CatalogProduct &p = m_products.at(i);
        if (m_main && *m_main != p.mainGroup)
            continue;
        if (m_sub && *m_sub != p.subGroup)
            continue;
        if (m_onlyAvailable && p.inventory <= 0)
            continue;
        // The texts are joined by spaces, so a query can run from the end of the name into the
        // product code.
        if (!query.isEmpty() && !m_haystack.at(i).contains(query))
            continue;
        m_visible.append(i);
    }
    return m_visible;
}

QString OrderCatalog::productGroupTitle(const CatalogProduct &p) const
{
    const QString main = groupTitle(p.mainGroup);
    const QString sub = groupTitle(p.subGroup);
    if (!main.isEmpty() && !sub.isEmpty())
        return main + QStringLiteral(" / ") + sub;
    if (!main.isEmpty())
        return main;
    if (!sub.isEmpty())
        return sub;
    return QStringLiteral("سایر کالاها");
}

// Counts the loaded products whatever the search and filters hide, so the result does not change
// while the user types.
int OrderCatalog::mainGroupProductCount(qint64 mainGroup) const
{
    return int(std::count_if(m_products.begin(), m_products.end(),
                             [mainGroup](const CatalogProduct &p) { return p.mainGroup == mainGroup; }));
}

int OrderCatalog::subGroupProductCount(qint64 mainGroup, qint64 subGroup) const
{
    return int(std::count_if(m_products.begin(), m_products.end(), [&](const CatalogProduct &p) {
        return p.mainGroup == mainGroup && p.subGroup == subGroup;
    }));
}

OrderCatalog::SaveResult OrderCatalog::save()
{
    normalizeCounts();
    QList<ListStruct> lines;
    QSet<qint64> listed;
    for (const CatalogProduct &p : std::as_const(m_products)) {
        // Products with quantity 0 are recorded too. That is how a product taken down to 0 leaves
        // an edited order: its stored line is recognised below and not carried over.
        listed.insert(p.line.product_id);
        if (p.line.count > 0)
            lines.append(p.line);
    }
    // Tested before the stored lines are added, so those alone never count as an order to write.
    if (lines.isEmpty())
        return SaveResult::Empty;
    // The stored lines this screen does not show stay in the order as they were.
    for (const ListStruct &l : std::as_const(m_storedLines))
        if (!(l.isProduct() && listed.contains(l.product_id)))
            lines.append(l);
    KeyValues values{{Order::CONTENT, ListStruct::encode(lines)},
                     {Order::TITLE, m_source.title},
                     {Order::PERSON_ID, QString::number(m_source.buyerId)},
                     {Order::DATE_TIME, m_source.dateTime},
                     {Order::INFO, m_source.info}};
    Transaction unit;
    if (m_source.orderId < 1) {
        const qint64 id = DB::generateRandomNumber(Order::TABLE);
        values.append({Order::ID, id});
        DB::insert(Order::TABLE, values, true);
        unit.commit();
        // Set only after the commit; from then on a further save() updates this row instead of
        // inserting a second order.
        m_source.orderId = id;
    } else {
        DB::update(Order::TABLE, values, {{Order::ID, m_source.orderId}}, true);
        unit.commit();
    }
    return SaveResult::Saved;
}

bool OrderCatalog::leavesThroughPassword(bool lockPage) { return lockPage && !IntroPassword::current().isEmpty(); }

QString OrderCatalog::pictureFile(qint64 productId)
{
    return G::imgDir() + QStringLiteral("product_") + QString::number(productId) + QStringLiteral(".jpg");
}
