// Row writes of DB: insert, update and soft delete through the registered column lists, the
// stamps every written row carries (user, time, fiscal year) and the ids drawn for new rows.
#include "DB.h"
#include "db/RowUpdate.h"

#include "core/Hook.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "db/DbIdDraws.h"
#include "db/DbNumbers.h"
#include "db/KeptStatements.h"
#include "db/TableRegistry.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>
#include <QtDebug>

#include <unordered_map>

namespace {

// These hooks are shared by all threads, unlike the plans and statements further down. An empty
// random, year, user or clock hook falls back to a default; an empty picture hook is skipped.
Hook<quint64()> g_random;
Hook<qint64()> g_year;
Hook<QString()> g_user;
Hook<qint64()> g_clock;
Hook<void(const QString &, qint64)> g_imageFetch;
Hook<void(const QStringList &, qint64)> g_imageFetchMany;

qint64 now() { return g_clock ? g_clock() : QDateTime::currentMSecsSinceEpoch(); }
QString userName() { return g_user ? g_user() : Login::getLoginUserName(); }

// The fiscal year chosen for the signed-in account, else the latest one, else the first (0).
qint64 defaultYear()
{
    const QString user = userName();
    const QString chosen = MyPreferences::getString(QStringLiteral("selected_year_") + user);
    if (!chosen.isEmpty()) {
        // An unreadable choice reads as 0 and is taken as the year 0, while "-1" is refused and
        // the latest year is looked up instead. MAX over an empty table still returns one row,
        // holding NULL.
        const qint64 y = DbNumbers::toInt(chosen);
        if (y >= 0)
            return y;
    }
    if (!DB::isOpen() || !TableRegistry::contains(QStringLiteral("year")))
        return 0;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT MAX(year_id) FROM year"));
    return st.step() ? st.int64(0) : 0;
}

bool isAbsent(const QVariant &value) { return !value.isValid() || value.isNull(); }

// A value in its text form; an absent one as the column's default (never the text "null").
void bindPair(SqlStatement &st, int index, const QVariant &value, const TableRegistry::Table &table,
              const QString &column)
{
    st.bindValue(index, isAbsent(value) ? table.defaultValue(column) : value, SqlStatement::Form::RowText);
}

void appendWhere(QString &sql, const KeyValues &conditions)
{
    // The caller must have refused an empty list, or the SQL would end in a bare WHERE. In SQL "=
    // NULL" matches no row, so an absent value is compared with IS; bindPair() then puts the
    // column's default in its place, and the rows holding that default match.
    sql += QStringLiteral(" WHERE ");
    for (int i = 0; i < conditions.size(); ++i) {
        if (i)
            sql += QStringLiteral(" AND ");
        sql += conditions.at(i).name;
        sql += conditions.at(i).isAbsent() ? QStringLiteral(" IS ?") : QStringLiteral(" = ?");
    }
}

void checkColumns(const TableRegistry::Table &t, const KeyValues &pairs)
{
    // Names are joined into the SQL text and cannot be bound like values, so a name must pass this
    // check before it reaches a statement.
    for (const KeyValue &kv : pairs)
        TableRegistry::requireColumn(t, kv.name);
}

bool stopsOnZeroId(const KeyValues &conditions)
{
    // A condition id = 0 turns the write into a silent no-op. The test is for a column called
    // exactly "id": a condition such as year_id = 0 passes and is carried out.
    for (const KeyValue &kv : conditions)
        if (kv.name == QLatin1String("id") && kv.text() == QLatin1String("0"))
            return true;
    return false;
}

void setPair(KeyValues &pairs, const QString &name, const QVariant &value)
{
    // Here the new value replaces the caller's, while addIfMissing() lets the caller's stand.
    // DB::update relies on the difference: send_to_server is forced, but a time or user name the
    // caller gave is kept.
    if (KeyValue *kv = KeyValue::find(pairs, name))
        kv->value = value;
    else
        pairs.append(KeyValue(name, value));
}

void addIfMissing(KeyValues &pairs, const QString &name, const QVariant &value)
{
    if (!KeyValue::find(pairs, name))
        pairs.append(KeyValue(name, value));
}

} // namespace

// --- row writes ----------------------------------------------------------------------------

void DB::setRandomSource(std::function<quint64()> source) { g_random = std::move(source); }
void DB::setCurrentYearSource(std::function<qint64()> source) { g_year = std::move(source); }
void DB::setUserNameSource(std::function<QString()> source) { g_user = std::move(source); }
void DB::setClock(std::function<qint64()> clock) { g_clock = std::move(clock); }
qint64 DB::clockNow() { return now(); }
void DB::setImageFetchTimeHandler(std::function<void(const QString &, qint64)> handler)
{
    g_imageFetch = std::move(handler);
}

qint64 DB::currentYear() { return g_year ? g_year() : defaultYear(); }

bool DB::isDraftTable(const QString &table) { return TableRegistry::isDraft(table); }
bool DB::isYearlyTable(const QString &table) { return TableRegistry::isYearly(table); }

qint64 DB::generateRandomNumber(const QString &table)
{
    auto t = TableRegistry::require(table);
    const QString idColumn = table + QStringLiteral("_id");
    TableRegistry::requireColumn(*t, idColumn);
    // The id is not reserved: until a row with it is inserted, a later draw may give the same
    // number again.
    return drawId(table, idColumn);
}

QList<qint64> DbIdDraws::draw(const QString &table, int count)
{
    QSet<qint64> drawn;
    return draw(table, count, drawn);
}

QList<qint64> DbIdDraws::draw(const QString &table, int count, QSet<qint64> &used)
{
    auto t = TableRegistry::require(table);
    const QString idColumn = table + QStringLiteral("_id");
    TableRegistry::requireColumn(*t, idColumn);
    // A table holding no more rows than the batch asks for is read once, and the draws are
    // checked against its ids in memory; a larger one is asked about each draw.
    QSet<qint64> held;
    bool allHeld = false;
    if (count > 0) {
        SqlStatement all = DB::db().prepare(QStringLiteral("SELECT ") + idColumn + QStringLiteral(" FROM ") + table
                                            + QStringLiteral(" LIMIT ?"));
        // One row more than the batch size tells "exactly as many" from "more". For a count of
        // 100, up to 100 rows are read completely, while a 101st shows that the table is larger.
        all.bind(1, qint64(count) + 1);
        // Rows are counted apart from the set, because repeated ids would keep the set small and
        // make a cut-off read look complete.
        qint64 rows = 0;
        while (all.step()) {
            held.insert(all.int64(0));
            ++rows;
        }
        allHeld = rows <= count;
        // A partial set would report ids beyond the limit as free, so it is emptied and the table
        // is asked for each draw.
        if (!allHeld)
            held.clear();
    }
    SqlStatement st;
    if (!allHeld)
        st = DB::db().prepare(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + idColumn
                              + QStringLiteral(" = ? LIMIT 1"));
    QList<qint64> out;
    out.reserve(qMax(0, count));
    used.reserve(used.size() + qMax(0, count));
    // A source that keeps drawing the same few numbers ends the batch short, not the program.
    for (qint64 tries = qint64(count) * 20 + 100; out.size() < count && tries > 0; --tries) {
        // The modulo brings a larger number from an installed source back into range: 0 gives id
        // 1000, 4292999999 gives 4293000999, and 4293000000 gives 1000 again. The largest ids do
        // not fit a signed 32-bit integer. The loop's budget is 20 tries per id plus 100, so 5 ids
        // get at most 200 draws.
        const quint64 draw = g_random ? g_random() : QRandomGenerator::global()->bounded(DB::idRange);
        const qint64 id = qint64(draw % DB::idRange) + DB::idOffset;
        // Ids drawn earlier in this batch are not in the table yet, so the look-up below could not
        // find them.
        if (used.contains(id))
            continue;
        bool taken = false;
        if (allHeld) {
            taken = held.contains(id);
        } else {
            st.bind(1, id);
            taken = st.step();
            st.reset();
        }
        if (taken)
            continue;
        used.insert(id);
        out.append(id);
    }
    return out;
}

qint64 DB::drawId(const QString &table, const QString &idColumn)
{
    SqlStatement st = db().prepare(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + idColumn
                                   + QStringLiteral(" = ? LIMIT 1"));
    // Unlike the batch draw, this has no limit on its tries: an installed random source must
    // sooner or later give a number the table does not hold.
    for (;;) {
        const quint64 draw = g_random ? g_random() : QRandomGenerator::global()->bounded(idRange);
        const qint64 id = qint64(draw % idRange) + idOffset;
        st.bind(1, id);
        const bool taken = st.step();
        st.reset();
        if (!taken)
            return id;
    }
}

namespace {

// What every insert into one table with one list of given columns does, worked out once: the
// columns it adds (id, times, year, user or synchronisation), the defaults of absent values,
// and its statements, kept prepared on this thread's connection. A bulk save, an import or a
// received page writes thousands of rows through the same plan.
struct InsertPlan
{
    std::shared_ptr<const TableRegistry::Table> table;
    QStringList given; // the caller's column names, in their order
    bool byUser = false;
    bool draft = false;
    int givenId = -1; // where the caller gives the business id; -1 when it is drawn
    // A flag means two things at once: the column stands in the prepared statement, and DB::insert
    // must append a value for it.
    bool addUpdateTime = false;
    bool addInsertTime = false;
    bool addYear = false;
    bool addInsertUser = false;
    bool addUpdateUser = false;
    bool addSend = false;
    QString idColumn;
    // Index i belongs to the i-th placeholder, and so to the i-th pair once DB::insert has
    // appended its own.
    QList<QVariant> defaults; // of every column the statement writes
    SqlStatement insert;
    // Stays empty for draft tables and where the caller gives the id, as no id is drawn then.
    SqlStatement probe; // whether a drawn id is taken

    bool matches(const KeyValues &values, bool user) const
    {
        if (user != byUser || values.size() != given.size())
            return false;
        // Order counts, because values are bound by position: the same names in another order need
        // a plan of their own. byUser is compared too, since it decides which stamp columns are
        // added.
        for (qsizetype i = 0; i < values.size(); ++i)
            if (values.at(i).name != given.at(i))
                return false;
        return true;
    }
};

// This thread's plans. They are dropped when the connection closes or another opens (no write
// reaches another account's file) and when the listed tables change (a migration's new column
// is written from then on).
struct InsertPlans
{
    quint64 registry = 0;
    QHash<QString, std::vector<std::shared_ptr<InsertPlan>>> byTable;
};

// Per thread, because the prepared statements belong to this thread's connection.
thread_local InsertPlans t_insertPlans;

std::shared_ptr<InsertPlan> buildInsertPlan(const QString &table, const KeyValues &values, bool byUser)
{
    auto plan = std::make_shared<InsertPlan>();
    plan->table = TableRegistry::require(table);
    const TableRegistry::Table &t = *plan->table;
    plan->byUser = byUser;
    plan->draft = t.traits.draft;
    plan->idColumn = table + QStringLiteral("_id");
    QStringList columns;
    columns.reserve(values.size() + 7);
    for (const KeyValue &kv : values) {
        TableRegistry::requireColumn(t, kv.name);
        plan->given.append(kv.name);
        columns.append(kv.name);
    }
    const auto given = [&](const QString &name) { return plan->given.contains(name); };
    // A draft row gets no id column here; DB::insert reads the key SQLite gave it after the
    // insert.
    if (!plan->draft) {
        plan->givenId = int(plan->given.indexOf(plan->idColumn));
        if (plan->givenId < 0) {
            TableRegistry::requireColumn(t, plan->idColumn);
            columns.append(plan->idColumn);
        }
    }
    // A stamp is added when it is wanted, the table has the column and the caller did not give it.
    // A table without the column is simply written without that stamp.
    const auto add = [&](bool &flag, const QString &name, bool wanted) {
        flag = wanted && t.hasColumn(name) && !given(name);
        if (flag)
            columns.append(name);
    };
    // From here on the order is a contract with DB::insert, which appends its values in the same
    // sequence and binds them by position. A step moved in one place alone would store, for
    // example, the year in a time column.
    add(plan->addUpdateTime, QStringLiteral("update_time_milli"), true);
    add(plan->addInsertTime, QStringLiteral("insert_time_milli"), true);
    // The year is not optional like the other stamps: a yearly table whose column list lacks it
    // makes the insert throw instead of writing rows that belong to no year.
    plan->addYear = t.traits.yearly() && !given(QStringLiteral("year"));
    if (plan->addYear) {
        TableRegistry::requireColumn(t, QStringLiteral("year"));
        columns.append(QStringLiteral("year"));
    }
    add(plan->addInsertUser, QStringLiteral("insert_by_user"), byUser);
    add(plan->addUpdateUser, QStringLiteral("update_by_user"), byUser);
    // Only rows not written by the user get this column. A user's row leaves it out, so the
    // default in the table definition applies unless the caller gives a value.
    add(plan->addSend, QStringLiteral("send_to_server"), !byUser);

    QString sql;
    sql.reserve(40 + columns.size() * 24);
    sql += QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(','))
           + QStringLiteral(") VALUES (");
    for (qsizetype i = 0; i < columns.size(); ++i)
        sql += i ? QStringLiteral(",?") : QStringLiteral("?");
    sql += QLatin1Char(')');
    for (const QString &c : std::as_const(columns))
        plan->defaults.append(t.defaultValue(c));
    // The connection is first needed here, after the name checks, so an unknown column throws
    // before any SQL is prepared. A plan that throws is not added to the list either.
    SqlConnection &c = DB::db();
    plan->insert = c.prepare(sql);
    if (!plan->draft && plan->givenId < 0)
        plan->probe = c.prepare(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + plan->idColumn
                                + QStringLiteral(" = ? LIMIT 1"));
    return plan;
}

InsertPlan &insertPlan(const QString &table, const KeyValues &values, bool byUser)
{
    // The reference returned stays valid until the plan is pushed out or the plans are dropped, so
    // a caller uses it at once and does not keep it.
    InsertPlans &plans = t_insertPlans;
    const quint64 registry = TableRegistry::version();
    // One changed table definition discards the plans of every table, since columns and defaults
    // were worked out from the old lists.
    if (plans.registry != registry) {
        plans.byTable.clear();
        plans.registry = registry;
    }
    std::vector<std::shared_ptr<InsertPlan>> &list = plans.byTable[table];
    for (const auto &p : list)
        if (p->matches(values, byUser))
            return *p;
    // A caller that writes many shapes of row (one column list a row) keeps a few plans only.
    if (list.size() >= 16)
        list.erase(list.begin());
    // With 16 plans held, the one built first has just made room, however often it was used. The
    // same columns written with and without byUser take two places.
    list.push_back(buildInsertPlan(table, values, byUser));
    return *list.back();
}

qint64 drawFreeId(SqlStatement &probe)
{
    for (;;) {
        const quint64 draw = g_random ? g_random() : QRandomGenerator::global()->bounded(DB::idRange);
        const qint64 id = qint64(draw % DB::idRange) + DB::idOffset;
        // SQLite refuses to bind a statement that still stands on a row, so the probe is reset
        // after each step, whether or not the id was found.
        probe.bind(1, id);
        const bool taken = probe.step();
        probe.reset();
        if (!taken)
            return id;
    }
}

} // namespace

namespace {
// The key is the string's address, not its text, so the string must live as long as the thread's
// entries; a temporary's address could later stand for other SQL. Rehashing does not move the
// map's elements, which lets a Use keep a pointer to its statement.
thread_local std::unordered_map<const QString *, SqlStatement> t_keptLookups;
} // namespace

void KeptStatements::drop()
{
    // DB calls this before it closes or replaces the connection, because the statements belong to
    // it. No Use may be alive at that moment: its destructor would reset a statement that is gone.
    t_insertPlans.byTable.clear();
    t_insertPlans.registry = 0;
    t_keptLookups.clear();
}

KeptStatements::Use::Use(const QString &staticSql)
{
    auto it = t_keptLookups.find(&staticSql);
    if (it == t_keptLookups.end())
        it = t_keptLookups.emplace(&staticSql, DB::db().prepare(staticSql)).first;
    // Two live Uses of the same string share this one statement, so the inner one would disturb
    // the rows the outer one is reading.
    m_st = &it->second;
}

KeptStatements::Use::~Use() { m_st->reset(); }

qint64 DB::insert(const QString &table, KeyValues &values, bool byUser, bool startSync)
{
    // The plan must be chosen before anything is appended: matches() compares the caller's own
    // pairs, and the names added below would make the list look like another shape.
    InsertPlan &plan = insertPlan(table, values, byUser);
    const qint64 clock = now();
    values.reserve(values.size() + 7);
    qint64 id = 0;
    if (!plan.draft) {
        if (plan.givenId >= 0) {
            // Read only for the return value; the statement stores the value as the caller gave
            // it.
            id = DbNumbers::toInt(values.at(plan.givenId).text());
        } else {
            id = drawFreeId(plan.probe);
            values.append(KeyValue(plan.idColumn, id));
        }
    }
    // One clock reading serves both time columns, so a new row's insert and update times are equal
    // unless the caller set one.
    const QVariant stamp = QVariant(clock);
    if (plan.addUpdateTime)
        values.append(KeyValue(QStringLiteral("update_time_milli"), stamp));
    if (plan.addInsertTime)
        values.append(KeyValue(QStringLiteral("insert_time_milli"), stamp));
    if (plan.addYear)
        values.append(KeyValue(QStringLiteral("year"), currentYear()));
    if (plan.addInsertUser || plan.addUpdateUser) {
        const QString user = userName();
        if (plan.addInsertUser)
            values.append(KeyValue(QStringLiteral("insert_by_user"), user));
        if (plan.addUpdateUser)
            values.append(KeyValue(QStringLiteral("update_by_user"), user));
    }
    if (plan.addSend)
        values.append(KeyValue(QStringLiteral("send_to_server"), QStringLiteral("1")));

    SqlStatement &st = plan.insert;
    // There is now one pair for each placeholder. A user's insert of two pairs into a yearly,
    // non-draft table with all the stamp columns binds eight: the two given, the id, two times,
    // the year and two user names.
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i).value;
        st.bindValue(int(i) + 1, isAbsent(v) ? plan.defaults.at(i) : v, SqlStatement::Form::RowText);
    }
    // A failing step resets the statement itself; the bindings go with the next row's.
    st.exec();
    st.reset();
    // Read straight after the insert, since a later one on this connection would change it.
    if (plan.draft)
        id = db().lastInsertRowId();
    requestSync(byUser, startSync);
    return id;
}

// One UPDATE of the checked pairs; names come from the registered column list only.
static void execUpdate(const QString &table, const TableRegistry::Table &t, const KeyValues &values,
                       const KeyValues &conditions)
{
    QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            sql += QLatin1Char(',');
        sql += values.at(i).name + QStringLiteral(" = ?");
    }
    appendWhere(sql, conditions);
    SqlStatement st = DB::db().prepare(sql);
    // One counter runs through both lists, in the order of the SQL text: two values and one
    // condition take places 1, 2 and 3.
    int n = 1;
    for (const KeyValue &kv : values)
        bindPair(st, n++, kv.value, t, kv.name);
    for (const KeyValue &kv : conditions)
        bindPair(st, n++, kv.value, t, kv.name);
    st.exec();
}

void DB::update(const QString &table, const KeyValues &valuesIn, const KeyValues &conditions, bool byUser)
{
    auto t = TableRegistry::require(table);
    checkColumns(*t, valuesIn);
    checkColumns(*t, conditions);
    // Without this the statement would end in an empty WHERE. The names are checked earlier, so an
    // unknown column throws even when the zero-id rule below would skip the write.
    if (conditions.isEmpty())
        throw DbError(DbError::EmptyCondition, QStringLiteral("an update needs a condition: ") + table);
    if (stopsOnZeroId(conditions))
        return;
    const qint64 clock = now();
    KeyValues values = valuesIn;
    const bool hasSend = t->hasColumn(QStringLiteral("send_to_server"));
    if (byUser) {
        if (hasSend)
            setPair(values, QStringLiteral("send_to_server"), QStringLiteral("0"));
        if (t->hasColumn(QStringLiteral("update_time_milli")))
            addIfMissing(values, QStringLiteral("update_time_milli"), QVariant(clock));
        if (t->hasColumn(QStringLiteral("update_by_user")))
            addIfMissing(values, QStringLiteral("update_by_user"), userName());
    } else if (hasSend) {
        setPair(values, QStringLiteral("send_to_server"), QStringLiteral("1"));
    }
    // Reached with an empty list only when the caller gave nothing and the table lacks the stamps
    // that apply. On a table with send_to_server, an update without values still marks the rows.
    if (values.isEmpty())
        return;

    execUpdate(table, *t, values, conditions);

    // Only the user's own writes stamp the picture's fetch time: a row written from server data
    // keeps its old one, so a picture changed on another device is still seen as newer and
    // fetched.
    if (byUser && g_imageFetch) {
        // Only a condition on the business id names a picture: year_id = 7 gives "year_7". An
        // update that picks its rows by another column records no fetch time.
        const QString idColumn = table + QStringLiteral("_id");
        for (const KeyValue &kv : conditions) {
            if (kv.name != idColumn)
                continue;
            const qint64 id = DbNumbers::toInt(kv.text());
            if (id > 0)
                g_imageFetch(table + QLatin1Char('_') + QString::number(id), clock);
        }
    }
    requestSync(byUser, true);
}

void DB::softDelete(const QString &table, const KeyValues &conditions, bool byUser, bool startSync)
{
    auto t = TableRegistry::require(table);
    checkColumns(*t, conditions);
    if (conditions.isEmpty())
        throw DbError(DbError::EmptyCondition, QStringLiteral("a deletion needs a condition: ") + table);
    if (stopsOnZeroId(conditions))
        return;
    KeyValues values{KeyValue(QStringLiteral("remove"), qint64(1))};
    if (byUser) {
        values << KeyValue(QStringLiteral("send_to_server"), qint64(0))
               << KeyValue(QStringLiteral("update_time_milli"), QVariant(now()))
               << KeyValue(QStringLiteral("update_by_user"), userName());
    } else {
        values << KeyValue(QStringLiteral("send_to_server"), qint64(1));
    }
    // DB::update leaves out a stamp the table lacks, but a deletion requires it: without the
    // remove column or one of the stamp columns it throws, and no row is touched.
    checkColumns(*t, values);
    execUpdate(table, *t, values, conditions);
    requestSync(byUser, startSync);
}

// --- many rows through one statement -------------------------------------------------------

RowUpdate::RowUpdate(const QString &table, const QStringList &columns, bool byUser) : m_table(table), m_byUser(byUser)
{
    auto t = TableRegistry::require(table);
    const QString idColumn = table + QStringLiteral("_id");
    TableRegistry::requireColumn(*t, idColumn);
    if (columns.isEmpty())
        throw DbError(DbError::EmptyCondition, QStringLiteral("an update needs a column: ") + table);
    // The placeholder order fixed here is the one run() binds by: columns, stamps, id. With two
    // columns and all three stamps, a user's row takes places 1 and 2 for the columns, 3 to 5 for
    // the stamps and 6 for the id.
    QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
    for (const QString &c : columns) {
        TableRegistry::requireColumn(*t, c);
        m_defaults.append(t->defaultValue(c));
        sql += c + QStringLiteral(" = ?, ");
    }
    // The stamps of DB::update, the same for every row.
    m_clock = now();
    if (t->hasColumn(QStringLiteral("send_to_server"))) {
        sql += QStringLiteral("send_to_server = ?, ");
        m_stamps.append(byUser ? QStringLiteral("0") : QStringLiteral("1"));
    }
    if (byUser && t->hasColumn(QStringLiteral("update_time_milli"))) {
        sql += QStringLiteral("update_time_milli = ?, ");
        m_stamps.append(m_clock);
    }
    if (byUser && t->hasColumn(QStringLiteral("update_by_user"))) {
        sql += QStringLiteral("update_by_user = ?, ");
        m_stamps.append(userName());
    }
    // Each piece added above ends in a comma and a space; the last pair is cut off. The column
    // list is not empty, so there is a piece to cut.
    sql.chop(2);
    sql += QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" = ?");
    m_st = DB::db().prepare(sql);
}

void RowUpdate::run(qint64 id, std::initializer_list<QVariant> values) { run(id, QList<QVariant>(values)); }

void RowUpdate::run(qint64 id, const QList<QVariant> &values)
{
    // A surplus value would slide into the places of the stamps and the id, and so could change
    // another row.
    if (values.size() > m_defaults.size())
        throw DbError(DbError::UnknownName, QStringLiteral("more values than columns: ") + m_table);
    int n = 1;
    for (const QVariant &v : values) {
        m_st.bindValue(n, isAbsent(v) ? m_defaults.at(n - 1) : v, SqlStatement::Form::RowText);
        ++n;
    }
    // A short list does not leave the remaining columns alone: they are overwritten with their
    // defaults.
    for (; n <= m_defaults.size(); ++n)
        m_st.bindValue(n, m_defaults.at(n - 1), SqlStatement::Form::RowText);
    for (const QVariant &v : std::as_const(m_stamps))
        m_st.bindValue(n++, v, SqlStatement::Form::RowText);
    m_st.bind(n, id);
    m_st.exec();
    m_st.reset();
    // Noted after the statement has run, so a row whose update threw is not reported by finish().
    // Writes that are not the user's leave the list empty.
    if (m_byUser)
        m_ids.append(id);
}
void RowUpdate::setImageFetchTimesHandler(std::function<void(const QStringList &, qint64)> handler)
{
    g_imageFetchMany = std::move(handler);
}

void RowUpdate::finish()
{
    // Since the list is cleared below, a second call without new rows does nothing.
    if (m_ids.isEmpty())
        return;
    if (g_imageFetchMany) {
        QStringList names;
        names.reserve(m_ids.size());
        const QString prefix = m_table + QLatin1Char('_');
        // An id of 0 or less names no picture, yet its row still counts as written and leads to
        // the sync request.
        for (qint64 id : std::as_const(m_ids))
            if (id > 0)
                names.append(prefix + QString::number(id));
        g_imageFetchMany(names, m_clock);
    }
    m_ids.clear();
    // No byUser test is needed here, because run() fills the list only for the user's writes.
    // Inside a unit of work the request waits for the outermost commit.
    requestSync();
}
