#include "reports/EntityReport.h"

#include "core/Common.h"
#include "core/LongAmounts.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/KeyValue.h"
#include "records/InvoiceAmount.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Service.h"
#include "reports/Report.h"

#include <QHash>

#include <sqlite3.h>

#include <cmath>

#include <algorithm>
#include <deque>
#include <numeric>
#include <utility>
#include <vector>

namespace EntityReport {

Entity entityOf(const Input &in)
{
    if (in.productId > 0 || in.skuId > 0)
        return Entity::Product;
    if (in.personId >= 1 || !in.employeeUsername.isEmpty())
        return Entity::Person;
    if (in.fundAccId >= 1)
        return Entity::Account;
    if (in.serviceId > 0)
        return Entity::Service;
    if (in.storeId > 0)
        return Entity::Store;
    return Entity::None;
}

// Any user name names an employee (a one-letter name too), unless a person is named.
bool isEmployee(const Input &in)
{
    return in.personId < 1 && !in.employeeUsername.isEmpty() && entityOf(in) == Entity::Person;
}

bool sortNewToOld() { return MyPreferences::getPrefrences().getBool(QLatin1String(sortPreference)).value_or(true); }
bool mergeAttached() { return MyPreferences::getPrefrences().getBool(QLatin1String(mergePreference)).value_or(false); }

namespace {

// The usual stored time text, 'd' standing for a digit.
constexpr char usualForm[] = "dddd/dd/dd - dd:dd:dd";
constexpr qsizetype usualSize = sizeof(usualForm) - 1;

// The digits of a text in the usual form, each read by `digitOf` (its value, or −1 for a
// character that is no digit of the set), as one number; −1 for any other text.
template <typename Ch, typename DigitOf>
qint64 usualDigits(const Ch *c, qsizetype size, DigitOf digitOf)
{
    if (size != usualSize)
        return -1;
    qint64 v = 0;
    for (qsizetype i = 0; i < usualSize; ++i) {
        if (usualForm[i] == 'd') {
            const int d = digitOf(c[i]);
            if (d < 0)
                return -1;
            v = v * 10 + d;
        } else if (c[i] != Ch(usualForm[i])) {
            return -1;
        }
    }
    return v;
}

int latinDigit(char16_t c) { return c >= u'0' && c <= u'9' ? int(c - u'0') : -1; }
int persianDigit(char16_t c) { return c >= u'\u06F0' && c <= u'\u06F9' ? int(c - u'\u06F0') : -1; }

} // namespace

DateText::DateText(const QString &text)
{
    const auto *c = reinterpret_cast<const char16_t *>(text.utf16());
    if (const qint64 latin = usualDigits(c, text.size(), latinDigit); latin >= 0)
        m_digits = latin;
    else if (const qint64 persian = usualDigits(c, text.size(), persianDigit); persian >= 0)
        m_digits = persian + persianDigits;
    else if (!text.isEmpty()) {
        m_other = new Other;
        m_other->text = text;
    }
}

qint64 DateText::usualLatinDigits(QByteArrayView utf8)
{
    // Read for every row of a long list: the separators first, then the digits' places.
    const char *c = utf8.data();
    if (utf8.size() != usualSize || c[4] != '/' || c[7] != '/' || c[10] != ' ' || c[11] != '-' || c[12] != ' '
        || c[15] != ':' || c[18] != ':')
        return -1;
    qint64 v = 0;
    for (const int at : {0, 1, 2, 3, 5, 6, 8, 9, 13, 14, 16, 17, 19, 20}) {
        const unsigned d = unsigned(c[at]) - unsigned('0');
        if (d > 9)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

QString DateText::text() const
{
    if (m_digits < 0)
        return otherText();
    const bool persian = m_digits >= persianDigits;
    qint64 v = persian ? m_digits - persianDigits : m_digits;
    const char16_t zero = persian ? u'\u06F0' : u'0';
    QString out(usualSize, Qt::Uninitialized);
    auto *o = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = usualSize - 1; i >= 0; --i) {
        if (usualForm[i] == 'd') {
            o[i] = char16_t(zero + v % 10);
            v /= 10;
        } else {
            o[i] = char16_t(usualForm[i]);
        }
    }
    return out;
}

const Goods &Struct::noGoods()
{
    static const Goods none;
    return none;
}

namespace {

// Stored numbers are read as they are; texts through the tolerant parser.
double num(const SqlStatement &st, int column)
{
    const int type = st.columnType(column);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return st.real(column);
    return Test::tDoubleUtf8(st.utf8(column));
}

// Exact addition: whole amounts within 2^53 add exactly as doubles; any other goes through the
// exact decimal sum.
double add(double a, double b)
{
    constexpr double limit = 9007199254740992.0; // 2^53
    if (std::trunc(a) == a && std::trunc(b) == b && std::fabs(a) < limit / 2 && std::fabs(b) < limit / 2)
        return a + b;
    // Amounts of one or two decimals add as hundredths. Below 2^40 no two hundredths are the same
    // double, so a double that is the nearest to some hundredths has them as its shortest decimal
    // (the one the exact sum reads), and one division of their exact sum is the double nearest
    // to the exact decimal sum, as the exact sum rounds it.
    constexpr double hundredthsLimit = 1099511627776.0; // 2^40
    if (std::fabs(a) < hundredthsLimit && std::fabs(b) < hundredthsLimit) {
        const double ha = std::nearbyint(a * 100), hb = std::nearbyint(b * 100);
        if (ha / 100 == a && hb / 100 == b)
            return (ha + hb) / 100;
    }
    return Common::sum2(a, b);
}

// The date part's digits of a stored "1403/01/10 - 10:00:00" read in place; any other text goes
// through the calendar's reader.
qint64 onlyDateLong(const QString &t)
{
    qint64 v = 0;
    int digits = 0;
    for (QChar c : t) {
        if (c == u'-')
            break;
        if (c == u'/' || c == u' ')
            continue;
        if (c < u'0' || c > u'9' || ++digits > 18)
            return MyDate::convertOnlyDateToLongDate(t);
        v = v * 10 + (c.unicode() - u'0');
    }
    return t.size() < 2 ? 0 : v;
}

// Both keys of a stored date read from its bytes: the time key (every digit, as
// MyDate::convertDateToLongDate reads it) and the day key (the digits before the " - ", as
// onlyDateLong). Anything but Latin digits and separators goes through the text readers.
std::pair<qint64, qint64> dateKeys(QByteArrayView bytes, const QString &text)
{
    qint64 when = 0, day = 0;
    int digits = 0;
    bool inDay = true;
    for (char c : bytes) {
        if (c == '-') {
            inDay = false;
            continue;
        }
        if (c == '/' || c == ' ' || (c == ':' && !inDay))
            continue;
        if (c < '0' || c > '9' || digits == 18)
            return {MyDate::convertDateToLongDate(text), onlyDateLong(text)};
        when = when * 10 + (c - '0');
        ++digits;
        if (inDay)
            day = day * 10 + (c - '0');
    }
    if (digits == 0)
        return {MyDate::convertDateToLongDate(text), onlyDateLong(text)};
    return {when, bytes.size() < 2 ? 0 : day};
}

void stamp(Struct &r, const QString &dateTime)
{
    r.dateTime = DateText(dateTime);
    r.dateTimeLong = MyDate::convertDateToLongDate(dateTime);
    r.dateLong = onlyDateLong(dateTime);
}

// A stored date's text and both keys, read from its bytes: the usual form needs no text (its
// digits are the time key, the first eight the day key); a date of Latin digits and separators
// is Latin-1 text as it stands.
std::pair<qint64, qint64> readDate(const SqlStatement &st, int column, DateText &date)
{
    const QByteArrayView bytes = st.utf8(column);
    if (const qint64 digits = DateText::usualLatinDigits(bytes); digits >= 0) {
        date = DateText::fromLatinDigits(digits);
        return {digits, digits / 1000000};
    }
    const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= ' ' && c <= '9'; });
    const QString text = plain ? (bytes.data() ? QString::fromLatin1(bytes) : QString()) : st.text(column);
    date = DateText(text);
    return dateKeys(bytes, text);
}

// The same into a row.
void stamp(Struct &r, const SqlStatement &st, int column)
{
    std::tie(r.dateTimeLong, r.dateLong) = readDate(st, column, r.dateTime);
}

// A stable sort by the keys that moves each row once: a row is large, its key small.
template <typename Key>
void sortBy(QList<Struct> &rows, Key key)
{
    // Most lists arrive in order: that is seen without building the keys.
    bool sorted = true;
    for (qsizetype i = 1; sorted && i < rows.size(); ++i)
        sorted = !(key(rows.at(i)) < key(rows.at(i - 1)));
    if (sorted)
        return;
    using K = decltype(key(rows.first()));
    std::vector<std::pair<K, int>> keys;
    keys.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        keys.emplace_back(key(rows.at(i)), i);
    std::sort(keys.begin(), keys.end());
    // The order applied in place, cycle by cycle (each row moves once, a cycle's first row
    // twice), without a second list.
    Struct *data = rows.data();
    for (int start = 0; start < int(keys.size()); ++start) {
        if (keys[start].second == start || keys[start].second < 0)
            continue;
        Struct held = std::move(data[start]);
        int at = start;
        for (;;) {
            const int from = keys[at].second;
            keys[at].second = -1;
            if (from == start) {
                data[at] = std::move(held);
                break;
            }
            data[at] = std::move(data[from]);
            at = from;
        }
    }
}

void sortAscending(QList<Struct> &rows)
{
    if (!rows.isEmpty())
        sortBy(rows, [](const Struct &r) { return r.dateTimeLong; });
}

// debit − credit + paid − received: what a row adds to the person's debt.
double contribution(const Struct &r) { return add(add(r.debit, -r.credit), add(r.paid, -r.received)); }

// The field that holds a row's own document amount (the one its `priceText` is the text of).
double Struct::*ownAmount(int kind)
{
    switch (kind) {
    case kindSell:
    case kindBackFromBuy:
        return &Struct::debit;
    case kindBuy:
    case kindBackFromSell:
        return &Struct::credit;
    case kindPay:
    case kindChequePay:
        return &Struct::paid;
    case kindRecive:
    case kindChequeRecive:
        return &Struct::received;
    default:
        return nullptr;
    }
}

// An amount read as x, with its long text or an empty one, exactly.
Decimal exactOf(double x, const QString &longText)
{
    return longText.isEmpty() ? InvoiceAmount::exact(x) : Test::tDecimal(longText);
}

// The same contribution with every digit of a long own amount and of long attached totals.
Decimal exactContribution(const Struct &r)
{
    double Struct::*own = r.priceText.isEmpty() ? nullptr : ownAmount(r.kind);
    const auto part = [&](double Struct::*f, const QString &attached) {
        return f == own ? Test::tDecimal(r.priceText) : exactOf(r.*f, r.attachedTexts.text(attached));
    };
    return part(&Struct::debit, {}) - part(&Struct::credit, {}) + part(&Struct::paid, Struct::paidField)
           - part(&Struct::received, Struct::receivedField);
}

// Whether a long stored amount is in what the row adds to the balance.
bool hasLongContribution(const Struct &r)
{
    return (!r.priceText.isEmpty() && ownAmount(r.kind)) || !r.attachedTexts.isEmpty();
}

// The text a running balance shows beside the walk's double once a long amount is in the walk:
// the exact sum's when it is long, or when the walk's double is not the nearest to it (a long
// amount has come and gone, and the doubles lost what it left); else none, and the double shows.
QString exactBalanceText(const Decimal &exact, double walked)
{
    QString text = exact.toAmountText();
    if (!Test::longAmountText(text).isEmpty() || exact.toDouble() != walked)
        return text;
    return {};
}

void openingRow(Struct &first, const QString &startText, int kind)
{
    first = Struct{};
    first.dateTime = DateText(QStringLiteral("تا: ") + startText);
    first.kind = kind;
}

// The id and texts of a deposit or withdrawal as read, which its row takes over when it is built.
struct AccountTexts
{
    qint64 id = 0;
    DateText dateTime;
    QString info;
    QString priceText; // the stored price's text when a double cannot hold it whole
};

// What the order and the running balance of a deposit or withdrawal need, in one small record:
// the sorts and the balance walk over one array of them, and each row's texts are touched once.
struct AccountStep
{
    qint64 when = 0, day = 0;
    double price = 0;
    int kind = 0;
    int read = 0; // its place among the rows as read
};

// A movement of a product as read, before its row is built.
struct ProductRead
{
    qint64 id = 0, partyId = 0;
    int kind = 0;
    bool isSub = false, returned = false;
    DateText dateTime;
    QString info, name;
    double price = 0, quantity = 0, subQuantity = 0;
    QString priceText; // the stored price's text when a double cannot hold it whole
};

// The order of a gathering's rows as they were read (small records: a row is built once, in
// its place, after the order is known). `before` holds the rows ahead of the period in time
// order, `kept` the rows shown (all of them without a period), ties in read order.
struct ReadOrder
{
    std::vector<int> before, kept;
};

ReadOrder readOrder(const std::vector<std::pair<qint64, qint64>> &whenAndDay, bool period, qint64 from, qint64 to)
{
    std::vector<int> order(whenAndDay.size());
    std::iota(order.begin(), order.end(), 0);
    const auto earlier = [&](int a, int b) { return whenAndDay[a].first < whenAndDay[b].first; };
    if (!std::is_sorted(order.begin(), order.end(), earlier)) {
        // (time, read position) pairs: a plain sort of them is the stable order.
        std::vector<std::pair<qint64, int>> keys(order.size());
        for (int i = 0; i < int(keys.size()); ++i)
            keys[i] = {whenAndDay[i].first, i};
        std::sort(keys.begin(), keys.end());
        for (int i = 0; i < int(keys.size()); ++i)
            order[i] = keys[i].second;
    }
    ReadOrder out;
    if (!period) {
        out.kept = std::move(order);
        return out;
    }
    for (int i : order) {
        const qint64 day = whenAndDay[i].second;
        if (day < from)
            out.before.push_back(i);
        else if (day <= to)
            out.kept.push_back(i);
    }
    return out;
}

// The display order of the kept rows behind the opening row (−1, when there is one): stably by
// time, then kind, as MState::sort puts them.
template <typename KeyOf>
std::vector<int> displayOrder(const std::vector<int> &kept, bool opening, KeyOf keyOf)
{
    std::vector<int> seq;
    seq.reserve(kept.size() + 1);
    if (opening)
        seq.push_back(-1);
    seq.insert(seq.end(), kept.begin(), kept.end());
    const auto less = [&](int a, int b) { return keyOf(a) < keyOf(b); };
    if (!std::is_sorted(seq.begin(), seq.end(), less))
        std::stable_sort(seq.begin(), seq.end(), less);
    return seq;
}

} // namespace

} // namespace EntityReport

Q_DECLARE_TYPEINFO(EntityReport::AccountTexts, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(EntityReport::ProductRead, Q_RELOCATABLE_TYPE);

namespace EntityReport {

MState::MState(Input in) : input(std::move(in))
{
    entity = entityOf(input);
    employee = input.employeeUsername;
}

void MState::readProduct()
{
    const qint64 product = input.skuId >= 1 ? SKU::getProuctId(input.skuId) : input.productId;
    zarib = Product::getZarib(product);
    isAdvanced = Product::isAdvanced(product);
}

void MState::check(qint64 n) const
{
    if ((n & 255) == 0 && control && control->cancelled.load())
        throw ReportCancelled();
}

bool MState::readReport()
{
    if (periodChoice == 4 && (fromLong == 0 || toLong == 0))
        return false;
    // Dropped, not cleared: a cleared list shared with the shown rows would allocate its
    // capacity again, only to be replaced.
    allRows = {};
    shownRows = {};
    switch (entity) {
    case Entity::Product:
        startProductReport();
        break;
    case Entity::Person:
        startPersonReport();
        break;
    case Entity::Account:
        startFundAccReport();
        break;
    case Entity::Service:
        startServiceReport();
        break;
    case Entity::Store:
        startStoreReport();
        break;
    case Entity::None:
        break;
    }
    return true;
}

void MState::finish(bool inDisplayOrder)
{
    if (!inDisplayOrder)
        sort(allRows);
    else if (!newToOld)
        std::reverse(allRows.begin(), allRows.end()); // as sort() leaves rows already in order
    shownRows = allRows;
    applyCheckBox();
}

// --- product or variant -------------------------------------------------------------------

void MState::startProductReport()
{
    const bool bySku = input.skuId >= 1;
    const qint64 product = bySku ? SKU::getProuctId(input.skuId) : input.productId;
    // The product's name and units in one read, as Product::getName and getUnit read them.
    QString unit, subUnit;
    QHash<qint64, QString> productNames;
    {
        SqlStatement own =
            DB::db().prepare(QStringLiteral("SELECT name, unit, unit_sub FROM product WHERE product_id = ? LIMIT 1"));
        own.bind(1, product);
        if (own.step()) {
            const auto value = [&own](int c) {
                return own.columnType(c) == SQLITE_FLOAT ? KeyValue::doubleText(own.real(c)) : own.text(c);
            };
            productNames.insert(product, value(0));
            unit = value(1);
            subUnit = value(2);
        } else {
            productNames.insert(product, QString());
        }
    }
    SqlStatement st = DB::db().prepare(
        QStringLiteral(
            "SELECT in_out_id, product_id, sku_id, person_id, date_time, price, info, is_sub, input, output, "
            "from_store_id, back_buy_sell_id FROM in_out WHERE ")
        + (bySku ? QStringLiteral("sku_id = ?") : QStringLiteral("product_id = ?")) + QStringLiteral(" AND remove = 0")
        + QStringLiteral(" AND year = ?2"));
    st.bind(1, bySku ? input.skuId : input.productId);
    st.bind(2, DB::currentYear());
    QHash<qint64, QString> skuNames;
    QList<ProductRead> read;
    std::vector<std::pair<qint64, qint64>> when;
    qint64 n = 0;
    while (st.step()) {
        check(++n);
        if (st.int64(10) >= 1)
            continue; // a transfer between stores leaves the stock as it is
        const bool isSub = st.int64(7) == 1;
        const double in = num(st, 8), out = num(st, 9);
        const double mainIn = isSub ? 0 : in, mainOut = isSub ? 0 : out;
        const double subIn = isSub ? in : 0, subOut = isSub ? out : 0;
        ProductRead r;
        if (mainIn > 0 || subIn > 0) {
            r.kind = kindInput;
            r.quantity = mainIn;
            r.subQuantity = subIn;
        } else if (mainOut > 0 || subOut > 0) {
            r.kind = kindOutput;
            r.quantity = mainOut;
            r.subQuantity = subOut;
        } else {
            continue;
        }
        r.isSub = isSub;
        r.id = st.int64(0);
        const qint64 sku = st.int64(2);
        qint64 rowProduct = st.int64(1);
        if (rowProduct < 1 && sku > 0)
            rowProduct = SKU::getProuctId(sku);
        auto name = productNames.find(rowProduct);
        if (name == productNames.end())
            name = productNames.insert(rowProduct, Product::getName(rowProduct));
        r.name = *name;
        if (sku > 0) {
            auto s = skuNames.find(sku);
            if (s == skuNames.end())
                s = skuNames.insert(sku, SKU::getName(sku));
            r.name = *s;
        }
        r.partyId = st.int64(3);
        when.push_back(readDate(st, 4, r.dateTime));
        r.price = readAmountCell(st, 5, r.priceText);
        r.info = st.text(6);
        r.returned = st.int64(11) > 0;
        read.append(std::move(r));
    }
    const ReadOrder order = readOrder(when, hasPeriod(), fromLong, toLong);
    double main = 0, sub = 0;
    const auto step = [&](int i) {
        const double sign = read[i].kind == kindInput ? 1 : -1;
        main = add(main, sign * read[i].quantity);
        sub = add(sub, sign * read[i].subQuantity);
    };
    for (int i : order.before)
        step(i);
    if (hasPeriod()) {
        openingRow(firstRow, periodStartText, kindStockOpening);
        firstRow.editGoods().stockMain = main;
        firstRow.editGoods().stockSub = sub;
    }
    std::vector<std::pair<double, double>> stock(read.size());
    for (int i : order.kept) {
        step(i);
        // A negative sub figure borrows one main unit for showing only.
        stock[i] = sub < 0 && main >= 1 ? std::pair{add(main, -1), add(zarib, sub)} : std::pair{main, sub};
    }
    const std::vector<int> seq = displayOrder(order.kept, hasPeriod(), [&](int i) {
        return i < 0 ? std::pair{firstRow.dateTimeLong, firstRow.kind} : std::pair{when[i].first, read[i].kind};
    });
    QList<Struct> rows;
    rows.reserve(qsizetype(seq.size()));
    for (int i : seq) {
        if (i < 0) {
            rows.append(firstRow);
            continue;
        }
        ProductRead &from = read[i];
        Struct &r = rows.emplaceBack();
        r.id = from.id;
        r.dateTime = std::move(from.dateTime);
        r.info = std::move(from.info);
        r.dateLong = when[i].second;
        r.dateTimeLong = when[i].first;
        r.kind = from.kind;
        r.partyId = from.partyId;
        r.price = from.price;
        r.priceText = std::move(from.priceText);
        r.isSub = from.isSub;
        Goods &g = r.editGoods();
        std::tie(g.stockMain, g.stockSub) = stock[i];
        g.quantity = from.quantity;
        g.subQuantity = from.subQuantity;
        g.unit = unit;
        g.subUnit = subUnit;
        if (from.returned)
            g.note = QStringLiteral("برگشت کالا");
        g.name = std::move(from.name);
    }
    allRows = std::move(rows);
    finish(true);
}

// --- person or employee -------------------------------------------------------------------

void MState::startPersonReport()
{
    const bool byUser = isEmployee(input);
    const qint64 person = input.personId;
    const auto prepare = [&](const QString &table, const QString &columns, const QString &personWhere) {
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table
                                           + QStringLiteral(" WHERE remove = 0 AND year = ?1 AND ")
                                           + (byUser ? QStringLiteral("insert_by_user = ?2") : personWhere));
        st.bind(1, DB::currentYear());
        if (byUser)
            st.bind(2, input.employeeUsername);
        else
            st.bind(2, person);
        return st;
    };
    QList<Struct> rows;
    qint64 n = 0;

    // The payments and cheques of an invoice join its row; true when the invoice is listed.
    // What was received from the person counts as received and what was paid to them as paid,
    // whichever the invoice's kind: joining rows never changes the balance. A document between
    // two others keeps its row.
    QMultiHash<qint64, int> invoiceRows;
    // A long amount joins with every digit, into the total's text.
    const auto attach = [&](qint64 invoiceId, double amount, const QString &amountText, int direction) {
        bool matched = false;
        const QString &field = direction > 0 ? Struct::receivedField : Struct::paidField;
        for (auto it = invoiceRows.constFind(invoiceId); it != invoiceRows.cend() && it.key() == invoiceId; ++it) {
            Struct &r = rows[it.value()];
            double &total = direction > 0 ? r.received : r.paid;
            const QString totalText = r.attachedTexts.text(field);
            if (amountText.isEmpty() && totalText.isEmpty()) {
                total = add(total, amount);
            } else {
                const Decimal exact = exactOf(total, totalText) + exactOf(amount, amountText);
                total = exact.toDouble();
                r.attachedTexts.set(field, exact.toAmountText());
            }
            r.docRemaining = contribution(r);
            matched = true;
        }
        return matched;
    };

    // The invoices and the returns, the shop (-1) on one side: `shopBuys` is the kind of a row
    // the shop buys in, whose amount is the person's credit on an invoice and debit on a return.
    const auto readDocuments = [&](const QString &table, const QString &idColumn, auto shopBuys, auto shopSells,
                                   bool invoice) {
        SqlStatement st = prepare(table, idColumn + QStringLiteral(", buyer_id, seller_id, amount, date_time, info"),
                                  QStringLiteral("(buyer_id = ?2 OR seller_id = ?2)"));
        while (st.step()) {
            check(++n);
            Struct r;
            r.id = st.int64(0);
            const qint64 buyer = st.int64(1), seller = st.int64(2);
            const double amount = readAmountCell(st, 3, r.priceText);
            if (buyer == -1) {
                r.kind = shopBuys;
                (invoice ? r.credit : r.debit) = amount;
                r.partyId = seller;
            } else if (seller == -1) {
                r.kind = shopSells;
                (invoice ? r.debit : r.credit) = amount;
                r.partyId = buyer;
            }
            stamp(r, st, 4);
            r.info = st.text(5);
            // An invoice's own net, whether or not anything joins it.
            if (invoice)
                r.docRemaining = contribution(r);
            rows.append(std::move(r));
        }
    };
    readDocuments(QStringLiteral("buy_sell"), QStringLiteral("buy_sell_id"), kindBuy, kindSell, true);
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).kind == kindBuy || rows.at(i).kind == kindSell)
            invoiceRows.insert(rows.at(i).id, i);
    {
        SqlStatement st =
            prepare(QStringLiteral("pay_recive"),
                    QStringLiteral("pay_recive_id, payer_id, receiver_id, amount, date_time, info, buy_sell_id"),
                    QStringLiteral("(payer_id = ?2 OR receiver_id = ?2)"));
        while (st.step()) {
            check(++n);
            const qint64 id = st.int64(0);
            if (id == 0)
                continue;
            QString amountText;
            const double amount = readAmountCell(st, 3, amountText);
            const qint64 invoice = st.int64(6);
            const qint64 payer = st.int64(1), receiver = st.int64(2);
            // An employee's documents are read from the shop's side.
            const bool fromPerson = byUser ? receiver == -1 : payer == person;
            const bool toPerson = !fromPerson && (byUser ? payer == -1 : receiver == person);
            if (merge && invoice > 0 && (fromPerson || toPerson)
                && attach(invoice, amount, amountText, fromPerson ? 1 : -1))
                continue;
            Struct r;
            r.id = id;
            if (fromPerson) {
                r.kind = kindRecive;
                r.received = amount;
                r.partyId = payer;
            } else if (toPerson) {
                r.kind = kindPay;
                r.paid = amount;
                r.partyId = receiver;
            }
            r.priceText = std::move(amountText);
            stamp(r, st, 4);
            r.info = st.text(5);
            rows.append(std::move(r));
        }
    }
    {
        SqlStatement st =
            prepare(QStringLiteral("cheque"),
                    QStringLiteral("cheque_id, is_passed, buy_sell_id, amount, date_time, due_date, transfer_to_id, "
                                   "transfer_date_time, cheque_number, payer_id, receiver_id"),
                    QStringLiteral("(payer_id = ?2 OR receiver_id = ?2 OR transfer_to_id = ?2)"));
        while (st.step()) {
            check(++n);
            const qint64 id = st.int64(0);
            if (id == 0 || st.int64(1) == 3)
                continue;
            QString amountText;
            const double amount = readAmountCell(st, 3, amountText);
            const qint64 invoice = st.int64(2);
            const qint64 transferTo = st.int64(6), payer = st.int64(9), receiver = st.int64(10);
            const bool passedOn = !byUser && transferTo == person;
            const int direction = passedOn || payer == -1 ? -1 : receiver == -1 ? 1 : 0;
            if (merge && invoice > 0 && direction != 0 && attach(invoice, amount, amountText, direction))
                continue;
            Struct r;
            r.id = id;
            QString dateTime = st.text(4);
            const QString due = st.text(5);
            if (!due.isEmpty())
                r.info = QStringLiteral("سررسید: ") + due;
            if (passedOn) {
                r.kind = kindChequePay;
                r.paid = amount;
                r.partyId = transferTo;
                r.info += QStringLiteral("\n (واگذار شده)");
                QString transferDate = st.text(7);
                if (!transferDate.isEmpty()) {
                    if (!transferDate.contains(u':'))
                        transferDate += QStringLiteral(" - 00:00:00");
                    dateTime = transferDate;
                }
            } else if (payer == -1) {
                r.kind = kindChequePay;
                r.paid = amount;
                r.partyId = receiver;
            } else if (receiver == -1) {
                r.kind = kindChequeRecive;
                r.received = amount;
                r.partyId = payer;
            }
            r.priceText = std::move(amountText);
            const QString number = st.text(8);
            if (!number.isEmpty())
                r.info += QStringLiteral("\nشماره چک: ") + number;
            r.info = r.info.trimmed();
            stamp(r, dateTime);
            rows.append(std::move(r));
        }
    }
    readDocuments(QStringLiteral("back_buy_sell"), QStringLiteral("back_buy_sell_id"), kindBackFromBuy,
                  kindBackFromSell, false);
    // An invoice's remainder with a long amount in it: its every digit, and its double the nearest
    // to it (the doubles' own difference may be far off).
    for (auto it = invoiceRows.cbegin(); it != invoiceRows.cend(); ++it) {
        Struct &r = rows[it.value()];
        if (hasLongContribution(r)) {
            const Decimal exact = exactContribution(r);
            r.docRemaining = exact.toDouble();
            r.attachedTexts.set(Struct::remainingField, exact.toAmountText());
        }
    }
    sortAscending(rows);

    const bool anyLong = std::any_of(rows.cbegin(), rows.cend(), hasLongContribution);
    QList<Struct> before;
    if (anyLong && hasPeriod())
        for (const Struct &r : std::as_const(rows))
            if (r.dateLong < fromLong)
                before.append(r);
    runningBalance(rows, kindPersonOpening, &Struct::balance, contribution);
    if (anyLong)
        exactRunningBalance(rows, before);
    allRows = std::move(rows);
    finish();
}

void MState::runningBalance(QList<Struct> &rows, int openingKind, double Struct::*field, double (*step)(const Struct &))
{
    double balance = 0;
    if (hasPeriod()) {
        QList<Struct> kept;
        for (const Struct &r : std::as_const(rows)) {
            if (r.dateLong < fromLong)
                balance = add(balance, step(r));
            else if (r.dateLong <= toLong)
                kept.append(r);
        }
        openingRow(firstRow, periodStartText, openingKind);
        firstRow.*field = balance;
        kept.prepend(firstRow);
        rows = std::move(kept);
    }
    for (Struct &r : rows) {
        if (r.isOpening())
            continue;
        balance = add(balance, step(r));
        r.*field = balance;
    }
}

void MState::exactRunningBalance(QList<Struct> &rows, const QList<Struct> &before)
{
    // A long amount is in the walk: the balances are summed again exactly, each shown with every
    // digit (the doubles stay as the walk rounded them).
    Decimal balance;
    for (const Struct &r : before)
        balance += exactContribution(r);
    for (Struct &r : rows) {
        if (!r.isOpening())
            balance += exactContribution(r);
        r.balanceText = exactBalanceText(balance, r.balance);
    }
}

// --- cash box or bank account -------------------------------------------------------------

void MState::startFundAccReport()
{
    // The texts in blocks, never moved as they grow: a long account's are written once.
    std::deque<AccountTexts> texts;
    std::vector<AccountStep> steps;
    std::size_t deposits = 0;
    qint64 n = 0;
    for (const auto &[table, kind] :
         {std::pair{QStringLiteral("deposit"), kindDeposit}, std::pair{QStringLiteral("withdrawal"), kindWithdrawal}}) {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT ") + table + QStringLiteral("_id, date_time, price, info FROM ") + table
            + QStringLiteral(" WHERE fund_acc_id = ? AND remove = 0") + QStringLiteral(" AND year = ?2"));
        st.bind(1, input.fundAccId);
        st.bind(2, DB::currentYear());
        while (st.step()) {
            check(++n);
            AccountTexts &t = texts.emplace_back();
            AccountStep &s = steps.emplace_back();
            std::tie(s.when, s.day) = readDate(st, 1, t.dateTime);
            t.info = st.text(3);
            t.id = st.int64(0);
            s.price = readAmountCell(st, 2, t.priceText);
            s.kind = kind;
            s.read = int(steps.size()) - 1;
        }
        if (kind == kindDeposit)
            deposits = steps.size();
    }
    // Time order, ties in read order; then the period's rows kept behind what came before it.
    // When each table's rows come in time order (as documents are mostly entered), the two runs
    // are merged instead.
    const auto byTime = [](const AccountStep &a, const AccountStep &b) {
        return a.when != b.when ? a.when < b.when : a.read < b.read;
    };
    const auto middle = steps.begin() + std::ptrdiff_t(deposits);
    if (std::is_sorted(steps.begin(), middle, byTime) && std::is_sorted(middle, steps.end(), byTime))
        std::inplace_merge(steps.begin(), middle, steps.end(), byTime);
    else
        std::sort(steps.begin(), steps.end(), byTime);
    const auto step = [](const AccountStep &s) { return s.kind == kindDeposit ? s.price : -s.price; };
    // A long stored amount among the movements: the balances are also summed exactly, so each
    // shows every digit.
    const bool anyLong =
        std::any_of(texts.cbegin(), texts.cend(), [](const AccountTexts &t) { return !t.priceText.isEmpty(); });
    Decimal exact;
    const auto exactStep = [&](const AccountStep &s) {
        const QString &text = texts[s.read].priceText;
        const Decimal price = text.isEmpty() ? InvoiceAmount::exact(s.price) : Test::tDecimal(text);
        exact = s.kind == kindDeposit ? exact + price : exact - price;
    };
    const auto exactText = [&](double walked) { return anyLong ? exactBalanceText(exact, walked) : QString(); };
    double balance = 0;
    if (hasPeriod()) {
        std::size_t kept = 0;
        for (const AccountStep &s : steps) {
            if (s.day < fromLong) {
                balance = add(balance, step(s));
                if (anyLong)
                    exactStep(s);
            } else if (s.day <= toLong) {
                steps[kept++] = s;
            }
        }
        steps.resize(kept);
        openingRow(firstRow, periodStartText, kindAccountOpening);
        firstRow.fundBalance = balance;
        firstRow.balanceText = exactText(balance);
    }
    std::vector<double> running(steps.size());
    std::vector<QString> runningText(anyLong ? steps.size() : 0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        running[i] = balance = add(balance, step(steps[i]));
        if (anyLong) {
            exactStep(steps[i]);
            runningText[i] = exactText(balance);
        }
    }
    std::vector<int> kept(steps.size());
    std::iota(kept.begin(), kept.end(), 0);
    const std::vector<int> seq = displayOrder(kept, hasPeriod(), [&](int i) {
        return i < 0 ? std::pair{firstRow.dateTimeLong, firstRow.kind} : std::pair{steps[i].when, steps[i].kind};
    });
    // Each row built once, in display order and in its place, from its small record and its
    // texts: the rows' memory is written in one pass.
    QList<Struct> rows;
    rows.reserve(qsizetype(seq.size()));
    for (const int i : seq) {
        if (i < 0) {
            rows.append(firstRow);
            continue;
        }
        const AccountStep &s = steps[i];
        AccountTexts &t = texts[s.read];
        Struct &r = rows.emplaceBack();
        r.id = t.id;
        r.dateTime = std::move(t.dateTime);
        r.info = std::move(t.info);
        r.kind = s.kind;
        r.dateTimeLong = s.when;
        r.dateLong = s.day;
        r.price = s.price;
        r.priceText = std::move(t.priceText);
        r.fundBalance = running[i];
        if (anyLong)
            r.balanceText = std::move(runningText[i]);
    }
    allRows = std::move(rows);
    finish(true);
}

// --- service ------------------------------------------------------------------------------

void MState::startServiceReport()
{
    const QString unit = Service::getUnit(input.serviceId, QString());
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT in_out_id, date_time, price, info, input, output FROM in_out "
                                        "WHERE service_id = ? AND remove = 0")
                         + QStringLiteral(" AND year = ?2"));
    st.bind(1, input.serviceId);
    st.bind(2, DB::currentYear());
    QList<Struct> rows;
    qint64 n = 0;
    while (st.step()) {
        check(++n);
        Struct r;
        stamp(r, st, 1);
        if (hasPeriod() && (r.dateLong < fromLong || r.dateLong > toLong))
            continue;
        r.id = st.int64(0);
        r.price = num(st, 2);
        r.info = st.text(3);
        const double in = num(st, 4);
        r.kind = in > 0 ? kindInput : kindOutput;
        Goods &g = r.editGoods();
        g.quantity = in > 0 ? in : num(st, 5);
        g.unit = unit;
        rows.append(std::move(r));
    }
    allRows = std::move(rows);
    finish();
}

// --- store --------------------------------------------------------------------------------

void MState::startStoreReport()
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT in_out_id, product_id, sku_id, date_time, price, info, input, output, is_sub "
                       "FROM in_out WHERE store_id = ? AND remove = 0")
        + QStringLiteral(" AND year = ?2"));
    st.bind(1, input.storeId);
    st.bind(2, DB::currentYear());
    struct Names
    {
        QString name, unit, subUnit;
    };
    QHash<qint64, Names> products;
    QList<Struct> rows;
    qint64 n = 0;
    while (st.step()) {
        check(++n);
        qint64 product = st.int64(1);
        const qint64 sku = st.int64(2);
        if (product == 0 && sku == 0)
            continue;
        const double in = num(st, 6), out = num(st, 7);
        Struct r;
        if (in > 0)
            r.kind = kindInput;
        else if (out > 0)
            r.kind = kindOutput;
        else
            continue;
        if (product < 1)
            product = SKU::getProuctId(sku);
        auto p = products.find(product);
        if (p == products.end())
            p = products.insert(product, {Product::getName(product), Product::getUnit(product, QString()),
                                          Product::getSubUnit(product, QString())});
        r.id = st.int64(0);
        stamp(r, st, 3);
        r.price = num(st, 4);
        r.info = st.text(5);
        r.isSub = st.int64(8) == 1;
        Goods &g = r.editGoods();
        g.quantity = std::max(in, out);
        g.name = p->name;
        if (sku > 0)
            g.name += u' ' + SKU::getName(sku);
        g.unit = r.isSub ? p->subUnit : p->unit;
        rows.append(std::move(r));
    }
    sortAscending(rows);
    if (hasPeriod())
        rows.removeIf([this](const Struct &r) { return r.dateLong < fromLong || r.dateLong > toLong; });
    allRows = std::move(rows);
    finish();
}

// --- order and filter ---------------------------------------------------------------------

void MState::sort(QList<Struct> &rows) const
{
    if (!rows.isEmpty())
        sortBy(rows, [](const Struct &r) { return std::pair{r.dateTimeLong, r.kind}; });
    // The preference set (or unset) keeps the ascending order with the opening row on top.
    if (!newToOld)
        std::reverse(rows.begin(), rows.end());
}

int MState::getIndex(const QList<Struct> &rows, const Struct &row) const
{
    QList<Struct> copy = rows;
    copy.append(row);
    sort(copy);
    return int(copy.indexOf(row));
}

void MState::setAllPersonFlags(bool on)
{
    showAll = showBuy = showSell = showRecive = showPay = showBackFromBuy = showBackFromSell = on;
}

void MState::applyCheckBox()
{
    // Every gathering leaves the rows in display order, so the rows kept by the flags, taken in
    // that order, stand where inserting each at its getIndex would put it. Opening rows and
    // rows of no kind stay.
    const auto shown = [this](const Struct &r) {
        switch (r.kind) {
        case kindBuy:
            return showBuy;
        case kindSell:
            return showSell;
        case kindRecive:
        case kindChequeRecive:
            return showRecive;
        case kindPay:
        case kindChequePay:
            return showPay;
        case kindBackFromBuy:
            return showBackFromBuy;
        case kindBackFromSell:
            return showBackFromSell;
        case kindInput:
            return showInput;
        case kindOutput:
            return showOutput;
        case kindDeposit:
            return showDeposit;
        case kindWithdrawal:
            return showWithdrawal;
        default:
            return true;
        }
    };
    if (entity == Entity::Person && !showBuy && !showSell && !showRecive && !showPay && !showBackFromBuy
        && !showBackFromSell) {
        shownRows.clear();
        return;
    }
    if (showInput && showOutput && showDeposit && showWithdrawal && showBuy && showSell && showRecive && showPay
        && showBackFromBuy && showBackFromSell) {
        shownRows = allRows; // every kind shown
        return;
    }
    if (std::all_of(allRows.cbegin(), allRows.cend(), shown)) {
        shownRows = allRows;
        return;
    }
    shownRows.clear();
    shownRows.reserve(allRows.size());
    for (const Struct &r : std::as_const(allRows))
        if (shown(r))
            shownRows.append(r);
}

// --- summary ------------------------------------------------------------------------------

Summary summaryOf(const MState &state)
{
    Summary s;
    const double factor = state.zarib == 0 ? 1 : state.zarib;
    // Where a long stored amount is among the rows, the money sums are also added exactly, and
    // each that a long amount is in keeps its text (its double the nearest to it).
    bool anyLong = std::any_of(state.shownRows.cbegin(), state.shownRows.cend(),
                               [](const Struct &r) { return !r.priceText.isEmpty() || !r.attachedTexts.isEmpty(); });
    enum Money { Buy, Sell, Pay, Receive, ChequePay, ChequeReceive, BackFromBuy, BackFromSell, Deposit, Withdrawal };
    struct Sum
    {
        const char *name;
        double Summary::*field;
        Decimal exact{};
        bool anyLong = false;
    };
    Sum sums[] = {{"buy", &Summary::buy},
                  {"sell", &Summary::sell},
                  {"pay", &Summary::pay},
                  {"receive", &Summary::receive},
                  {"chequePay", &Summary::chequePay},
                  {"chequeReceive", &Summary::chequeReceive},
                  {"backFromBuy", &Summary::backFromBuy},
                  {"backFromSell", &Summary::backFromSell},
                  {"deposit", &Summary::deposit},
                  {"withdrawal", &Summary::withdrawal}};
    const auto take = [&](Money m, double x, const QString &text = {}) {
        Sum &sum = sums[m];
        s.*sum.field = add(s.*sum.field, x);
        if (anyLong) {
            sum.exact += exactOf(x, text);
            sum.anyLong = sum.anyLong || !text.isEmpty();
        }
    };
    const auto pass = [&] {
        for (const Struct &r : state.shownRows) {
            switch (r.kind) {
            case kindBuy:
                take(Buy, r.credit, r.priceText);
                take(Pay, r.paid, r.attachedTexts.text(Struct::paidField));
                break;
            case kindSell:
                take(Sell, r.debit, r.priceText);
                take(Receive, r.received, r.attachedTexts.text(Struct::receivedField));
                break;
            case kindPay:
                take(Pay, r.paid, r.priceText);
                break;
            case kindRecive:
                take(Receive, r.received, r.priceText);
                break;
            case kindChequePay:
                take(ChequePay, r.paid, r.priceText);
                break;
            case kindChequeRecive:
                take(ChequeReceive, r.received, r.priceText);
                break;
            case kindBackFromBuy:
                take(BackFromBuy, r.debit, r.priceText);
                break;
            case kindBackFromSell:
                take(BackFromSell, r.credit, r.priceText);
                break;
            case kindInput:
            case kindOutput: {
                const Goods &g = r.goods();
                const double q =
                    state.entity == Entity::Product && r.isSub ? Common::devide(g.subQuantity, factor) : g.quantity;
                if (r.kind == kindInput)
                    s.input = add(s.input, q);
                else
                    s.output = add(s.output, q);
                break;
            }
            case kindDeposit:
                take(Deposit, r.price, r.priceText);
                break;
            case kindWithdrawal:
                take(Withdrawal, r.price, r.priceText);
                break;
            default:
                break;
            }
        }
    };
    pass();
    // Short amounts whose sum passes 2^53 are no longer held whole by the double sum: the pass
    // runs again, exactly, and such a sum keeps its exact text too.
    const bool pastDouble = std::any_of(std::begin(sums), std::end(sums),
                                        [&s](const Sum &sum) { return std::fabs(s.*sum.field) >= 9007199254740992.0; });
    if (!anyLong && pastDouble) {
        anyLong = true;
        s = Summary();
        pass();
        for (Sum &sum : sums)
            sum.anyLong = LongAmounts::beyondDouble(sum.exact);
    }
    for (const Sum &sum : sums) {
        if (!sum.anyLong)
            continue;
        s.*sum.field = sum.exact.toDouble();
        s.texts.set(QString::fromLatin1(sum.name), sum.exact.toAmountText());
    }
    return s;
}

} // namespace EntityReport
