#pragma once

#include "db/Colume.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// What the program knows of each table: the column lists that the table classes give. Row
// writers and readers refuse a table or column that is not listed here, so no name from
// outside the program ever reaches SQL text. Shared by all threads.
class TableRegistry
{
public:
    struct Table
    {
        QString name;
        QList<Colume> columns;
        QHash<QString, int> index; // column name -> position in `columns`

        bool hasColumn(const QString &column) const { return index.contains(column); }
        // The value a column takes when the insert leaves it out: 0 for "… DEFAULT 0",
        // "" for "… DEFAULT ''", an invalid QVariant (SQL NULL) when none is declared.
        QVariant defaultValue(const QString &column) const;
    };

    // Adds or replaces a table's column list.
    static void add(const QString &table, const QList<Colume> &columns);
    static std::shared_ptr<const Table> find(const QString &table);
    static bool contains(const QString &table) { return find(table) != nullptr; }
    static QStringList tableNames();

    // Throws DbError(UnknownName) unless the table is listed (and holds the column).
    static std::shared_ptr<const Table> require(const QString &table);
    static void requireColumn(const Table &table, const QString &column);

    // True for a plain SQL identifier: a letter or "_" followed by letters, digits and "_".
    static bool isIdentifier(const QString &name);

    // Forgets every table (tests).
    static void clear();
};
