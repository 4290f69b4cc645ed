/*
 * Writes rows received by synchronisation into the local tables and marks the cached totals they
 * make stale. A table key is resolved to an installed executor or, failing that, to the built-in
 * one; the built-in ones mostly hand a SyncTable plan to a SyncApplier, which checks each row,
 * compares it with the stored one, writes it and flags the linked rows. Settings are identified by
 * a text key and so have a loop of their own. Consequences that must wait for the whole page are
 * gathered per thread: beginPage clears them, the year and setting executors record them,
 * takePageEffects hands them out and applyPageEffects carries them out.
 */
#include "sync/SyncHelper.h"

#include "core/G.h"
#include "core/Hook.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/RecordKind.h"
#include "db/TableRegistry.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcSync)

namespace {

// Guards the map of installed executors; syncHelperExecutors does no locking itself, so its
// callers hold this mutex while they touch the map.
QMutex g_syncHelperMutex;

// Holds replacements only: a key missing here means the built-in executor applies. The map is a
// function-local static, so it is built at first use, whatever the order of static initialisation.
QHash<QString, SyncHelper::Executor> &syncHelperExecutors()
{
    static QHash<QString, SyncHelper::Executor> map;
    return map;
}

// Defined at the end of the file, beside its table of built-in executors; an unknown key gives an
// empty executor.
SyncHelper::Executor syncHelperOwnExecutor(const QString &key);

// The value itself carries nothing; initialising it registers the hook, so a reset drops the
// installed executors and the built-in ones apply again.
const bool g_syncHelperResetEnrolled = [] {
    Hooks::onReset([] { SyncHelper::clearExecutors(); });
    return true;
}();

} // namespace

// Pairs a table key with the name of its executor, in a fixed sequence. setExecutor also uses it
// as the list of permitted keys, and the keys must match those in syncHelperOwnExecutor: one added
// only here would pass setExecutor's check but have no built-in executor.
const QList<SyncHelper::Entry> &SyncHelper::dispatchOrder()
{
    static const QList<Entry> order = {
        {QStringLiteral("person"), QStringLiteral("PersonTableExecute")},
        {QStringLiteral("person_group"), QStringLiteral("PersonGroupTableExecute")},
        {QStringLiteral("product"), QStringLiteral("ProductTableExecute")},
        {QStringLiteral("service"), QStringLiteral("ServiceTableExecute")},
        {QStringLiteral("invoice_cost"), QStringLiteral("InvoiceCostTableExecute")},
        {QStringLiteral("cost"), QStringLiteral("CostTableExecute")},
        {QStringLiteral("cost_group"), QStringLiteral("Cost_Group_TableExecute")},
        {QStringLiteral("cheque"), QStringLiteral("ChequeTableExecute")},
        {QStringLiteral("deposit"), QStringLiteral("DepositTableExecute")},
        {QStringLiteral("withdrawal"), QStringLiteral("WithdrawalTableExecute")},
        {QStringLiteral("sku"), QStringLiteral("SKU_TableExecute")},
        {QStringLiteral("sku_attribute"), QStringLiteral("SKU_ATTR_TableExecute")},
        {QStringLiteral("sku_value"), QStringLiteral("SKU_VAL_TableExecute")},
        {QStringLiteral("store"), QStringLiteral("Store_TableExecute")},
        {QStringLiteral("pay_recive"), QStringLiteral("PayReciveTableExecute")},
        {QStringLiteral("buy_sell"), QStringLiteral("BuySellTableExecute")},
        {QStringLiteral("product_category"), QStringLiteral("ProductCateguryTableExecute")},
        {QStringLiteral("pre_invoice"), QStringLiteral("PreInvoice_TableExecute")},
        {QStringLiteral("back_buy_sell"), QStringLiteral("BackBuySellTableExecute")},
        {QStringLiteral("fund_acc"), QStringLiteral("FundAccTableExecute")},
        {QStringLiteral("setting"), QStringLiteral("Settings_TableExecute")},
        {QStringLiteral("orderr"), QStringLiteral("Order_TableExecute")},
        {QStringLiteral("year"), QStringLiteral("Year_TableExecute")},
        {QStringLiteral("catalog"), QStringLiteral("Catalog_TableExecute")},
        {QStringLiteral("in_out"), QStringLiteral("INOUT_TableExecute")},
    };
    return order;
}

// An installed executor takes precedence over the built-in one. It is copied out under the lock,
// so the caller can run it unlocked, and it stays valid if another thread replaces or clears the
// entry meanwhile. A key known to neither map gives an empty executor, not an exception.
SyncHelper::Executor SyncHelper::executorFor(const QString &key)
{
    {
        QMutexLocker lock(&g_syncHelperMutex);
        if (Executor installed = syncHelperExecutors().value(key))
            return installed;
    }
    return syncHelperOwnExecutor(key);
}

// Installs a replacement for one table; passing an empty executor removes it and so restores the
// built-in one. The key is checked before anything is changed, and one outside dispatchOrder
// throws std::invalid_argument.
void SyncHelper::setExecutor(const QString &key, Executor executor)
{
    const auto &order = dispatchOrder();
    const bool known = std::any_of(order.begin(), order.end(), [&](const Entry &e) { return e.key == key; });
    if (!known)
        throw std::invalid_argument("not a synchronised table");
    QMutexLocker lock(&g_syncHelperMutex);
    if (executor)
        syncHelperExecutors().insert(key, std::move(executor));
    else
        syncHelperExecutors().remove(key);
}

void SyncHelper::clearExecutors()
{
    QMutexLocker lock(&g_syncHelperMutex);
    syncHelperExecutors().clear();
}

// Looks only at the names of the reply's top-level members and whether they are null, not at the
// rows inside. A reply with "person": null gives false, while "person": {} already gives true; a
// reply that is no object gives false.
bool SyncHelper::isNewDataRecive(const JsonValue &reply)
{
    if (reply.kind() != JsonValue::Object)
        return false;
    const QStringList tables = TableRegistry::synchronisedTables();
    for (const auto &m : reply.members())
        if (!m.second.isNull() && tables.contains(m.first))
            return true;
    return false;
}

// --- applying received rows ----------------------------------------------------------------

namespace {

// Each thread has its own copy, so beginPage, the executors and takePageEffects must run on the
// same thread for one page.
thread_local SyncHelper::PageEffects t_syncHelperEffects;

// A value's text as it is written: absent, null and the text "null" give the empty text;
// numbers as the server wrote them; nothing else is changed.
QString syncHelperValueText(const JsonValue *v)
{
    if (!v)
        return QString(QLatin1String(""));
    switch (v->kind()) {
    case JsonValue::String: {
        const QString s = v->toString();
        return s == QLatin1String("null") ? QString(QLatin1String("")) : s;
    }
    case JsonValue::Int:
        return v->numberText().isEmpty() ? QString::number(v->toInt()) : v->numberText();
    case JsonValue::Double:
        return v->numberText().isEmpty() ? JsonText::number(v->toDouble()) : v->numberText();
    case JsonValue::Bool:
        return v->toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case JsonValue::Array:
    case JsonValue::Object:
        // A nested value ends up in the column as its JSON text.
        return v->encode();
    case JsonValue::Null:
        break;
    }
    return QString(QLatin1String(""));
}

// An integer as stored or received: empty, or optional "-" and digits.
bool syncHelperIsIntegerText(const QString &t)
{
    if (t.isEmpty())
        return true;
    // Skipping the sign leaves "-" with no digits, which the next test rejects. "-12" passes,
    // while "+5" and "12.0" fail at the first character that is no digit.
    int i = t.startsWith(u'-') ? 1 : 0;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i)
        if (t.at(i) < u'0' || t.at(i) > u'9')
            return false;
    return true;
}

// A stale flag: the row of `table` with business id n recomputes its cached totals.
void syncHelperFlag(const QString &table, qint64 n)
{
    // Id 0 stands for no link, so callers can pass a link value on without testing it first.
    if (n == 0)
        return;
    // A table name cannot be a bound parameter, so it is joined into the statement; it comes from
    // a plan or a record kind, never from a received row.
    SqlStatement st = DB::db().prepare(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET must_update = 1 WHERE ")
                                       + table + QStringLiteral("_id = ?"));
    st.bind(1, n);
    st.exec();
}

// The tables whose rows carry cached totals that a recomputation step computes.
bool syncHelperHasRecomputation(const QString &table)
{
    // A negative place means the kind has no recomputation step. A kind may name another table to
    // carry its flag; then that table counts here, and not the kind's own.
    for (const auto &kind : RecordKinds::all()) {
        if (kind->recompute.place < 0)
            continue;
        const QString flagTable = kind->recompute.flagTable.isEmpty() ? kind->table : kind->recompute.flagTable;
        if (flagTable == table)
            return true;
    }
    return false;
}

// A link whose target's cached totals a written row changes: one column, or the larger of two
// (a document's parties: the person, the other being the shop, -1).
struct SyncLink
{
    // Each name must be among the copied columns of the plan's table, because the received value
    // is found by its place there.
    QStringList columns;
    QString target;
};

// States what differs from table to table; SyncApplier derives the rest, such as key, columns and
// lookup, from the table name. With no links and selfAlways false, a written row is flagged only
// if it is inserted and its table has a recomputation step.
struct SyncTable
{
    QString table;
    bool selfAlways = false; // the written row itself is flagged (not only when inserted)
    QList<SyncLink> links; // flagged for the stored value before an update and the received one
    bool deferLinks = false; // the links are flagged once per distinct id after the array
};

// Applies one received array to one table. The constructor works out everything that is the same
// for each row, so the row loop only looks up places. The collected ids are not cleared
// afterwards, hence one instance per array.
class SyncApplier
{
public:
    // The steps build on each other: places need the columns, and both the integer columns and the
    // lookup need the complete list of link columns. A table without update_time_milli or remove
    // is refused here, before a row is read, since applyRow decides by both.
    explicit SyncApplier(SyncTable plan) : m_plan(std::move(plan))
    {
        TableRegistry::require(m_plan.table);
        m_key = m_plan.table + QStringLiteral("_id");
        m_columns = SyncHelper::copiedColumns(m_plan.table);
        for (int i = 0; i < m_columns.size(); ++i)
            m_place.insert(m_columns.at(i), i);
        for (const SyncLink &l : m_plan.links)
            for (const QString &c : l.columns)
                if (!m_linkColumns.contains(c))
                    m_linkColumns << c;
        m_selfOnInsert = syncHelperHasRecomputation(m_plan.table);
        m_stampPlace = m_place.value(QStringLiteral("update_time_milli"), -1);
        m_removePlace = m_place.value(QStringLiteral("remove"), -1);
        if (m_stampPlace < 0 || m_removePlace < 0)
            throw std::runtime_error(
                QString(m_plan.table + QStringLiteral(": no stamp or removal column")).toStdString());
        for (const QString &c : m_columns)
            if (c == QLatin1String("remove") || c == QLatin1String("year") || m_linkColumns.contains(c))
                m_integerColumns.insert(m_place.value(c));
        // applyRow reads this result by position: 0 is the stamp, 1 the send flag, and the link
        // columns follow from 2 in the order of m_linkColumns. For pay_recive, payer_id,
        // receiver_id and buy_sell_id are at 2, 3 and 4.
        QString sql = QStringLiteral("SELECT update_time_milli, send_to_server");
        for (const QString &c : m_linkColumns)
            sql += u',' + c;
        m_lookup = sql + QStringLiteral(" FROM ") + m_plan.table + QStringLiteral(" WHERE ") + m_key
                   + QStringLiteral(" = ? LIMIT 1");
    }

    // Applies the map's "array" row by row.
    void apply(const JsonValue &map)
    {
        // A missing or null array simply means there are no rows; a value of another kind is an
        // error.
        const JsonValue *array = map.member(QLatin1String("array"));
        if (!array || array->isNull())
            return;
        if (array->kind() != JsonValue::Array)
            throw std::runtime_error(QString(m_plan.table + QStringLiteral(": the rows are no array")).toStdString());
        // No transaction is opened here. A throwing row ends the loop before flagCollected runs,
        // so undoing the rows written earlier is up to the caller.
        for (const JsonValue &row : array->items())
            applyRow(row);
        flagCollected();
    }

private:
    // Gathers, checks, looks up, decides, writes and then flags. A row that is no object throws
    // and ends the array, whereas an unusable id or integer only skips that row with a warning.
    // The checks come before the write, so a skipped row changes nothing.
    void applyRow(const JsonValue &row)
    {
        if (row.kind() != JsonValue::Object)
            throw std::runtime_error(QString(m_plan.table + QStringLiteral(": a row is no object")).toStdString());
        // The received values by copied column, and the few read for the decision (the first
        // member of a name counts).
        std::vector<const JsonValue *> byColumn(size_t(m_columns.size()), nullptr);
        const JsonValue *localId = nullptr;
        const JsonValue *insertTime = nullptr;
        for (const auto &m : row.members()) {
            if (m.first == QLatin1String("local_id")) {
                if (!localId)
                    localId = &m.second;
                continue;
            }
            if (m.first == QLatin1String("insert_time_milli")) {
                if (!insertTime)
                    insertTime = &m.second;
                continue;
            }
            // Members that are no copied column are ignored, so a received send_to_server or
            // must_update has no effect. The pointers refer into `row`, which outlives them.
            const auto it = m_place.constFind(m.first);
            if (it != m_place.constEnd() && !byColumn[size_t(*it)])
                byColumn[size_t(*it)] = &m.second;
        }

        // The first fiscal year's id is 0; any other row's id is a positive integer.
        const QString idText = syncHelperValueText(localId);
        // An unreadable id becomes -1 and is rejected with the negative ones. The empty text
        // passes the integer check, so it is tested on its own; this matters most for year, where
        // 0 is a valid id.
        const qint64 id = syncHelperIsIntegerText(idText) ? Test::tInt(idText) : -1;
        if (id < 0 || idText.isEmpty() || (id == 0 && m_plan.table != QLatin1String("year"))) {
            // Written under id 0 it would stand for every other such row.
            qCWarning(lcSync).noquote() << "recive:" << m_plan.table << "row without a usable local_id skipped";
            return;
        }

        QStringList texts;
        texts.reserve(m_columns.size());
        // A column the server left out becomes the empty text and is written as such: an update
        // replaces all copied columns, not only those present in the row.
        for (size_t i = 0; i < byColumn.size(); ++i)
            texts << syncHelperValueText(byColumn[i]);
        // The link texts are read as numbers later to choose the rows to flag, so text that is no
        // integer must stop the row here. `remove` is narrower and accepts only empty, "0" or "1".
        // The set has no fixed order, so with several bad columns the warning may name any one of
        // them.
        for (int i : m_integerColumns) {
            const QString &t = texts.at(i);
            const bool ok = m_columns.at(i) == QLatin1String("remove")
                                ? (t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("1"))
                                : syncHelperIsIntegerText(t);
            if (!ok) {
                qCWarning(lcSync).noquote()
                    << "recive:" << m_plan.table << id << "skipped: column" << m_columns.at(i) << "is no number";
                return;
            }
        }

        bool stored = false;
        bool unsent = false;
        qint64 storedStamp = 0;
        QStringList storedLinks;
        {
            // The stored links are read now because the update overwrites them, and the block ends
            // the lookup before the write begins.
            SqlStatement find = DB::db().prepare(m_lookup);
            find.bind(1, id);
            stored = find.step();
            if (stored) {
                storedStamp = Test::tInt(find.text(0));
                // Only an explicit 0 marks a change still to be sent; a NULL flag counts as sent.
                unsent = !find.isNull(1) && Test::tInt(find.text(1)) == 0;
                for (int i = 0; i < m_linkColumns.size(); ++i)
                    storedLinks << find.text(2 + i);
            }
            find.reset();
        }
        // Stamps are compared for equality, not for age: with 500 stored, a received 400 or 600 is
        // written and a received 500 is skipped. The removal of a stored row is an ordinary update
        // of its `remove` column; the row is not deleted here.
        if (stored) {
            // A change of this device that has not gone out yet wins until it is sent; equal
            // stamps mean the stored row already is this version.
            if (unsent || storedStamp == Test::tInt(texts.at(m_stampPlace)))
                return;
        } else if (Test::tInt(texts.at(m_removePlace)) == 1) {
            return; // the removal of a row this device never had
        }

        KeyValues values;
        values.reserve(m_columns.size() + 3);
        for (int i = 0; i < m_columns.size(); ++i)
            values.append(KeyValue(m_columns.at(i), texts.at(i)));
        if (stored) {
            DB::update(m_plan.table, values, {KeyValue(m_key, id)}, false);
        } else {
            // copiedColumns leaves out the key and the insertion time, so an insert adds them
            // here, while an update keeps the stored insertion time.
            values.append(KeyValue(m_key, id));
            values.append(KeyValue(QStringLiteral("insert_time_milli"), syncHelperValueText(insertTime)));
            DB::insert(m_plan.table, values, false, false);
        }
        written(id, stored, storedLinks, texts);
    }

    // Expects the texts in the order of m_linkColumns. The first value seeds the result instead of
    // 0, so a single -1 stays -1; for a payer 12 and a receiver -1 the result is 12.
    qint64 linkValue(const SyncLink &l, const QStringList &linkTexts) const
    {
        qint64 best = 0;
        bool first = true;
        for (const QString &c : l.columns) {
            const qint64 v = Test::tInt(linkTexts.at(m_linkColumns.indexOf(c)));
            best = first ? v : std::max(best, v);
            first = false;
        }
        return best;
    }

    // Flags what the write made stale. An updated row flags both its old and its new target: a
    // payment moved from person 5 to person 8 changes both balances. An inserted row has only the
    // new one.
    void written(qint64 id, bool wasStored, const QStringList &storedLinks, const QStringList &texts)
    {
        if (m_plan.selfAlways || (!wasStored && m_selfOnInsert))
            syncHelperFlag(m_plan.table, id);
        // Put in the order of m_linkColumns, the order storedLinks already has, so that linkValue
        // can read both lists alike.
        QStringList received;
        for (const QString &c : m_linkColumns)
            received << texts.at(m_place.value(c));
        for (const SyncLink &l : m_plan.links) {
            QList<qint64> ids;
            if (wasStored)
                ids << linkValue(l, storedLinks);
            ids << linkValue(l, received);
            for (qint64 n : ids) {
                if (m_plan.deferLinks)
                    collect(l.target, n);
                else
                    syncHelperFlag(l.target, n);
            }
        }
    }

    // Remembers an id for flagCollected instead of flagging it at once. The set in m_seen finds
    // repeats quickly, and the list keeps the order of first appearance; 0 is dropped, as in
    // syncHelperFlag.
    void collect(const QString &target, qint64 n)
    {
        if (n == 0)
            return;
        auto &seen = m_seen[target];
        if (seen.contains(n))
            return;
        seen.insert(n);
        m_collected[target].append(n);
    }

    // After the array: each distinct collected id once, the links' tables in their order. A
    // document whose lines changed changes its person's balance too.
    void flagCollected()
    {
        if (!m_plan.deferLinks)
            return;
        for (const SyncLink &l : m_plan.links) {
            const auto kind = RecordKinds::find(l.target);
            if (!kind || kind->partyColumns.size() != 2 || kind->partyTable.isEmpty())
                continue;
            SqlStatement st =
                DB::db().prepare(QStringLiteral("SELECT ") + kind->partyColumns.at(0) + u',' + kind->partyColumns.at(1)
                                 + QStringLiteral(" FROM ") + l.target + QStringLiteral(" WHERE ") + l.target
                                 + QStringLiteral("_id = ? LIMIT 1"));
            // value() returns a copy of the list, so collect may add to m_collected while this
            // loop runs.
            for (qint64 n : m_collected.value(l.target)) {
                st.bind(1, n);
                if (st.step())
                    collect(kind->partyTable, std::max(Test::tInt(st.text(0)), Test::tInt(st.text(1))));
                st.reset();
            }
        }
        for (const SyncLink &l : m_plan.links)
            for (qint64 n : m_collected.value(l.target))
                syncHelperFlag(l.target, n);
    }

    SyncTable m_plan;
    QString m_key;
    QStringList m_columns;
    // Column name to its index in m_columns; applyRow's byColumn and texts use the same index.
    QHash<QString, int> m_place;
    // Without repeats, even if two links share a column. Its order fixes the lookup's result
    // positions and both lists given to linkValue.
    QStringList m_linkColumns;
    // Places in m_columns, not names.
    QSet<int> m_integerColumns;
    bool m_selfOnInsert = false;
    int m_stampPlace = -1;
    int m_removePlace = -1;
    QString m_lookup;
    // Filled only when the plan defers its links: ids by target table.
    QHash<QString, QList<qint64>> m_collected;
    QHash<QString, QSet<qint64>> m_seen;
};

void syncHelperApply(SyncTable plan, const JsonValue &map) { SyncApplier(std::move(plan)).apply(map); }

void syncHelperPlain(const QString &table, const JsonValue &map)
{
    syncHelperApply(SyncTable{table, false, {}, false}, map);
}

// Takes the party columns from the record kind, so they are declared in one place. A table without
// them throws rather than being applied with no balance flagged.
QList<SyncLink> syncHelperPartyLink(const QString &table)
{
    const auto kind = RecordKinds::find(table);
    if (!kind || kind->partyColumns.isEmpty() || kind->partyTable.isEmpty())
        throw std::runtime_error(QString(table + QStringLiteral(": no parties declared")).toStdString());
    return {SyncLink{kind->partyColumns, kind->partyTable}};
}

const QString kSyncFund = QStringLiteral("fund_acc");
const QString kSyncPerson = QStringLiteral("person");

} // namespace

// Lists the columns a received row may overwrite, in the order the table declares them. Left out
// are the row's identity, the local send and stale flags, the insertion time, and what the record
// kind keeps or recomputes itself, so a received row cannot replace those. For setting, both
// setting_key and setting_id are excluded.
QStringList SyncHelper::copiedColumns(const QString &table)
{
    const auto t = TableRegistry::require(table);
    const auto kind = RecordKinds::find(table);
    const QString key =
        table == QLatin1String("setting") ? QStringLiteral("setting_key") : table + QStringLiteral("_id");
    static const QStringList common = {QStringLiteral("id"), QStringLiteral("send_to_server"),
                                       QStringLiteral("must_update"), QStringLiteral("insert_time_milli")};
    QStringList out;
    for (const Colume &c : t->columns) {
        if (common.contains(c.name) || c.name == key || c.name == table + QStringLiteral("_id"))
            continue;
        if (kind && (kind->syncKeeps.contains(c.name) || kind->recompute.columns.contains(c.name)))
            continue;
        out << c.name;
    }
    return out;
}

// Also discards what an earlier page on this thread recorded but nobody took, for instance after
// an exception.
void SyncHelper::beginPage() { t_syncHelperEffects = PageEffects{}; }

// Reads and clears in one step, so a second call returns the defaults.
SyncHelper::PageEffects SyncHelper::takePageEffects() { return std::exchange(t_syncHelperEffects, PageEffects{}); }

// Works from its argument and not from the thread's own record, so the effects must have been
// taken first.
void SyncHelper::applyPageEffects(const PageEffects &effects)
{
    if (effects.yearInserted) {
        // The user's choice is dropped and the newest live year becomes current (read at its
        // next use when the account closed meanwhile).
        G::year_dispose();
        // A DbError is only logged: the rows are already applied, and the currency step below must
        // still run.
        try {
            G::year();
        } catch (const DbError &e) {
            qCWarning(lcSync).noquote() << "the current year is read later:" << e.what();
        }
    }
    if (effects.currencyReceived)
        G::clearCurrency();
}

// Plain tables have no links, so writing them flags no other table; an inserted row is still
// flagged when its table has a recomputation step.
void SyncHelper::PersonTableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("person"), map); }
void SyncHelper::PersonGroupTableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("person_group"), map); }
void SyncHelper::ProductTableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("product"), map); }
void SyncHelper::ServiceTableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("service"), map); }
void SyncHelper::InvoiceCostTableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("invoice_cost"), map); }
void SyncHelper::CostTableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("cost"), map); }
void SyncHelper::Cost_Group_TableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("cost_group"), map); }
void SyncHelper::ChequeTableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("cheque"), map); }
void SyncHelper::SKU_TableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("sku"), map); }
void SyncHelper::SKU_ATTR_TableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("sku_attribute"), map); }
void SyncHelper::SKU_VAL_TableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("sku_value"), map); }
void SyncHelper::Store_TableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("store"), map); }
void SyncHelper::ProductCateguryTableExecute(const JsonValue &map)
{
    syncHelperPlain(QStringLiteral("product_category"), map);
}
void SyncHelper::PreInvoice_TableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("pre_invoice"), map); }
void SyncHelper::Order_TableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("orderr"), map); }
void SyncHelper::Catalog_TableExecute(const JsonValue &map) { syncHelperPlain(QStringLiteral("catalog"), map); }

void SyncHelper::FundAccTableExecute(const JsonValue &map)
{
    // Every written cash box or bank account, so the treasury's quick totals are read again.
    syncHelperApply(SyncTable{kSyncFund, true, {}, false}, map);
}

// A deposit moved from one fund to another flags both, the stored fund_acc_id and the received
// one.
void SyncHelper::DepositTableExecute(const JsonValue &map)
{
    syncHelperApply(
        SyncTable{QStringLiteral("deposit"), false, {SyncLink{{QStringLiteral("fund_acc_id")}, kSyncFund}}, false},
        map);
}

void SyncHelper::WithdrawalTableExecute(const JsonValue &map)
{
    syncHelperApply(
        SyncTable{QStringLiteral("withdrawal"), false, {SyncLink{{QStringLiteral("fund_acc_id")}, kSyncFund}}, false},
        map);
}

void SyncHelper::PayReciveTableExecute(const JsonValue &map)
{
    // The person's balance, and the paid sum of the invoice it pays.
    syncHelperApply(SyncTable{QStringLiteral("pay_recive"),
                              false,
                              {SyncLink{{QStringLiteral("payer_id"), QStringLiteral("receiver_id")}, kSyncPerson},
                               SyncLink{{QStringLiteral("buy_sell_id")}, QStringLiteral("buy_sell")}},
                              false},
                    map);
}

// Flags the document itself on updates too, not only on insertion, along with the person it
// belongs to.
void SyncHelper::BuySellTableExecute(const JsonValue &map)
{
    syncHelperApply(SyncTable{QStringLiteral("buy_sell"), true, syncHelperPartyLink(QStringLiteral("buy_sell")), false},
                    map);
}

void SyncHelper::BackBuySellTableExecute(const JsonValue &map)
{
    syncHelperApply(
        SyncTable{QStringLiteral("back_buy_sell"), false, syncHelperPartyLink(QStringLiteral("back_buy_sell")), false},
        map);
}

// Many lines can name the same product or document, so the links are deferred: ten lines of one
// document lead to a single flagging of it, not ten.
void SyncHelper::INOUT_TableExecute(const JsonValue &map)
{
    syncHelperApply(SyncTable{QStringLiteral("in_out"),
                              false,
                              {SyncLink{{QStringLiteral("product_id")}, QStringLiteral("product")},
                               SyncLink{{QStringLiteral("person_id")}, kSyncPerson},
                               SyncLink{{QStringLiteral("buy_sell_id")}, QStringLiteral("buy_sell")},
                               SyncLink{{QStringLiteral("back_buy_sell_id")}, QStringLiteral("back_buy_sell")}},
                              true},
                    map);
}

// Detects an insertion by counting rows before and after: 3 then 4 sets the effect, while an
// update leaves 3 and 3. The effect is only ever set here, so a later call for the same page
// cannot undo it.
void SyncHelper::Year_TableExecute(const JsonValue &map)
{
    const auto before = [] {
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT COUNT(*) FROM year"));
        st.step();
        return st.int64(0);
    };
    const qint64 had = before();
    syncHelperPlain(QStringLiteral("year"), map);
    // A fiscal year new to this device: once the page is in, the newest live year is current.
    if (before() > had)
        t_syncHelperEffects.yearInserted = true;
}

// Settings are matched by setting_key, not by local_id, which is why SyncApplier does not serve
// them. Stamps are not compared: a received setting replaces the stored one unless that is still
// unsent.
void SyncHelper::Settings_TableExecute(const JsonValue &map)
{
    const JsonValue *array = map.member(QLatin1String("array"));
    if (!array || array->isNull())
        return;
    if (array->kind() != JsonValue::Array)
        throw std::runtime_error("setting: the rows are no array");
    const QString table = QStringLiteral("setting");
    const QString keyColumn = QStringLiteral("setting_key");
    const QStringList columns = copiedColumns(table);
    for (const JsonValue &row : array->items()) {
        if (row.kind() != JsonValue::Object)
            throw std::runtime_error("setting: a row is no object");
        // The key as it came, never read as a number.
        const QString key = syncHelperValueText(row.member(keyColumn));
        // Recorded before the checks below, so a currency row that is then skipped still counts as
        // received.
        if (key == QLatin1String("currency"))
            t_syncHelperEffects.currencyReceived = true;
        if (key.isEmpty()) {
            qCWarning(lcSync) << "recive: a setting without a key skipped";
            continue;
        }
        const QString remove = syncHelperValueText(row.member(QLatin1String("remove")));
        if (!remove.isEmpty() && remove != QLatin1String("0") && remove != QLatin1String("1")) {
            qCWarning(lcSync) << "recive: a setting with a removal flag that is no number skipped";
            continue;
        }
        int stored = 0;
        bool unsent = false;
        {
            SqlStatement find =
                DB::db().prepare(QStringLiteral("SELECT send_to_server FROM setting WHERE setting_key = ?"));
            find.bind(1, key);
            // Reads all rows with this key, as nothing here assumes there is just one; a single
            // unsent copy is enough to protect the key.
            while (find.step()) {
                ++stored;
                unsent = unsent || (!find.isNull(0) && Test::tInt(find.text(0)) == 0);
            }
            find.reset();
        }
        // A setting changed here and not sent yet wins until it is sent.
        if (unsent)
            continue;
        if (stored == 0 && Test::tInt(remove) == 1)
            continue;
        KeyValues values;
        for (const QString &c : columns)
            values.append(KeyValue(c, syncHelperValueText(row.member(c))));
        // The update selects by key, so it reaches every stored row with that key.
        if (stored > 0) {
            DB::update(table, values, {KeyValue(keyColumn, key)}, false);
        } else {
            values.append(KeyValue(keyColumn, key));
            values.append(KeyValue(QStringLiteral("insert_time_milli"),
                                   syncHelperValueText(row.member(QLatin1String("insert_time_milli")))));
            // The row is identified by its key, so the received id is not used and a new setting
            // gets an id generated on this device.
            values.append(KeyValue(QStringLiteral("setting_id"), DB::generateRandomNumber(table)));
            DB::insert(table, values, false, false);
        }
    }
}

namespace {

// The map is not changed once built, so it is read without the mutex. A new table needs an entry
// both here and in dispatchOrder.
SyncHelper::Executor syncHelperOwnExecutor(const QString &key)
{
    static const QHash<QString, SyncHelper::Executor> own = {
        {QStringLiteral("person"), &SyncHelper::PersonTableExecute},
        {QStringLiteral("person_group"), &SyncHelper::PersonGroupTableExecute},
        {QStringLiteral("product"), &SyncHelper::ProductTableExecute},
        {QStringLiteral("service"), &SyncHelper::ServiceTableExecute},
        {QStringLiteral("invoice_cost"), &SyncHelper::InvoiceCostTableExecute},
        {QStringLiteral("cost"), &SyncHelper::CostTableExecute},
        {QStringLiteral("cost_group"), &SyncHelper::Cost_Group_TableExecute},
        {QStringLiteral("cheque"), &SyncHelper::ChequeTableExecute},
        {QStringLiteral("deposit"), &SyncHelper::DepositTableExecute},
        {QStringLiteral("withdrawal"), &SyncHelper::WithdrawalTableExecute},
        {QStringLiteral("sku"), &SyncHelper::SKU_TableExecute},
        {QStringLiteral("sku_attribute"), &SyncHelper::SKU_ATTR_TableExecute},
        {QStringLiteral("sku_value"), &SyncHelper::SKU_VAL_TableExecute},
        {QStringLiteral("store"), &SyncHelper::Store_TableExecute},
        {QStringLiteral("pay_recive"), &SyncHelper::PayReciveTableExecute},
        {QStringLiteral("buy_sell"), &SyncHelper::BuySellTableExecute},
        {QStringLiteral("product_category"), &SyncHelper::ProductCateguryTableExecute},
        {QStringLiteral("pre_invoice"), &SyncHelper::PreInvoice_TableExecute},
        {QStringLiteral("back_buy_sell"), &SyncHelper::BackBuySellTableExecute},
        {QStringLiteral("fund_acc"), &SyncHelper::FundAccTableExecute},
        {QStringLiteral("setting"), &SyncHelper::Settings_TableExecute},
        {QStringLiteral("orderr"), &SyncHelper::Order_TableExecute},
        {QStringLiteral("year"), &SyncHelper::Year_TableExecute},
        {QStringLiteral("catalog"), &SyncHelper::Catalog_TableExecute},
        {QStringLiteral("in_out"), &SyncHelper::INOUT_TableExecute},
    };
    return own.value(key);
}

} // namespace
