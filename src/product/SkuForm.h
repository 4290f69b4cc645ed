#pragma once

#include "db/KeyValue.h"
#include "product/OnlineFeatures.h"
#include "product/NormalProductForm.h"
#include "product/ShownNumbers.h"

#include <QList>
#include <QString>

#include <optional>

// What the variant editor holds, as the texts of its fields and the value chosen for each of
// its product's attributes, and the rules by which its save checks and writes them. The screen
// only gathers the texts. The checks and their texts are the product editor's.
class SkuForm : public OnlineFeatureList
{
public:
    enum Field {
        Name,
        Code,
        FirstInventory,
        BuyPrice,
        SellPrice,
        SellPrice2,
        Info,
        InvoiceInfo,
        Barcode,
        MinExpire,
        MinInventory,
        Weight,
        Length,
        Width,
        Height,
        OnlineInfo,
        OnlineOff,
        FieldCount
    };
    using Check = NormalProductForm::Check;
    using Switches = NormalProductForm::Switches;

    // One attribute of the product and the value chosen for it (0: none yet).
    struct Entry
    {
        qint64 attributeId = 0;
        qint64 valueId = 0;
    };

    // A new variant of the product (skuId 0), an existing variant, or (copy) a new variant of
    // the same product starting from an existing one's values and choices. Without the
    // buy-price right the buy price stays empty.
    static SkuForm open(qint64 productId, qint64 skuId, bool copy, bool hideBuyPrice);

    qint64 productId() const { return m_productId; }
    // 0 for a new variant and a copy.
    qint64 skuId() const { return m_skuId; }
    bool editMode() const { return m_edit; }

    QString text(Field f) const { return m_text[f]; }
    void setText(Field f, const QString &t) { m_text[f] = t; }

    // One per attribute of the product, in the product's order.
    QList<Entry> entries;
    // The stored pairs could not be read: no value starts chosen, and the save writes fresh
    // pairs from the entries.
    bool attributesUnreadable = false;
    qint64 isOnline = 0;

    // " (unit)" after the labels of the opening stock and the prices.
    QString unitSuffix() const;
    // The pairs of the entries, compact JSON: [{"a":1,"b":11},{"a":3,"b":0}]; "[]" without any.
    QString attributesJson() const;
    QString number(Field f) const { return m_shown.number(f, m_text[f]); }

    // The first reason the save stops, in the order the user is asked.
    Check check(const Switches &switches) const;
    // Why a number field's text cannot be stored (a letter, an exponent, more digits than an
    // amount holds), with the field's name; empty when every number may be written.
    QString numberRefusal() const;

    KeyValues insertValues(qint64 newSkuId) const;
    KeyValues updateValues(bool writeBuyPrice) const;
    // The opening-stock movement of a new variant; none for a quantity that is not above 0.
    std::optional<KeyValues> openingStockRow(qint64 newSkuId, qint64 storeId, const QString &dateTime) const;

    static QString unreadableAttributesNotice();

private:
    // Name … invoice info … attributes …: the columns an insert and an update share.
    void appendShared(KeyValues &v, bool writeBuyPrice) const;
    bool codeUsedElsewhere(const QString &code) const;

    qint64 m_productId = 0;
    qint64 m_skuId = 0;
    bool m_edit = false;
    QString m_unit;
    QString m_text[FieldCount];
    ShownNumbers m_shown;
};
