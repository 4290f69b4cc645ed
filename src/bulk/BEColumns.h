#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct BERow;

// How a column's cell is edited and how its value is held as text:
//   text          the typed text, trimmed
//   number, price a decimal number in the normalised form of BulkNumPadTools::norm
//   boolean       "1" or "0"
//   group         main group id, "|", sub-group id ("0|0" for none)
//   tags          "#" + the tag ids joined by "#" + "#" (empty for none)
//   attributes    JSON list of {"a": attribute id, "b": value id}
//   keyValue      the key-value JSON text of the online feature list
enum class BEType { text, number, price, boolean, group, tags, attributes, keyValue };

// One field the bulk editor can show and write. The key is the column of the product or sku
// table the cell writes, except "main_group" (main_group and sub_group) and "qty" (the key
// "qty" of the details JSON).
struct BEColumn
{
    QString key;
    QString title;
    BEType type = BEType::text;
    double width = 120;
    bool onProduct = false;
    bool onSku = false;
    bool onlineOnly = false;
    bool needsSubUnit = false; // locked on a row whose sub-unit factor is 0
    QString group; // the group title in the column selector

    // Typed in a text box (text, number, price); the other types are set through a picker,
    // a check box or the key-value editor.
    bool isTextInput() const;
    // Editable on the own row of an advanced product.
    bool onAdvancedProduct() const;
    // Taken by a variant from its product, never changed on the variant.
    bool inheritedBySku() const;
};

// Why a cell cannot be edited, in the order the rules are tried.
enum class BELock {
    none,
    notApplicable, // the column does not apply to the row's kind: no value, never changes
    header, // a header row is read-only
    inheritedBySku, // a variant takes the value from its product
    advancedProduct, // an advanced product's own row keeps only its shared fields
    noSubUnit, // the row has no sub unit (zarib reads as 0)
};

// The fixed catalogue of the bulk editor's columns and the rules of where they apply.
class BEColumns
{
public:
    // The catalogue in its fixed order; without `hasSku` only the columns that apply to
    // products, without `hasProduct` only those that apply to variants. New records each call.
    static QList<BEColumn> all(bool hasProduct = true, bool hasSku = true);

    // The columns the column selector starts with.
    static const QStringList &defaultKeys();
    // The only columns editable on an advanced product's own row.
    static const QStringList &advancedKeys();
    // The columns a variant takes from its product.
    static const QStringList &inheritedBySkuKeys();

    // The column applies to the row: onSku on a variant row, onProduct on a product or header row.
    static bool applies(const BEColumn &column, const BERow &row);
    // The first rule that locks the cell, or none.
    static BELock lockOf(const BEColumn &column, const BERow &row);
    static bool canEdit(const BEColumn &column, const BERow &row) { return lockOf(column, row) == BELock::none; }
};
