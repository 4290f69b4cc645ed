/*
 * Collects the columns a product card may show and stores the finished card as an image file. The
 * model is filled from a product row and the user's ticks, and later answers which price to print.
 */
#include "product/share/ProductModel.h"

#include "core/Formater.h"
#include "core/G.h"
#include "db/ImageCrop.h"

#include <QDir>
#include <QSaveFile>

// An unticked field stays unset, while a ticked field with an empty column is set to an empty
// string, so the two cases remain distinguishable. The image tick is not consulted here.
ProductModel ProductModel::from(const Product_i &product, const ShareChoices &c)
{
    ProductModel m;
    m.name = product.NAME;
    m.picturePath = ProductShareText::picturePath(product.ID);
    if (c.barcode)
        m.barcode = product.BAR_CODE;
    if (c.code)
        m.productCode = product.PRODUCT_CODE;
    if (c.info)
        m.information = product.INFO;
    if (c.desc)
        m.description = product.INVOICE_INFO;
    if (c.price) {
        m.sellPrice = product.SELL_PRICE;
        m.longSellPrice = product.LONG_AMOUNTS.text(Product::SELL_PRICE);
    }
    if (c.price2) {
        m.secondSellPrice = product.SELL_PRICE2;
        m.longSecondSellPrice = product.LONG_AMOUNTS.text(Product::SELL_PRICE2);
    }
    return m;
}

// Tests the prices in the same order as shownPrice(), so number and text belong to the same
// column; change both together.
QString ProductModel::shownPriceText() const
{
    if (sellPrice)
        return Formater::amount(*sellPrice, longSellPrice);
    if (secondSellPrice)
        return Formater::amount(*secondSellPrice, longSecondSellPrice);
    return {};
}

namespace ShareImageFile {

QString write(const QImage &card)
{
    const QString folder = G::imgDir();
    if (folder.isEmpty() || card.isNull() || !QDir().mkpath(folder))
        return {};
    // Receivers go by the name: the bytes under "share.jpg" are JPEG. A capture made at a
    // higher pixel ratio is written at its full pixel size.
    QImage pixels = card;
    // Changes only the copy's scale, not its pixels: an 800 pixel wide capture at ratio 2 is still
    // 800 pixels wide.
    pixels.setDevicePixelRatio(1);
    const QByteArray jpeg = ImageCrop::encodeJpeg(pixels, 95);
    if (jpeg.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("share.jpg"));
    // QSaveFile replaces the target only on commit, so a failed or short write leaves the earlier
    // file intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size() || !f.commit())
        return {};
    return QDir::toNativeSeparators(path);
}

} // namespace ShareImageFile
