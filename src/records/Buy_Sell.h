#pragma once

#include "core/Decimal.h"
#include "core/LongAmounts.h"
#include "db/Recompute.h"
#include "db/Tables.h"
#include "records/DocumentHeader.h"

#include <QColor>
#include <QStringList>

struct RecordKind;

// One shipping status of a sale: its stored value and its label.
struct ShippingStatus
{
    qint64 value = 0;
    QString label;
};

// One invoice header. The person list and view fill only the ids and the date; getInstance
// fills every field but longDate.
struct Buy_Sell_i
{
    qint64 buy_sell_id = 0;
    qint64 buyer_id = 0;
    qint64 seller_id = 0;
    QString date_time;
    qint64 longDate = 0; // date_time as one number (MyDate::convertDateToLongDate)
    double amount = 0;
    // The stored amount's text when a double cannot hold it whole (Test::longAmountText); else
    // empty.
    QString amountText;
    double pay = 0;
    // The stored `pay` as its text when a double cannot hold it whole; else empty.
    QString payText;
    double off = 0;
    // The stored `off` as its text when a double cannot hold it whole; else empty.
    QString offText;
    double off_percent = 0;
    qint64 have_tax = 0;
    qint64 invoice_number = 0;
    qint64 send_status = 0;
    QString tracking_code;
    QString info;
    QString invoice_info;
    qint64 update_time_milli = 0;
    qint64 insert_time_milli = 0;
};

// One line of the lines table of an invoice or a return, worked out exactly.
struct BuyListRow
{
    // What the line sells; a tap on its name opens that catalogue row (a free row: nothing).
    enum class Kind { Product, Variant, Service, InvoiceCost, Free };
    qint64 number = 0; // 1, 2, 3 … in the document's order
    Kind kind = Kind::Free;
    qint64 itemId = 0; // the product, variant, service or cost
    QString name;
    QString unit; // the sub-unit for a line in sub-units
    double quantity = 0; // the larger of input and output
    double fee = 0;
    // A line stored with an amount a double cannot hold whole is worked out from its texts: the
    // texts of its quantity and fee when long (else empty), and `exact` set.
    QString quantityText, feeText;
    bool exact = false;
    double offPercent = 0; // above 0: the discount was a percentage of the fee
    Decimal discount; // per unit
    Decimal tax; // per unit; 0 without the invoice's tax
    Decimal total;
    QString info;
};

struct BuyListTable
{
    bool invoice = false; // an invoice (with its discount column), not a return
    bool haveTax = false; // the tax column
    QList<BuyListRow> rows;
    double quantity = 0;
    Decimal discount; // Σ discount × quantity
    Decimal sum;
    bool exact = false; // a row is
    // The exact Σ quantity (of the exact rows' texts and the others' doubles).
    Decimal exactQuantity;
};

class Buy_Sell : public Tables, public DocumentHeaderColumns, public RowRecompute<Buy_Sell>
{
public:
    static inline const QString TABLE = QStringLiteral("buy_sell");
    static inline const QString ID = QStringLiteral("buy_sell_id");
    static inline const QString preImageName = QStringLiteral("buy_sell_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString PAY = QStringLiteral("pay");
    static inline const QString OFF = QStringLiteral("off");
    static inline const QString OFF_PERCENT = QStringLiteral("off_percent");
    static inline const QString HAVE_TAX = QStringLiteral("have_tax");
    static inline const QString INVOICE_NUMBER = QStringLiteral("invoice_number");
    static inline const QString TRACKING_CODE = QStringLiteral("tracking_code");
    static inline const QString SEND_STATUS = QStringLiteral("send_status");

    // Recomputes and stores the invoice's `amount` (its live lines less the discount) and `pay`
    // (its live payments), clearing `must_update`; a plain write, neither stamped nor
    // synchronised. Returns the stored amount; id 0 does nothing and gives 0.
    static double update(qint64 id);
    // update, giving the text it stored in `amount` (a null text for id 0, which writes nothing).
    static QString updateStoredAmount(qint64 id);
    // The first row with the business id, whatever its remove flag and year; the empty record
    // (ids and amounts 0) when there is none.
    static Buy_Sell_i getInstance(qint64 id);
    // A purchase: the stored buyer is the shop (-1).
    static bool isBuy(qint64 id);
    // The invoice's live lines in their order, one text line each ending in a line break:
    // name, quantity, unit, " فی " and the unit price. A purchase counts its lines' inputs,
    // anything else their outputs; empty without lines.
    static QString getBuyListAsText(qint64 id);
    // The same lines (of the return when back_buy_sell_id is above 0) as the export's product
    // lines: formatted fee, unit (the sub-unit for a line in sub-units), formatted quantity
    // (input of a purchase, output of a sale, the larger of both on a return) and name.
    static QList<QStringList> getBuyListAsArray(qint64 id, qint64 back_buy_sell_id = 0);
    // The lines table of the invoice (id above 0) or else of the return: exact by the line
    // rule of InvoiceAmount::line, the tax only on an invoice with tax. Empty with neither.
    static BuyListTable getBuyListAsTable(qint64 id, qint64 back_buy_sell_id);
    // The stored `have_tax`; 0 without a row.
    static qint64 get_tax(qint64 id);
    // The invoice's buyer or seller, removed or not; 0 when there is no such invoice. A sale
    // has seller -1 (the shop), a purchase buyer -1.
    static qint64 get_buyer_id(qint64 id);
    static qint64 get_seller_id(qint64 id);
    // Stores in `pay` the exact sum of the invoice's live payments of the fiscal year; a plain
    // write, neither stamped nor synchronised. Gives that total, every digit of a long stored
    // amount in it (the stored `pay` is its double unless the sum is long).
    static AmountTotal checkPayes(qint64 id);
    // The stored `pay`; 0 when there is no such invoice.
    static double getPayes(qint64 id);
    static bool haveTax(qint64 id);
    // The number to propose for a new sale / purchase of the fiscal year: one above the highest
    // live number of that kind, or the start setting ("invoice_number" / "buy_invoice_info",
    // default 1) when that is higher or the year has none yet. Index look-ups only. The year is
    // that of the invoice `invoiceId` when it is stored (an edit of an earlier year's invoice is
    // numbered in its own year), else the current one.
    static qint64 getNextSellInvoiceNumber(qint64 invoiceId = 0);
    static qint64 getNextBuyInvoiceNumber(qint64 invoiceId = 0);
    // Whether another live sale / purchase of the fiscal year (not the invoice `id`) already
    // has this number; the year as above.
    static bool isSellInvoiceNumberExist(qint64 number, qint64 id);
    static bool isBuyInvoiceNumberExist(qint64 number, qint64 id);

    // The shipping statuses a sale moves between, in their order: 0 not sent, 3 being
    // prepared, 7 sent.
    static const QList<ShippingStatus> &shippingStatuses();
    // The colour of a status; anything but 0 and 3 shows as sent.
    static QColor getShippingStatusColor(qint64 status);
    // User writes (stamped, synchronised).
    static void setTrackingCode(qint64 id, const QString &code);
    static void setStatus(qint64 id, qint64 status);

    // Removes the invoice with its live lines, payments (and their deposits and withdrawals)
    // and cheques, whatever fiscal year they carry, in one unit of work: a failure leaves every
    // row as it was and is thrown. The person is flagged stale inside the unit and recomputed
    // after it. Id 0 does nothing. An invoice a live return takes goods back from is refused
    // with InvoiceSave::Refused, nothing written.
    static void remove(qint64 id);
    // Opens the invoice's view.
    static void view(qint64 id);

    // update of every live invoice of the fiscal year, or only of the flagged ones, and the
    // invoice step of the whole-database recomputation: RowRecompute's, in place of the
    // tables' own.
    using RowRecompute<Buy_Sell>::updateAll;
    using RowRecompute<Buy_Sell>::mustUpdate;

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
