#pragma once

#include "db/Tables.h"

struct RecordKind;

class Cost_Group : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("cost_group");
    static inline const QString ID = QStringLiteral("cost_group_id");
    static inline const QString preImageName = QStringLiteral("cost_group_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString INFO = QStringLiteral("info");

    // The group's name, removed or not; "" for 0 or a missing group.
    static QString getName(qint64 id);
    // Soft-deletes the group; its costs keep pointing at it.
    static void remove(qint64 id);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
