#pragma once

#include "db/Tables.h"

struct RecordKind;

class PreInvoice : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("pre_invoice");
    static inline const QString ID = QStringLiteral("pre_invoice_id");
    static inline const QString PERSON_ID = QStringLiteral("person_id");
    static inline const QString preImageName = QStringLiteral("pre_invoice_");
    static inline const QString CONTENT = QStringLiteral("content");
    static inline const QString SUM = QStringLiteral("sum");
    static inline const QString HAVE_TAX = QStringLiteral("have_tax");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString PHONE = QStringLiteral("phone");
    static inline const QString ADDRESS = QStringLiteral("address");
    static inline const QString DETAILS = QStringLiteral("details");
    static inline const QString DATE_TIME = QStringLiteral("date_time");
    static inline const QString INFO = QStringLiteral("info");

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
