/*
 * Fills a signed-in test account with a fixed catalogue and gives tests short ways to read a
 * product picker built over it. The rows go to the database through catalogtest::put, groups
 * first, then products, variants and stock, tied together by hard-chosen ids that tests can name
 * directly. The helpers after it only read a picker: one turns row indices into strings, one finds
 * the index for such a string, and one gets a row's info through that index. Both directions write
 * a group header as "g" plus its group id, so expected lists can mix headers and products.
 */
#pragma once

// A small catalogue for the product picker: own and other users' products, an advanced product
// with three live variants and one without, a group with a sub-group, tags, archived and removed
// rows, negative stock and a zarib of 12.
#include "CatalogFixture.h"

#include "product/Product.h"
#include "product/ProductCategory.h"
#include "product/ProductPicker.h"
#include "product/SKU.h"
#include "records/Inventory.h"

namespace pickertest {

// Groups 10 (with sub-group 11) and 20, tags 30 and 31. Products in local-id order:
//   1 سیب   mine,  group 10/11, tag 30, stock 5, code A1 barcode 1111
//   2 نان   other, group 10,    tag 31, stock 7
//   3 شیر   mine,  no group, zarib 12: -1 کارتن and -3 عدد in the cache
//   4 کیف   other, advanced, group 20, variants 41 (+4), 42 (-2), 43 (0); 44 archived, 45 removed
//   5 کفش   mine,  advanced without variants, group 20
//   6 archived, 7 removed (its variant 71 live)
inline void fixture(const QString &me)
{
    using catalogtest::put;
    const auto group = [](qint64 id, const QString &name, qint64 parent, qint64 type) {
        put(ProductCategory::TABLE, {{ProductCategory::ID, id},
                                     {ProductCategory::NAME, name},
                                     {ProductCategory::PARENT, parent},
                                     {ProductCategory::TYPE, type}});
    };
    group(10, QStringLiteral("خوراکی"), 0, ProductCategory::MainGroup);
    group(11, QStringLiteral("میوه"), 10, ProductCategory::SubGroup);
    group(20, QStringLiteral("پوشاک"), 0, ProductCategory::MainGroup);
    group(30, QStringLiteral("تازه"), 0, ProductCategory::Tag);
    group(31, QStringLiteral("پرفروش"), 0, ProductCategory::Tag);
    // Prices follow from the id, so a wrong row shows up by its price: product 3 sells at 300 and
    // is bought at 30.
    const auto product = [&](qint64 id, const QString &name, const QString &user, KeyValues more) {
        KeyValues v{{Product::ID, id},
                    {Product::NAME, name},
                    {QStringLiteral("insert_by_user"), user},
                    {Product::UNIT, QStringLiteral("عدد")},
                    {Product::SELL_PRICE, QString::number(id * 100)},
                    {Product::BUY_PRICE, QString::number(id * 10)}};
        // A value in more replaces the default of the same column instead of standing beside it,
        // so each column is named once in the insert. Product 3 drops the default unit this way
        // and gets its own.
        for (const KeyValue &m : more) {
            v.removeIf([&](const KeyValue &x) { return x.name == m.name; });
            v.append(m);
        }
        put(Product::TABLE, v);
    };
    product(1, QStringLiteral("سیب"), me,
            {{Product::MAIN_GROUP, QStringLiteral("10")},
             {Product::SUB_GROUP, QStringLiteral("11")},
             {Product::TAGS, QStringLiteral("30#")},
             {Product::PRODUCT_CODE, QStringLiteral("A1")},
             {Product::BAR_CODE, QStringLiteral("1111")}});
    product(2, QStringLiteral("نان"), QStringLiteral("other"),
            {{Product::MAIN_GROUP, QStringLiteral("10")}, {Product::TAGS, QStringLiteral("31#")}});
    product(3, QStringLiteral("شیر"), me,
            {{Product::UNIT, QStringLiteral("کارتن")},
             {Product::UNIT_SUB, QStringLiteral("عدد")},
             {Product::ZARIB, QStringLiteral("12")}});
    product(4, QStringLiteral("کیف"), QStringLiteral("other"),
            {{Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}, {Product::MAIN_GROUP, QStringLiteral("20")}});
    product(5, QStringLiteral("کفش"), me,
            {{Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}, {Product::MAIN_GROUP, QStringLiteral("20")}});
    product(6, QStringLiteral("آرشیوی"), me, {{Product::ARCHIVE, QStringLiteral("1")}});
    product(7, QStringLiteral("حذفی"), me,
            {{Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}, {QStringLiteral("remove"), 1}});
    // The sell price is the id and the buy price ten less, so variant 41 has 41 and 31. Unlike for
    // products, more is only appended: it must not name a column already set here.
    const auto sku = [&](qint64 id, qint64 product, const QString &name, KeyValues more = {}) {
        KeyValues v{{SKU::ID, id},
                    {SKU::PRODUCT_ID, product},
                    {SKU::NAME, name},
                    {SKU::SELL_PRICE, QString::number(id)},
                    {SKU::BUY_PRICE, QString::number(id - 10)}};
        v.append(more);
        put(SKU::TABLE, v);
    };
    // Shares barcode 1111 with product 1, so one code belongs to both a plain product and a
    // variant.
    sku(41, 4, QStringLiteral("کیف قرمز"), {{SKU::BAR_CODE, QStringLiteral("1111")}});
    sku(42, 4, QStringLiteral("کیف آبی"));
    sku(43, 4, QStringLiteral("کیف سبز"));
    sku(44, 4, QStringLiteral("کیف آرشیوی"), {{QStringLiteral("archive"), 1}});
    sku(45, 4, QStringLiteral("کیف حذفی"), {{QStringLiteral("remove"), 1}});
    sku(71, 7, QStringLiteral("حذفی قرمز"));
    // One row per product, variant and store; variant 0 stands for the product itself. Stock is
    // input less output, with the sub unit counted in columns of its own.
    const auto stock = [](qint64 product, qint64 sku, qint64 store, qint64 in, qint64 out, qint64 subOut = 0) {
        put(Inventory::TABLE, {{Inventory::PRODUCT_ID, product},
                               {Inventory::SKU_ID, sku},
                               {Inventory::STORE_ID, store},
                               {Inventory::INPUT, in},
                               {Inventory::OUTPUT, out},
                               {Inventory::SUB_INPUT, qint64(0)},
                               {Inventory::SUB_OUTPUT, subOut}});
    };
    stock(1, 0, 1, 5, 0);
    // Split over two stores: 3 + 4 gives the 7 of product 2.
    stock(2, 0, 1, 3, 0);
    stock(2, 0, 2, 4, 0);
    // Nothing came in, so both units go negative separately: 0 - 1 and 0 - 3.
    stock(3, 0, 1, 0, 1, 3);
    stock(4, 41, 1, 3, 0);
    stock(4, 41, 2, 1, 0);
    stock(4, 42, 1, 0, 2);
    // Stock on an archived variant: counting it by mistake would raise product 4 from 4 - 2 = 2 to
    // 11. Variant 43 has no row at all, which is how its stock is 0.
    stock(4, 44, 1, 9, 0);
    stock(7, 71, 1, 9, 0);
}

// Keeps the order of the indices given, so a comparison also checks the sorting.
inline QStringList keys(const ProductPicker &p, const QList<int> &indices)
{
    QStringList out;
    for (int i : indices)
        out << (p.row(i).isHeader()
                    ? QStringLiteral("g")
                          + QString::number(p.row(i).kind == PickerRowKind::MainGroup ? p.row(i).mainGroup
                                                                                      : p.row(i).subGroup)
                    : p.row(i).key());
    return out;
}

// Index of the first working row matching the key, in the form keys() writes, or -1 when none
// does.
inline int find(const ProductPicker &p, const QString &key)
{
    for (int i = 0; i < p.working().size(); ++i) {
        if (p.row(i).key() == key
            || (p.row(i).isHeader()
                && key
                       == QStringLiteral("g")
                              + QString::number(p.row(i).kind == PickerRowKind::MainGroup ? p.row(i).mainGroup
                                                                                          : p.row(i).subGroup)))
            return i;
    }
    return -1;
}

// A key that isn't in the working rows gives "<missing>", which keeps -1 from reaching info() and
// tells an absent row from one with empty info.
inline QString infoOf(const ProductPicker &p, const QString &key)
{
    const int i = find(p, key);
    return i < 0 ? QStringLiteral("<missing>") : p.info(i);
}

} // namespace pickertest
