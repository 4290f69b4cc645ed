#pragma once

#include "db/RecordKind.h"
#include "db/Tables.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The account database's assembly, above every subsystem that owns tables: which tables there
// are, in which order they are created, what the registry knows of each (yearly, draft,
// synchronised and in which place, default rows) and the indices. Prepares the signed-in
// account's storage. Safe to run any number of times; an older database is brought up to date
// (tables and columns added).
class DBHelper
{
public:
    struct Index
    {
        QString name;
        QString table;
        QStringList columns;
        // A partial index's condition (without "WHERE"); empty for an index of every row.
        QString where = {};
    };

    // Does nothing unless an account is signed in. Errors (folders, opening, a table or an
    // index) are thrown as DbError.
    static void createFoldersAndDB();

    struct Entry
    {
        std::unique_ptr<Tables> table;
        RecordKind kind; // its traits, and what the lower floors know of it
    };
    // Every table with its kind, in the order the tables are created.
    static std::vector<Entry> entries();
    // The 31 table classes, in the order the tables are created.
    static std::vector<std::unique_ptr<Tables>> allTables();
    // Makes every column list and its traits known to the row writers without touching a
    // database (a worker's connection, tests).
    static void registerTables();
    // The indices in the order they are created.
    static QList<Index> indices();
    // The indices an older database may hold that are no longer kept (replaced by a wider one,
    // or a leading part of another): dropped at every opening, before the indices are created.
    static QStringList retiredIndices();
    // The 25 synchronised tables, in the order synchronisation sends them (from the registry).
    static QStringList tabels();

    static bool isTableExists(const QString &table) { return Tables::isTableExists(table); }

    // Deletes the payment and cheque drafts of one invoice and their picture files; with
    // removeUnsavedInvoiceImage also the invoice's picture when the invoice is not saved.
    static void removeDrafts(qint64 invoiceId, bool removeUnsavedInvoiceImage = false);

    // The account's folders (the signed-in account by default).
    static QString userDir(const QString &userName = QString());
    static QString imgDir(const QString &userName = QString());
};
