#pragma once

#include "db/KeyValue.h"
#include "product/OnlineFeatures.h"
#include "product/ShownNumbers.h"

#include <QHash>
#include <QList>
#include <QString>

// What the normal product editor holds, as the texts of its fields, and the rules by which
// its save checks and writes them. The screen only gathers the texts.
class NormalProductForm : public OnlineFeatureList
{
public:
    enum Field {
        Name,
        Code,
        Barcode,
        Unit,
        UnitSub,
        Zarib,
        CartonQty,
        OpeningMain,
        OpeningSub,
        BuyPrice,
        BuyPriceSub,
        SellPrice,
        SellPriceSub,
        SellPrice2,
        SellPriceSub2,
        Info,
        InvoiceInfo,
        MinExpire,
        MinInventory,
        Tax,
        Weight,
        Length,
        Width,
        Height,
        OnlineInfo,
        OnlineOff,
        FieldCount
    };

    // Why a save stops; Ok when it may write.
    enum class Check {
        Ok,
        EmptyName,
        DuplicateName,
        ZeroBuyPrice,
        DuplicateCode,
        DuplicateBarcode,
        ZeroFactor,
        BadNumber
    };

    // Warnings the user passed with "ذخیره کن"; they are not asked again.
    struct Switches
    {
        bool name = true;
        bool zeroBuyPrice = true;
        bool code = true;
        bool barcode = true;
    };

    NormalProductForm();

    // The stored product's values as the editor shows them. Without the buy-price right the
    // buy prices stay empty. A copy starts from them in new mode.
    static NormalProductForm load(qint64 productId, bool hideBuyPrices);

    QString text(Field f) const { return m_text[f]; }
    void setText(Field f, const QString &t) { m_text[f] = t; }

    qint64 mainGroup = 0;
    qint64 subGroup = 0;
    QList<qint64> tags;
    bool hasSubUnit = false;
    qint64 type = 0;
    qint64 isOnline = 0;

    // The form in which a field is written. A number field still showing what it showed when
    // the product was read writes the stored value (the shown text is rounded to the account's
    // decimals); any other text is read as a number.
    QString number(Field f) const;
    QString barcodeColumn() const;
    QString tagsText() const;
    QString detailsText() const;

    QString mainUnitSuffix() const;
    QString subUnitSuffix() const;
    QString unitExplanation() const;

    // The first reason the save stops, in the order the user is asked.
    Check check(qint64 productId, bool editMode, const Switches &switches) const;
    static QString checkTitle(Check c);
    static QString checkText(Check c);
    // For BadNumber: the message of the first number field whose text cannot be stored (not a
    // number, negative, or longer than an amount field holds), naming the field.
    QString numberRefusal() const;
    static bool isWarning(Check c);

    // The product row of an insert (id drawn by the caller) and of an update.
    KeyValues insertValues(qint64 productId) const;
    KeyValues updateValues(bool writeBuyPrices) const;
    // The opening-stock movement rows of a new product (none for a quantity of 0).
    QList<KeyValues> openingStockRows(qint64 productId, qint64 storeId, const QString &dateTime) const;

private:
    void appendTail(KeyValues &v) const;

    QString m_text[FieldCount];
    ShownNumbers m_shown;
};
