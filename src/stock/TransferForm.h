#pragma once

#include "core/Decimal.h"
#include "db/Img.h"
#include "records/InOut.h"
#include "stock/InOutForm.h"

#include <QList>
#include <QString>

// A move of one product (or one variant) from one store to another: a single movement row
// whose `input` is the quantity, `store_id` the destination and `from_store_id` the source.
// The editor keeps the field texts; this class reads the row or the item, answers the rights,
// the labels and the refusals, and writes the row with the stock cache.
class TransferForm
{
public:
    struct Args
    {
        qint64 transferId = 0;
        qint64 productId = 0;
        qint64 skuId = 0;
    };
    // The texts of the form at the moment of the save.
    struct Typed
    {
        QString count;
        QString dateTime;
        QString info;
    };

    explicit TransferForm(const Args &args);

    // "add_input" for a new transfer, "edit_input" of the row for an existing one.
    bool mayOpen() const;
    QString title() const;
    // The unit the quantity is typed in ("عدد" when the product names none).
    QString unitName() const;
    // "تعداد" and the unit between parentheses.
    QString countLabel() const;
    bool showsVariant() const { return advanced || skuId > 0; }
    bool showsUnitToggle() const { return hasSub; }

    void toggleUnit() { isSub = !isSub; }
    void chooseVariant(qint64 sku);

    // What the source store can send, in the unit of the form: its cached stock, with the
    // quantity of the transfer being edited given back while it still leaves that store.
    double available() const;
    // The first refusal of the save, or empty.
    QString check(const Typed &typed) const;
    // Writes the row and the stock cache in one unit of work, then the picture. Returns the
    // transfer's id (new or edited).
    qint64 save(const Typed &typed, Img::TakenPicture &picture);

    // The live transfers of a product (skuId 0) or of one variant, newest first, of every
    // fiscal year; at right value 1 only those the user inserted, at 0 none.
    static QList<InOut_i> list(qint64 productId, qint64 skuId, int right, const QString &userName);
    // Deleting a transfer asks "edit_input" of the row, whatever its quantity.
    static bool removeDenied(const InOut_i &row);
    // Main or sub unit name of the row's product ("عدد" when it names none).
    static QString unitOf(const InOut_i &row);

    qint64 transferId = 0;
    qint64 productId = 0;
    qint64 skuId = 0;

    bool edit = false;
    bool isSub = false;
    bool hasSub = false;
    bool advanced = false;
    qint64 fromStoreId = 0;
    qint64 toStoreId = 0;
    InOut_i row; // the stored row of an existing transfer

    QString name;
    QString skuName;
    QString dateTime;
    QString info;
    InOutForm::Number count;

private:
    Decimal availableExact() const;
};
