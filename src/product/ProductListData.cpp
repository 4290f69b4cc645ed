/*
 * Builds the list of the products tab and the texts of its items. A load reads the rows the user's
 * rights allow into a full list, together with stock, variant texts, price ranges and category
 * names, sorts it and then runs the filter with the last search. Filtering derives the shown list
 * from the full one in a fixed order: groups and tags, search, store, availability, pins. The
 * filter choices are static and so shared by every instance, while sort, pins and display settings
 * are preferences whose keys start with the user's name.
 */
#include "product/ProductListData.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/FarsiUtils.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Hook.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/SearchEngin.h"
#include "records/Inventory.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <cmath>

bool ProductListFilters::any()
{
    return selected_store > 0 || selected_main_group > 0 || selected_sub_group > 0 || only_available
           || !selected_tags.isEmpty();
}

namespace {
// Tests begin each case with the products tab unfiltered, as the program starts.
const bool g_filtersReset = (Hooks::onReset([] { ProductListFilters::clear(); }), true);
} // namespace

// Only the choices are reset; a list already built stays as it is until its filter runs again.
void ProductListFilters::clear()
{
    selected_main_group = 0;
    selected_sub_group = 0;
    selected_tags.clear();
    selected_store = 0;
    only_available = false;
}

namespace {

QString user() { return Login::getLoginUserName(); }

// The earliest unfinished expiry of each product in this fiscal year: YYYYMMDD and its label.
QHash<qint64, QPair<qint64, QString>> earliestExpiries()
{
    QHash<qint64, QPair<qint64, QString>> out;
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT product_id, expiry_date, expiry_date_type FROM in_out WHERE remove = 0 AND is_finish != 1 "
        "AND expiry_date IS NOT NULL AND expiry_date != '' AND year = ? ORDER BY id"));
    st.bind(1, G::year());
    while (st.step()) {
        const qint64 id = Test::tInt(st.text(0));
        const QString entered = st.text(1);
        const bool gregorian = Test::tInt(st.text(2)) == 1;
        // Gregorian entries are converted first, so that both kinds compare as Jalali day numbers.
        const QString jalali = gregorian ? MyDate::convertToShamsi(entered) : entered;
        const qint64 n = MyDate::convertOnlyDateToLongDate(jalali);
        auto it = out.find(id);
        // The earlier day wins and a tie keeps the row read first: 14040510 gives way to 14040302,
        // and a second 14040302 changes nothing.
        if (it != out.end() && n >= it->first)
            continue;
        QString label = QStringLiteral("تاریخ انقضا: ") + QStringLiteral(" : ") + jalali;
        if (gregorian)
            label += QStringLiteral(" (") + Test::small(entered) + u')';
        out.insert(id, {n, label});
    }
    return out;
}

} // namespace

ProductListData::ProductListData()
    : m_viewRight(Access::getValue(QStringLiteral("view_product"))),
      m_stockRight(Access::getValue(QStringLiteral("view_inventory"))), m_pinned(readPinnedProductIds())
{ }

// With main 3, sub 6 and zarib 12 the total is 3.5. A NaN zarib is let through on purpose of the
// division, so the total is NaN too and callers can tell it from an empty stock.
double ProductListData::totalStock(double main, double sub, double zarib)
{
    if (zarib > 0 || std::isnan(zarib))
        return Common::sum2(main, sub / zarib);
    return main;
}

// Right 2 shows the stock of every product, right 1 only that of products the user entered, and
// other values none.
bool ProductListData::maySeeStock(const Product_i &p) const
{
    return m_stockRight == 2 || (m_stockRight == 1 && p.INSERT_BY_USER == user());
}

namespace {

// One line that changes with every change of the stock cache's figures.
QString stockFingerprint()
{
    // TOTAL gives 0.0 on an empty table where SUM would give NULL, and an aggregate without GROUP
    // BY still returns one row, so there is a line to compare even without stock.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT COUNT(*), TOTAL(input), TOTAL(output), TOTAL(sub_input), TOTAL(sub_output) FROM inventory"));
    st.step();
    return st.text(0) + u'|' + st.text(1) + u'|' + st.text(2) + u'|' + st.text(3) + u'|' + st.text(4);
}

} // namespace

// Without the view right loadData returns before it stores a fingerprint, so the comparison alone
// would keep reporting a change.
bool ProductListData::stockChanged() const { return m_viewRight != 0 && stockFingerprint() != m_stockSeen; }

void ProductListData::loadData()
{
    if (m_viewRight == 0)
        return;
    // Taken before the stock is read: a change that lands during the load then shows up as a
    // difference later instead of being missed.
    m_stockSeen = stockFingerprint();
    QElapsedTimer clock;
    clock.start();
    m_full.clear();
    // The search index refers to products by their position in m_full, so it is worthless once
    // that list is rebuilt.
    m_searchReady = false;
    m_shown.clear();
    Inventory::mustUpdate();
    const QHash<qint64, Inventory::Stock> stock = Inventory::productStocks();
    m_order = getLastSort();

    // The variants' barcodes, and names and codes (searched with the product's own texts), of
    // every advanced product, in one statement.
    QHash<qint64, QPair<QString, QString>> variants;
    m_ranges.clear();
    {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT product_id, bar_code, name, buy_price, sell_price, sell_price2, sku_code FROM sku WHERE remove = 0 "
            "ORDER BY id"));
        while (st.step()) {
            const qint64 pid = Test::tInt(st.text(0));
            auto &v = variants[pid];
            // The leading blank keeps neighbouring codes apart: "111" and "222" become " 111 222",
            // not one long number.
            v.first += u' ' + st.text(1);
            v.second += u' ' + st.text(2) + u' ' + st.text(6);
            PriceRange &r = m_ranges[pid];
            for (int i = 0; i < 3; ++i) {
                const QString text = st.text(3 + i);
                const double x = Test::tDouble(text);
                const QString longText = Test::longAmountText(text);
                // A minimum of 0 means none found yet, and prices of 0 or less are passed over: 0,
                // 120 and 90 give 90 to 120. The texts travel with the numbers because a double
                // cannot hold every stored amount whole.
                if (x > 0 && (r.min[i] == 0 || LongAmounts::less(x, longText, r.min[i], r.minText[i]))) {
                    r.min[i] = x;
                    r.minText[i] = longText;
                }
                if (LongAmounts::less(r.max[i], r.maxText[i], x, longText)) {
                    r.max[i] = x;
                    r.maxText[i] = longText;
                }
            }
        }
    }
    m_categories.clear();
    {
        // Removed categories are read as well, so a product that still refers to one keeps its
        // name and emoji.
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT product_category_id, name, emoji FROM product_category"));
        while (st.step())
            m_categories.insert(Test::tInt(st.text(0)), {st.text(1), st.text(2)});
    }
    QHash<qint64, QPair<qint64, QString>> expiries;
    if (m_order == 5)
        expiries = earliestExpiries();

    // Code 2 lists the lowest id first and code 10 the latest update; the other codes start from
    // the highest id.
    QString order = m_order == 2 ? QStringLiteral("id ASC") : QStringLiteral("id DESC");
    if (m_order == 10)
        order = QStringLiteral("update_time_milli DESC");
    // The reads below go by column position, so a column inserted in the middle of this list
    // shifts every index after it.
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT product_id, name, type, main_group, sub_group, is_advanced_product, unit, unit_sub, "
                       "zarib, buy_price, sell_price, sell_price2, bar_code, product_code, update_time_milli, info, "
                       "invoice_info, insert_by_user, tags FROM product WHERE remove = 0 AND archive = 0 ORDER BY ")
        + order);
    const QString me = user();
    {
        // Room for every row at once: a record is large, and growing the list moves them all.
        SqlStatement count = DB::db().prepare(QStringLiteral("SELECT COUNT(*) FROM product"));
        // This counts removed and archived rows too, so it is an upper bound for the rows read
        // below.
        if (count.step())
            m_full.reserve(count.int64(0));
    }
    while (st.step()) {
        QString inserter = st.text(17);
        // Right 1 lists only the user's own products. The test comes before the record is
        // appended, so a skipped row leaves no blank entry.
        if (m_viewRight == 1 && inserter != me)
            continue;
        Product_i &p = m_full.emplaceBack();
        p.INSERT_BY_USER = std::move(inserter);
        p.ID = Test::tIntUtf8(st.utf8(0));
        p.NAME = st.text(1);
        p.TYPE = Test::tIntUtf8(st.utf8(2));
        p.MAIN_GROUP = Test::tIntUtf8(st.utf8(3));
        p.SUB_GROUP = Test::tIntUtf8(st.utf8(4));
        // The column may hold a number or a text; only 1 or "1" makes the product advanced.
        p.IS_ADVANCED_PRODUCT =
            st.columnType(5) == 1 /*SQLITE_INTEGER*/ ? st.int64(5) == 1 : st.text(5) == QLatin1String("1");
        p.UNIT = st.text(6);
        p.UNIT_SUB = st.text(7);
        p.ZARIB = Test::tDoubleUtf8(st.utf8(8));
        p.BUY_PRICE = Test::tDoubleUtf8(st.utf8(9));
        p.SELL_PRICE = Test::tDoubleUtf8(st.utf8(10));
        p.SELL_PRICE2 = Test::tDoubleUtf8(st.utf8(11));
        p.LONG_AMOUNTS.read(Product::BUY_PRICE, st.utf8(9));
        p.LONG_AMOUNTS.read(Product::SELL_PRICE, st.utf8(10));
        p.LONG_AMOUNTS.read(Product::SELL_PRICE2, st.utf8(11));
        p.BAR_CODE = st.text(12);
        p.PRODUCT_CODE = st.text(13);
        p.UPDATE_TIME_MILLI = Test::tIntUtf8(st.utf8(14));
        p.INFO = st.text(15);
        p.INVOICE_INFO = st.text(16);
        p.TAGS = Product::idList(st.text(18));
        if (p.IS_ADVANCED_PRODUCT) {
            // The variants' barcodes join the product's own, so that searching for a variant's
            // code finds its product.
            const auto v = variants.value(p.ID);
            p.BAR_CODE += v.first;
            p.SKU_NAMES = v.second;
        }
        // Without the right, or without a cached row, the stock fields keep the record's initial
        // values.
        if (maySeeStock(p)) {
            const auto it = stock.constFind(p.ID);
            if (it != stock.constEnd()) {
                p.STOCK = it->main;
                p.SUB_STOCK = it->sub;
                p.TOTAL_STOCK = p.ZARIB != 0 ? Common::sum2(p.STOCK, p.SUB_STOCK / p.ZARIB) : p.STOCK;
            }
        }
        if (m_order == 5) {
            const auto it = expiries.constFind(p.ID);
            if (it != expiries.constEnd()) {
                p.NEAREST_EXPIRE = it->first;
                p.EXPIRE_TEXT = it->second;
            } else {
                p.NEAREST_EXPIRE = 0;
            }
        }
    }
    // These are the codes that sorts() can compare; a new comparison has to be added in both
    // places. The remaining codes keep the order of the query. std::sort does not promise to keep
    // that order among equal products.
    if (QList<int>{3, 4, 6, 7, 11, 12}.contains(m_order)) {
        const int code = m_order;
        std::sort(m_full.begin(), m_full.end(),
                  [code](const Product_i &a, const Product_i &b) { return sorts(a, b, code); });
    }
    m_shown = m_full;
    // Repeating the last search keeps the user's narrowed view across a reload. It has to follow
    // the sort, because the shown list and the search positions are taken from m_full as it
    // stands.
    filter(m_lastSearch);
    qDebug().noquote() << QStringLiteral("⏱ Load Products in: ") + QString::number(clock.elapsed())
                              + QStringLiteral(" ms");
}

// Answers whether a comes strictly before b. Descending codes swap the sides: under 11 a price of
// 200 precedes 100. Equal products give false both ways, as std::sort requires.
bool ProductListData::sorts(const Product_i &a, const Product_i &b, int code)
{
    switch (code) {
    case 3:
        return FarsiUtils::comparePersianSmart(a.NAME, b.NAME) < 0;
    case 4:
        return b.TOTAL_STOCK < a.TOTAL_STOCK;
    case 7:
        return a.TOTAL_STOCK < b.TOTAL_STOCK;
    case 6:
        return b.PRODUCT_CODE < a.PRODUCT_CODE;
    case 11:
        return b.SELL_PRICE < a.SELL_PRICE;
    case 12:
        return a.SELL_PRICE < b.SELL_PRICE;
    default:
        return false;
    }
}

void ProductListData::filter(const QString &searchText)
{
    m_lastSearch = searchText;
    using Fl = ProductListFilters;
    const bool active = !searchText.isEmpty() || Fl::selected_main_group > 0 || !Fl::selected_tags.isEmpty();
    // Each run starts from the full list, so loosening a filter brings products back without a new
    // load.
    m_shown = m_full;
    if (active) {
        if (Fl::selected_main_group > 0 || Fl::selected_sub_group > 0) {
            m_shown.removeIf([](const Product_i &p) {
                return (Fl::selected_main_group > 0 && p.MAIN_GROUP != Fl::selected_main_group)
                       || (Fl::selected_sub_group > 0 && p.SUB_GROUP != Fl::selected_sub_group);
            });
        }
        if (!Fl::selected_tags.isEmpty()) {
            // One matching tag is enough to stay. A product without tags drops out, since none_of
            // is true for an empty list.
            m_shown.removeIf([](const Product_i &p) {
                return std::none_of(p.TAGS.begin(), p.TAGS.end(),
                                    [](qint64 t) { return Fl::selected_tags.contains(t); });
            });
        }
        if (!searchText.isEmpty()) {
            // A search lists matches of every group: it replaces the group and tag narrowing.
            if (!m_searchReady) {
                // One item is added per product in the order of m_full, which is what lets a hit's
                // index be used on m_full below.
                QList<SearchEngin::Item> items;
                items.reserve(m_full.size());
                for (const Product_i &p : std::as_const(m_full))
                    items.append(SearchEngin::prepareItem(p.INFO + u' ' + p.INVOICE_INFO + u' ' + p.PRODUCT_CODE + u' '
                                                              + p.SKU_NAMES,
                                                          p.NAME, p.BAR_CODE));
                m_search.setItems(std::move(items));
                m_searchReady = true;
            }
            QList<Product_i> scored;
            for (const SearchEngin::Hit &hit : m_search.search(searchText)) {
                // The score is written to a copy, so the full list carries no marks of an earlier
                // search.
                Product_i p = m_full.at(hit.index);
                p.SEARCH_SCORE = hit.score;
                scored.append(p);
            }
            // The stable sort leaves hits with equal scores in the order the search returned them.
            std::stable_sort(scored.begin(), scored.end(),
                             [](const Product_i &a, const Product_i &b) { return a.SEARCH_SCORE > b.SEARCH_SCORE; });
            m_shown = scored;
        }
    }
    if (Fl::selected_store > 0 && m_stockRight > 0) {
        // The store's figures are an overlay of the shown list: the full list keeps the stock
        // of all stores, and the shown order stays.
        const QHash<qint64, Inventory::Stock> store = Inventory::productStocks(Fl::selected_store);
        QList<Product_i> inStore;
        inStore.reserve(std::min(m_shown.size(), store.size()));
        for (const Product_i &shown : std::as_const(m_shown)) {
            const auto it = store.constFind(shown.ID);
            // Products with nothing in this store are dropped, but a shortage such as -2 stays.
            // The right is checked again because the overlay would otherwise fill in figures the
            // load had held back.
            if (it == store.constEnd() || (it->main == 0 && it->sub == 0) || !maySeeStock(shown))
                continue;
            Product_i &p = inStore.emplaceBack(shown);
            p.STOCK = it->main;
            p.SUB_STOCK = it->sub;
            p.TOTAL_STOCK = p.ZARIB > 0 ? Common::sum2(p.STOCK, p.SUB_STOCK / p.ZARIB) : p.STOCK;
        }
        m_shown = inStore;
    }
    if (Fl::only_available) {
        m_shown.removeIf([](const Product_i &p) {
            // Runs after the store overlay, so with a store chosen it means available there. Main
            // 0 with 3 sub-units at zarib 12 gives 0.25 and stays; a NaN total is kept too, as it
            // does not prove the stock empty.
            const double t = totalStock(p.STOCK, p.SUB_STOCK, p.ZARIB);
            return !std::isnan(t) && !(t > 0);
        });
    }
    // Pins come last, because they only reorder what is left: a pinned product that the filters
    // took out is not brought back.
    movePinnedToTop();
}

QList<qint64> ProductListData::shownIds() const
{
    QList<qint64> ids;
    for (const Product_i &p : m_shown)
        ids.append(p.ID);
    return ids;
}

// Splits the list in two and joins it again. Both parts keep their shown order, so pinned products
// follow the current sort and not the order of pinning.
void ProductListData::movePinnedToTop()
{
    if (m_pinned.isEmpty() || m_shown.isEmpty())
        return;
    QList<Product_i> pinned, others;
    for (const Product_i &p : m_shown)
        (isPinned(p.ID) ? pinned : others).append(p);
    m_shown = pinned + others;
}

int ProductListData::getLastSort()
{
    // A user who has not chosen an order gets code 1. loadData reads this value at its start, so a
    // new choice takes effect with the next load.
    return MyPreferences::getPrefrences().getInt(user() + QStringLiteral("product_list_sort")).value_or(1);
}

void ProductListData::setLastSort(int code)
{
    MyPreferences::getPrefrences().setInt(user() + QStringLiteral("product_list_sort"), code);
}

// The user name is part of the stored key, so changing this text would leave the saved pins
// unread.
QString ProductListData::pinnedItemsPreferenceKey() { return user() + QStringLiteral("_product_list_pinned_items"); }

QList<qint64> ProductListData::readPinnedProductIds()
{
    QList<qint64> ids;
    const QStringList stored =
        MyPreferences::getPrefrences().getStringList(pinnedItemsPreferenceKey()).value_or(QStringList());
    for (const QString &s : stored) {
        bool ok = false;
        const qint64 id = s.trimmed().toLongLong(&ok);
        // Entries that are no number and repeats are skipped without using up a place: "5", "x",
        // "5", "9" gives 5 and 9 if both products exist. The stored list itself is not rewritten
        // here.
        if (!ok || ids.contains(id))
            continue;
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT 1 FROM product WHERE product_id = ? AND remove = 0 LIMIT 1"));
        st.bind(1, id);
        if (!st.step())
            continue; // removed: it can never be listed, so it would hold its place for ever
        ids.append(id);
        if (ids.size() == maxPins)
            break;
    }
    return ids;
}

void ProductListData::savePinnedProductIds() const
{
    QStringList texts;
    for (qint64 id : m_pinned)
        texts.append(QString::number(id));
    MyPreferences::getPrefrences().setStringList(pinnedItemsPreferenceKey(), texts);
}

bool ProductListData::togglePinned(const QList<qint64> &selected)
{
    // all_of is true for an empty selection, so without this exit the pins would be saved for
    // nothing.
    if (selected.isEmpty())
        return true;
    // Unpinning happens only when the whole selection is pinned; a mixed selection pins the rest.
    if (std::all_of(selected.begin(), selected.end(), [this](qint64 id) { return isPinned(id); })) {
        for (qint64 id : selected)
            m_pinned.removeAll(id);
    } else {
        QList<qint64> add;
        for (qint64 id : selected)
            if (!isPinned(id) && !add.contains(id))
                add.append(id);
        // Only new, distinct ids need a place. With 9 pins, one pinned and two new products ask
        // for 2 places where 1 is free, so nothing is changed.
        if (add.size() > maxPins - m_pinned.size())
            return false;
        m_pinned += add;
    }
    savePinnedProductIds();
    // A product just unpinned moves below the remaining pins but not back to its sorted place;
    // that happens at the next filter run.
    movePinnedToTop();
    return true;
}

// The shown list is left alone, so the caller has to reload or filter to see the effect.
void ProductListData::unpin(const QList<qint64> &ids)
{
    qsizetype taken = 0;
    for (qint64 id : ids)
        taken += m_pinned.removeAll(id);
    if (taken > 0)
        savePinnedProductIds();
}

bool ProductListData::showSetting(const QString &suffix)
{
    // A setting that was not stored counts as on. The suffix is appended directly to the user
    // name, so reading and writing must use the same one.
    return MyPreferences::getPrefrences().getBool(user() + suffix).value_or(true);
}

void ProductListData::setShowSetting(const QString &suffix, bool on)
{
    MyPreferences::getPrefrences().setBool(user() + suffix, on);
}

QString ProductListData::displayMode()
{
    return MyPreferences::getString(user() + QStringLiteral("product_list_or_grid"), QStringLiteral("1"));
}

void ProductListData::setDisplayMode(const QString &mode)
{
    MyPreferences::setString(user() + QStringLiteral("product_list_or_grid"), mode);
}

namespace ProductListTexts {

QString inventoryAsString(const QString &unit, const QString &subUnit, double main, double sub, double zarib)
{
    // Without a positive zarib the sub-quantity cannot be converted, and only the main figure is
    // printed.
    if (!(zarib > 0))
        return Test::bold(Formater::generatePriceNoMinuse(main)) + u' ' + unit;
    // Sub-units carry over into whole units: main 2, sub 18 and zarib 12 make 3.5, shown as 3
    // units and 6 sub-units.
    const double total = Common::sum2(main, sub / zarib);
    // The small addition absorbs division error: 2.9999999999 counts as 3 instead of 2 with a rest
    // of nearly a full unit. Rounding the rest to six decimals then turns the tiny remainder into
    // 0.
    const double whole = std::floor(total + 1e-9);
    const double rest = std::round(Common::multiply(Common::sum2(total, -whole), zarib) * 1e6) / 1e6;
    QStringList parts;
    if (whole != 0)
        parts.append(Test::bold(Formater::formater(whole)) + u' ' + unit);
    if (rest != 0)
        parts.append(Test::bold(Formater::formater(rest)) + u' ' + subUnit);
    // An empty stock still prints "0" with the main unit.
    if (parts.isEmpty())
        parts.append(Test::bold(Formater::formater(0)) + u' ' + unit);
    return parts.join(QStringLiteral(" و "));
}

QString stock(const Product_i &p)
{
    const double total = ProductListData::totalStock(p.STOCK, p.SUB_STOCK, p.ZARIB);
    if (std::isnan(total) || total >= 0)
        return QStringLiteral("موجودی: ") + inventoryAsString(p.UNIT, p.UNIT_SUB, p.STOCK, p.SUB_STOCK, p.ZARIB);
    // Both signs are flipped so that the total passed on is positive. Main 1 and sub -18 at zarib
    // 12 total -0.5; flipped, -1 and 18 give 0.5, a shortage of 6 sub-units.
    return Test::red(QStringLiteral("کسری: "))
           + Test::red(inventoryAsString(p.UNIT, p.UNIT_SUB, -p.STOCK, -p.SUB_STOCK, p.ZARIB));
}

QString price(const QString &label, double min, double max, const QString &minText, const QString &maxText)
{
    // A range such as 90 to 120 needs a minimum above 0; otherwise one figure is shown. The texts
    // are compared as well, since two long amounts can round to the same double.
    if (min > 0 && (min != max || minText != maxText))
        return label + QStringLiteral("از ") + Formater::amountBold(min, minText) + QStringLiteral(" تا ")
               + Formater::amountBold(max, maxText) + u' ' + G::currency();
    return label + Formater::amountBold(min, minText) + u' ' + G::currency();
}

QString highlighted(const QString &name, const QString &search)
{
    if (search.isEmpty() || !name.contains(search))
        return name;
    // Splitting and joining again colours every match: "abab" searched for "ab" gives three empty
    // pieces and so two red ones. Matching is exact and case-sensitive.
    QStringList pieces = name.split(search);
    return pieces.join(Test::red(search));
}

} // namespace ProductListTexts
