/*
 * Stores the rows that clients send as texts under shop, table and key, and hands them back in
 * pages in the order they were written. Batches and database seeds both go through write, which
 * gives a row the next sequence number and the current clock text; page selects by these two
 * marks. A run of pages begins with part 0, and the client returns its sync_start and the cursors
 * with each later part. The table list from DBHelper decides what is accepted, paged, seeded and
 * dumped.
 */
#include "StandInSync.h"

#include "db/DbError.h"
#include "db/Sqlite.h"
#include "schema/DBHelper.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace {
// Columns that write drops, so no page carries them. dumpToDatabase fills send_to_server itself
// and leaves the others out of its INSERT.
const QSet<QString> kNotSent = {QStringLiteral("must_update"), QStringLiteral("send_to_server"), QStringLiteral("id"),
                                QStringLiteral("view")};

// Seventeen digits keep a double exact and large whole numbers written out: 1700000000000 stays as
// it is instead of becoming "1.7e+12". Null, arrays and objects give an empty text, so the store
// cannot tell null from "".
QString textOfValue(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

struct Column
{
    QString name;
    // Decides whether an empty text is written back as NULL.
    bool numeric = false;
};

// Goes by the declared type: BIGINT and REAL count as numeric, TEXT does not. A table that the
// file lacks gives an empty list, not an error.
QList<Column> columnsOf(SqlConnection &c, const QString &table)
{
    QList<Column> out;
    SqlStatement st = c.prepareOnce(QStringLiteral("PRAGMA table_info(") + table + QStringLiteral(")"));
    while (st.step()) {
        const QString type = st.text(2).toUpper();
        out.append({st.text(1), type.contains(QLatin1String("INT")) || type.contains(QLatin1String("REAL"))});
    }
    return out;
}
} // namespace

QStringList StandInSyncStore::tables()
{
    static const QStringList names = DBHelper::tabels();
    return names;
}

// A setting is stored by its name, so a second row with the same setting_key replaces the first
// even when its setting_id differs. The other tables use their id column.
QString StandInSyncStore::keyColumn(const QString &table)
{
    return table == QLatin1String("setting") ? QStringLiteral("setting_key") : idColumn(table);
}

// "2024-01-01 23:59:50" moved by 20 seconds becomes "2024-01-02 00:00:10". The clock must hold
// exactly this format; another text cannot be parsed and leaves the clock empty.
void StandInSyncStore::advance(int seconds)
{
    const QDateTime t = QDateTime::fromString(m_clock, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_clock = t.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString StandInSyncStore::keyOf(const QString &table, const QJsonObject &row) const
{
    return textOfValue(row.value(keyColumn(table)));
}

// Replaces the stored row whole: a column missing from the new row is gone, not kept from the old
// one. The new sequence number makes the row appear again in pages. "table" and "img" belong to
// the message, not to the row.
void StandInSyncStore::write(const QString &shop, const QString &table, const QJsonObject &row)
{
    Row r;
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key() != QLatin1String("table") && it.key() != QLatin1String("img") && !kNotSent.contains(it.key()))
            r.values.insert(it.key(), textOfValue(it.value()));
    r.seq = ++m_seq;
    r.time = m_clock;
    m_shops[shop][table].insert(keyOf(table, r.values), r);
}

const StandInSyncStore::Row *StandInSyncStore::find(const QString &shop, const QString &table,
                                                    const QString &businessId) const
{
    const auto s = m_shops.constFind(shop);
    if (s == m_shops.constEnd())
        return nullptr;
    const auto t = s->constFind(table);
    if (t == s->constEnd())
        return nullptr;
    // Compares the id column instead of looking up the map key, because settings are keyed by
    // setting_key. The pointer leads into the store, so use it before the next write or removal.
    for (const Row &r : *t)
        if (textOfValue(r.values.value(idColumn(table))) == businessId)
            return &r;
    return nullptr;
}

QList<StandInSyncStore::Row> StandInSyncStore::rows(const QString &shop, const QString &table) const
{
    // Copies, ordered by key as text, so "10" comes before "9".
    return m_shops.value(shop).value(table).values();
}

QJsonArray StandInSyncStore::applyBatch(const QString &shop, const QJsonArray &data,
                                        const std::function<void(const QString &, const QByteArray &)> &picture)
{
    QJsonArray answer;
    // Leaves before the table check, the refusals and the record of received rows, so none of them
    // applies while counting.
    if (m_countingOnly) {
        for (const QJsonValue &v : data) {
            const QJsonObject o = v.toObject();
            const QString table = o.value(QStringLiteral("table")).toString();
            answer.append(QJsonObject{{QStringLiteral("table"), table},
                                      {QStringLiteral("local_id"), o.value(idColumn(table))},
                                      {QStringLiteral("result"), 1}});
            ++m_counted;
        }
        return answer;
    }
    const QStringList known = tables();
    for (const QJsonValue &v : data) {
        const QJsonObject o = v.toObject();
        const QString table = textOfValue(o.value(QStringLiteral("table")));
        // A row of an unknown table gets no answer at all and is not recorded as received.
        if (!known.contains(table))
            continue;
        const QString id = textOfValue(o.value(idColumn(table)));
        m_received << table + u':' + id;
        m_receivedRows << o;
        // The stored flag is true for a row to be left out of the answer and false for one
        // answered with 0. The row is already in the received list but is not stored.
        if (auto refused = m_refused.constFind(table + u':' + id); refused != m_refused.constEnd()) {
            if (!*refused)
                answer.append(QJsonObject{
                    {QStringLiteral("table"), table}, {QStringLiteral("local_id"), id}, {QStringLiteral("result"), 0}});
            continue;
        }
        // The short form asks whether the server holds a row. The table is known here, so the
        // fourth member can only be "table"; one more column makes it a full row to store.
        const bool verify = o.size() == 4 && o.contains(idColumn(table)) && o.contains(QStringLiteral("remove"))
                            && o.contains(QStringLiteral("update_time_milli"));
        int result = 1;
        if (verify) {
            const Row *stored = find(shop, table, id);
            // Both sides are compared as text, so 1 and "1" are equal. A 0 means the row is absent
            // or differs, and nothing is written.
            result = stored
                             && textOfValue(stored->values.value(QStringLiteral("remove")))
                                    == textOfValue(o.value(QStringLiteral("remove")))
                             && textOfValue(stored->values.value(QStringLiteral("update_time_milli")))
                                    == textOfValue(o.value(QStringLiteral("update_time_milli")))
                         ? 1
                         : 0;
        } else {
            // The last write wins: update times are not compared, and a full row is answered 1.
            write(shop, table, o);
            const QString img = o.value(QStringLiteral("img")).toString();
            if (!img.isEmpty() && picture)
                picture(table + u'_' + id, QByteArray::fromBase64(img.toLatin1()));
        }
        answer.append(QJsonObject{
            {QStringLiteral("table"), table}, {QStringLiteral("local_id"), id}, {QStringLiteral("result"), result}});
    }
    return answer;
}

QJsonObject StandInSyncStore::page(const QString &shop, const QString &userName, const QString &lastSyncDate, int part,
                                   const QJsonObject &cursors, const QString &syncStart)
{
    QString start = syncStart;
    // The upper bound of the run. A row written again between two pages gets a higher number and
    // is left for a later run.
    qint64 limit = m_seq;
    if (part == 0) {
        start = m_clock;
        m_runSeq.insert(shop + u'|' + start, m_seq);
    } else if (auto it = m_runSeq.constFind(shop + u'|' + syncStart); it != m_runSeq.constEnd()) {
        // The later pages of a run keep to what was stored when it began.
        limit = *it;
    }
    struct Pick
    {
        qint64 seq;
        QString table;
        const Row *row;
    };
    QList<Pick> picks;
    const auto &store = m_shops[shop];
    for (const QString &table : tables()) {
        // The cursor may come as a number or as text; a table without one starts at 0.
        const qint64 cursor = qint64(cursors.value(table).toVariant().toLongLong());
        const auto t = store.constFind(table);
        if (t == store.constEnd())
            continue;
        // With cursor 3 and limit 7 the numbers 4 to 7 qualify. The dates are compared as text,
        // and a row written in the very second of lastSyncDate is included.
        for (const Row &r : *t)
            if (r.seq > cursor && r.seq <= limit && r.time >= lastSyncDate)
                picks.append({r.seq, table, &r});
    }
    // One order over all tables lets a page cut anywhere, with each table's last number sent still
    // a correct cursor.
    std::sort(picks.begin(), picks.end(), [](const Pick &a, const Pick &b) { return a.seq < b.seq; });
    // Taken before the cut. With a page size of 1000, 2500 rows give pages of 1000, 1000 and 500,
    // and exactly 2000 rows end after the second page.
    const bool more = picks.size() > m_pageSize;
    if (more)
        picks.resize(m_pageSize);

    QJsonObject out;
    QHash<QString, QJsonArray> arrays;
    QJsonObject next;
    for (const Pick &p : picks) {
        QJsonObject row = p.row->values;
        row.insert(QStringLiteral("local_id"), textOfValue(row.value(idColumn(p.table))));
        arrays[p.table].append(row);
        // Picks are ascending, so the last insert leaves the highest number per table. A table
        // without rows on this page is missing here; the client must keep its earlier cursor or
        // receive those rows again.
        next.insert(p.table, p.seq);
    }
    for (auto it = arrays.constBegin(); it != arrays.constEnd(); ++it)
        out.insert(it.key(), it.value());
    out.insert(QStringLiteral("next_cursor"), next);
    out.insert(QStringLiteral("may_be_more_data"), more ? 1 : 0);
    out.insert(QStringLiteral("username"), userName);
    out.insert(QStringLiteral("current_date"), m_clock);
    if (part == 0)
        out.insert(QStringLiteral("sync_start"), start);
    return out;
}

// Reading by id gives the rows of a table sequence numbers in that order. After a failure the rows
// already read stay in the store.
bool StandInSyncStore::seedFromDatabase(const QString &shop, const QString &path, QString *error)
{
    try {
        SqlConnection c(path, SqlConnection::Access::ReadOnly);
        const QStringList present =
            c.queryColumn(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        for (const QString &table : tables()) {
            if (!present.contains(table))
                continue;
            SqlStatement st = c.prepareOnce(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id"));
            while (st.step()) {
                QJsonObject row;
                for (int i = 0; i < st.columnCount(); ++i)
                    row.insert(st.columnName(i), st.text(i));
                write(shop, table, row);
            }
        }
    } catch (const DbError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool StandInSyncStore::dumpToDatabase(const QString &shop, const QString &path, QString *error) const
{
    try {
        SqlConnection c(path);
        // One transaction covers emptying and refilling, so readers of the file see the old rows
        // or the new ones, not a half-filled state.
        c.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const QString &table : tables()) {
            const QList<Column> columns = columnsOf(c, table);
            if (columns.isEmpty())
                continue;
            c.exec(QStringLiteral("DELETE FROM ") + table);
            for (const Row &r : m_shops.value(shop).value(table)) {
                QStringList names;
                QList<QPair<QString, bool>> values; // text, numeric column
                for (const Column &col : columns) {
                    // write dropped this column, so it is set to 1 for each row here.
                    if (col.name == QLatin1String("send_to_server")) {
                        names << col.name;
                        values.append({QStringLiteral("1"), true});
                    } else if (r.values.contains(col.name)) {
                        names << col.name;
                        values.append({r.values.value(col.name).toString(), col.numeric});
                    }
                }
                // Built for each row, since rows may hold different columns; those not held get
                // the database's defaults.
                QStringList marks(names.size(), QStringLiteral("?"));
                SqlStatement st =
                    c.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u',')
                              + QStringLiteral(") VALUES (") + marks.join(u',') + QStringLiteral(")"));
                for (int i = 0; i < values.size(); ++i) {
                    // SQLite would keep an empty text as text even in a numeric column, so NULL
                    // goes in instead. A text such as "12" is converted by the column itself.
                    if (values[i].first.isEmpty() && values[i].second)
                        st.bindNull(i + 1);
                    else
                        st.bind(i + 1, values[i].first);
                }
                st.exec();
            }
        }
        c.exec(QStringLiteral("COMMIT"));
    } catch (const DbError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}
