/*
 * Draws ids for new rows inside one unit of work, which the constructor opens and finish() or the
 * destructor closes. drawFresh is static and touches no unit itself, so it works whether or not
 * one is open.
 */
#include "bulk/BulkIdDraws.h"

#include "db/DB.h"

#include <QDebug>

#include <exception>

BulkIdDraws::BulkIdDraws(const QString &where)
{
    try {
        DB::begin();
        m_unit = true;
    } catch (const std::exception &e) {
        qDebug().noquote() << where + QStringLiteral(" : ") + QString::fromUtf8(e.what());
    }
}

BulkIdDraws::~BulkIdDraws() { finish(); }

void BulkIdDraws::finish()
{
    if (!m_unit)
        return;
    // Cleared before the commit, so a second call, the destructor's included, does nothing.
    m_unit = false;
    try {
        DB::commit();
    } catch (const std::exception &) {
        DB::rollback();
    }
}

qint64 BulkIdDraws::drawFresh(const QString &table, QSet<qint64> &used)
{
    for (int i = 0; i < 12; ++i) {
        qint64 id = 0;
        try {
            id = DB::generateRandomNumber(table);
        } catch (const std::exception &) {
            id = 0;
        }
        if (id > 0 && !used.contains(id)) {
            used.insert(id);
            return id;
        }
    }
    return 0;
}
