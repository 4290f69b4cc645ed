/*
 * Answers the person side of the reports: the persons themselves, what was bought, sold, paid and
 * received in the current year, and who owes whom. An entry routine first reads the person table
 * into a PersonBook, then walks the year's invoices or payments, drops rows by chosen person,
 * existence and period, and by mode either sums into out.persons or adds to out.rows or out.excel.
 * In a document's two sides the id -1 is the shop and 0 the walk-in customer. Amounts travel as a
 * double plus a long text, so that sums stay exact where a double cannot hold the digits.
 * personTotals fills the totals of the other entry routines in one go, walking each document table
 * once, so its filters have to change together with theirs.
 */
#include "reports/PersonHelper.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/FormaterAppend.h"
#include "core/G.h"
#include "core/LongAmounts.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "person/PersonBalance.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"
#include "records/Pay_Recive.h"
#include "core/ExactSum.h"
#include "reports/ReportCells.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <type_traits>
#include <vector>

namespace PersonHelper {

namespace {

// Every person row once: names for the rows (removed persons keep theirs), who is live, and
// the cached sums behind the balance.
struct PersonBook
{
    // One row of the person table; `live` is false for a removed person, who is kept so that old
    // documents can still show a name.
    struct Entry
    {
        qint64 id = 0;
        QString name;
        bool live = false;
        qint64 insertMilli = 0;
        double sell = 0, buy = 0, pay = 0, receive = 0, backFromSell = 0, backFromBuy = 0;
        // The stored texts of those sums a double cannot hold whole, by column (rare).
        LongAmounts longSums;
    };
    QList<Entry> rows; // in the table's order
    // Person id to index in `rows`. The indexes hold because rows are appended and afterwards
    // neither removed nor reordered.
    QHash<qint64, int> byId;
    QString shopName;

    // Reads the whole table with one statement, so that testing or naming a document's person
    // later costs a hash look-up instead of a query per document.
    static PersonBook read()
    {
        PersonBook b;
        b.shopName = Person::getName(-1);
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT person_id, name, remove, insert_time_milli, sell, buy, pay, receive, back_from_sell, back_from_buy "
            "FROM person ORDER BY id"));
        while (st.step()) {
            Entry e;
            e.id = reportcell::intOf(st, 0);
            e.name = st.text(1);
            e.live = st.int64(2) == 0;
            e.insertMilli = reportcell::intOf(st, 3);
            // The column numbers follow the SELECT list: 4 is sell and 9 is back_from_buy. A
            // column put in the middle of the list shifts the numbers after it here too.
            e.sell = e.longSums.read(Person::SELL, st, 4);
            e.buy = e.longSums.read(Person::BUY, st, 5);
            e.pay = e.longSums.read(Person::PAY, st, 6);
            e.receive = e.longSums.read(Person::RECEIVE, st, 7);
            e.backFromSell = e.longSums.read(Person::BACK_FROM_SELL, st, 8);
            e.backFromBuy = e.longSums.read(Person::BACK_FROM_BUY, st, 9);
            // The first row of an id is the one the look-ups read.
            if (!b.byId.contains(e.id)) {
                // The size before the append is the index the row is about to get; with the two
                // lines swapped the hash would point one place past it.
                b.byId.insert(e.id, int(b.rows.size()));
                b.rows.append(std::move(e));
            }
        }
        return b;
    }
    // Gives the shop's name for -1, and an empty text for 0 and for an id the book does not hold.
    QString name(qint64 id) const
    {
        if (id == -1)
            return shopName;
        const auto it = byId.constFind(id);
        return id == 0 || it == byId.constEnd() ? QString() : rows.at(*it).name;
    }
    // The shop, or a person that is not removed.
    bool exists(qint64 id) const
    {
        if (id == -1)
            return true;
        const auto it = byId.constFind(id);
        // Id 0 does not exist here, even if a row carries it, so the payment reports, which ask
        // this of both sides, drop a payment with the walk-in customer.
        return id != 0 && it != byId.constEnd() && rows.at(*it).live;
    }
};

// A long stored amount's text (`longText`) is written with every digit.
QString money(double amount, const RowTexts &texts, const QString &longText = {})
{
    return Formater::format(amount, longText, texts.style) + u' ' + texts.currency;
}
// The same text with the long amount second, the order in which a balance and its long text are at
// hand in personByDebt.
QString money(double amount, const QString &longText, const RowTexts &texts)
{
    return Formater::format(amount, longText, texts.style) + u' ' + texts.currency;
}

QString withCurrency(const QString &header) { return header + QStringLiteral(" (") + G::currency() + u')'; }

// Asks for a cancel once in 1024 rows: `n & 1023` is 0 at 1024, 2048 and so on. Callers raise n
// before the call, so row 1 does not trigger it.
void checkEvery(const ReportQuery &q, qint64 n)
{
    if ((n & 1023) == 0)
        q.checkCancelled();
}

// Reads the live documents of the fiscal year in their order: id, the two sides, amount and
// date-time, as the statement's first five columns. Nearly every row is of the year, so the
// statements walk the table in its stored order (which is the id order) rather than the year's
// index, which would cost a seek per row.
// `keep` sees a row's ids and amount first: a row it refuses is passed over before its date is
// read.
template <typename Row, typename Keep, typename Fn>
void readDocuments(const ReportQuery &q, const QString &sql, Keep keep, Fn fn)
{
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, DB::currentYear());
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        // A new Row for each step keeps amountText empty where the amount is a plain integer,
        // since that branch below does not set it.
        Row r;
        r.id = reportcell::intOf(st, 0);
        const qint64 first = reportcell::intOf(st, 1), second = reportcell::intOf(st, 2);
        // The constexpr test drops the other row type's branch at compile time, so a Row needs
        // just the two side members that belong to its own kind.
        if constexpr (std::is_same_v<Row, PaymentRow>) {
            r.payer = first;
            r.receiver = second;
        } else {
            r.buyer = first;
            r.seller = second;
        }
        // Whole amounts take the short way. Other cells are parsed from their stored bytes, once
        // as a double and once as the long text that exact sums prefer when there is one. `stored`
        // is a view and not a copy, so it has to be used up before the next step.
        if (qint64 whole = 0; reportcell::plainInteger(st, 3, whole)) {
            r.amount = double(whole);
        } else {
            const QByteArrayView stored = st.utf8(3);
            r.amount = Test::tDoubleUtf8(stored);
            r.amountText = Test::longAmountTextUtf8(stored);
        }
        // A `keep` cannot test the period, because r.dateTime is still empty at this point; period
        // tests belong in `fn`.
        if (!keep(r))
            continue;
        r.dateTime = st.text(4);
        fn(r);
    }
}

// The default `keep`. Its type is also named as the default template argument below, because a
// default function argument alone does not let the compiler deduce Keep.
const auto everyRow = [](const auto &) { return true; };

// Selects the buyer before the seller, the order in which readDocuments fills an InvoiceRow;
// swapped columns would turn purchases into sales.
template <typename Fn, typename Keep = decltype(everyRow)>
void readInvoices(const ReportQuery &q, Fn fn, Keep keep = everyRow)
{
    readDocuments<InvoiceRow>(q,
                              QStringLiteral("SELECT buy_sell_id, buyer_id, seller_id, amount, date_time FROM buy_sell "
                                             "NOT INDEXED WHERE remove = 0 AND year = ? ORDER BY id"),
                              keep, fn);
}

// Selects the payer before the receiver, as the PaymentRow branch of readDocuments expects. `keep`
// comes last so that a caller who wants the whole year, such as turnovers, can leave it out.
template <typename Fn, typename Keep = decltype(everyRow)>
void readPayments(const ReportQuery &q, Fn fn, Keep keep = everyRow)
{
    readDocuments<PaymentRow>(
        q,
        QStringLiteral("SELECT pay_recive_id, payer_id, receiver_id, amount, date_time FROM pay_recive "
                       "NOT INDEXED WHERE remove = 0 AND year = ? ORDER BY id"),
        keep, fn);
}

// A value that fromDouble gives nothing for falls back to a default Decimal instead of stopping
// the report.
Decimal exact(double value) { return Decimal::fromDouble(value).value_or(Decimal()); }
// A row's amount, exactly: its long text where it has one, else its double's shortest text.
Decimal exact(double value, const QString &longText)
{
    // A long text that does not parse as a decimal is passed over, and the double decides.
    if (!longText.isEmpty())
        if (const std::optional<Decimal> d = Decimal::fromText(QStringView(longText)))
            return *d;
    return exact(value);
}

// A list's row names: a label and the person's name, built once for each person.
class RowNames
{
public:
    // Keeps the book by reference, so the book has to outlive this object; the entry routines make
    // both as locals, the book first.
    RowNames(const PersonBook &book, QString label) : m_book(book), m_label(std::move(label)) { }
    // The reference points into the hash and may go stale when a later call inserts another
    // person, so it has to be copied before the next call, as addDocumentRow does when it sets the
    // row's name.
    const QString &of(qint64 id)
    {
        auto it = m_built.constFind(id);
        if (it == m_built.constEnd())
            it = m_built.insert(id, m_label + m_book.name(id));
        return *it;
    }

private:
    const PersonBook &m_book;
    QString m_label;
    QHash<qint64, QString> m_built;
};

// What tells an invoice's list row from a payment's: the labels of its amount and its time,
// its images, the screen that opens it and the key that screen takes the id by, its icon.
struct DocumentRowKind
{
    // These are views and own no text: they have to point at text that outlives the rows' making,
    // as the literals in the two functions below do.
    QStringView amountLabel, timeLabel;
    QString imagePrefix, screen, idKey;
    MyIcons::Kind icon;
    // A payment's row: its form is the list's payment form, else the invoice form.
    bool payment;
};

// Built on the first call and kept until the program ends. addDocumentRow depends on that, since a
// row's callback keeps the address of its kind.
const DocumentRowKind &invoiceRowKind()
{
    static const DocumentRowKind kind{
        u"مبلغ خرید: ",      u"زمان: ", Buy_Sell::preImageName, QStringLiteral("ActivityViewBuySell"), Buy_Sell::ID,
        MyIcons::Kind::Cart, false};
    return kind;
}

// The closing `true` makes addDocumentRow take the payment form of the texts instead of the
// invoice form.
const DocumentRowKind &paymentRowKind()
{
    static const DocumentRowKind kind{u"مبلغ پرداختی: ",
                                      u"تاریخ پرداخت: ",
                                      Pay_Recive::preImageName,
                                      QStringLiteral("ActivityViewPayResive"),
                                      Pay_Recive::ID,
                                      MyIcons::Kind::CreditCard,
                                      true};
    return kind;
}

// A document's list row; `longDate` is its date-time as a long date, `rowName` its name.
ReportDetailStruct &addDocumentRow(QList<ReportDetailStruct> &rows, const DocumentRowKind &kind, const DocumentRow &row,
                                   qint64 longDate, const QString &rowName, const RowTexts &texts)
{
    // `r` lies inside `rows`, and so does the reference returned to the caller: both hold until
    // the list grows again.
    ReportDetailStruct &r = rows.emplaceBack();
    r.id = row.id;
    r.name = rowName;
    // Hands over the raw amount, its long text and the date-time together with a form, so no text
    // is formatted in this function.
    r.setLinesLater(texts.form(kind.payment ? texts.paymentForm : texts.invoiceForm, kind.amountLabel, kind.timeLabel),
                    row.amount, row.amountText, row.dateTime);
    r.date = longDate;
    r.imagePrefix = kind.imagePrefix;
    // The callback copies the id and keeps a pointer to the kind, but holds nothing of the row
    // itself, because the row may move when the list grows. The pointer stays good because both
    // kinds are function statics; a kind made on the stack must not be passed in.
    const qint64 id = row.id;
    r.activity = [k = &kind, id](std::function<void()> onClose) {
        ScreenHooks::open(k->screen, {{k->idKey, id}}, std::move(onClose));
    };
    r.icon = kind.icon;
    return r;
}

// An invoice's list row.
ReportDetailStruct &addInvoiceRow(QList<ReportDetailStruct> &rows, const InvoiceRow &row, qint64 longDate,
                                  const QString &rowName, const RowTexts &texts)
{
    return addDocumentRow(rows, invoiceRowKind(), row, longDate, rowName, texts);
}

// A payment's list row.
ReportDetailStruct &addPaymentRow(QList<ReportDetailStruct> &rows, const PaymentRow &row, const QString &rowName,
                                  const RowTexts &texts)
{
    // A payment's long date is worked out here, while an invoice's is handed in, because buy_sell
    // has already made it to sort by.
    return addDocumentRow(rows, paymentRowKind(), row, MyDate::convertDateToLongDate(row.dateTime), rowName, texts);
}

// Names the party the row shows: the seller when the shop (-1) is the buyer, else the buyer. An
// invoice between two persons therefore carries the buyer's label.
QString invoiceLabel(const InvoiceRow &row)
{
    return row.buyer == -1 ? QStringLiteral("فروشنده: ") : QStringLiteral("خریدار: ");
}
// The label has to fit the name put behind it: the receiver's name when is_pay is true, the
// payer's otherwise.
QString paymentLabel(bool is_pay)
{
    return is_pay ? QStringLiteral("دریافت کننده: ") : QStringLiteral("پرداخت کننده: ");
}

void addPersonRow(const ReportQuery &q, ReportMode mode, ReportOutput &out, const PersonBook::Entry &p,
                  const QList<PersonGroup_i> &groups, const QString &desc = {})
{
    (void)q;
    // An export row ignores `desc`, since getPersonForExcel writes the balance in a cell of its
    // own. `groups` is used in this branch alone, so a list may pass it empty.
    if (mode == ReportMode::Excel) {
        out.excel.append(getPersonForExcel(p.id, groups));
    } else {
        ReportDetailStruct &r = getPersonCusrorForListArray(out.rows, p.id, p.name);
        r.desc = desc;
    }
}

} // namespace

// --- row builders -------------------------------------------------------------------------

ReportDetailStruct &getPersonCusrorForListArray(QList<ReportDetailStruct> &rows, qint64 personId, const QString &name)
{
    ReportDetailStruct r;
    r.id = personId;
    r.name = QStringLiteral("نام: ") + name;
    r.imagePrefix = Person::preImageName;
    r.activity = [personId](std::function<void()> onClose) {
        ScreenHooks::open(QStringLiteral("ActivityViewPerson"), {{Person::ID, personId}}, std::move(onClose));
    };
    r.icon = MyIcons::Kind::Person;
    rows.append(std::move(r));
    // The row is fetched from the list again because `r` has been moved from; addPersonRow sets
    // the description through this reference.
    return rows.last();
}

// `personName` must be the name of the side the label speaks of: the receiver when is_pay is true,
// else the payer.
ReportDetailStruct &getPayReciveCusrorForListArray(QList<ReportDetailStruct> &rows, const PaymentRow &row,
                                                   const QString &personName, bool is_pay, const RowTexts &texts)
{
    return addPaymentRow(rows, row, paymentLabel(is_pay) + personName, texts);
}

// `personName` must belong to the side invoiceLabel picks: the seller when the shop is the buyer,
// else the buyer.
ReportDetailStruct &getBuySellCusrorForListArray(QList<ReportDetailStruct> &rows, const InvoiceRow &row,
                                                 const QString &personName, const RowTexts &texts)
{
    return addInvoiceRow(rows, row, MyDate::convertDateToLongDate(row.dateTime), invoiceLabel(row) + personName, texts);
}

// --- export rows --------------------------------------------------------------------------

QString plainNumberText(double value)
{
    // to_chars without a precision writes the shortest text that reads back as the same double;
    // that takes at most 24 characters, so the buffer is large enough.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    // Gives a whole number a decimal part: 1500 becomes 1500.0 and 0 becomes 0.0, while 12.5 stays
    // as it is. The tests for e, n and i leave texts with an exponent, nan and inf unchanged.
    if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u'n') && !s.contains(u'i'))
        s += QStringLiteral(".0");
    return s;
}

// The title row and the data row are written separately and have to keep the same 15 cells in the
// same order: a cell added to one needs its partner in the other.
ExcelRow getPersonForExcel(qint64 personId, const QList<PersonGroup_i> &groups)
{
    ExcelRow row;
    if (personId == 0) {
        for (const QString &h :
             QStringList{QStringLiteral("شناسه"), QStringLiteral("نام"), QStringLiteral("گروه"),
                         withCurrency(QStringLiteral("مجموع فروش")), withCurrency(QStringLiteral("مجموع دریافت")),
                         withCurrency(QStringLiteral("مجموع خرید")), withCurrency(QStringLiteral("مجموع پرداخت")),
                         withCurrency(QStringLiteral("مانده")), QStringLiteral("تلفن"), QStringLiteral("آدرس"),
                         QStringLiteral("کد پستی"), QStringLiteral("تاریخ تولد"), QStringLiteral("کد اقتصادی"),
                         QStringLiteral("شناسه ملی"), QStringLiteral("اطلاعات بیشتر")})
            row.add(h);
        return row;
    }
    const Person_i p = Person::getInstance(personId);
    QStringList names;
    // A group id with no match in `groups` is skipped, so the cell holds just the groups that were
    // found, joined by a dash.
    for (qint64 g : Person::groupIdsOf(p.person_group)) {
        const auto it =
            std::find_if(groups.begin(), groups.end(), [g](const PersonGroup_i &x) { return x.person_group_id == g; });
        if (it != groups.end())
            names << it->emoji + it->name;
    }
    row.add(QString::number(p.person_id));
    row.add(p.name);
    row.add(names.join(QStringLiteral(" - ")));
    // Long stored sums and a long balance keep every digit.
    row.add(Formater::amount(p.sell, p.LONG_AMOUNTS.text(Person::SELL)));
    row.add(Formater::amount(p.receive, p.LONG_AMOUNTS.text(Person::RECEIVE)));
    row.add(Formater::amount(p.buy, p.LONG_AMOUNTS.text(Person::BUY)));
    row.add(Formater::amount(p.pay, p.LONG_AMOUNTS.text(Person::PAY)));
    // The balance is asked for by id, not worked out from the sums in `p`, and brings its own long
    // text along.
    const PersonBalance::Amount balance = Person::getDebit(personId);
    row.add(Formater::amount(balance.value, balance.longText));
    row.add(p.phone);
    row.add(p.address);
    row.add(p.postal_code);
    row.add(p.birthday);
    row.add(p.code_eghtesadi);
    row.add(p.code_shenase_meli);
    row.add(p.info);
    // The title row has returned before this point and so carries no table and id.
    row.set(Person::TABLE, personId);
    return row;
}

// Title and data have six cells each in the same order. `is_pay` matters just for the data row,
// where it picks which party is named.
ExcelRow getPayReciveForExcel(qint64 payReciveId, bool is_pay)
{
    ExcelRow row;
    if (payReciveId == 0) {
        for (const QString &h :
             QStringList{QStringLiteral("شناسه"), QStringLiteral("نام شخص"), QStringLiteral("مبلغ ") + G::currency(),
                         QStringLiteral("روش پرداخت"), QStringLiteral("زمان"), QStringLiteral("اطلاعات بیشتر")})
            row.add(h);
        return row;
    }
    const Pay_Recive_i p = Pay_Recive::getInstance(payReciveId);
    row.add(QString::number(p.pay_recive_id));
    row.add(Person::getName(is_pay ? p.receiver_id : p.payer_id));
    row.add(money(p.amount, RowTexts{}, p.LONG_AMOUNTS.text(Pay_Recive::AMOUNT)));
    row.add(p.method);
    row.add(p.date_time);
    row.add(p.info);
    row.set(Pay_Recive::TABLE, payReciveId);
    return row;
}

// Title and data have twelve cells each in the same order. `reportKey` is read for the title
// alone: "buy" heads the amount as a purchase, another key as a sale.
ExcelRow getBuySellForExcel(qint64 buySellId, const QString &reportKey)
{
    ExcelRow row;
    if (buySellId == 0) {
        for (const QString &h : QStringList{
                 QStringLiteral("شناسه"), QStringLiteral("نام"), QStringLiteral("شناسه شخص"),
                 withCurrency(reportKey == QLatin1String("buy") ? QStringLiteral("خرید") : QStringLiteral("فروش")),
                 withCurrency(QStringLiteral("پرداخت")), withCurrency(QStringLiteral("چک")),
                 QStringLiteral("لیست کالا/ خدمات"), QStringLiteral("تاریخ"), QStringLiteral("شماره فاکتور"),
                 QStringLiteral("تلفن"), QStringLiteral("آدرس"), QStringLiteral("کد پستی")})
            row.add(h);
        return row;
    }
    const Buy_Sell_i b = Buy_Sell::getInstance(buySellId);
    // The shop is stored as -1, so the larger id is the other party: buyer -1 with seller 7 gives
    // 7, and so does buyer 7 with seller -1. The walk-in customer gives 0, and an invoice between
    // persons 7 and 9 gives 9.
    const qint64 person = std::max(b.buyer_id, b.seller_id);
    row.add(QString::number(b.buy_sell_id));
    row.add(Person::getName(person));
    row.add(QString::number(person));
    row.add(Formater::amount(b.amount, b.amountText));
    row.add(Formater::amount(b.pay, b.payText));
    row.add(plainNumberText(Cheque::getPassedChequeSumForBuySell(buySellId)));
    row.add(QString(), Buy_Sell::getBuyListAsArray(buySellId));
    row.add(b.date_time);
    row.add(QString::number(b.invoice_number));
    row.add(Person::getDefPhone(person));
    row.add(Person::getAddress(person));
    row.add(Person::getPostalCode(person));
    row.set(Buy_Sell::TABLE, buySellId);
    return row;
}

// --- entry routines -----------------------------------------------------------------------

void getPersons(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    // The period of this report is the time the person was entered, in milliseconds with both ends
    // included; the persons' documents play no part.
    SqlStatement st = DB::db().prepare(
        q.hasPeriod ? QStringLiteral(
            "SELECT person_id, name FROM person WHERE remove = 0 AND insert_time_milli BETWEEN ? AND ? ORDER BY id")
                    : QStringLiteral("SELECT person_id, name FROM person WHERE remove = 0 ORDER BY id"));
    if (q.hasPeriod) {
        st.bind(1, q.fromMilli);
        st.bind(2, q.toMilli);
    }
    // Read once for the whole export and passed on to each row, instead of once per person.
    const QList<PersonGroup_i> groups =
        mode == ReportMode::Excel ? PersonGroup::readPersonGroups() : QList<PersonGroup_i>();
    // Rows are made for the key person_list alone. Without it the loop still runs to the end,
    // because the totals need the count.
    const bool listing = mode != ReportMode::Totals && q.reportKey == QLatin1String("person_list");
    // Counts the rows of the statement before personChosen is asked; personTotals fills the same
    // figure with COUNT, and does so when all persons are asked for.
    qint64 count = 0;
    while (st.step()) {
        checkEvery(q, ++count);
        if (!listing)
            continue;
        PersonBook::Entry e;
        e.id = Test::tIntUtf8(st.utf8(0));
        e.name = st.text(1);
        if (q.personChosen(e.id))
            addPersonRow(q, mode, out, e, groups);
    }
    if (mode == ReportMode::Totals)
        out.persons.personCount = count;
    // Added after the loop and apart from it, so an export that matched nobody still has its title
    // row.
    if (mode == ReportMode::Excel)
        out.excel.prepend(getPersonForExcel(0));
}

void buy_sell(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    const PersonBook book = PersonBook::read();
    const bool buy = q.reportKey == QLatin1String("buy"), sell = q.reportKey == QLatin1String("sell");
    const RowTexts texts;
    AmountTotal buys, sells;
    // Invoices waiting to become list rows, each with its long date as the sort key. It stays
    // empty for totals and exports.
    std::vector<std::pair<qint64, InvoiceRow>> listed;
    readInvoices(
        q,
        [&](const InvoiceRow &r) {
            // The party other than the shop, found as the larger id. In an invoice between two
            // persons this means the one with the larger id is tested for choice and existence;
            // personTotals does the same.
            const qint64 person = std::max(r.buyer, r.seller);
            if (!q.personChosen(person) || !book.exists(person))
                return;
            // Read only where a period asks for it.
            const auto longDate = [&r] { return MyDate::convertOnlyDateToLongDate(r.dateTime); };
            // Totals obey hasPeriod, whereas lists and exports obey hasDatePeriod further down;
            // the two flags are not interchangeable.
            if (mode == ReportMode::Totals) {
                if (q.hasPeriod && !q.inPeriod(longDate()))
                    return;
                // An invoice between two persons is no purchase and no sale of the shop.
                if (r.buyer == -1)
                    buys.add(r.amount, r.amountText);
                else if (r.seller == -1)
                    sells.add(r.amount, r.amountText);
                return;
            }
            if (!((buy && r.buyer == -1) || (sell && r.seller == -1)))
                return;
            if (q.hasDatePeriod && !q.inPeriod(longDate()))
                return;
            // An export row is built at once, in stored order. A list row waits to be sorted by
            // the date converted with its time label's full date-time cell, not by the day used
            // for the period test.
            if (mode == ReportMode::Excel)
                out.excel.append(getBuySellForExcel(r.id, q.reportKey));
            else
                listed.push_back({MyDate::convertDateToLongDate(r.dateTime), r});
        },
        [&](const InvoiceRow &r) {
            // A list takes only its own side's invoices; the totals take every one.
            return mode == ReportMode::Totals || (buy && r.buyer == -1) || (sell && r.seller == -1);
        });
    if (mode == ReportMode::Totals) {
        out.persons.buyTotal = buys.exact();
        out.persons.sellTotal = sells.exact();
        return;
    }
    // The list runs oldest first; the invoices are sorted before their rows are made.
    std::stable_sort(listed.begin(), listed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // In an export `listed` is empty, so the sort above and the loop below add nothing to
    // out.rows.
    out.rows.reserve(out.rows.size() + qsizetype(listed.size()));
    // Two name caches are needed because the label is part of the cached text, and the same person
    // can be the seller of one invoice and the buyer of another.
    RowNames sellers(book, QStringLiteral("فروشنده: ")), buyers(book, QStringLiteral("خریدار: "));
    for (const auto &[date, r] : listed)
        addInvoiceRow(out.rows, r, date, r.buyer == -1 ? sellers.of(r.seller) : buyers.of(r.buyer), texts);
    if (mode == ReportMode::Excel)
        out.excel.prepend(getBuySellForExcel(0, q.reportKey));
}

void pay_recive(const ReportQuery &q, ReportMode mode, ReportOutput &out, bool is_pay)
{
    const PersonBook book = PersonBook::read();
    // The report key decides which payments are taken, while is_pay decides which party is named
    // and how it is labelled, so a caller has to pass the two in agreement. Totals read neither.
    const bool pay = q.reportKey == QLatin1String("pay"), recive = q.reportKey == QLatin1String("recive");
    const RowTexts texts;
    AmountTotal pays, receives;
    std::vector<PaymentRow> listed;
    QList<ExcelRow> data;
    readPayments(
        q,
        [&](const PaymentRow &r) {
            // Ids below 1 pass the choice of persons, so that picking a person does not shut out
            // the shop's side. A side of 0 passes here too, but book.exists refuses it afterwards.
            const auto sidePasses = [&](qint64 id) { return id < 1 || q.personChosen(id); };
            if (!sidePasses(r.payer) || !sidePasses(r.receiver) || !book.exists(r.receiver) || !book.exists(r.payer))
                return;
            // Read only where a period asks for it.
            const auto longDate = [&r] { return MyDate::convertOnlyDateToLongDate(r.dateTime); };
            const bool between = r.payer >= 1 && r.receiver >= 1;
            if (mode == ReportMode::Totals) {
                if (q.hasPeriod && !q.inPeriod(longDate()))
                    return;
                // A payment between two persons counts on both sides: 500 from person 3 to person
                // 8 adds 500 to pays and 500 to receives, while 500 paid by the shop adds to pays
                // alone.
                if (r.payer == -1) {
                    pays.add(r.amount, r.amountText);
                } else if (r.receiver == -1) {
                    receives.add(r.amount, r.amountText);
                } else if (between) {
                    pays.add(r.amount, r.amountText);
                    receives.add(r.amount, r.amountText);
                }
                return;
            }
            if (!((pay && (r.payer == -1 || between)) || (recive && (r.receiver == -1 || between))))
                return;
            if (q.hasDatePeriod && !q.inPeriod(longDate()))
                return;
            if (mode == ReportMode::Excel)
                data.append(getPayReciveForExcel(r.id, is_pay));
            else
                listed.push_back(r);
        },
        [&](const PaymentRow &r) {
            // Worked out again from the two ids, because this test runs before `fn` and must do
            // without the date.
            const bool between = r.payer >= 1 && r.receiver >= 1;
            return mode == ReportMode::Totals || (pay && (r.payer == -1 || between))
                   || (recive && (r.receiver == -1 || between));
        });
    if (mode == ReportMode::Totals) {
        out.persons.payTotal = pays.exact();
        out.persons.receiveTotal = receives.exact();
        return;
    }
    // Unlike the invoice list, this one is not sorted and keeps the stored order of the payments.
    out.rows.reserve(out.rows.size() + qsizetype(listed.size()));
    RowNames names(book, paymentLabel(is_pay));
    for (const PaymentRow &r : listed)
        addPaymentRow(out.rows, r, names.of(is_pay ? r.receiver : r.payer), texts);
    if (mode == ReportMode::Excel) {
        // Each payment goes to the top as it is read: the sheet shows the latest read first.
        std::reverse(data.begin(), data.end());
        // The title goes to the top and the rows to the end, which is why the reversing is done on
        // `data` before it joins the sheet.
        out.excel.prepend(getPayReciveForExcel(0, is_pay));
        out.excel.append(data);
    }
}

namespace {

// A person's balance from the book's stored sums and the passed cheques; none for the walk-in
// customer (0 and -1).
PersonBalance::Amount bookBalance(const PersonBook::Entry &p, const QHash<qint64, double> &cheques,
                                  const QHash<qint64, QString> &longCheques)
{
    if (p.id == 0 || p.id == -1)
        return {};
    // backFromBuy comes before backFromSell here, the reverse of their order in Entry; both are
    // doubles, so the compiler would not notice a swap. A person without passed cheques gets 0
    // from the hash.
    return PersonBalance::of({p.sell, p.buy, p.pay, p.receive, p.backFromBuy, p.backFromSell, &p.longSums},
                             {cheques.value(p.id), longCheques.isEmpty() ? QString() : longCheques.value(p.id)});
}

// Both bounds 0 count every row; otherwise the long date lies within them.
bool turnoverCounts(qint64 from, qint64 to, const QString &dateTime)
{
    if (from == 0 && to == 0)
        return true;
    // Both ends are included. A period with one bound at 0 is still tested; just the pair 0 and 0
    // switches the test off.
    const qint64 d = MyDate::convertOnlyDateToLongDate(dateTime);
    return from <= d && d <= to;
}

// The debtors and creditors of a pass over the persons: how many, and their balances' sums.
struct DebtTotals
{
    // Call add once per person and finish once at the end. The counts go straight into the
    // PersonTotals while the sums are gathered here, so a second pass over the same totals would
    // add to the counts but replace the sums.
    AmountTotal debtors, creditors;

    void add(PersonTotals &t, double balance, const QString &longBalance)
    {
        // A balance above 0 is a debtor's and one below 0 a creditor's; 0 counts as neither.
        // Creditors keep their sign: -200 and -300 give a creditor total of -500.
        if (balance > 0) {
            ++t.debtorCount;
            debtors.add(balance, longBalance);
        } else if (balance < 0) {
            ++t.creditorCount;
            creditors.add(balance, longBalance);
        }
    }
    void finish(PersonTotals &t) const
    {
        t.debtorTotal = debtors.exact();
        t.creditorTotal = creditors.exact();
    }
};

// A person's amount above the largest so far takes its place, with the person's name.
void keepLargest(const Decimal &amount, const QString &name, Decimal &most, QString &mostName)
{
    // The comparison is strict, so of two equal amounts the first one seen keeps the place, and an
    // amount of 0 cannot put a name beside a largest of 0.
    if (amount > most) {
        most = amount;
        mostName = name;
    }
}

} // namespace

// Gathers turnovers by id in one walk of each table. The ids are not checked against the person
// table, so the shop, the walk-in customer and removed persons get entries as well; callers pick
// out the ones they want.
QHash<qint64, Turnover> turnovers(qint64 fromLongDate, qint64 toLongDate)
{
    QHash<qint64, Turnover> out;
    // The readers ask for a query; this default one carries no filter of the caller, and the two
    // long dates do the filtering.
    const ReportQuery q;
    readInvoices(q, [&](const InvoiceRow &r) {
        if (!turnoverCounts(fromLongDate, toLongDate, r.dateTime))
            return;
        // The invoice counts for each of its two sides, once for a person on both.
        const Decimal amount = exact(r.amount, r.amountText);
        // Buy or sell is seen from the shop and is the same for both sides. When the shop buys for
        // 100 from person 5, the `buy` of -1 and of 5 both rise by 100; an invoice between persons
        // 5 and 7 raises the `sell` of both.
        Decimal Turnover::*field = r.buyer == -1 ? &Turnover::buy : &Turnover::sell;
        out[r.buyer].*field += amount;
        if (r.seller != r.buyer)
            out[r.seller].*field += amount;
    });
    readPayments(q, [&](const PaymentRow &r) {
        if (!turnoverCounts(fromLongDate, toLongDate, r.dateTime))
            return;
        // The fields are again named from the shop's side: whoever pays is someone the shop
        // receives from. A payment of 50 by person 5 to the shop adds 50 to the `receive` of 5 and
        // to the `pay` of -1. With the same id on both sides it counts once, as `receive`.
        const Decimal amount = exact(r.amount, r.amountText);
        out[r.payer].receive += amount;
        if (r.receiver != r.payer)
            out[r.receiver].pay += amount;
    });
    return out;
}

// Finds one person's turnover with statements narrowed to that person, by the same rules as
// turnovers. The returned Person_i has just its id, the four sums and their long texts filled in;
// the other fields keep their defaults.
Person_i getPersonTransactionInLongDate(qint64 personId, qint64 fromLongDate, qint64 toLongDate)
{
    Person_i p;
    AmountTotal sell, buy, pay, receive;
    // This year's rows naming the person on either side (the year and the person bound at 1, 2
    // and 3) whose date-time, the second column, counts in the two long dates.
    const auto eachCounted = [&](const QString &sql, const auto &take) {
        SqlStatement st = DB::db().prepare(sql);
        st.bind(1, DB::currentYear());
        st.bind(2, personId);
        st.bind(3, personId);
        while (st.step())
            if (turnoverCounts(fromLongDate, toLongDate, st.text(1)))
                take(st);
    };
    // A person on both sides matches the OR once, so the invoice counts once. The buyer column
    // alone chooses between buy and sell.
    eachCounted(
        QStringLiteral("SELECT amount, date_time, buyer_id, seller_id FROM buy_sell WHERE remove = 0 AND year = ? "
                       "AND (buyer_id = ? OR seller_id = ?)"),
        [&](SqlStatement &inv) { (Test::tIntUtf8(inv.utf8(2)) == -1 ? buy : sell).addStored(inv.utf8(0)); });
    eachCounted(QStringLiteral("SELECT amount, date_time, payer_id, receiver_id FROM pay_recive WHERE remove = 0 AND "
                               "year = ? AND (payer_id = ? OR receiver_id = ?)"),
                [&](SqlStatement &pr) {
                    // The payer is tested first, so a payment with the person on both sides counts
                    // as received and not as paid.
                    if (Test::tIntUtf8(pr.utf8(2)) == personId)
                        receive.addStored(pr.utf8(0));
                    else if (Test::tIntUtf8(pr.utf8(3)) == personId)
                        pay.addStored(pr.utf8(0));
                });
    p.person_id = personId;
    // Stores the sum twice, as a double in the field and as a long text under its column name, so
    // a reader of the field can look up the full digits.
    const auto put = [&p](double &field, const QString &column, const AmountTotal &total) {
        field = total.value();
        p.LONG_AMOUNTS.set(column, total.longText());
    };
    put(p.sell, Person::SELL, sell);
    put(p.buy, Person::BUY, buy);
    put(p.pay, Person::PAY, pay);
    put(p.receive, Person::RECEIVE, receive);
    return p;
}

// Works out each chosen live person's balance, then in totals mode sums debtors and creditors and
// finds the largest turnovers, or else adds the persons who owe (person_by_debt) or are owed
// (person_by_request).
void personByDebt(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    const PersonBook book = PersonBook::read();
    QHash<qint64, QString> longCheques;
    const QHash<qint64, double> cheques = Cheque::passedChequeSums(DB::currentYear(), nullptr, &longCheques);
    const bool debt = q.reportKey == QLatin1String("person_by_debt");
    const bool request = q.reportKey == QLatin1String("person_by_request");
    const RowTexts texts;
    const QList<PersonGroup_i> groups =
        mode == ReportMode::Excel ? PersonGroup::readPersonGroups() : QList<PersonGroup_i>();
    // Filled for totals alone, since lists and exports show balances and have no use for the
    // turnovers.
    QHash<qint64, Turnover> period;
    if (mode == ReportMode::Totals)
        period = turnovers(q.fromLongDate, q.toLongDate);
    DebtTotals debts;
    PersonTotals &t = out.persons;
    // Used for a person with no document in the period; it is declared outside the loop so that
    // the reference `tv` has something lasting to bind to.
    const Turnover none;
    qint64 n = 0;
    for (const PersonBook::Entry &p : book.rows) {
        checkEvery(q, ++n);
        if (!p.live || !q.personChosen(p.id))
            continue;
        const PersonBalance::Amount b = bookBalance(p, cheques, longCheques);
        const double balance = b.value;
        const QString &longBalance = b.longText; // where a long stored sum or cheque is in it
        if (mode == ReportMode::Totals) {
            debts.add(t, balance, longBalance);
            const auto it = period.constFind(p.id);
            const Turnover &tv = it == period.constEnd() ? none : *it;
            keepLargest(tv.buy, p.name, t.mostBuyAmount, t.mostBuyName);
            keepLargest(tv.pay, p.name, t.mostPayAmount, t.mostPayName);
            keepLargest(tv.sell, p.name, t.mostSellAmount, t.mostSellName);
            keepLargest(tv.receive, p.name, t.mostReceiveAmount, t.mostReceiveName);
            continue;
        }
        // The balance is built from stored sums and cheque sums without regard to the query's
        // dates, so with a date period no person is listed, and an export gets its title row
        // alone.
        if (q.hasDatePeriod)
            continue;
        // What a person is owed is shown without its sign: a balance of -300 appears as 300. The
        // long text goes through unsignedText so that it agrees with the negated double.
        if (debt && balance > 0)
            addPersonRow(q, mode, out, p, groups, QStringLiteral("مانده: ") + money(balance, longBalance, texts));
        else if (request && balance < 0)
            addPersonRow(q, mode, out, p, groups,
                         QStringLiteral("طلب شخص: ") + money(-balance, LongAmounts::unsignedText(longBalance), texts));
    }
    if (mode == ReportMode::Totals)
        debts.finish(t);
    if (mode == ReportMode::Excel)
        out.excel.prepend(getPersonForExcel(0));
}

namespace {

// Where each person's first row lies in the book, by id: a plain array over the ids when they
// are dense (as they nearly always are), else the book's own hash.
class PersonBookSlots
{
public:
    // Picks the array or the hash once; afterwards the book must not change, since the slots are
    // indexes into its rows.
    explicit PersonBookSlots(const PersonBook &book) : m_book(book)
    {
        // Starting at -1 makes the array empty for an empty book, and of() then answers -1 for ids
        // from 0 up.
        qint64 top = -1;
        for (auto it = book.byId.cbegin(); it != book.byId.cend(); ++it)
            top = std::max(top, it.key());
        // Bounds the array's size by the number of persons: with 100 rows the largest id must be
        // below 4 * 100 + 1024 = 1424. One stray huge id sends the look-ups to the hash instead of
        // claiming memory for the gap.
        if (top < 4 * qint64(book.rows.size()) + 1024) {
            m_dense.assign(size_t(top + 1), -1);
            // Negative ids have no place in the array and are skipped here; of() sends them to the
            // hash.
            for (auto it = book.byId.cbegin(); it != book.byId.cend(); ++it)
                if (it.key() >= 0)
                    m_dense[size_t(it.key())] = *it;
            m_isDense = true;
        }
    }
    // The row's index in book.rows, or -1.
    int of(qint64 id) const
    {
        // An id past the end is above the largest one in the book, so the answer is -1 without a
        // look in the hash.
        if (m_isDense && id >= 0)
            return id < qint64(m_dense.size()) ? m_dense[size_t(id)] : -1;
        const auto it = m_book.byId.constFind(id);
        return it == m_book.byId.constEnd() ? -1 : *it;
    }
    // PersonBook::exists, given the id's slot.
    bool exists(qint64 id, int slot) const
    {
        // The shop passes before the slot is looked at, since it counts even without a row in the
        // book. `slot` has to be the result of of() for this same id.
        if (id == -1)
            return true;
        return id != 0 && slot >= 0 && m_book.rows.at(slot).live;
    }

private:
    const PersonBook &m_book;
    std::vector<int> m_dense;
    bool m_isDense = false;
};

// A document's amount as readDocuments reads it.
void readDocumentAmount(const SqlStatement &st, int column, double &amount, QString &amountText)
{
    if (qint64 whole = 0; reportcell::plainInteger(st, column, whole)) {
        amount = double(whole);
        // The caller reuses one text for row after row; without the clear, an earlier row's long
        // amount would be added in place of this one.
        amountText.clear();
    } else {
        const QByteArrayView stored = st.utf8(column);
        amount = Test::tDoubleUtf8(stored);
        amountText = Test::longAmountTextUtf8(stored);
    }
}

// A row's long date, read from its date-time cell the first time it is asked for.
class LazyDay
{
public:
    // Reads from the statement's current row, so an object is good for that row alone and has to
    // be made anew after the next step.
    LazyDay(const SqlStatement &st, int column) : m_st(st), m_column(column) { }
    qint64 operator()()
    {
        // The flag, and not a day of 0, tells whether the cell was read. An invoice may be asked
        // for its day twice, for the totals and for the turnovers, and is converted once.
        if (!m_read) {
            m_day = MyDate::convertOnlyDateToLongDate(m_st.text(m_column));
            m_read = true;
        }
        return m_day;
    }

private:
    const SqlStatement &m_st;
    int m_column;
    qint64 m_day = 0;
    bool m_read = false;
};

// One person's turnover while it is being summed, turned into Decimal at the end. `touched` says
// that a document reached the person, which spares the others the conversion.
struct TurnoverSums
{
    ExactSum sell, buy, pay, receive;
    bool touched = false;
};

} // namespace

// Runs four steps and reports each with stepDone: the person count, the invoices, the payments,
// then the debts with the largest turnovers. The debts come last because they read the sums the
// two document walks leave behind.
void personTotals(const ReportQuery &q, ReportOutput &out)
{
    PersonTotals &t = out.persons;
    // When particular persons are chosen the count is skipped and personCount is left untouched,
    // but the step is still reported as done.
    if (q.allPersons) {
        SqlStatement st = DB::db().prepare(
            q.hasPeriod
                ? QStringLiteral("SELECT COUNT(*) FROM person WHERE remove = 0 AND insert_time_milli BETWEEN ? AND ?")
                : QStringLiteral("SELECT COUNT(*) FROM person WHERE remove = 0"));
        if (q.hasPeriod) {
            st.bind(1, q.fromMilli);
            st.bind(2, q.toMilli);
        }
        t.personCount = st.step() ? st.int64(0) : 0;
    }
    q.stepDone();

    const PersonBook book = PersonBook::read();
    const PersonBookSlots where(book);
    // The persons whose turnovers the debt step reads: live and chosen.
    std::vector<char> counted(size_t(book.rows.size()), 0);
    // Settled once per person, so the turnover test for a document is a plain look-up by slot.
    for (qsizetype i = 0; i < book.rows.size(); ++i)
        counted[size_t(i)] = book.rows.at(i).live && q.personChosen(book.rows.at(i).id);
    // Runs parallel to book.rows and is sized once, so the pointers turnoverOf gives out stay
    // valid.
    std::vector<TurnoverSums> sums(size_t(book.rows.size()));
    const auto turnoverOf = [&](int slot) -> TurnoverSums * {
        // A side without a row in the book, or whose person is removed or not chosen, gets no
        // sums, because the debt step would skip that person anyway.
        if (slot < 0 || !counted[size_t(slot)])
            return nullptr;
        TurnoverSums *s = &sums[size_t(slot)];
        s->touched = true;
        return s;
    };
    // The totals count a row in the query's period; the turnovers in the two long dates (both
    // 0: every row).
    const bool allDays = q.fromLongDate == 0 && q.toLongDate == 0;
    const qint64 year = DB::currentYear();
    // Shared by both walks: eachDocument overwrites these two for each row, and the callbacks read
    // them by reference, so they hold the current document's amount during the callback.
    double amount = 0;
    QString amountText;
    // Runs on through the invoices, the payments and the persons, so the cancel check keeps its
    // distance of 1024 across all three loops.
    qint64 n = 0;
    // This year's documents of a table in their stored order, each with its two sides (ids
    // and book slots) and its day, read when asked; the amount is read into `amount` and
    // `amountText`.
    const auto eachDocument = [&](const QString &sql, const auto &take) {
        SqlStatement st = DB::db().prepare(sql);
        st.bind(1, year);
        while (st.step()) {
            checkEvery(q, ++n);
            // The SQL passed in has to select the first side, the second side, the amount and the
            // date-time, in that order, and take the year as its one parameter.
            const qint64 first = reportcell::intOf(st, 0), second = reportcell::intOf(st, 1);
            readDocumentAmount(st, 2, amount, amountText);
            LazyDay day(st, 3);
            const int firstSlot = where.of(first), secondSlot = second == first ? firstSlot : where.of(second);
            take(first, second, firstSlot, secondSlot, day);
        }
    };

    AmountTotal buys, sells;
    eachDocument(QStringLiteral("SELECT buyer_id, seller_id, amount, date_time FROM buy_sell NOT INDEXED WHERE "
                                "remove = 0 AND year = ? ORDER BY id"),
                 [&](qint64 buyer, qint64 seller, int buyerSlot, int sellerSlot, LazyDay &day) {
                     // The larger id is either the buyer or the seller, so the slot handed to
                     // exists has to be picked to match: buyer -1 and seller 7 need sellerSlot.
                     const qint64 person = std::max(buyer, seller);
                     // An invoice between two persons is no purchase and no sale of the shop.
                     if (q.personChosen(person) && where.exists(person, person == buyer ? buyerSlot : sellerSlot)
                         && (!q.hasPeriod || q.inPeriod(day()))) {
                         if (buyer == -1)
                             buys.add(amount, amountText);
                         else if (seller == -1)
                             sells.add(amount, amountText);
                     }
                     // Tested apart from the totals above and not nested in them: an invoice the
                     // totals refuse, for instance because its larger id is not a chosen person,
                     // may still count in the other side's turnover.
                     if (!allDays && !q.inPeriod(day()))
                         return;
                     // The invoice counts for each of its two sides, once for a person on both.
                     ExactSum TurnoverSums::*field = buyer == -1 ? &TurnoverSums::buy : &TurnoverSums::sell;
                     // turnoverOf marks the person as touched, so it is asked after the period
                     // test; asked earlier, it would mark persons whose documents fall outside the
                     // dates.
                     if (TurnoverSums *s = turnoverOf(buyerSlot))
                         (s->*field).add(amount, amountText);
                     if (seller != buyer)
                         if (TurnoverSums *s = turnoverOf(sellerSlot))
                             (s->*field).add(amount, amountText);
                 });
    t.buyTotal = buys.exact();
    t.sellTotal = sells.exact();
    q.stepDone();

    AmountTotal pays, receives;
    // The same rule as in pay_recive: the shop's side passes whichever persons are chosen, and
    // where.exists then drops a payment with a side of 0.
    const auto sidePasses = [&](qint64 id) { return id < 1 || q.personChosen(id); };
    eachDocument(QStringLiteral("SELECT payer_id, receiver_id, amount, date_time FROM pay_recive NOT INDEXED WHERE "
                                "remove = 0 AND year = ? ORDER BY id"),
                 [&](qint64 payer, qint64 receiver, int payerSlot, int receiverSlot, LazyDay &day) {
                     if (sidePasses(payer) && sidePasses(receiver) && where.exists(receiver, receiverSlot)
                         && where.exists(payer, payerSlot) && (!q.hasPeriod || q.inPeriod(day()))) {
                         // Keeps the three cases of pay_recive: the shop pays, the shop receives,
                         // or two persons settle between themselves, which adds to both totals.
                         if (payer == -1) {
                             pays.add(amount, amountText);
                         } else if (receiver == -1) {
                             receives.add(amount, amountText);
                         } else if (payer >= 1 && receiver >= 1) {
                             pays.add(amount, amountText);
                             receives.add(amount, amountText);
                         }
                     }
                     if (!allDays && !q.inPeriod(day()))
                         return;
                     // As in turnovers, the payer's amount goes to `receive` and the receiver's to
                     // `pay`, and a payment from a person to the same person counts once.
                     if (TurnoverSums *s = turnoverOf(payerSlot))
                         s->receive.add(amount, amountText);
                     if (receiver != payer)
                         if (TurnoverSums *s = turnoverOf(receiverSlot))
                             s->pay.add(amount, amountText);
                 });
    t.payTotal = pays.exact();
    t.receiveTotal = receives.exact();
    q.stepDone();

    QHash<qint64, QString> longCheques;
    const QHash<qint64, double> cheques = Cheque::passedChequeSums(year, nullptr, &longCheques);
    DebtTotals debts;
    // Walks the book in table order like personByDebt, so equal amounts leave the same person's
    // name in the largest figures.
    for (qsizetype i = 0; i < book.rows.size(); ++i) {
        checkEvery(q, ++n);
        if (!counted[size_t(i)])
            continue;
        const PersonBook::Entry &p = book.rows.at(i);
        const PersonBalance::Amount b = bookBalance(p, cheques, longCheques);
        debts.add(t, b.value, b.longText); // the text where a long stored sum or cheque is in it
        const TurnoverSums &s = sums[size_t(i)];
        // The debt has already been added above, so a person without documents in the period still
        // counts as debtor or creditor. Four sums of 0 could not beat a largest amount that is 0
        // or more.
        if (!s.touched)
            continue;
        keepLargest(s.buy.decimal(), p.name, t.mostBuyAmount, t.mostBuyName);
        keepLargest(s.pay.decimal(), p.name, t.mostPayAmount, t.mostPayName);
        keepLargest(s.sell.decimal(), p.name, t.mostSellAmount, t.mostSellName);
        keepLargest(s.receive.decimal(), p.name, t.mostReceiveAmount, t.mostReceiveName);
    }
    debts.finish(t);
    q.stepDone();
}

} // namespace PersonHelper
