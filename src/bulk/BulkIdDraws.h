#pragma once

#include <QSet>
#include <QString>

// The ids of an entry grid's new rows, drawn from the database. Many draws (an import's rows)
// go in one unit of work: one database lock for all of them in place of one each. A unit that
// cannot begin is logged, and the draws go on without it.
class BulkIdDraws
{
public:
    // where names the caller in the log.
    explicit BulkIdDraws(const QString &where);
    ~BulkIdDraws();
    BulkIdDraws(const BulkIdDraws &) = delete;
    BulkIdDraws &operator=(const BulkIdDraws &) = delete;

    // Commits the unit, or rolls it back when the commit fails; once.
    void finish();

    // An id of the table that no draw before gave (used takes it), in at most 12 draws; 0 when
    // none came.
    static qint64 drawFresh(const QString &table, QSet<qint64> &used);

private:
    bool m_unit = false;
};
