#pragma once

#include <QByteArray>
#include <QString>

// One row of the bulk product entry: a simple product, an advanced product or one of its
// variants. Its cells live in the screen's cell store under the row's key.
struct BARow
{
    qint64 id = 0; // product_id of a product row, sku_id of a variant row
    bool hasImage = false;
    QByteArray image;
    int imageVersion = 0;
    // The three kinds: a simple product (neither flag), an advanced product (`advanced`) and a
    // variant (`isSku`, with `parentId`). A variant belongs to the product row whose id is its
    // parentId, wherever that row stands; its cells are its own, except the product's group,
    // tags, unit and tax, which it has no cells for.
    bool isSku = false;
    // Product rows: saved as an advanced product (product.is_advanced_product 1) whose own cells
    // are only the advanced keys (BAColumns::advancedKeys); its variants are the rows naming it.
    bool advanced = false;
    // Variant rows: the product row's id, saved as sku.product_id; 0 on product rows.
    qint64 parentId = 0;
    // Advanced product rows: the chosen attribute ids as an id-list text ("#3#1#", BPPickers),
    // saved unchanged as product.variables; "" otherwise. A variant's values are its
    // "attributes" cell, the JSON of sku.attributes ([{"a":3,"b":40},…], BASkuTools), saved
    // unchanged; a variant with an empty name is named by BASkuTools::summary of it.
    QString variables;

    // "s" + id for a variant row, "r" + id otherwise.
    // Written in place: one allocation, where a grid of thousands of rows asks for it often.
    QString key() const
    {
        char text[24];
        int n = 0;
        text[n++] = isSku ? 's' : 'r';
        if (id < 0)
            text[n++] = '-';
        quint64 rest = id < 0 ? quint64(0) - quint64(id) : quint64(id);
        char digits[20];
        int d = 0;
        do {
            digits[d++] = char('0' + rest % 10);
            rest /= 10;
        } while (rest > 0);
        while (d > 0)
            text[n++] = digits[--d];
        return QString::fromLatin1(text, n);
    }
};
