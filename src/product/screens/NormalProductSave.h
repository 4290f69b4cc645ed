#pragma once

#include "db/Img.h"
#include "product/NormalProductForm.h"

// The writes of the normal product editor. Each is one unit of work: on any failure nothing is
// written and the error is thrown to the screen. The picture is moved into place after the
// commit, so a failed save leaves the old picture alone.
namespace NormalProductSave {

// A new product with its opening stock in the default store and its refreshed stock cache.
// Returns the new product's id.
qint64 insert(const NormalProductForm &form, Img::TakenPicture &picture);
void update(qint64 productId, const NormalProductForm &form, bool writeBuyPrices, Img::TakenPicture &picture);

} // namespace NormalProductSave
