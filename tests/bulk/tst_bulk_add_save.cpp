/*
 * Checks and saves whole grids, then compares what came out with the findings, the tables and the
 * picture files. A case fills a Grid, _rowsToSave() picks the rows worth saving, and these go
 * either to _validate(), which fills _errors and _warnings and returns the error texts, or to
 * _writeRows(), which writes products, variants, stock movements and pictures and takes the saved
 * rows out of the grid. Cases that use the database open an account of their own before they build
 * the grid. The validation cases are a table of builder functions with the findings expected from
 * them.
 */
#include "TestAccount.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BAColumns.h"
#include "bulk/BADraft.h"
#include "bulk/BASave.h"
#include "bulk/BAText.h"
#include "core/G.h"
#include "core/grid/GridValidationMarks.h"
#include "db/DB.h"
#include "records/Inventory.h"
#include "records/Store.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>

using namespace testdb;

namespace {

BAColumn col(const QString &key) { return *BAColumns::byKey(key); }

// A grid whose rows the case builds; product rows, advanced products and their variants.
struct Grid
{
    _ActivityBulkAddState s;
    Grid() { s.initState(); }
    // The reference is taken before the row moves into the grid and stays good because only the
    // owning pointer moves. It ends with the row, and a successful _writeRows() removes the saved
    // rows.
    BARow &add(bool advanced = false, const QString &variables = {})
    {
        auto row = s._makeRow(false);
        row->advanced = advanced;
        row->variables = variables;
        BARow &r = *row;
        s.appendRow(std::move(row));
        return r;
    }
    // The link to the product is parentId alone. The cases append a variant after its product, so
    // a product at index 0 has its first variant at index 1, shown to the user as row 2.
    BARow &variant(const BARow &product)
    {
        auto row = std::make_unique<BARow>();
        row->id = s._newId(true);
        row->isSku = true;
        row->parentId = product.id;
        BARow &r = *row;
        s.appendRow(std::move(row));
        return r;
    }
    BARow &r(int i) { return *s.row(i); }
    void set(int i, const QString &key, const QString &text) { s._set(r(i), col(key), text); }
    // A cell as an import or a paste leaves it, past the typing rules.
    void plant(int i, const QString &key, const QString &text)
    {
        // Writes straight to the store, at the address the grid itself uses for the cell. _set
        // regroups numbers, and here a text such as "10%" must reach the check unchanged.
        const auto ref = s._ctrl(r(i), col(key));
        // Typed and picked cells go into the store by different calls, so the column decides which
        // one is used.
        if (col(key).isTextValue())
            s.store()->setTyped(ref.row, ref.col, text);
        else
            s.store()->setPicked(ref.row, ref.col, text);
    }
    // The key under which _errors and _warnings hold a cell's finding, such as "r12|name".
    QString cell(int i, const QString &key) { return r(i).key() + QLatin1Char('|') + key; }
};

// The stored catalogue every case checks against.
void storeCatalogue()
{
    DB::insert(QStringLiteral("product"),
               KeyValues{{QStringLiteral("name"), QStringLiteral("Stored")},
                         {QStringLiteral("product_code"), QStringLiteral("C1")},
                         {QStringLiteral("bar_code"), QStringLiteral("B1")}},
               true);
    // Product 77 isn't stored here; the clash expected on V1 shows that the variant's own record
    // is enough to make its code taken.
    DB::insert(QStringLiteral("sku"),
               KeyValues{{QStringLiteral("product_id"), qint64(77)},
                         {QStringLiteral("name"), QStringLiteral("Stored variant")},
                         {QStringLiteral("sku_code"), QStringLiteral("V1")}},
               true);
}

struct Finding
{
    // Counted from 0, as in the grid, while the texts shown to the user count from 1.
    int row;
    QString col;
    QString text;
};
struct Case
{
    std::function<void(Grid &)> build;
    // Both lists must be complete: they are compared with the grid's whole maps, so a finding left
    // out here fails the case.
    QList<Finding> errors;
    QList<Finding> warnings;
    QStringList list; // the returned texts; empty: the listed errors' texts in order
};

// The start of a text about a single row; n is the number the user sees, so index 0 is written as
// pre(1).
QString pre(int n) { return QStringLiteral("ردیف ") + QString::number(n) + QStringLiteral(": "); }

// Builds the whole table again on each call. The braces follow the order of Case: builder, errors,
// warnings, returned texts.
QMap<QString, Case> validationCases()
{
    QMap<QString, Case> c;
    const QString dup12 = QStringLiteral("کد کالا در ردیف‌های 1 و 2 تکراری است.");
    const QString dup13 = QStringLiteral("کد کالا در ردیف‌های 1 و 3 تکراری است.");
    // Clashes are found against the first row with the code. Row 2 gives the text for 1 and 2,
    // then row 3 gives the one for 1 and 3, which replaces the first text on row 1. The returned
    // list keeps both, in the order they were found, so it has to be spelled out.
    c["three equal codes"] = {[](Grid &g) {
                                  for (int i = 0; i < 3; ++i) {
                                      g.add();
                                      g.set(i, "name", QStringLiteral("P%1").arg(i));
                                      g.set(i, "product_code", "X1");
                                  }
                              },
                              {{0, "product_code", dup13}, {1, "product_code", dup12}, {2, "product_code", dup13}},
                              {},
                              {dup12, dup13}};
    // V1 is stored as a variant's code and typed here as a product's code, and it still counts as
    // taken.
    c["stored codes and barcode"] = {
        [](Grid &g) {
            g.add();
            g.set(0, "name", "A");
            g.set(0, "product_code", "C1");
            g.set(0, "bar_code", "B1");
            g.add();
            g.set(1, "name", "B");
            g.set(1, "product_code", "V1");
        },
        {{0, "product_code", pre(1) + QStringLiteral("کد «C1» پیش‌تر استفاده شده است.")},
         {0, "bar_code", pre(1) + QStringLiteral("بارکد «B1» پیش‌تر استفاده شده است.")},
         {1, "product_code", pre(2) + QStringLiteral("کد «V1» پیش‌تر استفاده شده است.")}},
        {},
        {}};
    const QString skuDup = QStringLiteral("کد تنوع در ردیف‌های 1 و 3 تکراری است.");
    // Product codes and variant codes must differ from each other too. The clash is worded as one
    // of variant codes on both cells, and the rows are 1 and 3 because the advanced product stands
    // between them.
    c["product code against variant code"] = {[](Grid &g) {
                                                  g.add();
                                                  g.set(0, "name", "A");
                                                  g.set(0, "product_code", "K");
                                                  BARow &p = g.add(true);
                                                  g.set(1, "name", "Shirt");
                                                  g.variant(p);
                                                  g.set(2, "sku_code", "K");
                                              },
                                              {{0, "product_code", skuDup}, {2, "sku_code", skuDup}},
                                              {},
                                              {skuDup}};
    const QString barDup = QStringLiteral("بارکد در ردیف‌های 1 و 3 تکراری است.");
    c["barcode of a product and a variant"] = {[](Grid &g) {
                                                   g.add();
                                                   g.set(0, "name", "A");
                                                   g.set(0, "bar_code", "777");
                                                   BARow &p = g.add(true);
                                                   g.set(1, "name", "Shirt");
                                                   g.variant(p);
                                                   g.set(2, "bar_code", "777");
                                               },
                                               {{0, "bar_code", barDup}, {2, "bar_code", barDup}},
                                               {},
                                               {barDup}};
    // No finding at all: a variant without a name is named after its product when it is saved.
    c["nameless variant of a named product"] = {[](Grid &g) {
                                                    BARow &p = g.add(true);
                                                    g.set(0, "name", "Shirt");
                                                    g.variant(p);
                                                    g.set(1, "sell_price", "5");
                                                },
                                                {},
                                                {},
                                                {}};
    // With no name above it the variant has nothing to be named after, so both rows are refused.
    // The product code keeps the product row from being empty, which would be a different finding.
    c["nameless variant of a nameless product"] = {
        [](Grid &g) {
            BARow &p = g.add(true);
            g.set(0, "product_code", "P9");
            g.variant(p);
            g.set(1, "sell_price", "5");
        },
        {{0, "name", pre(1) + QStringLiteral("نام کالا نمی‌تواند خالی باشد.")},
         {1, "name", pre(2) + QStringLiteral("نام کالا نمی‌تواند خالی باشد.")}},
        {},
        {}};
    // Variants with nothing in them don't count, so two of them are the same as none. The finding
    // goes on the product's name cell.
    c["advanced product with empty variants"] = {
        [](Grid &g) {
            BARow &p = g.add(true);
            g.set(0, "name", "Adv");
            g.variant(p);
            g.variant(p);
        },
        {{0, "name",
          pre(1)
              + QStringLiteral("کالای پیشرفته باید دست‌کم یک تنوع داشته باشد.")}},
        {},
        {}};
    // "[]" and a cell never written both mean that nothing was picked, and that is a warning, not
    // an error. The product's variables matter: the earlier variants, whose product has none, get
    // no such warning.
    c["empty and [] attributes"] = {
        [](Grid &g) {
            BARow &p = g.add(true, "#1#");
            g.set(0, "name", "Adv");
            g.variant(p);
            g.set(1, "attributes", "[]");
            g.set(1, "sell_price", "1");
            g.variant(p);
            g.set(2, "sell_price", "2");
        },
        {},
        {{1, "attributes", pre(2) + QStringLiteral("برای این تنوع، ویژگی انتخاب نشده است.")},
         {2, "attributes", pre(3) + QStringLiteral("برای این تنوع، ویژگی انتخاب نشده است.")}},
        {}};
    const QString same = QStringLiteral("ویژگی‌های ردیف‌های 2 و 3 یکسان هستند.");
    // The prices aren't filled in, since the picked attributes alone are enough to make these
    // variants count as rows to save.
    c["equal attributes"] = {[](Grid &g) {
                                 BARow &p = g.add(true, "#1#");
                                 g.set(0, "name", "Adv");
                                 g.variant(p);
                                 g.set(1, "attributes", R"([{"a":1,"b":2}])");
                                 g.variant(p);
                                 g.set(2, "attributes", R"([{"a":1,"b":2}])");
                             },
                             {{1, "attributes", same}, {2, "attributes", same}},
                             {},
                             {same}};
    // Only a sell price strictly below the buy price warns: 5 over 0 and 100 over 100 pass, 99
    // under 100 doesn't.
    c["prices 0, 100 and 99"] = {
        [](Grid &g) {
            const QList<std::pair<QString, QString>> prices{{"0", "5"}, {"100", "100"}, {"100", "99"}};
            for (int i = 0; i < 3; ++i) {
                g.add();
                g.set(i, "name", QStringLiteral("P%1").arg(i));
                g.set(i, "buy_price", prices[i].first);
                g.set(i, "sell_price", prices[i].second);
            }
        },
        {},
        {{2, "sell_price", pre(3) + QStringLiteral("قیمت فروش از قیمت خرید کمتر است.")}},
        {}};
    // Row 1 has the same date but 5 in stock, so only row 0 is warned.
    c["expiry with and without stock"] = {
        [](Grid &g) {
            for (int i = 0; i < 2; ++i) {
                g.add();
                g.set(i, "name", QStringLiteral("P%1").arg(i));
                g.set(i, "__expire", "1403/05/01");
            }
            g.set(1, "__inventory", "5");
        },
        {},
        {{0, "__expire",
          pre(1) + QStringLiteral("تاریخ انقضا بدون موجودی اولیه ثبت نمی‌شود.")}},
        {}};
    // Row 0 passes because a carton quantity can stand in for the factor. Row 1 has neither and is
    // warned on the factor's cell. Row 2 has both, which is an error on the carton's cell.
    c["sub unit with carton, without factor, with both"] = {
        [](Grid &g) {
            for (int i = 0; i < 3; ++i) {
                g.add();
                g.set(i, "name", QStringLiteral("P%1").arg(i));
                g.set(i, "unit_sub", "box");
            }
            g.set(0, "qty", "12");
            // Planted, because the grid locks one of the two cells as soon as the other has a
            // value.
            g.plant(2, "zarib", "6");
            g.plant(2, "qty", "12");
        },
        {{2, "qty", pre(3) + QStringLiteral("فقط یکی از «ضریب واحد فرعی» و «تعداد در کارتن» را وارد کنید.")}},
        {{1, "zarib", pre(2) + QStringLiteral("برای واحد فرعی باید ضریب وارد شود.")}},
        {}};
    // The product row holds no data, so the finding goes to the variant that depends on it and not
    // to the product.
    c["variant of an empty product row"] = {[](Grid &g) {
                                                BARow &p = g.add(true);
                                                g.variant(p);
                                                g.set(1, "name", "Lonely");
                                            },
                                            {{1, "name", pre(2) + QStringLiteral("کالای اصلی این تنوع خالی است.")}},
                                            {},
                                            {}};
    // A percent sign, an operator, an exponent and plain letters are refused. Persian digits with
    // their thousands separator are a number, and so is -3, so the last two cells give no finding.
    c["numbers that are not numbers"] = {[](Grid &g) {
                                             g.add();
                                             g.set(0, "name", "A");
                                             g.plant(0, "buy_price", "10%");
                                             g.plant(0, "sell_price2", "*2");
                                             g.plant(0, "tax", "1e5");
                                             g.plant(0, "weight", "abc");
                                             g.plant(0, "min_inventory", "۱۲٬۵۰۰");
                                             g.plant(0, "__inventory", "-3");
                                         },
                                         {{0, "buy_price", pre(1) + QStringLiteral("«قیمت خرید» باید عدد باشد.")},
                                          {0, "sell_price2", pre(1) + QStringLiteral("«قیمت فروش ۲» باید عدد باشد.")},
                                          {0, "tax", pre(1) + QStringLiteral("«مالیات ٪» باید عدد باشد.")},
                                          {0, "weight", pre(1) + QStringLiteral("«وزن (گرم)» باید عدد باشد.")}},
                                         {},
                                         {}};
    // A name already stored is only warned about. The limit is 200 characters, so 201 is the
    // shortest name that is refused; it is planted to get past the typing rules.
    c["stored name and a long name"] = {
        [](Grid &g) {
            g.add();
            g.set(0, "name", "Stored");
            g.add();
            g.plant(1, "name", QString(201, QLatin1Char('n')));
        },
        {{1, "name", pre(2) + QStringLiteral("«نام کالا» بیش از 200 نویسه است و در این خانه جا نمی\u200cشود.")}},
        {{0, "name", pre(1) + QStringLiteral("کالایی با نام «Stored» از قبل وجود دارد.")}},
        {}};
    return c;
}

// The stock cache, one text a row.
QStringList stockCache()
{
    // COALESCE keeps the text whole, as joining with NULL in SQL gives NULL. Rows with no quantity
    // are left out because a full recomputation adds such rows, and the fixed order lets two
    // readings be compared as lists.
    return column(QStringLiteral(
        "SELECT product_id || ':' || COALESCE(sku_id, 0) || ':' || store_id || ':' || COALESCE(input, '') || ':' || "
        "COALESCE(output, '') || ':' || COALESCE(sub_input, '') || ':' || COALESCE(sub_output, '') FROM inventory "
        "WHERE COALESCE(input, 0) != 0 OR COALESCE(output, 0) != 0 OR COALESCE(sub_input, 0) != 0 "
        "OR COALESCE(sub_output, 0) != 0 ORDER BY 1"));
}

// Returns the new value's id, which the cases put under "b" in a variant's attributes. Every value
// is stored under attribute 1, even one used with "a":2, and still gives its name.
qint64 addSkuValue(const QString &name)
{
    return DB::insert(QStringLiteral("sku_value"),
                      KeyValues{{QStringLiteral("sku_attribute_id"), qint64(1)}, {QStringLiteral("name"), name}}, true);
}

} // namespace

class tst_BulkAddSave : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counts up for each account, and so for each row of a data-driven case as well.
    int serial = 0;
    QString nextUser() { return QStringLiteral("bulk_add_save_%1").arg(++serial); }

private slots:
    // Qt Test calls this before every case and every data row, so a draft left by one can't be
    // taken for the result of the next.
    void init() { BADraft::remove(); }

    void validate_data()
    {
        QTest::addColumn<QString>("name");
        // Only the name travels as test data; validate() builds the table again and picks its case
        // by that name. A QMap lists its keys in order, so the cases run alphabetically and not as
        // written above.
        for (const QString &name : validationCases().keys())
            QTest::newRow(name.toUtf8().constData()) << name;
    }
    void validate()
    {
        QFETCH(QString, name);
        TestAccount account(nextUser());
        // Stored before the check runs, since the codes, the bar code and the name are compared
        // with these records.
        storeCatalogue();
        const Case c = validationCases().value(name);
        Grid g;
        c.build(g);
        const QStringList list = g.s._validate(g.s._rowsToSave());
        QMap<QString, QString> errors;
        QStringList listed;
        for (const Finding &f : c.errors) {
            errors.insert(g.cell(f.row, f.col), f.text);
            // Two cells of one clash share a text, and the returned list has it once. This list is
            // used only when the case gives none of its own.
            if (!listed.contains(f.text))
                listed << f.text;
        }
        QMap<QString, QString> warnings;
        for (const Finding &f : c.warnings)
            warnings.insert(g.cell(f.row, f.col), f.text);
        // The maps are compared whole, so a finding on an unexpected cell fails as surely as a
        // missing one.
        QCOMPARE(g.s._errors, errors);
        QCOMPARE(g.s._warnings, warnings);
        QCOMPARE(list, c.list.isEmpty() ? listed : c.list);
        for (const Finding &f : c.errors)
            QVERIFY(g.s._rowHasError(g.r(f.row)));
    }

    // Findings follow the typing once shown, and go with their rows' names.
    void recheck()
    {
        TestAccount account(nextUser());
        Grid g;
        g.add();
        g.set(0, "name", "A");
        g.set(0, "buy_price", "100");
        g.set(0, "sell_price", "99");
        // The prices are wrong already, but no check has run, so there is no finding that could be
        // out of date.
        g.s._scheduleRevalidate();
        QVERIFY(!g.s.marks()->recheckPending()); // nothing shown yet, nothing scheduled
        g.s._validate(g.s._rowsToSave());
        QCOMPARE(g.s._rowIssueText(g.r(0)), pre(1) + QStringLiteral("قیمت فروش از قیمت خرید کمتر است."));
        QVERIFY(g.s._rowHasWarn(g.r(0)));
        // The edit alone asks for the recheck; nothing here calls _scheduleRevalidate() again.
        g.set(0, "sell_price", "150");
        QVERIFY(g.s.marks()->recheckPending());
        // The recheck comes later from the event loop, so this keeps the loop running until the
        // warning goes or two seconds pass.
        QTRY_VERIFY_WITH_TIMEOUT(g.s._warnings.isEmpty(), 2000);
        // -1 stands for no row with a finding.
        QCOMPARE(g.s._firstIssueIndex(), -1);
    }

    void dialogTexts()
    {
        QCOMPARE(BAText::saveConfirm(3), QStringLiteral("آیا 3 کالای جدید ثبت شوند؟"));
        // Quantities and values come in as finished texts, already grouped, while counts of rows
        // are plain numbers.
        QCOMPARE(BAText::saveSummary(2, "14", "11,200"),
                 QStringLiteral("2 کالا با موجودی اولیه\nمجموع موجودی اولیه: 14\nمجموع ارزش خرید: 11,200"));
        QCOMPARE(BAText::savedDesc(3), QStringLiteral("3 کالای جدید با موفقیت ثبت شدند."));
        QCOMPARE(BAText::genCodeSample("A1"), QStringLiteral("نمونه:  A1"));
        QCOMPARE(
            BAText::importTruncated(4),
            QStringLiteral("\n⚠️ 4 ردیف به‌دلیل رسیدن به سقف مجاز وارد نشد."));
    }

    // The Part's examples, read back from the tables.
    void writeAll()
    {
        TestAccount account(nextUser());
        const qint64 red = addSkuValue(QStringLiteral("Red"));
        const qint64 xl = addSkuValue(QStringLiteral("XL"));
        Grid g;
        g.add(); // 0: stock 10 at 1,000
        g.set(0, "name", "A");
        g.set(0, "__inventory", "10");
        g.set(0, "buy_price", "1000");
        // Four decimals, to show that the price reaches the table neither rounded nor with the
        // grouping that the cell shows.
        g.set(0, "sell_price", "12345.6789");
        g.add(); // 1: sub stock 4 at 300, carton 12
        g.set(1, "name", "B");
        g.set(1, "__inventory_sub", "4");
        g.set(1, "buy_price_sub", "300");
        g.set(1, "qty", "12");
        // Both group levels share one cell: 17 goes to main_group and 23 to sub_group. Row 2 has
        // only "17", and its sub_group becomes 0.
        g.set(1, "main_group", "17|23");
        g.add(); // 2: factor 6, group without a sub-group, no stock
        g.set(2, "name", "C");
        g.set(2, "zarib", "6");
        g.set(2, "main_group", "17");
        g.set(2, "buy_price", "0.1");
        BARow &shirt = g.add(true, "#1#2#"); // 3: advanced, two variants
        g.set(3, "name", "Shirt");
        g.set(3, "product_code", "SH");
        g.set(3, "unit", "pcs");
        g.plant(3, "buy_price", "50"); // no column of an advanced product
        g.variant(shirt); // 4
        // In each pair "a" is the attribute and "b" the id of its value. The variant has no name
        // of its own, so these values will make up its name.
        g.set(4, "attributes", QStringLiteral(R"([{"a":1,"b":%1},{"a":2,"b":%2}])").arg(red).arg(xl));
        g.set(4, "__inventory", "3");
        g.set(4, "buy_price", "40");
        g.variant(shirt); // 5
        g.set(5, "name", "Shirt Blue");
        g.set(5, "sell_price", "70");
        g.add(); // 6: an empty row stays

        const QList<BARow *> rows = g.s._rowsToSave();
        // Four products and two variants; the empty row at index 6 is left out.
        QCOMPARE(rows.size(), 6);
        const BASaveSummary sum = BASave::summary(g.s, rows);
        // Three rows carry stock. The quantity is 10 + 4 + 3 = 17, sub units counted as they are,
        // and the value is 10 × 1000 + 4 × 300 + 3 × 40 = 11320.
        QCOMPARE(sum.k, 3);
        QCOMPARE(sum.q.toString(), QStringLiteral("17"));
        QCOMPARE(sum.v.toString(), QStringLiteral("11320"));
        // Copied before the save, because the saved rows leave the grid and r(i) would then reach
        // another row or none.
        const qint64 ids[6] = {g.r(0).id, g.r(1).id, g.r(2).id, g.r(3).id, g.r(4).id, g.r(5).id};
        const BASaveOutcome out = g.s._writeRows(rows);
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.saved, 6);

        const QVariantMap a = row("product", QStringLiteral("product_id = %1").arg(ids[0]));
        QCOMPARE(a.value("sell_price").toString(), QStringLiteral("12345.6789"));
        QCOMPARE(a.value("buy_price").toString(), QStringLiteral("1000"));
        QCOMPARE(a.value("is_advanced_product").toInt(), 0);
        const QVariantMap b = row("product", QStringLiteral("product_id = %1").arg(ids[1]));
        // The carton quantity has no column of its own here: it is kept as a decimal inside the
        // details text. Row 2 has none, and its details stay empty.
        QCOMPARE(b.value("details").toString(), QStringLiteral("{\"qty\":12.0}"));
        QCOMPARE(b.value("zarib").toString(), QString()); // the column's default
        QCOMPARE(b.value("main_group").toString(), QStringLiteral("17"));
        QCOMPARE(b.value("sub_group").toString(), QStringLiteral("23"));
        const QVariantMap c = row("product", QStringLiteral("product_id = %1").arg(ids[2]));
        QCOMPARE(c.value("zarib").toString(), QStringLiteral("6"));
        QCOMPARE(c.value("details").toString(), QString());
        QCOMPARE(c.value("sub_group").toString(), QStringLiteral("0"));
        // 0.1 has no exact binary form, so this would show a price that picked up stray digits on
        // the way.
        QCOMPARE(c.value("buy_price").toString(), QStringLiteral("0.1"));
        const QVariantMap s = row("product", QStringLiteral("product_id = %1").arg(ids[3]));
        QCOMPARE(s.value("is_advanced_product").toInt(), 1);
        QCOMPARE(s.value("variables").toString(), QStringLiteral("#1#2#"));
        QCOMPARE(s.value("unit").toString(), QStringLiteral("pcs"));
        // The planted 50 is dropped in silence: prices of an advanced product belong to its
        // variants.
        QCOMPARE(s.value("buy_price").toString(), QString());
        QCOMPARE(count("sku", QStringLiteral("product_id = %1").arg(ids[3])), 2);
        // Made of the product's name and the two values, joined by a Persian comma. The variant
        // below was given a name and keeps it as typed.
        QCOMPARE(row("sku", QStringLiteral("sku_id = %1").arg(ids[4])).value("name").toString(),
                 QStringLiteral("Shirt Red ، XL"));
        QCOMPARE(row("sku", QStringLiteral("sku_id = %1").arg(ids[5])).value("name").toString(),
                 QStringLiteral("Shirt Blue"));

        // Movements: one per quantity, the variant's with its id and the default store.
        QCOMPARE(count("in_out"), 3);
        const QVariantMap ma = row("in_out", QStringLiteral("product_id = %1").arg(ids[0]));
        QCOMPARE(ma.value("input").toString(), QStringLiteral("10.0"));
        QCOMPARE(ma.value("price").toString(), QStringLiteral("1000.0"));
        QCOMPARE(ma.value("info").toString(), QStringLiteral("موجودی اولیه"));
        QCOMPARE(ma.value("send_to_server").toInt(), 0);
        // No store was chosen in the grid, so the movement goes to the default one.
        QCOMPARE(ma.value("store_id").toLongLong(), Store::defStore());
        const QVariantMap mb = row("in_out", QStringLiteral("product_id = %1").arg(ids[1]));
        // A quantity in sub units is marked as such, with the sub unit's own price and no
        // conversion by the carton size.
        QCOMPARE(mb.value("is_sub").toInt(), 1);
        QCOMPARE(mb.value("input").toString(), QStringLiteral("4.0"));
        QCOMPARE(mb.value("price").toString(), QStringLiteral("300.0"));
        const QVariantMap mv = row("in_out", QStringLiteral("sku_id = %1").arg(ids[4]));
        // A variant's movement carries the product's id as well as its own.
        QCOMPARE(mv.value("product_id").toLongLong(), ids[3]);
        QCOMPARE(mv.value("price").toString(), QStringLiteral("40.0"));
        QCOMPARE(count("in_out", QStringLiteral("product_id = %1").arg(ids[2])), 0);
        // The stock cache holds what a full recomputation gives (which adds empty rows).
        QCOMPARE(count("inventory", QStringLiteral("product_id = %1").arg(ids[2])), 0);
        const QStringList before = stockCache();
        // Without this, two empty lists would be equal and the comparison below would prove
        // nothing.
        QVERIFY(!before.isEmpty());
        Inventory::updateAllInventory();
        // The save updates the cache by itself; working it out again from all movements must
        // change no quantity.
        QCOMPARE(stockCache(), before);

        // The saved rows left; the empty one stayed; findings and undo are gone.
        QCOMPARE(g.s.rowCount(), 1);
        QVERIFY(g.s._errors.isEmpty() && g.s._warnings.isEmpty());
        QVERIFY(!BADraft::load());
    }

    // All rows saved: five fresh rows.
    // A nameless variant is named by the attributes' reader of the variant dialogs: a pair
    // below 1 is dropped, a repeated attribute replaces its value in place, a removed value
    // names nothing.
    void namelessVariantName_data()
    {
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("name");
        // %1 stands for Red's id and %2 for XL's, both known only once the values are stored.
        QTest::newRow("both") << QStringLiteral(R"([{"a":1,"b":%1},{"a":2,"b":%2}])")
                              << QStringLiteral("Shirt Red ، XL");
        QTest::newRow("zero pair dropped")
            << QStringLiteral(R"([{"a":0,"b":%1},{"a":1,"b":%1},{"a":2,"b":%2}])") << QStringLiteral("Shirt Red ، XL");
        // Attribute 1 is first XL, then attribute 2 is XL, then attribute 1 becomes Red. It keeps
        // its first place, so the name reads Red, XL and not XL, Red.
        QTest::newRow("replaced in place")
            << QStringLiteral(R"([{"a":1,"b":%2},{"a":2,"b":%2},{"a":1,"b":%1}])") << QStringLiteral("Shirt Red ، XL");
        // No value is stored under 999999, so that part is skipped and leaves no stray comma.
        QTest::newRow("removed value") << QStringLiteral(R"([{"a":1,"b":999999},{"a":2,"b":%2}])")
                                       << QStringLiteral("Shirt XL");
        // Attributes that can't be parsed leave the product's name alone.
        QTest::newRow("unreadable") << QStringLiteral("{") << QStringLiteral("Shirt");
    }
    void namelessVariantName()
    {
        QFETCH(QString, pairs);
        QFETCH(QString, name);
        TestAccount account(nextUser());
        const qint64 red = addSkuValue(QStringLiteral("Red"));
        const qint64 xl = addSkuValue(QStringLiteral("XL"));
        Grid g;
        BARow &shirt = g.add(true, "#1#2#");
        g.set(0, "name", "Shirt");
        BARow &v = g.variant(shirt);
        QString text = pairs;
        // QString::arg() fills the lowest placeholder there is. In the "removed value" row only %2
        // is present, so without this test Red's id would land in XL's place.
        if (text.contains(QLatin1String("%1")))
            text = text.arg(red);
        if (text.contains(QLatin1String("%2")))
            text = text.arg(xl);
        g.set(1, "attributes", text);
        // Asks for the name directly; no row is written.
        QCOMPARE(BASave::skuName(g.s, v, shirt), name);
    }

    void fiveFreshRows()
    {
        TestAccount account(nextUser());
        Grid g;
        g.add();
        g.set(0, "name", "Only");
        QVERIFY(g.s._writeRows(g.s._rowsToSave()).ok);
        // With no row left over, the grid starts again with five empty ones. In writeAll an empty
        // row was still there, and none were added.
        QCOMPARE(g.s.rowCount(), 5);
        QVERIFY(!g.s.anyRowFilled());
    }

    // A failure on the last movement leaves nothing of the save, no picture and the grid as it
    // was; once the cause is gone the same rows save.
    void failureRollsBack()
    {
        TestAccount account(nextUser());
        Grid g;
        for (int i = 0; i < 3; ++i) {
            g.add();
            g.set(i, "name", QStringLiteral("P%1").arg(i));
            g.set(i, "__inventory", "2");
            g.s._setPicture(g.r(i), QByteArray("jpeg-bytes"));
        }
        const qint64 first = g.r(0).id;
        const qint64 last = g.r(2).id;
        // The trigger stops the movement of the third product only, so the save fails after
        // earlier rows have gone through and there is something to roll back.
        DB::db().exec(QStringLiteral("CREATE TRIGGER fail_last BEFORE INSERT ON in_out WHEN NEW.product_id = %1 "
                                     "BEGIN SELECT RAISE(ABORT, 'no room in the store'); END")
                          .arg(last));
        const BASaveOutcome out = g.s._writeRows(g.s._rowsToSave());
        QVERIFY(!out.ok);
        // The database's own message must reach the caller, not just the fact that the save
        // failed.
        QVERIFY2(out.error.contains(QStringLiteral("no room in the store")), qPrintable(out.error));
        QCOMPARE(count("product"), 0);
        QCOMPARE(count("in_out"), 0);
        QCOMPARE(count("inventory"), 0);
        // A transaction left open would hold up the second attempt below.
        QVERIFY(!DB::inTransaction());
        // Files aren't part of the database's rollback, so the pictures are checked on their own.
        QCOMPARE(QDir(G::imgDir()).entryList({QStringLiteral("product_*")}, QDir::Files), QStringList());
        QCOMPARE(g.s.rowCount(), 3);
        QCOMPARE(g.s._rawKey(g.r(2), "name"), QStringLiteral("P2"));

        // A picture changed since, over a stale file of an earlier attempt under that name.
        g.s._setPicture(g.r(2), QByteArray("new-bytes"));
        {
            // The block closes the file before the save writes to the same path.
            QFile stale(BASave::imgAddressOf(false, last));
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("stale");
        }
        DB::db().exec(QStringLiteral("DROP TRIGGER fail_last"));
        // The rows kept their ids through the failure, so the files are looked for under the ids
        // read at the start.
        const BASaveOutcome again = g.s._writeRows(g.s._rowsToSave());
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(count("product"), 3);
        QCOMPARE(count("in_out"), 3);
        QFile pic(BASave::imgAddressOf(false, last));
        QVERIFY(pic.open(QIODevice::ReadOnly));
        // The picture set last wins over both the stale file and the bytes of the first attempt.
        QCOMPARE(pic.readAll(), QByteArray("new-bytes"));
        QFile firstPic(BASave::imgAddressOf(false, first));
        QVERIFY(firstPic.open(QIODevice::ReadOnly));
        QCOMPARE(firstPic.readAll(), QByteArray("jpeg-bytes"));
    }

    // A row id a stored product took meanwhile is drawn again: its variants follow it, and its
    // picture takes the new name. A variant's id a stored variant took is drawn again too.
    void takenIdDrawnAgain()
    {
        TestAccount account(nextUser());
        Grid g;
        BARow &p = g.add(true);
        g.set(0, "name", "Taken");
        g.s._setPicture(p, QByteArray("pic"));
        BARow &v = g.variant(p);
        g.set(1, "name", "Taken v");
        // Plain copies, used to store the clashing records and to compare with the ids after the
        // save.
        const qint64 old = p.id;
        const qint64 oldSku = v.id;
        // Stored after the grid has drawn its ids, so the clash can be noticed only when the rows
        // are written.
        DB::insert(
            QStringLiteral("product"),
            KeyValues{{QStringLiteral("product_id"), old}, {QStringLiteral("name"), QStringLiteral("Other device")}},
            false);
        DB::insert(QStringLiteral("sku"),
                   KeyValues{{QStringLiteral("sku_id"), oldSku},
                             {QStringLiteral("product_id"), old},
                             {QStringLiteral("name"), QStringLiteral("Other device v")}},
                   false);
        // Uses BASave itself and not _writeRows(), because the case needs writtenId() afterwards
        // to learn under which id each row was stored.
        BASave save(g.s);
        const BASaveOutcome out = save.write(g.s._rowsToSave());
        QVERIFY2(out.ok, qPrintable(out.error));
        const qint64 now = save.writtenId(&p);
        QVERIFY(now != old);
        // The other product keeps its id and its record; the row that came later is the one that
        // moves.
        QCOMPARE(count("product", QStringLiteral("product_id = %1").arg(old)), 1);
        QCOMPARE(row("product", QStringLiteral("product_id = %1").arg(now)).value("name").toString(),
                 QStringLiteral("Taken"));
        QCOMPARE(count("sku", QStringLiteral("product_id = %1").arg(now)), 1);
        const qint64 nowSku = save.writtenId(&v);
        QVERIFY(nowSku != oldSku);
        QCOMPARE(count("sku", QStringLiteral("sku_id = %1").arg(oldSku)), 1);
        // Both ids changed, and the link has to point to the product's new id. With the old one
        // the variant would belong to the other product.
        QCOMPARE(row("sku", QStringLiteral("sku_id = %1").arg(nowSku)).value("product_id").toLongLong(), now);
        QVERIFY(QFile::exists(BASave::imgAddressOf(false, now)));
        // Nothing may stay under the old id, where the picture would pass for the other product's.
        QVERIFY(!QFile::exists(BASave::imgAddressOf(false, old)));
    }

    // The save refuses by itself what the check refuses.
    void writeRefusesErrors()
    {
        TestAccount account(nextUser());
        Grid g;
        g.add();
        g.set(0, "name", "A");
        g.plant(0, "buy_price", "12abc");
        // _validate() isn't called first here; the text compared below is the one it gives for a
        // cell that isn't a number.
        const BASaveOutcome out = g.s._writeRows(g.s._rowsToSave());
        QVERIFY(!out.ok);
        QCOMPARE(out.error, pre(1) + QStringLiteral("«قیمت خرید» باید عدد باشد."));
        QCOMPARE(count("product"), 0);
        // A refused save leaves the row in the grid, so it can be corrected and saved again.
        QCOMPARE(g.s.rowCount(), 1);
    }
};

// QCoreApplication is enough here too: the recheck's delay needs an event loop, not a window.
QTEST_GUILESS_MAIN(tst_BulkAddSave)
#include "tst_bulk_add_save.moc"
