#pragma once

#include "core/JsonText.h"

#include <QList>
#include <QString>

#include <functional>

// The executors that write the rows of a received page into the account's database, one per
// synchronised table, and what a page tells about new data. The executors run on the run's
// worker thread inside the page's unit of work, which they never open or end themselves.
class SyncHelper
{
public:
    SyncHelper() = default;

    // An executor takes the map {"array": the rows of its table}; it throws to fail the page.
    using Executor = std::function<void(const JsonValue &map)>;

    struct Entry
    {
        QString key; // the reply's key, the table's name
        QString executor; // the executor's name
    };
    // The 25 tables in the order a page is applied (the movement rows last).
    static const QList<Entry> &dispatchOrder();

    // The executor of a reply key; an empty function while none is installed.
    static Executor executorFor(const QString &key);
    // Installs (or, with an empty function, removes) the executor of a reply key. Throws
    // std::invalid_argument for a key that is none of the 25 names.
    static void setExecutor(const QString &key, Executor executor);
    static void clearExecutors();

    // False for a null reply; true when a non-null value stands under one of the 25 names (an
    // empty array counts).
    static bool isNewDataRecive(const JsonValue &reply);
};
