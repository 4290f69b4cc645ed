#pragma once

#include "db/Colume.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// What the program knows of each table: the column lists that the table classes give. Row
// writers and readers refuse a table or column that is not listed here, so no name from
// outside the program ever reaches SQL text. Shared by all threads.
class TableRegistry
{
public:
    // What the schema declares of a table besides its columns.
    struct Traits
    {
        int yearlyOrder = -1; // rows belong to a fiscal year; place in the yearly order, else -1
        bool draft = false; // a draft table: its key is the business id, it is never sent
        int syncOrder = -1; // place in the order synchronisation sends tables, else -1
        std::function<void()> defaultRows; // the rows every account starts with (may be empty)

        bool yearly() const { return yearlyOrder >= 0; }
        bool synchronised() const { return syncOrder >= 0; }
    };

    struct Table
    {
        QString name;
        QList<Colume> columns;
        QHash<QString, int> index; // column name -> position in `columns`
        Traits traits;

        bool hasColumn(const QString &column) const { return index.contains(column); }
        // The value a column takes when the insert leaves it out: 0 for "… DEFAULT 0",
        // "" for "… DEFAULT ''", an invalid QVariant (SQL NULL) when none is declared.
        QVariant defaultValue(const QString &column) const;
    };

    // Adds or replaces a table's column list; a table listed before keeps its traits.
    static void add(const QString &table, const QList<Colume> &columns);
    // Adds or replaces a table's column list and traits.
    static void add(const QString &table, const QList<Colume> &columns, Traits traits);
    static std::shared_ptr<const Table> find(const QString &table);
    static bool contains(const QString &table) { return find(table) != nullptr; }
    // Every listed table, in the order they were first added.
    static QStringList tableNames();

    // Read from the traits: the yearly tables in their yearly order, the draft tables in the
    // order they were added, and the synchronised tables in the order they are sent.
    static QStringList yearlyTables();
    static QStringList draftTables();
    static QStringList synchronisedTables();
    static bool isYearly(const QString &table);
    static bool isDraft(const QString &table);

    // Throws DbError(UnknownName) unless the table is listed (and holds the column).
    static std::shared_ptr<const Table> require(const QString &table);
    static void requireColumn(const Table &table, const QString &column);

    // True for a plain SQL identifier: a letter or "_" followed by letters, digits and "_".
    static bool isIdentifier(const QString &name);

    // Forgets every table (tests).
    static void clear();
    // Goes up whenever a table is added, replaced or forgotten: what was built from the listed
    // tables (the row writers' kept statements) is built again when this has changed.
    static quint64 version();
};
