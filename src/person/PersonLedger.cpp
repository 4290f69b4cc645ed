/*
 * Builds one person's account with the shop for the current year out of four tables, then filters,
 * sums and exports it. loadReport collects the lines of the four selections and hands them to
 * setEntries, which sorts them, gives each its running balance and then derives the period
 * balances and the visible lines. The filter fields are plain public members: after changing them
 * the caller runs rebuildVisibleEntries, and after a period change calculatePeriodBalances as
 * well. Text searches use a byte block that is built on first use and dropped when the lines are
 * replaced. The texts and exports only read these results.
 */
#include "person/PersonLedger.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbError.h"
#include "db/Sqlite.h"

#include <QStringEncoder>
#include <QStringMatcher>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <functional>

namespace LedgerEntryTypes {

const std::array<LedgerEntryType, count> &all()
{
    static const std::array<LedgerEntryType, count> types = {
        LedgerEntryType::sale,
        LedgerEntryType::purchase,
        LedgerEntryType::payment,
        LedgerEntryType::receipt,
        LedgerEntryType::chequePayment,
        LedgerEntryType::chequeReceipt,
        LedgerEntryType::returnFromPurchase,
        LedgerEntryType::returnFromSale,
    };
    return types;
}

// The labels are found by the enum's numeric value, so their order has to follow the enum:
// chequePayment is 4 and takes the fifth text. A kind added or moved in the enum must be added or
// moved here too.
const QString &label(LedgerEntryType t)
{
    static const std::array<QString, count> labels = {
        QStringLiteral("فروش"),          QStringLiteral("خرید"),          QStringLiteral("پرداخت"),
        QStringLiteral("دریافت"),        QStringLiteral("چک پرداختی"),    QStringLiteral("چک دریافتی"),
        QStringLiteral("برگشت از خرید"), QStringLiteral("برگشت از فروش"),
    };
    return labels[size_t(index(t))];
}

// The loaders below pick the debit or credit side with their own comparisons, which give the same
// split as this switch. A new kind has to be settled in both places.
bool isDebit(LedgerEntryType t)
{
    switch (t) {
    case LedgerEntryType::sale:
    case LedgerEntryType::payment:
    case LedgerEntryType::chequePayment:
    case LedgerEntryType::returnFromPurchase:
        return true;
    default:
        return false;
    }
}

// There is no default label, so a compiler that checks enum switches can report a kind without a
// colour. The grey after the switch serves only values outside the enum.
QColor color(LedgerEntryType t)
{
    switch (t) {
    case LedgerEntryType::sale:
        return MyColors::sell_color();
    case LedgerEntryType::purchase:
        return MyColors::buy_color();
    case LedgerEntryType::payment:
    case LedgerEntryType::chequePayment:
        return MyColors::pay_color();
    case LedgerEntryType::receipt:
    case LedgerEntryType::chequeReceipt:
        return MyColors::recive_color();
    case LedgerEntryType::returnFromPurchase:
        return MyColors::back_from_buy_color();
    case LedgerEntryType::returnFromSale:
        return MyColors::back_from_sell_color();
    }
    return MyColors::text_gray();
}

} // namespace LedgerEntryTypes

// rebuildVisibleEntries makes this same test in a faster form, so a change to the searched fields
// belongs in both, and in buildSearchTexts. The query is taken as given here, while
// rebuildVisibleEntries trims it first.
bool PersonLedgerEntry::matchesSearch(const QString &query) const
{
    if (query.isEmpty())
        return true;
    return dateTime.contains(query) || LedgerEntryTypes::label(type).contains(query) || number.contains(query)
           || description.contains(query);
}

namespace {

const QString s_buySell = QStringLiteral("buy_sell");
const QString s_payRecive = QStringLiteral("pay_recive");
const QString s_cheque = QStringLiteral("cheque");
const QString s_backBuySell = QStringLiteral("back_buy_sell");

// Every selection shares this numbering: ?1 is the person and ?2 the year. Numbered parameters let
// a statement name the person two or three times with a single bind.
SqlStatement select(const QString &sql, qint64 personId)
{
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, personId);
    st.bind(2, DB::currentYear());
    return st;
}

} // namespace

const QList<PersonLedger::Index> &PersonLedger::indexes()
{
    static const QList<Index> list = [] {
        // The columns compared for equality come first and date_time last, as SQLite can use an
        // index only from its left end. Each person column gets its own index because the
        // selections join those columns with OR, and SQLite can then look up each branch
        // separately.
        const auto i = [](const char *suffix, const QString &table, const char *personColumn) {
            return Index{QStringLiteral("idx_person_ledger_") + QString::fromLatin1(suffix),
                         table,
                         {QString::fromLatin1(personColumn), QStringLiteral("remove"), QStringLiteral("year"),
                          QStringLiteral("date_time")}};
        };
        return QList<Index>{
            i("buy_buyer", s_buySell, "buyer_id"),
            i("buy_seller", s_buySell, "seller_id"),
            i("pay_payer", s_payRecive, "payer_id"),
            i("pay_receiver", s_payRecive, "receiver_id"),
            i("cheque_payer", s_cheque, "payer_id"),
            i("cheque_receiver", s_cheque, "receiver_id"),
            i("cheque_transfer", s_cheque, "transfer_to_id"),
            i("return_buyer", s_backBuySell, "buyer_id"),
            i("return_seller", s_backBuySell, "seller_id"),
        };
    }();
    return list;
}

void PersonLedger::ensureLedgerIndexes()
{
    for (const Index &ix : indexes()) {
        try {
            DB::db().exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + ix.name + QStringLiteral(" ON ") + ix.table
                          + QStringLiteral(" (") + ix.columns.join(QStringLiteral(", ")) + QStringLiteral(")"));
        } catch (const DbError &) {
            // A missing index only makes the selections slower.
        }
    }
}

QSet<LedgerEntryType> PersonLedger::allTypes()
{
    QSet<LedgerEntryType> s;
    for (LedgerEntryType t : LedgerEntryTypes::all())
        s.insert(t);
    return s;
}

// --- row routines ---------------------------------------------------------------------------

qint64 PersonLedger::intValue(const SqlStatement &row, int column)
{
    // A column stored as an integer is taken directly. Otherwise the whole trimmed text must be an
    // integer: " 12 " gives 12, while "12a" and "12.5" give 0. For a party column that 0 matches
    // neither the shop's -1 nor a real person's id, so the row is normally passed over.
    if (row.columnType(column) == SQLITE_INTEGER)
        return row.int64(column);
    bool ok = false;
    const qint64 v = row.text(column).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

Decimal PersonLedger::doubleValue(const SqlStatement &row, int column)
{
    const QString t = row.text(column);
    // Stored amounts are nearly always plain decimal texts; anything else (Persian digits,
    // separators) goes through the program's tolerant reader.
    if (std::optional<Decimal> d = Decimal::fromText(QStringView(t)))
        return *d;
    return Test::tDecimal(t);
}

QString PersonLedger::stringValue(const SqlStatement &row, int column) { return row.text(column).trimmed(); }

QString PersonLedger::joinInfo(const QString &a, const QString &b)
{
    const QString first = a.trimmed();
    QString second = b.trimmed();
    if (second == first)
        second.clear();
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + u'\n' + second;
}

// Both sort and filter keys are derived here from the date text, so the loaders must pass the date
// they want the line ordered by: "1403/05/09 - 08:07:06" is meant to give 14030509 and
// 14030509080706. The caller puts the amount on one side and zero on the other. runningBalance
// stays zero until setEntries has sorted all lines.
PersonLedgerEntry PersonLedger::entry(qint64 id, const QString &table, LedgerEntryType type, const QString &dateTime,
                                      const QString &number, const QString &description, const Decimal &debit,
                                      const Decimal &credit)
{
    PersonLedgerEntry e;
    e.id = id;
    e.table = table;
    e.type = type;
    e.dateTime = dateTime;
    e.number = number;
    e.description = description;
    e.debit = debit;
    e.credit = credit;
    e.dateKey = MyDate::convertOnlyDateToLongDate(dateTime);
    e.dateTimeKey = MyDate::convertDateToLongDate(dateTime);
    return e;
}

// --- the four selections ----------------------------------------------------------------------

void PersonLedger::loadShopDocumentEntries(QList<PersonLedgerEntry> &out, const QString &table,
                                           LedgerEntryType personBuys, LedgerEntryType personSells,
                                           LedgerEntryType debitType, bool numbered) const
{
    // The id column is named after the table, so buy_sell is read through buy_sell_id. The
    // optional invoice_number is placed in the middle of the column list and shifts what follows
    // it.
    SqlStatement st =
        select(QStringLiteral("SELECT %1_id, buyer_id, seller_id, amount, %2invoice_info, info, date_time "
                              "FROM %1 WHERE remove = 0 AND year = ?2 "
                              "AND (buyer_id = ?1 OR seller_id = ?1)")
                   .arg(table, numbered ? QStringLiteral("invoice_number, ") : QString()),
               m_personId);
    // Position of invoice_info; info and date_time follow it directly. With an invoice number the
    // three sit at 5, 6 and 7, without one at 4, 5 and 6. A column added to the SELECT before them
    // must be counted here.
    const int info = numbered ? 5 : 4;
    while (st.step()) {
        const qint64 buyer = intValue(st, 1);
        const qint64 seller = intValue(st, 2);
        LedgerEntryType type;
        if (seller == -1 && buyer == m_personId)
            type = personBuys;
        else if (buyer == -1 && seller == m_personId)
            type = personSells;
        else
            continue; // an invoice between two persons
        const Decimal amount = doubleValue(st, 3);
        // Exactly one side receives the amount. An invoice of 100 sold to the person becomes debit
        // 100 and credit 0, and one bought from the person becomes debit 0 and credit 100.
        const bool debit = type == debitType;
        const qint64 id = intValue(st, 0);
        out.append(entry(id, table, type, stringValue(st, info + 2),
                         numbered ? stringValue(st, 4) : QString::number(id),
                         joinInfo(stringValue(st, info), stringValue(st, info + 1)), debit ? amount : Decimal(),
                         debit ? Decimal() : amount));
    }
}

void PersonLedger::loadBuyAndSellEntries(QList<PersonLedgerEntry> &out) const
{
    loadShopDocumentEntries(out, s_buySell, LedgerEntryType::sale, LedgerEntryType::purchase, LedgerEntryType::sale,
                            true);
}

// Unlike invoices, a payment need not have the shop on its other side. A row with payer 5,
// receiver 7 and amount 100 is a debit of 100 in the ledger of person 7 and a credit of 100 in
// that of person 5.
void PersonLedger::loadPayReceiveEntries(QList<PersonLedgerEntry> &out) const
{
    SqlStatement st = select(QStringLiteral("SELECT pay_recive_id, payer_id, receiver_id, amount, info, date_time "
                                            "FROM pay_recive WHERE remove = 0 AND year = ?2 "
                                            "AND (payer_id = ?1 OR receiver_id = ?1)"),
                             m_personId);
    while (st.step()) {
        LedgerEntryType type;
        // The receiver comes first: a payment to the person counts whoever pays it.
        if (intValue(st, 2) == m_personId)
            type = LedgerEntryType::payment;
        else if (intValue(st, 1) == m_personId)
            type = LedgerEntryType::receipt;
        else
            continue;
        const Decimal amount = doubleValue(st, 3);
        const bool debit = type == LedgerEntryType::payment;
        const qint64 id = intValue(st, 0);
        out.append(entry(id, s_payRecive, type, stringValue(st, 5), QString::number(id), stringValue(st, 4),
                         debit ? amount : Decimal(), debit ? Decimal() : amount));
    }
}

void PersonLedger::loadChequeEntries(QList<PersonLedgerEntry> &out) const
{
    SqlStatement st = select(QStringLiteral("SELECT cheque_id, payer_id, receiver_id, transfer_to_id, amount, "
                                            "cheque_number, transfer_date_time, due_date, is_passed, info, date_time "
                                            "FROM cheque WHERE remove = 0 AND year = ?2 "
                                            "AND (payer_id = ?1 OR receiver_id = ?1 OR transfer_to_id = ?1)"),
                             m_personId);
    while (st.step()) {
        // State 1 is waiting and 2 is passed; both count in the balance from the start, and the
        // state only changes the description. A state other than 1, 2 or 3 also counts, but gets
        // no status line.
        const qint64 state = intValue(st, 8);
        if (state == 3) // not passed: it moves nothing
            continue;
        const qint64 payer = intValue(st, 1);
        const qint64 receiver = intValue(st, 2);
        // One cheque can stand in two ledgers. With payer 5, the shop as receiver and a transfer
        // to person 7, it is a credit for person 5 under the cheque's own date and a debit for
        // person 7 under the transfer date.
        const bool transferred = intValue(st, 3) == m_personId;
        LedgerEntryType type;
        if (transferred || receiver == m_personId)
            type = LedgerEntryType::chequePayment;
        else if (payer == m_personId)
            type = LedgerEntryType::chequeReceipt;
        else
            continue;

        QString dateTime = stringValue(st, 10);
        const QString transferDate = stringValue(st, 6);
        // Only the person who was handed the cheque sees the transfer date. Without one the line
        // keeps the cheque's own date. The colon is the sign that a time is already there:
        // "1403/05/09" becomes "1403/05/09 - 00:00:00", the same form as the other stored dates,
        // and so comes ahead of that day's later lines.
        if (transferred && !transferDate.isEmpty()) {
            dateTime = transferDate;
            if (!dateTime.contains(u':'))
                dateTime += QStringLiteral(" - 00:00:00"); // a bare transfer date counts as midnight
        }

        QStringList lines;
        const QString due = stringValue(st, 7);
        if (!due.isEmpty())
            lines << QStringLiteral("سررسید: ") + due;
        if (state == 1)
            lines << QStringLiteral("وضعیت: در انتظار");
        else if (state == 2)
            lines << QStringLiteral("وضعیت: پاس شده");
        if (transferred)
            lines << QStringLiteral("چک واگذار شده");

        const Decimal amount = doubleValue(st, 4);
        const bool debit = type == LedgerEntryType::chequePayment;
        out.append(entry(intValue(st, 0), s_cheque, type, dateTime, stringValue(st, 5),
                         joinInfo(lines.join(u'\n').trimmed(), stringValue(st, 9)), debit ? amount : Decimal(),
                         debit ? Decimal() : amount));
    }
}

void PersonLedger::loadReturnEntries(QList<PersonLedgerEntry> &out) const
{
    // The buyer and seller columns keep their meaning from the invoice. A person recorded as buyer
    // gets a return from sale on the credit side, which takes back what the sale put on debit; a
    // person recorded as seller gets a return from purchase on the debit side.
    loadShopDocumentEntries(out, s_backBuySell, LedgerEntryType::returnFromSale, LedgerEntryType::returnFromPurchase,
                            LedgerEntryType::returnFromPurchase, false);
}

// --- the ledger -------------------------------------------------------------------------------

void PersonLedger::loadReport()
{
    ensureLedgerIndexes();
    // The lines are gathered in a local list, so a selection that throws leaves the previous
    // lines, balances and visible entries as they were.
    QList<PersonLedgerEntry> lines;
    loadBuyAndSellEntries(lines);
    loadPayReceiveEntries(lines);
    loadChequeEntries(lines);
    loadReturnEntries(lines);
    setEntries(std::move(lines));
}

void PersonLedger::setEntries(QList<PersonLedgerEntry> entries)
{
    m_all = std::move(entries);
    // The search block refers to lines by their position in m_all, so it is void once the lines
    // are replaced and sorted. It is rebuilt at the next search that needs it, not here.
    m_searchTextsBuilt = false;
    m_searchTexts.clear();
    m_searchStarts.clear();
    // The order must be settled before any balance is computed, since running balances and the
    // closing balance depend on it. Lines of the same second are ordered by kind and then by id,
    // which keeps the balance column the same from one load to the next.
    std::stable_sort(m_all.begin(), m_all.end(), [](const PersonLedgerEntry &a, const PersonLedgerEntry &b) {
        if (a.dateTimeKey != b.dateTimeKey)
            return a.dateTimeKey < b.dateTimeKey;
        if (a.type != b.type)
            return LedgerEntryTypes::index(a.type) < LedgerEntryTypes::index(b.type);
        return a.id < b.id;
    });
    // Runs over every line whatever the filters say. A sale of 100 followed by a receipt of 30
    // leaves 100 on the first line and 70 on the second.
    Decimal balance;
    for (PersonLedgerEntry &e : m_all) {
        balance += e.debit;
        balance -= e.credit;
        e.runningBalance = balance;
    }
    // Needs the running balances set just above, as the closing balance is copied from one of
    // them.
    calculatePeriodBalances();
    rebuildVisibleEntries();
}

// The kind and text filters play no part here. Take a debit of 100 on 14030501, a credit of 30 on
// 14030505 and a debit of 50 on 14030510: the period 14030503 to 14030507 opens at 100 and closes
// at 70. Without a start the opening balance is zero.
void PersonLedger::calculatePeriodBalances()
{
    m_opening = Decimal();
    m_closing = Decimal();
    Decimal before;
    for (const PersonLedgerEntry &e : std::as_const(m_all)) {
        if (periodFrom > 0 && e.dateKey < periodFrom) {
            before += e.debit;
            before -= e.credit;
            m_opening = before;
        }
        // The lines are in date order, so the last one that passes holds the balance at the
        // period's end. Lines before the start pass as well, which lets a period without any lines
        // close at its opening balance.
        if (periodTo == 0 || e.dateKey <= periodTo)
            m_closing = e.runningBalance;
    }
}

namespace {

// Whether a query's UTF-8 bytes are found in a text's UTF-8 bytes exactly where its characters
// are found in the text's characters: true unless it holds a zero (the block's separator), a
// surrogate (a lone one has no UTF-8 form), or the replacement character or a question mark
// (what the encoder may write for a lone surrogate of a text).
bool personLedgerSearchesAsUtf8(const QString &query)
{
    for (const QChar c : query)
        if (c.unicode() == 0 || c.isSurrogate() || c == QChar::ReplacementCharacter || c == u'?')
            return false;
    return true;
}

} // namespace

void PersonLedger::buildSearchTexts()
{
    // Each text is written straight into the block: a line costs no strings of its own. The
    // encoder keeps no state from one text to the next, so a lone surrogate at a text's end
    // becomes a replacement character as toUtf8 makes it, never half of a pair.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    // An upper bound for the block, with 3 for the zero bytes after a line's three texts. The
    // encoder writes through a bare pointer without checking the space, so a text added to the
    // loop below must be added to this sum too.
    qsizetype room = 0;
    for (const PersonLedgerEntry &e : std::as_const(m_all))
        room += encoder.requiredSpace(e.dateTime.size()) + encoder.requiredSpace(e.number.size())
                + encoder.requiredSpace(e.description.size()) + 3;
    m_searchStarts.clear();
    m_searchStarts.reserve(size_t(m_all.size()) + 1);
    m_searchTexts.clear();
    m_searchTexts.resize(room);
    // Taken only after the resize, which may move the buffer.
    char *const block = m_searchTexts.data();
    char *out = block;
    for (const PersonLedgerEntry &e : std::as_const(m_all)) {
        // The start is an offset noted before the line's first text. A line with a 21-character
        // date, the number "12" and no description fills 22 + 3 + 1 = 26 bytes, so the next line
        // starts at 26.
        m_searchStarts.push_back(out - block);
        for (const QString *text : {&e.dateTime, &e.number, &e.description}) {
            out = encoder.appendToBuffer(out, *text);
            *out++ = '\0';
        }
    }
    // The closing entry marks the block's end. linesHolding relies on it to have a next start even
    // after the last line.
    m_searchStarts.push_back(out - block);
    m_searchTexts.truncate(out - block);
    // Gives back what the upper bound reserved too much. The buffer may move, which does no harm
    // because the starts are offsets and not pointers.
    m_searchTexts.squeeze();
    m_searchTextsBuilt = true;
}

std::vector<qsizetype> PersonLedger::linesHolding(const QByteArray &utf8Query)
{
    if (!m_searchTextsBuilt)
        buildSearchTexts();
    std::vector<qsizetype> lines;
    const char *const block = m_searchTexts.constData();
    const size_t blockSize = size_t(m_searchTexts.size());
    // Its shift table is built once for the keystroke, as the matcher's was.
    const std::boyer_moore_horspool_searcher searcher(utf8Query.cbegin(), utf8Query.cend());
    auto start = m_searchStarts.cbegin();
    size_t from = 0;
    for (;;) {
        const char *found = std::search(block + from, block + blockSize, searcher);
        if (found == block + blockSize)
            break;
        const size_t at = size_t(found - block);
        // The line whose texts hold the place; the query holds no zero byte, so it never
        // spans two texts. The search goes on at the next line.
        start = std::upper_bound(start, m_searchStarts.cend(), qsizetype(at)) - 1;
        const qsizetype line = start - m_searchStarts.cbegin();
        lines.push_back(line);
        ++start;
        // Skipping the rest of the line lists it once however often it holds the query, and keeps
        // the result in ascending order. After the last line this is the block's end, so the next
        // search finds nothing and the loop stops.
        from = size_t(*start);
    }
    return lines;
}

void PersonLedger::rebuildVisibleEntries()
{
    // The list and both sums are emptied together before any of the early returns below, so they
    // describe the same set of lines on every path.
    m_visible.clear();
    m_visibleDebit = Decimal();
    m_visibleCredit = Decimal();
    const QString query = searchText.trimmed();
    // The set holds each kind once, so a size equal to the count means that all of them are
    // chosen.
    const bool allKinds = selectedTypes.size() == LedgerEntryTypes::count;
    // The kinds are few: whether a kind is shown, and whether its label holds the text, is
    // decided once for the keystroke instead of on every line (the test of matchesSearch).
    std::array<bool, LedgerEntryTypes::count> kindShown{}, labelHolds{};
    // Tells whether the query is part of the label of some kind that is shown. If it is not, only
    // lines holding the text themselves can appear, and the rest need not be visited.
    bool labelShown = false;
    for (const LedgerEntryType t : LedgerEntryTypes::all()) {
        const int i = LedgerEntryTypes::index(t);
        kindShown[size_t(i)] = allKinds || selectedTypes.contains(t);
        labelHolds[size_t(i)] = query.isEmpty() || LedgerEntryTypes::label(t).contains(query);
        labelShown = labelShown || (kindShown[size_t(i)] && labelHolds[size_t(i)]);
    }
    const auto passes = [&](const PersonLedgerEntry &e) {
        if (periodFrom >= 1 && e.dateKey < periodFrom)
            return false;
        if (periodTo >= 1 && e.dateKey > periodTo)
            return false;
        return kindShown[size_t(LedgerEntryTypes::index(e.type))];
    };
    const auto show = [&](const PersonLedgerEntry &e) {
        if (!passes(e))
            return;
        m_visible.append(e);
        m_visibleDebit += e.debit;
        m_visibleCredit += e.credit;
    };

    // An empty query and one the byte search cannot answer exactly, such as "12?", skip this
    // branch and go to the character search at the end. Both ways must let the same lines through.
    if (!query.isEmpty() && personLedgerSearchesAsUtf8(query)) {
        // The lines holding the text are found in the block of texts; a kind whose label holds
        // it adds its other lines.
        const std::vector<qsizetype> holding = linesHolding(query.toUtf8());
        if (!labelShown) {
            for (const qsizetype i : holding)
                show(m_all.at(i));
            return;
        }
        auto next = holding.cbegin();
        for (qsizetype i = 0; i < m_all.size(); ++i) {
            const PersonLedgerEntry &e = m_all.at(i);
            const bool holds = next != holding.cend() && *next == i;
            if (holds)
                ++next;
            if (holds || labelHolds[size_t(LedgerEntryTypes::index(e.type))])
                show(e);
        }
        return;
    }

    // Its skip table is built once; each field is then searched without that work.
    const QStringMatcher matcher(query);
    // With an empty query labelHolds is true for every kind, so the matcher is never asked and
    // only the period and the kind decide.
    for (const PersonLedgerEntry &e : std::as_const(m_all)) {
        if (!passes(e))
            continue;
        const size_t kind = size_t(LedgerEntryTypes::index(e.type));
        if (!labelHolds[kind] && matcher.indexIn(e.dateTime) < 0 && matcher.indexIn(e.number) < 0
            && matcher.indexIn(e.description) < 0)
            continue;
        m_visible.append(e);
        m_visibleDebit += e.debit;
        m_visibleCredit += e.credit;
    }
}

// --- texts ------------------------------------------------------------------------------------

QString PersonLedger::formatAmount(const Decimal &x) { return Formater::format(x.abs(), Formater::currentStyle()); }

QString PersonLedger::balanceWord(const Decimal &x)
{
    const int s = x.sign();
    return s > 0 ? QStringLiteral("بدهکار") : s < 0 ? QStringLiteral("بستانکار") : QStringLiteral("تسویه");
}

QString PersonLedger::balanceText(const Decimal &x) { return formatAmount(x) + u' ' + balanceWord(x); }

QString PersonLedger::periodTitle(const QString &fromText, const QString &toText) const
{
    if (periodFrom < 1 || periodTo < 1)
        return QStringLiteral("از ابتدای دوره");
    return fromText + QStringLiteral(" تا ") + toText;
}

// --- export -----------------------------------------------------------------------------------

QList<ExcelRow> PersonLedger::exportRows(const QString &fromText, const QString &currency) const
{
    QList<ExcelRow> rows;
    // Two more than the visible lines: the title row and the possible opening row.
    rows.reserve(m_visible.size() + 2);
    const QString inCurrency = QString(QStringLiteral(" (") + currency + u')');

    ExcelRow titles;
    for (const QString &t : QStringList{QStringLiteral("تاریخ"), QStringLiteral("نوع سند"), QStringLiteral("شماره سند"),
                                        QStringLiteral("شرح"), QStringLiteral("بدهکار") + inCurrency,
                                        QStringLiteral("بستانکار") + inCurrency,
                                        QStringLiteral("مانده پس از سند") + inCurrency, QStringLiteral("تشخیص")})
        titles.add(t);
    rows.append(titles);

    if (periodFrom > 0) {
        ExcelRow opening;
        opening.add(QStringLiteral("تا: ") + fromText);
        opening.add(QStringLiteral("مانده اول دوره"));
        // Four blanks fill the number, description, debit and credit columns, so the balance and
        // its word stand in the seventh and eighth columns under their titles.
        for (int i = 0; i < 4; ++i)
            opening.add(QString());
        opening.add(formatAmount(m_opening));
        opening.add(balanceWord(m_opening));
        rows.append(opening);
    }

    // Read once for all rows, where formatAmount would fetch the style again for each amount.
    const Formater::Style style = Formater::currentStyle();
    const auto amount = [&](const Decimal &x) { return Formater::format(x.abs(), style); };
    for (const PersonLedgerEntry &e : m_visible) {
        ExcelRow row;
        // A copy, because replace changes the string in place. The dash between date and time
        // becomes a line break, which puts the time on a second line of the cell.
        QString date = e.dateTime;
        row.add(date.replace(u'-', u'\n').trimmed());
        row.add(LedgerEntryTypes::label(e.type));
        row.add(e.number);
        row.add(e.description);
        row.add(e.debit.isZero() ? QString() : amount(e.debit));
        row.add(e.credit.isZero() ? QString() : amount(e.credit));
        // This balance counts all of the person's lines, including those hidden by the filters, so
        // in a filtered export it need not follow from the rows above it.
        row.add(amount(e.runningBalance));
        row.add(balanceWord(e.runningBalance));
        row.set(e.table, e.id);
        rows.append(std::move(row));
    }
    return rows;
}

// The opening and closing balances follow the period alone, while the two turnovers count only the
// visible lines. Opening plus debit less credit therefore gives the closing balance when no kind
// or text filter hides a line, as in 100 + 0 - 30 = 70; with such a filter the figures need not
// add up.
ExportHelper::SummaryRows PersonLedger::summaryRows(const QString &periodTitle) const
{
    return {
        {QStringLiteral("بازه گزارش"), periodTitle},
        {QStringLiteral("مانده اول دوره"), balanceText(m_opening)},
        {QStringLiteral("گردش بدهکار نمایش"), formatAmount(m_visibleDebit)},
        {QStringLiteral("گردش بستانکار نمایش"), formatAmount(m_visibleCredit)},
        {QStringLiteral("مانده پایان بازه"), balanceText(m_closing)},
    };
}

QString PersonLedger::exportFileName(const QString &personName)
{
    return QStringLiteral("گزارش_معین_") + Common::validateFileName(personName) + u'_'
           + MyDate::currentDateTimeForExport();
}

QString PersonLedger::exportTitle(const QString &personName) { return QStringLiteral("گزارش معین ") + personName; }
