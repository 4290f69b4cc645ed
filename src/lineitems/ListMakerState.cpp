/*
 * Builds the list of items a user may add to an invoice-like document and turns a picked item into
 * a priced, numbered line. start() reads the candidates through loadArray(), which drops the
 * search and bar code indexes; they are rebuilt from the new list when next needed. An item key or
 * a movement row then passes through loadProductToListFast() and readItem(), which choose the
 * price column from the mode flags, and the finished line joins the list owned by the ListMaker.
 * Line sums are memoised per line, and popups go through one process-wide table of openers.
 */
#include "lineitems/ListMakerState.h"

#include "account/Access.h"
#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/Hook.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "db/SearchOrder.h"
#include "db/Tables.h"
#include "lineitems/LineEntry.h"
#include "lineitems/ListMaker.h"
#include "records/InOut.h"
#include "records/InvoiceAmount.h"
#include "records/Inventory.h"
#include "records/ProductHelper.h"
#include "product/Product.h"
#include "product/SKU.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace {

// SQLite types each value and not the column, so an id may arrive as text; anything but an integer
// cell goes through the text parser.
qint64 lineIntAt(const SqlStatement &st, int column)
{
    const SqlStatement::Cell c = st.cell(column);
    return c.type == 1 /*SQLITE_INTEGER*/ ? c.integer : Test::tIntUtf8(c.text);
}

// Integer and float cells are read directly; other cells, such as a price stored as text, are
// parsed from their UTF-8 bytes.
double lineNumberAt(const SqlStatement &st, int column)
{
    const int type = st.columnType(column);
    return type == 1 || type == 2 /*SQLITE_FLOAT*/ ? st.real(column) : Test::tDoubleUtf8(st.utf8(column));
}

// Unit shown in the stock notes of loadArray() when a product has none; a line gets its fallback
// unit from the caller of readItem() instead.
const QString kLineUnitEach = QStringLiteral("عدد");

QString lineStockNote(const QString &note)
{
    // A note that already carries the markup is returned as it came, so it is not wrapped twice.
    if (note.contains(QLatin1String("<small>")))
        return note;
    return QStringLiteral("<small>") + note + QStringLiteral("<//small>");
}

// The price columns read with a product or a variant; the chosen one is picked from what was
// read, so no column name reaches a statement.
const std::array<QString, 6> kLineProductPrices = {QStringLiteral("buy_price"),      QStringLiteral("sell_price"),
                                                   QStringLiteral("sell_price2"),    QStringLiteral("buy_price_sub"),
                                                   QStringLiteral("sell_price_sub"), QStringLiteral("sell_price_sub2")};
// Both arrays must keep the order of the price columns in the SELECTs of readItem(), because
// linePriceIn() uses a position here as an offset there.
const std::array<QString, 3> kLineVariantPrices = {QStringLiteral("buy_price"), QStringLiteral("sell_price"),
                                                   QStringLiteral("sell_price2")};

// Sets the line's fee from the chosen column, every digit of a long stored price kept.
template <std::size_t N>
void linePriceIn(ListStruct &line, const SqlStatement &st, int firstColumn, const std::array<QString, N> &columns,
                 const QString &column)
{
    // Both forms of the fee are cleared first, so a column that is not in the array leaves 0 and
    // no digits of an earlier price.
    line.fee = 0;
    line.longAmounts.forget(ListStruct::FEE);
    for (std::size_t i = 0; i < N; ++i) {
        if (columns[i] != column)
            continue;
        // For a product the prices start at column 5, so "sell_price_sub", at index 4, is read
        // from result column 9.
        const int at = firstColumn + int(i);
        line.fee = lineNumberAt(st, at);
        // Only a text cell can hold more digits than a double, so only then is the stored text
        // kept beside the rounded fee.
        if (st.columnType(at) == 3 /*SQLITE_TEXT*/)
            line.longAmounts.read(ListStruct::FEE, st.utf8(at));
        return;
    }
}

// The table is shared by every editor in the process, and it is created at first use, so an opener
// can be installed at any time without depending on start-up order.
QHash<int, ListMakerState::PopupOpener> &linePopups()
{
    static QHash<int, ListMakerState::PopupOpener> map;
    // The static initialiser runs once, so the reset hook is registered a single time however
    // often the table is used. After a reset the table is empty and openers must be installed
    // again.
    static const bool enrolled = [] {
        Hooks::onReset([] { map.clear(); });
        return true;
    }();
    (void)enrolled;
    return map;
}

} // namespace

ListMakerState::ListMakerState(ListMaker &maker)
    : mobile_name_controller(std::make_shared<TextController>()),
      mobile_fee_controller(std::make_shared<TextController>()),
      mobile_count_controller(std::make_shared<TextController>()), m_maker(maker)
{
    // Mode 1 sets only the buy flag, mode 5 only the back flag, and mode 4 both. Candidates are
    // not read here; start() has to run for that.
    isBuyPrice = maker.mode == 1 || maker.mode == 4;
    isBack = maker.mode == 4 || maker.mode == 5;
}

// Defined here because the header only forward-declares BarcodeIndex, and the unique_ptr needs the
// complete type to delete it.
ListMakerState::~ListMakerState() = default;

void ListMakerState::start()
{
    // The flags are worked out again because the maker's mode may have been changed since
    // construction.
    isBuyPrice = m_maker.mode == 1 || m_maker.mode == 4;
    isBack = m_maker.mode == 4 || m_maker.mode == 5;
    selected_products.clear();
    selected_inouts.clear();
    loadArray();
}

void ListMakerState::loadArray()
{
    // The indexes describe positions in this list, so they are dropped together with it; keeping
    // one would make hits point at the wrong candidates.
    product_service_cost_array.clear();
    m_index = SearchEngin::Index();
    m_indexReady = false;
    m_barcodes.reset();

    // For products and services 0 skips the kind, 1 keeps only rows inserted by the signed-in
    // user, and other values keep all of them.
    const int P = Access::getValue(QStringLiteral("view_product"));
    const int S = Access::getValue(QStringLiteral("view_service"));
    const int I = Access::getValue(QStringLiteral("view_inventory"));
    const QString U = Login::getLoginUserName();
    const Formater::Style style = Formater::currentStyle();

    QHash<qint64, Inventory::Stock> productStock;
    QHash<qint64, double> skuStock;
    // One call fills the stock of both products and variants, so the loops below do no stock query
    // per row; it is skipped when stock may not be seen.
    if (I != 0)
        productStock = Inventory::productStocks(0, &skuStock);
    // Stock has its own right, so a listed item can still lack a note: with value 1 only the
    // user's own items show one.
    const auto stockShown = [&](bool own) { return I == 2 || (I == 1 && own); };

    if (P != 0) {
        // Every live product: the candidates among them, and the unit of each for its variants
        // (an archived or advanced product's variants are candidates, a removed one's not).
        QHash<qint64, QString> liveUnits;
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT product_id, name, bar_code, product_code, unit, unit_sub, zarib, insert_by_user, is_advanced_product, "
            "archive FROM product WHERE remove = 0 ORDER BY id"));
        while (st.step()) {
            const qint64 id = lineIntAt(st, 0);
            const QString unit = st.text(4);
            liveUnits.insert(id, unit);
            // Advanced products are picked through their variants.
            if (lineIntAt(st, 8) != 0 || lineIntAt(st, 9) != 0)
                continue;
            const bool own = st.text(7) == U;
            // This skip comes after the unit was stored, so a user's own variant of somebody
            // else's product still finds its product below.
            if (P == 1 && !own)
                continue;
            AllStruct a;
            a.id = id;
            a.name = st.text(1);
            a.barCode = st.text(2);
            a.code = st.text(3);
            a.type = QStringLiteral("product");
            if (I != 0 && stockShown(own)) {
                const Inventory::Stock s = productStock.value(a.id);
                a.stockNote = lineStockNote(
                    QStringLiteral(" (موجودی: ")
                    + ProductHelper::getproductInventoryAsString(unit.isEmpty() ? kLineUnitEach : unit, st.text(5),
                                                                 s.main, s.sub, lineNumberAt(st, 6), false, style)
                    + QStringLiteral(")"));
            }
            product_service_cost_array.append(std::move(a));
        }

        SqlStatement sk = DB::db().prepare(QStringLiteral(
            "SELECT product_id, sku_id, name, bar_code, sku_code, insert_by_user FROM sku WHERE remove = 0 AND archive = 0 "
            "ORDER BY id"));
        while (sk.step()) {
            // The lookup tests for presence and not for an empty unit: a missing entry means the
            // product is removed, while an empty unit belongs to a live product and gets the
            // default word.
            const auto unit = liveUnits.constFind(lineIntAt(sk, 0));
            if (unit == liveUnits.constEnd())
                continue;
            const bool own = sk.text(5) == U;
            if (P == 1 && !own)
                continue;
            AllStruct a;
            a.id = lineIntAt(sk, 1);
            a.name = sk.text(2);
            a.barCode = sk.text(3);
            a.code = sk.text(4);
            a.type = QStringLiteral("sku");
            // A variant without an entry in the stock map reads as 0, so its note shows zero stock
            // and is not left out.
            if (I != 0 && stockShown(own))
                a.stockNote = lineStockNote(QStringLiteral(" (موجودی: ") + Formater::format(skuStock.value(a.id), style)
                                            + u' ' + (unit->isEmpty() ? kLineUnitEach : *unit) + QStringLiteral(")"));
            product_service_cost_array.append(std::move(a));
        }
    }

    // Services carry no code, bar code or stock note, so the search has only their name to match.
    if (S != 0) {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT service_id, name, insert_by_user FROM service WHERE remove = 0 ORDER BY id"));
        while (st.step()) {
            if (S == 1 && st.text(2) != U)
                continue;
            AllStruct a;
            a.id = lineIntAt(st, 0);
            a.name = st.text(1);
            a.type = QStringLiteral("service");
            product_service_cost_array.append(std::move(a));
        }
    }

    // Invoice costs are added whatever the user's rights are. They come last in the list, so with
    // equal scores they rank behind products, variants and services.
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT invoice_cost_id, name FROM invoice_cost WHERE remove = 0 ORDER BY id"));
    while (st.step()) {
        AllStruct a;
        a.id = lineIntAt(st, 0);
        a.name = st.text(1);
        a.type = QStringLiteral("invoice_cost");
        product_service_cost_array.append(std::move(a));
    }
}

void ListMakerState::prepareSearch()
{
    if (m_indexReady)
        return;
    QList<SearchEngin::Item> items;
    items.reserve(product_service_cost_array.size());
    // Items are appended in the order of the candidates, one for each, because SuggestionList uses
    // a hit's index directly as a position in that list.
    for (const AllStruct &a : std::as_const(product_service_cost_array))
        items.append(SearchEngin::prepareItem(a.code, a.name, a.barCode));
    m_index.setItems(std::move(items));
    m_indexReady = true;
    // The bar code index is built along with the search index, so the first lookup after this does
    // not have to wait for it.
    barcodeIndex();
}

// The returned reference lasts only until the next loadArray(), which destroys the index.
const LineEntry::BarcodeIndex &ListMakerState::barcodeIndex()
{
    if (!m_barcodes)
        m_barcodes = std::make_unique<LineEntry::BarcodeIndex>(product_service_cost_array);
    return *m_barcodes;
}

QList<AllStruct> SuggestionList::toList() const
{
    // Copies every matching candidate with its score; callers that show only a few should read the
    // SuggestionList by position instead.
    QList<AllStruct> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}

SuggestionList ListMakerState::getSuggestions(const QString &search)
{
    // The result shares the candidate list as it is now. A later loadArray() detaches its own
    // copy, so suggestions already handed out keep matching their hits.
    prepareSearch();
    // Hits come in list order; equal scores keep it.
    return SuggestionList(product_service_cost_array, SearchOrder::bestFirst(m_index.search(search)));
}

QString ListMakerState::sellPriceColumName(bool isSub)
{
    // The preference key starts with the login name, so each user has their own default sell
    // price.
    const bool second = MyPreferences::getString(Login::getLoginUserName() + QStringLiteral("def_sell_price"),
                                                 QStringLiteral("sell_price"))
                        == QLatin1String("sell_price2");
    if (isSub)
        return second ? QStringLiteral("sell_price_sub2") : QStringLiteral("sell_price_sub");
    return second ? QStringLiteral("sell_price2") : QStringLiteral("sell_price");
}

QString ListMakerState::priceColumnName(bool isSub) const
{
    // Buy-price modes ignore the user's sell price preference.
    if (isBuyPrice)
        return isSub ? QStringLiteral("buy_price_sub") : QStringLiteral("buy_price");
    return sellPriceColumName(isSub);
}

bool ListMakerState::buyPriceHidden(qint64 productId)
{
    // The right is asked per product, so one document can mix lines with visible and hidden buy
    // prices.
    return Access::isDeny(QStringLiteral("view_buy_price"), productId);
}

QString ListMakerState::priceColumnFor(const ListStruct &line) const
{
    // The variant is tested first because a variant line also has a product id, and variants have
    // no sub-unit columns. Both sku_id and isSub must be set before this is called.
    if (line.sku_id >= 1)
        return isBuyPrice ? QStringLiteral("buy_price") : sellPriceColumName(false);
    return priceColumnName(line.isSub);
}

double ListMakerState::catalogueFee(const ListStruct &line, const QString &column)
{
    // A variant's price wins over its product's; a line with neither, such as a service, gives 0.
    if (line.sku_id >= 1)
        return SKU::getPrice(line.sku_id, column);
    if (line.product_id >= 1)
        return Product::getPrice(line.product_id, column);
    return 0;
}

void ListMakerState::setCatalogueFee(ListStruct &line, const QString &column)
{
    // Old digits are forgotten before any return, since rowSumDecimal() prefers long amounts over
    // the plain fee and would otherwise sum the previous price.
    line.longAmounts.forget(ListStruct::FEE);
    const bool variant = line.sku_id >= 1;
    if (!variant && line.product_id < 1) {
        line.fee = 0;
        return;
    }
    const QStringList allowed = variant ? SKU::priceColumns() : Product::priceColumns();
    line.fee = variant ? SKU::getPrice(line.sku_id, column) : Product::getPrice(line.product_id, column);
    // The column name is passed on to a table read, so the stored text is fetched only for names
    // in the class's own list of price columns.
    if (allowed.contains(column))
        line.longAmounts.read(ListStruct::FEE, Tables::getStringValue(variant ? SKU::TABLE : Product::TABLE, column,
                                                                      variant ? line.sku_id : line.product_id));
}

bool ListMakerState::readItem(ListStruct &line, const QString &key, const QString &variantEmptyUnit,
                              const QString &productEmptyUnit) const
{
    if (key.contains(QLatin1String("sku"))) {
        // The id is whatever follows the word: "sku15" has it at position 0, so the text from
        // position 3 gives 15. For "product" the offset is 7.
        line.sku_id = Test::tInt(key.mid(key.indexOf(QLatin1String("sku")) + 3));
        line.isSub = false;
        line.haveSubProduct = false;
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT product_id, name, invoice_info, buy_price, sell_price, sell_price2 FROM sku WHERE sku_id = ? ORDER BY id LIMIT 1"));
        st.bind(1, line.sku_id);
        if (!st.step())
            return false;
        // The column is chosen only now that sku_id is set; before that a variant line would be
        // taken for a product line.
        line.selectedPriceColumName = priceColumnFor(line);
        line.product_id = lineIntAt(st, 0);
        line.name = Tables::getStringValue(QStringLiteral("product"), QStringLiteral("name"), line.product_id) + u' '
                    + st.text(1);
        const QString unit = Tables::getStringValue(QStringLiteral("product"), QStringLiteral("unit"), line.product_id);
        line.unit = unit.isEmpty() ? variantEmptyUnit : unit;
        linePriceIn(line, st, 3, kLineVariantPrices, line.selectedPriceColumName);
        line.invoice_info = st.text(2);
        return true;
    }
    if (!key.contains(QLatin1String("product")))
        return false;
    // This branch leaves sku_id as it is, and priceColumnFor() looks at it first, so a line passed
    // with a product key must not carry a variant id.
    line.product_id = Test::tInt(key.mid(key.indexOf(QLatin1String("product")) + 7));
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT name, unit, unit_sub, zarib, invoice_info, buy_price, sell_price, sell_price2, buy_price_sub, "
        "sell_price_sub, sell_price_sub2 FROM product WHERE product_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, line.product_id);
    if (!st.step())
        return false;
    line.name = st.text(0);
    // A line with isSub set takes the sub-unit column here, so the caller must set isSub before
    // calling.
    line.selectedPriceColumName = priceColumnFor(line);
    linePriceIn(line, st, 5, kLineProductPrices, line.selectedPriceColumName);
    line.unit = st.text(1).isEmpty() ? productEmptyUnit : st.text(1);
    line.sub_unit = st.text(2);
    line.invoice_info = st.text(4);
    // A zarib other than 0 marks the product as having a sub-unit.
    line.haveSubProduct = lineNumberAt(st, 3) != 0;
    return true;
}

std::shared_ptr<ListStruct> ListMakerState::loadProductToListFast(const QString &key, qint64 inoutId, double count)
{
    QString itemKey = key;
    InOut_i row;
    const bool fromRow = inoutId >= 1;
    // A movement row overrides the key passed in: a row with SKU_ID 0 and PRODUCT_ID 12 becomes
    // "product12", one with SKU_ID 15 becomes "sku15".
    if (fromRow) {
        row = InOut::getInstance(inoutId);
        itemKey = row.SKU_ID < 1 ? QStringLiteral("product") + QString::number(row.PRODUCT_ID)
                                 : QStringLiteral("sku") + QString::number(row.SKU_ID);
    }
    // An ID of 0 means no such row was read; the line is then treated like one without a movement
    // row.
    const bool rowFound = fromRow && row.ID != 0;

    auto line = std::make_shared<ListStruct>();
    // A movement row in the sub-unit keeps its unit, so its price stays per sub-unit.
    line->isSub = rowFound && row.IS_SUB == 1;
    // readItem() resets isSub for a variant, so the row's sub-unit flag survives only for a
    // product.
    const bool found = readItem(*line, itemKey, QStringLiteral("تعداد"), QString());
    if (found) {
        line->count = count;
    } else {
        // The line is still appended when the item is gone. Clearing the variant and sub-unit
        // marks makes later price lookups treat it as a plain main-unit line.
        line->isSub = false;
        line->sku_id = 0;
    }

    if (isBuyPrice && found && buyPriceHidden(line->product_id))
        line->fee = 0;

    // Runs after the catalogue fee was set, so a returned item is valued at the price of its own
    // movement row, with the stored digits kept, and the line remembers the row it gives back.
    if (isBack && rowFound) {
        line->fee = row.PRICE;
        line->longAmounts.set(ListStruct::FEE, Tables::getStringValue(InOut::TABLE, InOut::PRICE, inoutId));
        line->back_attach_id = inoutId;
    }

    // The line must be in the list before the numbering, or it would get no row number.
    m_maker.lines.append(line);
    checkRowIds();
    ListMaker::loadControllers(*line);
    if (m_maker.refresh)
        m_maker.refresh();
    return line;
}

namespace {

// The price of the last sale of the line's item (to one person when given).
std::optional<double> lineLastSale(const ListStruct &line, std::optional<qint64> personId)
{
    const bool variant = line.sku_id >= 1;
    const QString sql = ListMakerState::lastSaleStatement(variant, bool(personId));
    SqlStatement st = DB::db().prepare(sql);
    // The statement uses numbered parameters, so each value keeps its place in both forms: a
    // variant uses 1 and 2, a product 2 and 3, and the person is 4 in either.
    if (variant)
        st.bind(1, line.sku_id);
    st.bind(2, line.product_id);
    if (!variant)
        st.bind(3, qint64(line.isSub ? 1 : 0));
    if (personId)
        st.bind(4, *personId);
    // No value means the item was never sold this way, which callers must be able to tell from a
    // sale at price 0.
    if (!st.step())
        return std::nullopt;
    return lineNumberAt(st, 0);
}

} // namespace

// INDEXED BY makes SQLite reject the statement when the named index does not exist or cannot be
// used, so renaming sku_id_a or product_id_a in the schema means changing this text too.
QString ListMakerState::lastSaleStatement(bool variant, bool toPerson)
{
    // The newest live movement row of an invoice that takes some of the item out, through the
    // item's index newest first, so one row is read. Half a unit sold is a sale: the quantity
    // compares as a number.
    QString sql =
        variant
            ? QStringLiteral("SELECT price FROM in_out INDEXED BY sku_id_a WHERE sku_id = ?1 AND product_id = ?2")
            : QStringLiteral("SELECT price FROM in_out INDEXED BY product_id_a WHERE product_id = ?2 AND is_sub = ?3");
    // Without the cast a quantity compared as text would mislead: '0.0' sorts after '0' and would
    // pass as a sale.
    sql += QStringLiteral(" AND CAST(output AS REAL) > 0 AND CAST(buy_sell_id AS INTEGER) > 0 AND remove = 0");
    if (toPerson)
        sql += QStringLiteral(" AND person_id = ?4");
    return sql + QStringLiteral(" ORDER BY id DESC LIMIT 1");
}

void ListMakerState::loadHistoryPrice(ListStruct &line) const
{
    if (line.sku_id < 1 && line.product_id < 1)
        return;
    if (const auto v = lineLastSale(line, std::nullopt))
        line.lastSalePrice = *v;
    if (const auto v = lineLastSale(line, m_maker.buyer_id))
        line.lastSaleToPersonPrice = *v;
    // A variant has only main-unit prices; a product's pair follows isSub, so the values are
    // comparable with the line's fee.
    if (line.sku_id >= 1) {
        line.firstPrice = SKU::getPrice(line.sku_id, QStringLiteral("sell_price"));
        line.secondPrice = SKU::getPrice(line.sku_id, QStringLiteral("sell_price2"));
    } else {
        line.firstPrice = Product::getPrice(line.product_id, line.isSub ? QStringLiteral("sell_price_sub")
                                                                        : QStringLiteral("sell_price"));
        line.secondPrice = Product::getPrice(line.product_id, line.isSub ? QStringLiteral("sell_price_sub2")
                                                                         : QStringLiteral("sell_price2"));
    }
}

QList<ListMakerState::PriceChoice> ListMakerState::priceChoices(ListStruct &line, const QString &typedFee) const
{
    if (isBuyPrice)
        return {};
    // loadHistoryPrice() fills firstPrice for any line with an item, so later calls do no query.
    // After the item or unit of a line changes, all four values must be cleared to get new ones.
    if (!line.firstPrice && !line.secondPrice && !line.lastSalePrice && !line.lastSaleToPersonPrice)
        loadHistoryPrice(line);
    QList<PriceChoice> out;
    out.append({QStringLiteral("قیمت جدید"), Test::tDouble(typedFee), false});
    out.append({QStringLiteral("قیمت اول"), line.firstPrice.value_or(0)});
    // A missing or zero second price is left out, while the other reference prices are listed as
    // 0. With 100, 0, 90 and no sale to the person, the list is the typed value, 100, 90, 0.
    if (line.secondPrice.value_or(0) > 0)
        out.append({QStringLiteral("قیمت دوم"), *line.secondPrice});
    out.append({QStringLiteral("آخرین فروش"), line.lastSalePrice.value_or(0)});
    out.append({QStringLiteral("آخرین فروش به شخص"), line.lastSaleToPersonPrice.value_or(0)});
    return out;
}

void ListMakerState::checkRowIds(bool refreshParent)
{
    // Removed lines are skipped and keep their old number: of three lines with the middle one
    // removed, the outer two get 1 and 2.
    qint64 n = 0;
    for (const auto &line : std::as_const(m_maker.lines))
        if (!line->is_remove)
            line->invoice_row_id = ++n;
    if (refreshParent && m_maker.rootRefresh)
        m_maker.rootRefresh();
}

Decimal ListMakerState::rowSumDecimal(const ListStruct &line, bool haveTax)
{
    // One long amount is enough to take all five values through exact(), so no digit is lost by
    // passing through a double; otherwise the plain doubles are used.
    if (!line.longAmounts.isEmpty())
        return InvoiceAmount::line(line.exact(ListStruct::FEE), line.exact(ListStruct::OFF),
                                   line.exact(ListStruct::OFF_PERCENT), line.exact(ListStruct::TAX), haveTax,
                                   line.exact(ListStruct::COUNT))
            .total;
    return InvoiceAmount::line(line.fee, line.off, line.off_percent, line.tax, haveTax, line.count).total;
}

QString ListMakerState::rowSumText(const ListStruct &line) const
{
    // An empty text tells the caller that no long amount is involved and that rowSum() can be
    // shown.
    if (line.longAmounts.isEmpty())
        return {};
    return Test::longAmountText(rowSumDecimal(line).toAmountText());
}

Decimal ListMakerState::rowSumDecimal(const ListStruct &line) const { return rowSumDecimal(line, m_maker.haveTax); }

double ListMakerState::rowSum(const ListStruct &line) const
{
    // The sum follows from these values alone; a line at a reused address with other values
    // is summed anew.
    const bool tax = m_maker.haveTax;
    // Long amounts bypass the memo, because it compares doubles: two long prices that round to the
    // same double would look unchanged and give the old sum.
    if (!line.longAmounts.isEmpty())
        return rowSumDecimal(line).toDouble();
    auto it = m_rowSums.find(&line);
    if (it != m_rowSums.end() && it->fee == line.fee && it->off == line.off && it->offPercent == line.off_percent
        && it->tax == line.tax && it->count == line.count && it->haveTax == tax)
        return it->sum;
    const double sum = rowSumDecimal(line).toDouble();
    if (m_rowSums.size() > 4 * std::max<qsizetype>(64, m_maker.lines.size()))
        m_rowSums.clear();
    m_rowSums.insert(&line, {line.fee, line.off, line.off_percent, line.tax, line.count, tax, sum});
    return sum;
}

void ListMakerState::_refreshParentTotals()
{
    // Notifies without renumbering; after lines are added or removed, checkRowIds() is the call to
    // use.
    if (m_maker.rootRefresh)
        m_maker.rootRefresh();
}

// Installing a second opener for a kind replaces the first, for all editors.
void ListMakerState::setPopup(Popup kind, PopupOpener opener) { linePopups().insert(int(kind), std::move(opener)); }

QString ListMakerState::popupName(Popup kind)
{
    // There is no default case, so a compiler can warn when a new Popup value has no name here.
    switch (kind) {
    case Popup::Product:
        return QStringLiteral("loadProductInPopup");
    case Popup::ReturnProduct:
        return QStringLiteral("loadProductInPopup_only_back_product");
    case Popup::Service:
        return QStringLiteral("loadServiceInPopup");
    case Popup::InvoiceCost:
        return QStringLiteral("loadInvoiceCostInPopup");
    case Popup::FreeRow:
        return QStringLiteral("loadYehoiInPopup");
    }
    return {};
}

void ListMakerState::openPopup(Popup kind, PopupRequest request)
{
    // Set here for every kind, so an opener can rely on the state pointer whichever load method
    // was called.
    request.state = this;
    // The opener is copied out of the table, so it stays alive while it runs even if it installs
    // another opener or the table is cleared.
    const PopupOpener opener = linePopups().value(int(kind));
    if (opener) {
        opener(request);
        return;
    }
    // The fallback page gets only the key and id that were really given; the line being edited is
    // not passed on.
    ScreenHooks::Args args;
    if (!request.key.isEmpty())
        args.insert(QStringLiteral("key"), request.key);
    if (request.id > 0)
        args.insert(QStringLiteral("id"), request.id);
    ScreenHooks::openFallback(popupName(kind), args);
}

void ListMakerState::loadProductInPopup(const QString &key, std::shared_ptr<ListStruct> line)
{
    // Fields not named in the request keep their defaults, so id stays 0 and the fallback page
    // gets only the key.
    openPopup(Popup::Product, {.key = key, .line = std::move(line)});
}

void ListMakerState::loadProductInPopup_only_back_product(const QString &key, qint64 inoutId,
                                                          std::shared_ptr<ListStruct> line)
{
    // The key names the item and the id the movement row being returned, so both travel with the
    // request.
    openPopup(Popup::ReturnProduct, {.key = key, .id = inoutId, .line = std::move(line)});
}

void ListMakerState::loadServiceInPopup(qint64 serviceId, std::shared_ptr<ListStruct> line)
{
    openPopup(Popup::Service, {.id = serviceId, .line = std::move(line)});
}

void ListMakerState::loadInvoiceCostInPopup(qint64 invoiceCostId, std::shared_ptr<ListStruct> line)
{
    openPopup(Popup::InvoiceCost, {.id = invoiceCostId, .line = std::move(line)});
}

void ListMakerState::loadYehoiInPopup(std::shared_ptr<ListStruct> line)
{
    // A free row has neither key nor id; the line, when there is one, is all its popup receives
    // besides the state.
    openPopup(Popup::FreeRow, {.line = std::move(line)});
}
