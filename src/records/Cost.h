#pragma once

#include "db/Tables.h"

struct RecordKind;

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

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
