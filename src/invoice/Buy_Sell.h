/*
 * Names the invoice table and its columns in one place, so that queries and the column list built
 * by first_columes() use the same spelling.
 */
#pragma once

#include "db/Tables.h"

class Buy_Sell : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("buy_sell");
    /* Refers to the invoice's own number, which lines and payments carry as well, and not to the
       row's primary key id. */
    static inline const QString ID = QStringLiteral("buy_sell_id");
    static inline const QString preImageName = QStringLiteral("buy_sell_");
    static inline const QString BUYER_ID = QStringLiteral("buyer_id");
    static inline const QString SELLER_ID = QStringLiteral("seller_id");
    /* Amount and pay are derived: Buy_Sell::update() overwrites them, so a value written by hand
       lasts until the next recomputation. */
    static inline const QString AMOUNT = QStringLiteral("amount");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString PAY = QStringLiteral("pay");
    static inline const QString OFF = QStringLiteral("off");
    static inline const QString OFF_PERCENT = QStringLiteral("off_percent");
    static inline const QString HAVE_TAX = QStringLiteral("have_tax");
    static inline const QString INVOICE_NUMBER = QStringLiteral("invoice_number");
    static inline const QString INVOICE_INFO = QStringLiteral("invoice_info");
    static inline const QString TRACKING_CODE = QStringLiteral("tracking_code");
    static inline const QString SEND_STATUS = QStringLiteral("send_status");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
