/*
 * Holds the table and column names of services in one place, so that the schema, the queries and
 * the screen arguments use the same text.
 */
#pragma once

#include "db/Tables.h"

class Service : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("service");
    /* The service's own number, separate from the local id primary key; Service::view() also
       passes it under this name to the screen it opens. */
    static inline const QString ID = QStringLiteral("service_id");
    static inline const QString preImageName = QStringLiteral("service_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString FIX_PRICE = QStringLiteral("fix_price");
    static inline const QString PRICE = QStringLiteral("price");
    static inline const QString TAX = QStringLiteral("tax");
    static inline const QString UNIT = QStringLiteral("unit");
    static inline const QString INVOICE_INFO = QStringLiteral("invoice_info");
    static inline const QString INFO = QStringLiteral("info");

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
