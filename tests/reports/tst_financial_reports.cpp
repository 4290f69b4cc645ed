// The report centre's money questions over small accounts: holders and their deposits and
// withdrawals (a removed holder counts nowhere), cheques by side, by passing on and by due
// date, costs with the part of each that falls in the period (either calendar, an unreadable
// date), invoice costs, and list and export runs leaving every total.
#include "TempEnv.h"
#include "TestAccount.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "reports/FinancialHelper.h"
#include "reports/Report.h"
#include "reports/ReportRuns.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// Every row the tests plant goes in through this one call, with the last two arguments of
// DB::insert held at false, so all tables are filled the same way.
qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// The type decides which side of the totals a holder falls on: 1 is counted with the funds, 2 with
// the accounts. Extra columns come first in the list and the three fixed ones are appended, so
// extra should not name fund_acc_id, type or name again.
qint64 holder(qint64 id, qint64 type, const QString &name, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("fund_acc_id"), id) << KeyValue(QStringLiteral("type"), type)
          << KeyValue(QStringLiteral("name"), name);
    return put(QStringLiteral("fund_acc"), extra);
}

// An id of -1 stands for the shop itself, so payer -1 is a cheque paid out and receiver -1 is one
// taken in; with neither, the cheque runs between two persons. The date_time is fixed to a day
// inside the default month(), and a caller that passed its own would give that column twice. No
// due_date is written unless extra brings one.
qint64 cheque(qint64 id, qint64 payer, qint64 receiver, const char *amount, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("cheque_id"), id) << KeyValue(QStringLiteral("payer_id"), payer)
          << KeyValue(QStringLiteral("receiver_id"), receiver)
          << KeyValue(QStringLiteral("amount"), QString::fromLatin1(amount))
          << KeyValue(QStringLiteral("date_time"), QStringLiteral("1403/05/05 - 10:00:00"));
    return put(QStringLiteral("cheque"), extra);
}

// Either end of the span may be an empty string, which is how the tests make a cost with no span
// or with only one end. Such a cost is then judged by its date_time, so that column is one the
// caller may choose through extra.
qint64 cost(qint64 id, const char *price, const QString &from, const QString &to, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("cost_id"), id)
          << KeyValue(QStringLiteral("name"), QStringLiteral("هزینه %1").arg(id))
          << KeyValue(QStringLiteral("price"), QString::fromLatin1(price))
          << KeyValue(QStringLiteral("from_date"), from) << KeyValue(QStringLiteral("to_date"), to);
    // The default date_time is added only when the caller gave none, so the column is never named
    // twice in one insert.
    if (!std::any_of(extra.begin(), extra.end(),
                     [](const KeyValue &kv) { return kv.name == QLatin1String("date_time"); }))
        extra << KeyValue(QStringLiteral("date_time"), QStringLiteral("1403/05/05 - 10:00:00"));
    return put(QStringLiteral("cost"), extra);
}

// A query limited in two ways at once: by calendar day, written as the number yyyymmdd, and by
// insert time in milliseconds. The window 900 to 2000 is what the rows' small insert_time_milli
// values are chosen against: 1000 and 1500 fall inside it, 5000 outside. The default days are the
// whole of the fifth Jalali month of 1403, which has 31 days.
ReportQuery month(qint64 from = 14030501, qint64 to = 14030531)
{
    ReportQuery q;
    q.fromLongDate = from;
    q.toLongDate = to;
    q.fromMilli = 900;
    q.toMilli = 2000;
    q.hasPeriod = q.hasDatePeriod = true;
    return q;
}

// Calls one report routine directly with a fresh output, not through ReportRuns::calculate, so
// whatever is found in the result was put there by that routine in that mode. The query is copied
// because the key is set on it, which lets callers pass {} or a shared query.
ReportOutput run(const ReportQuery &q, void (*routine)(const ReportQuery &, ReportMode, ReportOutput &),
                 ReportMode mode, const QString &key = {})
{
    ReportQuery k = q;
    k.reportKey = key;
    ReportOutput out;
    routine(k, mode, out);
    return out;
}

// Keeps the order of the rows, so comparing with a list of ids checks the sorting as well as the
// selection.
QList<qint64> ids(const ReportOutput &out)
{
    QList<qint64> list;
    for (const ReportDetailStruct &r : out.rows)
        list << r.id;
    return list;
}

// Amounts are compared as text, which makes a failure readable and also pins the written form,
// such as 107 with no trailing decimals.
QString dec(const Decimal &d) { return d.toString(); }

// No total of a list or export run is other than 0.
bool untouched(const FinancialTotals &t)
{
    return t.fundCount == 0 && t.accCount == 0 && t.depositToFundTotal.isZero() && t.depositToAccTotal.isZero()
           && t.withdrawalFromFundTotal.isZero() && t.withdrawalFromAccTotal.isZero() && t.costTotal.isZero()
           && t.receivedChequeCount == 0 && t.payedChequeCount == 0 && t.transferChequeCount == 0
           && t.invoiceCostCount == 0 && t.invoiceCostTotal.isZero() && t.dueInChequeCount == 0
           && t.dueOutChequeCount == 0;
}

} // namespace

// Each test opens an account under a new user name, plants a handful of rows and compares what the
// reports make of them. A data-driven test does so once for every data row, so no count or sum can
// carry over from an earlier run.
class tst_FinancialReports : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Only ever counts up, since Qt Test runs all the slots on the same object; resetting it
    // between tests would hand out a name whose account already holds rows.
    int m_users = 0;
    QString freshUser() { return QStringLiteral("money_%1").arg(++m_users); }

private slots:
    // Qt Test calls this after every test function and every data row, also when a check has
    // failed and left the slot early. That is why the language is put back here and not at the end
    // of costSpread(), whose last row switches to the Gregorian calendar.
    void cleanup() { MyPreferences::setString(QStringLiteral("selected_lang"), QStringLiteral("0")); }

    void holdersAndMovements()
    {
        TestAccount account(freshUser());
        // The account's own first cash box is there too.
        holder(41, 1, QStringLiteral("صندوق"),
               {{"deposit", "500"}, {"withdrawal", "200"}, {"insert_time_milli", qint64(1000)}});
        // Inserted at 5000, beyond the 2000 at which month() ends: the account is counted over all
        // time but not in the month.
        holder(42, 2, QStringLiteral("بانک"), {{"insert_time_milli", qint64(5000)}});
        // The removed holder must vanish together with its movements: deposit 13 of 999 below
        // points to it and may show in neither the sums nor the lists.
        holder(43, 1, QStringLiteral("رفته"), {{"remove", qint64(1)}});
        const auto deposit = [](qint64 id, qint64 holderId, const char *price, const char *when) {
            put(QStringLiteral("deposit"), {{"deposit_id", id},
                                            {"fund_acc_id", holderId},
                                            {"price", QString::fromLatin1(price)},
                                            {"date_time", QString::fromLatin1(when)}});
        };
        // Over all time the fund has 100 + 7 = 107 and the account 40.5. Within the month only the
        // 100 is left for the fund, because deposit 14 is dated in the seventh month.
        deposit(11, 41, "100", "1403/05/02 - 10:00:00");
        deposit(12, 42, "40.5", "1403/05/02 - 10:00:00");
        deposit(13, 43, "999", "1403/05/02 - 10:00:00");
        deposit(14, 41, "7", "1403/07/02 - 10:00:00");
        put(QStringLiteral("withdrawal"), {{"withdrawal_id", qint64(21)},
                                           {"fund_acc_id", qint64(41)},
                                           {"price", "30"},
                                           {"date_time", "1403/05/03 - 10:00:00"}});

        // A default query has no period, so everything the account holds is taken in. The fund
        // count of 2 is the account's own cash box and holder 41.
        const FinancialTotals all = ReportRuns::calculate(Report::Financial, ReportQuery{}).financial;
        QCOMPARE(all.fundCount, qint64(2));
        QCOMPARE(all.accCount, qint64(1));
        QCOMPARE(dec(all.depositToFundTotal), QStringLiteral("107"));
        QCOMPARE(dec(all.depositToAccTotal), QStringLiteral("40.5"));
        QCOMPARE(dec(all.withdrawalFromFundTotal), QStringLiteral("30"));
        const FinancialTotals inMonth = ReportRuns::calculate(Report::Financial, month()).financial;
        QCOMPARE(inMonth.fundCount, qint64(1)); // added in the period
        QCOMPARE(inMonth.accCount, qint64(0));
        QCOMPARE(dec(inMonth.depositToFundTotal), QStringLiteral("100"));

        // The balance is taken from the holder row's own deposit and withdrawal columns, 500 - 200
        // = 300. The movements planted above, 107 in and 30 out, would give 77 and have no part in
        // it.
        ReportOutput out = run(month(), FinancialHelper::fundList, ReportMode::List);
        QCOMPARE(ids(out), QList<qint64>{41});
        QCOMPARE(out.rows.at(0).descText(), QStringLiteral("موجودی: 300 ") + G::currency()); // the year's balance
        // One routine serves both kinds of holder and the report key picks which: deposit_to_fund
        // yields deposits 11 and 14, deposit_to_acc yields 12 alone.
        out = run({}, FinancialHelper::allDepositToFundAcc, ReportMode::List, QStringLiteral("deposit_to_fund"));
        QCOMPARE(ids(out), (QList<qint64>{11, 14}));
        QCOMPARE(out.rows.at(0).name, QStringLiteral("واریز به: صندوق"));
        out = run({}, FinancialHelper::allDepositToFundAcc, ReportMode::Excel, QStringLiteral("deposit_to_acc"));
        // An export starts with a heading row, so one deposit makes two rows and the data begins
        // at index 1.
        QCOMPARE(out.excel.size(), 2);
        QCOMPARE(out.excel.at(0).cells.size(), 6);
        QCOMPARE(out.excel.at(1).texts().at(0), QStringLiteral("12"));
        out = run({}, FinancialHelper::accList, ReportMode::Excel);
        QCOMPARE(out.excel.at(0).cells.size(), 11);
        QVERIFY(untouched(out.financial));
    }

    void cheques()
    {
        TestAccount account(freshUser());
        cheque(1, -1, 5, "100", {{"due_date", "1403/05/20"}}); // paid by the shop
        cheque(2, 5, -1, "200", {{"due_date", "1403/06/20"}}); // received
        cheque(3, 6, -1, "300", {{"transfer_to_id", "7"}, {"is_passed", qint64(2)}}); // received, passed on
        cheque(4, 5, 6, "400", {{"transfer_to_id", "7"}, {"due_date", "1403/05/21"}}); // between two persons
        cheque(5, -1, 6, "500", {{"transfer_to_id", "8"}, {"due_date", ""}}); // paid, with a transfer
        // The totals take only cheques in which the shop is a party. Paid is 1 and 5, 100 + 500 =
        // 600; received is 2 and 3, 200 + 300 = 500. A transfer counts only if the cheque was
        // received first, which leaves cheque 3 with 300: cheque 4 never passed through the shop
        // and cheque 5 was paid by it.
        const FinancialTotals t = ReportRuns::calculate(Report::Financial, ReportQuery{}).financial;
        QCOMPARE(t.payedChequeCount, qint64(2));
        QCOMPARE(dec(t.payedChequeTotal), QStringLiteral("600"));
        QCOMPARE(t.receivedChequeCount, qint64(2));
        QCOMPARE(dec(t.receivedChequeTotal), QStringLiteral("500"));
        QCOMPARE(t.transferChequeCount, qint64(1));
        QCOMPARE(dec(t.transferChequeTotal), QStringLiteral("300"));
        QCOMPARE(t.dueOutChequeCount, qint64(1)); // the empty due date is never due
        QCOMPARE(t.dueInChequeCount, qint64(1));
        // The one incoming cheque with a due date, number 2, falls due in the sixth month and so
        // drops out of the fifth.
        QCOMPARE(ReportRuns::calculate(Report::Financial, month()).financial.dueInChequeCount, qint64(0));

        // The lists select more widely than the totals. Cheque 4, between two persons, is in both
        // the paid and the received list, and the transfer list takes every cheque with a
        // transfer_to_id, 5 included.
        QCOMPARE(ids(run({}, FinancialHelper::chequeList, ReportMode::List, QStringLiteral("payed_cheque"))),
                 (QList<qint64>{1, 4, 5}));
        QCOMPARE(ids(run({}, FinancialHelper::chequeList, ReportMode::List, QStringLiteral("recived_cheque"))),
                 (QList<qint64>{2, 3, 4}));
        QCOMPARE(ids(run({}, FinancialHelper::chequeList, ReportMode::List, QStringLiteral("transfer_cheque"))),
                 (QList<qint64>{3, 4, 5}));
        // Here the period is held against due_date: cheques 1 and 4 are due on the 20th and 21st.
        // Cheque 5 has an empty due date and stays out, although its date_time lies in the month.
        QCOMPARE(ids(run(month(), FinancialHelper::chequeListForDueDate, ReportMode::List,
                         QStringLiteral("cheque_list_due_date_out"))),
                 (QList<qint64>{1, 4}));
        const ReportOutput excel =
            run({}, FinancialHelper::chequeList, ReportMode::Excel, QStringLiteral("transfer_cheque"));
        QCOMPARE(excel.excel.size(), 4);
        QCOMPARE(excel.excel.at(0).cells.size(), 11);
        // Cheque 3 leads the export, and its is_passed value of 2 is written out as a text in the
        // fifth cell.
        QCOMPARE(excel.excel.at(1).texts().at(4), QStringLiteral("پاس شده"));
        QVERIFY(untouched(excel.financial));
    }

    void costSpread_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<qint64>("periodFrom");
        QTest::addColumn<qint64>("periodTo");
        QTest::addColumn<QString>("counted");
        // The fourth month has 31 days, so the cost runs over 28 to 31 and then 1 to 6, ten days
        // with both ends counted. The period covers days 1 to 4, and 100 * 4 / 10 = 40.
        QTest::newRow("4 of 10 days") << "0"
                                      << "1403/04/28"
                                      << "1403/05/06" << qint64(14030501) << qint64(14030504) << "40";
        QTest::newRow("wholly outside") << "0"
                                        << "1403/03/01"
                                        << "1403/03/10" << qint64(14030501) << qint64(14030531) << "0";
        // A span that ends before it starts has no days to share the price among, so it must come
        // out as 0 and not as a negative part or a division by zero.
        QTest::newRow("end before start") << "0"
                                          << "1403/05/10"
                                          << "1403/05/01" << qint64(14030501) << qint64(14030531) << "0";
        // 2024/02/28 … 2024/03/02 are 4 Gregorian days, of which 2 in March (as Jalali dates they
        // would be 6 days).
        QTest::newRow("gregorian month end") << "1"
                                             << "2024/02/28"
                                             << "2024/03/02" << qint64(20240301) << qint64(20240331) << "50";
    }
    void costSpread()
    {
        QFETCH(QString, lang);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(qint64, periodFrom);
        QFETCH(qint64, periodTo);
        QFETCH(QString, counted);
        TestAccount account(freshUser());
        // The language selects the calendar in which the stored dates are read: "0" is Jalali, "1"
        // Gregorian. It has to be set before the report runs; cleanup() puts it back.
        MyPreferences::setString(QStringLiteral("selected_lang"), lang);
        cost(1, "100", from, to);
        const FinancialTotals t = ReportRuns::calculate(Report::Financial, month(periodFrom, periodTo)).financial;
        QCOMPARE(dec(t.costTotal), counted);
        const ReportOutput list = run(month(periodFrom, periodTo), FinancialHelper::costs, ReportMode::List);
        // A cost of which nothing falls in the period gets no list row at all, rather than a row
        // showing 0.
        QCOMPARE(list.rows.size(), counted == QLatin1String("0") ? 0 : 1);
        QVERIFY(untouched(list.financial));
    }

    void costRules()
    {
        TestAccount account(freshUser());
        cost(1, "100", QStringLiteral("1403/05/01"), {},
             {{"date_time", QStringLiteral("1403/04/01 - 09:00:00")}}); // judged by date_time
        // With neither end given, the date_time decides, and the whole 70 counts because the 9th
        // is in the month.
        cost(2, "70", {}, {}, {{"date_time", QStringLiteral("1403/05/09 - 09:00:00")}});
        // Its default date_time is in the month, so only the zero price can keep it out of the
        // export checked below.
        cost(3, "0", {}, {});
        // Belongs to group 9, while the query selects group 0 alone. The other costs name no group
        // and are taken under 0.
        cost(4, "55", {}, {}, {{"cost_group_id", qint64(9)}});
        cost(5, "1000", QStringLiteral("1403/13/40"), QStringLiteral("1403/05/10")); // an unreadable start: year 0
        ReportQuery q = month();
        q.allCostGroups = false;
        q.selectedCostGroups = {0};
        // Cost 5 stretches over some 1400 years, about half a million days. The time limit guards
        // against a calculation that gets too slow on such a span.
        QElapsedTimer clock;
        clock.start();
        const FinancialTotals t = ReportRuns::calculate(Report::Financial, q).financial;
        QVERIFY(clock.elapsed() < 2000);
        // Taking off the 70 of cost 2 leaves the share of cost 5. Ten of its roughly 512,000 days
        // are in the month, so 1000 * 10 / 512,000 gives about 0.02: above zero, yet below the
        // bound of 0.03.
        const Decimal spread = t.costTotal - Decimal::fromInt(70);
        QVERIFY2(spread > Decimal() && spread < *Decimal::fromText(std::string_view("0.03")),
                 qPrintable(spread.toString()));

        const ReportOutput excel = run(q, FinancialHelper::costs, ReportMode::Excel);
        // The heading and two costs, 2 and 5. Cost 1 is out by its date, 3 by its price and 4 by
        // its group.
        QCOMPARE(excel.excel.size(), 3);
        QCOMPARE(excel.excel.at(0).cells.size(), 7);
        QCOMPARE(excel.excel.at(0).cells.at(0).text, QStringLiteral("عنوان هزینه")); // no id column
        QCOMPARE(excel.excel.at(0).cells.at(2).text, QStringLiteral("مبلغ هزینه ") + G::currency());
        QCOMPARE(excel.excel.at(1).texts().at(2), QStringLiteral("70"));
        QVERIFY(untouched(excel.financial));
    }

    // The texts of the deposit, withdrawal, cost and cheque rows, as labels joined to the stored
    // texts and the formatted amounts: fractions, large and negative amounts, Persian digits,
    // stored texts in Persian or led by a byte order mark, missing dates.
    void listTexts_data()
    {
        QTest::addColumn<bool>("persianDigits");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("stored"); // a name and a date text as stored
        QTest::newRow("fraction") << false << "40.5"
                                  << "1403/05/02 - 10:00:00";
        QTest::newRow("grouped, rounded") << false << "1234567.891"
                                          << "1403/05/02 - 10:00:00";
        QTest::newRow("negative, persian digits") << true << "-1500"
                                                  << "۱۴۰۳/۰۵/۰۲ - ۱۰:۰۰:۰۰";
        // The mark must survive being joined behind a label, both in the name and in the date
        // text, so the expected strings below contain it too.
        QTest::newRow("byte order mark") << false << "7" << QStringLiteral("\uFEFFمتن");
        QTest::newRow("empty") << true << "0.25"
                               << "";
    }
    void listTexts()
    {
        QFETCH(bool, persianDigits);
        QFETCH(QString, amount);
        QFETCH(QString, stored);
        TestAccount account(freshUser());
        // Set explicitly for both cases, so that a data row does not depend on the digits the
        // previous one chose.
        MyPreferences::setString(QStringLiteral("showFaNum"),
                                 persianDigits ? QStringLiteral("1") : QStringLiteral("0"));
        // An empty stored text also makes the name empty, which checks that each label then stands
        // alone with nothing after it.
        const QString name = stored.isEmpty() ? QString() : QStringLiteral("نام ") + stored;
        holder(41, 1, name);
        put(QStringLiteral("deposit"),
            {{"deposit_id", qint64(11)}, {"fund_acc_id", qint64(41)}, {"price", amount}, {"date_time", stored}});
        put(QStringLiteral("withdrawal"),
            {{"withdrawal_id", qint64(21)}, {"fund_acc_id", qint64(41)}, {"price", amount}, {"date_time", stored}});
        put(QStringLiteral("person"), {{"person_id", qint64(5)}, {"name", name}});
        // Inserted directly because cheque() fixes the date_time, and here that text is the thing
        // under test. Receiver 5 is the person planted just above, whose name the row must show.
        put(QStringLiteral("cheque"), {{"cheque_id", qint64(1)},
                                       {"payer_id", qint64(-1)},
                                       {"receiver_id", qint64(5)},
                                       {"amount", amount},
                                       {"date_time", stored}});
        const auto aCost = [&](qint64 id, const QString &from, const QString &to) {
            put(QStringLiteral("cost"), {{"cost_id", id},
                                         {"name", name},
                                         {"price", amount},
                                         {"from_date", from},
                                         {"to_date", to},
                                         {"date_time", stored}});
        };
        // Three shapes of a cost's dates: only a start, only an end, and neither. The rows are
        // expected in this same order further down.
        aCost(1, stored, {});
        aCost(2, {}, stored);
        aCost(3, {}, {});
        // Built after the digit setting is in place, so the expected amount is formatted under the
        // same setting as the report's.
        const QString shown = Formater::formater(amount.toDouble()) + u' ' + G::currency();

        ReportOutput out =
            run({}, FinancialHelper::allDepositToFundAcc, ReportMode::List, QStringLiteral("deposit_to_fund"));
        QCOMPARE(out.rows.size(), 1);
        QCOMPARE(out.rows.at(0).name, QStringLiteral("واریز به: ") + name);
        QCOMPARE(out.rows.at(0).descText(), QStringLiteral("مبلغ واریزی: ") + shown);
        QCOMPARE(out.rows.at(0).desc2Text(), QStringLiteral("زمان واریزی: ") + stored);
        out =
            run({}, FinancialHelper::allWithdrawalToFundAcc, ReportMode::List, QStringLiteral("withdrawal_from_fund"));
        QCOMPARE(out.rows.size(), 1);
        QCOMPARE(out.rows.at(0).name, QStringLiteral("برداشت از: ") + name);
        QCOMPARE(out.rows.at(0).descText(), QStringLiteral("مبلغ: ") + shown);
        QCOMPARE(out.rows.at(0).desc2Text(), QStringLiteral("زمان: ") + stored);
        out = run({}, FinancialHelper::chequeList, ReportMode::List, QStringLiteral("payed_cheque"));
        QCOMPARE(out.rows.size(), 1);
        QCOMPARE(out.rows.at(0).name, QStringLiteral("دریافت کننده: ") + name);
        QCOMPARE(out.rows.at(0).descText(), QStringLiteral("مبلغ چک: ") + shown);
        QCOMPARE(out.rows.at(0).desc2Text(), QStringLiteral("زمان: ") + stored);
        out = run({}, FinancialHelper::costs, ReportMode::List);
        QCOMPARE(out.rows.size(), 3);
        for (const ReportDetailStruct &r : std::as_const(out.rows)) {
            QCOMPARE(r.name, QStringLiteral("عنوان هزینه: ") + name);
            QCOMPARE(r.descText(), QStringLiteral("مبلغ : ") + shown);
        }
        // One given end is enough for the row to show a span, with the missing end left blank
        // after its label. Only when both are empty does the row fall back to the time of entry,
        // which is also what costs 1 and 2 do when the stored text is empty.
        const QString spread = stored.isEmpty()
                                   ? QStringLiteral("زمان ثبت: ")
                                   : QStringLiteral("از تاریخ: ") + stored + QStringLiteral("  تا تاریخ: ");
        QCOMPARE(out.rows.at(0).desc2Text(), spread);
        QCOMPARE(out.rows.at(1).desc2Text(),
                 stored.isEmpty() ? spread : QStringLiteral("از تاریخ: ") + QStringLiteral("  تا تاریخ: ") + stored);
        QCOMPARE(out.rows.at(2).desc2Text(), QStringLiteral("زمان ثبت: ") + stored);
        MyPreferences::setString(QStringLiteral("showFaNum"), QStringLiteral("0"));
    }

    // A deposit's, withdrawal's or cheque's stored amount with more digits than a double holds
    // shows whole in its list row and its export row; a short one as before.
    void longAmountRows_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        // A double keeps about 17 significant digits and would turn this into a 1 followed by 23
        // zeros. The exact digits show that the amount never went through one; the .0 at the end
        // is dropped.
        QTest::newRow("23 nines") << "99999999999999999999999.0"
                                  << "99,999,999,999,999,999,999,999";
        // Sixteen digits and two decimals: as a double this would round to 10,000,000,000,000,000.
        QTest::newRow("18 digits with decimals") << "9999999999999999.99"
                                                 << "9,999,999,999,999,999.99";
        QTest::newRow("1500") << "1500.0"
                              << "1,500";
    }
    void longAmountRows()
    {
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        TestAccount account(freshUser());
        holder(41, 1, QStringLiteral("صندوق"));
        const QString when = QStringLiteral("1403/05/02 - 10:00:00");
        put(QStringLiteral("deposit"),
            {{"deposit_id", qint64(11)}, {"fund_acc_id", qint64(41)}, {"price", amount}, {"date_time", when}});
        put(QStringLiteral("withdrawal"),
            {{"withdrawal_id", qint64(21)}, {"fund_acc_id", qint64(41)}, {"price", amount}, {"date_time", when}});
        // The temporary behind qPrintable lives until the call ends, and cheque() copies the text
        // into a QString before that. The amounts are plain ASCII, so the Latin-1 reading loses
        // nothing.
        cheque(1, -1, 5, qPrintable(amount));
        const QString money = shown + u' ' + G::currency();
        // The three routines share one signature, so a table can drive them all. The column counts
        // from 0 and is where the amount sits in that routine's export.
        const struct
        {
            void (*routine)(const ReportQuery &, ReportMode, ReportOutput &);
            QString key, label;
            int excelColumn;
        } lists[] = {
            {FinancialHelper::allDepositToFundAcc, QStringLiteral("deposit_to_fund"), QStringLiteral("مبلغ واریزی: "),
             2},
            {FinancialHelper::allWithdrawalToFundAcc, QStringLiteral("withdrawal_from_fund"), QStringLiteral("مبلغ: "),
             2},
            {FinancialHelper::chequeList, QStringLiteral("payed_cheque"), QStringLiteral("مبلغ چک: "), 3},
        };
        for (const auto &l : lists) {
            const ReportOutput out = run({}, l.routine, ReportMode::List, l.key);
            QCOMPARE(out.rows.size(), 1);
            QCOMPARE(out.rows.at(0).descText(), l.label + money);
            const ReportOutput sheet = run({}, l.routine, ReportMode::Excel, l.key);
            QCOMPARE(sheet.excel.size(), 2);
            // The export cell holds the bare number, while the list row puts a label before it and
            // the currency after it.
            QCOMPARE(sheet.excel.at(1).cells.at(l.excelColumn).text, shown);
        }
    }

    void invoiceCosts()
    {
        TestAccount account(freshUser());
        // Each line gets a date inside the default month and an insert time of 1500, so month()
        // keeps them all and only quantity and price can tell them apart.
        const auto line = [](qint64 id, const char *input, const char *price) {
            put(QStringLiteral("in_out"), {{"in_out_id", id},
                                           {"invoice_cost_id", qint64(3)},
                                           {"input", QString::fromLatin1(input)},
                                           {"output", "0"},
                                           {"price", QString::fromLatin1(price)},
                                           {"date_time", "1403/05/05 - 10:00:00"},
                                           {"insert_time_milli", qint64(1500)}});
        };
        line(1, "2", "25");
        line(2, "-1", "40");
        line(3, "0", "40");
        line(4, "3", "0");
        ReportOutput out;
        FinancialHelper::invoiceCost(ReportQuery{}, ReportMode::Totals, out);
        QCOMPARE(out.financial.invoiceCostCount, qint64(1));
        QCOMPARE(dec(out.financial.invoiceCostTotal), QStringLiteral("50"));
        const ReportOutput list = run(month(), FinancialHelper::invoiceCost, ReportMode::List);
        QCOMPARE(ids(list), (QList<qint64>{1, 2}));
        QVERIFY(untouched(list.financial));
        QCOMPARE(run({}, FinancialHelper::invoiceCost, ReportMode::Excel).excel.at(0).cells.size(), 10);
    }
};

QTEST_GUILESS_MAIN(tst_FinancialReports)
#include "tst_financial_reports.moc"
