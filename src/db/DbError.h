#pragma once

#include <QException>
#include <QString>

#include <string>

// A failed database operation. `code()` is SQLite's extended result code (SQLITE_BUSY,
// SQLITE_CONSTRAINT_UNIQUE …) or one of the layer's own codes below, so callers can tell a
// busy database from a broken statement. Derived from QException so that a worker's failure
// crosses QFuture unchanged.
class DbError : public QException
{
public:
    // Codes of this layer, outside SQLite's range.
    enum : int {
        NotOpen = 100001, // no connection is open on this thread
        UnknownName = 100002, // a table or column that no registered column list holds
        EmptyCondition = 100003, // a write without any condition
        InnerUnitFailed = 100004, // an inner unit of work was rolled back; the outer one cannot commit
        UnitLost = 100005, // the unit of work was rolled back when the connection closed
        BadPath = 100006, // the account folder or file could not be made
        NotFinite = 100007, // a number to store is infinite or not a number
        Damaged = 100008, // the account's file was found damaged; closed until repaired
    };

    DbError(int code, QString message, QString sql = {});

    int code() const noexcept { return m_code; }
    // SQLite's primary code (the low byte), e.g. SQLITE_BUSY for SQLITE_BUSY_SNAPSHOT.
    int primaryCode() const noexcept { return m_code > 0xffff ? m_code : (m_code & 0xff); }
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }

    const char *what() const noexcept override { return m_what.c_str(); }
    void raise() const override { throw *this; }
    DbError *clone() const override { return new DbError(*this); }

private:
    int m_code;
    QString m_message;
    QString m_sql;
    std::string m_what;
};
