/*
 * Writes the normal product editor's form to the database in a transaction, then stores the taken
 * picture under the product's id.
 */
#include "product/screens/NormalProductSave.h"

#include "core/MyDate.h"
#include "db/DB.h"
#include "product/Product.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "records/Store.h"

namespace NormalProductSave {

qint64 insert(const NormalProductForm &form, Img::TakenPicture &picture)
{
    // Drawn before the writes because the product row, its opening stock rows and the picture all
    // need it.
    const qint64 id = DB::generateRandomNumber(Product::TABLE);
    {
        Transaction unit;
        DB::insert(Product::TABLE, form.insertValues(id), true);
        for (KeyValues &row : form.openingStockRows(id, Store::defStore(), MyDate::currentDateTime()))
            DB::insert(InOut::TABLE, row, true);
        // Must follow the opening stock rows so that they are counted, and precede the commit so
        // that it stands or falls with them.
        Inventory::updateNormalProduct(id);
        unit.commit();
    }
    Img::saveImage(picture, Product::preImageName, id);
    return id;
}

void update(qint64 productId, const NormalProductForm &form, bool writeBuyPrices, Img::TakenPicture &picture)
{
    {
        Transaction unit;
        DB::update(Product::TABLE, form.updateValues(writeBuyPrices), {{Product::ID, productId}}, true);
        unit.commit();
    }
    Img::saveImage(picture, Product::preImageName, productId);
}

} // namespace NormalProductSave
