/*
 * Reads, soft-deletes and totals the movement rows of in_out, which carry an input, an output and
 * a price. Single-row reads go through getInstance(), which the choice of view, the profit record
 * and the removal share. Totals of a product or a variant are built row by row in FiguresSum,
 * which keeps whole numbers as integers while they fit and turns to decimals or doubles when they
 * do not. A removal recomputes nothing itself: it flags the records whose totals depend on the
 * row.
 */
#include "records/InOut.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbNumbers.h"
#include "db/RecordKind.h"
#include "db/TableTail.h"
#include "records/StockNumbers.h"

#include <cmath>
#include <span>

QList<Colume> InOut::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {PRODUCT_ID, INTEGER},
        {SKU_ID, INTEGER},
        {STORE_ID, INTEGER},
        {FROM_STORE_ID, INTEGER_DEFAULT},
        {BUY_SELL_ID, INTEGER},
        {PERSON_ID, INTEGER},
        {PRODUCTION_INOUT_ID, INTEGER_DEFAULT},
        {NAME, TEXT_DEFAULT},
        {INVOICE_ROW_ID, INTEGER},
        {INPUT, TEXT_DEFAULT},
        {OUTPUT, TEXT_DEFAULT},
        {FEE, TEXT_DEFAULT},
        {OFF, TEXT_DEFAULT},
        {OFF_PERCENT, TEXT_DEFAULT},
        {TAX, TEXT_DEFAULT},
        {PRICE, TEXT_DEFAULT},
        {IS_SUB, INTEGER_DEFAULT},
        {IS_FINISH, INTEGER_DEFAULT},
        {NO_BENEFIT, INTEGER_DEFAULT},
        {EXPIRY_DATE, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {UNIT, TEXT_DEFAULT},
        {EXPIRY_DATE_TYPE, INTEGER_DEFAULT},
        {SERVICE_ID, INTEGER},
        {SERVICE_FIX_PRICE, TEXT_DEFAULT},
        {INVOICE_COST_ID, INTEGER},
        {BACK_BUY_SELL_ID, INTEGER},
        {BACK_ATTACH_ID, INTEGER},
        {DATE_TIME, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    // The queries below also use remove, year, insert_time_milli and insert_by_user, none of which
    // the list above declares.
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}

namespace {

// getInstance() reads these by position, so a column added, dropped or moved here needs the same
// change in its sequence of reads.
const QString instanceColumns = QStringLiteral(
    "in_out_id, product_id, COALESCE(sku_id, 0), store_id, COALESCE(from_store_id, 0), buy_sell_id, person_id, "
    "name, input, output, fee, price, off, off_percent, is_sub, is_finish, no_benefit, expiry_date, "
    "invoice_info, expiry_date_type, service_id, service_fix_price, invoice_cost_id, back_buy_sell_id, "
    "date_time, info, insert_time_milli, insert_by_user");

// Both helpers parse the column's text, so a quantity kept in a text column and an id kept in an
// integer one are read the same way.
qint64 toInt(const SqlStatement &st, int column) { return DbNumbers::toInt(st.text(column)); }
double toDouble(const SqlStatement &st, int column) { return DbNumbers::toDouble(st.text(column)); }

// A stored number as DbNumbers reads it, from the bytes when they are plain ASCII (then the
// text is those bytes): nearly every stored value, and the column needs no conversion.
double storedDouble(const SqlStatement &st, int column)
{
    const QByteArrayView bytes = st.utf8(column);
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return toDouble(st, column);
    return Test::tDoubleUtf8(bytes);
}

} // namespace

// When several rows share a business id, the one with the lowest id is read. There is no test on
// remove, and remove() below relies on that.
InOut_i InOut::getInstance(qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + instanceColumns
                                       + QStringLiteral(" FROM in_out WHERE in_out_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, id);
    InOut_i r;
    if (!st.step())
        return r;
    // The counter advances with every read, so the order of these lines is the order of
    // instanceColumns; swapping two of them swaps their values.
    int c = 0;
    r.ID = toInt(st, c++);
    r.PRODUCT_ID = toInt(st, c++);
    r.SKU_ID = toInt(st, c++);
    r.STORE_ID = toInt(st, c++);
    r.FROM_STORE_ID = toInt(st, c++);
    r.BUY_SELL_ID = toInt(st, c++);
    r.PERSON_ID = toInt(st, c++);
    r.NAME = st.text(c++);
    r.INPUT = toDouble(st, c++);
    r.OUTPUT = toDouble(st, c++);
    r.FEE = toDouble(st, c++);
    r.PRICE = toDouble(st, c++);
    r.OFF = toDouble(st, c++);
    r.OFF_PERCENT = toDouble(st, c++);
    r.IS_SUB = toInt(st, c++);
    r.IS_FINISH = toInt(st, c++);
    r.NO_BENEFIT = toInt(st, c++);
    r.EXPIRY_DATE = st.text(c++);
    r.INVOICE_INFO = st.text(c++);
    r.EXPIRY_DATE_TYPE = toInt(st, c++);
    r.SERVICE_ID = toInt(st, c++);
    r.SERVICE_FIX_PRICE = toDouble(st, c++);
    r.INVOICE_COST_ID = toInt(st, c++);
    r.BACK_BUY_SELL_ID = toInt(st, c++);
    r.DATE_TIME = st.text(c++);
    r.INFO = st.text(c++);
    r.INSERT_TIME_MILLI = toInt(st, c++);
    r.INSERT_BY_USER = st.text(c++);
    return r;
}

// Copies a subset of the full row. A field left out here, such as FEE or OFF, reads as 0 for the
// caller even when the row holds a value.
InOut_i InOut::getInOutInstancForBenefit(qint64 id)
{
    const InOut_i all = getInstance(id);
    InOut_i r;
    r.ID = all.ID;
    r.PRODUCT_ID = all.PRODUCT_ID;
    r.SERVICE_ID = all.SERVICE_ID;
    r.SKU_ID = all.SKU_ID;
    r.BACK_BUY_SELL_ID = all.BACK_BUY_SELL_ID;
    r.INPUT = all.INPUT;
    r.OUTPUT = all.OUTPUT;
    r.PRICE = all.PRICE;
    r.IS_SUB = all.IS_SUB;
    r.NO_BENEFIT = all.NO_BENEFIT;
    r.DATE_TIME = all.DATE_TIME;
    r.SERVICE_FIX_PRICE = all.SERVICE_FIX_PRICE;
    r.FROM_STORE_ID = all.FROM_STORE_ID;
    return r;
}

void InOut::remove(qint64 id)
{
    if (id == 0)
        return;
    SqlConnection &c = DB::db();
    {
        // The check does not look at remove, so a row that is already removed passes it and its
        // parents are flagged again.
        SqlStatement exists = c.prepare(QStringLiteral("SELECT 1 FROM in_out WHERE in_out_id = ? LIMIT 1"));
        exists.bind(1, id);
        if (!exists.step())
            return;
    }
    // The deletion and the flags have to succeed together: a row removed without its flags would
    // leave totals that still count it.
    Transaction unit;
    DB::softDelete(TABLE, {{ID, id}}, true);
    // Read after the soft delete, which works because getInstance() also finds removed rows.
    const InOut_i row = getInstance(id);
    // Products and returns are flagged for positive ids only, the invoice and the person for any
    // id but 0, so negative ids reach the last two.
    if (row.PRODUCT_ID > 0)
        Tables::mustUpdate(QStringLiteral("product"), row.PRODUCT_ID);
    if (row.BACK_BUY_SELL_ID > 0)
        Tables::mustUpdate(QStringLiteral("back_buy_sell"), row.BACK_BUY_SELL_ID);
    if (row.BUY_SELL_ID != 0)
        Tables::mustUpdate(QStringLiteral("buy_sell"), row.BUY_SELL_ID);
    if (row.PERSON_ID != 0)
        Tables::mustUpdate(QStringLiteral("person"), row.PERSON_ID);

    // A produced line's materials were taken for it: they go with it.
    QList<qint64> materialProducts;
    {
        // Collected before the materials are deleted, because the query sees only live rows and
        // would find none afterwards.
        SqlStatement st = c.prepare(
            QStringLiteral("SELECT DISTINCT product_id FROM in_out WHERE production_inout_id = ? AND remove = 0"));
        st.bind(1, id);
        while (st.step())
            materialProducts.append(st.int64(0));
    }
    // The value -1 in production_inout_id marks a produced line and names no row. Without the test
    // for a positive id, removing a row whose id is -1 would match every produced line.
    if (id > 0 && !materialProducts.isEmpty()) {
        DB::softDelete(TABLE, {{PRODUCTION_INOUT_ID, id}, {QStringLiteral("remove"), qint64(0)}}, true);
        for (qint64 product : materialProducts)
            if (product > 0)
                Tables::mustUpdate(QStringLiteral("product"), product);
    }
    unit.commit();
}

void InOut::view(qint64 id, std::function<void()> onClose)
{
    // A missing row gives a source store of 0 and so opens the movement view.
    const bool transfer = getInstance(id).FROM_STORE_ID > 0;
    ScreenHooks::open(transfer ? QStringLiteral("ActivityViewTransfer") : QStringLiteral("ActivityViewInOut"),
                      {{ID, id}}, std::move(onClose));
}

double InOut::getTax(qint64 id) { return Tables::getDoubleValue(TABLE, TAX, id); }

void InOut::setFinish(qint64 id, bool finish)
{
    DB::update(TABLE, {{IS_FINISH, qint64(finish ? 1 : 0)}}, {{ID, id}}, true);
}

double InOut::getProductAllIncomes(qint64 id, const QString &kind)
{
    // Any kind other than exactly "sku" selects by product, the empty default included. All the
    // figures are summed to return one of them, so a caller that needs both sums reads once with
    // getProductFigures().
    return getProductFigures(id, kind == QStringLiteral("sku")).incomes;
}

double InOut::getProductAllPay(qint64 id, const QString &table_name)
{
    return getProductFigures(id, table_name == QStringLiteral("sku")).pay;
}

InOut::Figures InOut::getProductFigures(qint64 id, bool ofSku)
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT ") + FiguresSum::columns + QStringLiteral(" FROM in_out WHERE ")
                         + (ofSku ? SKU_ID : PRODUCT_ID) + QStringLiteral(" = ? AND remove = 0") + G::yearQueryBound());
    // The id comes first in the SQL and the year condition is appended last, so the bindings
    // follow that order.
    st.bind(1, id);
    st.bind(2, DB::currentYear());
    FiguresSum sum;
    while (st.step())
        sum.add(st, 0);
    return sum.result();
}

// add(st, first) finds these by offset from the first one, 0 to 5, so the order is fixed.
const QString InOut::FiguresSum::columns = QStringLiteral(
    "input, output, price, COALESCE(is_sub, 0), COALESCE(back_buy_sell_id, 0), COALESCE(from_store_id, 0)");

void InOut::FiguresSum::Exact::add(qint64 v)
{
    qint64 next = 0;
    // On overflow the old sum moves to the decimal part and the integer starts again from v. With
    // whole at 9223372036854775807 and v = 1, rest takes the old value, whole becomes 1, and
    // value() gives 9223372036854775808.
    if (__builtin_add_overflow(whole, v, &next)) {
        rest += Decimal::fromInt(whole);
        next = v;
    }
    whole = next;
}

void InOut::FiguresSum::addProduct(Products &sum, const SqlStatement &st, int price, std::optional<qint64> p,
                                   int quantity, std::optional<qint64> q)
{
    // Below 2^53 the product of two whole doubles is exact, and its shortest text is itself.
    constexpr qint64 exactInDouble = qint64(1) << 53;
    qint64 product = 0;
    // A price of 250 and a quantity of 3 add 750 to the whole part. A price of 2.5 has no whole
    // value, so 7.5 is appended to rest; a product that overflows or reaches 2^53 goes there too.
    if (p && q && !__builtin_mul_overflow(*p, *q, &product) && product < exactInDouble && product > -exactInDouble) {
        sum.whole.add(product);
        return;
    }
    sum.rest.append(storedDouble(st, price) * storedDouble(st, quantity));
}

double InOut::FiguresSum::total(const Products &sum)
{
    // As Common::sum: infinities apart, everything else summed exactly.
    double infinities = 0;
    bool anyInfinity = false;
    for (const double v : sum.rest)
        if (std::isinf(v)) {
            // Infinities of both signs add up to NaN, which then becomes the total.
            infinities += v;
            anyInfinity = true;
        }
    const double exact = (Decimal::sumOfDoubles(std::span<const double>(sum.rest.constData(), size_t(sum.rest.size())))
                          + sum.whole.value())
                             .toDouble();
    return anyInfinity ? infinities + exact : exact;
}

void InOut::FiguresSum::addSide(Side &side, const SqlStatement &st, int quantity, std::optional<qint64> q, int price,
                                std::optional<qint64> p, bool sub)
{
    // A sub-unit row of 4 at a price of 10 adds 4 to subQuantity and 40 to the shared amount,
    // leaving quantity alone.
    Exact &count = sub ? side.subQuantity : side.quantity;
    qint64 product = 0;
    // Nothing is added until the product is known to fit, so a row that overflows is counted once,
    // by the decimal path below.
    if (q && p && !__builtin_mul_overflow(*q, *p, &product)) {
        count.add(*q);
        side.amount.add(product);
        return;
    }
    const Decimal exactQuantity = stocknum::read(st, quantity);
    count.add(exactQuantity);
    side.amount.add(exactQuantity * stocknum::read(st, price));
}

void InOut::FiguresSum::add(const SqlStatement &st, int first)
{
    const int input = first, output = first + 1, price = first + 2;
    add(st, Row{.input = input,
                .output = output,
                .price = price,
                .in = stocknum::whole(st, input),
                .out = stocknum::whole(st, output),
                .p = stocknum::whole(st, price),
                .sub = st.int64(first + 3) == 1,
                .isReturn = st.int64(first + 4) >= 1,
                .transfer = st.int64(first + 5) >= 1});
}

void InOut::FiguresSum::add(const SqlStatement &st, const Row &r)
{
    // Transfers and returns count in pay and incomes, so both sums are taken before the tests that
    // keep rows out of the sides. A return is kept out of the sale side only; its input still
    // reaches the buy side.
    addProduct(m_pay, st, r.price, r.p, r.input, r.in);
    addProduct(m_incomes, st, r.price, r.p, r.output, r.out);
    if (r.transfer)
        return;
    addSide(m_buy, st, r.input, r.in, r.price, r.p, r.sub);
    if (!r.isReturn)
        addSide(m_sell, st, r.output, r.out, r.price, r.p, r.sub);
}

InOut::Figures InOut::FiguresSum::result() const
{
    Figures f;
    f.pay = total(m_pay);
    f.incomes = total(m_incomes);
    f.buy = {m_buy.amount.value(), m_buy.quantity.value(), m_buy.subQuantity.value()};
    f.sell = {m_sell.amount.value(), m_sell.quantity.value(), m_sell.subQuantity.value()};
    return f;
}

RecordKind InOut::kind()
{
    RecordKind k = RecordKind::synced(5, 0);
    // viewOf answers with a position in this list: 0 for an input, 1 for an output, 2 for a
    // transfer. Reordering the entries means changing those numbers.
    k.views = {{QStringLiteral("ActivityViewInOut"), {}, QStringLiteral("ورودی با موفقیت")},
               {QStringLiteral("ActivityViewInOut"), {}, QStringLiteral("خروجی با موفقیت")},
               {QStringLiteral("ActivityViewTransfer"), QStringLiteral("مشاهده انتقال کالا"),
                QStringLiteral("انتقال کالا با موفقیت")}};
    // A movement with a source store is a transfer, whatever its quantities.
    k.viewOf = [](qint64 id) {
        if (Tables::getIntValue(TABLE, QStringLiteral("from_store_id"), id) >= 1)
            return 2;
        // A row without a positive input counts as an output, even when its output is 0 as well.
        return Tables::getDoubleValue(TABLE, QStringLiteral("input"), id) > 0 ? 0 : 1;
    };
    k.unRemoveParents = {{QStringLiteral("buy_sell_id"), QStringLiteral("buy_sell"), true},
                         {QStringLiteral("back_buy_sell_id"), QStringLiteral("back_buy_sell"), true},
                         {QStringLiteral("product_id"), QStringLiteral("product")}};
    return k;
}
