/*
 * Computes the financial reports from the database: funds and accounts, deposits and withdrawals,
 * cheques, costs and invoice costs. Each list routine reads its table once and, by mode, adds to
 * the totals, appends list rows with an opener for the record, or appends Excel rows whose titles
 * are put in front at the end. financialTotals gathers the holder, movement, cost and cheque
 * totals in one run with narrower queries and scaled integer sums. Its filters repeat those of the
 * list routines, so a change to one side must be made on the other or totals and lists drift
 * apart.
 */
#include "reports/FinancialHelper.h"

#include "core/Calendar.h"
#include "core/Formater.h"
#include "core/FormaterAppend.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "person/Person.h"
#include "records/Cheque.h"
#include "records/Cost.h"
#include "records/Cost_Group.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/StockNumbers.h"
#include "records/Withdrawal.h"
#include "reports/ProductHelper.h"
#include "reports/ReportCells.h"
#include "reports/ScaledSum.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace FinancialHelper {

namespace {

// The values of fund_acc.type that count here: a cash box and a bank account. Movements of a
// holder with any other type are passed over.
constexpr qint64 kFund = 1, kAccount = 2;

// n & 1023 is zero at 1024, 2048 and so on, so a stop is noticed within 1024 rows without a check
// on each one. Callers count from 1, so a read of 1000 rows runs through with no check from here.
void checkEvery(const ReportQuery &q, qint64 n)
{
    if ((n & 1023) == 0)
        q.checkCancelled();
}

// A statement over this year's rows: `sql` takes the year as its first parameter.
SqlStatement yearRows(const QString &sql)
{
    SqlStatement st = DB::db().prepare(sql);
    // The year occupies parameter 1, so a caller that adds conditions binds its own values from 2
    // on.
    st.bind(1, DB::currentYear());
    return st;
}

// The number style and the currency, read once per list.
struct Money
{
    Formater::Style style = Formater::currentStyle();
    QString currency = G::currency();
    QString operator()(double value) const { return Formater::format(value, style) + u' ' + currency; }
    QString plain(double value) const { return Formater::format(value, style); }
    // A label and the amount with the currency, built as one text; a long stored amount's text
    // (`longText`) is written with every digit.
    QString line(const QString &label, double value, const QString &longText = {}) const
    {
        QString out;
        // The 32 leaves room for the number and the blank. It is only a hint: a longer number
        // still fits, at the price of one more allocation.
        out.reserve(label.size() + 32 + currency.size());
        out += label;
        // An ordinary amount is written directly into the line; a long one is formatted from its
        // stored text and then appended.
        if (longText.isEmpty())
            FormaterAppend::appendFormat(out, value, style);
        else
            out += Formater::format(value, longText, style);
        out += u' ';
        out += currency;
        return out;
    }
};

// A label followed by a stored text, decoded straight into one text as SqlStatement::text
// decodes it (an initial byte order mark kept, a malformed byte replaced).
class LabelledText
{
public:
    QString operator()(QStringView label, QByteArrayView utf8)
    {
        QString out;
        // requiredSpace is an upper bound for the decoded length, so the label and the text fit in
        // this one allocation.
        out.reserve(label.size() + m_utf8.requiredSpace(utf8.size()));
        out += label;
        append(out, utf8);
        return out;
    }
    // Grows the text by the most the bytes could need, decodes into that tail and cuts off what
    // stayed unused. A label of 6 characters followed by 5 Latin bytes grows to at least 11 and
    // ends at exactly 11.
    void append(QString &out, QByteArrayView utf8)
    {
        const qsizetype at = out.size();
        out.resize(at + m_utf8.requiredSpace(utf8.size()));
        // The write position must be taken after the resize, since resizing may move the buffer
        // and leave an earlier pointer dangling.
        const QChar *end = m_utf8.appendToBuffer(out.data() + at, utf8);
        out.truncate(end - out.constData());
    }

private:
    // Stateless makes each text stand alone: a character cut off at the end of one row's bytes is
    // not carried into the next row's text.
    QStringDecoder m_utf8{QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};

// The record views a row opens. A row's opener holds only the view and the id, small enough
// for the function object to keep in itself: one allocation fewer per row of a long list.
enum class View { Fund, Acc, Deposit, Withdrawal, Cheque, Cost };

// Funds and accounts share the argument name FundAcc::ID and differ only in the screen. The close
// callback is moved on to the hook, so it is not usable here afterwards.
void openView(View view, qint64 id, std::function<void()> onClose)
{
    switch (view) {
    case View::Fund:
        return ScreenHooks::open(QStringLiteral("ActivityViewFund"), {{FundAcc::ID, id}}, std::move(onClose));
    case View::Acc:
        return ScreenHooks::open(QStringLiteral("ActivityViewAcc"), {{FundAcc::ID, id}}, std::move(onClose));
    case View::Deposit:
        return ScreenHooks::open(QStringLiteral("ActivityViewDeposit"), {{QStringLiteral("deposit_id"), id}},
                                 std::move(onClose));
    case View::Withdrawal:
        return ScreenHooks::open(QStringLiteral("ActivityViewWithdrawal"), {{QStringLiteral("withdrawal_id"), id}},
                                 std::move(onClose));
    case View::Cheque:
        return ScreenHooks::open(QStringLiteral("ActivityViewCheque"), {{Cheque::ID, id}}, std::move(onClose));
    case View::Cost:
        return ScreenHooks::open(QStringLiteral("ActivityViewCost"), {{QStringLiteral("cost_id"), id}},
                                 std::move(onClose));
    }
}

void open(ReportDetailStruct &r, View view, qint64 id)
{
    // The view and the id are captured by value, so the opener stays valid after the statement has
    // moved on and the row itself has been moved. The close callback arrives only when the row is
    // opened.
    r.activity = [view, id](std::function<void()> onClose) { openView(view, id, std::move(onClose)); };
}

// The live holders, each with its type and name, read once per run.
struct Holder
{
    // 0 equals neither kFund nor kAccount, so a holder left at this value is treated as unusable.
    qint64 type = 0;
    QString name;
};
// The first row by id wins for a repeated fund_acc_id. Removed holders are absent from the map,
// which is how movements comes to leave out their deposits and withdrawals.
QHash<qint64, Holder> liveHolders()
{
    QHash<qint64, Holder> holders;
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT fund_acc_id, type, name FROM fund_acc WHERE remove = 0 ORDER BY id"));
    while (st.step())
        if (!holders.contains(st.int64(0)))
            holders.insert(st.int64(0), {Test::tIntUtf8(st.utf8(1)), st.text(2)});
    return holders;
}

// The stored amount's text when a double cannot hold it whole; else empty.
QString longText(const SqlStatement &st, int column)
{
    // Only a cell stored as text is examined; for a cell of another type the answer is empty at
    // once and the caller prints the double.
    return st.columnType(column) == SQLITE_TEXT ? Test::longAmountTextUtf8(st.utf8(column)) : QString();
}

// Both ends belong to the period. A long date is year, month and day in one number, such as
// 14030502, so comparing the numbers compares the dates.
bool inPeriod(const ReportQuery &q, qint64 longDate) { return q.fromLongDate <= longDate && longDate <= q.toLongDate; }

// A list takes at most one row per record of its table: room for all of them up front, so that
// the rows are built where they stay instead of being moved each time the list grows (room
// that is never written is never touched).
void reserveRows(ReportMode mode, ReportOutput &out, const QString &table)
{
    // The other modes put nothing in out.rows, so room for them would be wasted.
    if (mode != ReportMode::List)
        return;
    // The count includes removed records and other years, so it is an upper limit and not the
    // list's length. The table name is joined into the SQL because SQLite cannot bind one as a
    // parameter; callers pass fixed names.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT count(*) FROM ") + table);
    if (st.step())
        out.rows.reserve(out.rows.size() + qsizetype(st.int64(0)));
}

// --- holders ---

void holderList(const ReportQuery &q, ReportMode mode, ReportOutput &out, qint64 type)
{
    QString sql =
        QStringLiteral("SELECT fund_acc_id, name, deposit, withdrawal FROM fund_acc WHERE remove = 0 AND type = ?");
    // The period is matched against the time the holder was added, in milliseconds. The cast makes
    // the comparison numeric even where the value is stored as text.
    if (q.hasPeriod)
        sql += QStringLiteral(" AND CAST(insert_time_milli AS INTEGER) BETWEEN ? AND ?");
    SqlStatement st = DB::db().prepare(sql + QStringLiteral(" ORDER BY id"));
    st.bind(1, type);
    if (q.hasPeriod) {
        st.bind(2, q.fromMilli);
        st.bind(3, q.toMilli);
    }
    const Money money;
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        const qint64 id = Test::tIntUtf8(st.utf8(0));
        if (mode == ReportMode::Totals) {
            ++(type == kFund ? out.financial.fundCount : out.financial.accCount);
        } else if (mode == ReportMode::Excel) {
            // The Excel row is built from the id by its own read of the holder, so the name and
            // sums of this statement serve only the list.
            out.excel.append(type == kFund ? getFundForExcel(id) : getAccForExcel(id));
        } else {
            // The subtraction is done on decimals, and the result becomes a double only for
            // display.
            const Decimal balance = stocknum::read(st, 2) - stocknum::read(st, 3);
            ReportDetailStruct &r = out.rows.emplaceBack();
            r.id = id;
            r.name = (type == kFund ? QStringLiteral("نام صندوق: ") : QStringLiteral("حساب: ")) + st.text(1);
            r.desc = money.line(QStringLiteral("موجودی: "), balance.toDouble());
            r.imagePrefix = FundAcc::preImageName;
            open(r, type == kFund ? View::Fund : View::Acc, id);
            r.icon = type == kFund ? MyIcons::Kind::Bank : MyIcons::Kind::CreditCard;
        }
    }
    // Id 0 asks for the column titles. They are added after the loop whatever it found, so an
    // export without any holder still has its title row.
    if (mode == ReportMode::Excel)
        out.excel.insert(0, type == kFund ? getFundForExcel(0) : getAccForExcel(0));
}

// --- deposits and withdrawals ---

void movements(const ReportQuery &q, ReportMode mode, ReportOutput &out, bool deposits)
{
    // One routine serves four lists: the flag picks the table, and the report key picks cash boxes
    // or bank accounts. The totals mode ignores the key and fills both sums in the same pass.
    const QHash<qint64, Holder> holders = liveHolders();
    const QString table = deposits ? QStringLiteral("deposit") : QStringLiteral("withdrawal");
    // NOT INDEXED forbids SQLite the use of an index here, so the year is filtered while the table
    // is scanned.
    SqlStatement st =
        yearRows(QStringLiteral("SELECT ") + table + QStringLiteral("_id, fund_acc_id, price, date_time FROM ") + table
                 + QStringLiteral(" NOT INDEXED WHERE remove = 0 AND year = ? ORDER BY id"));
    const QString toFund = deposits ? QStringLiteral("deposit_to_fund") : QStringLiteral("withdrawal_from_fund");
    const QString toAcc = deposits ? QStringLiteral("deposit_to_acc") : QStringLiteral("withdrawal_from_acc");
    // With a key that matches neither, both flags are false: nothing is reserved, and the list and
    // Excel modes skip every row.
    const bool listsFund = q.reportKey == toFund, listsAcc = q.reportKey == toAcc;
    if (listsFund || listsAcc)
        reserveRows(mode, out, table);
    const Money money;
    LabelledText labelled;
    QHash<qint64, QString> rowNames; // each holder's row name, built once
    FinancialTotals &t = out.financial;
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        const qint64 holderId = reportcell::intOf(st, 1);
        const auto holder = holders.constFind(holderId);
        // A removed or unknown holder gives type 0, and the test below drops its movement from
        // lists and totals alike.
        const qint64 type = holder == holders.constEnd() ? 0 : holder->type;
        if (type != kFund && type != kAccount)
            continue;
        // A list passes over the other kind of holder before reading more of the row.
        if (mode != ReportMode::Totals && !(type == kFund ? listsFund : listsAcc))
            continue;
        // The date is parsed only for rows that have passed the cheaper tests above.
        if (q.hasPeriod && !inPeriod(q, MyDate::convertOnlyDateToLongDate(st.text(3))))
            continue;
        if (mode == ReportMode::Totals) {
            const Decimal price = stocknum::read(st, 2);
            if (deposits)
                (type == kFund ? t.depositToFundTotal : t.depositToAccTotal) += price;
            else
                (type == kFund ? t.withdrawalFromFundTotal : t.withdrawalFromAccTotal) += price;
            continue;
        }
        const qint64 id = reportcell::intOf(st, 0);
        if (mode == ReportMode::Excel) {
            out.excel.append(deposits ? getDepositCusrorForExcel(id) : getWithdrawalCusrorForExcel(id));
            continue;
        }
        const double price = reportcell::doubleOf(st, 2);
        const QString priceText = longText(st, 2);
        // All rows of a holder share one text, label included; copying it into a row shares the
        // QString's data instead of building the text again. Reading holder->name is valid here
        // because a missing holder has type 0 and was skipped above.
        auto name = rowNames.constFind(holderId);
        if (name == rowNames.constEnd())
            name = rowNames.insert(holderId, (deposits ? QStringLiteral("واریز به: ") : QStringLiteral("برداشت از: "))
                                                 + holder->name);
        ReportDetailStruct &r = out.rows.emplaceBack();
        r.id = id;
        r.name = *name;
        if (deposits) {
            r.desc = money.line(QStringLiteral("مبلغ واریزی: "), price, priceText);
            r.desc2 = labelled(u"زمان واریزی: ", st.utf8(3));
            r.imagePrefix = Deposit::preImageName;
            open(r, View::Deposit, id);
            r.icon = MyIcons::Kind::ArrowDown;
        } else {
            r.desc = money.line(QStringLiteral("مبلغ: "), price, priceText);
            r.desc2 = labelled(u"زمان: ", st.utf8(3));
            r.imagePrefix = Withdrawal::preImageName;
            open(r, View::Withdrawal, id);
            r.icon = MyIcons::Kind::ArrowUp;
        }
    }
    if (mode == ReportMode::Excel)
        out.excel.insert(0, deposits ? getDepositCusrorForExcel(0) : getWithdrawalCusrorForExcel(0));
}

// --- cheques ---

struct ChequeRow
{
    // A party of -1 is the shop itself: payer -1 marks a cheque it gave, receiver -1 one it was
    // given.
    qint64 id = 0, payer = 0, receiver = 0;
    double amount = 0;
    QByteArrayView dateTime; // the stored text, valid while its row is read
    QString amountText{}; // the stored amount's text when a double cannot hold it whole
};

// Every person's name once (the shop's as Person::getName gives it), for a list of cheques.
struct PersonNames
{
    QHash<qint64, QString> names;
    QString shop = Person::getName(-1);
    PersonNames()
    {
        // The query has no filter, so each person in the table can be named; for a repeated
        // person_id the first row by id is kept.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT person_id, name FROM person ORDER BY id"));
        while (st.step())
            if (!names.contains(st.int64(0)))
                names.insert(st.int64(0), st.text(1));
    }
    // An id that is not in the table gives an empty name rather than an error.
    QString of(qint64 id) const { return id == -1 ? shop : names.value(id); }
    // A cheque row's name: its payer's ("پرداخت کننده: ") or its receiver's, built once for each
    // person and side.
    const QString &rowName(bool payer, qint64 id)
    {
        // Two maps are needed because one person can be the payer of one cheque and the receiver
        // of another, with a different label each time. The returned reference points into the map
        // and may dangle after the next insert, so it must be copied at once, as add does.
        QHash<qint64, QString> &built = payer ? payerRows : receiverRows;
        auto it = built.constFind(id);
        if (it == built.constEnd())
            it = built.insert(id,
                              (payer ? QStringLiteral("پرداخت کننده: ") : QStringLiteral("دریافت کننده: ")) + of(id));
        return *it;
    }

private:
    QHash<qint64, QString> payerRows, receiverRows;
};

// The rows of a cheque list: each cheque kept as a list row (or an Excel row), the Excel rows
// headed at the end.
class ChequeRows
{
public:
    ChequeRows(ReportMode mode, ReportOutput &out) : m_mode(mode), m_out(out)
    {
        // The names are read only for a list. add dereferences them on its list path, so that mode
        // must fill them here; the totals loops never call add.
        if (mode == ReportMode::List)
            m_people.emplace();
        reserveRows(mode, out, QStringLiteral("cheque"));
    }

    void add(const ChequeRow &c)
    {
        if (m_mode == ReportMode::Excel) {
            m_out.excel.append(getChequeForExcel(c.id));
            return;
        }
        ReportDetailStruct &r = m_out.rows.emplaceBack();
        r.id = c.id;
        // The shop's side is -1, so the larger id is the other party: payer 15 with receiver -1
        // gives person 15 under the payer's label. When neither side is -1 the name stays empty.
        if (c.receiver == -1)
            r.name = m_people->rowName(true, std::max(c.payer, c.receiver));
        else if (c.payer == -1)
            r.name = m_people->rowName(false, std::max(c.payer, c.receiver));
        r.desc = m_money.line(QStringLiteral("مبلغ چک: "), c.amount, c.amountText);
        r.desc2 = m_labelled(u"زمان: ", c.dateTime);
        r.imagePrefix = Cheque::preImageName;
        open(r, View::Cheque, c.id);
        r.icon = MyIcons::Kind::Cheque;
    }

    // Call it once, after the last add: a second call would put a second title row in front. In
    // the other two modes it does nothing.
    void finish()
    {
        if (m_mode == ReportMode::Excel)
            m_out.excel.insert(0, getChequeForExcel(0));
    }

private:
    ReportMode m_mode;
    // The output belongs to the caller and must outlive this object.
    ReportOutput &m_out;
    const Money m_money;
    LabelledText m_labelled;
    std::optional<PersonNames> m_people;
};

// --- costs ---

// A day of the user's calendar as a day number (QDate's Julian day); an unreadable text is the
// first day of year 0, as the cost spread has always taken it.
qint64 dayNumber(const QString &text, const Calendar &cal)
{
    // Anything after a dash is a time and is ignored: "1403/05/02 - 14:30" is cut to "1403/05/02"
    // and split into 1403, 5 and 2.
    const qsizetype dash = text.indexOf(u'-');
    const QStringList parts = (dash < 0 ? text : text.left(dash)).trimmed().split(u'/');
    // The year stays 0 as the mark of an unreadable text. Only three whole numbers that form a
    // valid date in the calendar replace it.
    int y = 0, m = 1, d = 1;
    if (parts.size() == 3) {
        bool a = false, b = false, c = false;
        const int py = parts.at(0).toInt(&a), pm = parts.at(1).toInt(&b), pd = parts.at(2).toInt(&c);
        if (a && b && c && cal.isDateValid(py, pm, pd)) {
            y = py;
            m = pm;
            d = pd;
        }
    }
    // The first day of year 0 is found by stepping back from 1/1/1 by the length of year 0, so no
    // date in year 0 has to be asked for.
    if (y == 0)
        return cal.dateFromParts(1, 1, 1).toJulianDay() - (cal.isLeapYear(0) ? 366 : 365);
    return cal.dateFromParts(y, m, d).toJulianDay();
}

qint64 dayOfLongDate(qint64 longDate, const Calendar &cal)
{
    // Takes the number apart: for 14030502, dividing by 10000 gives 1403, the next two digits give
    // 5 and the last two give 2.
    const QDate day = cal.dateFromParts(int(longDate / 10000), int(longDate / 100 % 100), int(longDate % 100));
    // A number that is no real date acts as an open end: below 10000, where there is no year, it
    // is a day far in the past, otherwise one far in the future. A start of 0 thus cuts nothing
    // off a cost's spread. Halving the limits leaves headroom for sums with these days.
    return day.isValid()
               ? day.toJulianDay()
               : (longDate < 10000 ? std::numeric_limits<qint64>::min() / 2 : std::numeric_limits<qint64>::max() / 2);
}

} // namespace

// Spreads the price evenly over the days of the cost, both ends counted, and returns the share of
// the days inside the period. A price of 300 over days 100 to 109 with a period of 106 to 120
// overlaps on 106 to 109, which is 4 of 10 days: 300 * 4 / 10 = 120.
Decimal costInPeriod(const Decimal &price, const QString &from, const QString &to, qint64 fromLongDate,
                     qint64 toLongDate)
{
    // One calendar must read both the cost's dates and the period's ends, or the day numbers could
    // not be compared. A choice of 1 is Gregorian; any other value is Jalali.
    const Calendar &cal = MyDate::calendarChoice() == 1 ? Calendar::gregorian() : Calendar::jalali();
    const qint64 first = dayNumber(from, cal), last = dayNumber(to, cal);
    // Reversed dates count as nothing. The test also keeps the divisor below at 1 or more.
    if (last < first)
        return {};
    const qint64 start = std::max(first, dayOfLongDate(fromLongDate, cal));
    const qint64 end = std::min(last, dayOfLongDate(toLongDate, cal));
    if (end < start)
        return {};
    // Multiplying before dividing leaves only one division, at the very end, where digits can be
    // lost.
    return price * Decimal::fromInt(end - start + 1) / Decimal::fromInt(last - first + 1);
}

// --- the totals pass ----------------------------------------------------------------------

namespace {

// holderList's totals: the holders of the type (added in the period, when there is one).
qint64 holderCount(const ReportQuery &q, qint64 type)
{
    // These conditions repeat those of holderList's query, so that the count equals the number of
    // holders it lists.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM fund_acc WHERE remove = 0 AND type = ?");
    if (q.hasPeriod)
        sql += QStringLiteral(" AND CAST(insert_time_milli AS INTEGER) BETWEEN ? AND ?");
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, type);
    if (q.hasPeriod) {
        st.bind(2, q.fromMilli);
        st.bind(3, q.toMilli);
    }
    return st.step() ? st.int64(0) : 0;
}

// movements' totals: the deposits (or withdrawals) to cash boxes and to bank accounts, the
// stored prices summed as scaled integers.
void movementTotals(const ReportQuery &q, const QHash<qint64, qint64> &types, bool deposits, Decimal &toFund,
                    Decimal &toAcc)
{
    const QString table = deposits ? QStringLiteral("deposit") : QStringLiteral("withdrawal");
    // The date is selected only when a period needs it, and then it is column 2. No order is asked
    // for, since a sum does not depend on it.
    SqlStatement st =
        yearRows(QStringLiteral("SELECT fund_acc_id, price") + (q.hasPeriod ? QStringLiteral(", date_time") : QString())
                 + QStringLiteral(" FROM ") + table + QStringLiteral(" NOT INDEXED WHERE remove = 0 AND year = ?"));
    scaledsum::Sum fund, acc;
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        // A holder missing from the map reads as type 0 and is skipped, just as movements does it.
        const qint64 type = types.value(reportcell::intOf(st, 0));
        if (type != kFund && type != kAccount)
            continue;
        if (q.hasPeriod && !inPeriod(q, MyDate::convertOnlyDateToLongDate(st.text(2))))
            continue;
        scaledsum::Sum &sum = type == kFund ? fund : acc;
        // A price that readCell can give as a scaled integer is added as such; any other goes in
        // as a decimal. Both end in the same sum, so the two sorts of cells may be mixed in one
        // table.
        if (scaledsum::i128 price = 0; scaledsum::readCell(st, 1, price))
            sum.add(price);
        else
            sum.add(stocknum::read(st, 1));
    }
    toFund += fund.decimal();
    toAcc += acc.decimal();
}

// chequeList's and chequeListForDueDate's totals from one read of the cheques.
void chequeTotals(const ReportQuery &q, FinancialTotals &t)
{
    // date_time is selected only with a period, so column 5 may be read only behind a q.hasPeriod
    // test.
    SqlStatement st = yearRows(QStringLiteral("SELECT payer_id, receiver_id, amount, transfer_to_id, due_date")
                               + (q.hasPeriod ? QStringLiteral(", date_time") : QString())
                               + QStringLiteral(" FROM cheque NOT INDEXED WHERE remove = 0 AND year = ?"));
    scaledsum::Sum paid, received, transferred;
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        const qint64 payer = reportcell::intOf(st, 0), receiver = reportcell::intOf(st, 1);
        // Due: a due date, within the period when there is one.
        const qint64 due = st.utf8(4).isEmpty() ? 0 : MyDate::convertDateToLongDate(st.text(4));
        // The due counts come before the test of the cheque's own date, because a cheque written
        // outside the period can fall due inside it. Moving this below that test would lose those
        // cheques.
        if (due != 0 && (!q.hasPeriod || inPeriod(q, due))) {
            if (payer == -1)
                ++t.dueOutChequeCount;
            else if (receiver == -1)
                ++t.dueInChequeCount;
        }
        if (q.hasPeriod && !inPeriod(q, MyDate::convertOnlyDateToLongDate(st.text(5))))
            continue;
        // A cheque between two other parties is in neither total. After this line a payer other
        // than -1 means that the receiver is the shop, and the else branch below relies on it.
        if (payer != -1 && receiver != -1)
            continue;
        scaledsum::i128 whole = 0;
        const bool fast = scaledsum::readCell(st, 2, whole);
        const Decimal amount = fast ? Decimal() : stocknum::read(st, 2);
        // The amount is read once but can go into two sums: a received cheque of 500 that was
        // passed on adds 500 to the received total and 500 to the transferred one.
        const auto add = [&](scaledsum::Sum &sum) {
            if (fast)
                sum.add(whole);
            else
                sum.add(amount);
        };
        if (payer == -1) {
            ++t.payedChequeCount;
            add(paid);
        } else {
            ++t.receivedChequeCount;
            add(received);
            if (Test::tDoubleUtf8(st.utf8(3)) > 0) {
                ++t.transferChequeCount;
                add(transferred);
            }
        }
    }
    t.payedChequeTotal += paid.decimal();
    t.receivedChequeTotal += received.decimal();
    t.transferChequeTotal += transferred.decimal();
}

// costs' totals: without a period the stored prices summed as scaled integers; with one, each
// cost's part in it as costs counts it.
void costTotals(const ReportQuery &q, ReportOutput &out)
{
    // The return matters: costs has already added to costTotal, and going on would add the full
    // prices on top of the shares.
    if (q.hasPeriod) {
        costs(q, ReportMode::Totals, out);
        return;
    }
    SqlStatement st =
        yearRows(QStringLiteral("SELECT cost_group_id, price FROM cost NOT INDEXED WHERE remove = 0 AND year = ?"));
    scaledsum::Sum total;
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        scaledsum::i128 whole = 0;
        const bool fast = scaledsum::readCell(st, 1, whole);
        const Decimal price = fast ? Decimal() : stocknum::read(st, 1);
        // whole has a meaning only when readCell succeeded, so the zero test must follow the way
        // the price was read.
        if (fast ? whole == 0 : price.isZero())
            continue;
        if (!q.allCostGroups && !q.selectedCostGroups.contains(Test::tIntUtf8(st.utf8(0))))
            continue;
        if (fast)
            total.add(whole);
        else
            total.add(price);
    }
    out.financial.costTotal += total.decimal();
}

} // namespace

// Adds to the totals already in the output instead of resetting them. stepDone is called seven
// times, once for each finished part; cheques and due cheques are two parts but come from one
// pass, so their two calls follow each other.
void financialTotals(const ReportQuery &q, ReportOutput &out)
{
    FinancialTotals &t = out.financial;
    t.fundCount += holderCount(q, kFund);
    q.stepDone();
    t.accCount += holderCount(q, kAccount);
    q.stepDone();
    // The live holders' types, the first row of each id.
    QHash<qint64, qint64> types;
    {
        // The totals need no names, so only the types are kept. The inner scope ends this
        // statement before the movement reads begin.
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT fund_acc_id, type FROM fund_acc WHERE remove = 0 ORDER BY id"));
        while (st.step())
            if (!types.contains(st.int64(0)))
                types.insert(st.int64(0), Test::tIntUtf8(st.utf8(1)));
    }
    movementTotals(q, types, true, t.depositToFundTotal, t.depositToAccTotal);
    q.stepDone();
    movementTotals(q, types, false, t.withdrawalFromFundTotal, t.withdrawalFromAccTotal);
    q.stepDone();
    costTotals(q, out);
    q.stepDone();
    chequeTotals(q, t);
    q.stepDone();
    q.stepDone(); // the due cheques, counted with the others
}

// --- entry routines -----------------------------------------------------------------------

void fundList(const ReportQuery &q, ReportMode mode, ReportOutput &out) { holderList(q, mode, out, kFund); }

void accList(const ReportQuery &q, ReportMode mode, ReportOutput &out) { holderList(q, mode, out, kAccount); }

// Serves the deposit lists of both cash boxes and bank accounts; q.reportKey tells movements which
// one is meant.
void allDepositToFundAcc(const ReportQuery &q, ReportMode mode, ReportOutput &out) { movements(q, mode, out, true); }

void allWithdrawalToFundAcc(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    movements(q, mode, out, false);
}

void chequeList(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    SqlStatement st =
        yearRows(QStringLiteral("SELECT cheque_id, payer_id, receiver_id, amount, date_time, transfer_to_id "
                                "FROM cheque NOT INDEXED WHERE remove = 0 AND year = ? ORDER BY id"));
    // Totals go by hasPeriod and the other modes by hasDatePeriod, but both compare with the same
    // two long dates.
    const bool period = mode == ReportMode::Totals ? q.hasPeriod : q.hasDatePeriod;
    ChequeRows rows(mode, out);
    FinancialTotals &t = out.financial;
    // Which cheques a list keeps, decided once; a row it passes over is read no further.
    const bool paidOnly = q.reportKey == QLatin1String("payed_cheque");
    const bool receivedOnly = q.reportKey == QLatin1String("recived_cheque");
    const bool transferOnly = q.reportKey == QLatin1String("transfer_cheque");
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        if (period && !inPeriod(q, MyDate::convertOnlyDateToLongDate(st.text(4))))
            continue;
        if (mode != ReportMode::Totals) {
            const qint64 payer = reportcell::intOf(st, 1), receiver = reportcell::intOf(st, 2);
            if ((paidOnly && receiver == -1) || (receivedOnly && payer == -1))
                continue;
            if (transferOnly && !(Test::tDoubleUtf8(st.utf8(5)) > 0))
                continue;
            // The date is a view into the current row, so it must be used before the next step;
            // add decodes it into the list row at once.
            rows.add(
                {reportcell::intOf(st, 0), payer, receiver, reportcell::doubleOf(st, 3), st.utf8(4), longText(st, 3)});
            continue;
        }
        const qint64 payer = reportcell::intOf(st, 1), receiver = reportcell::intOf(st, 2);
        const Decimal amount = stocknum::read(st, 3);
        if (payer == -1) {
            ++t.payedChequeCount;
            t.payedChequeTotal += amount;
        } else if (receiver == -1) {
            ++t.receivedChequeCount;
            t.receivedChequeTotal += amount;
            // Transferred cheques are a part of the received ones, not a third group beside them,
            // so they are counted in both.
            if (Test::tDoubleUtf8(st.utf8(5)) > 0) {
                ++t.transferChequeCount;
                t.transferChequeTotal += amount;
            }
        }
    }
    rows.finish();
}

// Selects by due date, while the row still shows the cheque's own date. A due date that reads as 0
// leaves the cheque out even when there is no period.
void chequeListForDueDate(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    SqlStatement st =
        yearRows(QStringLiteral("SELECT cheque_id, payer_id, receiver_id, amount, date_time, due_date FROM "
                                "cheque NOT INDEXED WHERE remove = 0 AND year = ? ORDER BY id"));
    const bool period = mode == ReportMode::Totals ? q.hasPeriod : q.hasDatePeriod;
    ChequeRows rows(mode, out);
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        const qint64 due = MyDate::convertDateToLongDate(st.text(5));
        if (due == 0 || (period && !inPeriod(q, due)))
            continue;
        ChequeRow c{reportcell::intOf(st, 0),
                    reportcell::intOf(st, 1),
                    reportcell::intOf(st, 2),
                    reportcell::doubleOf(st, 3),
                    st.utf8(4),
                    longText(st, 3)};
        if (mode == ReportMode::Totals) {
            if (c.payer == -1)
                ++out.financial.dueOutChequeCount;
            else if (c.receiver == -1)
                ++out.financial.dueInChequeCount;
            continue;
        }
        // The outgoing list drops cheques made out to the shop and the incoming list those the
        // shop pays; under any other key both sides stay.
        if (q.reportKey == QLatin1String("cheque_list_due_date_out") && c.receiver == -1)
            continue;
        if (q.reportKey == QLatin1String("cheque_list_due_date_in") && c.payer == -1)
            continue;
        rows.add(c);
    }
    rows.finish();
}

// A cost counts in one of three ways. Without a period its full price counts. With a period and
// readable from and to dates, costInPeriod gives the share that counts. With a period but without
// both dates, the full price counts if the cost's own date lies inside it.
void costs(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    SqlStatement st =
        yearRows(QStringLiteral("SELECT cost_id, name, cost_group_id, price, from_date, to_date, "
                                "date_time FROM cost NOT INDEXED WHERE remove = 0 AND year = ? ORDER BY id"));
    reserveRows(mode, out, QStringLiteral("cost"));
    const Money money;
    LabelledText labelled;
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        const Decimal price = stocknum::read(st, 3);
        // A cost with a zero price is left out in all modes, before its group or dates are looked
        // at.
        if (price.isZero())
            continue;
        if (!q.allCostGroups && !q.selectedCostGroups.contains(Test::tIntUtf8(st.utf8(2))))
            continue;
        Decimal counted = price;
        if (q.hasPeriod) {
            const QString from = st.text(4), to = st.text(5);
            if (MyDate::convertOnlyDateToLongDate(from) != 0 && MyDate::convertOnlyDateToLongDate(to) != 0) {
                counted = costInPeriod(price, from, to, q.fromLongDate, q.toLongDate);
                // A cost with no day in the period disappears from lists and exports. In the
                // totals it may pass, since adding zero changes nothing.
                if (counted.isZero() && mode != ReportMode::Totals)
                    continue;
            } else if (!inPeriod(q, MyDate::convertOnlyDateToLongDate(st.text(6)))) {
                continue;
            }
        }
        const qint64 id = Test::tIntUtf8(st.utf8(0));
        if (mode == ReportMode::Totals) {
            out.financial.costTotal += counted;
        } else if (mode == ReportMode::Excel) {
            // The export gets the counted share, the same amount the list shows, and not the
            // stored price.
            out.excel.append(getCostForExcel(id, counted));
        } else {
            ReportDetailStruct &r = out.rows.emplaceBack();
            r.id = id;
            r.name = labelled(u"عنوان هزینه: ", st.utf8(1));
            r.desc = money.line(QStringLiteral("مبلغ : "), counted.toDouble());
            // The stored texts decide here, not the parsed dates: one filled end is enough to show
            // the spread, with the other end left blank.
            const QByteArrayView from = st.utf8(4), to = st.utf8(5);
            if (!from.isEmpty() || !to.isEmpty()) {
                QString spread;
                // 24 covers the two labels. UTF-8 text never has fewer bytes than its decoded form
                // has UTF-16 units, so the byte sizes are enough for the rest.
                spread.reserve(24 + from.size() + to.size());
                spread += QStringView(u"از تاریخ: ");
                labelled.append(spread, from);
                spread += QStringView(u"  تا تاریخ: ");
                labelled.append(spread, to);
                r.desc2 = std::move(spread);
            } else {
                r.desc2 = labelled(u"زمان ثبت: ", st.utf8(6));
            }
            r.imagePrefix = Cost::preImageName;
            open(r, View::Cost, id);
            r.icon = MyIcons::Kind::Payments;
        }
    }
    if (mode == ReportMode::Excel)
        out.excel.insert(0, getCostForExcel(0, {}));
}

// Works on stock movements that carry an invoice cost id, a price and an input quantity. In the
// totals each adds price times quantity: an input of 3 at a price of 200 adds 600.
void invoiceCost(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    QString sql = QStringLiteral(
        "SELECT in_out_id, input, output, invoice_cost_id, date_time, sku_id, product_id, price FROM in_out NOT INDEXED "
        "WHERE remove = 0 AND year = ?");
    // The year is parameter 1, so the period's ends are 2 and 3. Without a period the cost id is
    // tested only in the loop.
    if (q.hasPeriod)
        sql += QStringLiteral(" AND invoice_cost_id > 0 AND CAST(insert_time_milli AS INTEGER) BETWEEN ? AND ?");
    SqlStatement st = yearRows(sql + QStringLiteral(" ORDER BY id"));
    if (q.hasPeriod) {
        st.bind(2, q.fromMilli);
        st.bind(3, q.toMilli);
    }
    // The product texts are prepared only for a list; they are dereferenced below the point where
    // the totals and Excel modes have already left the loop body.
    std::optional<ProductHelper::ProductRows> texts;
    if (mode == ReportMode::List)
        texts.emplace(q, false);
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        const qint64 invoiceCostId = reportcell::intOf(st, 3);
        const Decimal price = stocknum::read(st, 7), quantity = stocknum::read(st, 1);
        if (invoiceCostId == 0 || price.isZero() || quantity.isZero())
            continue;
        const QString dateTime = st.text(4);
        if (mode == ReportMode::Totals) {
            // The zero test above lets a negative input through; the totals leave it out here.
            if (quantity > Decimal()) {
                ++out.financial.invoiceCostCount;
                out.financial.invoiceCostTotal += price * quantity;
            }
            continue;
        }
        // This second filter goes by the movement's own date, whereas the one in the SQL goes by
        // the time of insertion. The totals never get here and use only the latter.
        if (q.hasDatePeriod && !inPeriod(q, MyDate::convertOnlyDateToLongDate(dateTime)))
            continue;
        const qint64 id = st.int64(0);
        if (mode == ReportMode::Excel) {
            out.excel.append(ProductHelper::getInOutForExcel(id));
            continue;
        }
        ProductHelper::MovementRow m;
        m.inOutId = id;
        m.input = quantity.toDouble();
        m.output = Test::tDoubleUtf8(st.utf8(2));
        m.invoiceCostId = invoiceCostId;
        m.skuId = Test::tIntUtf8(st.utf8(5));
        m.productId = Test::tIntUtf8(st.utf8(6));
        m.price = price.toDouble();
        m.dateTime = dateTime;
        ProductHelper::getInOutCusrorForListArray(out.rows, *texts, m);
    }
    if (mode == ReportMode::Excel)
        out.excel.insert(0, ProductHelper::getInOutForExcel(0));
}

// --- export rows --------------------------------------------------------------------------

namespace {
// The names are plain char literals and are decoded as UTF-8. Their order is the column order, so
// it must match the order in which the caller fills its data rows.
ExcelRow titles(std::initializer_list<const char *> names)
{
    ExcelRow row;
    for (const char *name : names)
        row.add(QString::fromUtf8(name));
    return row;
}

// A fund's or an account's three totals: deposited, withdrawn, and what is left.
void addFundTotals(ExcelRow &row, const FundAcc_i &f)
{
    // Each amount is paired with the text kept under its own column name, so a value too long for
    // a double still prints its digits; the balance has its own text function.
    row.add(Formater::amount(f.deposit, f.LONG_AMOUNTS.text(FundAcc::DEPOSIT)));
    row.add(Formater::amount(f.withdrawal, f.LONG_AMOUNTS.text(FundAcc::WITHDRAWAL)));
    row.add(Formater::amount(f.BALANCE, f.balanceText()));
}

// A deposit's or a withdrawal's row as far as both have it: id, fund or account, amount, time.
template <typename Movement>
ExcelRow movementRow(qint64 id, const Movement &m, const QString &priceColumn)
{
    // Accepts any record with fund_acc_id, price, date_time and LONG_AMOUNTS. The remaining two
    // cells are left to the callers, whose titles put them in different orders.
    ExcelRow row;
    row.add(QString::number(id));
    row.add(FundAcc::getName(m.fund_acc_id));
    row.add(Formater::amount(m.price, m.LONG_AMOUNTS.text(priceColumn)));
    row.add(m.date_time);
    return row;
}
} // namespace

// Any state other than these three gives an empty cell.
QString chequeState(qint64 isPassed)
{
    switch (isPassed) {
    case 2:
        return QStringLiteral("پاس شده");
    case 1:
        return QStringLiteral("در انتظار");
    case 3:
        return QStringLiteral("پاس نشده");
    default:
        return {};
    }
}

// Id 0 returns the titles instead of a record. Titles and data both have six cells, three of them
// from addFundTotals, so a new column has to be added in both places.
ExcelRow getFundForExcel(qint64 id)
{
    if (id == 0)
        return titles({"شناسه", "نام", "واریزی", "برداشت", "موجودی", "اطلاعات بیشتر"});
    const FundAcc_i f = FundAcc::getInstance(id);
    ExcelRow row;
    row.add(QString::number(id));
    row.add(f.name);
    addFundTotals(row, f);
    row.add(f.info);
    return row;
}

// The eleven titles and eleven cells must stay in step. The three totals sit between the owner and
// the card number because addFundTotals adds them as one block.
ExcelRow getAccForExcel(qint64 id)
{
    if (id == 0)
        return titles({"شناسه", "نام", "صاحب حساب", "واریزی", "برداشت", "موجودی", "شماره کارت", "شماره حساب", "شبا",
                       "نام شعبه", "اطلاعات بیشتر"});
    const FundAcc_i f = FundAcc::getInstance(id);
    ExcelRow row;
    row.add(QString::number(id));
    row.add(f.name);
    row.add(f.owner_name);
    addFundTotals(row, f);
    row.add(f.card_number);
    row.add(f.account_number);
    row.add(f.shaba_number);
    row.add(f.bank_branch);
    row.add(f.info);
    return row;
}

ExcelRow getDepositCusrorForExcel(qint64 id)
{
    if (id == 0)
        return titles({"شناسه", "صندوق یا حساب", "مبلغ", "زمان", "اطلاعات بیشتر", "علت"});
    const Deposit_i d = Deposit::getInstance(id);
    ExcelRow row = movementRow(id, d, Deposit::PRICE);
    row.add(d.info);
    row.add(Deposit::getResion(id));
    return row;
}

// Here the reason comes before the info, the reverse of the deposit row, following this routine's
// own titles. Swapping only one of the two would put the texts under the wrong heading.
ExcelRow getWithdrawalCusrorForExcel(qint64 id)
{
    if (id == 0)
        return titles({"شناسه", "حساب یا صندوق", "مبلغ", "زمان", "علت", "اطلاعات بیشتر"});
    const Withdrawal_i w = Withdrawal::getInstance(id);
    ExcelRow row = movementRow(id, w, Withdrawal::PRICE);
    row.add(Withdrawal::getResion(id));
    row.add(w.info);
    return row;
}

// The payer, the receiver and the one the cheque was passed on to are stored as ids and are each
// turned into a name by a separate lookup.
ExcelRow getChequeForExcel(qint64 id)
{
    if (id == 0)
        return titles({"شناسه", "پرداخت کننده", "دریافت کننده", "مبلغ چک", "وضعیت", "زمان", "تاریخ سررسید", "بانک",
                       "شماره چک", "واگذار شده به", "اطلاعات بیشتر"});
    const Cheque_i c = Cheque::getInstance(id);
    ExcelRow row;
    row.add(QString::number(id));
    row.add(Person::getName(c.payer_id));
    row.add(Person::getName(c.RECEIVER_ID));
    row.add(Formater::amount(c.AMOUNT, c.LONG_AMOUNTS.text(Cheque::AMOUNT)));
    row.add(chequeState(c.IS_PASSED));
    row.add(c.DATE_TIME);
    row.add(c.due_date);
    row.add(c.bank_name);
    row.add(c.cheque_number);
    row.add(Person::getName(c.TRANSFER_TO_ID));
    row.add(c.INFO);
    return row;
}

// The amount column shows counted, which the caller has already reduced to the period; the
// record's own price is not used. For id 0 counted is ignored. Unlike the other exports here, the
// row has no id column.
ExcelRow getCostForExcel(qint64 id, const Decimal &counted)
{
    if (id == 0) {
        ExcelRow row = titles({"عنوان هزینه", "گروه هزینه"});
        // This title is built apart from the others because it carries the currency; the cells
        // below it hold the number alone.
        row.add(QStringLiteral("مبلغ هزینه") + u' ' + G::currency());
        for (const char *name : {"از تاریخ", "تا تاریخ", "زمان ثبت", "اطلاعات بیشتر"})
            row.add(QString::fromUtf8(name));
        return row;
    }
    const Cost_i c = Cost::getInstance(id);
    ExcelRow row;
    row.add(c.name);
    // Group 0 means that the cost has no group, so no name is looked up and the cell stays empty.
    row.add(c.cost_group_id == 0 ? QString() : Cost_Group::getName(c.cost_group_id));
    row.add(Formater::formater(counted.toDouble()));
    row.add(c.from_date);
    row.add(c.to_date);
    row.add(c.date_time);
    row.add(c.info);
    return row;
}

} // namespace FinancialHelper
