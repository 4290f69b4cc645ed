#pragma once

#include "product/Product.h"

#include <QString>
#include <QStringList>

// What a shared product carries besides its name: seven ticks remembered on this machine, each
// stored as "true" or "false" the moment it changes. A tick counts only when its entry reads
// "true", so a tick never set starts unticked.
struct ShareChoices
{
    static inline const QString CODE = QStringLiteral("share_product_code");
    static inline const QString BARCODE = QStringLiteral("share_product_barcode");
    static inline const QString INFO = QStringLiteral("share_product_info");
    static inline const QString DESC = QStringLiteral("share_product_desc");
    static inline const QString PRICE = QStringLiteral("share_product_price");
    static inline const QString PRICE2 = QStringLiteral("share_product_price2");
    static inline const QString IMAGE = QStringLiteral("share_product_image");

    bool code = false;
    bool barcode = false;
    bool info = false;
    bool desc = false;
    bool price = false;
    bool price2 = false;
    bool image = false;

    static ShareChoices read();
    // Stores one tick. The two prices exclude each other: setting either one writes both.
    void set(const QString &key, bool value);
    bool value(const QString &key) const;
};

namespace ProductShareText {

// The product's name, then one line per tick: the code, the price, the second price, the
// barcode, the information and the description, each led by a line break; an empty column
// still gives its line (its label alone, or an empty line).
QString build(const Product_i &product, const ShareChoices &choices);

// The product's picture in the image folder, whether it exists or not.
QString picturePath(qint64 productId);

} // namespace ProductShareText
