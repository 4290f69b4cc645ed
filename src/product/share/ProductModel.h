#pragma once

#include "product/share/ShareChoices.h"

#include <QImage>
#include <QString>

#include <optional>

// The data of one product card: the name and the picture always, every other field only when
// its tick is set.
struct ProductModel
{
    QString name;
    QString picturePath;
    std::optional<QString> barcode;
    std::optional<QString> productCode;
    std::optional<QString> information;
    std::optional<QString> description;
    std::optional<double> sellPrice;
    std::optional<double> secondSellPrice;
    // Their stored texts where a double cannot hold them whole (Test::longAmountText).
    QString longSellPrice, longSecondSellPrice;

    static ProductModel from(const Product_i &product, const ShareChoices &choices);

    // The one price the card shows: the sell price when both are there.
    std::optional<double> shownPrice() const { return sellPrice ? sellPrice : secondSellPrice; }
    // That price as the card writes it, every stored digit kept; empty when none is shown.
    QString shownPriceText() const;
};

namespace ShareImageFile {

// Writes the captured card as JPEG (quality 95) to "share.jpg" in the image folder, replacing
// the one an earlier share left, and gives the written file's path in the platform's own
// separators; empty when there is no image folder or the file cannot be written.
QString write(const QImage &card);

} // namespace ShareImageFile
