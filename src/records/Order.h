#pragma once

#include "db/Tables.h"

struct RecordKind;

class Order : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("orderr");
    static inline const QString ID = QStringLiteral("orderr_id");
    static inline const QString PERSON_ID = QStringLiteral("person_id");
    static inline const QString preImageName = QStringLiteral("orderr_");
    static inline const QString TITLE = QStringLiteral("title");
    static inline const QString MOBILE = QStringLiteral("mobile");
    static inline const QString NOTE = QStringLiteral("note");
    static inline const QString CONTENT = QStringLiteral("content");
    static inline const QString ADDRESS = QStringLiteral("address");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
