/*
 * Exercises the bulk-add grid's state object with no window: columns and defaults first, then
 * writing to cells, then what a write sets off. Text goes in through _set and is read back with
 * _rawKey or _num, so a check sees the stored form and not what was typed. From there the cases
 * follow the side effects: an automatic sell price, locked cells, filled rows, a new tail row and
 * the search filter. The column catalogue and the database's random source are set through static
 * calls that outlive a case, so the cases that change them put them back at their end.
 */
#include "TestAccount.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BAColumns.h"
#include "bulk/BADefaults.h"
#include "bulk/BPKeys.h"
#include "db/DB.h"
#include "records/Store.h"

#include <QtTest>

using namespace testdb;

namespace {

// Dereferences the optional without a check, so the key must be one that byKey() knows; "name"
// works too, though it isn't in the catalogue.
BAColumn col(const QString &key) { return *BAColumns::byKey(key); }

QStringList keysOf(const QList<BAColumn> &cols)
{
    QStringList out;
    for (const BAColumn &c : cols)
        out << c.key;
    return out;
}

// An unknown title gives an empty list, so a renamed preset shows up as a failed comparison.
QStringList preset(const QString &name)
{
    for (const auto &[title, keys] : BAColumns::presets())
        if (title == name)
            return keys;
    return {};
}

// A grid of its first rows, as the screen starts it.
struct Grid
{
    // initState() comes before any row is added, as in the case that builds its rows by hand.
    _ActivityBulkAddState s;
    explicit Grid(int rows = 5)
    {
        s.initState();
        s._addRows(rows);
    }
    // The index must be below rowCount(), as the row pointer is dereferenced unchecked.
    BARow &r(int i) { return *s.row(i); }
    // Goes through the same _set as typing, so regrouping of digits, the automatic sell price and
    // the tail row all apply to it.
    void set(int i, const QString &key, const QString &text) { s._set(r(i), col(key), text); }
    QString raw(int i, const QString &key) { return s._rawKey(r(i), key); }
};

} // namespace

class tst_BulkAddRows : public QObject
{
    Q_OBJECT

    TempEnv env;
    // The counter gives a new account name on every call, so a case that opens an account doesn't
    // meet records left by another case of this class.
    int serial = 0;
    QString nextUser() { return QStringLiteral("bulk_add_rows_%1").arg(++serial); }

private slots:
    // Qt Test calls the slots in this order and feeds a slot from the _data slot of the same name,
    // running it once per data row.
    void catalogue_data();
    void catalogue();
    void derivedFlags();
    void defaultsRecord();
    void cells_data();
    void cells();
    void dropRowKeepsLongerKey();
    void autoSell_data();
    void autoSell();
    void locks();
    void filledRows();
    void tailRow();
    void ids();
    void searchKeepsRowsUntilChange();
};

void tst_BulkAddRows::catalogue_data()
{
    // The two counts differ by one column, __store, which exists only with more than one store.
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("count");
    QTest::addRow("one store") << false << 32;
    QTest::addRow("two stores") << true << 33;
}

void tst_BulkAddRows::catalogue()
{
    QFETCH(bool, multi);
    QFETCH(int, count);
    // The flag is set before the caches are dropped, so that the lists read below are built for
    // this flag and not for an earlier one.
    BAColumns::setMultiStore(multi);
    BAColumns::resetCaches();
    QCOMPARE(BAColumns::all().size(), count);
    QCOMPARE(keysOf(BAColumns::all()).contains(QStringLiteral("__store")), multi);
    QCOMPARE(preset(QStringLiteral("کامل")), keysOf(BAColumns::all()));
    // The expected order matters too: __store sits between __expire and buy_price, not at the end.
    QStringList stocktaking = {"bar_code", "__inventory", "__expire"};
    if (multi)
        stocktaking << "__store";
    stocktaking << "buy_price"
                << "min_inventory";
    QCOMPARE(preset(QStringLiteral("انبارگردانی")), stocktaking);
    QCOMPARE(BAColumns::all().first().key, QStringLiteral("product_code"));
    QCOMPARE(BAColumns::all().last().key, QStringLiteral("online_key_value"));
    QCOMPARE(BAColumns::groupTitles(), QStringList({"عمومی", "قیمت‌ها", "انبار و موجودی", "واحدها",
                                                    "ابعاد و وزن", "توضیحات", "فروشگاه آنلاین"}));
    // The name column is never in the catalogue, yet found by its key.
    QVERIFY(!keysOf(BAColumns::all()).contains(QStringLiteral("name")));
    const auto name = BAColumns::byKey(QStringLiteral("name"));
    QVERIFY(name);
    QCOMPARE(name->title, QStringLiteral("نام کالا"));
    QCOMPARE(name->width, 190.0);
    QCOMPARE(name->maxLen, 200);
    QVERIFY(!BAColumns::byKey(QStringLiteral("nope")));
    QCOMPARE(BAColumns::byKey(QStringLiteral("__store")).has_value(), multi);
    QCOMPARE(BAColumns::presets().size(), 7);
    // Back to one store, as later cases look up columns by key and would otherwise see the
    // two-store catalogue.
    BAColumns::setMultiStore(false);
    BAColumns::resetCaches();
}

void tst_BulkAddRows::derivedFlags()
{
    BAColumns::resetCaches();
    // Four columns of different kinds: tax belongs to the product and passes to its variants,
    // attributes is picked and for variants, sku_code is typed and for variants, and info holds
    // text but isn't typed in its cell.
    const BAColumn tax = col("tax"), attributes = col("attributes"), skuCode = col("sku_code"), info = col("info");
    QVERIFY(tax.isTextInput() && tax.onAdvancedProduct() && tax.inheritedBySku());
    QVERIFY(!attributes.isTextInput() && !attributes.isTextValue() && !attributes.onProduct && attributes.onSku);
    QVERIFY(skuCode.isTextInput() && !skuCode.onAdvancedProduct() && !skuCode.inheritedBySku() && !skuCode.onProduct);
    QVERIFY(!info.isTextInput() && info.isTextValue() && info.maxLen == 2000);
    QVERIFY(BPKeys::isVirtual(QStringLiteral("__inventory")));
    // One leading underscore doesn't make a key virtual.
    QVERIFY(!BPKeys::isVirtual(QStringLiteral("_x")));
}

void tst_BulkAddRows::defaultsRecord()
{
    const BADefaults empty = BADefaults::fromMap({});
    QVERIFY(empty.unit.isEmpty() && empty.margin.isEmpty() && !empty.online && empty.dateType == 0);
    // The word "true" doesn't switch it on; toMap() writes "1" for a set flag, as checked below.
    QVERIFY(!BADefaults::fromMap({{"online", "true"}}).online);
    // Persian digits are read as numbers here as well.
    QCOMPARE(BADefaults::fromMap({{"dateType", "۱"}}).dateType, 1);
    BADefaults d;
    d.unit = "عدد";
    d.group = "3|7";
    d.online = true;
    d.dateType = 1;
    const auto map = d.toMap();
    // QMap keeps its keys sorted, hence the alphabetical list. Fields left empty, such as margin
    // and tags, still get their key.
    QCOMPARE(map.keys(),
             QStringList({"dateType", "expire", "group", "margin", "online", "store", "tags", "tax", "unit"}));
    QCOMPARE(map.value("online"), QStringLiteral("1"));
    QCOMPARE(map.value("dateType"), QStringLiteral("1"));
    const BADefaults c = d.copy();
    QCOMPARE(c.toMap(), map);
    // valueFor() takes a column's key, not the field's name: is_online reads online, and
    // main_group reads group. A column with no default, such as buy_price, gives an empty text.
    QCOMPARE(c.valueFor("is_online"), QStringLiteral("1"));
    QCOMPARE(c.valueFor("main_group"), QStringLiteral("3|7"));
    QCOMPARE(c.valueFor("buy_price"), QString());
    d.online = false;
    // A flag that is off gives an empty text, not "0".
    QCOMPARE(d.valueFor("is_online"), QString());
}

void tst_BulkAddRows::cells_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    // "stored" is the raw text the cell keeps, and "num" is what _num reads from that text.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("num");
    QTest::addRow("price regrouped") << "buy_price"
                                     << "1234567"
                                     << "1,234,567"
                                     << "1234567";
    QTest::addRow("persian digits") << "buy_price"
                                    << "۱۲۵۰۰"
                                    << "12,500"
                                    << "12500";
    QTest::addRow("decimals") << "tax"
                              << "9.5"
                              << "9.5"
                              << "9.5";
    // A bar code keeps its blanks and leading zeros, while _num still reads 123 from it.
    QTest::addRow("text as typed") << "bar_code"
                                   << " 00123 "
                                   << " 00123 "
                                   << "123";
    // "3|7" is no number, so _num falls back to 0.
    QTest::addRow("picked kept untrimmed") << "main_group"
                                           << " 3|7"
                                           << " 3|7"
                                           << "0";
    QTest::addRow("blank picked removed") << "main_group"
                                          << "   "
                                          << ""
                                          << "0";
    QTest::addRow("unknown column") << "nope"
                                    << "x"
                                    << ""
                                    << "0";
}

void tst_BulkAddRows::cells()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, num);
    Grid g(1);
    // Uses byKey() and not col(), because the "nope" row has no column to dereference. Nothing is
    // written then, and both readers must cope with the unknown key.
    if (auto c = BAColumns::byKey(key))
        g.s._set(g.r(0), *c, typed);
    QCOMPARE(g.raw(0, key), stored);
    QCOMPARE(g.s._num(g.r(0), key).toString(), num);
    // A picked cell written blank has no entry at all.
    if (key == "main_group") {
        g.set(0, key, "2|1");
        g.set(0, key, "");
        // Nothing but this column was written in the only row, so an empty store proves that the
        // entry is gone and not kept with a blank text.
        QCOMPARE(g.s.store()->size(), 0);
    }
}

void tst_BulkAddRows::dropRowKeepsLongerKey()
{
    // The rows are made by hand to fix their ids. Cells and findings are kept under keys such as
    // "r12|name", and r12 is also the start of r123, so dropping by a prefix without the separator
    // would clear the second row too.
    _ActivityBulkAddState s;
    s.initState();
    auto a = std::make_unique<BARow>();
    a->id = 12;
    auto b = std::make_unique<BARow>();
    b->id = 123;
    // The grid owns the rows from here on; a and b are empty, so they are reached through s.row().
    s.appendRow(std::move(a));
    s.appendRow(std::move(b));
    s._set(*s.row(0), s._nameColumn, "چای");
    s._set(*s.row(1), s._nameColumn, "قند");
    s._set(*s.row(1), col("main_group"), "1|2");
    s._errors.insert("r12|name", "e");
    s._errors.insert("r123|name", "e");
    // Read before the drop as well, so that a count remembered here and not refreshed by the drop
    // would give 2 below.
    QCOMPARE(s.filledCount(), 2);
    s._dropRowData(*s.row(0));
    QCOMPARE(s._rawKey(*s.row(0), "name"), QString());
    QCOMPARE(s._rawKey(*s.row(1), "name"), QStringLiteral("قند"));
    QCOMPARE(s._rawKey(*s.row(1), "main_group"), QStringLiteral("1|2"));
    QCOMPARE(s._errors.keys(), QStringList({"r123|name"}));
    QCOMPARE(s.filledCount(), 1);
}

void tst_BulkAddRows::autoSell_data()
{
    // Steps: "b:<buy>" writes the buy price, "s:<sell>" the sell price by hand, "open" opens
    // the sell price's editor (the caret it places is the user's touch).
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("sell");
    QTest::addRow("1000 at 15") << "15" << QStringList{"b:1000"} << "1,150";
    QTest::addRow("follows the buy price") << "15" << QStringList{"b:1000", "b:2000"} << "2,300";
    // 12345 plus 10% is 12345 + 1234.5 = 13579.5; the result is grouped but not rounded to a whole
    // number.
    QTest::addRow("12345 at 10") << "10" << QStringList{"b:12345"} << "13,579.5";
    QTest::addRow("100 at 33.333") << "33.333" << QStringList{"b:100"} << "133.333";
    QTest::addRow("persian margin") << "۱۵" << QStringList{"b:1000"} << "1,150";
    // A price the user wrote first is not replaced when the buy price arrives.
    QTest::addRow("user's price kept") << "15" << QStringList{"s:900", "b:1000"} << "900";
    QTest::addRow("typed over the automatic one") << "15" << QStringList{"b:1000", "s:1200", "b:2000"} << "1,200";
    // Opening the editor is enough to make 1,150 the user's own, so the second buy price doesn't
    // turn it into 2,300.
    QTest::addRow("editor opened") << "15" << QStringList{"b:1000", "open", "b:2000"} << "1,150";
    // Emptying the cell hands it back to the automatic price: 2000 at 15% gives 2,300.
    QTest::addRow("emptied then refilled") << "15" << QStringList{"b:1000", "s:1200", "s:", "b:2000"} << "2,300";
    QTest::addRow("margin empty") << "" << QStringList{"b:1000"} << "";
    QTest::addRow("margin zero") << "0" << QStringList{"b:1000"} << "";
    QTest::addRow("margin negative") << "-5" << QStringList{"b:1000"} << "";
    QTest::addRow("buy zero") << "15" << QStringList{"b:0"} << "";
    QTest::addRow("buy negative") << "15" << QStringList{"b:-100"} << "";
    // With no buy price there is nothing to compute from, and the last result stays in place.
    QTest::addRow("buy cleared keeps it") << "15" << QStringList{"b:1000", "b:"} << "1,150";
}

void tst_BulkAddRows::autoSell()
{
    QFETCH(QString, margin);
    QFETCH(QStringList, steps);
    QFETCH(QString, sell);
    Grid g(1);
    // The row exists already, so the margin has to be read when the buy price is written, not when
    // the row is made.
    g.s._defaults.margin = margin;
    for (const QString &step : steps) {
        if (step == "open") {
            // The editor writes nothing new but reports its caret.
            g.s._onTyped(g.r(0), col("sell_price"));
        } else {
            // mid(2) cuts off the prefix, so "s:" and "b:" write an empty text, which clears the
            // cell.
            g.set(0, step.startsWith("b:") ? "buy_price" : "sell_price", step.mid(2));
        }
    }
    QCOMPARE(g.raw(0, "sell_price"), sell);
}

void tst_BulkAddRows::locks()
{
    Grid g(1);
    const QString pair = QStringLiteral("فقط یکی از «ضریب واحد فرعی» و «تعداد در کارتن» را وارد کنید.");
    g.set(0, "zarib", "12");
    // An open cell has no reason; value_or() turns that into an empty text, which fails the
    // comparison without reading an empty optional.
    QCOMPARE(g.s._lockReason(g.r(0), col("qty")).value_or(QString()), pair);
    QVERIFY(g.s._cellOpen(g.r(0), col("zarib")));
    // A zero counts as not entered, so the other cell of the pair opens again.
    g.set(0, "zarib", "0");
    QVERIFY(g.s._cellOpen(g.r(0), col("qty")));
    // With zarib still at "0", the Persian six in qty turns the lock round.
    g.set(0, "qty", "۶");
    QCOMPARE(g.s._lockReason(g.r(0), col("zarib")).value_or(QString()), pair);

    BARow &product = g.r(0);
    product.advanced = true;
    QStringList open;
    // _allColumns() includes the name column, which the catalogue leaves out; that is why "name"
    // leads the expected list.
    for (const BAColumn &c : g.s._allColumns())
        if (g.s._cellOpen(product, c))
            open << c.key;
    QCOMPARE(open, QStringList({"name", "product_code", "main_group", "tags", "tax", "unit"}));
    QCOMPARE(
        g.s._lockReason(product, col("buy_price")).value_or(QString()),
        QStringLiteral(
            "این کالا پیشرفته است؛ این فیلد فقط برای تنوع‌ها ثبت می‌شود."));

    // This row is never appended to the grid: the lock follows from its isSku flag and the column
    // alone.
    BARow sku;
    sku.isSku = true;
    sku.parentId = product.id;
    QCOMPARE(g.s._lockReason(sku, col("unit")).value_or(QString()),
             QStringLiteral("این فیلد از کالای اصلی به ارث می‌رسد."));
    QVERIFY(!_ActivityBulkAddState::appliesTo(sku, col("product_code"))); // a dash
    QVERIFY(g.s._cellOpen(sku, col("sku_code")));
    // Attributes belong to the variants, so on the product row the column doesn't apply at all.
    QVERIFY(!_ActivityBulkAddState::appliesTo(product, col("attributes")));
}

void tst_BulkAddRows::filledRows()
{
    Grid g(1);
    // A row counts as filled only when something in it differs from these defaults.
    g.s._defaults.unit = "عدد";
    g.s._defaults.tax = "9";
    g.s._defaults.online = true;
    // What the defaults put into a new row.
    g.set(0, "unit", "عدد");
    g.set(0, "tax", "9");
    g.set(0, "is_online", "1");
    QVERIFY(!g.s._isRowFilled(g.r(0)));
    g.set(0, "tax", "۹"); // the same number in Persian digits
    QVERIFY(!g.s._isRowFilled(g.r(0)));
    g.set(0, "unit", "کیلو");
    QVERIFY(g.s._isRowFilled(g.r(0)));
    // The unit goes back to its default so that the picture is the only thing left that can fill
    // the row. The same is done with the picture before the price is tried.
    g.set(0, "unit", "عدد");
    g.r(0).hasImage = true;
    QVERIFY(g.s._isRowFilled(g.r(0)));
    g.r(0).hasImage = false;
    g.set(0, "buy_price", "10");
    QVERIFY(g.s._isRowFilled(g.r(0)));
}

void tst_BulkAddRows::tailRow()
{
    {
        Grid g(3);
        g.set(2, "bar_code", "1");
        g.set(2, "bar_code", "12"); // a second keystroke adds no second row
        QCOMPARE(g.s.rowCount(), 3); // after the frame, not during the typing
        // Runs the work that was put off; the two keystrokes together must give one row, 3 + 1 =
        // 4.
        QCoreApplication::processEvents();
        QCOMPARE(g.s.rowCount(), 4);
        QVERIFY(!g.s._isRowFilled(g.r(3)));
        g.set(1, "bar_code", "5"); // not the last row
        QCoreApplication::processEvents();
        QCOMPARE(g.s.rowCount(), 4);
    }
    {
        Grid g(3);
        g.s._autoAddRow = false;
        g.set(2, "bar_code", "1");
        QCoreApplication::processEvents();
        QCOMPARE(g.s.rowCount(), 3);
    }
    {
        // Starts two rows short of the limit, so a request for ten adds two and says nothing.
        Grid g(_ActivityBulkAddState::kMaxRows - 2);
        QStringList notices;
        connect(&g.s, &_ActivityBulkAddState::notice, this, [&](const QString &t) { notices << t; });
        g.s._addRows(10);
        QCOMPARE(g.s.rowCount(), _ActivityBulkAddState::kMaxRows);
        QVERIFY(notices.isEmpty());
        g.set(g.s.rowCount() - 1, "bar_code", "1");
        QCoreApplication::processEvents();
        QCOMPARE(g.s.rowCount(), _ActivityBulkAddState::kMaxRows);
        // No room is left at all, and this request is told so. The list holds just this one
        // notice, which shows that the tail row refused above stayed silent.
        g.s._addRows(1);
        QCOMPARE(notices, QStringList({"تعداد ردیف‌ها به سقف مجاز رسیده است."}));
    }
}

void tst_BulkAddRows::ids()
{
    TestAccount account(nextUser());
    // A draw is added to 1000, so a draw of 777 gives the id 1777.
    const qint64 taken = 1000 + 777;
    DB::insert(QStringLiteral("sku"), {{QStringLiteral("sku_id"), QString::number(taken)}}, false, false);
    QList<quint64> draws;
    // Hands out the queued draws, then 4242 once they run out. It refers to the local list, so it
    // must be taken out again before this function ends.
    DB::setRandomSource([&draws]() -> quint64 { return draws.isEmpty() ? 4242 : draws.takeFirst(); });
    {
        _ActivityBulkAddState s;
        draws = {777, 888};
        const qint64 variant = s._newId(true);
        QCOMPARE(variant, qint64(1000 + 888)); // another variant holds 1777
        // The same draw is good for a product: a stored variant's id blocks new variants, not new
        // products.
        draws = {777};
        QCOMPARE(s._newId(false), taken); // no product holds it
        QVERIFY(s._usedIds.contains(variant) && s._usedIds.contains(taken));
        // Twelve draws that the grid already handed out: the id comes from the clock.
        draws = QList<quint64>(12, 777);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 late = s._newId(false);
        // After twelve refused draws the id is taken from the time in milliseconds, so it can't be
        // below the time read just before.
        QVERIFY(late >= before);
        QVERIFY(s._usedIds.contains(late));
    }
    DB::setRandomSource({});
}

void tst_BulkAddRows::searchKeepsRowsUntilChange()
{
    Grid g(3);
    g.set(0, "name", "چای");
    g.set(1, "bar_code", "abc");
    g.set(2, "bar_code", "123");
    // Asks for the visible rows anew on each call and gives their places in the whole grid.
    const auto keys = [&] {
        QStringList out;
        for (BARow *r : g.s._visible())
            out << QString::number(g.s.indexOf(r));
        return out;
    };
    // The blanks are trimmed and the Persian digits match the Latin "123" in row 2.
    g.s.setSearch(" ۱۲۳ ");
    QCOMPARE(keys(), QStringList({"2"}));
    g.s.setSearch("ABC");
    QCOMPARE(keys(), QStringList({"1"}));
    g.set(1, "bar_code", "xyz"); // typing does not refilter
    QCOMPARE(keys(), QStringList({"1"}));
    // Only now is the filter applied again: "xyz" doesn't match "ABC", and no row is left.
    g.s.markVisibleStale();
    QCOMPARE(keys(), QStringList());
    g.s.setSearch("");
    QCOMPARE(keys().size(), 3);
}

// Runs under QCoreApplication, which is enough for processEvents() and needs no display.
QTEST_GUILESS_MAIN(tst_BulkAddRows)
#include "tst_bulk_add_rows.moc"
