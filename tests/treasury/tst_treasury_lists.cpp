#include "TestAccount.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/KeyValue.h"
#include "db/Settings.h"
#include "records/FundAcc.h"
#include "treasury/MState.h"

#include <QtTest>

using namespace testdb;
using Treasury::MState;

// The treasury tab's lists without widgets: loads and sorts, search and filters, the cheques
// due soon, the summary lines, the cheque summary and the export rows.
class TestTreasuryLists : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    qint64 rent = 0, power = 0, costA = 0, costB = 0, costC = 0;
    qint64 ch1 = 0, ch2 = 0, ch3 = 0, ch4 = 0, ch5 = 0;
    qint64 bankUp = 0, bankDown = 0;

    static qint64 person(const QString &name) { return DB::insert("person", {{"name", name}}, true); }
    static qint64 cost(const QString &name, const QString &price, qint64 group, const QString &date)
    {
        return DB::insert("cost", {{"name", name}, {"price", price}, {"cost_group_id", group}, {"date_time", date}},
                          true);
    }
    static qint64 cheque(qint64 payer, qint64 receiver, const QString &amount, int state, int dueIn,
                         qint64 transferTo = 0)
    {
        return DB::insert("cheque",
                          {{"payer_id", payer},
                           {"receiver_id", receiver},
                           {"amount", amount},
                           {"is_passed", state},
                           {"transfer_to_id", transferTo},
                           {"due_date", MyDate::dateAddDay(MyDate::currentDate(), dueIn)}},
                          true);
    }

    // Costs in two groups, one of another user; cheques of every state around today (one
    // stored 0, one endorsed, one between two persons); two bank accounts, one overdrawn and
    // one whose totals are stale.
    void fixture()
    {
        rent = DB::insert("cost_group", {{"name", "اجاره"}}, true);
        power = DB::insert("cost_group", {{"name", "برق"}}, true);
        costA = cost("اجاره مغازه", "250000", rent, "1405/09/01 - 10:00:00");
        costB = cost("Electricity Bill", "100000", power, "1405/09/10 - 09:00:00");
        costC = cost("قبض آبی", "50000", rent, "1405/08/01 - 08:00:00");
        DB::db().exec(QStringLiteral("UPDATE cost SET insert_by_user = 'someone_else' WHERE cost_id = %1").arg(costC));
        const qint64 ali = person("علی"), reza = person("رضا");
        ch1 = cheque(ali, -1, "250000", 0, 0);
        ch2 = cheque(ali, -1, "700", 2, -3, reza);
        ch3 = cheque(-1, reza, "0.2", 1, 5);
        ch4 = cheque(ali, reza, "1000", 3, 6);
        ch5 = cheque(-1, ali, "0.1", 1, 1);
        bankUp =
            DB::insert(FundAcc::TABLE,
                       {{"name", "تجارت"}, {"type", qint64(FundAcc::TYPE_BANK)}, {"account_number", "5566"}}, true);
        bankDown = DB::insert(FundAcc::TABLE, {{"name", "ملت"}, {"type", qint64(FundAcc::TYPE_BANK)}}, true);
        DB::insert("withdrawal", {{"fund_acc_id", bankDown}, {"price", "300000.0"}}, true);
        FundAcc::update(bankDown);
        // A deposit the cached totals do not know yet: the holder is only flagged.
        DB::insert("deposit", {{"fund_acc_id", bankUp}, {"price", "250000.0"}}, true);
        DB::db().exec(
            QStringLiteral("UPDATE fund_acc SET deposit = '0.0', must_update = 1 WHERE fund_acc_id = %1").arg(bankUp));
    }

    // A record's name, or a cheque's amount, in the shown order.
    static QStringList keys(const MState &s)
    {
        QStringList out;
        for (int i = 0; i < s.shownCount(); ++i) {
            const Treasury::FinancialRecord &r = s.shownAt(i);
            out << (s.tab() == Treasury::ChequeTab ? QString::number(r.amount) : r.name);
        }
        return out;
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("treasury_lists_%1").arg(++serial));
        fixture();
    }
    void cleanup()
    {
        for (const char *r : {"view_cost", "view_cheque", "view_fund", "view_acc"})
            Access::setValue(QString::fromUtf8(r), std::nullopt);
        Login::setLogAsMarketer(false);
        acc.reset();
    }

    void sorts_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("costs, none stored: newest first")
            << 0 << "" << QStringList{"Electricity Bill", "اجاره مغازه", "قبض آبی"};
        QTest::newRow("costs old_to_new")
            << 0 << "old_to_new" << QStringList{"قبض آبی", "اجاره مغازه", "Electricity Bill"};
        QTest::newRow("costs most_to_least")
            << 0 << "most_to_least" << QStringList{"اجاره مغازه", "Electricity Bill", "قبض آبی"};
        QTest::newRow("costs least_to_most")
            << 0 << "least_to_most" << QStringList{"قبض آبی", "Electricity Bill", "اجاره مغازه"};
        QTest::newRow("cheques, none stored: nearest due first")
            << 1 << "" << QStringList{"700", "250000", "0.1", "0.2", "1000"};
        QTest::newRow("cheques old_to_new: latest due first")
            << 1 << "old_to_new" << QStringList{"1000", "0.2", "0.1", "250000", "700"};
        QTest::newRow("cheques most_to_least")
            << 1 << "most_to_least" << QStringList{"250000", "1000", "700", "0.2", "0.1"};
        QTest::newRow("cheques least_to_most")
            << 1 << "least_to_most" << QStringList{"0.1", "0.2", "700", "1000", "250000"};
        QTest::newRow("banks, none stored: query order") << 3 << "" << QStringList{"ملت", "تجارت"};
        QTest::newRow("banks most_to_least") << 3 << "most_to_least" << QStringList{"تجارت", "ملت"};
        QTest::newRow("banks least_to_most") << 3 << "least_to_most" << QStringList{"ملت", "تجارت"};
        QTest::newRow("banks alphabetic") << 3 << "alphabetic" << QStringList{"تجارت", "ملت"};
    }
    void sorts()
    {
        QFETCH(int, tab);
        QFETCH(QString, sort);
        QFETCH(QStringList, expected);
        MState s;
        s.setTab(tab);
        QCOMPARE(s.storedSort(), QString()); // with nothing stored the dialog marks no entry
        if (!sort.isEmpty()) {
            s.setSort(sort);
            QCOMPARE(Settings::getString(MState::sortKey(tab)), sort);
        }
        QCOMPARE(keys(s), expected);
    }

    void recordsAreFilledFromTheRows()
    {
        MState s;
        s.setTab(Treasury::ChequeTab);
        const Treasury::FinancialRecord &stored0 = s.shownAt(1);
        QCOMPARE(stored0.id, ch1);
        QCOMPARE(stored0.cheque().IS_PASSED, qint64(1)); // a stored 0 reads as pending
        QCOMPARE(stored0.cheque().name, QStringLiteral("علی"));
        QCOMPARE(s.shownAt(0).transferName, QStringLiteral("رضا"));
        QVERIFY(s.rowSubtitle(s.shownAt(0)).contains(QStringLiteral("واگذار شده به: رضا")));
        QCOMPARE(s.summaryLine(), QString()); // never on the cheque tab

        // The flagged holder is recomputed before it is read; the overdrawn one shows its shortage.
        Settings::setString("fund_def", QString::number(bankUp));
        s.setTab(Treasury::AccTab);
        QCOMPARE(s.shownAt(1).amount, 250000.0);
        QCOMPARE(s.shownAt(1).info, QStringLiteral("250000.0 5566   "));
        QVERIFY(s.rowTitle(s.shownAt(1)).endsWith(QStringLiteral(" (حساب پیش فرض) ")));
        QVERIFY(!s.rowTitle(s.shownAt(0)).contains(QStringLiteral("پیش فرض")));
        QVERIFY(s.rowSubtitle(s.shownAt(0)).contains(QStringLiteral("کسری: ")));
        QVERIFY(s.rowSubtitle(s.shownAt(0)).contains(Formater::formaterBold(300000)));
        // 250000 - 300000: no summary line.
        QCOMPARE(s.summaryLine(), QString());
    }

    // A cost's search texts as its stored values give them: the price in the stored numbers'
    // own plain form, the date and the note; the search looks in their lower-cased join. A
    // record asked for before the first search carries the same as one asked for after it.
    void costTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("info");
        QTest::newRow("a whole price") << "Rent"
                                       << "250000"
                                       << "1405/09/01 - 10:00:00"
                                       << "";
        QTest::newRow("a half") << "قبض"
                                << "12300.5"
                                << "1405/09/02 - 10:00:00"
                                << "Paid IN CASH";
        QTest::newRow("a sum's long fraction") << "x"
                                               << "0.30000000000000004"
                                               << "1405/09/03"
                                               << "";
        QTest::newRow("tiny") << "x"
                              << "0.0000001"
                              << "1405/09/04 - 01:02:03"
                              << "";
        QTest::newRow("huge") << "x"
                              << "1e22"
                              << "1405/09/05 - 01:02:03"
                              << "";
        QTest::newRow("negative") << "ÜBER"
                                  << "-1500.25"
                                  << ""
                                  << "یادداشت";
        QTest::newRow("a leading U+FEFF is kept") << QStringLiteral("\uFEFFقبض") << "10"
                                                  << "1405/09/07" << QStringLiteral("\uFEFFیادداشت");
        QTest::newRow("no price") << "x"
                                  << ""
                                  << "1405/09/06 - 01:02:03"
                                  << "";
    }
    void costTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, date);
        QFETCH(QString, info);
        const qint64 id = DB::insert(
            "cost", {{"name", name}, {"price", price}, {"cost_group_id", power}, {"date_time", date}, {"info", info}},
            true);
        // Its record asked for after the first search, and before it.
        for (const bool searchedFirst : {true, false}) {
            MState s;
            if (searchedFirst)
                s.setSearchText(name.toUpper());
            const Treasury::FinancialRecord *found = nullptr;
            for (int i = 0; i < s.recordCount(); ++i)
                if (s.recordAt(i).id == id)
                    found = &s.recordAt(i);
            QVERIFY(found);
            const double amount = Test::tDouble(price);
            QCOMPARE(found->name, name);
            QCOMPARE(found->cost().name, name);
            QCOMPARE(found->amount, amount);
            QCOMPARE(found->cost().cost_group_id, power);
            QCOMPARE(found->cost().date_time, date);
            const QString expected = KeyValue::doubleText(amount) + QLatin1Char(' ') + date + QLatin1Char(' ') + info;
            QCOMPARE(found->info, expected);
            QCOMPARE(found->cost().info, expected);
            QCOMPARE(found->haystack, (name + QLatin1Char(' ') + expected).toLower());
            if (!searchedFirst)
                s.setSearchText(name.toUpper());
            QVERIFY(s.shownIds().contains(id));
        }
    }

    // Costs of one date keep the order they are read in (the newest entry first), whichever
    // way the dates run.
    void costsOfOneDate_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("newest first") << "" << QStringList{"Electricity Bill", "c", "b", "a", "اجاره مغازه", "قبض آبی"};
        QTest::newRow("oldest first") << "old_to_new"
                                      << QStringList{"قبض آبی", "اجاره مغازه", "c", "b", "a", "Electricity Bill"};
        QTest::newRow("by amount, ties as read")
            << "least_to_most" << QStringList{"c", "b", "a", "قبض آبی", "Electricity Bill", "اجاره مغازه"};
    }
    void costsOfOneDate()
    {
        QFETCH(QString, sort);
        QFETCH(QStringList, expected);
        for (const char *n : {"a", "b", "c"})
            cost(QString::fromUtf8(n), "10", rent, "1405/09/05 - 12:00:00");
        MState s;
        if (!sort.isEmpty())
            s.setSort(sort);
        QCOMPARE(keys(s), expected);
    }

    // Costs are ordered by their stored dates' digits whatever their form: Persian digits, other
    // separators, no date, a NULL, letters or more digits than a number holds are ordered as
    // MyDate::convertDateToLongDate reads their texts.
    void costDatesOfEveryForm_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::newRow("newest first") << "";
        QTest::newRow("oldest first") << "old_to_new";
    }
    void costDatesOfEveryForm()
    {
        QFETCH(QString, sort);
        const QStringList dates{"1405/09/05 - 12:00:00",
                                QStringLiteral("۱۴۰۵/۰۹/۰۶ - ۱۲:۰۰:۰۰"),
                                "",
                                "1405-09-07 08:00",
                                "14050908123456789012345",
                                "x1405/09/09",
                                "1405/09/04 - 23:59:59",
                                "- : /"};
        QList<QPair<qint64, QString>> expected; // the key and the name, in the order of the reading
        for (int i = int(dates.size()) - 1; i >= 0; --i)
            expected.append({MyDate::convertDateToLongDate(dates.at(i)), QStringLiteral("d%1").arg(i)});
        for (int i = 0; i < dates.size(); ++i)
            cost(QStringLiteral("d%1").arg(i), "10", rent, dates.at(i));
        const qint64 unset = DB::insert("cost", {{"name", "no date"}, {"price", "10"}}, true);
        DB::db().exec(QStringLiteral("UPDATE cost SET date_time = NULL WHERE cost_id = %1").arg(unset));
        expected.prepend({0, QStringLiteral("no date")});
        // The fixture's costs were read after these.
        expected << QPair<qint64, QString>{MyDate::convertDateToLongDate("1405/08/01 - 08:00:00"), "قبض آبی"}
                 << QPair<qint64, QString>{MyDate::convertDateToLongDate("1405/09/10 - 09:00:00"), "Electricity Bill"}
                 << QPair<qint64, QString>{MyDate::convertDateToLongDate("1405/09/01 - 10:00:00"), "اجاره مغازه"};
        const bool newestFirst = sort.isEmpty();
        std::stable_sort(expected.begin(), expected.end(), [newestFirst](const auto &a, const auto &b) {
            return newestFirst ? b.first < a.first : a.first < b.first;
        });
        QStringList names;
        for (const auto &e : expected)
            names << e.second;
        MState s;
        if (!sort.isEmpty())
            s.setSort(sort);
        QCOMPARE(keys(s), names);
        // The records built for the rows carry their dates as stored.
        for (int i = 0; i < s.shownCount(); ++i)
            if (s.shownAt(i).name.startsWith(u'd'))
                QCOMPARE(s.shownAt(i).cost().date_time, dates.at(s.shownAt(i).name.mid(1).toInt()));
    }

    // A cost whose cells are stored as blobs reads their bytes as their texts; a group stored as
    // text and NULL name and note read as the stored texts read.
    void costCellsOfOtherStoredTypes()
    {
        const qint64 id = DB::insert("cost", {{"name", "x"}, {"price", "1"}}, true);
        DB::db().exec(QStringLiteral("UPDATE cost SET name = NULL, info = NULL, price = CAST('12.5' AS BLOB), "
                                     "date_time = CAST('1405/12/31 - 23:59:59' AS BLOB), "
                                     "cost_group_id = '%1' WHERE cost_id = %2")
                          .arg(power)
                          .arg(id));
        MState s;
        s.setSelectedCostGroup({power});
        QVERIFY(s.shownIds().contains(id));
        const Treasury::FinancialRecord *found = nullptr;
        for (int i = 0; i < s.shownCount(); ++i)
            if (s.shownAt(i).id == id)
                found = &s.shownAt(i);
        QVERIFY(found);
        QCOMPARE(found->name, QString());
        QCOMPARE(found->amount, 12.5);
        QCOMPARE(found->cost().cost_group_id, power);
        QCOMPARE(found->cost().date_time, QStringLiteral("1405/12/31 - 23:59:59"));
        QCOMPARE(found->info, QStringLiteral("12.5 1405/12/31 - 23:59:59 "));
        // Newest first: its date's digits are the largest of the list.
        QCOMPARE(s.shownAt(0).id, id);
        s.setSearchText("12.5 1405/12/31");
        QCOMPARE(s.shownIds(), QList<qint64>{id});
    }

    // Names come by a list of ids for a few persons and by one pass over the table for many.
    void chequeNamesFewAndMany_data()
    {
        QTest::addColumn<int>("persons");
        QTest::newRow("few") << 3;
        QTest::newRow("many") << 700;
    }
    void chequeNamesFewAndMany()
    {
        QFETCH(int, persons);
        QHash<qint64, QString> expected;
        for (int i = 0; i < persons; ++i) {
            const QString name = QStringLiteral("شخص %1").arg(i);
            expected.insert(cheque(person(name), -1, QString::number(i + 1), 1, i % 30), name);
        }
        MState s;
        s.setTab(Treasury::ChequeTab);
        QCOMPARE(s.shownCount(), persons + 5);
        int checked = 0;
        for (int i = 0; i < s.shownCount(); ++i) {
            const Treasury::FinancialRecord &r = s.shownAt(i);
            if (!expected.contains(r.id))
                continue;
            QCOMPARE(r.payerName, expected.value(r.id));
            QCOMPARE(r.name, expected.value(r.id));
            ++checked;
        }
        QCOMPARE(checked, persons);
    }

    void rights()
    {
        Login::setLogAsMarketer(true);
        Access::setValue("view_cost", 1);
        MState s;
        QCOMPARE(keys(s), (QStringList{"Electricity Bill", "اجاره مغازه"}));
        QVERIFY(s.summaryLine().startsWith(QStringLiteral("مجموع هزینه‌ها: ")
                                           + Formater::formaterBold(350000)));

        Access::setValue("view_cheque", 0);
        s.setTab(Treasury::ChequeTab);
        QCOMPARE(s.currentRight(), 0);
        QCOMPARE(s.recordCount(), 0);
        QCOMPARE(s.dueSoonCount(), 0);
    }

    void search_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a cost's price") << 0 << "250000" << QStringList{"اجاره مغازه"};
        QTest::newRow("a bank account's balance") << 3 << "250000" << QStringList{"تجارت"};
        QTest::newRow("a cheque's amount") << 1 << "250000" << QStringList{"250000"};
        QTest::newRow("Latin letters, either case") << 0 << "eLECTRICITY" << QStringList{"Electricity Bill"};
        QTest::newRow("the Persian yeh") << 0 << "آبی" << QStringList{"قبض آبی"};
        QTest::newRow("the Arabic yeh is another letter") << 0 << "آبي" << QStringList{};
    }
    void search()
    {
        QFETCH(int, tab);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        MState s;
        s.setTab(tab);
        s.setSearchText(text);
        QCOMPARE(keys(s), expected);
    }

    // The search texts are made at the first search after a load: every load (a reload, a
    // sort, a tab switch) makes them anew from what it read, whether or not a search is typed.
    void searchTextsAreMadeForEachLoad()
    {
        MState s;
        QCOMPARE(keys(s), (QStringList{"Electricity Bill", "اجاره مغازه", "قبض آبی"}));
        s.setSearchText("electricity");
        QCOMPARE(keys(s), QStringList{"Electricity Bill"});
        s.setSearchText(QString());

        // Searched and then reloaded: the first search of the new load sees the new texts.
        DB::db().exec(QStringLiteral("UPDATE cost SET name = 'Water', info = 'Meter 7' WHERE cost_id = %1").arg(costB));
        s.getArray();
        s.setSearchText("electricity");
        QCOMPARE(keys(s), QStringList{});
        s.setSearchText("meter 7");
        QCOMPARE(keys(s), QStringList{"Water"});

        // A reload with a search typed searches the new load at once.
        DB::db().exec(QStringLiteral("UPDATE cost SET info = 'meter 8' WHERE cost_id = %1").arg(costB));
        s.getArray();
        QCOMPARE(keys(s), QStringList{});
        s.setSearchText(QString());

        // Costs searched, then the cheque tab: its first search finds cheques by their texts.
        s.setSearchText("250000");
        QCOMPARE(keys(s), QStringList{"اجاره مغازه"});
        s.setTab(Treasury::ChequeTab);
        s.setSearchText("250000");
        QCOMPARE(keys(s), QStringList{"250000"});
        s.setSort("most_to_least");
        QCOMPARE(keys(s), QStringList{"250000"});
        s.setSearchText("700.0");
        QCOMPARE(keys(s), QStringList{"700"});
        s.setTab(Treasury::CostTab);
        s.setSearchText("1405/09/01");
        QCOMPARE(keys(s), QStringList{"اجاره مغازه"});
    }

    void aWidenedSearchPutsReturningRecordsLast()
    {
        MState s;
        s.setSearchText("1405/09/01");
        QCOMPARE(keys(s), QStringList{"اجاره مغازه"});
        s.setSearchText("1405/09");
        QCOMPARE(keys(s), (QStringList{"اجاره مغازه", "Electricity Bill"}));
        s.setSearchText(QString());
        QCOMPARE(keys(s), (QStringList{"Electricity Bill", "اجاره مغازه", "قبض آبی"}));
    }

    void costGroupsAndTabSwitches()
    {
        MState s;
        s.setSelectedCostGroup({power});
        QCOMPARE(keys(s), QStringList{"Electricity Bill"});
        QVERIFY(s.summaryLine().contains(Formater::formaterBold(100000)));
        s.setSelectedCostGroup({power, rent});
        QCOMPARE(s.shownCount(), 3);
        s.removeCostGroup(rent);
        s.removeCostGroup(power); // the last chip brings every cost back
        QCOMPARE(s.shownCount(), 3);

        s.setSelectedCostGroup({rent});
        s.setSearchText("1405");
        s.setTab(Treasury::ChequeTab);
        s.applyChequeFilter(ChequeFilter{.groupIds = {ChequeFilter::RECEIVED}});
        s.setSearchText("700");
        s.setTab(Treasury::CostTab);
        QCOMPARE(s.searchText(), QString());
        QCOMPARE(s.selectedCostGroup(), QList<qint64>{rent});
        QCOMPARE(keys(s), (QStringList{"اجاره مغازه", "قبض آبی"}));
        s.setTab(Treasury::ChequeTab);
        QCOMPARE(keys(s), (QStringList{"700", "250000"}));
        // A search with an active filter keeps the filter.
        s.setSearchText("250");
        QCOMPARE(keys(s), QStringList{"250000"});
        // Applying a filter clears the search text; removing it by its chip does not.
        s.applyChequeFilter(ChequeFilter{.groupIds = {ChequeFilter::PAID}});
        QCOMPARE(s.searchText(), QString());
        QCOMPARE(keys(s), (QStringList{"0.1", "0.2"}));
        DB::db().exec(
            QStringLiteral("UPDATE cheque SET cheque_number = '9876' WHERE cheque_id IN (%1, %2)").arg(ch2).arg(ch3));
        s.setTab(Treasury::ChequeTab);
        s.setSearchText("9876");
        QCOMPARE(keys(s), QStringList{"0.2"});
        s.clearChequeFilter();
        QCOMPARE(s.searchText(), QStringLiteral("9876"));
        QVERIFY(!s.chequeFilter().hasActiveFilters());
        // The cheque the filter had hidden comes back after the one that stayed.
        QCOMPARE(keys(s), (QStringList{"0.2", "700"}));
    }

    // A standing cheque filter is asked of each load, not of the one it was applied on.
    void aStandingFilterFollowsEachLoad()
    {
        MState s;
        s.setTab(Treasury::ChequeTab);
        s.applyChequeFilter(ChequeFilter{.groupIds = {ChequeFilter::PENDING}});
        QCOMPARE(keys(s), (QStringList{"250000", "0.1", "0.2"}));
        s.setSearchText("0");
        QCOMPARE(keys(s), (QStringList{"250000", "0.1", "0.2"}));
        // Two pending cheques pass, with the search still typed.
        DB::db().exec(QStringLiteral("UPDATE cheque SET is_passed = %1 WHERE cheque_id IN (%2, %3)")
                          .arg(Cheque::PASSED)
                          .arg(ch1)
                          .arg(ch3));
        s.getArray();
        QCOMPARE(keys(s), QStringList{"0.1"});
        s.setSearchText(QString());
        QCOMPARE(keys(s), QStringList{"0.1"});
        s.clearChequeFilter();
        QCOMPARE(s.shownCount(), 5);
        s.applyChequeFilter(ChequeFilter{.groupIds = {ChequeFilter::PASSED}});
        QCOMPARE(keys(s), (QStringList{"700", "250000", "0.2"}));
    }

    void dueSoon_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("N = 0: today only") << 0 << 1 << QStringList{"250000"};
        QTest::newRow("N = 5: today to today + 5") << 5 << 3 << QStringList{"250000", "0.1", "0.2"};
    }
    void dueSoon()
    {
        QFETCH(int, days);
        QFETCH(int, count);
        QFETCH(QStringList, shown);
        Settings::setString("cheque_due_alert_days", QString::number(days));
        MState s;
        s.setTab(Treasury::ChequeTab);
        s.setSearchText("1000");
        QCOMPARE(s.dueSoonCount(), count); // on the whole list, whatever is shown
        QVERIFY(MState::dueSoonTooltip().contains(days ? QString::number(days) : QStringLiteral("امروز")));
        s.applyDueSoonChequeFilter();
        QCOMPARE(s.searchText(), QString());
        QCOMPARE(keys(s), shown);
        QCOMPARE(s.chequeSummary().received[4].count + s.chequeSummary().paid[3].count, count);
        QCOMPARE(s.exportFilteredCheques().rows.size(), count + 1);

        // The main screen's flag starts on the cheque tab with the same filter.
        MState flagged(true);
        QCOMPARE(flagged.tab(), int(Treasury::ChequeTab));
        QCOMPARE(keys(flagged), shown);
        flagged.clearChequeFilter();
        QCOMPARE(flagged.shownCount(), 5);
    }

    void chequeSummary()
    {
        MState s;
        s.setTab(Treasury::ChequeTab);
        const Treasury::ChequeSummary sum = s.chequeSummary();
        // Received: pending ch1, passed and endorsed ch2 (in its state and among the endorsed).
        QCOMPARE(sum.received[0].amount, 250000.0);
        QCOMPARE(sum.received[1].amount, 700.0);
        QCOMPARE(sum.received[2].count, 0);
        QCOMPARE(sum.received[3].amount, 700.0);
        QCOMPARE(sum.received[4].count, 2);
        QCOMPARE(sum.received[4].amount, 250700.0);
        // Paid: the two pending ones sum exactly; the cheque between two persons counts as paid.
        QCOMPARE(sum.paid[0].count, 2);
        QCOMPARE(sum.paid[0].amount, 0.3);
        QCOMPARE(sum.paid[2].amount, 1000.0);
        QCOMPARE(sum.paid[3].count, 3);
        const QList<MState::SummaryRow> received = s.chequeSummaryRows(sum, true);
        QCOMPARE(received.size(), 5);
        QVERIFY(received.at(0).label.startsWith(QStringLiteral("در انتظار : ")));
        QVERIFY(received.at(3).label.startsWith(QStringLiteral("واگذار شده: ")));
        QCOMPARE(s.chequeSummaryRows(sum, false).size(), 4);
    }

    void chequeExport()
    {
        MState s;
        s.setTab(Treasury::ChequeTab);
        const Treasury::ChequeExport e = s.exportFilteredCheques();
        QCOMPARE(e.rows.size(), 6);
        QCOMPARE(e.rows.at(0).cells.size(), 12);
        QCOMPARE(e.rows.at(0).texts().first(), QStringLiteral("شناسه"));
        QVERIFY(e.fileName.startsWith(QStringLiteral("گزارش_چک_")));
        const auto rowOf = [&e](qint64 id) {
            for (const ExcelRow &r : e.rows)
                if (r.imageId == id)
                    return r;
            return ExcelRow{};
        };
        const ExcelRow between = rowOf(ch4);
        QCOMPARE(between.imageTable, QStringLiteral("cheque"));
        QCOMPARE(between.texts().at(0), QString::number(ch4));
        QCOMPARE(between.texts().at(1), QStringLiteral("پرداختی"));
        QCOMPARE(between.texts().at(5), QStringLiteral("پاس نشده"));
        const ExcelRow endorsed = rowOf(ch2);
        QCOMPARE(endorsed.texts().at(1), QStringLiteral("دریافتی"));
        QCOMPARE(endorsed.texts().at(10), QStringLiteral("رضا"));
        QCOMPARE(rowOf(ch1).texts().at(10), QString());
        QCOMPARE(e.summary.size(), 4);
        QCOMPARE(e.summary.at(0).second, Formater::formater_int(5));
        QVERIFY(e.summary.at(2).second.startsWith(QStringLiteral("2 مورد | ") + Formater::formater(250700)));
        QVERIFY(e.summary.at(3).second.startsWith(QStringLiteral("3 مورد | ")));

        s.setSearchText("no such cheque");
        QVERIFY(s.exportFilteredCheques().rows.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTreasuryLists)
#include "tst_treasury_lists.moc"
