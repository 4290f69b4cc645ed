#pragma once

#include "db/Tables.h"

#include <QPair>

class SKU_Attribute : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("sku_attribute");
    static inline const QString ID = QStringLiteral("sku_attribute_id");
    static inline const QString preImageName = QStringLiteral("sku_attribute_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString TYPE = QStringLiteral("type");
    static inline const QString INFO = QStringLiteral("info");

    // Soft-deleted rows are read too; no row gives "" and 0.
    static QString getName(qint64 id);
    static qint64 getType(qint64 id);

    // The default colour values: name and colour code, in the order of their ids 11 … 22.
    static QList<QPair<QString, QString>> getColors();
    // Attribute 1 "رنگ" (colour) with its values, unless attribute 1 exists (live or removed).
    static void createDefColorAttr();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
