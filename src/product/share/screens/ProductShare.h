#pragma once

#include "product/share/ProductModel.h"

#include <QImage>
#include <QSize>

class QWidget;

// Sharing one product as a short text or as a picture of its card. The fields that go with
// it are chosen in a dialog whose ticks are remembered on this machine.
namespace ProductShare {

// form -1 asks for the form (text or picture) first; 1 shares as text, 2 as a picture. Returns
// once the chooser or the field dialog is shown; the share itself follows the button's tap.
void shareProduct(int form, qint64 productId, QWidget *context);

// The card in its frame (the theme's background, the program's mark under it), laid out
// off-screen at most 400 wide and within 1000 × 1000. The caller owns it.
QWidget *cardFrame(const ProductModel &model);
// The frame drawn at twice its size, as the share file holds it.
QImage capture(QWidget *frame);
// True while a picture is being made: another tap on the button is ignored meanwhile.
bool makingPicture();

// Registers "ActivityViewProduct_normal.shareProduct" (arguments "form", default -1, and
// "product_id").
void install();

} // namespace ProductShare
