#pragma once

#include "db/Tables.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Prepares the signed-in account's storage: folders, tables, indices and default rows. Safe to
// run any number of times; an older database is brought up to date (tables and columns added).
class DBHelper
{
public:
    struct Index
    {
        QString name;
        QString table;
        QStringList columns;
    };

    // Does nothing unless an account is signed in. Errors (folders, opening, a table or an
    // index) are thrown as DbError.
    static void createFoldersAndDB();

    // The 31 table classes, in the order the tables are created.
    static std::vector<std::unique_ptr<Tables>> allTables();
    // Makes every column list known to the row writers without touching a database (a
    // worker's connection, tests).
    static void registerTables();
    // The indices in the order they are created.
    static QList<Index> indices();
    // The 25 synchronised tables, in the order synchronisation sends them.
    static QStringList tabels();

    static bool isTableExists(const QString &table) { return Tables::isTableExists(table); }

    // Deletes the payment and cheque drafts of one invoice and their picture files; with
    // removeUnsavedInvoiceImage also the invoice's picture when the invoice is not saved.
    static void removeDrafts(qint64 invoiceId, bool removeUnsavedInvoiceImage = false);

    // The account's folders (the signed-in account by default).
    static QString userDir(const QString &userName = QString());
    static QString imgDir(const QString &userName = QString());
};
