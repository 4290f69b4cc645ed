/*
 * Names the note table and its columns as shared constants, so that the column list and the code
 * that builds SQL use the same spelling.
 */
#pragma once

#include "db/Tables.h"

/* Tables reaches the table's name and layout through the two overrides; the class itself holds no
   data for a row. */
class Note : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("note");
    /* Separate from the primary key "id". It has the form of table name plus "_id", the pattern by
       which Recompute builds the id column of a step's table. */
    static inline const QString ID = QStringLiteral("note_id");
    static inline const QString preImageName = QStringLiteral("note_");
    static inline const QString PERSON_ID = QStringLiteral("person_id");
    static inline const QString PRODUCT_ID = QStringLiteral("product_id");
    static inline const QString CHEQUE_ID = QStringLiteral("cheque_id");
    static inline const QString PAY_RECIVE_ID = QStringLiteral("pay_recive_id");
    static inline const QString BUY_SELL_ID = QStringLiteral("buy_sell_id");
    static inline const QString TITLE = QStringLiteral("title");
    static inline const QString CONTENT = QStringLiteral("content");
    static inline const QString COLOR = QStringLiteral("color");
    static inline const QString STICKER = QStringLiteral("sticker");
    static inline const QString IS_PINNED = QStringLiteral("is_pinned");
    static inline const QString IS_DONE = QStringLiteral("is_done");
    static inline const QString HAS_ALARM = QStringLiteral("has_alarm");
    static inline const QString ALARM_DATE = QStringLiteral("alarm_date");
    static inline const QString ALARM_FIRED = QStringLiteral("alarm_fired");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
