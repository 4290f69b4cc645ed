#pragma once

#include "db/DbError.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqlConnection;
struct SqlConnectionState;

// One prepared statement. Bind parameters are numbered from 1, columns from 0. A statement
// taken from a connection's cache goes back to it (reset, bindings cleared) when destroyed.
class SqlStatement
{
public:
    SqlStatement() = default;
    ~SqlStatement();
    SqlStatement(SqlStatement &&other) noexcept;
    SqlStatement &operator=(SqlStatement &&other) noexcept;
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    QString sql() const { return m_sql; }

    SqlStatement &bind(int index, const QString &text);
    SqlStatement &bind(int index, QStringView text);
    SqlStatement &bind(int index, qint64 value);
    SqlStatement &bind(int index, int value) { return bind(index, qint64(value)); }
    SqlStatement &bind(int index, double value);
    SqlStatement &bindBlob(int index, const QByteArray &blob);
    SqlStatement &bindNull(int index);
    // How bindValue binds a value, a double above all. An invalid or null value is NULL in both.
    enum class Form {
        // SQLite's own types: integers and booleans as INTEGER, doubles as REAL (not a number
        // as NULL), byte arrays as BLOB, anything else as its text. For query parameters, which
        // compare as numbers whatever the expression.
        Sql,
        // The text form that every row write of DB stores and compares (KeyValue::textOf):
        // integers as INTEGER, text unchanged, anything else as its text — a double as 1000.0 or
        // 0.30000000000000004, never an exponent (not finite throws DbError NotFinite), a
        // boolean as true or false. An INTEGER column turns a number's text back into the same
        // number; a TEXT column keeps the text, the form its readers and the server expect.
        RowText,
    };
    SqlStatement &bindValue(int index, const QVariant &value, Form form);
    int parameterCount() const;

    // Runs to the next row: true while a row is available, false when done.
    bool step();
    // Runs a statement that returns no rows (or ignores them).
    void exec();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    int columnType(int column) const; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    QString text(int column) const; // null gives the empty text
    // The stored UTF-8 bytes, without a copy; valid until the next step or reset.
    QByteArrayView utf8(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    // A column's stored type with its integer (an integer) or its UTF-8 bytes (a text), read at
    // once: a reading of many rows spares the separate calls of columnType, int64 and utf8.
    // The bytes are valid until the next step or reset.
    struct Cell
    {
        int type;
        qint64 integer = 0;
        QByteArrayView text;
    };
    Cell cell(int column) const;
    QByteArray blob(int column) const;
    QVariant value(int column) const; // by stored type; null gives an invalid QVariant

private:
    friend class SqlConnection;
    SqlStatement(std::shared_ptr<SqlConnectionState> owner, sqlite3_stmt *stmt, QString sql, bool cached);
    [[noreturn]] void fail(int rc) const;
    void check(int rc) const;
    void release();

    // Shared with the connection so a statement outliving it finalises itself.
    std::shared_ptr<SqlConnectionState> m_owner;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
    bool m_cached = false;
};

// One open SQLite database. Not shared between threads: each thread opens its own.
class SqlConnection
{
public:
    enum class Access { ReadWrite, ReadOnly };
    // Opens the file, read-write ones created when missing; throws DbError on failure.
    // Every connection waits this long for another's lock before a statement fails as busy.
    static constexpr int kBusyTimeoutMs = 20000;

    explicit SqlConnection(const QString &path, Access access = Access::ReadWrite);
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    QString path() const { return m_path; }
    sqlite3 *handle() const;

    // A statement kept in the connection's cache; building the same text again is cheap.
    SqlStatement prepare(const QString &sql);
    // A statement compiled for one use.
    SqlStatement prepareOnce(const QString &sql);

    // Runs one statement without parameters.
    void exec(const QString &sql);
    // Runs a statement and gives its first column of every row as text.
    QStringList queryColumn(const QString &sql);

    void savepoint(const QString &name);
    void release(const QString &name);
    void rollbackTo(const QString &name);

    qint64 lastInsertRowId() const;
    int changes() const;
    bool inSqliteTransaction() const; // false in autocommit mode

    // Finalises every cached statement and closes the file. Safe to call twice.
    void close();

    [[noreturn]] void fail(int rc, const QString &sql = {}) const;

private:
    std::shared_ptr<SqlConnectionState> m_state;
    QString m_path;
};
