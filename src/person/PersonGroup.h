#pragma once

#include "db/Tables.h"

// One person group as the lists and tags show it.
struct PersonGroup_i
{
    qint64 person_group_id = 0;
    QString name;
    QString emoji;
    qint64 type = 0;
};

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

    // The live groups, read once per process and handed to every caller; mustReload reads
    // them again (callers that must see groups added since). UI thread only.
    static const QList<PersonGroup_i> &getPersonGroupArray(bool mustReload = false);
    // The live groups read afresh, without the cache (a worker's own connection reads this).
    static QList<PersonGroup_i> readPersonGroups();
    // Removed groups stay readable, so a person's old groups still show their names.
    static PersonGroup_i getInstance(qint64 id);
    static QString getName(qint64 id);
    static QString getEmoji(qint64 id);
    static qint64 getType(qint64 id);
    // Soft delete as a user write; a parent group (type 1) takes its children with it.
    // Persons keep the ids in their `person_group`.
    static void remove(qint64 id);

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
