#pragma once

#include "core/Decimal.h"
#include "records/InvoiceSave.h"
#include "records/ListStruct.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

// The writes of the return editor's save, fed the plain values of the form: the header, its
// lines, the flags of what their totals depend on and the stock of every product concerned, all
// in one outermost unit of work (BEGIN IMMEDIATE). The check that no line takes back more than
// is left of the invoice line it returns runs inside that unit, so two editors, or two copies
// of the program on one account, are served one after the other and the second sees the first.
// Nothing here asks the user anything.
class ReturnSave
{
public:
    struct Request
    {
        bool isEdit = false;
        qint64 id = 0; // the return's business id; a new return gets it drawn inside the unit
        qint64 buyer = 0;
        qint64 seller = 0;
        QString dateTime;
        QString info;
        QString invoiceInfo;
        // Every line in list order, removed lines included: the row numbers are list
        // positions + 1.
        QList<ListStruct> lines;

        // A return of a sale: the shop sold, the goods come back in.
        bool isBackFromSell() const { return seller == -1; }
        qint64 person() const { return std::max(buyer, seller); }
    };

    // Writes the return in one unit of work and returns its business id. Throws
    // InvoiceSave::Refused with the over-return message of the first line that takes back more
    // than is left (nothing written), or the database's error (nothing written). An edit of a
    // return that is no longer live is refused with a runtime error.
    static qint64 write(const Request &request);

    // The over-return message of the first line (list order) that takes back more than is left
    // of its invoice line, else nothing. What is left: the invoice line's quantity while it is
    // live, less the live lines of other returns on it; this return's own lines on that line are
    // added first, and its stored lines are not another return's. Quantities are compared in
    // main units (a sub-unit quantity ÷ the product's zarib). Unlinked lines pass. Reads only:
    // call it inside the unit that writes, so that nothing can come between.
    static std::optional<QString> checkInventorys(const Request &request);

    // Σ fee × quantity of the lines that are not removed, exactly.
    static Decimal getAllPrice(const QList<ListStruct> &lines);
};
