#pragma once

#include "db/Tables.h"

class SKU_Attribute : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("sku_attribute");
    static inline const QString ID = QStringLiteral("sku_attribute_id");
    static inline const QString preImageName = QStringLiteral("sku_attribute_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString TYPE = QStringLiteral("type");
    static inline const QString INFO = QStringLiteral("info");

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
