#pragma once

#include "core/Decimal.h"
#include "core/LongAmounts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One price column of many products and variants changed at once: by a percentage, by a fixed
// amount (up or down, optionally rounded), or by the prices typed on each row. Advanced
// products are listed through their variants; archived rows are listed too.
class ProductPriceChange
{
public:
    // One listed product or variant.
    struct Struct
    {
        qint64 productId = 0;
        qint64 skuId = 0; // 0 for a product row
        QString name;
        double buyPrice = 0, sellPrice = 0, sellPrice2 = 0;
        double buyPriceSub = 0, sellPriceSub = 0, sellPriceSub2 = 0;
        std::optional<double> newPrice; // typed for the main unit
        std::optional<double> newPriceSub; // typed for the sub-unit; never on a variant
        bool hasSubUnit = false;
        QString unit;
        QString unitSub;

        // The stored texts of the prices above that their doubles cannot hold whole.
        LongAmounts longPrices;

        bool isVariant() const { return skuId > 0; }
        double price(int priceField, bool sub) const;
        // The price's long stored text, or an empty one.
        QString longPrice(int priceField, bool sub) const;
        void setPrice(int priceField, bool sub, double value);
    };

    enum PriceField { BuyPrice = 1, SellPrice = 2, SellPrice2 = 3 };
    enum ChangeType { Typed = 0, FixedAmount = 1, Percent = 2 };

    // The controls of the screen as plain values.
    struct Controls
    {
        int priceField = BuyPrice; // 1 buy, 2 sell, 3 second sell
        int direction = 1; // 1 up, 0 down
        int changeType = Percent;
        QString percent;
        QString amount;
        QString round;
    };

    struct SaveResult
    {
        bool ok = false;
        int count = 0;
        QString error;
    };

    Controls controls;

    // Every live normal product and variant when `selection` is empty, else only the picked keys
    // ("product<id>", "sku<id>"); products first, then variants, each in stored order.
    void loadProducts(const std::optional<QStringList> &selection);
    QList<Struct> &rows() { return m_rows; }
    const QList<Struct> &rows() const { return m_rows; }

    // The new price of a row under the controls. Worked in exact decimals: 3 + 10 % is 3.3.
    double calculatePrice(const Struct &row, bool sub) const;
    // True when some new price would fall below zero (the save is then refused).
    bool anyNegative() const;

    // Writes the prices that change, all in one unit of work followed by one synchronisation
    // run; on failure nothing is written and the rows stay as they are. After a save the rows
    // are listed again as they are selected, with the stored prices and nothing typed.
    SaveResult saveList();

    // The "همه کالاها" tick and the keys last picked, which the reload after a save follows.
    bool allProducts = true;
    std::optional<QStringList> picked;
    void reload();

    // The columns of a price field.
    static QString mainColumn(int priceField);
    static QString subColumn(int priceField);
    static QString fieldLabel(int priceField);

    // The dialog texts.
    static QString negativeMessage();
    static QString tooLargeMessage();
    static QString savedMessage(int count);

private:
    static QList<Struct> readRows(const std::optional<QStringList> &selection);
    // What the reload after a save lists: everything, or the keys last picked.
    std::optional<QStringList> reloadSelection() const;

    QList<Struct> m_rows;
    struct Parsed
    {
        QString text;
        bool percent = false;
        Decimal value;
    };
    mutable std::optional<Parsed> m_parsed;
};
