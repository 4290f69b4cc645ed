/*
 * Builds the SQL for a filtered list of documents, reads it in pages and turns each row into an
 * entry with a ready title and, for invoices, the sum still owed. loadData clears the old state,
 * builds a request, counts its rows and hands the same request to _loadNextBatch; later pages come
 * from calling _loadNextBatch alone, which rebuilds the request from the current filters and
 * continues after the key of the last row. A changed filter therefore needs loadData or filter
 * before the next page is read. Database errors are caught here and reach the screen through
 * onError, followed by onChanged.
 */
#include "lists/ActivityListsState.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbError.h"

#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <exception>

namespace {

// The order key of a row: the stored date-time, a missing one as "" (last), then the local id.
const QString orderDate = QStringLiteral("IFNULL(t.date_time, '')");

// personColumn is joined into the SQL as text, so it must be a column name fixed in the code and
// not something typed by a user. The alias _person_name is the name activityListsColumns looks
// for.
QString invoiceColumns(const QString &personColumn)
{
    return QStringLiteral("t.update_time_milli, t.insert_by_user, t.") + personColumn
           + QStringLiteral(", t.buy_sell_id, t.date_time, t.send_status, t.amount, t.invoice_number, t.pay, t.info, "
                            "p.name AS _person_name");
}

// Has no send_status, pay or invoice_number, so activityListsColumns leaves those positions at -1;
// _loadNextBatch reads them for invoices only.
QString payColumns(const QString &personColumn)
{
    return QStringLiteral("t.pay_recive_id, t.amount, t.update_time_milli, t.insert_by_user, t.") + personColumn
           + QStringLiteral(", t.buy_sell_id, t.date_time, t.info, p.name AS _person_name");
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The K{...} values are matched to the KindInfo fields by position: a field added in the middle of
// that struct shifts every value after it.
const QHash<QString, ActivityListsState::KindInfo> &kindTable()
{
    static const QHash<QString, ActivityListsState::KindInfo> table = [] {
        using K = ActivityListsState::KindInfo;
        const QStringList invoiceSearch{QStringLiteral("p.name"), QStringLiteral("t.buy_sell_id"),
                                        QStringLiteral("t.amount"), QStringLiteral("t.invoice_number"),
                                        QStringLiteral("t.info")};
        const QStringList paySearch{QStringLiteral("p.name"), QStringLiteral("t.pay_recive_id"),
                                    QStringLiteral("t.amount"), QStringLiteral("t.info")};
        const QStringList backSearch{QStringLiteral("p.name"), QStringLiteral("t.back_buy_sell_id"),
                                     QStringLiteral("t.amount"), QStringLiteral("t.info")};
        const QString all = QStringLiteral("t.*, p.name AS _person_name");
        QHash<QString, K> h;
        // In a sale the shop itself is the seller, stored as -1, so the row condition tests
        // seller_id and the person shown is the buyer. Purchases below are the mirror image.
        h.insert(QStringLiteral("sells"),
                 K{"buy_sell", "t.seller_id = -1", "buyer_id", "buy_sell_id", "view_sell", "sell", invoiceSearch,
                   invoiceColumns(QStringLiteral("buyer_id")), MyIcons::Kind::Cart});
        h.insert(QStringLiteral("buyes"),
                 K{"buy_sell", "t.buyer_id = -1", "seller_id", "buy_sell_id", "view_buy", "buy", invoiceSearch,
                   invoiceColumns(QStringLiteral("seller_id")), MyIcons::Kind::Cart});
        // Payments are picked by the other side instead: a payer_id above 0 is a person who paid,
        // which makes the row a receipt and that person its party.
        h.insert(QStringLiteral("recives"),
                 K{"pay_recive", "t.payer_id > 0", "payer_id", "pay_recive_id", "view_recive", "recive", paySearch,
                   payColumns(QStringLiteral("payer_id")), MyIcons::Kind::Payments});
        h.insert(QStringLiteral("payes"),
                 K{"pay_recive", "t.receiver_id > 0", "receiver_id", "pay_recive_id", "view_pay", "pay", paySearch,
                   payColumns(QStringLiteral("receiver_id")), MyIcons::Kind::Payments});
        // A return keeps the sides of the document it undoes: for a returned purchase the shop is
        // still the buyer and the person is the seller.
        h.insert(QStringLiteral("back_buy"), K{"back_buy_sell", "t.buyer_id = -1", "seller_id", "back_buy_sell_id",
                                               "view_back_buy", "back_buy", backSearch, all, MyIcons::Kind::Undo});
        h.insert(QStringLiteral("back_sell"), K{"back_buy_sell", "t.seller_id = -1", "buyer_id", "back_buy_sell_id",
                                                "view_back_sell", "back_sell", backSearch, all, MyIcons::Kind::Undo});
        return h;
    }();
    return table;
}

// Must name the same column as personColumn in kindTable for that tag, because the name is
// searched among the selected columns; a mismatch would give each entry personId 0. The last
// return serves the tag "pay".
QString personColumnOfTag(const QString &tag)
{
    if (tag == QLatin1String("sell") || tag == QLatin1String("back_sell"))
        return QStringLiteral("buyer_id");
    if (tag == QLatin1String("buy") || tag == QLatin1String("back_buy"))
        return QStringLiteral("seller_id");
    if (tag == QLatin1String("recive"))
        return QStringLiteral("payer_id");
    return QStringLiteral("receiver_id");
}

// SQLite numbers its parameters from 1, hence i + 1. The values are matched to the question marks
// by order alone, so the arguments must be appended in the order their conditions appear in the
// SQL.
void bindAll(SqlStatement &st, const QVariantList &args)
{
    for (int i = 0; i < args.size(); ++i)
        st.bindValue(i + 1, args.at(i), SqlStatement::Form::Sql);
}

// A page row's cells as the entries read them, without a value object for each: an integer
// column as it stands, a text one through its stored UTF-8 as Test reads its text, anything
// else (a real, a blob) through its text as a value gives it.
qint64 activityListsInt(const SqlStatement &st, int column)
{
    // A position of -1 means the query has no such column; it reads as 0, the same as NULL.
    if (column < 0)
        return 0;
    const SqlStatement::Cell cell = st.cell(column);
    if (cell.type == SQLITE_INTEGER)
        return cell.integer;
    if (cell.type == SQLITE_TEXT)
        return Test::tIntUtf8(cell.text);
    if (cell.type == SQLITE_NULL)
        return 0;
    return Test::tInt(st.value(column).toString());
}

// A missing column and a NULL both come back as an empty string, so a caller cannot tell them
// apart; a number comes back as its written form.
QString activityListsText(const SqlStatement &st, int column)
{
    if (column < 0)
        return {};
    const int type = st.columnType(column);
    if (type == SQLITE_TEXT)
        return st.text(column);
    if (type == SQLITE_NULL)
        return {};
    return st.value(column).toString();
}

// A stored amount: its double and its long text (Test::longAmountText), read from the UTF-8
// of a text cell.
struct ActivityListsAmount
{
    double value = 0;
    QString longText;
};

// Keeps both forms because the caller chooses by longText: when it is empty the double is
// formatted, otherwise the text is passed along to the formatter too. A missing column is treated
// like an empty stored text.
ActivityListsAmount activityListsAmount(const SqlStatement &st, int column)
{
    if (column < 0)
        return {0, Test::longAmountText(QString())};
    // A text cell is parsed straight from its bytes, which saves building a QString for each
    // amount of a page; other cell types take the longer way through activityListsText.
    if (st.columnType(column) == SQLITE_TEXT) {
        const QByteArrayView stored = st.utf8(column);
        return {Test::tDoubleUtf8(stored), Test::longAmountTextUtf8(stored)};
    }
    const QString stored = activityListsText(st, column);
    return {Test::tDouble(stored), Test::longAmountText(stored)};
}

// The positions of the columns a page's entries are made of, looked up once per page.
struct ActivityListsColumns
{
    // -1 is what indexOf gives for a name it does not find, and the cell readers above check for
    // it.
    int id = -1, person = -1, amount = -1, date = -1, status = -1, pay = -1, number = -1, personName = -1,
        orderDate = -1, rowId = -1;
};

// Matches by exact name, and the first match wins when a name occurs twice. Collecting the names
// once keeps the lookups out of the row loop.
ActivityListsColumns activityListsColumns(const SqlStatement &st, const QString &idColumn, const QString &personColumn)
{
    QStringList names;
    for (int c = 0; c < st.columnCount(); ++c)
        names << st.columnName(c);
    const auto at = [&names](const QString &name) { return int(names.indexOf(name)); };
    ActivityListsColumns c;
    c.id = at(idColumn);
    c.person = at(personColumn);
    c.amount = at(QStringLiteral("amount"));
    c.date = at(QStringLiteral("date_time"));
    c.status = at(QStringLiteral("send_status"));
    c.pay = at(QStringLiteral("pay"));
    c.number = at(QStringLiteral("invoice_number"));
    c.personName = at(QStringLiteral("_person_name"));
    c.orderDate = at(QStringLiteral("_d"));
    c.rowId = at(QStringLiteral("_rid"));
    return c;
}

// The cast is made on a pointer, so an exception of another type gives null and falls through to
// what(), read as UTF-8, instead of throwing again.
QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// A list of its own because kindTable is a QHash, whose iteration order is not defined; a new kind
// has to be entered in both.
const QStringList &ActivityListsState::kinds()
{
    static const QStringList k{QStringLiteral("sells"), QStringLiteral("buyes"),    QStringLiteral("recives"),
                               QStringLiteral("payes"), QStringLiteral("back_buy"), QStringLiteral("back_sell")};
    return k;
}

// Returns a copy, or nullopt for an unknown kind, which _createPageRequest treats like a missing
// right.
std::optional<ActivityListsState::KindInfo> ActivityListsState::kindInfo(const QString &kind)
{
    const auto it = kindTable().constFind(kind);
    if (it == kindTable().constEnd())
        return std::nullopt;
    return it.value();
}

namespace {

// What a kind's rows are called, in its title and in its search hint.
QString activityListsRowsName(const QString &kind)
{
    static const QHash<QString, QString> t{{"sells", "فروش‌ها"},         {"buyes", "خریدها"},
                                           {"recives", "دریافتی‌ها"}, {"payes", "پرداختی‌ها"},
                                           {"back_buy", "برگشت از خرید"},        {"back_sell", "برگشت از فروش"}};
    // An unknown kind gives an empty string, which getTitle and gethintText test so that they do
    // not return their prefix with nothing after it.
    return t.value(kind);
}

} // namespace

QString ActivityListsState::getTitle(const QString &kind)
{
    const QString rows = activityListsRowsName(kind);
    return rows.isEmpty() ? QString() : QStringLiteral("لیست ") + rows;
}

QString ActivityListsState::gethintText(const QString &kind)
{
    const QString rows = activityListsRowsName(kind);
    return rows.isEmpty() ? QString() : QStringLiteral("جستجو در ") + rows;
}

// The currency is read once here and then used in the title of each row, so this object does not
// notice a later change of G::currency(). An unknown kind leaves pictureTable empty and the icon
// at Cart.
ActivityListsState::ActivityListsState(QString k) : kind(std::move(k)), currency(G::currency())
{
    const auto info = kindInfo(kind);
    // These three values are set again by _createPageRequest; setting them here too makes them
    // usable before the first load.
    shippingOffered = kind == QLatin1String("sells");
    if (info) {
        pictureTable = info->table;
        icon = info->icon;
    }
}

// For example, 50%_a becomes 50\%\_a. The backslash needs the same treatment, since LIKE would
// otherwise take it as the escape of the character after it.
QString ActivityListsState::escapeLike(const QString &token)
{
    QString out;
    out.reserve(token.size() + 4);
    for (const QChar c : token) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

// Each word must be found in at least one of the columns, and different words may match different
// columns. With the five invoice columns, "ali 20" adds two OR groups and ten arguments: %ali%
// five times, then %20% five times. Blank text adds nothing.
void ActivityListsState::_appendSearchFilter(const QString &text, QStringList &conditions, QVariantList &arguments,
                                             const QStringList &searchColumns)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList tokens = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        QStringList ors;
        const QString pattern = QStringLiteral("%") + escapeLike(token) + QStringLiteral("%");
        for (const QString &column : searchColumns) {
            // The condition and its argument are added in the same step, which keeps the question
            // marks and the values in equal number and order.
            ors << column + QStringLiteral(" LIKE ? ESCAPE '\\'");
            arguments << pattern;
        }
        conditions << QStringLiteral("(") + ors.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }
}

// Refreshes accessLevel as a side effect and returns nullopt when the kind is unknown or the right
// is 0 or less. Each condition with a question mark appends its value at once, so moving a
// condition means moving its argument with it.
std::optional<ActivityListRequest> ActivityListsState::_createPageRequest()
{
    const auto info = kindInfo(kind);
    accessLevel = info ? Access::getValue(info->right) : 0;
    if (accessLevel <= 0)
        return std::nullopt;
    pictureTable = info->table;
    icon = info->icon;
    shippingOffered = kind == QLatin1String("sells");

    QStringList conditions;
    QVariantList args;
    conditions << info->rowCondition << QStringLiteral("t.remove = 0") << QStringLiteral("t.year = ?");
    args << DB::currentYear();
    // Level 1 sees only the rows the logged-in user entered; a higher level adds no such
    // condition.
    if (accessLevel == 1) {
        conditions << QStringLiteral("t.insert_by_user = ?");
        args << Login::getLoginUserName();
    }
    if (range.inForce()) {
        // Compares dates as text, both ends included. The cut to ten characters drops what follows
        // the date; otherwise a last-day value that goes on after the date would sort after toText
        // and be lost. A NULL date_time compares as NULL, so such rows are left out while a range
        // is in force.
        conditions << QStringLiteral("SUBSTR(t.date_time, 1, 10) >= ?")
                   << QStringLiteral("SUBSTR(t.date_time, 1, 10) <= ?");
        args << range.fromText << range.toText;
    }
    _appendSearchFilter(searchText, conditions, args, info->searchColumns);
    // With all three marks on, no condition is added, so rows with another or no status are listed
    // as well. With one mark off, only the chosen codes pass: sent and not sent give IN (?, ?)
    // with 7 and 0.
    if (shippingOffered && !(shipSent && shipPreparing && shipNotSent)) {
        QStringList marks;
        for (const auto &[on, code] :
             {std::pair{shipSent, 7}, std::pair{shipPreparing, 3}, std::pair{shipNotSent, 0}}) {
            if (on) {
                marks << QStringLiteral("?");
                args << code;
            }
        }
        // With no mark chosen there would be nothing inside the parentheses of IN, so a condition
        // that is false for each row is used and the list comes out empty.
        conditions << (marks.isEmpty() ? QStringLiteral("1 = 0")
                                       : QStringLiteral("t.send_status IN (") + marks.join(QStringLiteral(", "))
                                             + QStringLiteral(")"));
    }

    ActivityListRequest r;
    r.rowTag = info->rowTag;
    // The LEFT JOIN keeps a document whose person is not found; its name is then NULL and the
    // title starts empty.
    r.source = info->table + QStringLiteral(" t LEFT JOIN person p ON p.person_id = t.") + info->personColumn;
    // Only the search conditions name the person table p, so without search words the same
    // conditions work on the document table alone.
    r.countSource = searchText.trimmed().isEmpty() ? info->table + QStringLiteral(" t") : r.source;
    // _d and _rid carry the values the rows are sorted by; the last row's pair becomes the key
    // from which the next page starts.
    r.columns = info->columns + QStringLiteral(", ") + orderDate + QStringLiteral(" AS _d, t.id AS _rid");
    r.conditions = conditions.join(QStringLiteral(" AND "));
    // The id settles the order of rows with the same date-time. Without it their order could
    // differ between two queries, and the key could skip or repeat some of them.
    r.ordering = orderDate + QStringLiteral(" DESC, t.id DESC");
    r.arguments = args;
    return r;
}

// Uses the same conditions and arguments as the page query but not the paging key, so the result
// covers the whole filtered list and not just what is left to load.
qint64 ActivityListsState::_countRows(const ActivityListRequest &request)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT COUNT(*) AS total FROM ") + request.countSource
                                       + QStringLiteral(" WHERE ") + request.conditions);
    bindAll(st, request.arguments);
    return st.step() ? Test::tInt(st.text(0)) : 0;
}

// The old rows are dropped before anything is read, so a failure here leaves an empty list and not
// the rows of the former filter.
void ActivityListsState::loadData()
{
    entries.clear();
    total = 0;
    // Without this reset the first page of the new list would start after the last row of the old
    // one.
    m_haveKey = false;
    m_lastDate.clear();
    m_lastRowId = 0;
    busy = false;
    try {
        const auto request = _createPageRequest();
        if (!request) {
            changed();
            return;
        }
        // Must be set before _loadNextBatch, whose hasMore check compares it with the number of
        // entries and would return at once at 0.
        total = _countRows(*request);
        if (total == 0) {
            changed();
            return;
        }
        // Passing the request on makes the count and the first page use the same conditions.
        // _loadNextBatch catches its own errors and calls changed itself, so nothing has to
        // follow.
        _loadNextBatch(request);
    } catch (const std::exception &e) {
        failed(errorText(e));
    }
}

void ActivityListsState::filter(const QString &text)
{
    searchText = text;
    loadData();
}

// loadData passes a request for the first page; without one it is built from the filters as they
// stand now. Does nothing while a page is being read or when the entries have reached total.
void ActivityListsState::_loadNextBatch(std::optional<ActivityListRequest> request)
{
    if (busy || !hasMore())
        return;
    try {
        if (!request)
            request = _createPageRequest();
        if (!request)
            return;
        // Set only after the early returns, so none of them can leave it on; from here both the
        // normal end and the catch clear it.
        busy = true;
        QString conditions = request->conditions;
        QVariantList args = request->arguments;
        // After a last row with date D and id 42, the next page takes the rows of date D with an
        // id below 42 and those of an earlier date. Rows without a date count as "" and so come at
        // the end.
        if (m_haveKey) {
            // Written with a plain upper bound first, so the order index is entered at the key.
            conditions += QStringLiteral(" AND ") + orderDate + QStringLiteral(" <= ? AND (") + orderDate
                          + QStringLiteral(" < ? OR t.id < ?)");
            // The date is bound twice, once for the upper bound and once for the strict
            // comparison.
            args << m_lastDate << m_lastDate << m_lastRowId;
        }
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT ") + request->columns + QStringLiteral(" FROM ") + request->source
                             + QStringLiteral(" WHERE ") + conditions + QStringLiteral(" ORDER BY ") + request->ordering
                             + QStringLiteral(" LIMIT ?"));
        bindAll(st, args);
        // LIMIT is the last question mark, so its number is one more than the arguments before it.
        // With only the year and a key there are 1 + 3 = 4 arguments, and the limit is parameter
        // 5.
        st.bind(int(args.size()) + 1, qint64(pageSize));

        const QString &rowTag = request->rowTag;
        const bool invoice = rowTag == QLatin1String("sell") || rowTag == QLatin1String("buy");
        const bool payment = rowTag == QLatin1String("recive") || rowTag == QLatin1String("pay");
        const QString idColumn = invoice   ? QStringLiteral("buy_sell_id")
                                 : payment ? QStringLiteral("pay_recive_id")
                                           : QStringLiteral("back_buy_sell_id");
        // Read once: the preferences behind them are the same for every row of the page.
        const Formater::Style longStyle = Formater::currentStyle();
        // Ordinary amounts get the decimals of G::minDecimal(); amounts with a long text use
        // longStyle as it is. Both share the same choice of digits.
        const Formater::Style style{G::minDecimal(), longStyle.persianDigits};
        const QString numberLabel = Test::small(QStringLiteral("شماره فاکتور:"));
        QList<DocumentListEntry> page;
        page.reserve(pageSize);
        // Of invoices: the amount and the paid sum, summed with the cheques once they are read
        // for the whole page.
        struct Owed
        {
            ActivityListsAmount amount, pay;
        };
        // Runs parallel to page: each invoice row appends one element to both, and the loop after
        // the query pairs them by index.
        QList<Owed> owed;
        owed.reserve(pageSize);
        QList<qint64> invoiceIds;
        QSet<qint64> seen;
        ActivityListsColumns c;
        bool first = true;
        QString lastDate;
        qint64 lastRowId = 0;
        while (st.step()) {
            // The positions are the same for the whole result, so they are looked up on the first
            // row only; an empty result never needs them.
            if (first) {
                c = activityListsColumns(st, idColumn, personColumnOfTag(rowTag));
                first = false;
            }
            DocumentListEntry e;
            e.id = activityListsInt(st, c.id);
            e.personId = activityListsInt(st, c.person);
            e.dateTime = activityListsText(st, c.date);
            const ActivityListsAmount amount = activityListsAmount(st, c.amount);
            const QString amountText = amount.longText.isEmpty()
                                           ? Formater::format(amount.value, style)
                                           : Formater::format(amount.value, amount.longText, longStyle);
            // Stays 0 for other kinds, and an invoice without a number reads as 0 as well; both
            // then get the title without the second line.
            const qint64 number = invoice ? activityListsInt(st, c.number) : 0;
            // Made in one piece, the markup written as Test::bold and Test::small write a
            // text without markup (a written number holds none).
            if (number > 0)
                e.title = activityListsText(st, c.personName) + QStringLiteral("  |  <bold>") + amountText
                          + QStringLiteral("<//bold> ") + currency + u'\n' + numberLabel + QStringLiteral("<small>")
                          + QString::number(number) + QStringLiteral("<//small>");
            else
                e.title = activityListsText(st, c.personName) + QStringLiteral("  |  <bold>") + amountText
                          + QStringLiteral("<//bold> ") + currency;
            if (invoice) {
                e.shippingState = activityListsInt(st, c.status);
                owed.append({amount, activityListsAmount(st, c.pay)});
                // Each id is collected once. If one id fell into two slices of _chequeSumsFor, its
                // cheques would be added twice.
                if (c.id >= 0 && !seen.contains(e.id)) {
                    seen.insert(e.id);
                    invoiceIds.append(e.id);
                }
            }
            // The key of the row, kept for the last: the ordering date is the stored date's
            // text where it has one.
            if (c.date >= 0 && c.orderDate >= 0 && st.columnType(c.date) == SQLITE_TEXT)
                lastDate = e.dateTime;
            else
                lastDate = activityListsText(st, c.orderDate);
            if (c.rowId < 0)
                lastRowId = 0;
            else
                lastRowId =
                    st.columnType(c.rowId) == SQLITE_INTEGER ? st.int64(c.rowId) : st.value(c.rowId).toLongLong();
            // Moved only now because the key above still reads e.dateTime.
            page.append(std::move(e));
        }
        // The cheques are read after the loop for the whole page, not once per invoice: a full
        // page of 2000 different ids takes four queries of 500.
        if (invoice && !page.isEmpty()) {
            const QHash<qint64, AmountTotal> cheques = _chequeSumsFor(invoiceIds);
            for (qsizetype r = 0; r < page.size(); ++r) {
                DocumentListEntry &e = page[r];
                AmountTotal left;
                // For example, an amount of 1000 with 300 paid and cheques of 500 leaves 200. An
                // invoice without counting cheques is not in the hash and has nothing more
                // subtracted.
                left.add(owed.at(r).amount.value, owed.at(r).amount.longText);
                left.subtract(owed.at(r).pay.value, owed.at(r).pay.longText);
                if (const auto it = cheques.constFind(e.id); it != cheques.constEnd())
                    left.subtract(*it);
                e.remaining = left.value();
                e.remainingLong = left.longText();
            }
        }
        // Taken before the append, since page is moved from and its size can no longer be relied
        // on.
        const qsizetype rows = page.size();
        entries.append(std::move(page));
        // The key moves on only once the page has been added. An error during the reading leaves
        // entries and key as they were, so the next call asks for the same page again.
        if (rows > 0) {
            m_haveKey = true;
            m_lastDate = lastDate;
            m_lastRowId = lastRowId;
        }
        // Rows removed since the count: a short page is the end.
        if (rows < pageSize)
            total = entries.size();
        // Cleared before changed(), so that an onChanged handler asking for the next page is not
        // turned away by the busy check.
        busy = false;
        changed();
    } catch (const std::exception &e) {
        busy = false;
        failed(errorText(e));
    }
}

// An invoice with no counting cheque gets no entry in the result, so callers have to look it up
// with find and not expect a zero.
QHash<qint64, AmountTotal> ActivityListsState::_chequeSumsFor(const QList<qint64> &ids)
{
    QHash<qint64, AmountTotal> sums;
    // Slicing limits the parameters of one statement to 501, the ids and the year. For 1200 ids
    // the slices hold 500, 500 and 200, mid() cutting the last one short.
    for (qsizetype from = 0; from < ids.size(); from += chequeSlice) {
        const QList<qint64> slice = ids.mid(from, chequeSlice);
        QStringList marks(slice.size(), QStringLiteral("?"));
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT buy_sell_id, is_passed, amount FROM cheque WHERE remove = 0 AND buy_sell_id IN (")
            + marks.join(QStringLiteral(", ")) + QStringLiteral(") AND year = ?"));
        for (int i = 0; i < slice.size(); ++i)
            st.bind(i + 1, slice.at(i));
        // The listed invoices are of the current year; a pending cheque carried into a later
        // year keeps its invoice link and must not count twice.
        st.bind(int(slice.size()) + 1, DB::currentYear());
        while (st.step()) {
            // State 3 is the returned cheque, whose amount is owed again and so must not lower the
            // remaining sum.
            if (Test::tInt(st.text(1)) == 3)
                continue;
            // The index operator creates an empty total for an id met for the first time.
            sums[Test::tInt(st.text(0))].addStored(st.utf8(2));
        }
    }
    return sums;
}

// The callbacks are optional; calling an empty std::function would throw, hence the test.
void ActivityListsState::changed()
{
    if (onChanged)
        onChanged();
}

// Reports the error first and then asks for a redraw, so the screen also leaves its busy look
// after a failed read.
void ActivityListsState::failed(const QString &error)
{
    if (onError)
        onError(error);
    changed();
}
