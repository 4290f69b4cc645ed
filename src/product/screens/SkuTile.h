#pragma once

#include "product/SKU.h"
#include "ui/PageLook.h"

#include <functional>

// One variant in a list: picture, values over the bold name, the stock line and the "more"
// button; a left click opens, a right click or "more" the variant's sheet.
class SkuTile : public PageLook::ListTile
{
public:
    SkuTile(const SKU_i &sku, const QString &stock, std::function<void()> open, std::function<void()> sheet);
};
