#include "core/ExportHelper.h"
#include "core/FarsiUtils.h"
#include "core/Test.h"
#include "settings/ExportTable.h"

#include <QtTest>

// The export dialog's table: the columns it offers, the order of the rows and the columns that
// go into the file.
class TestExportTable : public QObject
{
    Q_OBJECT

    static QList<ExcelRow> table(const QList<QStringList> &rows)
    {
        QList<ExcelRow> out;
        for (const QStringList &cells : rows) {
            ExcelRow r;
            for (const QString &c : cells)
                r.add(c);
            out.append(r);
        }
        return out;
    }
    static QStringList column(const QList<ExcelRow> &rows, int c)
    {
        QStringList out;
        for (const ExcelRow &r : rows)
            out << ExportHelper::cellTextAt(r, c);
        return out;
    }

private slots:
    void initTestCase()
    {
        // Accepts whatever arguments the dialog is called with and does nothing, so
        // showUserSelectColumePopup returns at once and its change to the rows can be checked
        // without a window.
        ExportHelper::setDialog([](auto &&...) {});
    }
    void cleanupTestCase() { ExportHelper::setDialog({}); }

    void pictureColumn_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("attach");
        QTest::addColumn<QStringList>("after");
        const QString image = QStringLiteral("تصویر");
        QTest::newRow("added first") << QStringList{"a", "b", "c"} << true << QStringList{image, "a", "b", "c"};
        QTest::newRow("not asked") << QStringList{"a", "b", "c"} << false << QStringList{"a", "b", "c"};
        // The title is found at index 1, so no second picture column is added and the present one
        // is not moved to the front.
        QTest::newRow("already there") << QStringList{"a", image} << true << QStringList{"a", image};
    }
    void pictureColumn()
    {
        QFETCH(QStringList, titles);
        QFETCH(bool, attach);
        QFETCH(QStringList, after);
        // One title row and one data row of equal width, so a column added to just one of them
        // shows up as a difference in length.
        QList<ExcelRow> rows = table({titles, QStringList(titles.size(), QStringLiteral("x"))});
        QVERIFY(ExportHelper::showUserSelectColumePopup(rows, "f", "t", attach));
        QCOMPARE(rows.first().texts(), after);
        // The data row must grow together with the titles; otherwise its cells would stand one
        // column away from their own titles.
        QCOMPARE(rows.at(1).cells.size(), after.size());
        const QList<ExportHelper::ExportColumn> columns = ExportHelper::exportColumns(rows);
        const QSet<int> selected = ExportHelper::initialSelection(columns);
        const QList<ExportHelper::ExportColumn> sortable = ExportHelper::sortableColumns(columns);
        // Gives -1 when the table has no picture column, which the checks below use to tell the
        // two cases apart.
        const qsizetype image = after.indexOf(QStringLiteral("تصویر"));
        // The picture column is offered but not ticked at first: "added first" has four titles and
        // three selected, "not asked" has three and three.
        QCOMPARE(selected.size(), after.size() - (image >= 0 ? 1 : 0));
        QCOMPARE(sortable.size(), selected.size());
        if (image >= 0) {
            QVERIFY(!selected.contains(int(image)));
            // Compares the column's index in the table, not its place in the sortable list,
            // because leaving out a column shifts the places but not the indexes.
            QVERIFY(std::none_of(sortable.begin(), sortable.end(),
                                 [&](const ExportHelper::ExportColumn &c) { return c.index == image; }));
        }
    }

    void columnNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        // The currency goes together with its brackets and the blank before them.
        QTest::newRow("currency and brackets")
            << QStringLiteral("مانده پس از سند (تومان)") << QStringLiteral("مانده پس از سند");
        QTest::newRow("new line") << QStringLiteral("مبلغ\nکل") << QStringLiteral("مبلغ کل");
        QTest::newRow("trimmed") << QStringLiteral("  نام  ") << QStringLiteral("نام");
    }
    void columnNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(ExportHelper::columnName(title, QStringLiteral("تومان")), name);
        // The same name must come out by way of a whole table, here one with a single title and no
        // data rows.
        QCOMPARE(ExportHelper::exportColumns(table({{title}}), QStringLiteral("تومان")).first().name, name);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("name");
        QTest::newRow("blank") << "a b"
                               << "a_b";
        // Three refused characters give three underscores: they are neither merged nor dropped, so
        // the name does not count as empty and gets no stamp.
        QTest::newRow("only refused characters") << "???"
                                                 << "___";
    }
    void fileNames()
    {
        QFETCH(QString, given);
        QFETCH(QString, name);
        QCOMPARE(ExportHelper::exportFileName(given), name);
    }
    void emptyFileNameBecomesTheStamp()
    {
        const QString name = ExportHelper::exportFileName(QString());
        QVERIFY(!name.isEmpty());
        // Only the shape is checked, eight digits, an underscore and six digits, with anchors so
        // that nothing may stand before or after.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{8}_[0-9]{6}$")).match(name).hasMatch(), qPrintable(name));
    }

    void numericValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("thousands") << "1,250" << 1250.0;
        QTest::newRow("negative") << "-5,000" << -5000.0;
        QTest::newRow("decimal") << "12.5" << 12.5;
        QTest::newRow("persian decimal") << QStringLiteral("۱۲٫۵") << 12.5;
        QTest::newRow("persian thousands") << QStringLiteral("۱٬۲۵۰") << 1250.0;
        // The slashes drop out and the digits join into one number. With year, month and day at
        // fixed widths, such numbers order as the dates do.
        QTest::newRow("date by its digits") << "1403/05/12" << 14030512.0;
        QTest::newRow("number and unit") << QStringLiteral("12 عدد") << 12.0;
        // Text without digits counts as zero, so in a numeric sort it falls between the positive
        // and the negative amounts.
        QTest::newRow("no digits") << QStringLiteral("نقد") << 0.0;
        QTest::newRow("null") << "null" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void numericValues()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // For doubles QCOMPARE allows a tiny relative difference, so 12.5 need not match to the
        // last bit.
        QCOMPARE(ExportHelper::sortValue(text), value);
    }

    void sortedRows_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<int>("sortType");
        QTest::addColumn<QStringList>("expected");
        // A sort column of -1 leaves the rows as given. In the rows below, type 1 sorts by text
        // upwards and type 2 by number downwards.
        QTest::newRow("callers' order") << QStringList{"ت", "ب", "پ"} << -1 << 1 << QStringList{"ت", "ب", "پ"};
        QTest::newRow("alphabet") << QStringList{"ت", "پ", "ب"} << 1 << 1 << QStringList{"ب", "پ", "ت"};
        QTest::newRow("prefix first") << QStringList{"علی رضا", "علی", "عل"} << 1 << 1
                                      << QStringList{"عل", "علی", "علی رضا"};
        QTest::newRow("persian letters before others")
            << QStringList{"b", "a", "ب"} << 1 << 1 << QStringList{"ب", "a", "b"};
        // The order is by value, 1250, 980, -5000; compared as text, "980" would come before
        // "1,250".
        QTest::newRow("amounts, largest first")
            << QStringList{"980", "1,250", "-5,000"} << 1 << 2 << QStringList{"1,250", "980", "-5,000"};
        QTest::newRow("decimals") << QStringList{"12.5", "100", QStringLiteral("۱۲٫۷")} << 1 << 2
                                  << QStringList{"100", QStringLiteral("۱۲٫۷"), "12.5"};
        QTest::newRow("dates") << QStringList{"1403/05/12", "1403/11/02", "1402/12/29"} << 1 << 2
                               << QStringList{"1403/11/02", "1403/05/12", "1402/12/29"};
    }
    void sortedRows()
    {
        QFETCH(QStringList, values);
        QFETCH(int, sortColumn);
        QFETCH(int, sortType);
        QFETCH(QStringList, expected);
        QList<QStringList> cells{{"ردیف", "عنوان"}};
        // Column 0 numbers the rows from 1 and column 1 holds the values, so a sort column of 1
        // picks the values.
        for (int i = 0; i < values.size(); ++i)
            cells.append({QString::number(i + 1), values.at(i)});
        const QList<ExcelRow> sorted = ExportHelper::getSortedArray(table(cells), sortColumn, sortType);
        QCOMPARE(sorted.size(), values.size() + 1);
        QCOMPARE(sorted.first().texts(), (QStringList{"ردیف", "عنوان"}));
        // Drops the title, which the sort must leave on top whatever its text.
        QCOMPARE(column(sorted, 1).mid(1), expected);
    }

    // A row with fewer cells than the title row sorts as if its missing cells were empty.
    void shortRowSortsAsEmpty()
    {
        QList<ExcelRow> rows = table({{"a", "b", "c"}, {"1", "x", "9"}, {"2"}, {"3", "y", "-1"}});
        // Column 2 reads 9, missing and -1. The missing cell counts as 0, so row "2" lands between
        // the others.
        const QList<ExcelRow> byValue = ExportHelper::getSortedArray(rows, 2, 2);
        QCOMPARE(column(byValue, 0), (QStringList{"a", "1", "2", "3"}));
        // By text, the missing cell in column 1 is empty and comes before "x" and "y", so row "2"
        // moves to the front.
        const QList<ExcelRow> byName = ExportHelper::getSortedArray(rows, 1, 1);
        QCOMPARE(column(byName, 0), (QStringList{"a", "2", "1", "3"}));
    }

    void selectedInColumnOrder()
    {
        QSet<int> chosen;
        // Inserted out of order on purpose; a QSet keeps no order, so the function itself has to
        // sort the indexes.
        for (int i : {3, 0, 1})
            chosen.insert(i);
        QCOMPARE(ExportHelper::selectedColumnIndexes(chosen), (QList<int>{0, 1, 3}));
    }

    // The sort keys order the texts exactly as the comparison does.
    void sortKeysAgreeWithTheComparison()
    {
        // Mixes near-equal texts: Arabic and Persian forms of kaf and yeh, both kinds of digits,
        // both cases of a letter, an empty text and a single blank.
        const QStringList texts{
            "ب", "پ", "ت",    "آب",   "اب", "ا",  "علی", "علی رضا", "a", "B", "b", "12", QStringLiteral("۱۲"),
            "",  " ", "كتاب", "کتاب", "يك", "یک", "!",   "z9",      "ـ"};
        for (const QString &a : texts)
            for (const QString &b : texts) {
                const int c = FarsiUtils::comparePersianSmart(a, b);
                const std::u32string ka = FarsiUtils::sortKey(a);
                const std::u32string kb = FarsiUtils::sortKey(b);
                // Reduces the order of the keys to -1, 0 or 1; equal keys give 0, so the
                // comparison must call those two texts equal as well.
                const int k = ka < kb ? -1 : (kb < ka ? 1 : 0);
                // The comparison's result is cut down to its sign first, as its size carries no
                // meaning here. Each pair is tried both ways round, and each text against itself.
                QVERIFY2((c > 0) - (c < 0) == k, qPrintable(a + " / " + b));
            }
    }
};

QTEST_GUILESS_MAIN(TestExportTable)
#include "tst_export_table.moc"
