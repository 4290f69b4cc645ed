#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// The account server's store of synchronised rows, per shop code: the rows of each synchronised
// table keyed by business id (`setting` rows by `setting_key`), each write raising a sequence
// number and stamped with the server's clock, a text "YYYY-MM-DD HH:MM:SS" that tests set and
// advance. It answers the two synchronisation actions: a batch of sent rows, and a page of the
// rows written since a date.
class StandInSyncStore
{
public:
    struct Row
    {
        QJsonObject values; // column -> value as text, as the client sent it
        qint64 seq = 0;
        QString time;
    };

    // The synchronised tables and their business key columns.
    static QStringList tables();
    static QString idColumn(const QString &table) { return table + QStringLiteral("_id"); }
    static QString keyColumn(const QString &table);

    void setClock(const QString &text) { m_clock = text; }
    QString clock() const { return m_clock; }
    void advance(int seconds);
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }
    // Counting mode: every sent row is answered 1 and counted, nothing is stored (benchmarks).
    void setCountingOnly(bool on) { m_countingOnly = on; }
    qint64 countedRows() const { return m_counted; }
    // A row the server never takes: answered 0 (or left out of the answer), not stored.
    void refuseRow(const QString &table, const QString &businessId, bool leaveOut = false)
    {
        m_refused.insert(table + u':' + businessId, leaveOut);
    }
    // Every sent row as it arrived, in order ("<table>:<id>"), and the objects of each.
    QStringList received() const { return m_received; }
    QList<QJsonObject> receivedRows() const { return m_receivedRows; }
    void clearReceived()
    {
        m_received.clear();
        m_receivedRows.clear();
    }
    int pageSize() const { return m_pageSize; }

    // A write of the server's own (another device's): stored whole, as a full-form row is.
    void write(const QString &shop, const QString &table, const QJsonObject &row);
    const Row *find(const QString &shop, const QString &table, const QString &businessId) const;
    QList<Row> rows(const QString &shop, const QString &table) const;
    // Forgets the shop's rows of these tables (the account's removal on the server).
    void removeTables(const QString &shop, const QStringList &tables)
    {
        for (const QString &table : tables)
            m_shops[shop].remove(table);
    }
    qint64 lastSequence() const { return m_seq; }

    // "add_date_to_server": the answer to the batch `data`; pictures of the stored rows are
    // handed to `picture` as (name "<table>_<id>", bytes).
    QJsonArray applyBatch(const QString &shop, const QJsonArray &data,
                          const std::function<void(const QString &, const QByteArray &)> &picture);
    // "add_date_to_device": one page.
    QJsonObject page(const QString &shop, const QString &userName, const QString &lastSyncDate, int part,
                     const QJsonObject &cursors, const QString &syncStart);

    // Every synchronised table of an account database file, stamped now; and back into one
    // (its tables emptied first, the rows marked in step).
    bool seedFromDatabase(const QString &shop, const QString &path, QString *error = nullptr);
    bool dumpToDatabase(const QString &shop, const QString &path, QString *error = nullptr) const;

private:
    QString keyOf(const QString &table, const QJsonObject &row) const;

    QHash<QString, QHash<QString, QMap<QString, Row>>> m_shops;
    qint64 m_seq = 0;
    QHash<QString, qint64> m_runSeq; // shop "|" sync_start -> the last sequence number of part 0
    QString m_clock = QStringLiteral("2024-01-01 00:00:00");
    int m_pageSize = 1000;
    bool m_countingOnly = false;
    qint64 m_counted = 0;
    QHash<QString, bool> m_refused; // "<table>:<id>" -> left out of the answer
    QStringList m_received;
    QList<QJsonObject> m_receivedRows;
};
