#pragma once

#include "db/KeyValue.h"

#include <QString>

// The online-shop fields that the product and variant editors share: the feature list and
// the discounted price line.
namespace OnlineFeatures {

// Adds a feature at the end of the list. Double quotes are dropped from both texts; an empty
// name or value, or a value holding a character the shop refuses, is refused with the message
// to show (the list stays as it was); the name is cleaned of those characters silently.
// Returns an empty text when the pair was added.
QString add(KeyValues &features, const QString &name, const QString &value);

// The stored form: a JSON array of one-member objects in list order; text values as JSON
// strings, values read back as numbers written back as those numbers; [] for none.
QString encode(const KeyValues &features);

// The sale price after the shop's discount (percent), or 0 when there is no discount.
double discountedPrice(double discount, double salePrice);
// The line under the discount field; empty when there is no discount or the result is 0.
QString discountedPriceLine(const QString &discountText, const QString &salePriceText);

} // namespace OnlineFeatures

// The feature list a product or variant editor holds. A stored list that cannot be read starts
// empty and, unless the user changes it, the column keeps its stored text.
class OnlineFeatureList
{
public:
    KeyValues features;
    bool featuresUnreadable = false;
    bool featuresChanged = false;

    // Takes the list from the stored column.
    void readFeatures(const QString &stored);
    // The text the column is written with.
    QString featuresText() const;

private:
    QString m_storedFeatures;
};
