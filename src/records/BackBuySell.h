#pragma once

#include "db/Recompute.h"
#include "db/Tables.h"
#include "records/DocumentHeader.h"

#include <QFuture>
#include <QList>

struct RecordKind;

// One return header; every field 0 or empty when there is no such return.
struct BackBuySell_i
{
    qint64 back_buy_sell_id = 0;
    qint64 buyer_id = 0;
    qint64 seller_id = 0;
    double amount = 0;
    QString invoice_info;
    QString info;
    QString date_time;
    qint64 insert_time_milli = 0;
};

class BackBuySell : public Tables, public DocumentHeaderColumns, public RowRecompute<BackBuySell>
{
public:
    static inline const QString TABLE = QStringLiteral("back_buy_sell");
    static inline const QString ID = QStringLiteral("back_buy_sell_id");
    static inline const QString preImageName = QStringLiteral("back_buy_sell_");

    // Recomputes and stores the return's `amount` (its live lines, every fiscal year) and
    // clears `must_update`; a plain write. Returns the stored amount.
    static double update(qint64 id);
    // update, giving the text it stored in `amount`.
    static QString updateStoredAmount(qint64 id);
    // The first row with the business id in the current fiscal year, removed or not; the empty
    // record when there is none.
    static BackBuySell_i getInstance(qint64 id);
    // Removes the return with every live line it has, whatever fiscal year they carry, in one
    // unit of work: a failure leaves every row as it was and is thrown. The person is flagged
    // inside the unit and recomputed after it; the returned future is the recomputation of the
    // stock (and everything else flagged) that is started then, not waited for.
    static QFuture<void> remove(qint64 id);
    // The lines of the current fiscal year's returns whose returned movement belongs to no
    // invoice: grouped by that movement, in the order the movements are first returned.
    static QList<qint64> getBuySellBackIDs();
    // Opens the return's view.
    static void view(qint64 id);
    // The stored sides, whatever the row's remove flag and year; 0 without a row. A return of a
    // sale has the shop (-1) as seller.
    static bool isBackFromSell(qint64 id);
    static qint64 getSellerId(qint64 id);
    static qint64 getBuyerId(qint64 id);
    // RowRecompute's, in place of the tables' own.
    using RowRecompute<BackBuySell>::updateAll;
    using RowRecompute<BackBuySell>::mustUpdate;

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
