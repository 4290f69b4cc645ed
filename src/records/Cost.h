#pragma once

#include "core/LongAmounts.h"
#include "db/Tables.h"

struct RecordKind;

// One cost of the shop, paid from a holder (its withdrawal carries the cost's id).
struct Cost_i
{
    qint64 cost_id = 0;
    QString name;
    qint64 cost_group_id = 0;
    double price = 0;
    QString from_date;
    QString to_date;
    qint64 pay_from_id = 0; // the holder
    QString info;
    QString date_time;
    qint64 insert_time_milli = 0;
    // The price's stored text where its double cannot hold it whole (getInstance, the cost list).
    LongAmounts LONG_AMOUNTS;
};

class Cost : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("cost");
    static inline const QString ID = QStringLiteral("cost_id");
    static inline const QString GROUP_ID = QStringLiteral("cost_group_id");
    static inline const QString preImageName = QStringLiteral("cost_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString COST_GROUP_ID = QStringLiteral("cost_group_id");
    static inline const QString PRICE = QStringLiteral("price");
    static inline const QString FROM_DATE = QStringLiteral("from_date");
    static inline const QString TO_DATE = QStringLiteral("to_date");
    static inline const QString PAY_FROM_ID = QStringLiteral("pay_from_id");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");

    // The first row with the business id, removed or not; the empty record when there is none.
    static Cost_i getInstance(qint64 id);
    // "" when there is no row.
    static QString getName(qint64 id);
    // Soft-deletes the cost alone: its withdrawal is the caller's to remove.
    static void remove(qint64 id);
    static void view(qint64 id);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
