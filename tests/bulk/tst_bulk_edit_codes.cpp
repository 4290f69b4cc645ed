// Codes and EAN-13 barcodes made for many rows: the generators and the numbering read from the
// stored codes, and the runs over the grid's rows with what they skip.
#include "TestAccount.h"

#include "bulk/ActivityBulkEditState.h"
#include "bulk/BECodes.h"
#include "core/grid/GridHistory.h"
#include "db/DB.h"

#include <QLoggingCategory>
#include <QtTest>

using namespace testdb;

namespace {

qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// Searches the full catalogue, and an unknown key ends the run through qFatal, so a misspelt key
// cannot pass for a cell that was skipped.
BEColumn col(const QString &key)
{
    for (const BEColumn &c : BEColumns::all())
        if (c.key == key)
            return c;
    qFatal("no column %s", qPrintable(key));
}

// Collects the text of the messages logged since init() last cleared it; aFailingReadLogsAndGoesOn
// searches the joined lines.
QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;
// Passes each message on after storing it, so the handler that was active before still prints it.
void keepLog(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    g_log << msg;
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;
// Asks the previous filter first and sets the default category afterwards; the other way round,
// the previous filter could switch debug off again.
void enableDebug(QLoggingCategory *category)
{
    // installFilter runs the new filter over the registered categories before it returns, when
    // this pointer is still null.
    if (g_previousFilter)
        g_previousFilter(category);
    // qstrcmp gives 0 for equal names, so other categories keep what the previous filter decided.
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}

// A state over rows made in memory, all of them visible, with a history.
struct Grid
{
    _ActivityBulkEditState st{{}};
    GridHistory history{GridHistory::Mode::Diff};
    Grid()
    {
        history.attach(&st._cells);
        st._history = &history;
        st._cols = {col("name"), col("product_code"), col("sku_code"), col("bar_code")};
    }
    // Builds a row and places it last in the visible order, so the order of the add calls is the
    // screen order until a test changes _visible. The returned pointer stays good while st._rows
    // grows, because the row lives on the heap and st._rows holds its owner.
    BERow *add(const QString &kind, qint64 id, const QList<std::pair<QString, QVariant>> &data, bool advanced = false,
               bool header = false, qint64 productId = 0)
    {
        auto row = std::make_unique<BERow>();
        row->kind = kind;
        row->id = id;
        // 0 means the row is its own product: add("product", 1) gives productId 1, while a variant
        // passes its product, as in id 71 with productId 7.
        row->productId = productId ? productId : id;
        row->isSku = kind == QLatin1String("sku");
        row->isHeader = header;
        row->isAdvanced = advanced;
        row->data = BERowData::of(data);
        // Taken before the move below, which leaves the local owner empty.
        BERow *r = row.get();
        st._rowByKey.insert(r->key(), r);
        st._rows.push_back(std::move(row));
        st._visible.append(r);
        return r;
    }
    // Puts the text straight into the state's inputs under the cell's key, as text typed by the
    // user would stand there when a run starts.
    void type(const BERow *row, const QString &key, const QString &text)
    {
        st._inputs.set(_ActivityBulkEditState::_ck(*row, col(key)), text);
    }
    // Gives an empty text for a cell without input, so a comparison with QString() means that the
    // run wrote nothing there. A value in the row's own data does not show up here.
    QString typed(const BERow *row, const QString &key) const
    {
        return st._inputs.value(_ActivityBulkEditState::_ck(*row, col(key))).value_or(QString());
    }
};

} // namespace

class tst_BulkEditCodes : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Counts up so that each TestAccount gets a name of its own, also for each data row of
    // codeNumbering: bulk_codes_1, bulk_codes_2 and so on.
    int serial = 0;
    QString nextUser() { return QStringLiteral("bulk_codes_%1").arg(++serial); }

private slots:
    void initTestCase()
    {
        g_previousFilter = QLoggingCategory::installFilter(enableDebug);
        g_previousHandler = qInstallMessageHandler(keepLog);
    }
    // Runs before each test and each data row, so a message logged by an earlier one cannot
    // satisfy a check on the log.
    void init() { g_log.clear(); }

    void ean13_data()
    {
        QTest::addColumn<qint64>("prefix");
        QTest::addColumn<qint64>("serial");
        QTest::addColumn<QString>("code");
        // The code is three prefix digits, nine serial digits and a check digit. Weights 1 and 3
        // alternate from the left: 200 000000001 sums to 2 + 1*3 = 5, and 5 more make 10.
        QTest::newRow("200 and 1") << qint64(200) << qint64(1) << "2000000000015";
        // 5 is padded to 225: 2 + 2*3 + 5 + 1*3 = 16, so the check digit is 4.
        QTest::newRow("prefix 5 gets 2s in front") << qint64(5) << qint64(1) << "2250000000014";
        QTest::newRow("a long prefix keeps its first 3") << qint64(12345) << qint64(7) << "1230000000079";
        // 1234567890123 loses its leading 1234 and leaves 567890123. The weighted sum is 93, so
        // the check digit is 7.
        QTest::newRow("a long serial keeps its last 9") << qint64(200) << qint64(1234567890123) << "2005678901237";
        // The last nine digits of 1000000000 are all 0, so the serial starts over at 0; the sum is
        // 2 and the check digit 8.
        QTest::newRow("serial one above 999,999,999") << qint64(200) << qint64(1000000000) << "2000000000008";
    }
    void ean13()
    {
        QFETCH(qint64, prefix);
        QFETCH(qint64, serial);
        QFETCH(QString, code);
        QCOMPARE(BECodes::ean13(prefix, serial), code);
        // checkDigit takes the finished code, whose 13th character it leaves out of the sum, so
        // generator and check must agree.
        QCOMPARE(BECodes::checkDigit(code), code.right(1).toInt());
    }

    void checkDigit_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("digit");
        // Codes printed on goods.
        QTest::newRow("4006381333931") << "4006381333931" << 1;
        // 5+27+0+3+2+9+4+3+2+9+4+15 = 83, and 7 more make 90.
        QTest::newRow("5901234123457") << "5901234123457" << 7;
        QTest::newRow("9780201379624") << "9780201379624" << 4;
        // Taking the remainder from 10 would give 10 here, which is no digit; the result has to be
        // 0.
        QTest::newRow("sum a multiple of 10") << "0000000000000" << 0;
        // The letter stands where the printed code above has a 0. It keeps its place, so the
        // weights of the digits after it do not shift and the result stays 1.
        QTest::newRow("a letter counts 0") << "4x06381333931" << 1;
        QTest::newRow("only 12 characters count") << "400638133393999" << 1;
    }
    void checkDigit()
    {
        QFETCH(QString, code);
        QFETCH(int, digit);
        QCOMPARE(BECodes::checkDigit(code), digit);
    }

    // The next serial is one above the highest found among products and variants together, not the
    // first gap. A code counts if it has 13 digits, begins with the prefix and its product is not
    // removed.
    void barcodeNumbering()
    {
        TestAccount account(nextUser());
        // Characters 3 to 11, counted from 0, are 000000041, so this is serial 41.
        put("product", {{"product_id", 1}, {"bar_code", "2000000000411"}});
        put("product", {{"product_id", 2}, {"bar_code", " 2000000000503 "}}); // trimmed: serial 50
        // Serial 999 of a removed product; if it counted, the next serial for 200 would be 1000.
        put("product", {{"product_id", 3}, {"bar_code", "2000000009990"}, {"remove", 1}});
        put("sku", {{"sku_id", 4}, {"product_id", 1}, {"bar_code", "2000000000077"}});
        put("sku", {{"sku_id", 5}, {"product_id", 1}, {"bar_code", "12345000000120"}}); // 14 digits
        // Characters 3 to 11 are 450000012: the 4 and 5 of the prefix fall inside the serial,
        // hence 450000013 below.
        put("sku", {{"sku_id", 6}, {"product_id", 1}, {"bar_code", "1234500000123"}});
        put("sku", {{"sku_id", 7}, {"product_id", 1}, {"bar_code", "20000000001a5"}});
        QCOMPARE(BECodes::nextBarcodeSerial(200), qint64(51));
        // 12345 is not shortened for the numbering: only codes beginning 12345 count.
        // 12345 is not shortened for the numbering: only codes beginning 12345 count, their
        // serial being the digits 3 to 11 all the same.
        QCOMPARE(BECodes::nextBarcodeSerial(12345), qint64(450000013));
        // No stored code begins with 300, so the numbering starts at 1.
        QCOMPARE(BECodes::nextBarcodeSerial(300), qint64(1));
        QVERIFY(!BECodes::isBarcodeFree("2000000000411"));
        // Held by a variant; the text asked for is trimmed before the comparison.
        QVERIFY(!BECodes::isBarcodeFree(" 2000000000077 "));
        QVERIFY(BECodes::isBarcodeFree("2000000009990")); // removed
        QVERIFY(BECodes::isBarcodeFree(""));
    }

    void codeNumbering_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("next");
        // 0009 reads as 9, so 17 is the highest. The ten-digit number would otherwise make the
        // next one 1234567891.
        QTest::newRow("no prefix: wholly numeric codes only")
            << QStringList{"17", "0009", "A5", "1234567890"} << "" << qint64(18);
        QTest::newRow("KLA: a letter after the number, the bare prefix, 10 digits are left out")
            << QStringList{"KLA12", "KLA12B", "KLA", "KLA1234567890", "XKLA99"} << "KLA" << qint64(13);
        // The numbering ignores case, so 1024 counts for kla although isCodeFree tells kla1024
        // from KLA1024.
        QTest::newRow("kla continues KLA") << QStringList{"KLA1024", "kla7"} << "kla" << qint64(1025);
        QTest::newRow("the prefix is trimmed") << QStringList{" KLA5 "} << " KLA " << qint64(6);
        QTest::newRow("nothing stored") << QStringList{} << "KLA" << qint64(1);
    }
    void codeNumbering()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, prefix);
        QFETCH(qint64, next);
        TestAccount account(nextUser());
        // Alternately products and variants: one numbering covers both.
        for (int i = 0; i < stored.size(); ++i) {
            if (i % 2 == 0)
                put("product", {{"product_id", 100 + i}, {"product_code", stored[i]}});
            else
                put("sku", {{"sku_id", 100 + i}, {"product_id", 100}, {"sku_code", stored[i]}});
        }
        // A removed product's code; if it counted, the KLA cases would continue at 5001. Its id 99
        // keeps clear of the ids from 100 up used above.
        put("product", {{"product_id", 99}, {"product_code", "KLA5000"}, {"remove", 1}});
        QCOMPARE(BECodes::nextCode(prefix), next);
    }

    void codeFreeTestIsExact()
    {
        TestAccount account(nextUser());
        put("product", {{"product_id", 1}, {"product_code", "KLA1024"}});
        put("sku", {{"sku_id", 2}, {"product_id", 1}, {"sku_code", "S-9"}});
        QVERIFY(!BECodes::isCodeFree("KLA1024"));
        QVERIFY(!BECodes::isCodeFree(" S-9"));
        QVERIFY(BECodes::isCodeFree("kla1024"));
        // The prefix is trimmed and keeps its case, and the number follows without padding.
        QCOMPARE(BECodes::makeCode(" kla ", 1025), QStringLiteral("kla1025"));
        // The set read once answers as the single tests do.
        const BECodes::Taken taken = BECodes::takenCodes();
        // Includes an untrimmed and an empty text, so both ways must agree on trimming and on what
        // an empty code means.
        for (const QString &c : {"KLA1024", " S-9", "kla1024", "", "S-10"})
            QCOMPARE(taken.isFree(c), BECodes::isCodeFree(c));
    }

    // Empty code cells of the visible target rows are filled in order; typed texts, the empty
    // marker, stored values, headers, locked cells and columns that do not apply are skipped,
    // and so is every value stored, typed in another row or held by a hidden row.
    void codeRun()
    {
        TestAccount account(nextUser());
        // Numbers 2 and 4 are taken in the database, one by a product and one by a variant; 5 and
        // 6 are taken further down by texts in the grid.
        put("product", {{"product_id", 500}, {"product_code", "KLA2"}});
        put("sku", {{"sku_id", 501}, {"product_id", 500}, {"sku_code", "KLA4"}});
        Grid g;
        BERow *a = g.add("product", 1, {{"name", "a"}});
        BERow *b = g.add("product", 2, {{"name", "b"}});
        BERow *typed = g.add("product", 3, {{"name", "c"}});
        BERow *marked = g.add("product", 4, {{"name", "d"}});
        BERow *stored = g.add("product", 5, {{"name", "e"}, {"product_code", "Z1"}});
        BERow *header = g.add("product", 6, {{"name", "h"}}, true, true);
        BERow *advanced = g.add("product", 7, {{"name", "adv"}}, true); // its code is locked
        // A variant has no product code of its own, so the run over product_code passes it by.
        BERow *variant = g.add("sku", 71, {{"name", "v"}}, false, false, 7);
        BERow *hidden = g.add("product", 8, {{"name", "hidden"}});
        BERow *c = g.add("product", 9, {{"name", "f"}});
        // Leaves the row in _rows and _rowByKey, so it is no target, yet its typed text still
        // blocks KLA6.
        g.st._visible.removeOne(hidden);
        g.type(typed, "product_code", "KLA5");
        // One backslash, the empty marker: the cell counts as filled although it stands for an
        // empty value.
        g.type(marked, "product_code", "\\");
        g.type(hidden, "product_code", "KLA6");
        QSignalSpy notices(&g.st, &_ActivityBulkEditState::notice);

        // The result is the number of cells filled, here a, b and c. The prefix is trimmed for the
        // codes and for _codePrefix, which remembers it.
        QCOMPARE(g.st._genCodesRun(col("product_code"), " KLA ", 1), 3);
        QCOMPARE(g.st._codePrefix, QStringLiteral("KLA"));
        QCOMPARE(g.typed(a, "product_code"), QStringLiteral("KLA1"));
        QCOMPARE(g.typed(b, "product_code"), QStringLiteral("KLA3")); // KLA2 is stored
        QCOMPARE(g.typed(c, "product_code"), QStringLiteral("KLA7")); // KLA4, 5 and 6 are held
        QCOMPARE(g.typed(typed, "product_code"), QStringLiteral("KLA5"));
        QCOMPARE(g.typed(marked, "product_code"), QStringLiteral("\\"));
        QCOMPARE(g.typed(stored, "product_code"), QString());
        QCOMPARE(g.typed(header, "product_code"), QString());
        QCOMPARE(g.typed(advanced, "product_code"), QString());
        QCOMPARE(g.typed(variant, "product_code"), QString());
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("3 مورد ساخته شد"));
        // One step removes the whole run.
        QVERIFY(g.history.undoOnce());
        QCOMPARE(g.typed(a, "product_code"), QString());
        QCOMPARE(g.typed(c, "product_code"), QString());
        // Typed before the run, so undoing the run leaves it alone.
        QCOMPARE(g.typed(typed, "product_code"), QStringLiteral("KLA5"));

        // With rows selected, only the selected visible rows, in screen order.
        std::swap(g.st._visible[0], g.st._visible[1]);
        // The hidden row is selected too, but it is not visible and so stays out of the run.
        g.st._selRows = {a->key(), b->key(), hidden->key()};
        // A start of 0 counts from 1. The undo has freed KLA1 and KLA3 again, and KLA2 is still
        // stored.
        QCOMPARE(g.st._genCodesRun(col("product_code"), "KLA", 0), 2);
        // After the swap b stands above a and gets the first number.
        QCOMPARE(g.typed(b, "product_code"), QStringLiteral("KLA1"));
        QCOMPARE(g.typed(a, "product_code"), QStringLiteral("KLA3"));
        QCOMPARE(g.typed(c, "product_code"), QString());
        QCOMPARE(g.typed(hidden, "product_code"), QStringLiteral("KLA6"));

        // Nothing left to fill.
        g.st._selRows = {stored->key()};
        // The selected row holds Z1 in its data, so there is nothing to fill and the notice says
        // that no row with an empty code was found.
        QCOMPARE(g.st._genCodesRun(col("product_code"), "KLA", 1), 0);
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("ردیفی با کد خالی پیدا نشد"));
    }

    // A code typed in a variant row's code column counts for the product codes too: both code
    // columns make one set.
    void codeColumnsShareOneSet()
    {
        TestAccount account(nextUser());
        Grid g;
        BERow *p = g.add("product", 1, {{"name", "p"}});
        // The variant belongs to product 2, not to p, so its code counts across products.
        BERow *v = g.add("sku", 11, {{"name", "v"}}, false, false, 2);
        g.type(v, "sku_code", "1");
        QCOMPARE(g.st._genCodesRun(col("product_code"), "", 1), 1);
        QCOMPARE(g.typed(p, "product_code"), QStringLiteral("2"));
    }

    void barcodeRun()
    {
        TestAccount account(nextUser());
        put("product", {{"product_id", 500}, {"bar_code", "2000000000015"}});
        // Serials 1 and 3 are stored and 4 is typed below, which leaves 2, 5 and 6 for the three
        // empty cells.
        put("sku", {{"sku_id", 501}, {"product_id", 500}, {"bar_code", BECodes::ean13(200, 3)}});
        Grid g;
        BERow *a = g.add("product", 1, {{"name", "a"}});
        BERow *b = g.add("product", 2, {{"name", "b"}});
        BERow *v = g.add("sku", 21, {{"name", "v"}}, false, false, 2);
        BERow *typed = g.add("product", 4, {{"name", "t"}});
        g.type(typed, "bar_code", BECodes::ean13(200, 4));
        // No number in the prefix gives 200, a start below 1 gives 1.
        QCOMPARE(g.st._genBarcodesRun(col("bar_code"), "abc", -5), 3);
        QCOMPARE(g.typed(a, "bar_code"), BECodes::ean13(200, 2));
        QCOMPARE(g.typed(b, "bar_code"), BECodes::ean13(200, 5));
        // Both kinds of row have a bar code, so one run fills products and variants in screen
        // order.
        QCOMPARE(g.typed(v, "bar_code"), BECodes::ean13(200, 6));
        QCOMPARE(g.typed(typed, "bar_code"), BECodes::ean13(200, 4));
    }

    // The variant table cannot be read: the failure is logged and the run goes on with the
    // products' codes.
    void aFailingReadLogsAndGoesOn()
    {
        TestAccount account(nextUser());
        put("product", {{"product_id", 500}, {"bar_code", "2000000000015"}});
        put("sku", {{"sku_id", 501}, {"product_id", 500}, {"bar_code", "2000000000022"}});
        // Without its table the query on variants fails while the one on products still works; the
        // last line of the test gives the name back.
        DB::db().exec(QStringLiteral("ALTER TABLE sku RENAME TO sku_away"));
        // Product serial 1 gives 2. With the variant table readable, serial 2 in 2000000000022
        // would have made it 3.
        QCOMPARE(BECodes::nextBarcodeSerial(200), qint64(2));
        QVERIFY(g_log.join('\n').contains(QStringLiteral("BECodes.nextBarcodeSerial : ")));
        QVERIFY(BECodes::isBarcodeFree("2000000000022"));
        QVERIFY(!BECodes::isBarcodeFree("2000000000015"));
        QVERIFY(g_log.join('\n').contains(QStringLiteral("BECodes.isBarcodeFree : ")));
        QCOMPARE(BECodes::nextCode(""), qint64(1));
        QVERIFY(g_log.join('\n').contains(QStringLiteral("BECodes.nextCode : ")));
        QVERIFY(BECodes::isCodeFree("X"));

        Grid g;
        BERow *a = g.add("product", 1, {{"name", "a"}});
        BERow *b = g.add("product", 2, {{"name", "b"}});
        // Serial 1 is known from the product. Serial 2 stands in the table that cannot be read, so
        // the run hands it out.
        QCOMPARE(g.st._genBarcodesRun(col("bar_code"), "200", 1), 2);
        QCOMPARE(g.typed(a, "bar_code"), BECodes::ean13(200, 2));
        QCOMPARE(g.typed(b, "bar_code"), BECodes::ean13(200, 3));
        DB::db().exec(QStringLiteral("ALTER TABLE sku_away RENAME TO sku"));
    }
};

// Runs under a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_BulkEditCodes)
#include "tst_bulk_edit_codes.moc"
