#pragma once

#include "db/Tables.h"
#include "records/Cheque.h"

struct RecordKind;

class Cheque_Draft : public Tables, public ChequeColumns
{
public:
    static inline const QString TABLE = QStringLiteral("cheque_draft");
    static inline const QString ID = QStringLiteral("cheque_draft_id");
    static inline const QString PARENT_ID = QStringLiteral("cheque_id");
    static inline const QString preImageName = QStringLiteral("cheque_draft_");

    // The draft read as a cheque, with its key as the cheque's id; removed or not.
    static Cheque_i getInstance(qint64 key);
    // Marks the draft dropped: not a user's write, so nothing is stamped and no run starts. The
    // row stays for the invoice's save, which removes its parent cheque.
    static void remove(qint64 key);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
