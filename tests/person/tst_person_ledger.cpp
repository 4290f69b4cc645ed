/*
 * Tests a person's ledger: the documents of several tables merged into dated lines with debit,
 * credit and a running balance. One account is filled once and its persons are loaded by most
 * tests; loadReport reads the lines, calculatePeriodBalances derives opening and closing from the
 * period, and rebuildVisibleEntries applies period, kinds and search. Other tests feed lines in by
 * hand, check how database values are read, or follow the rows into the export. Because the
 * account is shared, a test that adds a document has to take it out of the ledger again.
 */
#include "PersonDocs.h"

#include "core/ExportHelper.h"
#include "core/Formater.h"
#include "core/MyDate.h"
#include "person/PersonLedger.h"

#include <QtTest>

using namespace testdb;
using namespace persontest;

namespace {

// Decodes UTF-8 up to the first zero byte, so a text holding a zero character has to be built from
// a QChar instead.
QString dt(const char *t) { return QString::fromUtf8(t); }

// Inserts the values as given, without stamping the current user, and returns the new id.
qint64 doc(const char *table, KeyValues values) { return DB::insert(QString::fromLatin1(table), values, false); }

// The state goes into is_passed: in the data below 1 shows as pending, 2 as passed, and 3 keeps
// the cheque out of the ledger. A transferTo of 0 means the cheque was not passed on.
qint64 chequeRow(qint64 payer, qint64 receiver, const QString &amount, const QString &date, qint64 state,
                 qint64 transferTo = 0, const QString &transferDate = {}, KeyValues extra = {})
{
    // The fixed columns are appended to the caller's extra ones, so extra should not repeat any of
    // them.
    extra << KeyValue("payer_id", payer) << KeyValue("receiver_id", receiver) << KeyValue("transfer_to_id", transferTo)
          << KeyValue("amount", amount) << KeyValue("is_passed", state) << KeyValue("date_time", date)
          << KeyValue("transfer_date_time", transferDate);
    return doc("cheque", extra);
}

// "<kind label>|<date>|<debit>|<credit>|<running>|<description>" of each line, exact values.
QStringList describe(const QList<PersonLedgerEntry> &lines)
{
    QStringList out;
    for (const PersonLedgerEntry &e : lines)
        out << LedgerEntryTypes::label(e.type) + u'|' + e.dateTime + u'|' + e.debit.toString() + u'|'
                   + e.credit.toString() + u'|' + e.runningBalance.toString() + u'|' + e.description;
    return out;
}

// The text must be a valid number, since the parse result is dereferenced unchecked; meant for
// literals in the tests.
Decimal dec(const char *t) { return *Decimal::fromText(std::string_view(t)); }

} // namespace

class TestPersonLedger : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Held by pointer so that the account is opened in initTestCase and closed in cleanupTestCase,
    // while env still exists.
    std::unique_ptr<TestAccount> acc;
    // These ids are 0 until initTestCase fills them. That slot runs before the data functions, so
    // those may use them too.
    qint64 a = 0, b = 0, c = 0, settled = 0;
    qint64 firstPayment = 0, secondPayment = 0;

    // Returns a ledger with its default filters, that is an open period and all kinds, so what is
    // visible equals what was read.
    PersonLedger loaded(qint64 person)
    {
        PersonLedger l(person);
        l.loadReport();
        return l;
    }

private slots:
    // One account for every test: persons A and B trade with the shop and with each other.
    void initTestCase()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("ledger"));
        a = person(QStringLiteral("الف"));
        b = person(QStringLiteral("ب"));
        c = person(QStringLiteral("ج"));
        settled = person(QStringLiteral("د"));

        // A and B between themselves: in neither ledger.
        invoice(a, b, "999", {{"date_time", dt("1403/05/01 - 09:00:00")}});
        // A sale and a payment to A at the same moment: the sale stands first.
        invoice(a, -1, "100",
                {{"date_time", dt("1403/05/10 - 10:00:00")},
                 {"invoice_number", "17"},
                 {"invoice_info", dt("نقدی")},
                 {"info", dt(" نقدی ")}});
        // Two payments to A at one moment, by ascending business id; the second paid by B. Payments
        // and returns show their id as their number, so A's get ids of their own: a drawn id could
        // hold the digits the number search below looks for.
        firstPayment = payment(
            -1, a, "30", {{"date_time", dt("1403/05/10 - 10:00:00")}, {"info", dt("بیعانه")}, {"pay_recive_id", 7002}});
        // Stored second but with the smaller id, 7001 against 7002. It must be listed before the
        // other payment, which tells ordering by id from ordering by insertion.
        secondPayment = payment(b, a, "20", {{"date_time", dt("1403/05/10 - 10:00:00")}, {"pay_recive_id", 7001}});
        // A purchase from A, amount typed with Persian digits and separators.
        invoice(-1, a, dt("۱٬۰۰۰"), {{"date_time", dt("1403/05/11 - 08:00:00")}, {"info", dt("خرید عمده")}});
        // Cheques of A: one not passed (absent), one pending, one passed on to B on a bare date.
        chequeRow(a, -1, "70", dt("1403/05/12 - 12:00:00"), 3);
        // The only cheque with a number and a due date; the number 555 is what the search test
        // looks for.
        chequeRow(a, -1, "40", dt("1403/05/12 - 13:00:00"), 1, 0, {},
                  {{"cheque_number", "555"}, {"due_date", dt("1403/06/01")}});
        // One cheque gives two lines at different moments: for A on 05/13, when it was received,
        // and for B on 05/20, when it was passed on. The bare transfer date is read as midnight.
        chequeRow(a, -1, "60", dt("1403/05/13 - 09:00:00"), 2, b, dt("1403/05/20"), {{"info", dt("به ب")}});
        // A returns goods; the return has no date.
        giveBack(a, -1, "5", {{"date_time", QString()}, {"back_buy_sell_id", 7003}});
        // A removed document counts nowhere.
        invoice(a, -1, "1", {{"date_time", dt("1403/05/10 - 10:00:00")}, {"remove", 1}});

        // A person who is exactly settled: 0.1 + 0.2 - 0.3.
        invoice(settled, -1, "0.1", {{"date_time", dt("1403/01/01 - 01:00:00")}});
        // In binary floating point 0.1 + 0.2 - 0.3 leaves a tiny remainder, so this person reads
        // as settled only if the amounts are added exactly.
        invoice(settled, -1, "0.2", {{"date_time", dt("1403/01/02 - 01:00:00")}});
        payment(settled, -1, "0.3", {{"date_time", dt("1403/01/03 - 01:00:00")}});
    }
    // Closes the account here instead of leaving it to the destruction of the test object.
    void cleanupTestCase() { acc.reset(); }

    void lines_data()
    {
        QTest::addColumn<int>("who");
        QTest::addColumn<QStringList>("expected");

        // Debit raises the running balance and credit lowers it: 0 - 5 = -5, + 100 = 95, + 20 + 30
        // = 145, - 1000 = -855, - 40 = -895, - 60 = -955. The undated return stands first because
        // its date counts as 0.
        QTest::newRow("A") << 0
                           << QStringList{
                                  dt("برگشت از فروش||0|5|-5|"),
                                  dt("فروش|1403/05/10 - 10:00:00|100|0|95|نقدی"),
                                  // equal moments of one kind: by ascending business id
                                  firstPayment < secondPayment ? dt("پرداخت|1403/05/10 - 10:00:00|30|0|125|بیعانه")
                                                               : dt("پرداخت|1403/05/10 - 10:00:00|20|0|115|"),
                                  firstPayment < secondPayment ? dt("پرداخت|1403/05/10 - 10:00:00|20|0|145|")
                                                               : dt("پرداخت|1403/05/10 - 10:00:00|30|0|145|بیعانه"),
                                  dt("خرید|1403/05/11 - 08:00:00|0|1000|-855|خرید عمده"),
                                  dt("چک دریافتی|1403/05/12 - 13:00:00|0|40|-895|سررسید: 1403/06/01\nوضعیت: در انتظار"),
                                  dt("چک دریافتی|1403/05/13 - 09:00:00|0|60|-955|وضعیت: پاس شده\nبه ب"),
                              };
        // The payment that is a debit for A is a credit for B, the one who paid: -20. The cheque
        // passed on to B is a debit of 60, giving 40, and its description says that it was passed
        // on.
        QTest::newRow("B") << 1
                           << QStringList{
                                  dt("دریافت|1403/05/10 - 10:00:00|0|20|-20|"),
                                  dt("چک پرداختی|1403/05/20 - 00:00:00|60|0|40|وضعیت: پاس شده\nچک واگذار شده\nبه ب"),
                              };
        // A person without documents has an empty ledger and a closing balance of zero.
        QTest::newRow("without documents") << 2 << QStringList{};
        QTest::newRow("settled") << 3
                                 << QStringList{
                                        dt("فروش|1403/01/01 - 01:00:00|0.1|0|0.1|"),
                                        dt("فروش|1403/01/02 - 01:00:00|0.2|0|0.3|"),
                                        dt("دریافت|1403/01/03 - 01:00:00|0|0.3|0|"),
                                    };
    }
    void lines()
    {
        QFETCH(int, who);
        QFETCH(QStringList, expected);
        // The data rows name the person by position in this array.
        const qint64 ids[] = {a, b, c, settled};
        const PersonLedger l = loaded(ids[who]);
        QCOMPARE(describe(l.allEntries()), expected);
        QCOMPARE(describe(l.visibleEntries()), expected);
        // With an open period the closing balance is the last running balance, or zero when there
        // are no lines.
        const Decimal last = l.allEntries().isEmpty() ? Decimal() : l.allEntries().last().runningBalance;
        QCOMPARE(l.closingBalance(), last);
        QVERIFY(l.openingBalance().isZero());
    }

    void linesCarryTheirDocument()
    {
        const PersonLedger l = loaded(a);
        const QList<PersonLedgerEntry> &e = l.allEntries();
        // The invoice between A and B, the cheque in state 3 and the removed invoice are the
        // documents of A that give no line.
        QCOMPARE(e.size(), 7);
        QCOMPARE(e[0].table, QStringLiteral("back_buy_sell"));
        // Returns and payments have no number of their own and show their id, whereas invoices and
        // cheques show the number that was typed.
        QCOMPARE(e[0].number, QString::number(e[0].id));
        // A missing date gives key 0, smaller than that of any dated line, which is what puts the
        // return at the top.
        QCOMPARE(e[0].dateKey, qint64(0));
        QCOMPARE(e[0].dateTimeKey, qint64(0));
        QCOMPARE(e[1].table, QStringLiteral("buy_sell"));
        QCOMPARE(e[1].number, QStringLiteral("17"));
        // The keys are the digits of the date read as one number, so comparing numbers compares
        // dates: 1403/05/10 - 10:00:00 becomes 14030510 and 14030510100000.
        QCOMPARE(e[1].dateKey, qint64(14030510));
        QCOMPARE(e[1].dateTimeKey, qint64(14030510100000));
        QCOMPARE(e[2].table, QStringLiteral("pay_recive"));
        // The two payments share their moment and kind, leaving the smaller id to decide which
        // comes first.
        QCOMPARE(e[2].id, std::min(firstPayment, secondPayment));
        QCOMPARE(e[2].number, QString::number(e[2].id));
        QCOMPARE(e[3].id, std::max(firstPayment, secondPayment));
        QCOMPARE(e[5].table, QStringLiteral("cheque"));
        QCOMPARE(e[5].number, QStringLiteral("555"));
    }

    void settledPersonReadsSettled()
    {
        const PersonLedger l = loaded(settled);
        QVERIFY(l.closingBalance().isZero());
        QCOMPARE(PersonLedger::balanceWord(l.closingBalance()), QStringLiteral("تسویه"));
        // The word follows the formatted amount after a blank, and zero has a word of its own
        // besides debtor and creditor.
        QCOMPARE(PersonLedger::balanceText(l.closingBalance()), Formater::formater(0) + QStringLiteral(" تسویه"));
        // Debit and credit are totalled separately, so both read 0.3 although the balance is zero.
        QCOMPARE(l.visibleDebit(), dec("0.3"));
        QCOMPARE(l.visibleCredit(), dec("0.3"));
    }

    // Period edges over A's ledger (running: -5, 95, 125, 145, -855, -895, -955).
    void periods_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<int>("visible");

        // 0 leaves that side of the period open, and with both sides open the undated line is
        // shown as well.
        QTest::newRow("open") << qint64(0) << qint64(0) << "0"
                              << "-955" << 7;
        // The undated return counts into the opening balance and is not shown.
        QTest::newRow("from the first day") << qint64(14030101) << qint64(0) << "-5"
                                            << "-955" << 6;
        // Both edges belong to the period. Everything before 05/11 adds up to 145, and the
        // purchase of 1000 on that day brings it to -855.
        QTest::newRow("one day") << qint64(14030511) << qint64(14030511) << "145"
                                 << "-855" << 1;
        // Without a start nothing moves into the opening balance, so the return, the sale and the
        // two payments are all visible.
        QTest::newRow("until a day") << qint64(0) << qint64(14030510) << "0"
                                     << "145" << 4;
        // All lines lie before the start, so the opening balance already holds the full -955 and
        // nothing is left to change it.
        QTest::newRow("after every line") << qint64(14040101) << qint64(0) << "-955"
                                          << "-955" << 0;
        // The return has no date yet still counts as before the start, so even a period earlier
        // than every dated line opens with -5.
        QTest::newRow("before every dated line") << qint64(14020101) << qint64(14021229) << "-5"
                                                 << "-5" << 0;
    }
    void periods()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(QString, opening);
        QFETCH(QString, closing);
        QFETCH(int, visible);
        PersonLedger l = loaded(a);
        l.periodFrom = from;
        l.periodTo = to;
        // Setting the two period members changes nothing by itself; the balances are recalculated
        // first and the visible lines are then chosen.
        l.calculatePeriodBalances();
        l.rebuildVisibleEntries();
        QCOMPARE(l.openingBalance().toString(), opening);
        QCOMPARE(l.closingBalance().toString(), closing);
        QCOMPARE(l.visibleEntries().size(), visible);
        // The filters survive a new load.
        l.loadReport();
        // A reload applies the period again without further calls, so refreshing a report keeps
        // what the user had set.
        QCOMPARE(l.openingBalance().toString(), opening);
        QCOMPARE(l.visibleEntries().size(), visible);
    }

    void kindsAndSearchChangeOnlyTheVisibleLines_data()
    {
        // The numbers are LedgerEntryType values. The period starts at 14030101, which hides the
        // undated return, so at most six lines can be visible.
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("visible");
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");

        // An empty selection means no lines, not all of them.
        QTest::newRow("no kind") << QList<int>{} << QString() << 0 << "0"
                                 << "0";
        // The payments of 30 and 20 make a debit of 50.
        QTest::newRow("payments") << QList<int>{2} << QString() << 2 << "50"
                                  << "0";
        // The pending 40 and the passed 60 both count; the cheque in state 3 was never read.
        QTest::newRow("cheques received") << QList<int>{5} << QString() << 2 << "0"
                                          << "100";
        // The kind's label is searched too, and the blanks around the typed text are ignored.
        QTest::newRow("label") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << dt(" چک ") << 2 << "0"
                               << "100";
        QTest::newRow("description") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << dt("عمده") << 1 << "0"
                                     << "1000";
        QTest::newRow("number") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << dt("555") << 1 << "0"
                                << "40";
        // The sale of 100 and both payments fall on 05/10: 100 + 30 + 20 = 150.
        QTest::newRow("date") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << dt("05/10") << 3 << "150"
                              << "0";
        // Kinds and search both have to match: of the three lines on 05/10 only the sale of 100 is
        // left.
        QTest::newRow("search within kinds") << QList<int>{0} << dt("05/10") << 1 << "100"
                                             << "0";
        QTest::newRow("no match") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << dt("zzz") << 0 << "0"
                                  << "0";
    }
    void kindsAndSearchChangeOnlyTheVisibleLines()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(QString, search);
        QFETCH(int, visible);
        QFETCH(QString, debit);
        QFETCH(QString, credit);
        PersonLedger l = loaded(a);
        const QStringList before = describe(l.allEntries());
        l.periodFrom = 14030101;
        l.calculatePeriodBalances();
        // A new ledger has kinds selected already, so the set is emptied before the wanted ones go
        // in.
        l.selectedTypes.clear();
        for (int k : kinds)
            l.selectedTypes.insert(LedgerEntryType(k));
        l.searchText = search;
        l.rebuildVisibleEntries();
        QCOMPARE(l.visibleEntries().size(), visible);
        QCOMPARE(l.visibleDebit().toString(), debit);
        QCOMPARE(l.visibleCredit().toString(), credit);
        // Running balances were computed over all lines and must not be recomputed from the
        // visible ones.
        QCOMPARE(describe(l.allEntries()), before);
        // Opening and closing depend on the period alone, so hiding kinds or searching must not
        // alter what the person owes.
        QCOMPARE(l.openingBalance().toString(), QStringLiteral("-5"));
        QCOMPARE(l.closingBalance().toString(), QStringLiteral("-955"));
    }

    // The search finds exactly the lines whose own fields hold the text: never across the end
    // of one field and the start of the next, nor across two lines; Persian text, line breaks
    // and characters outside the basic plane count as typed.
    void searchFindsWhatEachFieldHolds_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");

        QTest::newRow("date") << dt("1403/02") << QStringList{"1", "2"};
        QTest::newRow("number") << dt("4471") << QStringList{"2"};
        QTest::newRow("persian description") << dt("نقدی") << QStringList{"1", "3"};
        // The line break here lies inside a single description, so it has to match, unlike a text
        // that spans two fields.
        QTest::newRow("across a line break") << dt("اول\nدوم") << QStringList{"3"};
        QTest::newRow("date end and number start") << dt("00:004471") << QStringList{};
        QTest::newRow("number end and description start") << dt("4471203فروش") << QStringList{};
        QTest::newRow("description end and next line's date") << dt("نقدی1403") << QStringList{};
        QTest::newRow("whole number") << dt("4471203") << QStringList{"2"};
        QTest::newRow("outside the basic plane") << dt("\U0001F600") << QStringList{"4"};
        // In UTF-16 this character is the pair D83D DE00. A QString search compares such units, so
        // the first half alone finds the line.
        QTest::newRow("half of such a character") << QString(QChar(0xD83D)) << QStringList{"4"};
        // No field holds a zero character, so it must find nothing, even if one served as a
        // separator between joined fields.
        QTest::newRow("zero character") << QString(QChar(0)) << QStringList{};
        QTest::newRow("what a lone half could become") << dt("?") << QStringList{};
        QTest::newRow("replacement character") << QString(QChar::ReplacementCharacter) << QStringList{};
        QTest::newRow("a lone half") << QString(QChar(0xDC00)) << QStringList{"5"};
        QTest::newRow("label and text") << dt("فروش") << QStringList{"1", "2", "3", "4"};
        QTest::newRow("trimmed") << dt("  دوم ") << QStringList{"3"};
    }
    void searchFindsWhatEachFieldHolds()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        // Builds a line without a database row; the table name and the amounts are the same for
        // all because the search does not depend on them here.
        const auto line = [](qint64 id, LedgerEntryType type, const char *date, const char *number,
                             const QString &info) {
            return PersonLedger::entry(id, QStringLiteral("buy_sell"), type, dt(date), dt(number), info, dec("1"),
                                       Decimal());
        };
        // This ledger belongs to no person and is never loaded; its lines come from setEntries
        // alone.
        PersonLedger l;
        l.setEntries({line(1, LedgerEntryType::sale, "1403/02/01 - 10:00:00", "", dt("نقدی")),
                      line(2, LedgerEntryType::sale, "1403/02/03 - 09:00:00", "4471203", dt("فروش ویژه")),
                      line(3, LedgerEntryType::payment, "1403/04/03 - 09:00:00", "88", dt("اول\nدوم نقدی فروش")),
                      line(4, LedgerEntryType::sale, "1403/05/03 - 09:00:00", "", dt("\U0001F600")),
                      line(5, LedgerEntryType::payment, "1403/06/03 - 09:00:00", "", QString(QChar(0xDC00)))});
        l.searchText = search;
        l.rebuildVisibleEntries();
        QStringList shown;
        for (const PersonLedgerEntry &e : l.visibleEntries())
            shown << QString::number(e.id);
        QCOMPARE(shown, ids);
        // Each line is also asked directly, so the ledger's search and the line's own test cannot
        // drift apart. The ledger trims the typed text itself, while matchesSearch is given it
        // already trimmed.
        for (const PersonLedgerEntry &e : l.allEntries())
            QCOMPARE(shown.contains(QString::number(e.id)), e.matchesSearch(search.trimmed()));
    }

    // Lines read again are searched as they are now, not as they were at the last search.
    void searchFollowsTheLinesReadAgain()
    {
        PersonLedger l(a);
        l.loadReport();
        l.searchText = dt("خرید عمده");
        l.rebuildVisibleEntries();
        // Just the original purchase of 1000 carries this text.
        QCOMPARE(l.visibleEntries().size(), 1);

        const qint64 added =
            invoice(-1, a, "3", {{"date_time", dt("1403/05/14 - 08:00:00")}, {"info", dt("خرید عمده دوم")}});
        // The search text is still set, so the load itself filters the new lines and no rebuild is
        // needed.
        l.loadReport();
        QCOMPARE(l.visibleEntries().size(), 2);
        // The document stays in the ledger but no longer holds the text, so one match is left.
        DB::update("buy_sell", {{"info", dt("تغییر کرد")}}, {{"buy_sell_id", added}}, false);
        l.loadReport();
        QCOMPARE(l.visibleEntries().size(), 1);
        // Takes the added invoice out of A's ledger; the tests after this one expect the original
        // seven lines.
        DB::update("buy_sell", {{"remove", 1}}, {{"buy_sell_id", added}}, false);
        // Emptying the lines must also drop whatever the search remembered about them, and the
        // load below has to bring the original match back.
        l.setEntries({});
        l.rebuildVisibleEntries();
        QCOMPARE(l.visibleEntries().size(), 0);
        l.loadReport();
        QCOMPARE(l.visibleEntries().size(), 1);
    }

    void rowRoutines()
    {
        // Both texts are trimmed before they are compared, and equal ones are kept once. This is
        // why the first sale of A shows its note a single time.
        QCOMPARE(PersonLedger::joinInfo(QStringLiteral(" a "), QStringLiteral("a")), QStringLiteral("a"));
        QCOMPARE(PersonLedger::joinInfo(QString(), QStringLiteral(" b ")), QStringLiteral("b"));
        // Different texts are placed on separate lines; an empty one adds no line break.
        QCOMPARE(PersonLedger::joinInfo(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a\nb"));
        QCOMPARE(PersonLedger::joinInfo(QStringLiteral(" "), QString()), QString());

        // One row with a column per case: integer, number as text, plain text, null, Persian
        // digits with their decimal sign, grouped digits, a non-number, a decimal and padded text.
        SqlStatement st =
            DB::db().prepareOnce(QString::fromUtf8("SELECT 12, '12', 'x', NULL, '۱۲٫۵', '1,250', 'abc', '0.1', ' t '"));
        // Column values can be read only after the statement has been moved onto its row.
        QVERIFY(st.step());
        QCOMPARE(PersonLedger::intValue(st, 0), qint64(12));
        QCOMPARE(PersonLedger::intValue(st, 1), qint64(12));
        // Text that is no number and null both read as 0 and raise no error, so a damaged field
        // adds nothing to the sums.
        QCOMPARE(PersonLedger::intValue(st, 2), qint64(0));
        QCOMPARE(PersonLedger::intValue(st, 3), qint64(0));
        QCOMPARE(PersonLedger::doubleValue(st, 4), dec("12.5"));
        QCOMPARE(PersonLedger::doubleValue(st, 5), dec("1250"));
        QCOMPARE(PersonLedger::doubleValue(st, 6), Decimal());
        QCOMPARE(PersonLedger::doubleValue(st, 3), Decimal());
        // Compared as Decimal, so the value must be exactly 0.1 and not the nearest double.
        QCOMPARE(PersonLedger::doubleValue(st, 7), dec("0.1"));
        QCOMPARE(PersonLedger::stringValue(st, 8), QStringLiteral("t"));
        QCOMPARE(PersonLedger::stringValue(st, 3), QString());
    }

    void freshDatabaseHoldsTheLedgerIndexes()
    {
        const QStringList names = column(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_person_ledger_%' ORDER BY name"));
        QCOMPARE(names.size(), 9);
        // The full statement is compared because the column order matters: the person, remove and
        // year come first to narrow the rows, and date_time last.
        const QStringList sql =
            column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'idx_person_ledger_cheque_transfer'"));
        QCOMPARE(
            sql,
            QStringList{QStringLiteral(
                "CREATE INDEX idx_person_ledger_cheque_transfer ON cheque (transfer_to_id, remove, year, date_time)")});
        // The load asks for them again without harm, also when one is gone.
        DB::db().exec(QStringLiteral("DROP INDEX idx_person_ledger_buy_buyer"));
        // One of the nine indexes is missing at this point and the rest exist, so the call has to
        // create the first and accept the others.
        PersonLedger::ensureLedgerIndexes();
        QCOMPARE(count(QStringLiteral("sqlite_master"), QStringLiteral("name LIKE 'idx_person_ledger_%'")), qint64(9));
    }

    void exportRows_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<QString>("title");
        QTest::newRow("whole year") << qint64(0) << dt("از ابتدای دوره");
        QTest::newRow("from a start") << qint64(14030511) << dt("1403/05/11 تا 1403/05/30");
    }
    void exportRows()
    {
        QFETCH(qint64, from);
        QFETCH(QString, title);
        PersonLedger l = loaded(a);
        l.periodFrom = from;
        // The end is set together with the start, so the whole-year row has both sides open.
        l.periodTo = from ? 14030530 : 0;
        l.calculatePeriodBalances();
        l.rebuildVisibleEntries();
        const QList<ExcelRow> rows = l.exportRows(dt("1403/05/11"), dt("ریال"));
        QCOMPARE(rows.first().texts(),
                 (QStringList{dt("تاریخ"), dt("نوع سند"), dt("شماره سند"), dt("شرح"), dt("بدهکار (ریال)"),
                              dt("بستانکار (ریال)"), dt("مانده پس از سند (ریال)"), dt("تشخیص")}));
        // Row 0 holds the headings. An opening row follows only when the period has a start, which
        // moves the first document to row 2.
        int first = 1;
        if (from) {
            // The opening balance up to 05/11 is the 145 that A owed, hence the word for debtor;
            // the cells for number, description, debit and credit stay empty.
            QCOMPARE(rows[1].texts(), (QStringList{dt("تا: 1403/05/11"), dt("مانده اول دوره"), "", "", "", "",
                                                   Formater::formater(145), dt("بدهکار")}));
            // No document stands behind the opening row, so it names no table for a picture.
            QCOMPARE(rows[1].imageTable, QString());
            first = 2;
        }
        QCOMPARE(rows.size(), first + int(l.visibleEntries().size()));
        for (int i = first; i < rows.size(); ++i) {
            const PersonLedgerEntry &e = l.visibleEntries()[i - first];
            QCOMPARE(rows[i].cells.size(), 8);
            // Table and id lead from a row back to its document, so they must follow the same
            // order as the visible lines.
            QCOMPARE(rows[i].imageTable, e.table);
            QCOMPARE(rows[i].imageId, e.id);
        }
        // The purchase line: no debit, the credit, the balance without its sign and its word.
        const ExcelRow &purchase = rows[from ? 2 : 5];
        // The purchase was stored without an invoice number and shows 0. A zero debit is left
        // blank, and the balance of -855 is written as 855 with the word for creditor.
        QCOMPARE(purchase.texts(),
                 (QStringList{dt("1403/05/11 \n 08:00:00"), dt("خرید"), "0", dt("خرید عمده"), QString(),
                              Formater::formater(1000), Formater::formater(855), dt("بستانکار")}));
        QCOMPARE(l.periodTitle(dt("1403/05/11"), dt("1403/05/30")), title);
        const ExportHelper::SummaryRows summary = l.summaryRows(title);
        QCOMPARE(summary.size(), 5);
        QCOMPARE(summary[0], qMakePair(dt("بازه گزارش"), title));
        QCOMPARE(summary[4].first, dt("مانده پایان بازه"));
        // The last summary row uses the same wording as the balance text, so the report's end and
        // its heading cannot disagree.
        QCOMPARE(summary[4].second, PersonLedger::balanceText(l.closingBalance()));
    }

    void exportFileNameIsSafe()
    {
        // A fixed clock keeps the name from depending on the day of the run; the empty function
        // set below ends that.
        MyDate::setClock([] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)); });
        // The person's name goes into the file name, and here it holds a path separator, a colon
        // and quotes, characters a file name cannot carry on every platform.
        const QString name = PersonLedger::exportFileName(dt("../علی: \"x\""));
        MyDate::setClock({});
        QVERIFY(!name.contains(u'/'));
        QVERIFY(!name.contains(u':'));
        QVERIFY(!name.contains(u'"'));
        QVERIFY(name.startsWith(dt("گزارش_معین_")));
        // The blank and the slash each become an underscore.
        QCOMPARE(ExportHelper::exportFileName(QStringLiteral("a b/c")), QStringLiteral("a_b_c"));
    }

    void exporterPreparesTheTable()
    {
        QList<ExcelRow> rows(2);
        rows[0].add(QStringLiteral("t"));
        rows[1].add(QStringLiteral("v"));
        // No dialog has been set yet, so the call has nothing to show and returns false.
        QVERIFY(!ExportHelper::showUserSelectColumePopup(rows, "f", "t", false));
        QList<ExcelRow> got;
        QString file;
        // Stands in for the window and keeps what it is given, so the prepared rows and file name
        // can be checked.
        ExportHelper::setDialog(
            [&](const QList<ExcelRow> &r, const QString &f, const QString &, const ExportHelper::SummaryRows &) {
                got = r;
                file = f;
            });
        QVERIFY(ExportHelper::showUserSelectColumePopup(rows, "a b", "t", true));
        QCOMPARE(got.size(), 2);
        // With the last argument true a picture column is put in front, with its heading in row 0.
        QCOMPARE(got[0].texts(), (QStringList{dt("تصویر"), "t"}));
        QCOMPARE(file, QStringLiteral("a_b"));
        // A second call adds no second picture column.
        QVERIFY(ExportHelper::showUserSelectColumePopup(rows, "a b", "t", true));
        // The rows were changed in place by the first call, so the second meets the picture column
        // already there; a repeat would make three cells.
        QCOMPARE(got[1].cells.size(), 2);
        // The dialog captures got and file by reference, so it is taken away before they go out of
        // scope.
        ExportHelper::setDialog({});
    }
};

QTEST_GUILESS_MAIN(TestPersonLedger)
#include "tst_person_ledger.moc"
