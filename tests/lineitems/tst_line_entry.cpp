// What the wide table decides without widgets: bar-code outcomes and their beeps, the lines a
// chosen suggestion makes, the count steps, a typed discount, the unit switch and moving lines.
#include "LineFixture.h"
#include "TempEnv.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/TextController.h"
#include "core/platform/Platform.h"
#include "db/DB.h"
#include "lineitems/LineEntry.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"

#include <QtTest>

namespace {

// The counter goes up on each call whatever the stem, so no two calls in one run give the same
// name. A data-driven test calls this once per row and so works with a new account name each time:
// le_beep1, le_beep2 and so on.
QString freshUser(const char *stem)
{
    static int n = 0;
    return QString::fromLatin1(stem) + QString::number(++n);
}

// Makes a search candidate by hand, with no catalogue row behind it. The name comes from the id,
// so id 1 is called کالا 1, which is the name the scan messages further down are checked against.
AllStruct coded(qint64 id, const QString &code, const QString &type = QStringLiteral("product"))
{
    AllStruct a;
    a.id = id;
    a.name = QStringLiteral("کالا ") + QString::number(id);
    a.barCode = code;
    a.type = type;
    return a;
}

// Denies everything first and then sets the listed rights, so the outcome does not depend on what
// an earlier test granted. The marketer flag outlives the test body; cleanup() turns it off again.
void employee(std::initializer_list<std::pair<const char *, int>> rights)
{
    Login::setLogAsMarketer(true);
    Access::setAllPermitonsDeny();
    for (const auto &[right, value] : rights)
        Access::setValue(QString::fromLatin1(right), value);
}

} // namespace

// Functions ending in _data fill the table for the function of the same name, which QtTest then
// runs once per row. Tests that need stored items open their own TestAccount and fill it with
// linetest::catalogue(); the others work on plain structs in memory.
class tst_LineEntry : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    // QtTest calls this after each test function and each data row, also when a check has failed
    // and the function returned early. Without it the employee login of deniedBuyPrice() would
    // carry over into the tests that follow.
    void cleanup() { Login::setLogAsMarketer(false); }

    // The column "found" holds the id of the matched candidate, with 0 for no match, and "choices"
    // the number of candidates offered. Ids in the rows start at 1, so 0 cannot be mistaken for a
    // real one.
    void barcodeOutcomes_data()
    {
        QTest::addColumn<QList<AllStruct>>("candidates");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<qint64>("found");
        QTest::addColumn<int>("choices");
        using O = LineEntry::Outcome;
        // n codes of 13 digits, none holding five 9s in a row, then `last` when it is given.
        const auto many = [](int n, const QString &last) {
            QList<AllStruct> out;
            // The number is padded to 11 digits after "62": i = 1 gives 6200000000001 and i = 3000
            // gives 6200000003000.
            for (int i = 1; i <= n; ++i)
                out << coded(i, QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0')));
            if (!last.isEmpty())
                out << coded(n + 1, last);
            return out;
        };
        // Candidates that differ in id and name but share the code 777, for scans that cannot be
        // settled by the code alone.
        const auto same = [](int n) {
            QList<AllStruct> out;
            for (int i = 1; i <= n; ++i)
                out << coded(i, QStringLiteral("777"));
            return out;
        };
        QTest::newRow("exact alone") << QList<AllStruct>{coded(1, "1111"), coded(2, "2222")} << "1111" << int(O::Found)
                                     << qint64(1) << 0;
        // 123 is also part of 123456 and of 91234. The equal code must win, so the result is id 2
        // and not an open list.
        QTest::newRow("exact beside longer codes")
            << QList<AllStruct>{coded(1, "123456"), coded(2, "123"), coded(3, "91234")} << "123" << int(O::Found)
            << qint64(2) << 0;
        // Digits are compared by value, not by character, here and in the next row with the
        // scripts swapped. This candidate is also a variant, which must be found just as a product
        // is.
        QTest::newRow("persian digits, latin stored")
            << QList<AllStruct>{coded(5, "4141", "sku")} << "۴۱۴۱" << int(O::Found) << qint64(5) << 0;
        QTest::newRow("latin digits, persian stored")
            << QList<AllStruct>{coded(6, "۸۸۱۲")} << "8812" << int(O::Found) << qint64(6) << 0;
        // Joined end to end, the two codes read 1234, yet neither holds that text. A search over
        // joined codes has to keep them apart.
        QTest::newRow("not across two codes")
            << QList<AllStruct>{coded(1, "12"), coded(2, "34")} << "1234" << int(O::NotFound) << qint64(0) << 0;
        // Codes that merely contain the text leave the matter open and are not put in the choices,
        // so the count stays 0. The next row shows that even a single containing code is not taken
        // as found.
        QTest::newRow("contained only") << QList<AllStruct>{coded(1, "123456"), coded(2, "91234")} << "123"
                                        << int(O::Open) << qint64(0) << 0;
        QTest::newRow("one containing") << QList<AllStruct>{coded(1, "123456")} << "123" << int(O::Open) << qint64(0)
                                        << 0;
        // Codes with letters beside their digits, and a long list to walk before the one
        // that holds the text.
        QTest::newRow("contained with letters")
            << QList<AllStruct>{coded(1, "کد-۱۲۳۴۵الف"), coded(2, "X-9")} << "۲۳۴۵ال" << int(O::Open) << qint64(0) << 0;
        // The first code ends in ف and the second begins with ب, so the typed pair exists just at
        // the seam between them.
        QTest::newRow("letters not across two codes")
            << QList<AllStruct>{coded(1, "الف"), coded(2, "بپ")} << "فب" << int(O::NotFound) << qint64(0) << 0;
        // Nine 9s occur in the 13-digit last code alone, which is candidate 3001, so a search that
        // stops early would miss it.
        QTest::newRow("contained in the last of many")
            << many(3000, QStringLiteral("9999999999999")) << "999999999" << int(O::Open) << qint64(0) << 0;
        QTest::newRow("in none of many") << many(3000, QString()) << "99999999" << int(O::NotFound) << qint64(0) << 0;
        // Twelve equal codes offer 9 choices, while ten offer 10 and five offer 5: a long list is
        // cut to fewer entries than the longest one shown whole.
        QTest::newRow("twelve share a code") << same(12) << "777" << int(O::Open) << qint64(0) << 9;
        QTest::newRow("ten share a code") << same(10) << "777" << int(O::Open) << qint64(0) << 10;
        QTest::newRow("five share a code") << same(5) << "777" << int(O::Open) << qint64(0) << 5;
        QTest::newRow("none") << QList<AllStruct>{coded(1, "1111")} << "9999" << int(O::NotFound) << qint64(0) << 0;
        // The text null counts as no code. Typing it finds nothing, and in the next row a stored
        // null is not matched by its first two letters.
        QTest::newRow("typed null") << QList<AllStruct>{coded(1, "1111")} << "null" << int(O::NotFound) << qint64(0)
                                    << 0;
        QTest::newRow("stored null") << QList<AllStruct>{coded(1, "null")} << "nu" << int(O::NotFound) << qint64(0)
                                     << 0;
        // Blank input has an outcome of its own, apart from NotFound, which would call for beeps
        // and a message.
        QTest::newRow("blanks") << QList<AllStruct>{coded(1, "1111")} << "   " << int(O::Blank) << qint64(0) << 0;
        QTest::newRow("a word") << QList<AllStruct>{coded(1, "1111")} << "سیب" << int(O::NotFound) << qint64(0) << 0;
    }
    void barcodeOutcomes()
    {
        QFETCH(QList<AllStruct>, candidates);
        QFETCH(QString, typed);
        const LineEntry::BarcodeMatch m = LineEntry::matchBarcode(candidates, typed);
        QTEST(int(m.outcome), "outcome");
        // The match may hold no candidate, so the pointer is tested before its id is read.
        QTEST(m.found ? m.found->id : qint64(0), "found");
        QTEST(int(m.choices.size()), "choices");
    }

    // The first two columns are the stored preferences, "1" for on and "0" for off. The last two
    // are the beeps heard and whether barcodeFeedback() returns true for showing the message.
    void barcodeBeepsAndMessage_data()
    {
        QTest::addColumn<QString>("beep");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("shown");
        using O = LineEntry::Outcome;
        QTest::newRow("found beeps once") << "1"
                                          << "1" << int(O::Found) << "1111" << 1 << false;
        QTest::newRow("not found beeps twice") << "1"
                                               << "1" << int(O::NotFound) << "9999" << 2 << true;
        QTest::newRow("beep off") << "0"
                                  << "1" << int(O::NotFound) << "9999" << 0 << true;
        // Persian digits count as a code here too: the miss still beeps twice although its message
        // is turned off.
        QTest::newRow("message off") << "1"
                                     << "0" << int(O::NotFound) << "۹۹۹۹" << 2 << false;
        // Text without digits is taken for a name search and not a failed scan, so a miss stays
        // silent with both preferences on.
        QTest::newRow("a word: nothing") << "1"
                                         << "1" << int(O::NotFound) << "سیب" << 0 << false;
        QTest::newRow("open: nothing") << "1"
                                       << "1" << int(O::Open) << "123" << 0 << false;
    }
    void barcodeBeepsAndMessage()
    {
        TestAccount acc(freshUser("le_beep"));
        QFETCH(QString, beep);
        QFETCH(QString, message);
        QFETCH(int, outcome);
        QFETCH(QString, typed);
        // Both keys begin with the login user's name, so they are written after the TestAccount
        // has been set up.
        MyPreferences::setString(Login::getLoginUserName() + QStringLiteral("playBeepForBarcode"), beep);
        MyPreferences::setString(Login::getLoginUserName() + QStringLiteral("barcodeScanFailed"), message);
        int heard = 0;
        Platform::setBeepHandler([&] { ++heard; });
        const bool shown = LineEntry::barcodeFeedback(LineEntry::Outcome(outcome), typed);
        // The second beep of a miss follows on a 200-ms timer, which a loaded machine may run
        // late: wait for the beeps expected, then a while longer for any that should not come,
        // so that no beep of this case falls into the next.
        QFETCH(int, beeps);
        QTRY_COMPARE_WITH_TIMEOUT(heard, beeps, 10000);
        QTest::qWait(300);
        Platform::setBeepHandler({});
        // For a row that expects 0 the earlier check passes at once, before a late beep could
        // arrive. This second comparison, made after the extra wait, is the one that would catch
        // it.
        QCOMPARE(heard, beeps);
        QTEST(shown, "shown");
        // The code is typed in Persian digits and appears in Latin ones in the message.
        QCOMPARE(LineEntry::notFoundText(QStringLiteral("۹۹")), QStringLiteral("بارکد <bold>99<//bold> یافت نشد."));
    }

    // Scanning an item again raises the count of its line, so two scans give one line of 2.
    // Compare chosenSuggestions(), where picking the same item twice gives two lines.
    void checkSelectedItemCounts()
    {
        TestAccount acc(freshUser("le_check"));
        linetest::catalogue(acc.user);
        ListMaker maker(2);
        maker.state().start();
        const AllStruct apple = coded(1, QStringLiteral("1111"));
        QCOMPARE(LineEntry::checkSelectedItem(maker.state(), apple), QStringLiteral("کالای کالا 1 به لیست اضافه شد."));
        QCOMPARE(LineEntry::checkSelectedItem(maker.state(), apple), QStringLiteral("کالای کالا 1 به 2 افزایش یافت."));
        QCOMPARE(maker.lines.size(), qsizetype(1));
        QCOMPARE(maker.lines.first()->count, 2.0);
        // A removed line is not counted up: a new one is added.
        maker.lines.first()->is_remove = true;
        LineEntry::checkSelectedItem(maker.state(), apple);
        // The removed line stays in the list and is still counted in its size, hence 2 and not 1.
        QCOMPARE(maker.lines.size(), qsizetype(2));
        QCOMPARE(maker.lines.last()->count, 1.0);
    }

    // The candidate's type decides how its id is read: as a product, as a variant ("sku") or as a
    // service. Names and prices then come from the catalogue, since the candidates made here carry
    // no price.
    void chosenSuggestions()
    {
        TestAccount acc(freshUser("le_choose"));
        linetest::catalogue(acc.user);
        ListMaker maker(2);
        maker.state().start();
        AllStruct apple = coded(1, QString());
        AllStruct red = coded(41, QString(), QStringLiteral("sku"));
        AllStruct service = coded(81, QString(), QStringLiteral("service"));
        LineEntry::chooseCandidate(maker.state(), apple);
        LineEntry::chooseCandidate(maker.state(), apple);
        const auto variant = LineEntry::chooseCandidate(maker.state(), red);
        const auto s = LineEntry::chooseCandidate(maker.state(), service);
        QCOMPARE(maker.lines.size(), qsizetype(4));
        QCOMPARE(maker.lines.at(0)->count, 1.0);
        QCOMPARE(maker.lines.at(1)->count, 1.0);
        QCOMPARE(maker.lines.at(1)->invoice_row_id, qint64(2));
        QCOMPARE(maker.lines.at(0)->fee, 100.0);
        // The cell texts must be filled together with the numbers; a line with count 1 and an
        // empty count cell would show the wrong thing.
        QCOMPARE(maker.lines.at(0)->countText->text(), QStringLiteral("1"));
        QCOMPARE(maker.lines.at(0)->offText->text(), QStringLiteral("0"));
        QCOMPARE(maker.lines.at(0)->infoText->text(), QStringLiteral("تازه"));
        QCOMPARE(variant->name, QStringLiteral("قرمز"));
        // The candidate named variant 41 alone. Its parent, product 4, has to be looked up and
        // stored on the line as well.
        QCOMPARE(variant->product_id, qint64(4));
        QCOMPARE(variant->fee, 41.0);
        QCOMPARE(s->service_id, qint64(81));
        QCOMPARE(s->selectedPriceColumName, QStringLiteral("price"));
        QVERIFY(maker.lines.at(0)->is_edited);
    }

    // Mode 1 prices its lines from the buy price. Without the right to see it the fee is 0, and
    // the line is still added.
    void deniedBuyPrice()
    {
        TestAccount acc(freshUser("le_denied"));
        linetest::catalogue(acc.user);
        employee({{"view_buy_price", 0}, {"view_product", 2}});
        ListMaker maker(1);
        maker.state().start();
        const auto apple = LineEntry::chooseCandidate(maker.state(), coded(1, QString()));
        const auto red = LineEntry::chooseCandidate(maker.state(), coded(41, QString(), QStringLiteral("sku")));
        QCOMPARE(apple->fee, 0.0);
        QCOMPARE(red->fee, 0.0);
        // The unit switch gives no buy price either.
        const auto milk = LineEntry::chooseCandidate(maker.state(), coded(3, QString()));
        QVERIFY(LineEntry::switchUnit(maker.state(), *milk));
        // The switch itself is not refused: the unit becomes عدد while the fee stays 0.
        QCOMPARE(milk->fee, 0.0);
        QCOMPARE(milk->unit, QStringLiteral("عدد"));
    }

    // The step is 1. Going down from 0.5 would give -0.5 and is held at 0, while a count of
    // exactly 1 is left as it is.
    void countSteps_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("changed");
        QTest::newRow("down on 1 stays 1") << false << 1.0 << 1.0 << false;
        QTest::newRow("down on 0.5 gives 0") << false << 0.5 << 0.0 << true;
        // The result is true although the count is the same before and after, so it must not be
        // read as a comparison of the two.
        QTest::newRow("down on 0 stays 0") << false << 0.0 << 0.0 << true;
        QTest::newRow("down on 3 gives 2") << false << 3.0 << 2.0 << true;
        QTest::newRow("up on 0.5 gives 1.5") << true << 0.5 << 1.5 << true;
    }
    void countSteps()
    {
        QFETCH(bool, up);
        QFETCH(double, from);
        ListStruct line;
        line.count = from;
        const bool changed = up ? LineEntry::countUp(line) : LineEntry::countDown(line);
        QTEST(changed, "changed");
        QTEST(line.count, "to");
    }

    // A line carries an amount or a percentage as its discount. Typing the amount 2 therefore sets
    // the 10 percent to 0.
    void typedDiscountReplacesPercent()
    {
        ListStruct line;
        line.fee = 100;
        line.off_percent = 10;
        LineEntry::typed(line, LineEntry::Cell::Off, QStringLiteral("2"));
        QCOMPARE(line.off, 2.0);
        QCOMPARE(line.off_percent, 0.0);
        // Commas are dropped as thousands separators wherever they stand, so this reads as 12 and
        // not as 1.2.
        LineEntry::typed(line, LineEntry::Cell::Count, QStringLiteral("1,2"));
        QCOMPARE(line.count, 12.0);
        // Text that is no number sets the fee to 0; the earlier 100 is not kept.
        LineEntry::typed(line, LineEntry::Cell::Fee, QStringLiteral("abc"));
        QCOMPARE(line.fee, 0.0);
    }

    void unitSwitch()
    {
        TestAccount acc(freshUser("le_unit"));
        linetest::catalogue(acc.user);
        ListMaker maker(2);
        maker.state().start();
        const auto apple = LineEntry::chooseCandidate(maker.state(), coded(1, QString()));
        const auto service = LineEntry::chooseCandidate(maker.state(), coded(81, QString(), QStringLiteral("service")));
        const auto milk = LineEntry::chooseCandidate(maker.state(), coded(3, QString()));
        QVERIFY(!LineEntry::switchUnit(maker.state(), *apple)); // factor 0
        QVERIFY(!LineEntry::switchUnit(maker.state(), *service));
        QCOMPARE(milk->fee, 1800.0);
        QVERIFY(LineEntry::switchUnit(maker.state(), *milk));
        QVERIFY(milk->isSub);
        // 160 is the stored price of the sub-unit, not a figure worked out from 1800. Switching
        // back must likewise restore 1800 and the unit کارتن.
        QCOMPARE(milk->fee, 160.0);
        QCOMPARE(milk->unit, QStringLiteral("عدد"));
        QVERIFY(milk->firstPrice.has_value());
        QVERIFY(LineEntry::switchUnit(maker.state(), *milk));
        QCOMPARE(milk->fee, 1800.0);
        QCOMPARE(milk->unit, QStringLiteral("کارتن"));
    }

    void movingLines()
    {
        ListMaker maker(2);
        for (const char *name : {"A", "B", "C", "D"}) {
            auto l = std::make_shared<ListStruct>();
            l->name = QString::fromLatin1(name);
            maker.lines.append(l);
        }
        // Writes the shown lines as name and row number, so one string checks order and numbering
        // together: B1C2D3 means B, C, D numbered 1 to 3.
        const auto names = [&] {
            QString out;
            for (const auto &l : LineEntry::shownLines(maker))
                out += l->name + QString::number(l->invoice_row_id);
            return out;
        };
        // A is hidden and not taken out, so positions in maker.lines run one ahead of the shown
        // places: C is now at index 2 but in shown place 1.
        LineEntry::removeLine(maker, maker.lines.at(0)); // A
        QCOMPARE(names(), QStringLiteral("B1C2D3"));
        // C onto B: C takes B's place.
        QVERIFY(LineEntry::moveLine(maker, maker.lines.at(2), 0));
        QCOMPARE(names(), QStringLiteral("C1B2D3"));
        // The last line to 1, and back to the end.
        QVERIFY(LineEntry::moveLine(maker, maker.lines.at(3), 0));
        QCOMPARE(names(), QStringLiteral("D1C2B3"));
        // The target is a zero-based place among the shown lines, so 2 is the last of three. That
        // is also why 3 is refused below.
        QVERIFY(LineEntry::moveLine(maker, LineEntry::shownLines(maker).first(), 2));
        QCOMPARE(names(), QStringLiteral("C1B2D3"));
        QVERIFY(!LineEntry::moveLine(maker, maker.lines.at(0), 0)); // removed
        QVERIFY(!LineEntry::moveLine(maker, maker.lines.at(1), 3));
        QCOMPARE(maker.lines.size(), qsizetype(4));
    }

    // The typed number is a row number counted from 1, with 3 as the largest allowed. The value -1
    // stands for an empty result.
    void rowIds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("place");
        QTest::newRow("0") << "0" << -1;
        QTest::newRow("-1") << "-1" << -1;
        QTest::newRow("too large") << "4" << -1;
        QTest::newRow("letters") << "ab" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("first") << "1" << 1;
        QTest::newRow("last in persian") << "۳" << 3;
    }
    void rowIds()
    {
        QFETCH(QString, typed);
        QTEST(LineEntry::readRowId(typed, 3).value_or(-1), "place");
        QCOMPARE(LineEntry::rowIdRangeMessage(12), QStringLiteral("مقدار باید بین ۱ تا ۱۲ باشد."));
    }
};

// The beep test waits for a timer, which needs the application object made here. The moc file is
// included below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_LineEntry)
#include "tst_line_entry.moc"
