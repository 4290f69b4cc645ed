#pragma once

#include "db/Tables.h"

struct RecordKind;

// One pre-invoice as stored; a missing row reads as every default.
struct PreInvoice_i
{
    qint64 pre_invoice_id = 0;
    qint64 person_id = 0; // 0 for a walk-in buyer
    QString content; // the lines as ListStruct::encode writes them, removed ones included
    double sum = 0;
    bool have_tax = false;
    QString name, phone, address; // the walk-in buyer
    QString details; // the raw JSON text
    QString info;
    QString date_time;
    // From details: the percentage wins when above 0, else the amount.
    double off = 0;
    // The discount amount's text as stored when a double cannot hold it whole; else empty.
    QString offText;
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
    // The keys of details, in the order they are written.
    static inline const QString OFF = QStringLiteral("off");
    static inline const QString OFF_PERCENT = QStringLiteral("off_percent");
    static inline const QString INVOICE_INFO = QStringLiteral("invoice_info");

    // The first row with the business id, removed or not; the empty record when there is none.
    static PreInvoice_i getInstance(qint64 id);
    // 0 for a walk-in buyer.
    static qint64 getPersonId(qint64 id);
    static bool haveTax(qint64 id);
    static QString getDateTime(qint64 id);
    // A soft delete by the user; nothing depends on a pre-invoice.
    static void remove(qint64 id);
    // Opens the editor on the pre-invoice (no person given).
    static void view(qint64 id);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
