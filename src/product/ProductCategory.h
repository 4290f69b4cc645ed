#pragma once

#include "db/Tables.h"

class ProductCategory : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("product_category");
    static inline const QString ID = QStringLiteral("product_category_id");
    static inline const QString preImageName = QStringLiteral("product_category_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString EMOJI = QStringLiteral("emoji");
    static inline const QString TYPE = QStringLiteral("type");
    static inline const QString PARENT = QStringLiteral("parent");
    static inline const QString INFO = QStringLiteral("info");

    // Kinds of row (`type`).
    static constexpr qint64 MainGroup = 1;
    static constexpr qint64 SubGroup = 2;
    static constexpr qint64 Tag = 3;

    // Removed rows are read too, whatever their type; no row gives "" and 0.
    static QString getName(qint64 id);
    static QString getEmoji(qint64 id);
    static qint64 getType(qint64 id);
    // The product editors' read-only group field: "main / sub", "main  " without a sub-group
    // name, two blanks without either.
    static QString getProductGroup(qint64 mainGroup, qint64 subGroup);
    // "main / sub", or "main" alone; "" when the product has no main group name.
    static QString getGroupLongName(qint64 productId);
    // Removes the row and, for a main group, its sub-groups, in one unit of work. Products keep
    // their references.
    static void remove(qint64 id);

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
