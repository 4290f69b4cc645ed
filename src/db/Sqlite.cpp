/*
 * Wraps SQLite's C interface: a connection hands out statements, which bind, step and read
 * columns, and an error while preparing, binding or stepping is thrown as DbError with the SQL
 * text. Connection and statements share one SqlConnectionState, holding the open handle and the
 * idle statements by SQL text. prepare() takes a statement out of that cache and its destructor
 * puts it back through giveBack(); those of prepareOnce() are finalised instead. The handle
 * becomes null on close, which tells statements still held by callers to finalise themselves.
 */
#include "Sqlite.h"

#include "core/WellFormedText.h"
#include "db/KeyValue.h"

#include <sqlite3.h>

struct SqlConnectionState
{
    sqlite3 *db = nullptr;
    QHash<QString, std::vector<sqlite3_stmt *>> cache;

    // Takes ownership of stmt. With the connection closed it is finalised, since nobody would
    // empty the cache again. Otherwise it is reset, which ends its read and any lock that goes
    // with it, and its bindings are cleared so no value reaches the next user. Up to 4 idle
    // statements are kept per SQL text; a fifth is finalised.
    void giveBack(const QString &sql, sqlite3_stmt *stmt)
    {
        if (!db) {
            sqlite3_finalize(stmt);
            return;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        auto &free = cache[sql];
        if (free.size() < 4)
            free.push_back(stmt);
        else
            sqlite3_finalize(stmt);
    }
};

namespace {
QString errorText(sqlite3 *db, int rc)
{
    // The connection's message describes its latest error, so it is used only when that is the
    // error asked about; otherwise SQLite's general text for the code is given.
    if (db && sqlite3_extended_errcode(db) == rc)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}
} // namespace

// --- SqlStatement ------------------------------------------------------------------------

SqlStatement::SqlStatement(std::shared_ptr<SqlConnectionState> owner, sqlite3_stmt *stmt, QString sql, bool cached)
    : m_owner(std::move(owner)), m_stmt(stmt), m_sql(std::move(sql)), m_cached(cached)
{ }

SqlStatement::~SqlStatement() { release(); }

SqlStatement::SqlStatement(SqlStatement &&other) noexcept
    : m_owner(std::move(other.m_owner)), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql)), m_cached(other.m_cached)
{
    // The moved-from statement must forget the pointer, or both destructors would release it.
    other.m_stmt = nullptr;
}

SqlStatement &SqlStatement::operator=(SqlStatement &&other) noexcept
{
    if (this != &other) {
        release();
        m_owner = std::move(other.m_owner);
        m_stmt = other.m_stmt;
        m_sql = std::move(other.m_sql);
        m_cached = other.m_cached;
        other.m_stmt = nullptr;
    }
    return *this;
}

void SqlStatement::release()
{
    if (!m_stmt)
        return;
    // m_owner is let go only after this, because giveBack works on the state it keeps alive; this
    // statement may hold the last reference once the connection is gone.
    if (m_cached && m_owner)
        m_owner->giveBack(m_sql, m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_owner.reset();
}

void SqlStatement::fail(int rc) const
{
    sqlite3 *db = m_owner ? m_owner->db : nullptr;
    int code = db ? sqlite3_extended_errcode(db) : rc;
    // An extended code carries its primary code in the low byte: 2067 (unique constraint) & 0xff
    // is 19 (constraint). If the low bytes differ, the connection's code belongs to another call
    // and rc is reported instead.
    if ((code & 0xff) != (rc & 0xff))
        code = rc;
    throw DbError(code, errorText(db, code), m_sql);
}

void SqlStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        fail(rc);
}

SqlStatement &SqlStatement::bind(int index, const QString &text) { return bind(index, QStringView(text)); }

namespace {
// The text as UTF-8 at `out`, which holds at least 3 bytes per code unit; a lone surrogate is
// written as U+FFFD, as WellFormedText repairs it. Returns the bytes written.
qsizetype sqliteUtf8Into(QStringView text, char *out)
{
    auto *p = reinterpret_cast<unsigned char *>(out);
    const char16_t *u = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = u[i];
        if (c < 0x80) {
            *p++ = static_cast<unsigned char>(c);
            continue;
        }
        if (c < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A high surrogate followed by a low one forms one character: D83D DE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80. The extra ++i skips the
            // second unit. Four bytes for two units stay within the 3 bytes per unit promised to
            // the caller.
            if (c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(u[i + 1]) - 0xDC00);
                ++i;
                *p++ = static_cast<unsigned char>(0xF0 | (c >> 18));
                *p++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
                *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
                continue;
            }
            // Goes on to the three-byte form below, as EF BF BD.
            c = 0xFFFD;
        }
        *p++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return qsizetype(reinterpret_cast<char *>(p) - out);
}
} // namespace

SqlStatement &SqlStatement::bind(int index, QStringView text)
{
    // As UTF-8 with lone surrogates replaced: bound as UTF-16, SQLite takes a lone surrogate
    // and the code unit after it for one character. SQLite copies the bytes, so the usual short
    // value goes through a buffer on the stack. A non-null pointer keeps the empty text a
    // text, not NULL.
    constexpr qsizetype kStackUnits = 170;
    // At most 170 units of 3 bytes make 510 bytes, which fit the buffer, so sqliteUtf8Into needs
    // no bounds check of its own. The length is passed to SQLite, so no terminator is written.
    if (text.size() <= kStackUnits) {
        char buf[kStackUnits * 3 + 1];
        const qsizetype n = sqliteUtf8Into(text, buf);
        check(sqlite3_bind_text(m_stmt, index, buf, int(n), SQLITE_TRANSIENT));
        return *this;
    }
    const QByteArray bytes = WellFormedText::utf8(text);
    check(sqlite3_bind_text(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
    return *this;
}

SqlStatement &SqlStatement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

SqlStatement &SqlStatement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

SqlStatement &SqlStatement::bindBlob(int index, const QByteArray &blob)
{
    check(sqlite3_bind_blob64(m_stmt, index, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT));
    return *this;
}

SqlStatement &SqlStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

SqlStatement &SqlStatement::bindValue(int index, const QVariant &value, Form form)
{
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    // These types bind alike in both forms, so they are settled before the form is looked at. Bool
    // is not among them: RowText stores it as text, Sql as 0 or 1.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return bind(index, value.toLongLong());
    case QMetaType::ULongLong:
        return bind(index, qint64(value.toULongLong()));
    case QMetaType::QString:
        return bind(index, value.toString());
    default:
        break;
    }
    if (form == Form::RowText)
        return bind(index, KeyValue::textOf(value));
    switch (value.typeId()) {
    case QMetaType::Bool:
        return bind(index, qint64(value.toBool()));
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QByteArray:
        return bindBlob(index, value.toByteArray());
    default:
        return bind(index, value.toString());
    }
}

int SqlStatement::parameterCount() const { return sqlite3_bind_parameter_count(m_stmt); }

bool SqlStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement must be reset before its next use; do it now so the cache stays usable.
    sqlite3_reset(m_stmt);
    // fail() does not return, so an error cannot be mistaken for the end of the rows.
    fail(rc);
}

void SqlStatement::exec()
{
    // The statement is left finished but not reset; to bind new values to it, call reset() first,
    // as SQLite refuses a bind on a statement that has been stepped.
    while (step()) { }
}

// Clears the bindings too, which sqlite3_reset alone would keep: a parameter not bound again is
// NULL in the next run.
void SqlStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int SqlStatement::columnCount() const { return sqlite3_column_count(m_stmt); }
QString SqlStatement::columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }
bool SqlStatement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
int SqlStatement::columnType(int column) const { return sqlite3_column_type(m_stmt, column); }

QString SqlStatement::text(int column) const
{
    // The text is fetched before its length: sqlite3_column_text may convert the value to UTF-8,
    // and sqlite3_column_bytes then counts the bytes of that form.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!p)
        return QString();
    return WellFormedText::fromUtf8(QByteArrayView(p, sqlite3_column_bytes(m_stmt, column)));
}

QByteArrayView SqlStatement::utf8(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

qint64 SqlStatement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
double SqlStatement::real(int column) const { return sqlite3_column_double(m_stmt, column); }

SqlStatement::Cell SqlStatement::cell(int column) const
{
    // The row's value itself, read on the connection's one thread (it has no mutex to take).
    sqlite3_value *v = sqlite3_column_value(m_stmt, column);
    Cell c{.type = sqlite3_value_type(v), .integer = 0, .text = {}};
    // For a real, a blob or a null only the type is filled in; integer stays 0 and text stays
    // empty.
    if (c.type == SQLITE_INTEGER) {
        c.integer = sqlite3_value_int64(v);
    } else if (c.type == SQLITE_TEXT) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        if (p)
            c.text = QByteArrayView(p, sqlite3_value_bytes(v));
    }
    return c;
}

QByteArray SqlStatement::blob(int column) const
{
    // SQLite gives a null pointer for an empty blob as well as for NULL, so both come back as a
    // null QByteArray; isNull() tells them apart.
    const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(p, sqlite3_column_bytes(m_stmt, column));
}

QVariant SqlStatement::value(int column) const
{
    // The type is asked before the value is read, since reading a column as another type may
    // convert it.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(int64(column));
    case SQLITE_FLOAT:
        return QVariant(real(column));
    case SQLITE_BLOB:
        return QVariant(blob(column));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(text(column));
    }
}

// --- SqlConnection -----------------------------------------------------------------------

SqlConnection::SqlConnection(const QString &path, Access access)
    : m_state(std::make_shared<SqlConnectionState>()), m_path(path)
{
    sqlite3 *db = nullptr;
    const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The message is read from it
        // first, then the handle is closed, as it is not yet in m_state and the destructor will
        // not run.
        const QString msg = errorText(db, rc);
        sqlite3_close_v2(db);
        throw DbError(rc, msg, path);
    }
    sqlite3_extended_result_codes(db, 1);
    // Before anything else runs on the connection: the first statements (the journal mode
    // above all) may meet another connection's or another program's lock.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    m_state->db = db;
}

SqlConnection::~SqlConnection() { close(); }

sqlite3 *SqlConnection::handle() const { return m_state->db; }

void SqlConnection::close()
{
    if (!m_state->db)
        return;
    for (auto &list : m_state->cache)
        for (sqlite3_stmt *s : list)
            sqlite3_finalize(s);
    m_state->cache.clear();
    // close_v2 waits for statements still held by callers; they finalise themselves.
    sqlite3_close_v2(m_state->db);
    // From here on giveBack() finalises instead of caching, prepare() throws NotOpen and a second
    // close() returns at once.
    m_state->db = nullptr;
}

void SqlConnection::fail(int rc, const QString &sql) const
{
    sqlite3 *db = m_state->db;
    int code = db ? sqlite3_extended_errcode(db) : rc;
    if ((code & 0xff) != (rc & 0xff))
        code = rc;
    throw DbError(code, errorText(db, code), sql);
}

SqlStatement SqlConnection::prepare(const QString &sql)
{
    if (!m_state->db)
        throw DbError(DbError::NotOpen, QStringLiteral("the database is closed"), sql);
    auto it = m_state->cache.find(sql);
    if (it != m_state->cache.end() && !it->empty()) {
        // The statement leaves the cache while in use, so nested uses of the same SQL text each
        // get their own and do not reset one another.
        sqlite3_stmt *s = it->back();
        it->pop_back();
        return SqlStatement(m_state, s, sql, true);
    }
    sqlite3_stmt *s = nullptr;
    // The length is in bytes, two per UTF-16 unit. The end of the parsed text is not asked for, so
    // only the first statement in sql is compiled.
    const int rc =
        sqlite3_prepare16_v3(m_state->db, sql.utf16(), int(sql.size() * 2), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, sql);
    return SqlStatement(m_state, s, sql, true);
}

SqlStatement SqlConnection::prepareOnce(const QString &sql)
{
    if (!m_state->db)
        throw DbError(DbError::NotOpen, QStringLiteral("the database is closed"), sql);
    sqlite3_stmt *s = nullptr;
    const int rc = sqlite3_prepare16_v2(m_state->db, sql.utf16(), int(sql.size() * 2), &s, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, sql);
    return SqlStatement(m_state, s, sql, false);
}

void SqlConnection::exec(const QString &sql)
{
    SqlStatement st = prepareOnce(sql);
    // SQL that is empty or just a comment compiles without error to no statement at all, and there
    // is nothing to step.
    if (st.isValid())
        st.exec();
}

QStringList SqlConnection::queryColumn(const QString &sql)
{
    QStringList out;
    SqlStatement st = prepareOnce(sql);
    while (st.step())
        out << st.text(0);
    return out;
}

// The name becomes part of the SQL text, as SQLite takes no parameter there, so it must be a valid
// identifier. Every distinct name gets its own cache entries.
void SqlConnection::savepoint(const QString &name) { prepare(QStringLiteral("SAVEPOINT ") + name).exec(); }

void SqlConnection::release(const QString &name) { prepare(QStringLiteral("RELEASE ") + name).exec(); }

// Undoes the changes made since the savepoint but leaves the savepoint itself open; a release() is
// still needed to end it.
void SqlConnection::rollbackTo(const QString &name) { prepare(QStringLiteral("ROLLBACK TO ") + name).exec(); }

qint64 SqlConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_state->db); }
int SqlConnection::changes() const { return sqlite3_changes(m_state->db); }
// Autocommit is off inside BEGIN and also inside an outermost savepoint, so both count as a
// transaction; a closed connection gives false.
bool SqlConnection::inSqliteTransaction() const { return m_state->db && !sqlite3_get_autocommit(m_state->db); }
