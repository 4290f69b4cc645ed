#pragma once

#include "db/Tables.h"

struct RecordKind;

struct PreInvoice_i
{
    qint64 pre_invoice_id = 0;
    qint64 person_id = 0;
    QString content; // the lines as ListStruct::encode writes them
    qint64 have_tax = 0;
    QString name, phone, address; // the walk-in buyer
    QString date_time;
    // From the details JSON.
    double off = 0;
    double off_percent = 0;
    QString invoice_info;
};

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

    // The first row with the business id; the empty record when there is none.
    static PreInvoice_i getInstance(qint64 id);
    // 0 for a walk-in buyer.
    static qint64 getPersonId(qint64 id);
    static bool haveTax(qint64 id);
    static QString getDateTime(qint64 id);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
