#pragma once

#include <QList>
#include <QString>

// The recent-changes log without widgets: every added, edited and deleted record of the account
// read from the stamps each write leaves on a row, newest first, and its search and filters.
class LastChanges
{
public:
    enum Status { Added = 1, Edited = 2, Deleted = 3 };

    // One change: the record's business id and table, what the line says, when it happened.
    struct Struct
    {
        qint64 rowId = 0;
        QString caption;
        QString tableName;
        qint64 timeMilli = 0;
        int status = 0;
    };

    // Opened with a user name, only the rows that user inserted or updated last.
    explicit LastChanges(QString userName = {});

    const QString &userName() const { return m_user; }

    // Every entry of the last read, newest first, and those that pass the search and the kinds.
    QList<Struct> arrayAll;
    QList<Struct> arrayToShow;

    QString search;
    bool showAdded = true;
    bool showEdited = true;
    bool showDeleted = true;
    bool persons = true;
    bool products = true;
    bool finance = true;

    // Reads the sections that are on into arrayAll (and arrayToShow, unfiltered).
    void read();
    // arrayToShow from arrayAll through the search text (a plain, case-sensitive substring of
    // the caption) and the kind flags.
    void applyChk();
    // Opens the view of the entry's record, a deleted one included.
    static void handelClick(const Struct &entry);

private:
    QString m_user;
};
