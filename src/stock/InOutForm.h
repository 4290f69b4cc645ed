#pragma once

#include "db/Img.h"
#include "records/InOut.h"

#include <QString>

// What the editor opens on: an existing movement (its row then fills the rest), or the product,
// variant, service or invoice cost to move in or out.
struct InOutFormArgs
{
    qint64 movementId = 0;
    qint64 productId = 0;
    qint64 skuId = 0;
    bool input = true;
    qint64 serviceId = 0;
    qint64 invoiceCostId = 0;
};

// What the manual input and output editor shows and writes: one movement row of a product or
// variant, or an existing row of any kind (invoice and return lines, services and invoice costs
// included). The screen keeps the field texts; this class reads the row and the item, answers
// the rights, the labels, the stock line and the price button, and writes the row.
class InOutForm : public InOutFormArgs
{
public:
    using Args = InOutFormArgs;
    // A number field: the text it showed at opening and the stored value behind it, so that a
    // field the user left alone writes that value, not its rounded display.
    struct Number
    {
        QString shown;
        double value = 0;
        double read(const QString &typed) const;
        // Why a typed text cannot be read (an untouched field always can), as the field's
        // message; empty when it can.
        QString refusal(const QString &typed, const QString &fieldName) const;
    };
    // The texts of the form at the moment of the save.
    struct Typed
    {
        QString name;
        QString count;
        QString fee;
        QString off;
        QString offPercent;
        QString dateTime;
        QString info;
        QString expiry;
    };

    explicit InOutForm(const Args &args);

    // The right to open the form: add_/edit_ input or output, and for an existing invoice or
    // return line the edit right of that document as well.
    bool mayOpen() const;
    // The document rights of an existing row (true: denied). Rows of no document pass.
    static bool documentDenied(const InOut_i &row);
    // Removes the row (InOut::remove) and at once brings the product's stock and the invoice's
    // totals up to date, in one unit of work.
    static void removeRow(const InOut_i &row);
    // Why a typed quantity cannot be stored (none, or below zero); empty when it can.
    static QString quantityRefusal(double quantity);
    // The stock cache of the moved product or variant, after a new row.
    static void recount(bool advanced, qint64 productId, qint64 skuId);

    QString title() const;
    // "تعداد" and the unit between parentheses.
    QString countLabel() const;
    QString unitName() const;
    // "موجودی: " and the stock, for outputs of a product or variant; empty otherwise.
    QString stockText() const;
    bool showsNoBenefit() const { return !input; }
    bool showsVariant() const { return advanced || skuId > 0; }
    bool showsStore() const { return productId > 0; }
    bool showsExpiry() const { return input && productId > 0; }
    bool showsUnitToggle() const { return hasSub; }

    // Flips the unit and gives the price field's new text (empty when the buy price is hidden).
    QString toggleUnit();
    // Takes the variant and gives the price field's new text ("0" when the buy price is hidden).
    QString chooseVariant(qint64 sku);
    // The price button: the typed price differs from the stored one, is not 0, the row is not
    // an invoice cost, and the user may change that price.
    bool priceButtonShown(const QString &typedFee) const;
    // Stores the typed price as the item's price; it becomes the reference price.
    void updatePrice(const QString &typedFee);

    // The first refusal of the save, or empty.
    QString check(const Typed &typed) const;
    // Writes the row (after check passed): the row, the invoice's totals and the stock cache in
    // one unit of work, then the picture. Returns the movement id (new or edited).
    qint64 save(const Typed &typed, Img::TakenPicture &picture);

    bool edit = false;
    bool isSub = false;
    bool hasSub = false;
    bool advanced = false;
    bool noBenefit = false;
    double zarib = 0;
    qint64 storeId = 0;
    int expiryType = 0;
    qint64 buySellId = 0;
    double refPrice = 0;
    InOut_i row; // the stored row of an existing movement

    // Texts and numbers the form opens with.
    QString name;
    QString skuName;
    QString dateTime;
    QString info;
    QString expiry;
    Number count;
    Number fee;
    Number off;
    Number offPercent;

private:
    // The stored price of the item in the current unit and direction.
    QString priceColumn() const;
    double itemPrice() const;
    bool buyPriceHidden() const;
    Number priceNumber(double value) const;
};
