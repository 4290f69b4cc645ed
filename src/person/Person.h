#pragma once

#include "db/Tables.h"

class Person : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("person");
    static inline const QString ID = QStringLiteral("person_id");
    static inline const QString preImageName = QStringLiteral("person_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString SELL = QStringLiteral("sell");
    static inline const QString BUY = QStringLiteral("buy");
    static inline const QString PAY = QStringLiteral("pay");
    static inline const QString RECEIVE = QStringLiteral("receive");
    static inline const QString BACK_FROM_SELL = QStringLiteral("back_from_sell");
    static inline const QString BACK_FROM_BUY = QStringLiteral("back_from_buy");
    static inline const QString PHONE = QStringLiteral("phone");
    static inline const QString ADDRESS = QStringLiteral("address");
    static inline const QString POSTAL_CODE = QStringLiteral("postal_code");
    static inline const QString PERSON_GROUP = QStringLiteral("person_group");
    static inline const QString BIRTHDAY = QStringLiteral("birthday");
    static inline const QString CODE_SHENASE_MELI = QStringLiteral("code_shenase_meli");
    static inline const QString CODE_EGHTESADI = QStringLiteral("code_eghtesadi");
    static inline const QString LOCATION = QStringLiteral("location");
    static inline const QString LINK = QStringLiteral("link");
    static inline const QString VIEW = QStringLiteral("view");
    static inline const QString INFO = QStringLiteral("info");

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
