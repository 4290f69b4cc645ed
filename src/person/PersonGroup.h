#pragma once

#include "db/Tables.h"

class PersonGroup : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("person_group");
    static inline const QString ID = QStringLiteral("person_group_id");
    static inline const QString preImageName = QStringLiteral("person_group_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString TYPE = QStringLiteral("type");
    static inline const QString PARENT = QStringLiteral("parent");
    static inline const QString EMOJI = QStringLiteral("emoji");
    static inline const QString INFO = QStringLiteral("info");

    // Groups 1 "مشتری" and 2 "فروشنده", unless group 1 exists (live or removed).
    static void createDefGroups();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
