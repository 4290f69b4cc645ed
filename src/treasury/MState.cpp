/*
 * Keeps the state behind the treasury's four tabs: costs, cheques, cash boxes and bank accounts.
 * getArray loads the current tab under the user's right and orders it, then filtter narrows it to
 * m_shown, a list of positions in the loaded rows, and asks for a redraw. Cheques and holders are
 * full records in m_all, while costs stay small rows over one byte buffer and become records on
 * demand in recordAt. Changing the tab or the order reloads; changing a filter or the search works
 * on the loaded rows. Long amounts travel as text beside their doubles, so totals and display can
 * keep their digits.
 */
#include "treasury/MState.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/FarsiUtils.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/LongAmounts.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/WellFormedText.h"
#include "db/DB.h"
#include "db/KeyValue.h"
#include "db/Settings.h"
#include "db/TableTail.h"
#include "person/Person.h"
#include "records/Cost_Group.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <vector>

namespace Treasury {

namespace {

// readRights stores the value for position i in m_rights[i]. sortKey and addLabel list their tabs
// in the same order (cost, cheque, fund, account), so a new tab needs the same place in each of
// them, and setTab's upper bound of 3 has to grow with it.
const char *const rightNames[] = {"view_cost", "view_cheque", "view_fund", "view_acc"};

// A number as the search texts write it: at least one decimal digit (250000 gives 250000.0),
// written straight into the text it belongs to. The digits are those of KeyValue::doubleText:
// the shortest plain decimal form that reads back as the number.
void appendSearchNumber(QString &out, double d)
{
    // Infinity and NaN have no decimal form, so they are written as 0.0.
    if (!std::isfinite(d)) {
        out += QLatin1String("0.0");
        return;
    }
    // Fixed notation has no exponent, so the smallest doubles run to more than 320 characters. 400
    // leaves room for them and a sign.
    char buf[400];
    const auto written = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    const QLatin1String digits(buf, int(written.ptr - buf));
    out += digits;
    if (!digits.contains(QLatin1Char('.')))
        out += QLatin1String(".0");
}
// An amount as the search texts write it: its long stored text where it has one, else as above.
void appendSearchAmount(QString &out, double d, const QString &longText)
{
    if (longText.isEmpty())
        appendSearchNumber(out, d);
    else
        out += longText;
}
// A cost's search text (its record's info): the price as above, a blank, the date, a blank and
// the note.
void appendCostInfo(QString &out, double price, const QString &longPrice, const QString &date, const QString &note)
{
    appendSearchAmount(out, price, longPrice);
    out += QLatin1Char(' ');
    out += date;
    out += QLatin1Char(' ');
    out += note;
}

// The places 0 … n-1 ordered by their keys, ties in their given order.
template <typename Key>
std::vector<int> orderOfKeys(std::vector<Key> keys, bool descending)
{
    std::vector<std::pair<Key, int>> keyed;
    keyed.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        keyed.emplace_back(std::move(keys[i]), int(i));
    // Descending swaps the operands and does not reverse the result, so equal keys keep their
    // given order both ways: keys 5, 9, 5 give places 0, 2, 1 ascending and 1, 0, 2 descending.
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto &a, const auto &b) {
        return descending ? b.first < a.first : a.first < b.first;
    });
    std::vector<int> order;
    order.reserve(keyed.size());
    for (const auto &k : keyed)
        order.push_back(k.second);
    return order;
}

// An amount's sort key where a long stored text is among the amounts: two long amounts can
// share one double, and their texts order them then.
struct AmountKey
{
    double value = 0;
    QString longText;
    friend bool operator<(const AmountKey &a, const AmountKey &b)
    {
        return LongAmounts::less(a.value, a.longText, b.value, b.longText);
    }
};

// A stored date's sort key (MyDate::convertDateToLongDate) from its UTF-8 bytes: a date of
// ASCII digits and separators is read as it is stored, any other through its text.
qint64 dateKeyOf(QByteArrayView utf8)
{
    // The digits run together into one number: 1403/05/07 gives 14030507, and 1403/05/07 12:30
    // gives 140305071230.
    qint64 v = 0;
    int digits = 0;
    for (char c : utf8) {
        if (c == '/' || c == '-' || c == ':' || c == ' ')
            continue;
        // At most 18 digits are taken, which a qint64 holds (its limit is about 9.2 × 10^18), so v
        // cannot overflow. A 19th digit or any other character, such as a Persian digit's bytes,
        // sends the whole text to the converter and drops what v has gathered.
        if (c < '0' || c > '9' || digits == 18)
            return MyDate::convertDateToLongDate(WellFormedText::fromUtf8(utf8));
        v = v * 10 + (c - '0');
        ++digits;
    }
    // Empty text or separators alone give no digit to build a key from, so the converter decides
    // their key too.
    return digits > 0 ? v : MyDate::convertDateToLongDate(WellFormedText::fromUtf8(utf8));
}

// The cells are read through the row's value itself (SqlStatement::cell): one call per cell in
// place of a type, a text and a length asked each on its own. A stored type other than an
// integer, a text or NULL is read as its text, as SQLite gives it.
QString textOf(const SqlStatement &st, int column)
{
    const SqlStatement::Cell c = st.cell(column);
    if (c.type == SQLITE_TEXT)
        return WellFormedText::fromUtf8(c.text);
    return c.type == SQLITE_NULL ? QString() : st.text(column);
}
// The stored UTF-8 bytes of a cell; false for NULL.
bool bytesOf(const SqlStatement &st, int column, QByteArrayView &bytes)
{
    const SqlStatement::Cell c = st.cell(column);
    if (c.type == SQLITE_NULL)
        return false;
    // The view owns nothing. The caller has to use or copy the bytes before the statement steps to
    // the next row.
    bytes = c.type == SQLITE_TEXT ? c.text : st.utf8(column);
    return true;
}
// Numbers as the tolerant parsers read them, without building a text for a plain stored number.
// A stored integer short enough for the parsers' own plain path is taken as it is: reading it
// as text would give the same number after a conversion per cell.
bool plainInteger(qint64 value) { return value > -100000000000000 && value < 1000000000000000; }
// The plain range covers integers of at most 15 characters, from -99999999999999 to
// 999999999999999; a wider one is parsed from its text. NULL reads as 0.
qint64 intOf(const SqlStatement &st, int column)
{
    const SqlStatement::Cell c = st.cell(column);
    if (c.type == SQLITE_INTEGER && plainInteger(c.integer))
        return c.integer;
    if (c.type == SQLITE_TEXT)
        return Test::tIntUtf8(c.text);
    return c.type == SQLITE_NULL ? 0 : Test::tIntUtf8(st.utf8(column));
}
// A stored amount cell as a double, and in `longText` the cell's stored text where its double cannot hold it whole
// (Test::longAmountText; left as it is for any other cell), from one reading of the cell.
double amountOf(const SqlStatement &st, int column, QString &longText)
{
    const SqlStatement::Cell c = st.cell(column);
    // The plain range ends well below 2^53 (9007199254740992), so the double holds the integer
    // exactly and no long text is needed.
    if (c.type == SQLITE_INTEGER && plainInteger(c.integer))
        return double(c.integer);
    // A real is a double already.
    if (c.type == SQLITE_NULL || c.type == SQLITE_FLOAT)
        return c.type == SQLITE_NULL ? 0 : Test::tDoubleUtf8(st.utf8(column));
    const QByteArrayView text = c.type == SQLITE_TEXT ? c.text : st.utf8(column);
    longText = Test::longAmountTextUtf8(text);
    return Test::tDoubleUtf8(text);
}

// The names of the given persons in one reading; -1 and 0 as Person::getName gives them.
QHash<qint64, QString> personNames(const QSet<qint64> &ids)
{
    QHash<qint64, QString> names;
    names.insert(-1, Person::getName(-1));
    names.insert(0, QString());
    QJsonArray list;
    // Ids of 0 and below are not looked up in the table, and when no others are left the query is
    // skipped. An id that is not found gets no entry, so QHash::value gives an empty name for it.
    for (qint64 id : ids)
        if (id > 0)
            list.append(id);
    if (list.isEmpty())
        return names;
    // Many persons are read faster by going through the table once than by a list of ids.
    const bool wholeTable = list.size() > 500;
    // The ids travel as one JSON array in a single bound parameter, so the statement text stays
    // the same for 1 id or 500.
    SqlStatement st = DB::db().prepare(
        wholeTable
            ? QStringLiteral("SELECT person_id, name FROM person ORDER BY id")
            : QStringLiteral(
                "SELECT person_id, name FROM person WHERE person_id IN (SELECT value FROM json_each(?)) ORDER BY id"));
    if (!wholeTable)
        st.bind(1, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    while (st.step()) {
        const qint64 id = st.int64(0);
        // Rows come in id order and the first name stays, so a person_id found in several rows
        // takes the name of the row with the lowest id. Reading the whole table also brings
        // persons that were not asked for, which ids.contains leaves out.
        if ((!wholeTable || ids.contains(id)) && !names.contains(id))
            names.insert(id, textOf(st, 1));
    }
    return names;
}

} // namespace

// The tab and the filter are set before getArray, so a state opened for due-soon cheques loads
// that list at once. readRights has to come before getArray too, which needs the rights and, for a
// user limited to own rows, the user name.
MState::MState(bool dueSoon)
{
    m_currency = G::currency();
    if (dueSoon) {
        m_tab = ChequeTab;
        m_filter = dueSoonChequeFilter();
    }
    FundAcc::mustUpdate();
    readRights();
    getArray();
}

// The name and the rights are held from here on, and getArray does not ask for them again. After a
// change of user or rights this has to run before the next load.
void MState::readRights()
{
    m_userName = Login::getLoginUserName();
    for (size_t i = 0; i < m_rights.size(); ++i)
        m_rights[i] = Access::getValue(QString::fromLatin1(rightNames[i]));
}

// Switching tabs drops the search text but keeps m_filter and m_costGroups, so they apply again
// when the user returns. A number outside 0 to 3 is clamped to the nearest tab.
void MState::setTab(int tab)
{
    m_search.clear();
    m_tab = std::clamp(tab, 0, 3);
    getArray();
}

void MState::setSearchText(const QString &text)
{
    // An unchanged text returns early and spares the search and the redraw.
    if (text == m_search)
        return;
    m_search = text;
    filtter();
}

// The ids come in display order, since m_shown holds positions in that order.
QList<qint64> MState::shownIds() const
{
    QList<qint64> ids;
    ids.reserve(m_shown.size());
    for (int i : m_shown)
        ids << idAt(i);
    return ids;
}

void MState::redraw()
{
    if (onRedraw)
        onRedraw();
}

// --- load ----------------------------------------------------------------------------------

void MState::getArray()
{
    // What belongs to the previous load goes first. m_shown, the cheque marks and the cost search
    // texts go by row position and would point at other rows after a reload.
    m_all.clear();
    m_lazyCosts = false;
    m_costs.clear();
    m_costText.clear();
    // clear keeps the buffer's capacity; shrink_to_fit asks for the memory back, which matters
    // when the next tab is not the costs.
    m_costText.shrink_to_fit();
    m_costRecords.clear();
    m_costSearch.clear();
    m_searchTextsBuilt = false;
    m_chequePassValid = false;
    m_shown.clear();
    m_summary.clear();
    m_dueSoon = 0;
    m_defaultHolder = Settings::getInt(QStringLiteral("fund_def"), 1);
    // Without the right nothing is read. The lists stay empty as cleared above, and the redraw
    // shows that.
    if (currentRight() == 0) {
        redraw();
        return;
    }
    const SortPlan plan = sortPlan();
    if (m_tab == CostTab)
        readCosts(plan);
    else
        readRows();
    if (m_tab == ChequeTab) {
        // Counted by the due-soon filter itself, so the badge and the filtered list agree.
        const ChequeFilter dueSoon = dueSoonChequeFilter();
        // Runs over the loaded cheques before the user's own filter and search, so narrowing the
        // list does not change the badge.
        for (const FinancialRecord &r : std::as_const(m_all))
            if (r.cheque().IS_PASSED == Cheque::PENDING && dueSoon.matches(r.cheque()))
                ++m_dueSoon;
    }
    // readCosts orders its rows itself, and m_all stays empty for costs.
    if (m_tab != CostTab)
        sortAll();
    // The full list is set even when a search is active: filtter starts from the rows already
    // shown, so starting from 0 … n-1 makes its result follow the new order.
    m_shown.resize(recordCount());
    std::iota(m_shown.begin(), m_shown.end(), 0);
    filtter();
}

void MState::readRows()
{
    // Right 1 limits the rows to those the signed-in user added. This condition follows the one on
    // the year or the type, so its placeholder is number 2 in both queries, which is the index
    // given to bindOwn.
    const bool ownOnly = currentRight() == 1;
    const QString own =
        ownOnly ? QStringLiteral(" AND ") + TableTail::INSERT_BY_USER + QStringLiteral(" = ?") : QString();
    const auto bindOwn = [&](SqlStatement &st, int index) {
        if (ownOnly)
            st.bind(index, m_userName);
    };
    SqlConnection &db = DB::db();
    if (m_tab == ChequeTab) {
        SqlStatement st =
            db.prepare(QStringLiteral("SELECT cheque_id, payer_id, receiver_id, is_passed, transfer_to_id, amount, "
                                      "due_date, date_time, cheque_number, bank_name, info, fund_acc_id, buy_sell_id "
                                      "FROM cheque WHERE remove = 0")
                       + G::yearQueryBound() + own + QStringLiteral(" ORDER BY id DESC"));
        st.bind(1, qint64(G::year()));
        bindOwn(st, 2);
        QSet<qint64> persons;
        while (st.step()) {
            FinancialRecord r;
            r.id = st.int64(0);
            Cheque_i &c = r.record.emplace<Cheque_i>();
            c.cheque_id = r.id;
            c.payer_id = intOf(st, 1);
            c.RECEIVER_ID = intOf(st, 2);
            c.IS_PASSED = intOf(st, 3);
            // A stored 0 counts as pending, so the filter, the due-soon count and chequeSummary
            // meet a single value for that state.
            if (c.IS_PASSED == 0)
                c.IS_PASSED = Cheque::PENDING;
            c.TRANSFER_TO_ID = intOf(st, 4);
            // Has to be a fresh string for each row: amountOf leaves it untouched for a plain
            // number, and a shared one would hand a cheque's long amount to the next cheque.
            QString exact;
            c.AMOUNT = amountOf(st, 5, exact);
            if (!exact.isEmpty())
                c.LONG_AMOUNTS.read(Cheque::AMOUNT, exact);
            c.due_date = textOf(st, 6);
            c.DATE_TIME = textOf(st, 7);
            c.cheque_number = textOf(st, 8);
            c.bank_name = textOf(st, 9);
            c.INFO = textOf(st, 10);
            c.fund_acc_id = intOf(st, 11);
            c.buy_sell_id = intOf(st, 12);
            r.amount = c.AMOUNT;
            // The ids are gathered here so that personNames can read the names in one query after
            // the loop, in place of three lookups per cheque.
            persons << c.payer_id << c.RECEIVER_ID << c.TRANSFER_TO_ID;
            m_all << std::move(r);
        }
        const QHash<qint64, QString> names = personNames(persons);
        for (FinancialRecord &r : m_all) {
            Cheque_i &c = std::get<Cheque_i>(r.record);
            r.payerName = names.value(c.payer_id);
            r.receiverName = names.value(c.RECEIVER_ID);
            r.transferName = names.value(c.TRANSFER_TO_ID);
            // Where one side of the cheque is -1, the larger id is the other party: payer 57 and
            // receiver -1 give 57.
            c.name = names.value(std::max(c.payer_id, c.RECEIVER_ID));
            r.name = c.name;
        }
        // Cheque search texts are not built at this point. m_searchTextsBuilt stays false until a
        // search calls buildSearchTexts.
        return;
    }
    // Holders: their stale totals are brought up to date before they are read.
    FundAcc::mustUpdate();
    SqlStatement st =
        db.prepare(QStringLiteral("SELECT fund_acc_id, name, deposit, withdrawal, account_number, card_number, "
                                  "bank_branch, info FROM fund_acc WHERE remove = 0 AND type = ?")
                   + own + QStringLiteral(" ORDER BY id DESC"));
    st.bind(1, qint64(m_tab == FundTab ? FundAcc::TYPE_CASH : FundAcc::TYPE_BANK));
    bindOwn(st, 2);
    while (st.step()) {
        FinancialRecord r;
        r.id = st.int64(0);
        FundAcc_i &h = r.record.emplace<FundAcc_i>();
        h.fund_acc_id = r.id;
        h.type = m_tab == FundTab ? FundAcc::TYPE_CASH : FundAcc::TYPE_BANK;
        h.name = textOf(st, 1);
        // BALANCE and balanceText used below rest on these totals, so this has to run first.
        h.readTotals(st.utf8(2), st.utf8(3));
        // A bank account can be found by balance, account number, card number, branch and note.
        // For a cash box info is not filled, which leaves its name to search by.
        if (m_tab == AccTab) {
            h.account_number = textOf(st, 4);
            h.card_number = textOf(st, 5);
            h.bank_branch = textOf(st, 6);
            QString balance;
            appendSearchAmount(balance, h.BALANCE, h.balanceText());
            h.info = balance + QLatin1Char(' ') + h.account_number + QLatin1Char(' ') + h.card_number + QLatin1Char(' ')
                     + h.bank_branch + QLatin1Char(' ') + textOf(st, 7);
        }
        r.name = h.name;
        r.amount = h.BALANCE;
        r.info = h.info;
        // Lower case here matches filtter, which lowers the typed text before it compares.
        r.haystack = (r.name + QLatin1Char(' ') + r.info).toLower();
        m_all << std::move(r);
    }
    // A handful of holders: their texts come with the load.
    m_searchTextsBuilt = true;
}

// The costs are read into a small row each, with their stored texts kept as bytes, and ordered
// by their keys: a record is built only for a row that is shown or asked for, and a text is
// decoded only then or for the search.
void MState::readCosts(const SortPlan &plan)
{
    const bool ownOnly = currentRight() == 1;
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT cost_id, name, price, cost_group_id, date_time, info FROM cost "
                       "WHERE remove = 0")
        + G::yearQueryBound()
        + (ownOnly ? QStringLiteral(" AND ") + TableTail::INSERT_BY_USER + QStringLiteral(" = ?") : QString())
        + QStringLiteral(" ORDER BY id DESC"));
    st.bind(1, qint64(G::year()));
    if (ownOnly)
        st.bind(2, m_userName);
    QByteArrayView bytes;
    // Copies a cell's bytes to the end of m_costText and returns where they lie: 4 bytes added
    // after 10 give at 10 and size 4. Offsets are kept in place of pointers because the buffer can
    // move as it grows. NULL adds nothing and returns the default CostText, whose size below 0
    // means no text, while an empty text has size 0.
    const auto keep = [this, &bytes](const SqlStatement &st, int column) {
        CostText t;
        if (!bytesOf(st, column, bytes))
            return t;
        t.at = quint32(m_costText.size());
        t.size = qint32(bytes.size());
        m_costText.append(bytes.data(), size_t(bytes.size()));
        return t;
    };
    std::vector<CostRow> rows;
    std::vector<qint64> dates;
    const bool byDate = plan.key == SortPlan::Date;
    while (st.step()) {
        CostRow &row = rows.emplace_back();
        row.id = st.int64(0);
        row.name = keep(st, 1);
        QString exact;
        row.price = amountOf(st, 2, exact);
        if (!exact.isEmpty()) {
            // The long price is a text that amountOf produced, not the cell's own bytes, so it is
            // stored separately in the same buffer.
            const QByteArray utf8 = exact.toUtf8();
            row.longPrice = {quint32(m_costText.size()), qint32(utf8.size())};
            m_costText.append(utf8.constData(), size_t(utf8.size()));
        }
        row.group = intOf(st, 3);
        row.date = keep(st, 4);
        // bytes still views the date that keep has just read, so this has to stay before the next
        // keep call, which replaces it. A NULL date leaves bytes at an earlier cell and therefore
        // gets the key 0, which newest-first order puts below dated costs.
        if (byDate)
            dates.push_back(row.date.size < 0 ? 0 : dateKeyOf(bytes));
        row.info = keep(st, 5);
    }

    std::vector<int> order;
    if (byDate) {
        order = orderOfKeys(std::move(dates), plan.descending);
    } else if (plan.key == SortPlan::Amount) {
        // Keys with text decode a string per cost, so they are used just when some cost has a long
        // price. They matter for amounts such as 9007199254740992 and 9007199254740993, which
        // become the same double.
        if (std::any_of(rows.begin(), rows.end(), [](const CostRow &row) { return row.longPrice.size >= 0; })) {
            std::vector<AmountKey> keys;
            keys.reserve(rows.size());
            for (const CostRow &row : rows)
                keys.push_back({row.price, costText(row.longPrice)});
            order = orderOfKeys(std::move(keys), plan.descending);
        } else {
            std::vector<double> keys;
            keys.reserve(rows.size());
            for (const CostRow &row : rows)
                keys.push_back(row.price);
            order = orderOfKeys(std::move(keys), plan.descending);
        }
    }
    // order is empty when the plan is neither by date nor by amount, and also when there are no
    // costs. The rows then stay as read, highest id first.
    if (order.empty()) {
        m_costs = std::move(rows);
    } else {
        // A row holds offsets and not the texts themselves, so copying it to its sorted place
        // leaves m_costText as it is.
        m_costs.reserve(rows.size());
        for (int at : order)
            m_costs.push_back(rows[size_t(at)]);
    }
    // One empty slot per cost for recordAt to fill. Slots go by position, so the order has to be
    // final by now.
    m_costRecords.resize(m_costs.size());
    // From here on recordAt, longAmountAt and buildSearchTexts read m_costs in place of m_all.
    m_lazyCosts = true;
}

QString MState::costText(const CostText &t) const
{
    if (t.size < 0)
        return QString();
    return WellFormedText::fromUtf8(QByteArrayView(m_costText.data() + t.at, t.size));
}

QString MState::longAmountAt(int i) const
{
    // Answering from the small row lets filtter add up the shown costs without building a record
    // for each one. For a cost, an empty result means that the double is the whole amount.
    if (m_lazyCosts) {
        const CostRow &row = m_costs[size_t(i)];
        return row.longPrice.size >= 0 ? costText(row.longPrice) : QString();
    }
    const FinancialRecord &r = m_all.at(i);
    switch (m_tab) {
    case CostTab:
        return r.cost().LONG_AMOUNTS.text(Cost::PRICE);
    case ChequeTab:
        return r.cheque().LONG_AMOUNTS.text(Cheque::AMOUNT);
    default:
        return r.holder().balanceText();
    }
}

const FinancialRecord &MState::recordAt(int i) const
{
    if (!m_lazyCosts)
        return m_all.at(i);
    // A cost's record is built at the first request and kept in its slot until getArray clears the
    // slots. Each record has its own allocation, so a reference to it stays valid while others are
    // built, but not across a reload.
    std::unique_ptr<FinancialRecord> &slot = m_costRecords.at(size_t(i));
    if (!slot) {
        const CostRow &row = m_costs[size_t(i)];
        slot = std::make_unique<FinancialRecord>();
        FinancialRecord &r = *slot;
        r.id = row.id;
        Cost_i &c = r.record.emplace<Cost_i>();
        c.cost_id = row.id;
        c.name = costText(row.name);
        c.price = row.price;
        if (row.longPrice.size >= 0)
            c.LONG_AMOUNTS.read(Cost::PRICE, costText(row.longPrice));
        c.cost_group_id = row.group;
        c.date_time = costText(row.date);
        appendCostInfo(c.info, c.price, c.LONG_AMOUNTS.text(Cost::PRICE), c.date_time, costText(row.info));
        r.name = c.name;
        r.amount = c.price;
        r.info = c.info;
        // The ready text spares joining and lowering the parts again. buildSearchTexts puts the
        // same parts together in the same order, so a change to one has to be made in the other.
        r.haystack = m_searchTextsBuilt ? m_costSearch[size_t(i)] : (r.name + QLatin1Char(' ') + r.info).toLower();
    }
    return *slot;
}

void MState::buildSearchTexts()
{
    // The texts are built at the first search after a load, so opening a tab does not wait for
    // them. getArray resets the flag, and the holder tabs return here because readRows has already
    // set it.
    if (m_searchTextsBuilt)
        return;
    m_searchTextsBuilt = true;
    if (m_lazyCosts) {
        // The name, a blank and the record's search text, as recordAt joins them.
        m_costSearch.reserve(m_costs.size());
        // Works from the rows' bytes and not through recordAt, so a search does not create a
        // record for each cost.
        for (const CostRow &row : m_costs) {
            const QString name = costText(row.name), date = costText(row.date), note = costText(row.info);
            QString haystack;
            haystack.reserve(name.size() + 27 + date.size() + note.size());
            haystack += name;
            haystack += QLatin1Char(' ');
            appendCostInfo(haystack, row.price, costText(row.longPrice), date, note);
            m_costSearch.push_back(std::move(haystack).toLower());
        }
    } else if (m_tab == ChequeTab) {
        // The amount goes in without separators, as 250000.0 or as its long text, so typing its
        // plain digits finds the cheque.
        for (FinancialRecord &r : m_all) {
            const Cheque_i &c = r.cheque();
            QString amount;
            appendSearchAmount(amount, c.AMOUNT, c.LONG_AMOUNTS.text(Cheque::AMOUNT));
            r.haystack = (r.name + QLatin1Char(' ') + r.info + QLatin1Char(' ') + c.cheque_number + QLatin1Char(' ')
                          + c.bank_name + QLatin1Char(' ') + c.due_date + QLatin1Char(' ') + amount)
                             .toLower();
        }
    }
}

// --- sort ----------------------------------------------------------------------------------

QString MState::sortKey(int tab)
{
    // Each tab remembers its own order. The names are keys in the stored settings, so renaming one
    // would lose the order saved under it.
    static const QString keys[] = {QStringLiteral("lastSortCost"), QStringLiteral("lastSortCheque"),
                                   QStringLiteral("lastSortFund"), QStringLiteral("lastSortAcc")};
    return keys[std::clamp(tab, 0, 3)];
}

// The first text of an entry is the value that setSort stores and sortPlan compares, the second
// its label. A value changed here has to change in sortPlan too, or choosing it gives the default
// plan.
QList<MState::SortEntry> MState::sortEntries(int tab)
{
    switch (tab) {
    case CostTab:
        return {{QStringLiteral("new_to_old"), QStringLiteral("جدیدترین هزینه بالاتر")},
                {QStringLiteral("old_to_new"), QStringLiteral("قدیمی‌ترین هزینه بالاتر")},
                {QStringLiteral("most_to_least"), QStringLiteral("بیشترین مبلغ هزینه بالاتر")},
                {QStringLiteral("least_to_most"), QStringLiteral("کمترین مبلغ هزینه بالاتر")}};
    case ChequeTab:
        return {{QStringLiteral("new_to_old"),
                 QStringLiteral("نزدیک‌ترین تاریخ سررسید بالاتر")},
                {QStringLiteral("old_to_new"), QStringLiteral("دیرترین تاریخ سررسید بالاتر")},
                {QStringLiteral("most_to_least"), QStringLiteral("بیشترین مبلغ چک بالاتر")},
                {QStringLiteral("least_to_most"), QStringLiteral("کمترین مبلغ چک بالاتر")}};
    default:
        return {{QStringLiteral("most_to_least"), QStringLiteral("بیشترین موجودی بالاتر")},
                {QStringLiteral("least_to_most"), QStringLiteral("کمترین موجودی بالاتر")},
                {QStringLiteral("alphabetic"), QStringLiteral("حروف الفبا")}};
    }
}

QString MState::storedSort() const { return Settings::getString(sortKey(m_tab), QString()); }

void MState::setSort(const QString &value)
{
    // Saved before the reload, because getArray takes the order from the settings through
    // sortPlan.
    Settings::setString(sortKey(m_tab), value);
    getArray();
}

MState::SortPlan MState::sortPlan() const
{
    QString order = storedSort();
    // Costs and cheques fall back to a date order when nothing is stored. Holders have no such
    // fallback, so they get the default plan.
    if (order.isEmpty() && (m_tab == CostTab || m_tab == ChequeTab))
        order = QStringLiteral("new_to_old");
    if (order == QLatin1String("most_to_least"))
        return {SortPlan::Amount, true};
    if (order == QLatin1String("least_to_most"))
        return {SortPlan::Amount, false};
    if (m_tab == CostTab || m_tab == ChequeTab) {
        // Costs newest first; cheques nearest due date first.
        if (order == QLatin1String("new_to_old"))
            return {SortPlan::Date, m_tab == CostTab};
        if (order == QLatin1String("old_to_new"))
            return {SortPlan::Date, m_tab != CostTab};
        return {};
    }
    if (order == QLatin1String("alphabetic"))
        return {SortPlan::Name, false};
    return {};
}

void MState::sortAll()
{
    const SortPlan plan = sortPlan();
    // Without a sort key the records keep the order of the query, highest id first.
    if (plan.key == SortPlan::None || m_all.isEmpty())
        return;
    // Names have no key that orderOfKeys could compare with a plain less-than, so the records
    // themselves are sorted with the Persian comparison. Equal names keep their order.
    if (plan.key == SortPlan::Name) {
        std::stable_sort(m_all.begin(), m_all.end(), [](const FinancialRecord &a, const FinancialRecord &b) {
            return FarsiUtils::comparePersianSmart(a.name, b.name) < 0;
        });
        return;
    }
    std::vector<int> order;
    // sortPlan gives no date order to holders, and getArray does not send costs here, so the
    // records are cheques in this branch.
    if (plan.key == SortPlan::Date) {
        std::vector<qint64> keys;
        keys.reserve(size_t(m_all.size()));
        for (const FinancialRecord &r : std::as_const(m_all))
            keys.push_back(MyDate::convertDateToLongDate(r.cheque().due_date));
        order = orderOfKeys(std::move(keys), plan.descending);
    } else if (m_tab == ChequeTab && std::any_of(m_all.cbegin(), m_all.cend(), [](const FinancialRecord &r) {
                   return !r.cheque().LONG_AMOUNTS.isEmpty();
               })) {
        std::vector<AmountKey> keys;
        keys.reserve(size_t(m_all.size()));
        for (const FinancialRecord &r : std::as_const(m_all))
            keys.push_back({r.amount, r.cheque().LONG_AMOUNTS.text(Cheque::AMOUNT)});
        order = orderOfKeys(std::move(keys), plan.descending);
    } else {
        std::vector<double> keys;
        keys.reserve(size_t(m_all.size()));
        for (const FinancialRecord &r : std::as_const(m_all))
            keys.push_back(r.amount);
        order = orderOfKeys(std::move(keys), plan.descending);
    }
    QList<FinancialRecord> sorted;
    sorted.reserve(m_all.size());
    // order holds each position once, so each record is moved out of m_all a single time.
    for (int at : order)
        sorted << std::move(m_all[at]);
    m_all = std::move(sorted);
}

// --- search and filters --------------------------------------------------------------------

void MState::filtter()
{
    // Setters call this without going through getArray, so the right is checked here as well.
    if (currentRight() == 0) {
        m_shown.clear();
        m_summary.clear();
        redraw();
        return;
    }
    // What the tab's own filter lets through, tested before the (dearer) text search.
    const std::vector<char> *chequePass = m_tab == ChequeTab ? &chequePasses() : nullptr;
    QSet<qint64> groups;
    if (m_tab == CostTab)
        groups = QSet<qint64>(m_costGroups.cbegin(), m_costGroups.cend());
    // Tests a position against the tab's own filter. No chosen group means that costs of any group
    // pass. Holders rely on this too: their groups set stays empty, so the test ends before it
    // would index m_costs, which has no rows on their tabs.
    const auto passes = [&](int i) {
        if (chequePass)
            return (*chequePass)[size_t(i)] != 0;
        return groups.isEmpty() || groups.contains(m_costs[size_t(i)].group);
    };
    // Without a search the list returns to its full sorted order, which also undoes the reordering
    // that successive searches can cause.
    if (m_search.isEmpty()) {
        m_shown.resize(recordCount());
        std::iota(m_shown.begin(), m_shown.end(), 0);
        if (chequePass || !groups.isEmpty())
            m_shown.removeIf([&](int i) { return !passes(i); });
    } else {
        // The shown records that still match keep their order; the others that match follow,
        // in the order of the whole list.
        buildSearchTexts();
        const QString needle = m_search.toLower();
        QList<int> next;
        const int count = recordCount();
        next.reserve(count);
        std::vector<char> kept(size_t(count), 0);
        // With rows 1 and 3 shown, a new text that matches 0, 1 and 3 gives 1, 3, 0. The marks in
        // kept stop the second loop from adding 1 and 3 again. The cheap filter test comes before
        // the text comparison in both loops.
        for (int i : std::as_const(m_shown))
            if (passes(i) && searchTextAt(i).contains(needle)) {
                next << i;
                kept[size_t(i)] = 1;
            }
        for (int i = 0; i < count; ++i)
            if (!kept[size_t(i)] && passes(i) && searchTextAt(i).contains(needle))
                next << i;
        m_shown = std::move(next);
    }

    m_summary.clear();
    // Cheques are left out because chequeSummary adds them up by side and state.
    if (m_tab != ChequeTab) {
        AmountTotal total;
        for (int i : std::as_const(m_shown))
            total.add(amountAt(i), longAmountAt(i));
        const double sum = total.value();
        // When a long amount is among the rows, the exact sum decides the sign, since the double
        // can be rounded. A total of 0 or below leaves the summary empty, the count of costs
        // included.
        const bool positive = total.hasLong() ? total.exact().sign() > 0 : sum > 0;
        if (positive) {
            const QString shown = Formater::amountBold(sum, total.longText());
            if (m_tab == CostTab)
                m_summary = QStringLiteral("مجموع هزینه‌ها: ") + shown + QLatin1Char(' ') + m_currency
                            + QStringLiteral("\n") + QStringLiteral("تعداد: ")
                            + Test::bold(Formater::formater_int(m_shown.size()));
            else
                m_summary = QStringLiteral("مجموع موجودی‌ها: ") + shown + QLatin1Char(' ') + m_currency;
        }
    }
    redraw();
}

const std::vector<char> &MState::chequePasses()
{
    // The marks go by position in m_all, with 1 for a cheque that passes. Searches reuse them,
    // since typing does not change the filter. A reload or a filter change clears the flag, and
    // without an active filter the marks all stay 1.
    if (!m_chequePassValid) {
        m_chequePass.assign(size_t(m_all.size()), 1);
        if (m_filter.hasActiveFilters())
            for (qsizetype i = 0; i < m_all.size(); ++i)
                m_chequePass[size_t(i)] = m_filter.matches(m_all.at(i).cheque()) ? 1 : 0;
        m_chequePassValid = true;
    }
    return m_chequePass;
}

void MState::setSelectedCostGroup(const QList<qint64> &ids)
{
    m_costGroups = ids;
    filtter();
}

void MState::removeCostGroup(qint64 id)
{
    // Taking away the last chosen group leaves an empty list, which shows the costs of all groups
    // again.
    m_costGroups.removeAll(id);
    filtter();
}

void MState::applyChequeFilter(const ChequeFilter &filter)
{
    m_filter = filter.copy();
    // The marks of the old filter have to be dropped before filtter runs, or they would still
    // decide what is shown. Applying a filter also clears the search, while clearChequeFilter
    // keeps it.
    m_chequePassValid = false;
    m_search.clear();
    filtter();
}

void MState::clearChequeFilter()
{
    m_filter = ChequeFilter{};
    m_chequePassValid = false;
    filtter();
}

ChequeFilter MState::dueSoonChequeFilter()
{
    // The date is read once, so both ends of the window start from the same day even around
    // midnight. With 3 alert days and today 1403/05/10 it runs from 1403/05/10 to 1403/05/13; with
    // 0 both ends are today.
    const QString today = MyDate::currentDate();
    return ChequeFilter{.groupIds = {ChequeFilter::PENDING},
                        .dueFrom = today,
                        .dueTo = MyDate::dateAddDay(today, Settings::chequeDueAlertDays())};
}

void MState::applyDueSoonChequeFilter() { applyChequeFilter(dueSoonChequeFilter()); }

QString MState::dueSoonTooltip()
{
    const int n = Settings::chequeDueAlertDays();
    return n > 0 ? QStringLiteral("چک‌های سررسید تا %1 روز آینده").arg(n)
                 : QStringLiteral("چک‌های سررسید امروز");
}

// --- rows ----------------------------------------------------------------------------------

QString MState::addLabel(int tab)
{
    static const QString labels[] = {QStringLiteral("هزینه جدید"), QStringLiteral("چک جدید"),
                                     QStringLiteral("صندوق جدید"), QStringLiteral("حساب بانکی جدید")};
    return labels[std::clamp(tab, 0, 3)];
}

QString MState::tableOf(int tab)
{
    // Both holder tabs share one table, so an id from either of them is looked up in the same
    // place.
    switch (tab) {
    case CostTab:
        return Cost::TABLE;
    case ChequeTab:
        return Cheque::TABLE;
    default:
        return FundAcc::TABLE;
    }
}

QString MState::balanceText(double balance, const QString &longText) const
{
    // The label already says that money is missing, so the number is shown without its sign: -1500
    // appears as 1500. The long text has to lose its minus as well, or it would bring the sign
    // back.
    if (balance < 0)
        return Test::red(QStringLiteral("کسری: "))
               + Formater::amountBold(std::fabs(balance),
                                      longText.startsWith(QLatin1Char('-')) ? longText.mid(1) : longText)
               + QLatin1Char(' ') + m_currency;
    return QStringLiteral("موجودی: ") + Formater::amountBold(balance, longText) + QLatin1Char(' ') + m_currency;
}

QString MState::rowTitle(const FinancialRecord &r) const
{
    switch (m_tab) {
    case CostTab:
        return Test::bold(r.name);
    case ChequeTab:
        return QStringLiteral("پرداخت کننده: ") + Test::bold(r.payerName) + QStringLiteral("\n")
               + QStringLiteral("دریافت کننده: ") + Test::bold(r.receiverName);
    default: {
        QString title = Test::bold(r.name);
        // One default id serves both holder tabs, so the tab decides whether the mark says cash
        // box or account.
        if (r.id == m_defaultHolder)
            title += m_tab == FundTab ? QStringLiteral(" (صندوق پیش فرض) ") : QStringLiteral(" (حساب پیش فرض) ");
        return title;
    }
    }
}

QString MState::rowSubtitle(const FinancialRecord &r) const
{
    switch (m_tab) {
    case CostTab:
        return QStringLiteral("مبلغ هزینه: ") + Formater::amountBold(r.amount, r.cost().LONG_AMOUNTS.text(Cost::PRICE))
               + QLatin1Char(' ') + m_currency;
    case ChequeTab: {
        QString s = QStringLiteral("مبلغ چک: ")
                    + Formater::amountBold(r.amount, r.cheque().LONG_AMOUNTS.text(Cheque::AMOUNT)) + QLatin1Char(' ')
                    + m_currency;
        // The due date and the transfer take a line just when the cheque has them, so a subtitle
        // has one to three lines.
        if (!r.cheque().due_date.isEmpty())
            s += QStringLiteral("\n") + QStringLiteral("تاریخ سررسید: ") + r.cheque().due_date;
        if (r.cheque().TRANSFER_TO_ID > 0)
            s += QStringLiteral("\n") + QStringLiteral("واگذار شده به: ") + r.transferName;
        return s;
    }
    default:
        return balanceText(r.amount, r.holder().balanceText());
    }
}

// --- cheque summary and export -------------------------------------------------------------

ChequeSummary MState::chequeSummary() const
{
    ChequeSummary s;
    if (m_tab != ChequeTab)
        return s;
    std::array<AmountTotal, 5> received;
    std::array<AmountTotal, 4> paid;
    // Goes over the shown cheques, so the summary follows the filter and the search.
    for (int i : m_shown) {
        const Cheque_i &c = m_all.at(i).cheque();
        const QString longAmount = c.LONG_AMOUNTS.text(Cheque::AMOUNT);
        const auto add = [&](ChequeSummary::Group &g, AmountTotal &total) {
            total.add(c.AMOUNT, longAmount);
            ++g.count;
        };
        const int state = int(c.IS_PASSED);
        // The state picks one of the first three groups on either side. Any other state gives -1,
        // and such a cheque still counts in the total.
        const int group = state == Cheque::PENDING      ? 0
                          : state == Cheque::PASSED     ? 1
                          : state == Cheque::NOT_PASSED ? 2
                                                        : -1;
        if (c.RECEIVER_ID == -1) {
            if (group >= 0)
                add(s.received[size_t(group)], received[size_t(group)]);
            // A transferred cheque is counted here besides its state: a pending one of 100 adds
            // 100 to groups 0, 3 and 4. The groups before the total can therefore add up to more
            // than the total.
            if (c.TRANSFER_TO_ID > 0)
                add(s.received[3], received[3]);
            add(s.received[4], received[4]);
        } else {
            if (group >= 0)
                add(s.paid[size_t(group)], paid[size_t(group)]);
            // The paid side has no transferred group, so its total sits at 3 while the received
            // side's is at 4. chequeSummaryRows reads the groups by these positions.
            add(s.paid[3], paid[3]);
        }
    }
    const auto fill = [](ChequeSummary::Group &g, const AmountTotal &total) {
        g.amount = total.value();
        g.longAmount = total.longText();
    };
    for (size_t i = 0; i < received.size(); ++i)
        fill(s.received[i], received[i]);
    for (size_t i = 0; i < paid.size(); ++i)
        fill(s.paid[i], paid[i]);
    return s;
}

QList<MState::SummaryRow> MState::chequeSummaryRows(const ChequeSummary &s, bool received) const
{
    const auto row = [this](const QString &label, const ChequeSummary::Group &g) {
        return SummaryRow{
            label + Test::small(QStringLiteral(" (") + Formater::formater_int(g.count) + QStringLiteral(")")),
            Formater::amountBold(g.amount, g.longAmount) + QLatin1Char(' ') + Test::small(m_currency)};
    };
    const QString pending = QStringLiteral("در انتظار : "), passed = QStringLiteral("پاس شده: "),
                  notPassed = QStringLiteral("پاس نشده: "), all = QStringLiteral("مجموع: ");
    if (received)
        return {row(pending, s.received[0]), row(passed, s.received[1]), row(notPassed, s.received[2]),
                row(QStringLiteral("واگذار شده: "), s.received[3]), row(all, s.received[4])};
    return {row(pending, s.paid[0]), row(passed, s.paid[1]), row(notPassed, s.paid[2]), row(all, s.paid[3])};
}

ChequeExport MState::exportFilteredCheques() const
{
    ChequeExport out;
    // With nothing to export the result has no rows, not even the headings, which a caller can
    // test for.
    if (m_tab != ChequeTab || m_shown.isEmpty())
        return out;
    ExcelRow head;
    // Titles and cells are matched by position alone, so these 12 titles and the 12 cells added
    // per cheque below have to keep the same order.
    for (const char *title : {"شناسه", "نوع چک", "پرداخت کننده", "دریافت کننده", "مبلغ چک", "وضعیت", "تاریخ ثبت",
                              "تاریخ سررسید", "بانک", "شماره چک", "واگذار شده به", "اطلاعات بیشتر"})
        head.add(QString::fromUtf8(title));
    out.rows << head;
    AmountTotal all, received, paid;
    int receivedCount = 0, paidCount = 0;
    for (int i : m_shown) {
        const FinancialRecord &r = m_all.at(i);
        const Cheque_i &c = r.cheque();
        // The same test as in chequeSummary, so the sheet and the summary put a cheque on the same
        // side.
        const bool isReceived = c.RECEIVER_ID == -1;
        ExcelRow row;
        row.set(Cheque::TABLE, c.cheque_id);
        row.add(QString::number(c.cheque_id));
        row.add(isReceived ? QStringLiteral("دریافتی") : QStringLiteral("پرداختی"));
        row.add(r.payerName);
        row.add(r.receiverName);
        row.add(Formater::amount(c.AMOUNT, c.LONG_AMOUNTS.text(Cheque::AMOUNT)));
        row.add(Cheque::stateName(int(c.IS_PASSED)));
        row.add(c.DATE_TIME);
        row.add(c.due_date);
        row.add(c.bank_name);
        row.add(c.cheque_number);
        // The cell is added even without a transfer; leaving it out would move the note into this
        // column.
        row.add(c.TRANSFER_TO_ID > 0 ? r.transferName : QString());
        row.add(c.INFO);
        out.rows << row;
        // Each cheque goes into the full total and into one side, so the two sides add up to it:
        // 300 and 200 received with 100 paid give 500 for 2 cheques, 100 for 1, and 600 in all.
        all.add(c.AMOUNT, c.LONG_AMOUNTS.text(Cheque::AMOUNT));
        (isReceived ? received : paid).add(c.AMOUNT, c.LONG_AMOUNTS.text(Cheque::AMOUNT));
        (isReceived ? receivedCount : paidCount) += 1;
    }
    out.fileName = QStringLiteral("گزارش_چک_") + MyDate::currentDateTimeForExport();
    out.title = QStringLiteral("گزارش چک‌ها");
    const auto shown = [](const AmountTotal &total) { return Formater::amount(total.value(), total.longText()); };
    const auto side = [&](const AmountTotal &total, int count) -> QString {
        return QString::number(count) + QStringLiteral(" مورد | ") + shown(total) + QLatin1Char(' ') + m_currency;
    };
    out.summary << qMakePair(QStringLiteral("تعداد چک‌ها"), Formater::formater_int(m_shown.size()))
                << qMakePair(QStringLiteral("مبلغ کل"), shown(all) + QLatin1Char(' ') + m_currency)
                << qMakePair(QStringLiteral("چک‌های دریافتی"), side(received, receivedCount))
                << qMakePair(QStringLiteral("چک‌های پرداختی"), side(paid, paidCount));
    return out;
}

} // namespace Treasury
