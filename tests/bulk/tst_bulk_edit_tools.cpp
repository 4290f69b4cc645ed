// The bulk editor's column tools: the rows each one walks, what it writes, one undo step each,
// and the prices read from the latest invoice lines.
#include "TestAccount.h"

#include "bulk/ActivityBulkEditState.h"
#include "core/Test.h"
#include "core/grid/BulkNumPadTools.h"
#include "core/grid/GridHistory.h"
#include "db/DB.h"

#include <QtTest>

using namespace testdb;

namespace {

qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

BEColumn col(const QString &key)
{
    for (const BEColumn &c : BEColumns::all())
        if (c.key == key)
            return c;
    qFatal("no column %s", qPrintable(key));
}

// Stands for a missing optional, so that a cell without a value can be told from one holding an
// empty text, and both can be compared as plain strings.
const QString kNone = QStringLiteral("<none>");

// A state filled by hand: it is created with no keys and its start() is never called, so its rows
// come from add() and not from the database. The tests then call the tools directly and read the
// outcome through typed() and pending().
struct Grid
{
    _ActivityBulkEditState st{{}};
    GridHistory history{GridHistory::Mode::Diff};
    Grid()
    {
        // The history is attached to the cells and the state is given the history, so that
        // undoCount() and undoOnce() see what the tools do.
        history.attach(&st._cells);
        st._history = &history;
        st._cols = {col("name"), col("buy_price"), col("sell_price"), col("main_group")};
    }
    // Rows join _rows and _visible in the order of the calls, and that order is what the tools
    // walk. A test hides a row by taking it out of _visible only; it stays known by its key.
    BERow *add(const QString &kind, qint64 id, const QList<std::pair<QString, QVariant>> &data, bool header = false,
               qint64 productId = 0)
    {
        auto row = std::make_unique<BERow>();
        row->kind = kind;
        row->id = id;
        // A product is its own productId. A variant has to pass the id of its product, or it would
        // be taken as belonging to a product with the variant's number.
        row->productId = productId ? productId : id;
        row->isSku = kind == QLatin1String("sku");
        row->isHeader = header;
        row->isAdvanced = header;
        row->data = BERowData::of(data);
        // The plain pointer is taken before the owner is moved into _rows. The key map, the
        // visible list and the tests use it, and it stays valid when _rows grows because the row
        // itself does not move.
        BERow *r = row.get();
        st._rowByKey.insert(r->key(), r);
        st._rows.push_back(std::move(row));
        st._visible.append(r);
        return r;
    }
    // Sets the input directly, as if the user had typed it before the tool ran. It is no tool
    // step: fillDown below types twice and still ends with one undo step for each of its three
    // tool calls.
    void type(const BERow *row, const QString &key, const QString &text)
    {
        st._inputs.set(_ActivityBulkEditState::_ck(*row, col(key)), text);
    }
    QString typed(const BERow *row, const QString &key) const
    {
        return st._inputs.value(_ActivityBulkEditState::_ck(*row, col(key))).value_or(kNone);
    }
    // typed() gives the raw text of a cell, pending() the value it stands for: "+10%" on a stored
    // 100 is typed "+10%" and pending "110". Without a change pending() gives kNone.
    QString pending(const BERow *row, const QString &key) const { return st._pending(*row, col(key)).value_or(kNone); }
};

} // namespace

class tst_BulkEditTools : public QObject
{
    Q_OBJECT
    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("bulk_tools_%1").arg(++serial); }

private slots:
    // The rows fix how a text is read: a bare number is a percentage on top of the buy price, a
    // leading operator makes it a formula. A price of kNone means that the text is refused.
    void priceFromBuyFormula_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("price");
        QTest::newRow("a plain number is a margin") << "10"
                                                    << "200"
                                                    << "220";
        QTest::newRow("with the ASCII percent") << "10%"
                                                << "200"
                                                << "220";
        QTest::newRow("Persian digits") << "۱۰"
                                        << "200"
                                        << "220";
        // A sign turns the number into an amount: 200 less 10 is 190, not 10 percent less, which
        // would be 180.
        QTest::newRow("-10 subtracts") << "-10"
                                       << "200"
                                       << "190";
        QTest::newRow("+10%") << "+10%"
                              << "200"
                              << "220";
        QTest::newRow("*1.2") << "*1.2"
                              << "200"
                              << "240";
        QTest::newRow("+500") << "+500"
                              << "200"
                              << "700";
        QTest::newRow("/2") << "/2"
                            << "200"
                            << "100";
        // The margin itself may have decimals: 3 plus 12.5 percent of 3, which is 0.375, makes
        // 3.375.
        QTest::newRow("a fraction of a margin") << "12.5"
                                                << "3"
                                                << "3.375";
        // 0.00005 plus 10 percent is 0.000055. At four decimals that rounds up to 0.0001; cutting
        // the digits off would leave 0.
        QTest::newRow("rounded half-up to 4 decimals") << "10"
                                                       << "0.00005"
                                                       << "0.0001";
        // The sum is exact to the last digit: 12345678901234567890 plus 1234567890123456789.
        // Passing through a double would change the final digits.
        QTest::newRow("20 digits kept whole") << "10"
                                              << "12345678901234567890"
                                              << "13580246791358024679";
        // Persian digits are read, but the Persian percent sign is not, so the text is refused as
        // a whole and not taken as a plain 10.
        QTest::newRow("the Persian percent alone is refused") << "10٪"
                                                              << "200" << kNone;
        QTest::newRow("letters") << "abc"
                                 << "200" << kNone;
        QTest::newRow("a lone operator") << "+"
                                         << "200" << kNone;
        QTest::newRow("an operator and letters") << "+1x"
                                                 << "200" << kNone;
        // Blank text is refused; it does not count as a margin of 0, which would copy the buy
        // price.
        QTest::newRow("blank") << "  "
                               << "200" << kNone;
    }
    void priceFromBuyFormula()
    {
        QFETCH(QString, text);
        QFETCH(QString, base);
        QFETCH(QString, price);
        const auto got = _ActivityBulkEditState::_priceFromBuyFormula(text, Test::tDecimal(base));
        QCOMPARE(got ? BulkNumPadTools::norm(*got) : kNone, price);
    }

    // A typed buy price wins while its column is shown; 0, empty and the empty marker skip the
    // row; with a selection and a search, hidden selected rows are priced too.
    void priceFromBuy()
    {
        Grid g;
        BERow *plain = g.add("product", 1, {{"buy_price", "200"}, {"sell_price", "1"}});
        BERow *typedBuy = g.add("product", 2, {{"buy_price", "200"}});
        BERow *zero = g.add("product", 3, {{"buy_price", "0"}});
        BERow *empty = g.add("product", 4, {});
        BERow *marked = g.add("product", 5, {{"buy_price", "200"}});
        BERow *header = g.add("product", 6, {{"buy_price", "200"}}, true);
        BERow *hidden = g.add("product", 7, {{"buy_price", "50"}});
        // The row leaves the visible list but stays in the grid, as it does when a search hides
        // it.
        g.st._visible.removeOne(hidden);
        g.type(typedBuy, "buy_price", "300");
        g.type(marked, "buy_price", "\\");
        QSignalSpy notices(&g.st, &_ActivityBulkEditState::notice);

        // The result says whether the text could be read, not whether a row was priced.
        QVERIFY(g.st._applyPriceFromBuy(col("sell_price"), "10"));
        QCOMPARE(g.typed(plain, "sell_price"), QStringLiteral("220"));
        // The typed 300 is the base in place of the stored 200: 300 plus 10 percent is 330.
        QCOMPARE(g.typed(typedBuy, "sell_price"), QStringLiteral("330"));
        QCOMPARE(g.typed(zero, "sell_price"), kNone);
        QCOMPARE(g.typed(empty, "sell_price"), kNone);
        // The marker means that the buy price is about to be emptied, so the stored 200 no longer
        // counts as a base.
        QCOMPARE(g.typed(marked, "sell_price"), kNone);
        QCOMPARE(g.typed(header, "sell_price"), kNone);
        QCOMPARE(g.typed(hidden, "sell_price"), kNone); // nothing selected: visible rows only
        // Two cells were written, plain and typedBuy. The others were skipped without stopping the
        // tool, and the whole run is one undo step.
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("برای 2 سلول اعمال شد"));
        QCOMPARE(g.history.undoCount(), 1);

        // The buy column hidden: the stored buy price counts.
        g.st._cols.removeAt(1);
        g.st._selRows = {typedBuy->key(), hidden->key()};
        QVERIFY(g.st._applyPriceFromBuy(col("sell_price"), "-10"));
        // The 300 is still among the inputs but its column is not shown, so the stored 200 is
        // used: 200 less 10 is 190. The hidden row gets 50 less 10.
        QCOMPARE(g.typed(typedBuy, "sell_price"), QStringLiteral("190"));
        QCOMPARE(g.typed(hidden, "sell_price"), QStringLiteral("40"));
        QCOMPARE(g.typed(plain, "sell_price"), QStringLiteral("220")); // not selected
        QCOMPARE(g.history.undoCount(), 2);

        // Refused texts change nothing and record no step.
        QVERIFY(!g.st._applyPriceFromBuy(col("sell_price"), "10٪"));
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("درصد یا فرمول واردشده معتبر نیست."));
        QCOMPARE(g.history.undoCount(), 2);
        // Nothing to price.
        g.st._selRows = {zero->key()};
        // The formula is valid, so the result is true although the one selected row has a buy
        // price of 0. The notice alone tells the user that nothing was priced.
        QVERIFY(g.st._applyPriceFromBuy(col("sell_price"), "10"));
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("برای هیچ ردیفی قیمت خرید معتبر وارد نشده است."));
        // The sub-unit sell price follows the sub-unit buy price.
        QCOMPARE(_ActivityBulkEditState::_buyPriceKeyFor(col("sell_price_sub2")).value_or(kNone),
                 QStringLiteral("buy_price_sub"));
        // A buy price column has no buy price to follow, so the tool gets no key for it.
        QCOMPARE(_ActivityBulkEditState::_buyPriceKeyFor(col("buy_price")).value_or(kNone), kNone);
    }

    // Formula and empty change only visible eligible rows (only the selected ones among them);
    // clearing reaches every row.
    void formulaEmptyAndClear()
    {
        Grid g;
        BERow *a = g.add("product", 1, {{"sell_price", "100"}});
        BERow *b = g.add("product", 2, {{"sell_price", "100"}});
        BERow *header = g.add("product", 3, {{"sell_price", "100"}}, true);
        BERow *hidden = g.add("product", 4, {{"sell_price", "100"}});
        g.st._visible.removeOne(hidden);
        // A hidden row and a header are selected on purpose: being selected must not be enough for
        // the formula to reach them.
        g.st._selRows = {b->key(), hidden->key(), header->key()};

        g.st._applyFormula(col("sell_price"), "  +10%  ");
        // The formula is stored as text with the outer spaces removed, and its value is worked out
        // from the stored price when asked for: 100 plus 10 percent is 110.
        QCOMPARE(g.typed(b, "sell_price"), QStringLiteral("+10%"));
        QCOMPARE(g.pending(b, "sell_price"), QStringLiteral("110"));
        QCOMPARE(g.typed(a, "sell_price"), kNone);
        QCOMPARE(g.typed(hidden, "sell_price"), kNone);
        QCOMPARE(g.typed(header, "sell_price"), kNone);
        g.st._applyFormula(col("sell_price"), "   ");
        // The blank formula just before changed nothing, so the only step is that of "+10%".
        QCOMPARE(g.history.undoCount(), 1);

        g.st._selRows.clear();
        // Without a selection every visible eligible row gets the marker, and it replaces the
        // formula typed on b. The change count of 2 stands for a and b.
        g.st._emptyColumnValues(col("sell_price"));
        QCOMPARE(g.typed(a, "sell_price"), QStringLiteral("\\"));
        QCOMPARE(g.typed(b, "sell_price"), QStringLiteral("\\"));
        QCOMPARE(g.typed(hidden, "sell_price"), kNone);
        QCOMPARE(g.st._changeCount.value(), 2);
        // A picker column is not emptied.
        g.st._emptyColumnValues(col("main_group"));
        QCOMPARE(g.history.undoCount(), 2);

        // The hidden row gets a typed price and a picked group, and only a is selected. Clearing
        // has to ignore both the hiding and the selection, yet stay within its own column.
        g.type(hidden, "sell_price", "5");
        g.st._picked.set(_ActivityBulkEditState::_ck(*hidden, col("main_group")), "1|0");
        g.st._selRows = {a->key()};
        g.st._clearColumnInputs(col("sell_price"));
        QCOMPARE(g.typed(a, "sell_price"), kNone);
        QCOMPARE(g.typed(b, "sell_price"), kNone);
        QCOMPARE(g.typed(hidden, "sell_price"), kNone);
        QVERIFY(g.st._picked.contains(_ActivityBulkEditState::_ck(*hidden, col("main_group"))));
        QCOMPARE(g.st._changeCount.value(), 1); // the group picked stays
        // One undo brings the whole column back.
        QVERIFY(g.history.undoOnce());
        // Undo returns to the moment before the clearing, so a has its empty marker again and not
        // its original blank cell.
        QCOMPARE(g.typed(a, "sell_price"), QStringLiteral("\\"));
        QCOMPARE(g.typed(hidden, "sell_price"), QStringLiteral("5"));
    }

    // The source is the first eligible visible row, selected or not, and is never written;
    // only later visible selected rows receive its value.
    void fillDown()
    {
        Grid g;
        // The header comes first in the visible order, so taking simply the first row would copy
        // its 7.
        BERow *header = g.add("product", 1, {{"sell_price", "7"}}, true);
        BERow *source = g.add("product", 2, {{"sell_price", "1000"}});
        BERow *a = g.add("product", 3, {{"sell_price", "5"}});
        BERow *b = g.add("product", 4, {{"sell_price", "5"}});
        BERow *hidden = g.add("product", 5, {{"sell_price", "5"}});
        g.st._visible.removeOne(hidden);
        g.type(source, "sell_price", "2500");
        // The source is left out of the selection: it still provides the value, while only b,
        // visible and selected, receives it.
        g.st._selRows = {b->key(), hidden->key()};
        QSignalSpy notices(&g.st, &_ActivityBulkEditState::notice);
        g.st._fillDown(col("sell_price"));
        QCOMPARE(g.typed(source, "sell_price"), QStringLiteral("2500"));
        // A number is written to its targets with group separators, so 2500 arrives as "2,500";
        // the text typed in the source stays as it was.
        QCOMPARE(g.typed(b, "sell_price"), QStringLiteral("2,500"));
        QCOMPARE(g.typed(a, "sell_price"), kNone);
        QCOMPARE(g.typed(hidden, "sell_price"), kNone);
        QCOMPARE(g.typed(header, "sell_price"), kNone);
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("مقدار ستون «قیمت فروش» کپی شد"));

        // Without a typed value the stored one goes down; a picked value goes as it is.
        g.st._selRows.clear();
        // An empty text counts as nothing typed, so the stored 1000 becomes the value to copy.
        // With the selection cleared, all later visible rows are targets.
        g.type(source, "sell_price", QString());
        g.st._fillDown(col("sell_price"));
        QCOMPARE(g.typed(a, "sell_price"), QStringLiteral("1,000"));
        g.st._picked.set(_ActivityBulkEditState::_ck(*source, col("main_group")), "4|2");
        g.st._fillDown(col("main_group"));
        // A picked value is an identifier, not a number, so "4|2" has to arrive unchanged.
        QCOMPARE(g.st._picked.value(_ActivityBulkEditState::_ck(*b, col("main_group"))).value_or(kNone),
                 QStringLiteral("4|2"));
        QCOMPARE(g.history.undoCount(), 3);
    }

    // The text a copied cell gives.
    void exportValue()
    {
        Grid g;
        BERow *a = g.add(
            "product", 1,
            {{"sell_price", "12345678901234567890.12345"}, {"buy_price", "5"}, {"name", "چای"}, {"is_online", "1"}});
        BERow *header = g.add("product", 2, {{"sell_price", "7"}}, true);
        BERow *v = g.add("sku", 21, {{"sell_price", "9"}}, false, 1);
        g.type(a, "buy_price", "+10%");
        // The text is rounded half-up to four decimals, .12345 becoming .1235, with no separators
        // and all 20 whole digits kept.
        QCOMPARE(g.st._exportValue(*a, col("sell_price")), QStringLiteral("12345678901234567890.1235"));
        // The copy gives the pending value, not the stored 5 or the typed formula: 5 plus 10
        // percent is 5.5.
        QCOMPARE(g.st._exportValue(*a, col("buy_price")), QStringLiteral("5.5"));
        QCOMPARE(g.st._exportValue(*a, col("name")), QStringLiteral("چای"));
        QCOMPARE(g.st._exportValue(*a, col("is_online")), QStringLiteral("1"));
        QCOMPARE(g.st._exportValue(*a, col("sku_code")), QString()); // not a product's column
        // A header row shows no price of its own, so its stored 7 is not copied.
        QCOMPARE(g.st._exportValue(*header, col("sell_price")), QString());
        QCOMPARE(g.st._exportValue(*v, col("sell_price")), QStringLiteral("9"));
    }

    void sort_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QString>("order");
        // The expected order lists row ids, which start at 1 in the order of the codes. By number
        // 9, 10, 100 gives "2 1 3"; by text 10, 100, 9 would give "1 3 2".
        QTest::newRow("numbers in a text column sort as numbers") << QStringList{"10", "9", "100"} << true << "2 1 3";
        QTest::newRow("descending") << QStringList{"10", "9", "100"} << false << "3 1 2";
        // A single code that is no number switches the whole column to text order: 10, 100, 10a,
        // 9.
        QTest::newRow("one text makes the column text") << QStringList{"10", "9", "100", "10a"} << true << "1 3 4 2";
    }
    void sort()
    {
        QFETCH(QStringList, codes);
        QFETCH(bool, ascending);
        QFETCH(QString, order);
        Grid g;
        for (int i = 0; i < codes.size(); ++i)
            g.add("product", i + 1, {{"product_code", codes[i]}});
        g.st._sortKey = QStringLiteral("product_code");
        g.st._sortAsc = ascending;
        QList<int> rows;
        for (int i = 0; i < codes.size(); ++i)
            rows << i;
        // The call reorders a list of row indexes in place and leaves _rows alone, which is why
        // the ids are looked up afterwards through the sorted indexes.
        g.st._sortRows(rows);
        QStringList ids;
        for (int r : rows)
            ids << QString::number(g.st._rows[r]->id);
        QCOMPARE(ids.join(' '), order);
    }
    // Variant 11 costs 10, less than either product, but must not rise above its own product 1.
    // Products are ordered among themselves by 50 and 20, and variants only within their product,
    // in both directions.
    void sortKeepsAProductAboveItsVariants()
    {
        for (const bool asc : {true, false}) {
            Grid g;
            g.add("product", 1, {{"sell_price", "50"}});
            g.add("sku", 11, {{"sell_price", "10"}}, false, 1);
            g.add("sku", 12, {{"sell_price", "90"}}, false, 1);
            g.add("product", 2, {{"sell_price", "20"}});
            g.st._sortKey = QStringLiteral("sell_price");
            g.st._sortAsc = asc;
            QList<int> rows{0, 1, 2, 3};
            g.st._sortRows(rows);
            QStringList keys;
            for (int r : rows)
                keys << g.st._rows[r]->key();
            QCOMPARE(keys.join(' '), asc ? QStringLiteral("product2 product1 sku11 sku12")
                                         : QStringLiteral("product1 sku12 sku11 product2"));
        }
    }

    // Each row gets its last invoice line's fee: purchases for the buy price, sales for the sell
    // prices; sub-unit lines, a variant's lines for its product, returns and transfers never.
    void latestTrade()
    {
        TestAccount account(nextUser());
        // Each call adds one line with a higher in_out_id than the call before, so the order of
        // the calls below is the order in time. The defaults describe an ordinary line in the main
        // unit.
        const auto line = [](qint64 product, qint64 sku, const QString &in, const QString &out, const QString &fee,
                             qint64 invoice, int isSub = 0, qint64 back = 0, qint64 fromStore = 0) {
            put("in_out", {{"in_out_id", 1000 + (++serialOf())},
                           {"product_id", product},
                           {"sku_id", sku},
                           {"input", in},
                           {"output", out},
                           {"fee", fee},
                           {"buy_sell_id", invoice},
                           {"is_sub", isSub},
                           {"back_buy_sell_id", back},
                           {"from_store_id", fromStore}});
        };
        // Product 1 has two purchases, of which the later one at 120 has to win, and one sale at
        // 150. The next three lines are newer but must not displace either price.
        line(1, 0, "5", "0", "100", 10);
        line(1, 0, "5", "0", "120", 11);
        line(1, 0, "0", "2", "150", 12);
        line(1, 0, "1", "0", "90", 0, 0, 3); // a return after the last purchase
        line(1, 0, "3", "0", "", 0, 0, 0, 2); // a transfer between stores
        line(1, 0, "0", "1", "10", 13, 1); // a sale in the sub-unit
        line(2, 0, "4", "0", "60", 14, 1); // only sub-unit purchases
        // This price belongs to variant 31 alone; product 3 gets none from it.
        line(3, 31, "2", "0", "55", 15); // a variant's purchase
        // An empty fee is read as 0 and still counts as the last purchase, so product 4 is priced
        // at 0 and not skipped.
        line(4, 0, "1", "0", "", 16); // an empty fee
        line(5, 0, "1", "0", "12345678901234567890.5", 17);
        line(7, 0, "1", "0", "60", 19); // the price already stored
        // This line is marked removed and is the only one of product 6, so that product has to end
        // without a price.
        put("in_out", {{"in_out_id", 999},
                       {"product_id", 6},
                       {"sku_id", 0},
                       {"input", "1"},
                       {"fee", "77"},
                       {"buy_sell_id", 18},
                       {"is_sub", 0},
                       {"remove", 1}});

        Grid g;
        BERow *p1 = g.add("product", 1, {{"buy_price", "1"}, {"sell_price", "1"}});
        BERow *p2 = g.add("product", 2, {{"buy_price", "1"}});
        BERow *p3 = g.add("product", 3, {{"buy_price", "1"}});
        BERow *v31 = g.add("sku", 31, {{"buy_price", "1"}}, false, 3);
        BERow *p4 = g.add("product", 4, {{"buy_price", "1"}});
        BERow *p5 = g.add("product", 5, {{"buy_price", "1"}});
        BERow *p6 = g.add("product", 6, {{"buy_price", "1"}});
        // The stored "60.0" and the fee "60" are the same number in two spellings, so writing the
        // fee must not count as a change.
        BERow *p7 = g.add("product", 7, {{"buy_price", "60.0"}});

        const QHash<QString, Decimal> buys = g.st._latestTradePrices(g.st._visible, true);
        // The five are products 1, 4, 5 and 7 and variant 31. Products 2, 3 and 6 have no line
        // that counts.
        QCOMPARE(buys.size(), 5);
        QCOMPARE(buys.value("product1").toString(), QStringLiteral("120"));
        QCOMPARE(buys.value("sku31").toString(), QStringLiteral("55"));
        QCOMPARE(buys.value("product4").toString(), QStringLiteral("0"));
        QCOMPARE(buys.value("product5").toString(), QStringLiteral("12345678901234567890.5"));
        const QHash<QString, Decimal> sales = g.st._latestTradePrices(g.st._visible, false);
        QCOMPARE(sales.keys(), QList<QString>{"product1"});
        QCOMPARE(sales.value("product1").toString(), QStringLiteral("150"));

        QSignalSpy notices(&g.st, &_ActivityBulkEditState::notice);
        // Five cells are written but only four are changes, because product 7 gets the price it
        // already has. The method returns the cells written, as the notice does.
        QCOMPARE(g.st._updateFromLatestTrade(col("buy_price")), 5);
        // The change flags kept by the tool agree with a recount.
        QCOMPARE(g.st._changeCount.value(), 4);
        g.st._recountAll();
        QCOMPARE(g.st._changeCount.value(), 4);
        QCOMPARE(g.pending(p7, "buy_price"), kNone);
        QCOMPARE(g.pending(p1, "buy_price"), QStringLiteral("120"));
        QCOMPARE(g.pending(v31, "buy_price"), QStringLiteral("55"));
        QCOMPARE(g.pending(p4, "buy_price"), QStringLiteral("0"));
        QCOMPARE(g.pending(p5, "buy_price"), QStringLiteral("12345678901234567890.5"));
        QCOMPARE(g.typed(p2, "buy_price"), kNone);
        QCOMPARE(g.typed(p3, "buy_price"), kNone);
        QCOMPARE(g.typed(p6, "buy_price"), kNone);
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("برای 5 سلول اعمال شد"));
        QVERIFY(g.history.undoOnce());
        // All the cells of the run are one step, so a single undo takes them back together.
        QCOMPARE(g.typed(p1, "buy_price"), kNone);

        // A hidden selected row is priced too; none found gives the sale notice.
        g.st._visible = {p2};
        // Only product 2 is visible, yet the selected product 1 gets its sale price of 150.
        g.st._selRows = {p1->key()};
        QCOMPARE(g.st._updateFromLatestTrade(col("sell_price")), 1);
        QCOMPARE(g.pending(p1, "sell_price"), QStringLiteral("150"));
        // Product 2 has no sale at all, so the tool returns 0 and the notice speaks of sales, to
        // match the sell price column.
        g.st._selRows = {p2->key()};
        QCOMPARE(g.st._updateFromLatestTrade(col("sell_price")), 0);
        QCOMPARE(
            notices.last().at(0).toString(),
            QStringLiteral(
                "برای ردیف‌های انتخاب‌شده، فروش ثبت‌شده‌ای پیدا نشد."));
    }

private:
    // The counter lives in a static method because the lambda that builds the lines captures
    // nothing and so could not use a member of the test object. It starts at 0, which makes the
    // first line id 1001.
    static int &serialOf()
    {
        static int n = 0;
        return n;
    }
};

QTEST_GUILESS_MAIN(tst_BulkEditTools)
#include "tst_bulk_edit_tools.moc"
