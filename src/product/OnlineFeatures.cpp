/*
 * Keeps the name and value features of a product's online listing and works out its discounted
 * price. readFeatures parses the stored text into a list, add checks and appends entries, and
 * featuresText encodes the list again for the product row. If the stored text could not be parsed,
 * it is returned as it was until the list is changed.
 */
#include "product/OnlineFeatures.h"
#include "product/Product.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Test.h"
#include "db/JsonDetails.h"

#include <exception>

namespace OnlineFeatures {

// Returns the message to show, or an empty text once the feature is added. Quotes are removed
// before the empty test, so a name made of quotes alone is refused.
QString add(KeyValues &features, const QString &name, const QString &value)
{
    QString n = name;
    QString v = value;
    n.remove(u'"');
    v.remove(u'"');
    if (n.isEmpty() || v.isEmpty())
        return QStringLiteral("ویژگی یا مقدار نمی‌تواند خالی باشد.");
    const QString illegal = Common::findIllegalChars(v);
    // The # in the message is a placeholder for the characters found.
    if (!illegal.isEmpty())
        return QStringLiteral("متن نمی‌تواند شامل کاراکتر # باشد.").replace(u'#', illegal);
    features.append(KeyValue(Common::clearString(n), Common::clearString(v)));
    return {};
}

QString encode(const KeyValues &features)
{
    QList<JsonValue> items;
    // Each feature becomes an object of its own with one member, which keeps the order and
    // repeated names. Numbers and booleans keep their JSON type; other types are written as text.
    for (const KeyValue &kv : features) {
        JsonValue value;
        switch (kv.value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            value = JsonValue(kv.value.toLongLong());
            break;
        case QMetaType::Double:
            value = JsonValue(kv.value.toDouble());
            break;
        case QMetaType::Bool:
            value = JsonValue(kv.value.toBool());
            break;
        default:
            value = JsonValue(kv.value.toString());
        }
        items.append(JsonValue::object({{kv.name, value}}));
    }
    return JsonValue::array(items).encode();
}

// The discount is a percentage: 10 on 200000 gives 180000. A discount of zero, below zero or NaN
// gives 0, which means there is no discounted price.
double discountedPrice(double discount, double salePrice)
{
    if (!(discount > 0))
        return 0;
    return Common::sum({salePrice, -(discount * salePrice / 100)});
}

QString discountedPriceLine(const QString &discountText, const QString &salePriceText)
{
    const double p = discountedPrice(Test::tDouble(discountText), Test::tDouble(salePriceText));
    // Also true for a discount of 100 percent, which then shows no line.
    if (p == 0)
        return {};
    return QStringLiteral("قیمت فروش بعد از کسر تخفیف: ") + Formater::formater(p) + u' ' + G::currency();
}

} // namespace OnlineFeatures

void OnlineFeatureList::readFeatures(const QString &stored)
{
    m_storedFeatures = stored;
    try {
        features = Product::convertStringToKeyValue(stored);
    } catch (const std::exception &) {
        features.clear();
        featuresUnreadable = true;
    }
}

QString OnlineFeatureList::featuresText() const
{
    // Encoding the emptied list here would erase the stored features on a save that never touched
    // them.
    if (featuresUnreadable && !featuresChanged)
        return m_storedFeatures;
    return OnlineFeatures::encode(features);
}
