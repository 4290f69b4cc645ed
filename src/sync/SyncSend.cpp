#include "sync/SyncSend.h"

#include "core/JsonText.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/JsonDetails.h"
#include "db/TableRegistry.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSync)

namespace Sync {

namespace {

const QString kSendPath = QStringLiteral("/app/zolvani/sync/add_to_server.php");
const QString kSendAction = QStringLiteral("add_date_to_server");
constexpr int kBatchWeight = 200;
constexpr int kPictureWeight = 25;

// The columns a row never sends: local bookkeeping of this device.
bool isLocalColumn(const QString &name)
{
    return name == QLatin1String("must_update") || name == QLatin1String("send_to_server")
           || name == QLatin1String("id") || name == QLatin1String("view");
}

QString sendText(const SqlStatement &st, int column)
{
    if (st.isNull(column))
        return QString();
    QString t = st.text(column);
    // Sent as stored: only the text "null" stands for no value.
    if (t == QLatin1String("null"))
        return QString();
    return t;
}

// The text form of an answer's value: texts as they are, numbers as written.
QString answerText(const JsonValue &v)
{
    return JsonDetails::scalarText(v, JsonText::boolean(true), JsonText::boolean(false)).value_or(QString());
}

struct TableQuery
{
    QString sql;
    QList<int> sent; // positions of the columns that go out, in the table's order
    int idColumn = -1;
    int sendColumn = -1;
    int removeColumn = -1;
    int timeColumn = -1;
};

TableQuery queryOf(const TableRegistry::Table &t)
{
    TableQuery q;
    QStringList names;
    for (int i = 0; i < t.columns.size(); ++i) {
        const QString &name = t.columns[i].name;
        names << name;
        if (name == t.name + QStringLiteral("_id"))
            q.idColumn = i;
        else if (name == QLatin1String("send_to_server"))
            q.sendColumn = i;
        else if (name == QLatin1String("remove"))
            q.removeColumn = i;
        else if (name == QLatin1String("update_time_milli"))
            q.timeColumn = i;
        if (!isLocalColumn(name))
            q.sent << i;
    }
    if (q.idColumn < 0 || q.sendColumn < 0 || q.removeColumn < 0 || q.timeColumn < 0)
        throw DbError(DbError::UnknownName, QStringLiteral("not a synchronised table"), t.name);
    // The same condition as the partial index of the rows not in step, so that it is read.
    q.sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + t.name
            + QStringLiteral(" WHERE send_to_server <> 1 LIMIT ?");
    return q;
}

// The query of a table, built once for each form of it the registry holds: a table registered
// again (more columns) is a new form and gets its own.
const TableQuery &syncSendQueryFor(const std::shared_ptr<const TableRegistry::Table> &t)
{
    struct Kept
    {
        std::shared_ptr<const TableRegistry::Table> table;
        TableQuery query;
    };
    thread_local QHash<QString, Kept> kept;
    auto it = kept.find(t->name);
    if (it == kept.end() || it->table != t)
        it = kept.insert(t->name, Kept{t, queryOf(*t)});
    return it->query;
}

} // namespace

Batch unsendRows(const QSet<QString> &setAside, const QString &imgDir)
{
    Batch batch;
    SqlConnection &c = DB::db();
    for (const QString &table : TableRegistry::synchronisedTables()) {
        const auto t = TableRegistry::require(table);
        const TableQuery &q = syncSendQueryFor(t);
        int asideHere = 0;
        if (!setAside.isEmpty()) {
            const QString prefix = table + u':';
            for (const QString &k : setAside)
                asideHere += k.startsWith(prefix) ? 1 : 0;
        }
        SqlStatement st = c.prepare(q.sql);
        st.bind(1, qint64(RunState::unsendRowsLimit + asideHere));
        int taken = 0;
        while (taken < RunState::unsendRowsLimit && st.step()) {
            const QString id = st.text(q.idColumn);
            const QString key = table + u':' + id;
            if (asideHere > 0 && setAside.contains(key))
                continue;
            ++taken;
            const QString send = st.text(q.sendColumn);
            const QString remove = st.text(q.removeColumn);
            const QString time = st.text(q.timeColumn);
            KeyValues row;
            row.reserve(q.sent.size() + 2);
            row.append(KeyValue(QStringLiteral("table"), table));
            if (send == QLatin1String("-1")) {
                // The server only checks that it holds this version.
                row.append(KeyValue(t->columns[q.idColumn].name, id));
                row.append(KeyValue(QStringLiteral("remove"), remove));
                row.append(KeyValue(QStringLiteral("update_time_milli"), time));
                batch.signature += table + u':' + id + QStringLiteral(":-1:") + remove + u':' + time + u';';
            } else {
                for (int col : q.sent)
                    row.append(KeyValue(t->columns[col].name, sendText(st, col)));
                if (remove == QLatin1String("0") && !imgDir.isEmpty()) {
                    QFile picture(imgDir + table + u'_' + id + QStringLiteral(".jpg"));
                    if (picture.exists() && picture.open(QIODevice::ReadOnly)) {
                        row.append(KeyValue(QStringLiteral("img"), QString::fromLatin1(picture.readAll().toBase64())));
                        ++batch.pictures;
                    }
                }
                batch.signature += table + u':' + id + u':' + send + u':' + remove + u':' + time + u';';
            }
            batch.rows.append(std::move(row));
            batch.keys.insert(key,
                              SentRow{table, st.value(q.idColumn), st.value(q.removeColumn), st.value(q.timeColumn)});
            if (batch.pictures * kPictureWeight + batch.rows.size() >= kBatchWeight)
                return batch;
        }
    }
    return batch;
}

QByteArray mapToJson(const QList<KeyValues> &rows)
{
    QString out;
    out.reserve(rows.size() * 512);
    out += u'[';
    bool firstRow = true;
    for (const KeyValues &row : rows) {
        if (!firstRow)
            out += u',';
        firstRow = false;
        out += u'{';
        bool first = true;
        for (const KeyValue &kv : row) {
            if (!first)
                out += u',';
            first = false;
            out += JsonText::quote(kv.name);
            out += u':';
            out += JsonText::quote(kv.isAbsent() ? QString() : kv.text());
        }
        out += u'}';
    }
    out += u']';
    return out.toUtf8();
}

bool applyAnswer(const QByteArray &body, const Batch &batch, AnswerMarks &marks)
{
    JsonValue answer;
    if (!parseJson(QString::fromUtf8(body), answer) || answer.kind() != JsonValue::Array)
        return false;
    Transaction unit;
    for (const JsonValue &o : answer.items()) {
        if (o.kind() != JsonValue::Object) {
            ++marks.ignored;
            continue;
        }
        const JsonValue *table = o.member(QLatin1String("table"));
        const JsonValue *id = o.member(QLatin1String("local_id"));
        const JsonValue *result = o.member(QLatin1String("result"));
        const QString key = (table ? answerText(*table) : QString()) + u':' + (id ? answerText(*id) : QString());
        const auto it = batch.keys.constFind(key);
        if (it == batch.keys.constEnd()) {
            ++marks.ignored;
            qCInfo(lcSync) << "an answer for a row the batch did not hold";
            continue;
        }
        const qint64 r = Test::tInt(result ? answerText(*result) : QStringLiteral("0"));
        if (r != 0 && r != 1)
            continue;
        if (r == 1)
            marks.confirmed << key;
        // Only the version that went out is marked: a row changed since stays to be sent. The
        // "+" keeps the planner on the id's index (an index of `remove` would read half the
        // table); the values compare as stored, since they are bound as they were read.
        const SentRow &row = *it;
        SqlStatement st =
            DB::db().prepare(QStringLiteral("UPDATE ") + row.table + QStringLiteral(" SET send_to_server = ? WHERE ")
                             + row.table + QStringLiteral("_id = ? AND +remove IS ? AND +update_time_milli IS ?"));
        st.bind(1, r);
        st.bindValue(2, row.id, SqlStatement::Form::Sql);
        st.bindValue(3, row.remove, SqlStatement::Form::Sql);
        st.bindValue(4, row.updateTimeMilli, SqlStatement::Form::Sql);
        st.exec();
    }
    unit.commit();
    return true;
}

namespace {

// One send half: its batches one after another, each answered before the next is built.
class Sender : public StageRunner, public std::enable_shared_from_this<Sender>
{
public:
    Sender(std::shared_ptr<RunWork> work, std::function<void(StageResult)> done)
        : StageRunner(std::move(work), std::move(done))
    { }

    void next()
    {
        Batch batch;
        try {
            batch = unsendRows(m_setAside, m_work->account().imgDir);
        } catch (const std::exception &e) {
            qCWarning(lcSync).noquote() << "Sync fatal error:" << e.what();
            finish(StageResult::failed(Failure::other(QString::fromUtf8(e.what()))));
            return;
        }
        if (batch.rows.isEmpty()) {
            StageResult r = StageResult::done();
            // Rows the server would not take were set aside: receiving went on, the run fails.
            if (!m_setAside.isEmpty())
                r.afterReceive = Failure::sendNoProgress();
            finish(r);
            return;
        }
        if (m_lastSignature && *m_lastSignature == batch.signature) {
            // The server made no progress on these rows: they wait for a later run, the others
            // go on, and the run still receives.
            for (auto it = batch.keys.constBegin(); it != batch.keys.constEnd(); ++it)
                m_setAside.insert(it.key());
            qCWarning(lcSync) << "a batch made no progress; its" << batch.keys.size() << "rows wait";
            next();
            return;
        }
        m_lastSignature = batch.signature;
        m_batch = std::move(batch);
        const QSet<QString> keys(m_batch.keys.keyBegin(), m_batch.keys.keyEnd());
        m_work->update([rows = m_batch.rows, keys, sig = m_batch.signature](RunState &s) {
            s.rowsForSend = rows;
            s._currentBatchRowKeys = keys;
            s.lastBatchSignature = sig;
        });
        send(QString::fromUtf8(mapToJson(m_batch.rows)));
    }

private:
    void send(const QString &json)
    {
        m_work->status(QStringLiteral("ارسال اطلاعات..."));
        RequestFields extra;
        extra.insert(QStringLiteral("data"), json);
        auto self = shared_from_this();
        m_work->post(kSendPath, kSendAction, extra, [self](const HttpReply &reply) { self->answered(reply); });
    }

    void answered(const HttpReply &reply)
    {
        if (reply.failure != HttpReply::Failure::None || reply.statusCode != 200) {
            finish(StageResult::failed(Failure::fromReply(reply)));
            return;
        }
        AnswerMarks marks;
        try {
            if (!applyAnswer(reply.body, m_batch, marks)) {
                finish(StageResult::failed(Failure::jsonDecode()));
                return;
            }
        } catch (const std::exception &e) {
            // The unit was rolled back: these rows go out again, which the server takes again.
            qCWarning(lcSync).noquote() << "Sync fatal error:" << e.what();
            finish(StageResult::failed(Failure::other(QString::fromUtf8(e.what()))));
            return;
        }
        QStringList fresh;
        for (const QString &key : marks.confirmed) {
            if (m_counted.contains(key))
                continue;
            m_counted.insert(key);
            if (m_sent < m_work->unsendCount()) {
                ++m_sent;
                fresh << key;
            }
        }
        const qint64 sent = m_sent;
        m_work->update([fresh, sent](RunState &s) {
            for (const QString &k : fresh)
                s._countedSentRowKeys.insert(k);
            s.sentCount = sent;
        });
        next();
    }

    Batch m_batch;
    std::optional<QString> m_lastSignature;
    QSet<QString> m_setAside;
    QSet<QString> m_counted;
    qint64 m_sent = 0;
};

} // namespace

void sendChanges(std::shared_ptr<RunWork> work, std::function<void(StageResult)> done)
{
    std::make_shared<Sender>(std::move(work), std::move(done))->next();
}

} // namespace Sync
