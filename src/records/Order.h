#pragma once

#include "db/Tables.h"

struct RecordKind;

// One order as the screens read it; a missing row gives id 0, person 0 and empty texts.
struct Order_i
{
    qint64 ID = 0;
    qint64 PERSON_ID = 0;
    QString TITLE;
    QString CONTENT; // the lines as stored: a JSON array of line objects
    QString DATE_TIME;
    QString MOBILE;
    QString NOTE;
    QString ADDRESS;
    QString INFO;
};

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

    // Removed rows are read too: a removed order can still be shown and finalised.
    static Order_i getInstance(qint64 id);
    // A user's soft delete; nothing else is touched.
    static void remove(qint64 id);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
