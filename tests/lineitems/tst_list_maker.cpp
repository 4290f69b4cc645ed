// The line editor's engine: candidates by rights, suggestions, price columns, lines added by key
// or movement row, numbering, exact row sums and totals, and the list menu.
#include "LineFixture.h"

#include "account/Access.h"
#include "core/Decimal.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "db/Settings.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "records/ProductHelper.h"
#include "records/Store.h"

#include <QtTest>

#include <cmath>

namespace {

// A fresh account for every test function and every row of a table.
QString freshUser(const char *stem)
{
    // One counter serves all stems, so no two calls in a run return the same name: after
    // "lm_rights1" the next call gives a name ending in 2, whatever its stem.
    static int n = 0;
    return QString::fromLatin1(stem) + QString::number(++n);
}

// Joins type and id without a separator, the same form loadProductToListFast takes as its key.
// List order is kept, so comparing the result checks the order as well.
QStringList keysOf(const QList<AllStruct> &list)
{
    QStringList out;
    for (const AllStruct &a : list)
        out << a.type + QString::number(a.id);
    return out;
}

// The pointer leads into the caller's list, so that list must stay alive and unchanged while it is
// used; passing a temporary would leave it dangling. A key that is not in the list gives nullptr.
const AllStruct *find(const QList<AllStruct> &list, const QString &key)
{
    for (const AllStruct &a : list)
        if (a.type + QString::number(a.id) == key)
            return &a;
    return nullptr;
}

// The setting's key starts with the login name at the moment of the call, so a test creates its
// account first and sets the preference after.
void setSellPreference(const QString &value)
{
    MyPreferences::setString(Login::getLoginUserName() + QStringLiteral("def_sell_price"), value);
}

// Fills the five numbers that enter a row sum and leaves the rest at the defaults of ListStruct.
// The line is shared because the tests keep a pointer to it while the list holds it too.
std::shared_ptr<ListStruct> lineOf(double fee, double count, double off = 0, double offPercent = 0, double tax = 0)
{
    auto l = std::make_shared<ListStruct>();
    l->fee = fee;
    l->count = count;
    l->off = off;
    l->off_percent = offPercent;
    l->tax = tax;
    return l;
}

} // namespace

// The environment lasts for the whole run, while each test function opens its own TestAccount on
// it and loads the catalogue when it needs one. A test therefore starts without the rows or
// settings of the one before.
class tst_ListMaker : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    // Qt Test runs this after each function and each data row, also when a check failed and
    // returned early. The marketer flag and the preference live outside the test's account object,
    // so they are put back here.
    void cleanup()
    {
        Login::setLogAsMarketer(false);
        setSellPreference(QString());
    }

    // The expected lists give the meaning of the rights: 0 hides the kind, 1 leaves the user's own
    // rows and 2 shows all of them. The stock right adds or drops notes and does not change which
    // keys are listed.
    void candidatesByRights_data()
    {
        QTest::addColumn<bool>("employee");
        QTest::addColumn<int>("viewProduct");
        QTest::addColumn<int>("viewService");
        QTest::addColumn<int>("viewInventory");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("withNotes");
        // Variants 41 and 42 belong to product 4, which is missing here even for the owner: it is
        // offered through its variants and not by itself.
        const QStringList all{"product1", "product2",  "product3",  "sku41",         "sku42",
                              "sku51",    "service81", "service82", "invoice_cost91"};
        // The three zeros are not applied, as the test body sets rights just for an employee.
        // Services and invoice costs carry no stock note even with full rights.
        QTest::newRow("owner") << false << 0 << 0 << 0 << all
                               << QStringList{"product1", "product2", "product3", "sku41", "sku42", "sku51"};
        // Without the product right the variants go too, so the full stock right finds nothing to
        // put a note on. Invoice costs do not depend on any of these three rights.
        QTest::newRow("no products, no stock")
            << true << 0 << 2 << 2 << QStringList{"service81", "service82", "invoice_cost91"} << QStringList{};
        // Ownership is judged per variant here: sku42 stays while sku41 of the same product drops
        // out.
        QTest::newRow("own rows only") << true << 1 << 1 << 1 << QStringList{"product1", "product3",  "sku42",
                                                                             "sku51",    "service81", "invoice_cost91"}
                                       << QStringList{"product1", "product3", "sku42", "sku51"};
        // The two rights are applied separately. product2 and sku41 are listed because all
        // products may be seen, but they get no note because their stock belongs to someone else's
        // rows.
        QTest::newRow("all, own stock") << true << 2 << 0 << 1
                                        << QStringList{"product1", "product2", "product3",      "sku41",
                                                       "sku42",    "sku51",    "invoice_cost91"}
                                        << QStringList{"product1", "product3", "sku42", "sku51"};
        QTest::newRow("all, no stock") << true << 2 << 2 << 0 << all << QStringList{};
    }
    void candidatesByRights()
    {
        TestAccount acc(freshUser("lm_rights"));
        linetest::catalogue(acc.user);
        QFETCH(bool, employee);
        // Access values are written after the switch to marketer. For the owner row the switch and
        // the rights are both skipped, so the zeros in the table have no effect.
        if (employee) {
            Login::setLogAsMarketer(true);
            QFETCH(int, viewProduct);
            QFETCH(int, viewService);
            QFETCH(int, viewInventory);
            Access::setValue(QStringLiteral("view_product"), viewProduct);
            Access::setValue(QStringLiteral("view_service"), viewService);
            Access::setValue(QStringLiteral("view_inventory"), viewInventory);
        }
        ListMaker maker(2);
        // loadArray fills the array that is read next; the reference below shows the state's own
        // list and not a copy.
        maker.state().loadArray();
        const QList<AllStruct> &list = maker.state().product_service_cost_array;
        QTEST(keysOf(list), "keys");
        QFETCH(QStringList, withNotes);
        for (const AllStruct &a : list) {
            const QString key = a.type + QString::number(a.id);
            // The two sides must differ, which means a note is present exactly when the key is
            // expected to have one. For a listed key without an expected note, isEmpty() is true
            // and contains() false, so the check passes; an unexpected note makes both false and
            // fails.
            QVERIFY2(a.stockNote.isEmpty() != withNotes.contains(key), qPrintable(key));
            // A score is given by a search. A freshly loaded candidate has none yet.
            QCOMPARE(a.score, 0);
        }
    }

    void candidateFields()
    {
        TestAccount acc(freshUser("lm_fields"));
        linetest::catalogue(acc.user);
        ListMaker maker(1);
        maker.state().loadArray();
        const QList<AllStruct> &list = maker.state().product_service_cost_array;
        const AllStruct *apple = find(list, QStringLiteral("product1"));
        QVERIFY(apple);
        QCOMPARE(apple->name, QStringLiteral("سیب"));
        QCOMPARE(apple->code, QStringLiteral("A1"));
        QCOMPARE(apple->barCode, QStringLiteral("1111"));
        // The inner text comes from the same helper the expected side calls, so this checks which
        // units and amounts reach the note and how it is wrapped, not how the helper words them.
        QCOMPARE(apple->stockNote,
                 QStringLiteral("<small> (موجودی: ")
                     + ProductHelper::getproductInventoryAsString(QStringLiteral("عدد"), QString(), 5, 0, 0)
                     + QStringLiteral(")<//small>"));
        // Milk has two units and a stock below zero in both parts, -1 and -3, so this covers the
        // note with a sub-unit and with negative amounts.
        const AllStruct *milk = find(list, QStringLiteral("product3"));
        QCOMPARE(milk->stockNote, QStringLiteral("<small> (موجودی: ")
                                      + ProductHelper::getproductInventoryAsString(QStringLiteral("کارتن"),
                                                                                   QStringLiteral("عدد"), -1, -3, 12)
                                      + QStringLiteral(")<//small>"));
        // A variant shows its own name, its code and its stock in the product's unit.
        const AllStruct *red = find(list, QStringLiteral("sku41"));
        // In the candidate list the variant stands under its own name alone. Once added as a line
        // it gets the product's name in front, as the "variant" row of addByKey shows.
        QCOMPARE(red->name, QStringLiteral("قرمز"));
        QCOMPARE(red->code, QStringLiteral("K41"));
        QCOMPARE(red->barCode, QStringLiteral("4141"));
        QCOMPARE(red->stockNote,
                 QStringLiteral("<small> (موجودی: ") + Formater::formater(3) + QStringLiteral(" عدد)<//small>"));
        const AllStruct *cost = find(list, QStringLiteral("invoice_cost91"));
        QVERIFY(cost->barCode.isEmpty() && cost->code.isEmpty() && cost->stockNote.isEmpty());
    }

    void suggestions()
    {
        TestAccount acc(freshUser("lm_suggest"));
        linetest::catalogue(acc.user);
        // Ids 1000 to 1059 get the names ending in 0 to 59. They must be stored before loadArray,
        // because the suggestions are searched in the loaded array.
        for (int i = 0; i < 60; ++i)
            linetest::put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(1000 + i)},
                                                      {QStringLiteral("name"), QStringLiteral("دفتر %1").arg(i)}});
        ListMaker maker(2);
        maker.state().loadArray();
        ListMakerState &s = maker.state();
        // The same name twice: the same score, in list order.
        QList<AllStruct> bread = s.getSuggestionArray(QStringLiteral("نان"));
        // Just the first two results are compared, which leaves room for weaker matches behind
        // them. The product comes before the service because equal scores keep the order of the
        // loaded list.
        QCOMPARE(keysOf(bread).mid(0, 2), (QStringList{"product2", "service82"}));
        QCOMPARE(bread.at(0).score, bread.at(1).score);
        QVERIFY(bread.at(0).score > 0);
        // Every match, no limit.
        QCOMPARE(s.getSuggestionArray(QStringLiteral("دفتر")).size(), qsizetype(60));
        // By bar code and by code; best first.
        QCOMPARE(keysOf(s.getSuggestionArray(QStringLiteral("4141"))).value(0), QStringLiteral("sku41"));
        // value(0) gives an empty string when nothing was found, so a missing match shows up as a
        // failed comparison and not as an index out of range.
        QCOMPARE(keysOf(s.getSuggestionArray(QStringLiteral("A1"))).value(0), QStringLiteral("product1"));
        const QList<AllStruct> some = s.getSuggestionArray(QStringLiteral("دفتر 1"));
        QVERIFY(!some.isEmpty());
        // Several names contain this text, such as those ending in 10 to 19, but the one that
        // equals it, id 1001, has to come first.
        QCOMPARE(keysOf(some).value(0), QStringLiteral("product1001"));
        // Neighbours may be equal but a later score may not be higher, so the order is
        // non-increasing through the whole result.
        for (qsizetype i = 1; i < some.size(); ++i)
            QVERIFY(some.at(i - 1).score >= some.at(i).score);
        // An empty query suggests nothing; it does not mean the whole list. A word that matches no
        // candidate also gives an empty list.
        QVERIFY(s.getSuggestionArray(QString()).isEmpty());
        QVERIFY(s.getSuggestionArray(QStringLiteral("ناموجود")).isEmpty());
    }

    // Maps the stored preference to the columns for the main unit and the sub-unit. The number
    // moves to the end in the second case: sell_price2 pairs with sell_price_sub2.
    void sellPriceColumn_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("sub");
        QTest::newRow("unset") << QString() << "sell_price"
                               << "sell_price_sub";
        QTest::newRow("first") << "sell_price"
                               << "sell_price"
                               << "sell_price_sub";
        QTest::newRow("second") << "sell_price2"
                                << "sell_price2"
                                << "sell_price_sub2";
        // A real price column is still refused when it is not a selling one, and the first sell
        // price is used in its place.
        QTest::newRow("a buy column") << "buy_price"
                                      << "sell_price"
                                      << "sell_price_sub";
        // The stored text must equal a known column. This one begins with sell_price2 but is not
        // shortened to it, so the answer is sell_price.
        QTest::newRow("garbage") << "sell_price2; DROP TABLE product"
                                 << "sell_price"
                                 << "sell_price_sub";
    }
    void sellPriceColumn()
    {
        TestAccount acc(freshUser("lm_column"));
        QFETCH(QString, preference);
        setSellPreference(preference);
        // The choice is static and reads the preference of the logged-in user, so it needs no
        // ListMaker.
        QTEST(ListMakerState::sellPriceColumName(false), "main");
        QTEST(ListMakerState::sellPriceColumName(true), "sub");
        // Mode 4 works with buy prices, so its columns stay the same for each preference in the
        // table, including sell_price2.
        ListMaker purchase(4);
        QCOMPARE(purchase.state().priceColumnName(true), QStringLiteral("buy_price_sub"));
        QCOMPARE(purchase.state().priceColumnName(false), QStringLiteral("buy_price"));
    }

    // An item comes either from a catalogue key or from a movement row, with the other argument
    // left empty or 0. Modes 1 and 4 use buy prices and modes 4 and 5 are returns; the mode
    // decides whether the movement row's own price and link are taken.
    void addByKey_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("inout");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("fee");
        QTest::addColumn<bool>("isSub");
        QTest::addColumn<qint64>("product");
        QTest::addColumn<qint64>("sku");
        QTest::addColumn<qint64>("backAttach");
        QTest::newRow("product in a sale") << 2 << "product1" << qint64(0) << QString() << "سیب"
                                           << "عدد"
                                           << "sell_price" << 100.0 << false << qint64(1) << qint64(0) << qint64(0);
        QTest::newRow("second sell price") << 2 << "product1" << qint64(0) << "sell_price2"
                                           << "سیب"
                                           << "عدد"
                                           << "sell_price2" << 150.0 << false << qint64(1) << qint64(0) << qint64(0);
        QTest::newRow("product in a purchase") << 1 << "product3" << qint64(0) << QString() << "شیر"
                                               << "کارتن"
                                               << "buy_price" << 1200.0 << false << qint64(3) << qint64(0) << qint64(0);
        // The line's name joins the product's and the variant's names, and both ids are set:
        // product 4 and variant 41. The price is the variant's own second sell price.
        QTest::newRow("variant") << 2 << "sku41" << qint64(0) << "sell_price2"
                                 << "کیف قرمز"
                                 << "تعداد"
                                 << "sell_price2" << 82.0 << false << qint64(4) << qint64(41) << qint64(0);
        QTest::newRow("variant bought") << 1 << "sku42" << qint64(0) << QString() << "کیف آبی"
                                        << "تعداد"
                                        << "buy_price" << 32.0 << false << qint64(4) << qint64(42) << qint64(0);
        // A return goes back at the price of the original movement, 95, and not at the catalogue's
        // 100. back_attach_id ties the line to row 501.
        QTest::newRow("movement row in a return")
            << 5 << QString() << qint64(501) << QString() << "سیب"
            << "عدد"
            << "sell_price" << 95.0 << false << qint64(1) << qint64(0) << qint64(501);
        // The same row 501 used in a sale just names the item: the price is the catalogue's 100
        // and no link is kept.
        QTest::newRow("movement row in a sale")
            << 2 << QString() << qint64(501) << QString() << "سیب"
            << "عدد"
            << "sell_price" << 100.0 << false << qint64(1) << qint64(0) << qint64(0);
        QTest::newRow("variant movement row returned")
            << 4 << QString() << qint64(503) << QString() << "کیف قرمز"
            << "تعداد"
            << "buy_price" << 33.0 << false << qint64(4) << qint64(41) << qint64(503);
        // A row in the sub-unit keeps it: the price is per sub-unit.
        QTest::newRow("sub-unit row returned by a customer")
            << 5 << QString() << qint64(502) << "sell_price2"
            << "شیر"
            << "کارتن"
            << "sell_price_sub2" << 150.0 << true << qint64(3) << qint64(0) << qint64(502);
        // Both returns of row 502 give the fee 150, because it comes from the row itself. The mode
        // and the preference change just the column name recorded beside it.
        QTest::newRow("sub-unit row to a supplier")
            << 4 << QString() << qint64(502) << QString() << "شیر"
            << "کارتن"
            << "buy_price_sub" << 150.0 << true << qint64(3) << qint64(0) << qint64(502);
        // In a sale the unit of the row is kept but its price is not: 160 comes from the
        // catalogue's sub-unit column, where the returns above took 150 from the row.
        QTest::newRow("sub-unit row in a sale")
            << 2 << QString() << qint64(502) << QString() << "شیر"
            << "کارتن"
            << "sell_price_sub" << 160.0 << true << qint64(3) << qint64(0) << qint64(0);
        // A return added by key has no movement row behind it, so it takes the catalogue price 200
        // and its link stays 0.
        QTest::newRow("key in a return") << 5 << "product2" << qint64(0) << QString() << "نان" << QString()
                                         << "sell_price" << 200.0 << false << qint64(2) << qint64(0) << qint64(0);
        // An item that is not found still adds a line, with an empty name and fee 0. The id from
        // the key is kept for a product, while a missing variant or movement row leaves both ids
        // at 0.
        QTest::newRow("missing product") << 2 << "product999" << qint64(0) << QString() << QString() << QString()
                                         << QString() << 0.0 << false << qint64(999) << qint64(0) << qint64(0);
        QTest::newRow("missing variant") << 2 << "sku999" << qint64(0) << QString() << QString() << QString()
                                         << QString() << 0.0 << false << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("missing movement row") << 5 << QString() << qint64(999) << QString() << QString() << QString()
                                              << QString() << 0.0 << false << qint64(0) << qint64(0) << qint64(0);
    }
    void addByKey()
    {
        TestAccount acc(freshUser("lm_add"));
        linetest::catalogue(acc.user);
        // The default store is set before the line is made, since the new line takes its store_id
        // from it.
        Store::setDefStore(2, false);
        QFETCH(int, mode);
        QFETCH(QString, key);
        QFETCH(qint64, inout);
        QFETCH(QString, preference);
        setSellPreference(preference);
        int notices = 0, rebuilds = 0;
        // The callbacks hold references to the counters. These are declared first, so they outlive
        // the maker that calls back into them.
        ListMaker maker(mode, {.rootRefresh = [&] { ++notices; }});
        maker.refresh = [&] { ++rebuilds; };
        // With one line already in the list, the new one must get row number 2, which shows that
        // numbering counts existing lines.
        maker.lines.append(lineOf(1, 1));
        const auto line = maker.state().loadProductToListFast(key, inout, 2);
        QCOMPARE(maker.lines.size(), qsizetype(2));
        // The returned pointer is the very line in the list, so a caller can go on editing through
        // it.
        QCOMPARE(maker.lines.last(), line);
        // One added line leads to exactly one notice to the embedding editor and one rebuild, not
        // one of each per changed field.
        QCOMPARE(notices, 1);
        QCOMPARE(rebuilds, 1);
        QTEST(line->name, "name");
        QTEST(line->unit, "unit");
        QTEST(line->selectedPriceColumName, "column");
        QTEST(line->fee, "fee");
        QTEST(line->isSub, "isSub");
        QTEST(line->product_id, "product");
        QTEST(line->sku_id, "sku");
        QTEST(line->back_attach_id, "backAttach");
        QCOMPARE(line->invoice_row_id, qint64(2));
        QCOMPARE(line->store_id, qint64(2));
        QCOMPARE(line->tax, 0.0);
        QCOMPARE(line->off, 0.0);
        // A line made from movement row 501 is still a new line: the source id may go to
        // back_attach_id but not to inout_id, which marks a line's own stored row.
        QCOMPARE(line->inout_id, qint64(0));
        // The requested count is checked just for items that were found; an empty name marks the
        // three missing cases.
        if (!line->name.isEmpty())
            QCOMPARE(line->count, 2.0);
        // The text field must show the same number as the field behind it, also for a missing item
        // with fee 0.
        QCOMPARE(line->feeText->text(), Formater::formater(line->fee));
    }

    void addByKeyFields()
    {
        TestAccount acc(freshUser("lm_add_fields"));
        linetest::catalogue(acc.user);
        ListMaker maker(1);
        // Called with the key alone, the method uses no movement row and a count of 1.
        const auto milk = maker.state().loadProductToListFast(QStringLiteral("product3"));
        QVERIFY(milk->haveSubProduct);
        QCOMPARE(milk->sub_unit, QStringLiteral("عدد"));
        QCOMPARE(milk->count, 1.0);
        const auto apple = maker.state().loadProductToListFast(QStringLiteral("product1"));
        QVERIFY(!apple->haveSubProduct);
        // The product's note for invoices is copied to the line and to its text field, so the user
        // starts from it when editing.
        QCOMPARE(apple->invoice_info, QStringLiteral("تازه"));
        QCOMPARE(apple->infoText->text(), QStringLiteral("تازه"));
    }

    // The right is 0 for no buy prices, 1 for those of own products and 2 for all. A price that
    // may not be seen becomes fee 0 and does not stop the line from being added.
    void buyPriceRight_data()
    {
        QTest::addColumn<bool>("employee");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("fee");
        QTest::newRow("owner") << false << 0 << 1 << "product2" << 120.0;
        QTest::newRow("right 2") << true << 2 << 1 << "product2" << 120.0;
        QTest::newRow("right 1, own product") << true << 1 << 1 << "product3" << 1200.0;
        QTest::newRow("right 1, another's product") << true << 1 << 1 << "product2" << 0.0;
        // The owner of the product decides, not the owner of the variant. sku42 counts as the
        // user's own in candidatesByRights, yet its buy price stays hidden here.
        QTest::newRow("right 1, own variant of another's product") << true << 1 << 1 << "sku42" << 0.0;
        QTest::newRow("right 0") << true << 0 << 1 << "product3" << 0.0;
        // The right covers buy prices alone: a sale still fills in the sell price 1800.
        QTest::newRow("right 0 in a sale") << true << 0 << 2 << "product3" << 1800.0;
    }
    void buyPriceRight()
    {
        TestAccount acc(freshUser("lm_buy_right"));
        linetest::catalogue(acc.user);
        QFETCH(bool, employee);
        QFETCH(int, right);
        if (employee) {
            Login::setLogAsMarketer(true);
            Access::setValue(QStringLiteral("view_buy_price"), right);
        }
        QFETCH(int, mode);
        QFETCH(QString, key);
        ListMaker maker(mode);
        QTEST(maker.state().loadProductToListFast(key)->fee, "fee");
    }

    void rowNumbers()
    {
        TestAccount acc(freshUser("lm_rows"));
        int notices = 0;
        ListMaker maker(2, {.rootRefresh = [&] { ++notices; }});
        for (int i = 0; i < 5; ++i) {
            maker.lines.append(lineOf(1, 1));
            // The numbers start at 10 to 14, so a line that the renumbering skips can be told from
            // one it has touched.
            maker.lines.last()->invoice_row_id = 10 + i;
        }
        maker.lines[0]->is_remove = true;
        maker.lines[2]->is_remove = true;
        // Passing false renumbers without telling the embedding editor; the call without an
        // argument further down does notify.
        maker.state().checkRowIds(false);
        QCOMPARE(notices, 0);
        QList<qint64> ids;
        for (const auto &l : maker.lines)
            ids << l->invoice_row_id;
        // Removed lines keep their old numbers 10 and 12 and use none up, so the visible lines
        // count 1, 2, 3 without a gap.
        QCOMPARE(ids, (QList<qint64>{10, 1, 12, 2, 3}));
        maker.state().checkRowIds();
        QCOMPARE(notices, 1);
        // Without an embedding editor's notice nothing is called.
        ListMaker quiet(5);
        quiet.lines.append(lineOf(1, 1));
        quiet.state().checkRowIds();
        QCOMPARE(quiet.lines.at(0)->invoice_row_id, qint64(1));
    }

    // The sum is the fee less the discount, times the count, plus tax when the document has it.
    // For the first row that is (1000 - 100) × 3 = 2700.
    void rowSum_data()
    {
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("off");
        QTest::addColumn<double>("offPercent");
        QTest::addColumn<double>("tax");
        QTest::addColumn<bool>("haveTax");
        QTest::addColumn<QString>("sum");
        QTest::newRow("10 % of 1000 × 3") << 1000.0 << 3.0 << 0.0 << 10.0 << 0.0 << false << "2700";
        // Tax is taken on the discounted sum: 2700 × 1.09 = 2943.
        QTest::newRow("with tax 9") << 1000.0 << 3.0 << 0.0 << 10.0 << 9.0 << true << "2943";
        QTest::newRow("tax off in the document") << 1000.0 << 3.0 << 0.0 << 10.0 << 9.0 << false << "2700";
        // When both discounts are set the percentage wins and the two are not added: 50 is ignored
        // and 100 per unit is taken off.
        QTest::newRow("percent replaces the amount") << 1000.0 << 3.0 << 50.0 << 10.0 << 0.0 << false << "2700";
        // The amount is per unit and not per line: (1000 - 50) × 3 = 2850, where a discount on the
        // whole line would leave 2950.
        QTest::newRow("amount") << 1000.0 << 3.0 << 50.0 << 0.0 << 0.0 << false << "2850";
        // 10 / 100 × 2.3 is 0.22999999999999998 in floating point.
        QTest::newRow("percent exact in the last place") << 2.3 << 3.0 << 0.0 << 10.0 << 0.0 << false << "6.21";
        QTest::newRow("decimals") << 0.1 << 3.0 << 0.0 << 0.0 << 0.0 << false << "0.3";
        QTest::newRow("not a number counts 0") << std::nan("") << 3.0 << 0.0 << 0.0 << 0.0 << false << "0";
        // The result is not held at zero: (100 - 150) × 2 = -100. firstNegativeLine relies on such
        // a sum staying negative.
        QTest::newRow("discount above the fee") << 100.0 << 2.0 << 150.0 << 0.0 << 0.0 << false << "-100";
    }
    void rowSum()
    {
        TestAccount acc(freshUser("lm_row_sum"));
        QFETCH(double, fee);
        QFETCH(double, count);
        QFETCH(double, off);
        QFETCH(double, offPercent);
        QFETCH(double, tax);
        QFETCH(bool, haveTax);
        QFETCH(QString, sum);
        ListMaker maker(2);
        // The rate belongs to the line but the switch belongs to the document, so a line with a
        // rate of 9 adds no tax while this is false.
        maker.haveTax = haveTax;
        const auto l = lineOf(fee, count, off, offPercent, tax);
        // The text comparison is the strict one. QCOMPARE on doubles allows a small relative
        // difference, so the next check alone would not notice a rounding error in the last place.
        QCOMPARE(maker.state().rowSumDecimal(*l).toString(), sum);
        QCOMPARE(maker.state().rowSum(*l), Decimal::fromText(sum)->toDouble());
    }

    void totalsAndNegativeLines()
    {
        TestAccount acc(freshUser("lm_totals"));
        ListMaker maker(2);
        // The line sums are 0.1, 0.2, (100 - 150) × 2 = -100 and 1500. With the third line
        // removed, the total is 1500.3 and the count 1 + 1 + 1.5 = 3.5.
        maker.lines = {lineOf(0.1, 1), lineOf(0.2, 1), lineOf(100, 2, 150), lineOf(1000, 1.5)};
        maker.lines[2]->is_remove = true;
        ListMaker::Totals t = maker.totals();
        QCOMPARE(t.sum, 1500.3);
        // totals() also stores the sum in the maker, so code that reads total sees the value of
        // the latest call.
        QCOMPARE(maker.total, 1500.3);
        QCOMPARE(t.count, 3.5);
        // A removed negative line does not count; one that is not removed does.
        QCOMPARE(maker.firstNegativeLine(), -1);
        maker.lines[2]->is_remove = false;
        QCOMPARE(maker.firstNegativeLine(), 2);
        // 120 % off 0.2 leaves -0.04. The search goes in list order, so index 1 is now reported
        // ahead of index 2.
        maker.lines[1]->off_percent = 120;
        QCOMPARE(maker.firstNegativeLine(), 1);
        maker.lines = {lineOf(100, 1, 0, 0, 0)};
        maker.lines[0]->fee = -1;
        maker.lines[0]->count = -1; // a negative price and count make a positive sum
        QCOMPARE(maker.firstNegativeLine(), -1);
    }

    void copyAndPaste()
    {
        TestAccount acc(freshUser("lm_copy"));
        ListMaker source(5);
        // An empty list is not copied, and the stored copy is left alone: the fallback "none"
        // shows that nothing was written.
        QVERIFY(!source.copyList());
        QCOMPARE(Settings::getString(ListMaker::copyKey, QStringLiteral("none")), QStringLiteral("none"));
        source.lines = {lineOf(10, 1), lineOf(20, 2), lineOf(30, 3)};
        // The ids and marks set here belong to the source document. They have to be gone after
        // pasting, or the pasted lines would point to the other document's rows.
        source.lines[0]->inout_id = 71;
        source.lines[0]->back_attach_id = 61;
        source.lines[0]->is_edited = true;
        source.lines[1]->is_remove = true;
        source.lines[1]->inout_id = 72;
        // The quotes in the name check that the text survives encoding and decoding.
        source.lines[2]->name = QStringLiteral("پیچ \"ریز\"");
        // Clears the count of earlier synchronisation starts, so the check below sees just the one
        // caused by copying.
        acc.resetSyncStarts();
        QVERIFY(source.copyList());
        // The copy holds the removed line too; it is left out when pasting.
        QCOMPARE(Settings::getString(ListMaker::copyKey), ListStruct::encode(source.lines));
        QVERIFY(acc.syncStarts() > 0); // a user's change, synchronised

        int notices = 0, rebuilds = 0;
        ListMaker target(2, {.rootRefresh = [&] { ++notices; }});
        target.refresh = [&] { ++rebuilds; };
        target.lines = {lineOf(5, 1)};
        target.lines[0]->inout_id = 9;
        // Pasting does not use the copy up, so a second paste adds the same two lines again: 1 + 2
        // + 2 = 5.
        QVERIFY(target.pasteList());
        QVERIFY(target.pasteList());
        QCOMPARE(notices, 2);
        QCOMPARE(rebuilds, 2);
        QCOMPARE(target.lines.size(), qsizetype(5)); // the removed line is not pasted
        QCOMPARE(target.lines.at(0)->inout_id, qint64(9));
        QList<qint64> rows;
        for (qsizetype i = 1; i < target.lines.size(); ++i) {
            const ListStruct &l = *target.lines.at(i);
            QCOMPARE(l.inout_id, qint64(0));
            QCOMPARE(l.back_attach_id, qint64(0));
            QVERIFY(!l.is_remove && !l.is_edited);
            rows << l.invoice_row_id;
        }
        // Pasted lines continue after the one already there and the second paste continues after
        // the first.
        QCOMPARE(rows, (QList<qint64>{2, 3, 4, 5}));
        QCOMPARE(target.lines.at(1)->fee, 10.0);
        // Index 2 holds the third source line, because the removed second one was passed over.
        QCOMPARE(target.lines.at(2)->name, QStringLiteral("پیچ \"ریز\""));
        QCOMPARE(target.lines.at(2)->countText->text(), Formater::formater(3));
        // The two pastes are separate lines.
        QVERIFY(target.lines.at(1) != target.lines.at(3));
        QVERIFY(target.lines.at(1)->feeText != target.lines.at(3)->feeText);
    }

    // Each stored text leaves nothing to paste: one is absent, one is empty, one is cut off, one
    // has text where a number belongs and one holds just a removed line.
    void pasteNothingUsable_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("nothing") << QString();
        QTest::newRow("an empty list") << QStringLiteral("[]");
        QTest::newRow("not a list") << QStringLiteral("{\"product_id\":5");
        QTest::newRow("a wrong type") << QStringLiteral("[{\"product_id\":\"5\"}]");
        QTest::newRow("only removed lines") << QStringLiteral("[{\"product_id\":5,\"is_remove\":true}]");
    }
    void pasteNothingUsable()
    {
        TestAccount acc(freshUser("lm_paste_bad"));
        QFETCH(QString, stored);
        // The empty row stands for a setting that was never written, so it is not stored as an
        // empty text.
        if (!stored.isEmpty())
            Settings::setString(ListMaker::copyKey, stored);
        int notices = 0;
        ListMaker maker(2, {.rootRefresh = [&] { ++notices; }});
        maker.lines = {lineOf(1, 1)};
        // A paste that adds nothing returns false, keeps the existing line and sends no notice.
        QVERIFY(!maker.pasteList());
        QCOMPARE(maker.lines.size(), qsizetype(1));
        QCOMPARE(notices, 0);
    }

    void emptyKeepsStoredLinesRemoved()
    {
        TestAccount acc(freshUser("lm_empty"));
        int notices = 0, rebuilds = 0;
        ListMaker maker(1, {.rootRefresh = [&] { ++notices; }});
        maker.refresh = [&] { ++rebuilds; };
        // Four cases at once: the first and last lines are unsaved, the second has a stored row,
        // and the third has one and is already removed.
        maker.lines = {lineOf(1, 1), lineOf(2, 1), lineOf(3, 1), lineOf(4, 1)};
        maker.lines[1]->inout_id = 77;
        maker.lines[2]->inout_id = 78;
        maker.lines[2]->is_remove = true;
        const auto saved = maker.lines[1];
        maker.emptyList();
        // Unsaved lines are dropped, while lines with an inout_id stay in the list marked as
        // removed, so the ids of their stored rows 77 and 78 are not lost.
        QCOMPARE(maker.lines.size(), qsizetype(2));
        // The kept line is the same object and not a copy, so pointers held elsewhere stay good.
        QCOMPARE(maker.lines.at(0), saved);
        QVERIFY(maker.lines.at(0)->is_remove && maker.lines.at(1)->is_remove);
        QCOMPARE(maker.lines.at(1)->inout_id, qint64(78));
        QCOMPARE(notices, 1);
        QCOMPARE(rebuilds, 1);
        QCOMPARE(maker.totals().sum, 0.0);
        QCOMPARE(maker.firstNegativeLine(), -1);
        // A copy of the emptied list pastes nothing.
        QVERIFY(maker.copyList());
        QVERIFY(!maker.pasteList());
    }

    void popupsOpenTheirPage()
    {
        TestAccount acc(freshUser("lm_popups"));
        QStringList opened;
        // One fallback records all five pages, because an argument that was not sent reads as an
        // empty text. Key "sku4" followed by id 501 therefore appears as "sku4501".
        ScreenHooks::setFallback([&](const QString &name, const ScreenHooks::Args &args, std::function<void()>) {
            opened << name + QLatin1Char(' ') + args.value(QStringLiteral("key")).toString()
                          + args.value(QStringLiteral("id")).toString();
        });
        ListMaker maker(5);
        ListMakerState &s = maker.state();
        s.loadProductInPopup(QStringLiteral("product1"));
        s.loadProductInPopup_only_back_product(QStringLiteral("sku4"), 501);
        s.loadServiceInPopup(81);
        s.loadInvoiceCostInPopup(91);
        s.loadYehoiInPopup();
        QCOMPARE(opened, (QStringList{"loadProductInPopup product1", "loadProductInPopup_only_back_product sku4501",
                                      "loadServiceInPopup 81", "loadInvoiceCostInPopup 91", "loadYehoiInPopup "}));
        // An installed popup takes its kind over.
        ListMakerState::PopupRequest got;
        ListMakerState::setPopup(ListMakerState::Popup::Service,
                                 [&](const ListMakerState::PopupRequest &r) { got = r; });
        auto line = lineOf(1, 1);
        s.loadServiceInPopup(82, line);
        QCOMPARE(got.id, qint64(82));
        // The request carries the line itself and the state that asked, so the popup can edit that
        // line and add to the right list.
        QCOMPARE(got.line, line);
        QCOMPARE(got.state, &s);
        // Still five entries: the installed popup replaces the page and does not run in addition
        // to it.
        QCOMPARE(opened.size(), qsizetype(5));
    }

    void startEmptiesQueues()
    {
        TestAccount acc(freshUser("lm_start"));
        linetest::catalogue(acc.user);
        for (int mode : {1, 2, 4, 5}) {
            ListMaker maker(mode);
            ListMakerState &s = maker.state();
            // Leftovers of an earlier selection are put in by hand, so that start() has something
            // to clear.
            s.selected_products = {QStringLiteral("product1")};
            s.selected_inouts = {501};
            s.start();
            QCOMPARE(s.isBuyPrice, mode == 1 || mode == 4);
            QCOMPARE(s.isBack, mode == 4 || mode == 5);
            QVERIFY(s.selected_products.isEmpty() && s.selected_inouts.isEmpty());
            // start() loads the candidates as well: the nine keys the owner sees in
            // candidatesByRights, the same number in all four modes.
            QCOMPARE(s.product_service_cost_array.size(), qsizetype(9));
        }
        ListMaker maker(2);
        // Holding the old state keeps it alive, so the new one cannot be given the same address
        // and the comparison means something. A reference taken from state() before createState()
        // still leads to the old object.
        const auto first = maker.listMakerState;
        QVERIFY(maker.createState() != first);
        QCOMPARE(maker.listMakerState.get(), &maker.state());
    }
};

// No widget is created, so a core application is enough. The moc include that follows is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_ListMaker)
#include "tst_list_maker.moc"
