/*
 * Names the in_out table and its columns once, so that the schema built by first_columes and the
 * writes in InOutForm::save use the same strings. Changing a string therefore changes the schema
 * and the queries together, while a database already on disk keeps the old column name.
 */
#pragma once

#include "db/Tables.h"

class InOut : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("in_out");
    static inline const QString ID = QStringLiteral("in_out_id");
    static inline const QString PRODUCT_ID = QStringLiteral("product_id");
    static inline const QString SKU_ID = QStringLiteral("sku_id");
    static inline const QString STORE_ID = QStringLiteral("store_id");
    static inline const QString BUY_SELL_ID = QStringLiteral("buy_sell_id");
    static inline const QString PERSON_ID = QStringLiteral("person_id");
    static inline const QString SERVICE_ID = QStringLiteral("service_id");
    static inline const QString INVOICE_COST_ID = QStringLiteral("invoice_cost_id");
    static inline const QString BACK_BUY_SELL_ID = QStringLiteral("back_buy_sell_id");
    /* Not a column: InOutForm::save passes this prefix with the row's in_out_id when it stores the
       picture. */
    static inline const QString preImageName = QStringLiteral("in_out_");
    static inline const QString FROM_STORE_ID = QStringLiteral("from_store_id");
    static inline const QString PRODUCTION_INOUT_ID = QStringLiteral("production_inout_id");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString INVOICE_ROW_ID = QStringLiteral("invoice_row_id");
    /* The direction of a row lies in these two columns. A new row carries its quantity in one and
       0 in the other, and the form reads INPUT > 0 as incoming. */
    static inline const QString INPUT = QStringLiteral("input");
    static inline const QString OUTPUT = QStringLiteral("output");
    static inline const QString FEE = QStringLiteral("fee");
    static inline const QString OFF = QStringLiteral("off");
    static inline const QString OFF_PERCENT = QStringLiteral("off_percent");
    static inline const QString TAX = QStringLiteral("tax");
    /* Derived when the form saves: the fee less its discount, plus tax if an edited row has any.
       It is a price for one unit, not for the whole quantity. */
    static inline const QString PRICE = QStringLiteral("price");
    static inline const QString IS_SUB = QStringLiteral("is_sub");
    static inline const QString IS_FINISH = QStringLiteral("is_finish");
    static inline const QString NO_BENEFIT = QStringLiteral("no_benefit");
    static inline const QString EXPIRY_DATE = QStringLiteral("expiry_date");
    static inline const QString INVOICE_INFO = QStringLiteral("invoice_info");
    static inline const QString UNIT = QStringLiteral("unit");
    static inline const QString EXPIRY_DATE_TYPE = QStringLiteral("expiry_date_type");
    static inline const QString SERVICE_FIX_PRICE = QStringLiteral("service_fix_price");
    static inline const QString BACK_ATTACH_ID = QStringLiteral("back_attach_id");
    static inline const QString DATE_TIME = QStringLiteral("date_time");
    static inline const QString INFO = QStringLiteral("info");

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
