#pragma once

#include "db/Tables.h"

struct RecordKind;

struct BackBuySell_i
{
    qint64 back_buy_sell_id = 0;
    qint64 buyer_id = 0;
    qint64 seller_id = 0;
    QString date_time;
    QString invoice_info;
};

class BackBuySell : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("back_buy_sell");
    static inline const QString ID = QStringLiteral("back_buy_sell_id");
    static inline const QString preImageName = QStringLiteral("back_buy_sell_");
    static inline const QString BUYER_ID = QStringLiteral("buyer_id");
    static inline const QString SELLER_ID = QStringLiteral("seller_id");
    static inline const QString AMOUNT = QStringLiteral("amount");
    static inline const QString INVOICE_INFO = QStringLiteral("invoice_info");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");

    // Recomputes and stores the return's `amount` (its live lines, every fiscal year) and
    // clears `must_update`; a plain write. Returns the stored amount.
    static double update(qint64 id);
    // The first row with the business id, removed or not; the empty record when there is none.
    static BackBuySell_i getInstance(qint64 id);
    static void updateAll(qint64 year);
    static void mustUpdate(qint64 year);
    static void updateAll();
    static void mustUpdate();
    static void installRecompute();

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
