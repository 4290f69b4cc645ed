/*
 * Names the invoice cost table and its columns, and hands the table name and column list to the
 * Tables base class through two overrides.
 */
#pragma once

#include "db/Tables.h"

class InvoiceCost : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("invoice_cost");
    /* The key that lookups use, separate from the table's own "id" primary key. */
    static inline const QString ID = QStringLiteral("invoice_cost_id");
    static inline const QString preImageName = QStringLiteral("invoice_cost_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString PRICE = QStringLiteral("price");
    static inline const QString UNIT = QStringLiteral("unit");
    static inline const QString INVOICE_INFO = QStringLiteral("invoice_info");
    static inline const QString INFO = QStringLiteral("info");

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
