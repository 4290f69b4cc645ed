#pragma once

#include "db/Tables.h"
#include "records/Pay_Recive.h"

struct RecordKind;

class Pay_Recive_Draft : public Tables, public PayReciveColumns
{
public:
    static inline const QString TABLE = QStringLiteral("pay_recive_draft");
    static inline const QString ID = QStringLiteral("pay_recive_draft_id");
    static inline const QString PARENT_ID = QStringLiteral("pay_recive_id");
    static inline const QString preImageName = QStringLiteral("pay_recive_draft_");

    // The draft read as a payment, with its key as the payment's id; removed or not.
    static Pay_Recive_i getInstance(qint64 key);
    // Its amount; 0 without a row.
    static double getAmount(qint64 key);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
