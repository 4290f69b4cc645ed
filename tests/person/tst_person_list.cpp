/*
 * Checks the person list against a test database: persons and documents are inserted,
 * PersonList::load reads them back in the order of a sort number with balances and notes, and
 * filter narrows the loaded rows by text, group, birthday or pin. Tests that need stored data
 * first open a TestAccount under a fresh user name, so one test does not see the persons of
 * another. The employee test switches the login role, which outlives a single call, and has to
 * switch it back. Further tests cover the exact total, the cap on pins and a deletion that fails
 * halfway.
 */
#include "PersonDocs.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "db/SyncBatch.h"
#include "person/Person.h"
#include "person/PersonList.h"

#include <QtTest>

using namespace testdb;
using namespace persontest;

class TestPersonList : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counted up by nextUser, so every data row of a test also gets an account of its own: list_1,
    // list_2 and so on.
    int serial = 0;
    QString nextUser() { return QStringLiteral("list_%1").arg(++serial); }

    static QStringList names(const QList<Person_i> &list)
    {
        QStringList out;
        for (const Person_i &p : list)
            out << p.name;
        return out;
    }
    // Ten characters are the date alone, as in 1402/05/01; anything behind it is cut off.
    static QString inDays(int d) { return MyDate::dateAddDay(MyDate::currentDate(), d).left(10); }

private slots:
    void ordersAndNotes_data()
    {
        // An invalid QVariant marks the row in which setLastSort is not called at all, which
        // differs from storing a number the list does not know, such as 99.
        QTest::addColumn<QVariant>("stored"); // none: nothing stored
        QTest::addColumn<QStringList>("order");
        QTest::newRow("none is newest first") << QVariant() << QStringList{"د", "ج", "ب", "الف"};
        QTest::newRow("99 reads as 8") << QVariant(99) << QStringList{"د", "ج", "ب", "الف"};
        QTest::newRow("7 oldest first") << QVariant(7) << QStringList{"الف", "ب", "ج", "د"};
        QTest::newRow("1 by name") << QVariant(1) << QStringList{"الف", "ب", "ج", "د"};
        // The last sale of ج is 1402/05/01 and that of الف is 1402/01/01, so the later one leads.
        // ب has a payment but no sale and counts as none, like د.
        QTest::newRow("3 last sale, none last") << QVariant(3) << QStringList{"ج", "الف", "ب", "د"};
        // Debt is a positive balance: 300 for الف, 100 for ج, 0 for د, and below zero for ب, who
        // paid 50 without buying. Sort 9 is the same scale read from the other end.
        QTest::newRow("6 largest debt") << QVariant(6) << QStringList{"الف", "ج", "د", "ب"};
        QTest::newRow("9 largest credit") << QVariant(9) << QStringList{"ب", "د", "ج", "الف"};
        QTest::newRow("11 nearest birthday, none last") << QVariant(11) << QStringList{"ب", "ج", "د", "الف"};
    }
    void ordersAndNotes()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, order);
        TestAccount acc(nextUser());
        const qint64 a = person("الف");
        const qint64 b = person("ب", {{"birthday", MyDate::currentDate().left(10)}});
        const qint64 c = person("ج", {{"birthday", inDays(5)}});
        // A birthday that cannot be read as a date must sort behind the real ones, not break the
        // load.
        const qint64 d = person("د", {{"birthday", "x/y"}});
        Q_UNUSED(d);
        // The first id is the buyer and -1 is the shop, so this invoice puts الف in debt.
        invoice(a, -1, "300", {{"date_time", "1402/01/01 - 10:00:00"}});
        invoice(c, -1, "100", {{"date_time", "1402/05/01 - 10:00:00"}});
        payment(b, -1, "50");
        Person::update(a);
        Person::update(b);
        Person::update(c);
        if (stored.isValid())
            PersonList::setLastSort(stored.toInt());
        // Both a missing value and 99 must come back as 8, while a known number such as 7 comes
        // back unchanged.
        QCOMPARE(PersonList::getLastSort(), stored.isValid() && stored.toInt() != 99 ? stored.toInt() : 8);
        PersonList::Loaded loaded = PersonList::load(PersonList::getLastSort());
        if (PersonList::getLastSort() == 6 || PersonList::getLastSort() == 9) {
            // d and c have 0 and 100 … equal keys have no defined order: compare the balances only.
            QList<double> balances;
            for (const Person_i &p : loaded.all)
                balances << p.balance;
            QList<double> sorted = balances;
            std::sort(sorted.begin(), sorted.end(),
                      [&](double x, double y) { return PersonList::getLastSort() == 6 ? x > y : x < y; });
            QCOMPARE(balances, sorted);
            // The head can be named because its balance is unique: الف with 300 for sort 6, ب
            // below zero for sort 9.
            QCOMPARE(loaded.all.first().name, order.first());
            return;
        }
        // Persons with equal keys keep no defined order: only the decided head is compared.
        const int decided = (PersonList::getLastSort() == 3 || PersonList::getLastSort() == 11) ? 2 : 4;
        QCOMPARE(names(loaded.all).mid(0, decided), order.mid(0, decided));
        // The name must be one of the loaded persons, because the found iterator is dereferenced
        // directly.
        const auto of = [&](const QString &n) {
            return *std::find_if(loaded.all.cbegin(), loaded.all.cend(),
                                 [&](const Person_i &p) { return p.name == n; });
        };
        if (PersonList::getLastSort() == 3) {
            QCOMPARE(of("ج").noteText, QStringLiteral("آخرین فروش: 1402/05/01 - 10:00:00"));
            QVERIFY(of("د").noteText.isEmpty());
        }
        if (PersonList::getLastSort() == 11) {
            QVERIFY(of("ب").noteText.contains(QStringLiteral(" (امروز) ")));
            QVERIFY(of("ب").noteText.startsWith(QStringLiteral("تولد: ")));
            QCOMPARE(of("ج").noteText, QStringLiteral("تولد: ") + inDays(5) + QStringLiteral(" (5 روز دیگه)"));
            // A person without a birthday gets the key 370, a number larger than the days of any
            // year.
            QCOMPARE(of("الف").sortKey, qint64(370));
        }
    }

    void employeeSeesAndCountsOnlyOwnPersons()
    {
        TestAccount acc(nextUser());
        DB::insert("person", {{"name", "من"}, {"birthday", MyDate::currentDate().left(10)}}, true);
        // This row names its creator itself, so it belongs to boss; the row above leaves the
        // creator out and must end up as the current user's own.
        DB::insert("person", {{"name", "او"}, {"birthday", MyDate::currentDate().left(10)}, {"insert_by_user", "boss"}},
                   false);
        // Before the switch to an employee both birthdays of today count. Afterwards the alert
        // count has to shrink together with the list, or it would reveal persons the employee
        // cannot see.
        QCOMPARE(PersonList::load(8).birthdayAlertCount, 2);
        Login::setLogAsMarketer(true);
        Access::setValue("view_person", 1);
        const PersonList::Loaded own = PersonList::load(8);
        QCOMPARE(names(own.all), QStringList{"من"});
        QCOMPARE(own.birthdayAlertCount, 1);
        // Access value and role are put back so that the following tests run as the owner again.
        Access::setValue("view_person", std::nullopt);
        Login::setLogAsMarketer(false);
    }

    void searchGroupsBirthdaysAndPins()
    {
        TestAccount acc(nextUser());
        const qint64 a = person("سارا", {{"person_group", "7#"}});
        const qint64 b = person("سامان", {{"person_group", "8#"}, {"birthday", inDays(1)}});
        const qint64 c = person("کاوه", {{"person_group", "7#8#"}});
        PersonList::Loaded loaded = PersonList::load(8);
        // Spaces alone are a search that finds nobody. An empty text is no search: the pin case
        // below passes one and gets all three persons.
        QCOMPARE(names(PersonList::filter(loaded.all, QStringLiteral("   "), false, {}, {})), QStringList{});
        QCOMPARE(PersonList::filter(loaded.all, QStringLiteral("سا"), false, {}, {}).size(), 2);
        // کاوه is in groups 7 and 8 and matches through one of them; the newest-first order of the
        // load is kept.
        QCOMPARE(names(PersonList::filter(loaded.all, {}, false, {7}, {})), (QStringList{"کاوه", "سارا"}));
        // The pinned person moves to the front although it is the oldest; the rest stay newest
        // first.
        QCOMPARE(names(PersonList::filter(loaded.all, {}, false, {}, {a})), (QStringList{"سارا", "کاوه", "سامان"}));
        // Birthday mode: no group filter, no pins.
        QCOMPARE(names(PersonList::filter(loaded.all, {}, true, {7}, {c})), QStringList{"سامان"});
        Q_UNUSED(b);
        QCOMPARE(PersonList::total(loaded.all), 0.0);
    }

    // Keystroke by keystroke, the search that keeps the previous hits shows the same persons,
    // scores and order as the plain search: while the text grows, shrinks, is blanked, changes
    // word, and after the list changed under it.
    void keptHitsMatchThePlainSearch_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("growing") << QStringList{"س", "سا", "سام", "سامان"};
        // Hits kept for a longer text can be too few for a shorter one, so the kept search has to
        // widen again here.
        QTest::newRow("backspace") << QStringList{"سار", "سا", "س"};
        QTest::newRow("blank between") << QStringList{"سا", "", "کا", "  "};
        QTest::newRow("second word") << QStringList{"سا", "سا ", "سا ت", "سا تهر"};
        QTest::newRow("phone and address") << QStringList{"0912", "09123", "تهران"};
    }
    void keptHitsMatchThePlainSearch()
    {
        QFETCH(QStringList, keys);
        TestAccount acc(nextUser());
        person("سارا", {{"address", "تهران"}, {"phone", "09123456789"}});
        person("سامان", {{"info", "سامانه"}});
        person("کاوه سا", {{"phone", "09121111111"}});
        person("ساسان", {{"address", "شیراز"}});
        PersonList::Loaded loaded = PersonList::load(8);
        SearchEngin::Index index;
        const auto same = [&](const QString &key) {
            // The plain search works on its own copy, so the two searches share no list.
            QList<Person_i> plainAll = loaded.all;
            const QList<Person_i> plain = PersonList::filter(plainAll, key, false, {}, {});
            const QList<Person_i> kept = PersonList::filter(loaded.all, key, false, {}, {}, &index);
            // Names are compared first: a mismatch leaves the lambda here, so the loop below does
            // not index a shorter list. The lambda's return does not stop the key loop, but QtTest
            // still records the failure.
            QCOMPARE(names(kept), names(plain));
            for (int i = 0; i < plain.size(); ++i)
                QCOMPARE(kept.at(i).score, plain.at(i).score);
        };
        for (const QString &key : keys)
            same(key);
        // The list changes (a new person, a new load): the caller clears the index.
        person("سامی", {});
        loaded = PersonList::load(8);
        index = SearchEngin::Index();
        for (const QString &key : keys)
            same(key);
    }

    // Adding these doubles one after another gives about 5.55e-17, not 0. QCOMPARE's tolerance is
    // relative, so against 0.0 it accepts nothing but a true zero.
    void totalIsExact()
    {
        QList<Person_i> list(3);
        list[0].balance = 0.1;
        list[1].balance = 0.2;
        list[2].balance = -0.3;
        QCOMPARE(PersonList::total(list), 0.0);
    }

    void pinsKeepTenLiveDistinctIds()
    {
        TestAccount acc(nextUser());
        QList<qint64> ids;
        for (int i = 0; i < 12; ++i)
            ids << person(QStringLiteral("p%1").arg(i));
        // With the twelve ids added below, the stored list has fifteen entries: one that is no
        // number, and the first id three times.
        QStringList stored{"abc", QString::number(ids[0]), QString::number(ids[0])};
        for (qint64 id : ids)
            stored << QString::number(id);
        MyPreferences::getPrefrences().setStringList(PersonList::pinnedItemsPreferenceKey(), stored);
        QList<qint64> pins = PersonList::readPinnedPersonIds();
        QCOMPARE(pins.size(), 10);
        QCOMPARE(pins, ids.mid(0, 10));
        Person::remove(ids[1]);
        pins = PersonList::readPinnedPersonIds();
        QVERIFY(!pins.contains(ids[1]));
        QCOMPARE(pins.size(), 10);
        // Removed persons are dropped before the cut to ten, so the eleventh id moves up. It also
        // shows that the first read did not shorten the stored list.
        QCOMPARE(pins.last(), ids[10]);
    }

    void chequeTermOnlyForTheCurrentYear()
    {
        TestAccount acc(nextUser(), TestAccount::Create::Schema, 5);
        const qint64 a = person("چک‌دار");
        // Inserted directly to set year 4, while the account was opened with 5; this cheque must
        // leave the balance at 0.
        DB::insert("cheque", {{"payer_id", a}, {"receiver_id", qint64(-1)}, {"amount", "80"}, {"year", qint64(4)}},
                   false);
        QCOMPARE(PersonList::load(8).all.first().balance, 0.0);
        cheque(a, -1, "80");
        QCOMPARE(PersonList::load(8).all.first().balance, -80.0);
    }

    void deletionStopsAtAFailureWithOneRun()
    {
        TestAccount acc(nextUser());
        const qint64 a = person("یک"), b = person("دو"), c = person("سه");
        payment(b, -1, "10");
        // Makes the database refuse to mark a payment as removed, so the deletion fails at ب, the
        // one person with a payment.
        DB::db().exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE OF remove ON pay_recive BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        acc.resetSyncStarts();
        bool failed = false;
        try {
            PersonList::deletePersons({a, b, c}, true, true);
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        // Persons finished before the failure stay removed, the failing one keeps both its row and
        // its payment, and those after it are not reached.
        QCOMPARE(Tables::getIntValue("person", "remove", a), qint64(1));
        QCOMPARE(Tables::getIntValue("person", "remove", b), qint64(0));
        QCOMPARE(count("pay_recive", "remove = 0"), qint64(1));
        QCOMPARE(Tables::getIntValue("person", "remove", c), qint64(0));
        // Even the failed run starts one sync, since the removal of the first person still has to
        // be sent.
        QCOMPARE(acc.syncStarts(), 1);
        DB::db().exec(QStringLiteral("DROP TRIGGER refuse"));
        acc.resetSyncStarts();
        // Returns the number of persons deleted, and two persons still cost one sync start.
        QCOMPARE(PersonList::deletePersons({b, c}, false, true), 2);
        QCOMPARE(acc.syncStarts(), 1);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPersonList)
#include "tst_person_list.moc"
