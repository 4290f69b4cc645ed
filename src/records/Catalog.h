#pragma once

#include "db/Tables.h"

struct RecordKind;

class Catalog : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("catalog");
    static inline const QString ID = QStringLiteral("catalog_id");
    static inline const QString preImageName = QStringLiteral("catalog_");
    static inline const QString TITLE = QStringLiteral("title");
    static inline const QString CONTENT = QStringLiteral("content");
    static inline const QString IS_ONLINE = QStringLiteral("is_online");
    static inline const QString PRICE_ID = QStringLiteral("price_id");
    static inline const QString SHOW_ONLY_AVAILABLE_GOODS = QStringLiteral("show_only_available_goods");
    static inline const QString ORDER_UNAVAILABLE_GOODS = QStringLiteral("order_unavailable_goods");
    static inline const QString INVENTORY_UNLIMIT = QStringLiteral("inventory_unlimit");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
