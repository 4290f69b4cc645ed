/*
 * Checks how single persons are looked up by id, name and phone, and how their documents and view
 * counts are read. The ids carry rules the tests rely on: -1 is the shop itself, 0 is nobody, and
 * a removed person keeps its row, so lookups by id still answer while lists and existence checks
 * leave it out. Tests that need stored data open a TestAccount under a fresh user name; the
 * parsing of group texts needs none. Opening a person's screen is observed through a ScreenHooks
 * entry, which cleanup clears.
 */
#include "PersonDocs.h"

#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "person/Person.h"
#include "records/Buy_Sell.h"
#include "records/Pay_Recive.h"

#include <QtTest>

using namespace testdb;
using namespace persontest;

class TestPersonLookup : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("lookup_%1").arg(++serial); }

private slots:
    // QtTest calls this after each test function and data row. The hook set in
    // viewsAreCountedAndOpened refers to a local list, so it must not outlive that test.
    void cleanup() { ScreenHooks::reset(); }

    void nameOfTheShop_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no store name") << ""
                                       << "خودم";
        // A single character already counts as a store name; the fallback word is for the empty
        // text.
        QTest::newRow("one character") << "x"
                                       << "x";
        QTest::newRow("store name") << "فروشگاه نور"
                                    << "فروشگاه نور";
    }
    void nameOfTheShop()
    {
        QFETCH(QString, store);
        QFETCH(QString, expected);
        TestAccount acc(nextUser());
        Login::setStoreName(store);
        // The shop has no person row here, yet it has a name and exists, whereas 0 gives an empty
        // name and does not exist.
        QCOMPARE(Person::getName(-1), expected);
        QCOMPARE(Person::getName(0), QString());
        QVERIFY(Person::isExist(-1));
        QVERIFY(!Person::isExist(0));
        Login::setStoreName({});
    }

    void removedPersonsAreReadableButNotListed()
    {
        TestAccount acc(nextUser());
        const qint64 kept = person("مریم", {{"phone", "0912"}, {"sell", "12.5"}, {"person_group", "31#7#"}});
        const qint64 gone = person("حسن", {{"phone", "0935"}, {"address", "تهران"}, {"postal_code", "123"}});
        acc.resetSyncStarts();
        Person::remove(gone);
        QCOMPARE(acc.syncStarts(), 1);
        // Removing also records who did it, as an ordinary change to the row would.
        QCOMPARE(Tables::getStringValue("person", "update_by_user", gone), acc.user);

        // Old documents still point to a removed person, so its name, phone and address have to
        // stay readable by id.
        QCOMPARE(Person::getName(gone), QStringLiteral("حسن"));
        QCOMPARE(Person::getDefPhone(gone), QStringLiteral("0935"));
        QCOMPARE(Person::getAddress(gone), QStringLiteral("تهران"));
        QCOMPARE(Person::getPostalCode(gone), QStringLiteral("123"));
        QCOMPARE(Person::getInstance(gone).person_id, gone);
        QVERIFY(!Person::isExist(gone));
        QVERIFY(Person::isExist(kept));
        QCOMPARE(Person::persons(), QStringList{"مریم"});
        // A removed person no longer blocks its name or phone for a new one.
        QVERIFY(!Person::isPersonExistByName("حسن", 0));
        QVERIFY(!Person::isPersonExistByPhone("0935", 0));

        const Person_i p = Person::getInstance(kept);
        QCOMPARE(p.name, QStringLiteral("مریم"));
        QCOMPARE(p.sell, 12.5);
        QCOMPARE(p.phone, QStringLiteral("0912"));
        QVERIFY(p.update_time_milli > 0);
        // An unknown id gives an empty record with person_id 0 rather than an error, so callers
        // can test that field.
        const Person_i none = Person::getInstance(99999);
        QCOMPARE(none.person_id, qint64(0));
        QVERIFY(none.name.isEmpty());
        QCOMPARE(Person::getName(99999), QString());
    }

    void existByNameLeavesOutTheGivenId()
    {
        TestAccount acc(nextUser());
        const qint64 self = person("Sara", {{"phone", "0912 111"}});
        // The given id is left out so that a person being edited does not clash with itself; 0
        // leaves nobody out.
        QVERIFY(!Person::isPersonExistByName("Sara", self));
        QVERIFY(Person::isPersonExistByName("Sara", 0));
        // The match is exact: a trailing space or a different case makes another name.
        QVERIFY(!Person::isPersonExistByName("Sara ", 0));
        QVERIFY(!Person::isPersonExistByName("sara", 0));
        QVERIFY(!Person::isPersonExistByPhone("0912 111", self));
        QVERIFY(Person::isPersonExistByPhone("0912 111", 0));
        person("Sara");
        // Now a second person has the name, so leaving out the first no longer hides the clash.
        QVERIFY(Person::isPersonExistByName("Sara", self));
    }

    void groupTextsInBothForms()
    {
        // Ids come back in the order of the text, with or without a leading #, so the two forms
        // have to be sorted before they can be compared.
        QCOMPARE(Person::groupIdsOf("#7#31#"), (QList<qint64>{7, 31}));
        QCOMPARE(Person::groupIdsOf("31#7#"), (QList<qint64>{31, 7}));
        QList<qint64> a = Person::groupIdsOf("#7#31#"), b = Person::groupIdsOf("31#7#");
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        QCOMPARE(a, b);
        QCOMPARE(Person::groupIdsOf(""), QList<qint64>{});
        // Zero, negative numbers and non-numbers are dropped, and the last id needs no closing #.
        QCOMPARE(Person::groupIdsOf("0#-3#x#5"), QList<qint64>{5});
    }

    void documentArraysOfTheYear()
    {
        TestAccount acc(nextUser());
        const qint64 p = person();
        const qint64 sale = invoice(p, -1, "1", {{"date_time", "1403/05/06 10:11:12"}});
        const qint64 other = invoice(77, -1, "1");
        // This removed invoice and the next one, of year 4, must not appear in either result
        // below.
        invoice(p, -1, "1", {{"remove", qint64(1)}});
        invoice(p, -1, "1", {{"year", qint64(4)}});
        const qint64 pay = payment(-1, p, "1", {{"date_time", "1403/05/07"}});
        payment(88, -1, "1");

        const QList<Buy_Sell_i> mine = Person::get_buy_sell_array(p);
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine[0].buy_sell_id, sale);
        QCOMPARE(mine[0].buyer_id, p);
        QCOMPARE(mine[0].seller_id, qint64(-1));
        // The digits of date and time are joined into one number: 1403/05/06 10:11:12 becomes
        // 14030506101112.
        QCOMPARE(mine[0].longDate, qint64(14030506101112));

        // Without a person the documents of everybody are returned, but buy_sell_id stays 0, so an
        // invoice cannot be traced back from this form.
        const QList<Buy_Sell_i> all = Person::get_buy_sell_array();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].buy_sell_id, qint64(0));
        QCOMPARE(all[1].buy_sell_id, qint64(0));
        QCOMPARE(all[1].buyer_id, qint64(77));
        QCOMPARE(all[1].longDate, qint64(0));
        Q_UNUSED(other);

        const QList<Pay_Recive_i> pays = Person::get_pay_recive_array(p);
        QCOMPARE(pays.size(), 1);
        QCOMPARE(pays[0].pay_recive_id, pay);
        QCOMPARE(pays[0].receiver_id, p);
        // A date without a time gives eight digits, so it is far smaller than any value that
        // includes one.
        QCOMPARE(pays[0].longDate, qint64(14030507));
        QCOMPARE(Person::get_pay_recive_array().size(), 2);
    }

    void viewsAreCountedAndOpened()
    {
        TestAccount acc(nextUser());
        // The fixed time of 5 makes it visible whether counting a view touches the change time.
        const qint64 p = person("p", {{"update_time_milli", "5"}});
        acc.resetSyncStarts();
        Person::plusView(p);
        Person::plusView(p);
        QCOMPARE(Tables::getIntValue("person", "view", p), qint64(2));
        // A view is no change to the person: the time stays at 5 and no sync starts, though the
        // counter went up to 2.
        QCOMPARE(Tables::getStringValue("person", "update_time_milli", p), QStringLiteral("5"));
        QCOMPARE(acc.syncStarts(), 0);

        QList<qint64> opened;
        ScreenHooks::set("ActivityViewPerson", [&](const ScreenHooks::Args &args, std::function<void()>) {
            opened << args.value("person_id").toLongLong();
        });
        // Neither nobody nor the shop has a person screen, so these two calls must not reach the
        // hook.
        Person::view(0);
        Person::view(-1);
        Person::view(p);
        QCOMPARE(opened, QList<qint64>{p});
    }
};

QTEST_GUILESS_MAIN(TestPersonLookup)
#include "tst_person_lookup.moc"
