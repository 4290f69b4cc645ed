#pragma once

#include "db/Tables.h"

#include <QList>
#include <QString>

struct RecordKind;

// One invoice cost (a charge of its own line, such as shipping).
struct InvoiceCost_i
{
    qint64 ID = 0;
    QString NAME;
    double PRICE = 0;
    QString UNIT;
    QString INVOICE_INFO;
    QString INFO;
};

class InvoiceCost : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("invoice_cost");
    static inline const QString ID = QStringLiteral("invoice_cost_id");
    static inline const QString preImageName = QStringLiteral("invoice_cost_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString PRICE = QStringLiteral("price");
    static inline const QString UNIT = QStringLiteral("unit");
    static inline const QString INVOICE_INFO = QStringLiteral("invoice_info");
    static inline const QString INFO = QStringLiteral("info");

    // The readers find soft-deleted rows too; no row gives the empty record, "" and the
    // default unit.
    static InvoiceCost_i getInstance(qint64 id);
    static QString getName(qint64 id);
    static QString getUnit(qint64 id, const QString &def);
    // A user change; movement rows of the charge stay.
    static void remove(qint64 id);
    static void view(qint64 id);

    // Every live invoice cost in creation order, whoever inserted it, with its id, name, unit
    // and price.
    static QList<InvoiceCost_i> listInvoiceCosts();
    // The name search of the list, applied to the shown list in place: an empty text shows
    // the whole list in its order; otherwise, going through the list, a cost whose name holds
    // the text (ignoring case) is appended unless already shown, and any other is taken out.
    // A cost that matches again after a narrower text therefore comes last.
    static void search(const QList<InvoiceCost_i> &all, QList<InvoiceCost_i> &shown, const QString &text);
    // What the save refuses by itself, as the editor's fields do: no name, or a price that is
    // not a number or is negative; the field's message, or empty.
    static QString refusal(const InvoiceCost_i &values);
    // The editor's save, a user change: a new row under the id, or the row's update. A refused
    // row is not written; the refusal is returned.
    [[nodiscard]] static QString save(qint64 id, bool isNew, const InvoiceCost_i &values);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
