#pragma once

#include "db/Tables.h"

class SKU_Value : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("sku_value");
    static inline const QString ID = QStringLiteral("sku_value_id");
    static inline const QString ATTRIBUTE_ID = QStringLiteral("sku_attribute_id");
    static inline const QString preImageName = QStringLiteral("sku_value_");
    static inline const QString SKU_ATTRIBUTE_ID = QStringLiteral("sku_attribute_id");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString COLOR_CODE = QStringLiteral("color_code");
    static inline const QString INFO = QStringLiteral("info");

    // Soft-deleted rows are read too; no row gives "".
    static QString getName(qint64 id);
    static QString getColor(qint64 id);
    // A user change. Variants that use the value keep their pairs.
    static void remove(qint64 id);

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
