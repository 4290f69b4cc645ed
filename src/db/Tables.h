#pragma once

#include "db/Colume.h"

#include <QFuture>
#include <QList>
#include <QString>

// Base of every table class. An instance only produces the table's column list; everything a
// table does is a static operation on the connection.
class Tables
{
public:
    virtual ~Tables() = default;

    // The four SQL type texts that column lists are written with.
    const QString INTEGER_PRIMARY_KEY = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT ");
    const QString INTEGER = QStringLiteral("INTEGER");
    const QString INTEGER_DEFAULT = QStringLiteral("INTEGER DEFAULT 0");
    const QString TEXT_DEFAULT = QStringLiteral("TEXT DEFAULT ''");

    virtual QString tableName() const = 0;
    virtual QList<Colume> first_columes() const = 0;

    // Registers the column list (so the row writers accept the table) and creates the table or
    // adds its missing columns, compared with the table's stored columns. Never drops or
    // changes a column. All-or-nothing; every statement error is thrown (DbError).
    static void createOrUpdate(const QString &table, const QList<Colume> &columns);
    void createOrUpdate() const { createOrUpdate(tableName(), first_columes()); }

    static bool isTableExists(const QString &table);
    // The stored column names, in order (PRAGMA table_info).
    static QStringList storedColumns(const QString &table);

    // One column of the row with this business id, soft-deleted rows included. No row gives
    // "", 0 and 0; a NULL column gives "".
    static QString getStringValue(const QString &table, const QString &column, qint64 id);
    static qint64 getIntValue(const QString &table, const QString &column, qint64 id);
    static double getDoubleValue(const QString &table, const QString &column, qint64 id);

    // Flags the row's cached totals as stale (plain statement: no stamps, no synchronisation).
    // Id 0 flags nothing.
    static void mustUpdate(const QString &table, qint64 id);

    // Restores a soft-deleted row as a user write and flags the totals that depend on it.
    static void unRemove(const QString &table, qint64 id);

    // The one-shot recomputation worker (see Recompute): of the flagged rows, or of all rows.
    // The future finishes when the worker has ended; a failure is rethrown by waiting on it.
    static QFuture<void> mustUpdateAll();
    static QFuture<void> updateAll();
};
