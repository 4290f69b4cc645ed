#pragma once

#include "core/LongAmounts.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Decimal;
class JsonValue;
class TextController;

// One line of an invoice, a return, a pre-invoice or an order while it is edited: a product, a
// variant, a service, an invoice cost or a free row (all four ids 0).
//
// Two stored texts are made of lines, and other clients read and write both, so their bytes are
// fixed: the line JSON (`encode` / `decode`: a pre-invoice's and an order's content, the lines of
// the sale form draft, the copied line list) and the production formula (`encode4Production` /
// `decode4Production`: a product's or variant's formula).
//
// A line stays a copyable value; copies share the four text fields.
struct ListStruct
{
    QString selectedPriceColumName; // the price column `fee` came from; empty when none
    qint64 invoice_row_id = 0;
    qint64 product_id = 0;
    qint64 sku_id = 0;
    qint64 store_id = 0;
    QString name;
    double tax = 0; // percent; counts only when the document has tax
    // The unit price, in the unit `isSub` names. In a production formula -1 prices the line at
    // the item's current price.
    double fee = 0;
    double count = 0;
    bool haveSubProduct = false;
    bool isSub = false;
    double off = 0; // discount per unit
    double off_percent = 0; // above 0 it replaces `off`
    QString invoice_info;
    QString unit;
    QString sub_unit;
    QString expire_date;
    qint64 expire_date_type = 0; // 0 Jalali, otherwise Gregorian
    qint64 inout_id = 0; // the movement row that stores the line; 0 while there is none
    bool is_remove = false; // removed lines stay, so a save can remove their rows
    qint64 service_id = 0;
    double service_fix_price = 0;
    qint64 invoice_cost_id = 0;
    qint64 back_attach_id = 0; // in a return: the movement row returned
    bool is_edited = false; // changed since read from its movement row
    // The stored formula of the line's product.
    QString productionFormula;

    // The editable texts of fee, count, discount and remark; absent on formula lines until
    // _ensureControllers (or ListMaker::loadControllers) makes them.
    std::shared_ptr<TextController> feeText, countText, offText, infoText;

    // The item's price history, absent until loaded; each reads 0 while absent.
    std::optional<double> firstPrice, secondPrice, lastSalePrice, lastSaleToPersonPrice;

    // The amounts by the names of their JSON keys.
    static inline const QString FEE = QStringLiteral("fee");
    static inline const QString COUNT = QStringLiteral("count");
    static inline const QString OFF = QStringLiteral("off");
    static inline const QString OFF_PERCENT = QStringLiteral("off_percent");
    static inline const QString TAX = QStringLiteral("tax");
    // The texts of the amounts whose digits their doubles cannot all hold (a long catalogue
    // price, a long stored movement row or line JSON), by name. Such an amount is shown,
    // summed and written from its text; a double set since without the text (another price,
    // a typed one) makes it count no more. Empty on nearly every line.
    LongAmounts longAmounts;
    // The amount's long text while the amount still holds it; else an empty one.
    QString longText(const QString &amount) const;
    // The amount's exact value: its long text, else its double.
    Decimal exact(const QString &amount) const;
    // Sets the amount to the value of a text (stored, typed or shown; 0 when not a number)
    // and keeps every digit of a long one.
    void setAmountText(const QString &amount, const QString &text);
    // The amount as a field shows it: formatted, with every digit of a long one.
    QString shownAmount(const QString &amount) const;
    // What a stored movement row (its columns' texts by name) gives a line: the name, the row,
    // movement, store, item and service or cost ids, fee and discounts from their stored texts
    // (every digit of a long one), the service's fixed price, the remark, the unit flag and the
    // count from `countColumn` ("input" or "output").
    void takeStoredRow(const std::function<QString(const char *column)> &text, const char *countColumn);

    // A new line: everything zero or empty, in the default store, with four empty text fields.
    ListStruct();

    // A line object (see toJson); a key of the wrong JSON type gives nullopt and the error text.
    // The text fields hold the formatted fee, count and discount and the remark.
    static std::optional<ListStruct> fromJson(const JsonValue &object, QString *error = nullptr);
    // A formula object: the nine formula keys, the rest at their defaults, no text fields. A
    // missing store is 0.
    static std::optional<ListStruct> fromJson4Production(const JsonValue &object, QString *error = nullptr);

    // The line object: 25 keys in their stored order; integers as integers, amounts always with
    // a fraction, the name pre-escaped (getFixString).
    JsonValue toJson() const;
    // The formula object: product_id, sku_id, service_id, inout_id, fee, count, isSub,
    // service_fix_price, store_id.
    JsonValue toJson4Productive() const;

    // A compact JSON array of every line, removed lines included.
    static QString encode(const QList<ListStruct> &lines);
    static QString encode(const QList<std::shared_ptr<ListStruct>> &lines);
    // Not a JSON array of objects, or any key of the wrong type: nullopt (no partial list).
    // Raw tabs and line breaks inside strings (other writers leave them) read as escapes.
    static std::optional<QList<ListStruct>> decode(const QString &text, QString *error = nullptr);

    // The formula text; an empty list gives "[]".
    static QString encode4Production(const QList<ListStruct> &lines);
    // As decode, with the formula keys; an empty text gives no lines.
    static std::optional<QList<ListStruct>> decode4Production(const QString &text, QString *error = nullptr);

    // A backslash before every double quote; getForViewString takes each such backslash away.
    static QString getFixString(const QString &text);
    static QString getForViewString(const QString &text);

    void _ensureControllers();

    // The kind of line, from its ids.
    bool isVariant() const { return sku_id > 0; }
    bool isProduct() const { return product_id > 0 && sku_id <= 0; }
    bool isService() const { return service_id > 0; }
    bool isInvoiceCost() const { return invoice_cost_id > 0; }
    bool isFreeRow() const { return product_id <= 0 && sku_id <= 0 && service_id <= 0 && invoice_cost_id <= 0; }

private:
    struct NoFields
    {
    };
    explicit ListStruct(NoFields);
};
