#pragma once

#include "db/KeyValue.h"
#include "records/ListStruct.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// The writes of the invoice editor's save, fed plain values the form prepared: the new invoice
// or the rewrite of a saved one, its lines, its payments and cheques, the stock of every item
// concerned, the catalogue prices the form chose and the totals, all in one outermost unit of
// work (BEGIN IMMEDIATE, so a second writer waits rather than failing on a stale snapshot).
// Nothing here asks the user anything: checks and dialogs stay with the form.
namespace InvoiceSave {

// One picture to move after the commit: the working copy's name and the real row's name, both
// without folder and extension.
struct ImageTransfer
{
    QString from;
    QString to;
    bool operator==(const ImageTransfer &o) const { return from == o.from && to == o.to; }
};

// A fee written back into the catalogue. Only the table's own price columns (`allowed`) reach
// the statement; any other name writes nothing.
struct PriceChange
{
    QString table;
    QStringList allowed;
    qint64 id = 0;
    QString column;
    double value = 0;
};

struct Request
{
    bool isBuy = false;
    bool isEdit = false;
    qint64 id = 0; // the invoice's business id
    qint64 buyer = 0;
    qint64 seller = 0;
    QString personName; // the name stored in the invoice row
    QString dateTime;
    double amount = 0;
    // The amount's text when a line's long amount makes it one a double cannot hold whole;
    // else empty (the double is written).
    QString amountText;
    double pay = 0;
    bool offIsPercent = false;
    double off = 0; // the typed discount, an amount or a percentage
    // The discount amount's text when a double cannot hold it whole (Test::longAmountText); else
    // empty (the double is written). A percentage has none.
    QString offText;
    QString trackingCode;
    qint64 haveTax = 0;
    QString info;
    QString invoiceInfo;
    // The number: typed (checked inside the unit) or to be drawn there. A drawn number skips
    // those another open sale holds.
    qint64 number = 0;
    bool drawNumber = false;
    std::function<bool(qint64)> numberReserved{};
    // Every line in list order, removed lines included.
    QList<ListStruct> lines;
    bool linesHaveTax = false; // the line editor's tax flag: whether line taxes count
    QList<PriceChange> prices;
    // The invoice's payment and cheque working copies are deleted in the same unit, once
    // written back: the save then commits once.
    bool dropDrafts = false;
};

struct Result
{
    qint64 number = 0;
    QList<ImageTransfer> transfers;
    // With `dropDrafts`: the pictures of the deleted working copies (names without folder and
    // extension), to delete after the commit and after the transfers.
    QStringList draftPictures;
};

// A save stopped inside the unit for a reason the user can act on (the number taken); nothing
// was written. `what()` is the message to show.
class Refused : public std::runtime_error
{
public:
    explicit Refused(const QString &message) : std::runtime_error(message.toStdString()), text(message) { }
    const QString text;
};

inline const QString numberTakenNow = QStringLiteral(
    "این شماره فاکتور هم‌اکنون استفاده شده است. لطفاً دوباره ذخیره کنید.");

// What the line's fields would refuse of a live line's count, price, discount and discount
// percentage (negative, unreadable, a percentage above 100), naming the line by its row among
// the live lines; an empty text when the line passes. Every document save with lines asks it.
QString lineRefusal(const ListStruct &line, qint64 row);

// Writes the invoice in one unit of work. Throws Refused (number taken meanwhile, a value the
// editor's fields would have refused, a line cut below what its returns took back), or the
// database's error; either way nothing is written. A new invoice whose id has a row already, and
// an edit of an invoice that is no longer live, are refused with a DbError-like runtime error.
Result write(const Request &request);

// The unit price stored in a movement row: after the line discount (an amount wins over a
// percentage here) and, when taxes count, the tax.
double lastPrice(const ListStruct &line, bool linesHaveTax);

// The invoice's payment and cheque working copies written back as real rows: cheques first,
// then payments, then every flagged payment posted. Nothing when the invoice, the buyer or the
// seller is 0. Catches nothing: call it inside the unit of work. A `year` (not -1) stamps rows it
// inserts with the invoice's fiscal year.
QList<ImageTransfer> activePayesAndCheques(qint64 invoiceId, qint64 buyer, qint64 seller, const QString &invoiceDate,
                                           qint64 year = -1);

// Deletes the invoice's payment and cheque working copies (in a unit of work of its own, or
// the caller's); returns their pictures' names without folder and extension, the payments'
// first, for the caller to delete once the rows are gone. Writes nothing when there are none.
QStringList deleteDrafts(qint64 invoiceId);

// Recomputes the stock cache of every product (without variant) and variant of the items once.
struct StockItem
{
    qint64 productId = 0;
    qint64 skuId = 0;
};
void refreshStock(const QList<StockItem> &items);

} // namespace InvoiceSave
