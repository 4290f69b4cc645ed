/*
 * Fills the open database with a fixed set of rows that the line tests then load by id.
 * catalogue() does it in one pass: a lambda for each larger kind of row lays down the columns that
 * kind needs, adds the extras of the single row and hands the result to put(). The ids are fixed,
 * so it is run once per account, straight after the sign-in. Tests compare against the exact names
 * and prices, so a value changed here has to be changed in their expectations too.
 */
#pragma once

// A small catalogue for the line editor, written straight into a signed-in test account as the
// server would have sent it.
//
// Products, in local-id order (me = the signed-in user):
//   1 سیب    me,    code A1, bar code 1111, stock 5; sell 100, sell2 150, buy 60
//   2 نان    other, stock 3 + 4 in two stores; sell 200, buy 120
//   3 شیر    me,    کارتن of 12 عدد, stock -1 کارتن -3 عدد; buy 1200 / 100, sell 1800 / 160, sell2 1900 / 170
//   4 کیف    other, advanced: variants 41 قرمز (other, bar code 4141, stock 3), 42 آبی (me), 44 archived
//   5 قدیمی  me,    archived, with variant 51 (me)
//   6 حذفی   me,    removed, with variant 61
//   7 پیشرفته archived and advanced
// Services 81 نصب (me), 82 نان (other), 83 removed; invoice costs 91 بسته‌بندی, 92 removed.
// Movement rows: 501 product 1 at 95, 502 product 3 in the sub-unit at 150, 503 variant 41 at 33.

#include "TestAccount.h"

#include "db/DB.h"

namespace linetest {

// Holds both trailing flags of DB::insert at false for the whole fixture, so no table is filled in
// a different way from the rest. The callers choose the ids themselves and ignore the returned
// one.
inline qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

inline void catalogue(const QString &me)
{
    // Has to differ from the name passed as `me`, or the rows of the two owners could no longer be
    // told apart.
    const QString other = QStringLiteral("other");
    // Writes the three columns every product has, then whatever `more` adds. Columns named in
    // neither are not passed on, which is how product 2 ends up without a unit or a bar code.
    const auto product = [&](qint64 id, const QString &name, const QString &user, KeyValues more = {}) {
        KeyValues v{{QStringLiteral("product_id"), id},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("insert_by_user"), user}};
        v.append(more);
        put(QStringLiteral("product"), v);
    };
    product(1, QStringLiteral("سیب"), me,
            {{QStringLiteral("product_code"), QStringLiteral("A1")},
             {QStringLiteral("bar_code"), QStringLiteral("1111")},
             {QStringLiteral("unit"), QStringLiteral("عدد")},
             {QStringLiteral("sell_price"), QStringLiteral("100")},
             {QStringLiteral("sell_price2"), QStringLiteral("150")},
             {QStringLiteral("buy_price"), QStringLiteral("60")},
             {QStringLiteral("invoice_info"), QStringLiteral("تازه")}});
    // Shares its name with service 82, so a lookup by name alone meets both a product and a
    // service.
    product(
        2, QStringLiteral("نان"), other,
        {{QStringLiteral("sell_price"), QStringLiteral("200")}, {QStringLiteral("buy_price"), QStringLiteral("120")}});
    // The selling prices of the sub-unit are deliberately not a twelfth of the main ones: 1800 /
    // 12 is 150 but 160 is stored, so a test can tell a stored price from a divided one. The
    // buying price does divide evenly, 1200 / 12 = 100.
    product(3, QStringLiteral("شیر"), me,
            {{QStringLiteral("unit"), QStringLiteral("کارتن")},
             {QStringLiteral("unit_sub"), QStringLiteral("عدد")},
             {QStringLiteral("zarib"), QStringLiteral("12")},
             {QStringLiteral("buy_price"), QStringLiteral("1200")},
             {QStringLiteral("buy_price_sub"), QStringLiteral("100")},
             {QStringLiteral("sell_price"), QStringLiteral("1800")},
             {QStringLiteral("sell_price_sub"), QStringLiteral("160")},
             {QStringLiteral("sell_price2"), QStringLiteral("1900")},
             {QStringLiteral("sell_price_sub2"), QStringLiteral("170")}});
    // Carries no price itself; the prices are on its variants.
    product(4, QStringLiteral("کیف"), other, {{QStringLiteral("is_advanced_product"), QStringLiteral("1")}});
    product(5, QStringLiteral("قدیمی"), me, {{QStringLiteral("archive"), QStringLiteral("1")}});
    product(6, QStringLiteral("حذفی"), me, {{QStringLiteral("remove"), QStringLiteral("1")}});
    product(7, QStringLiteral("پیشرفته"), me,
            {{QStringLiteral("is_advanced_product"), QStringLiteral("1")},
             {QStringLiteral("archive"), QStringLiteral("1")}});

    // Derives the prices from the id, so each variant can be recognised by its price: 41 sells at
    // 41, has 82 as second price and is bought at 31. An id of 10 or less would give a buying
    // price of zero or below.
    const auto sku = [&](qint64 id, qint64 productId, const QString &name, const QString &user, KeyValues more = {}) {
        KeyValues v{{QStringLiteral("sku_id"), id},
                    {QStringLiteral("product_id"), productId},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("insert_by_user"), user},
                    {QStringLiteral("sell_price"), QString::number(id)},
                    {QStringLiteral("sell_price2"), QString::number(id * 2)},
                    {QStringLiteral("buy_price"), QString::number(id - 10)}};
        v.append(more);
        put(QStringLiteral("sku"), v);
    };
    sku(41, 4, QStringLiteral("قرمز"), other,
        {{QStringLiteral("bar_code"), QStringLiteral("4141")}, {QStringLiteral("sku_code"), QStringLiteral("K41")}});
    sku(42, 4, QStringLiteral("آبی"), me);
    sku(44, 4, QStringLiteral("آرشیوی"), me, {{QStringLiteral("archive"), QStringLiteral("1")}});
    // This variant and the next carry no archive or remove flag themselves. Only the product above
    // them is marked, so code that looks at the variant row alone takes them for live ones.
    sku(51, 5, QStringLiteral("قدیمی سبز"), me);
    sku(61, 6, QStringLiteral("حذفی زرد"), me);

    const auto service = [&](qint64 id, const QString &name, const QString &user, KeyValues more = {}) {
        KeyValues v{{QStringLiteral("service_id"), id},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("insert_by_user"), user}};
        v.append(more);
        put(QStringLiteral("service"), v);
    };
    service(81, QStringLiteral("نصب"), me);
    service(82, QStringLiteral("نان"), other);
    service(83, QStringLiteral("حذف شده"), me, {{QStringLiteral("remove"), QStringLiteral("1")}});
    put(QStringLiteral("invoice_cost"), {{QStringLiteral("invoice_cost_id"), qint64(91)},
                                         {QStringLiteral("name"), QStringLiteral("بسته‌بندی")}});
    put(QStringLiteral("invoice_cost"), {{QStringLiteral("invoice_cost_id"), qint64(92)},
                                         {QStringLiteral("name"), QStringLiteral("حذفی")},
                                         {QStringLiteral("remove"), QStringLiteral("1")}});

    // Adds one stock row for a product in one store, with amounts in and out kept in separate
    // columns. A `skuId` of 0 stands for a product without variants; a variant's row names both
    // its product and itself.
    const auto stock = [](qint64 productId, qint64 skuId, qint64 store, qint64 in, qint64 out, qint64 subOut = 0) {
        put(QStringLiteral("inventory"), {{QStringLiteral("product_id"), productId},
                                          {QStringLiteral("sku_id"), skuId},
                                          {QStringLiteral("store_id"), store},
                                          {QStringLiteral("input"), in},
                                          {QStringLiteral("output"), out},
                                          {QStringLiteral("sub_input"), qint64(0)},
                                          {QStringLiteral("sub_output"), subOut}});
    };
    stock(1, 0, 1, 5, 0);
    stock(2, 0, 1, 3, 0);
    stock(2, 0, 2, 4, 0);
    // Nothing came in while 1 carton and 3 pieces went out, which makes 12 + 3 = 15 pieces below
    // zero.
    stock(3, 0, 1, 0, 1, 3);
    stock(4, 41, 1, 3, 0);

    // Records 2 units going out at a given price, in the sub-unit when `isSub` is 1. The prices
    // differ from the catalogue's, 95 against 100 for product 1 and 33 against 41 for variant 41,
    // so a test can see whether a fee came from the movement or from the product.
    const auto movement = [](qint64 id, qint64 productId, qint64 skuId, const QString &price, qint64 isSub) {
        put(QStringLiteral("in_out"), {{QStringLiteral("in_out_id"), id},
                                       {QStringLiteral("product_id"), productId},
                                       {QStringLiteral("sku_id"), skuId},
                                       {QStringLiteral("output"), QStringLiteral("2")},
                                       {QStringLiteral("price"), price},
                                       {QStringLiteral("is_sub"), isSub}});
    };
    movement(501, 1, 0, QStringLiteral("95"), 0);
    movement(502, 3, 0, QStringLiteral("150"), 1);
    movement(503, 4, 41, QStringLiteral("33"), 0);
}

} // namespace linetest
