/*
 * Checks how the bulk editor turns what is typed or picked in a cell into a pending change, on
 * grid states filled with rows in memory. A test builds a Grid, adds rows, sets the chosen columns
 * in _cols, writes inputs through type or pick, and compares what _pending, _changes and
 * _changeCount say about them. The three must agree: _pending judges one cell, _changes lists the
 * cells that differ, and _changeCount is kept up to date cell by cell. _cols is set before the
 * cells are written, because the count covers the chosen columns.
 */
#include "bulk/ActivityBulkEditState.h"
#include "bulk/BECellBatch.h"
#include "bulk/BEColumns.h"
#include "bulk/BERow.h"
#include "core/Test.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Searches the editor's real column list, so a mistyped key ends the run at once instead of
// testing an empty column. qFatal does not return, which is why nothing follows it.
BEColumn col(const QString &key)
{
    for (const BEColumn &c : BEColumns::all())
        if (c.key == key)
            return c;
    qFatal("no column %s", qPrintable(key));
}

// A state with rows made in memory: no database is read.
struct Grid
{
    // Starts with an empty key list; the rows come from add, and start() is not called.
    _ActivityBulkEditState st{{}};
    // Enters the row in two places: _rows owns it and _rowByKey finds it by its key. The returned
    // pointer lasts as long as the Grid keeps the row, since adding more rows moves the
    // unique_ptrs and not the BERow objects.
    BERow *add(const QString &kind, qint64 id, const QList<std::pair<QString, QVariant>> &data, bool advanced = false,
               bool header = false)
    {
        auto row = std::make_unique<BERow>();
        row->kind = kind;
        row->id = id;
        // A sku row gets its own id here as well; its parent product is not modelled.
        row->productId = id;
        row->isSku = kind == QLatin1String("sku");
        row->isHeader = header;
        row->isAdvanced = advanced;
        row->data = BERowData::of(data);
        // Taken before the move below, which leaves row null.
        BERow *r = row.get();
        st._rowByKey.insert(r->key(), r);
        st._rows.push_back(std::move(row));
        return r;
    }
    void type(const BERow *row, const QString &key, const QString &text)
    {
        // _touch is handed no value, so the text has to be stored under the cell key before the
        // call; the other way round, the count would be judged on the previous input.
        const QString ck = _ActivityBulkEditState::_ck(*row, col(key));
        st._inputs.set(ck, text);
        st._touch(ck, *row, col(key));
    }
    void pick(const BERow *row, const QString &key, const QString &value)
    {
        // Same order as in type, but the choice goes into _picked: columns that are not text
        // inputs (booleans, tags, groups, attributes) take their value from there and not from
        // _inputs.
        const QString ck = _ActivityBulkEditState::_ck(*row, col(key));
        st._picked.set(ck, value);
        st._touch(ck, *row, col(key));
    }
};

// Stands for "no change" in the expected column. An empty string cannot do that job, because it is
// a real result: the field is to be cleared.
const QString kNone = QStringLiteral("<none>");

} // namespace

// Each test makes its own Grid, so the tests share no state and can run alone or in any order.
class tst_BulkEditPending : public QObject
{
    Q_OBJECT
private slots:
    void pending_data();
    void pending();
    void locksGiveTheirReasons();
    void hiddenColumnsKeepTheirInput();
    void touchAgreesWithARecount();
    void batchAgreesWithPending();
    void displayOfLongNumbers();
    void oldLine();
};

// Each row holds a column key, the stored text, the input and the expected new value. An empty
// stored text means that the field is absent from the row, as pending() builds it.
void tst_BulkEditPending::pending_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    const QString p = QStringLiteral("sell_price");
    // A percentage is taken of the stored number: 120 plus 10% of 120, which is 12, gives 132.
    QTest::newRow("+10%") << p << "120"
                          << "+10%"
                          << "132";
    // A leading minus subtracts, so this is 120 - 50 = 70 and not a price of -50.
    QTest::newRow("-50") << p << "120"
                         << "-50"
                         << "70";
    QTest::newRow("*1.5") << p << "120"
                          << "*1.5"
                          << "180";
    // Division by zero has no result, so the cell stays unchanged instead of becoming zero.
    QTest::newRow("/0") << p << "120"
                        << "/0" << kNone;
    QTest::newRow("persian digits") << p << "120"
                                    << "۱۲۵"
                                    << "125";
    // An empty stored number counts as 0 in a sum: 0 + 5 = 5.
    QTest::newRow("empty stored +5") << p << ""
                                     << "+5"
                                     << "5";
    // Without an operator in front the percent sign has no effect: the new price is 10, not 10% of
    // 120, which would be 12.
    QTest::newRow("10% plain") << p << "120"
                               << "10%"
                               << "10";
    // An operator or a percent sign without a number is half-typed input and changes nothing; the
    // same goes for digits followed by letters below.
    QTest::newRow("lone +") << p << "120"
                            << "+" << kNone;
    QTest::newRow("lone %") << p << "120"
                            << "%" << kNone;
    QTest::newRow("12abc") << p << "120"
                           << "12abc" << kNone;
    // 2.5 / 3 is 0.83333..., and the result is kept to four decimals.
    QTest::newRow("2.5 /3") << p << "2.5"
                            << "/3"
                            << "0.8333";
    QTest::newRow("20 digits *1") << p << "12345678901234567890"
                                  << "*1" << kNone;
    // The last digit must go from 0 to 1. A double holds about 16 digits and would lose it, so
    // this row fails if the sum ever passes through one.
    QTest::newRow("20 digits +1") << p << "12345678901234567890"
                                  << "+1"
                                  << "12345678901234567891";
    // Zero and an empty price count as equal, so typing 0 over nothing is no change.
    QTest::newRow("0 into empty") << p << ""
                                  << "0" << kNone;
    // Numbers are compared by value and not as text, so 120.0 equals the stored 120.
    QTest::newRow("same number") << p << "120"
                                 << "120.0" << kNone;
    // A lone backslash clears the field. The new value is the empty string, which is a change only
    // where something was stored, as the next row shows.
    QTest::newRow("backslash over text") << "info"
                                         << "note"
                                         << "\\"
                                         << "";
    QTest::newRow("backslash over empty") << "info"
                                          << ""
                                          << "\\" << kNone;
    QTest::newRow("backslash over number") << p << "120"
                                           << " \\ "
                                           << "";
    // Blanks around the text are cut off before the comparison, and the next row shows that they
    // are not saved either.
    QTest::newRow("blanks around same text") << "info"
                                             << "A"
                                             << "  A  " << kNone;
    QTest::newRow("other text") << "info"
                                << "A"
                                << " B "
                                << "B";
    QTest::newRow("boolean same") << "archive"
                                  << "1"
                                  << "1" << kNone;
    QTest::newRow("boolean off") << "archive"
                                 << "1"
                                 << "0"
                                 << "0";
    // A boolean missing from the row reads as off, so switching it off changes nothing.
    QTest::newRow("boolean absent is off") << "archive"
                                           << ""
                                           << "0" << kNone;
    // Both texts list tags 3 and 7 in the same order; the missing leading # is only another way of
    // writing it. The next row has the same tags in another order, and that does count as a
    // change.
    QTest::newRow("tags other form") << "tags"
                                     << "3#7#"
                                     << "#3#7#" << kNone;
    QTest::newRow("tags other order") << "tags"
                                      << "#7#3#"
                                      << "#3#7#"
                                      << "#3#7#";
    QTest::newRow("group same") << "main_group"
                                << "4|0"
                                << "4|0" << kNone;
    QTest::newRow("group other") << "main_group"
                                 << "4|0"
                                 << "4|9"
                                 << "4|9";
}

void tst_BulkEditPending::pending()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    Grid g;
    QList<std::pair<QString, QVariant>> data{{QStringLiteral("name"), QStringLiteral("P")}};
    // This column joins two stored fields into one value, main|sub: 4|0 is stored as main_group 4
    // and sub_group 0. A stored text for it must contain the bar, or parts[1] does not exist.
    if (column == QLatin1String("main_group")) {
        const QStringList parts = stored.split(u'|');
        data.append({QStringLiteral("main_group"), parts[0]});
        data.append({QStringLiteral("sub_group"), parts[1]});
    } else if (!stored.isEmpty()) {
        data.append({column, stored});
    }
    const BERow *row = g.add(QStringLiteral("product"), 1, data);
    const BEColumn c = col(column);
    // Set before the cell is written, so that _touch counts the cell in a chosen column.
    g.st._cols = {c};
    if (c.isTextInput())
        g.type(row, column, input);
    else
        g.pick(row, column, input);
    const std::optional<QString> v = g.st._pending(*row, c);
    QCOMPARE(v.value_or(kNone), expected);
    // A single cell was written, so the count kept by _touch and the list built by _changes are
    // both 1 or both 0.
    QCOMPARE(g.st._changeCount.value(), expected == kNone ? 0 : 1);
    QCOMPARE(g.st._changes().size(), expected == kNone ? 0 : 1);
}

// A lock depends on the row and the column together: the advanced product refuses buy_price but
// still takes a name, while the header row refuses the name too, with the same text.
void tst_BulkEditPending::locksGiveTheirReasons()
{
    Grid g;
    const BERow *advanced = g.add(QStringLiteral("product"), 1, {{QStringLiteral("buy_price"), 100}}, true);
    const BERow *variant = g.add(QStringLiteral("sku"), 2, {{QStringLiteral("zarib"), 2}});
    // A zarib of 0 locks the sub-unit price; the variant above, with 2, keeps that column open.
    const BERow *noSub = g.add(QStringLiteral("product"), 3, {{QStringLiteral("zarib"), 0}});
    const BERow *header = g.add(QStringLiteral("product"), 4, {}, true, true);
    const QString advancedText = QStringLiteral(
        "این کالا پیشرفته است؛ این فیلد فقط برای تنوع‌ها ثبت می‌شود.");
    QCOMPARE(_ActivityBulkEditState::_lockReason(*advanced, col("buy_price")).value_or(QString()), advancedText);
    QVERIFY(!_ActivityBulkEditState::_lockReason(*advanced, col("name")));
    QCOMPARE(_ActivityBulkEditState::_lockReason(*header, col("name")).value_or(QString()), advancedText);
    QCOMPARE(
        _ActivityBulkEditState::_lockReason(*variant, col("main_group")).value_or(QString()),
        QStringLiteral(
            "این فیلد از کالای اصلی به ارث می‌رسد و در تنوع قابل ویرایش نیست."));
    QCOMPARE(_ActivityBulkEditState::_lockReason(*noSub, col("buy_price_sub")).value_or(QString()),
             QStringLiteral("ضریب واحد فرعی این کالا صفر است"));
    QVERIFY(_ActivityBulkEditState::_isDisabled(*noSub, col("buy_price_sub")));
    QVERIFY(!_ActivityBulkEditState::_isDisabled(*variant, col("buy_price_sub")));
    // A locked cell's input is no change.
    g.st._cols = {col("buy_price")};
    // type writes straight into _inputs and does not ask about locks, so _pending itself has to
    // leave the value out.
    g.type(advanced, QStringLiteral("buy_price"), QStringLiteral("500"));
    QVERIFY(!g.st._pending(*advanced, col("buy_price")));
    QCOMPARE(g.st._changeCount.value(), 0);
    // The same attributes in another JSON form are no change; other pairs are.
    const BERow *coloured =
        g.add(QStringLiteral("sku"), 5, {{QStringLiteral("attributes"), "[ {\"a\": 1, \"b\": 11} ]"}});
    g.st._cols = {col("attributes")};
    // Stored and picked text differ only in blanks, so a plain string comparison would report a
    // change here. Below, b goes from 11 to 12, which is a real one.
    g.pick(coloured, QStringLiteral("attributes"), QStringLiteral("[{\"a\":1,\"b\":11}]"));
    QVERIFY(!g.st._pending(*coloured, col("attributes")));
    g.pick(coloured, QStringLiteral("attributes"), QStringLiteral("[{\"a\":1,\"b\":12}]"));
    QCOMPARE(g.st._pending(*coloured, col("attributes")).value_or(QString()), QStringLiteral("[{\"a\":1,\"b\":12}]"));
    // A column that does not apply to the row: no value.
    g.st._cols = {col("product_code")};
    g.type(variant, QStringLiteral("product_code"), QStringLiteral("X"));
    QVERIFY(!g.st._pending(*variant, col("product_code")));
}

// Hiding a column takes its input out of the count and the change list but does not delete it.
// Once the column is back, +10% is worked out again from the stored 100 and gives 110.
void tst_BulkEditPending::hiddenColumnsKeepTheirInput()
{
    Grid g;
    const BERow *row = g.add(QStringLiteral("product"), 1, {{QStringLiteral("sell_price"), 100}});
    g.st._cols = {col("name"), col("sell_price")};
    g.type(row, QStringLiteral("sell_price"), QStringLiteral("+10%"));
    QCOMPARE(g.st._changeCount.value(), 1);
    g.st._cols = {col("name")};
    // The count belongs to the chosen columns, so it is made again after each new choice of _cols.
    g.st._recountAll();
    QCOMPARE(g.st._changeCount.value(), 0);
    QVERIFY(g.st._changes().isEmpty());
    QCOMPARE(g.st._inputs.value(QStringLiteral("product1|sell_price")).value_or(QString()), QStringLiteral("+10%"));
    g.st._cols = {col("name"), col("sell_price")};
    g.st._recountAll();
    QCOMPARE(g.st._changeCount.value(), 1);
    QCOMPARE(g.st._changes().first().newValue, QStringLiteral("110"));
}

// Makes 500 random steps over 40 rows and checks that the count _touch keeps one cell at a time
// equals the count of a full pass. The seed is fixed, so a failure comes back with the same steps.
void tst_BulkEditPending::touchAgreesWithARecount()
{
    Grid g;
    QList<const BERow *> rows;
    // Every fifth row is a variant, to which product_code does not apply. Stored values vary with
    // i: row 3 has price 30, name n3 and archive on, so the input n3 is a change in other rows'
    // names but not in this one.
    for (int i = 1; i <= 40; ++i)
        rows.append(g.add(i % 5 == 0 ? QStringLiteral("sku") : QStringLiteral("product"), i,
                          {{QStringLiteral("sell_price"), i * 10},
                           {QStringLiteral("name"), QStringLiteral("n%1").arg(i)},
                           {QStringLiteral("archive"), i % 2}}));
    const QList<BEColumn> all = {col("name"), col("sell_price"), col("product_code"), col("archive")};
    const QStringList inputs = {"+10%", "0", "n3", "", "\\", "*1", "abc", "-5"};
    QRandomGenerator rnd(7);
    g.st._cols = all;
    for (int step = 0; step < 500; ++step) {
        const BERow *row = rows[rnd.bounded(rows.size())];
        // Of 20 equally likely numbers, 0 chooses columns, 1 clears a row, and the other 18 edit a
        // cell.
        const int what = rnd.bounded(20);
        if (what == 0) {
            // A column choice: the count is made again over the chosen columns.
            g.st._cols = all.mid(0, 1 + rnd.bounded(all.size()));
            // mid above takes the first 1 to 4 columns, never none, so picking a random column
            // further down has at least one to pick from.
            g.st._recountAll();
            continue;
        }
        if (what == 1) {
            // Clearing a row's inputs, as a range clear does, then the full pass.
            for (const BEColumn &c : all) {
                // Removing an input directly does not go through _touch, so the full pass below
                // has to bring the count up to date. The loop runs over all columns, hidden ones
                // included, as those keep their inputs too.
                g.st._inputs.remove(_ActivityBulkEditState::_ck(*row, c));
                g.st._picked.remove(_ActivityBulkEditState::_ck(*row, c));
            }
            g.st._recountAll();
            continue;
        }
        // Cells are edited in the chosen columns only: the others are not on screen.
        const BEColumn &c = g.st._cols[rnd.bounded(g.st._cols.size())];
        if (c.isTextInput())
            g.type(row, c.key, inputs[rnd.bounded(inputs.size())]);
        else
            g.pick(row, c.key, rnd.bounded(2) ? QStringLiteral("1") : QStringLiteral("0"));
        if (step % 50 == 0) {
            // Read before the recount, which overwrites it. Steps that ended in continue skip this
            // check, so the same comparison is made once more after the loop.
            const int touched = g.st._changeCount.value();
            g.st._recountAll();
            QCOMPARE(touched, g.st._changeCount.value());
        }
    }
    const int touched = g.st._changeCount.value();
    g.st._recountAll();
    QCOMPARE(touched, g.st._changeCount.value());
    // The list of changes is a further witness: it has to hold as many entries as the count says.
    QCOMPARE(g.st._changeCount.value(), int(g.st._changes().size()));
}

void tst_BulkEditPending::displayOfLongNumbers()
{
    Grid g;
    // Twenty digits are more than a double holds exactly, so a display that converts the number
    // would show wrong digits at the end.
    const QString shown = g.st._display(col("sell_price"), QStringLiteral("12345678901234567890"));
    QString digits;
    // digitValue reads the digits of any script, so the check holds whether the number is shown in
    // Persian or Latin digits, and the separators drop out.
    for (const QChar ch : shown)
        if (ch.isDigit())
            digits += QChar(u'0' + ch.digitValue());
    QCOMPARE(digits.left(20), QStringLiteral("12345678901234567890"));
    QVERIFY(shown.size() > 20); // grouped
    QCOMPARE(g.st._display(col("info"), QStringLiteral("  ")), QStringLiteral("—"));
    QCOMPARE(g.st._display(col("archive"), QStringLiteral("1")), QStringLiteral("روشن"));
    QCOMPARE(g.st._display(col("archive"), QStringLiteral("0")), QStringLiteral("خاموش"));
}

// The old value shows only when _showOld is on, the third argument is true and the fourth is
// false; each of these conditions is broken once. Text is aligned right and numbers are centred.
void tst_BulkEditPending::oldLine()
{
    Grid g;
    const BERow *row = g.add(QStringLiteral("product"), 1, {{QStringLiteral("info"), QStringLiteral("old")}});
    QVERIFY(!g.st._oldLine(*row, col("info"), true, false).visible); // _showOld off
    g.st._showOld = true;
    const auto line = g.st._oldLine(*row, col("info"), true, false);
    QVERIFY(line.visible);
    QCOMPARE(line.text, QStringLiteral("old"));
    QCOMPARE(line.alignment, Qt::AlignRight);
    QCOMPARE(g.st._oldLine(*row, col("sell_price"), true, false).alignment, Qt::AlignHCenter);
    QVERIFY(!g.st._oldLine(*row, col("info"), false, false).visible);
    QVERIFY(!g.st._oldLine(*row, col("info"), true, true).visible);
}

QTEST_MAIN(tst_BulkEditPending)
#include "tst_bulk_edit_pending.moc"

// A cell written in a batch (a paste, the bulk bar) gets the flag _pending gives, over stored
// numbers of every form (texts with 4 decimals, negatives, grouping, blanks, an exponent, 24
// digits; integers, reals, empty and absent values) and typed inputs of every kind; the stored
// number it reads is the one Test::tDecimal reads.
void tst_BulkEditPending::batchAgreesWithPending()
{
    const QList<QVariant> stored = {QStringLiteral("120"),
                                    QStringLiteral("-12.3456"),
                                    QStringLiteral("0.00005"),
                                    QStringLiteral(""),
                                    QVariant(),
                                    QVariant(7),
                                    QVariant(2.5),
                                    QStringLiteral("12,500"),
                                    QStringLiteral(" 5 "),
                                    QStringLiteral("1e3"),
                                    QStringLiteral("99999999999999999999.1234"),
                                    QStringLiteral("-0.0001"),
                                    QStringLiteral("5."),
                                    QStringLiteral("-.5"),
                                    QStringLiteral("0"),
                                    QStringLiteral("abc"),
                                    QStringLiteral("999999999999999999"),
                                    QStringLiteral("123456789.123456789"),
                                    QStringLiteral("0.000000000000000001"),
                                    QStringLiteral("-0.00005")};
    // Each of the 20 stored values meets each of these 26 inputs, 520 pairs in all. Some inputs
    // change less than the fourth decimal, where rounding decides whether there is a change.
    const QStringList inputs = {"+10%",
                                "-10%",
                                "*3%",
                                "/7",
                                "/0",
                                "+0.00005",
                                "-50",
                                "12,500",
                                "120",
                                "\\",
                                "۱۲۵",
                                "0",
                                "abc",
                                "+ 5",
                                "-12.3456",
                                "1e3",
                                "*1.5",
                                "+1,500.25",
                                "-12.5%",
                                "*50%",
                                "+999999999999999999",
                                "-0.00005",
                                "+0.0000000000000001%",
                                "*0.00000000000000001%",
                                "+10٪",
                                "/50%"};
    const BEColumn price = col(QStringLiteral("sell_price"));
    for (const QVariant &value : stored) {
        // One Grid serves all inputs of a stored value, and each input overwrites the one before
        // in the same cell. A flag set by one input must therefore be taken back when the next one
        // is no change.
        Grid g;
        const BERow *row =
            g.add(QStringLiteral("product"), 1,
                  {{QStringLiteral("name"), QStringLiteral("P")}, {QStringLiteral("sell_price"), value}});
        g.st._cols = {price};
        const QString current = _ActivityBulkEditState::_currentRaw(*row, price);
        bool empty = false;
        // storedNumber reads the number from the row itself, while tDecimal parses the cell's raw
        // text; both must give the same number, and the empty flag must match an empty text.
        QCOMPARE(BECellBatch::storedNumber(*row, price, &empty), Test::tDecimal(current));
        QCOMPARE(empty, current.isEmpty());
        // The cell store's number for this row; the batch writes by it, and _changed is asked by
        // it below.
        const int r = g.st._cells.internRow(row->key());
        for (const QString &input : inputs) {
            BECellBatch batch(g.st);
            batch.write(r, *row, batch.column(price), GridCellStore::Kind::Typed, input);
            // The flag and the count are read only after finish().
            batch.finish();
            // _pending judges the stored input afresh, which makes it the measure for the flag set
            // by the batch.
            const bool pending = g.st._pending(*row, price).has_value();
            QVERIFY2(g.st._changed.contains(r, g.st._cells.findColumn(price.key)) == pending,
                     qPrintable(current + QStringLiteral(" / ") + input));
            QCOMPARE(g.st._changeCount.value(), pending ? 1 : 0);
        }
    }
}
