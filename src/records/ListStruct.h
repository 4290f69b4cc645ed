#pragma once

#include <QList>
#include <QString>

#include <optional>

class JsonValue;

// One invoice line. For now it carries what a production formula keeps of a line: the item
// (product, variant or service), the movement it came from, its unit price and quantity.
struct ListStruct
{
    qint64 product_id = 0;
    qint64 sku_id = 0;
    qint64 service_id = 0;
    qint64 inout_id = 0;
    // The unit price; -1 prices the line at the item's current price.
    double fee = 0;
    double count = 0;
    bool isSub = false;
    double service_fix_price = 0;
    qint64 store_id = 0;
    // The stored formula of the line's product.
    QString productionFormula;

    // A new line: everything zero or empty, in the default store.
    ListStruct();

    // The formula text: a JSON array of one object per line, members in a fixed order, the
    // amounts always with a fraction ("2.0", "-1.0"). An empty list gives "[]".
    static QString encode4Production(const QList<ListStruct> &lines);
    // An empty text gives no lines; a text that is not a JSON array of objects gives nullopt.
    // Raw tabs and line breaks inside strings (older formulas hold them) are read as escapes.
    static std::optional<QList<ListStruct>> decode4Production(const QString &text);
    // A line from one formula object; a missing member keeps a new line's value, except the
    // store, which is 0 when missing.
    static ListStruct fromJson4Production(const JsonValue &object);
};
