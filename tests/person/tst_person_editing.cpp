/*
 * Covers the routines behind the person editor: turning typed text into stored text, saving a
 * person with an opening payment and a picture, saving groups, and listing persons and groups for
 * a chooser. The helpers that only handle text are called directly; tests that store something
 * first open a TestAccount under a new user name, write through the editing calls and read the
 * rows back. Balances are compared with Person::getDebitOnly, so the list, the cached sums and the
 * single-person query have to agree. In documents the id -1 stands for the shop.
 */
#include "PersonDocs.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/G.h"
#include "core/Login.h"
#include "lists/SelectKinds.h"
#include "person/Person.h"
#include "person/PersonEditing.h"
#include "person/PersonGroup.h"
#include "person/PersonSelectKinds.h"
#include "records/Cheque.h"

#include <QFile>
#include <QtTest>

using namespace testdb;

// env is shared by the whole run, while accounts are locals of the tests that need one and end
// with them.
class TestPersonEditing : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // Several tests count whole tables, so an account must start without another test's rows. The
    // counter rises before use, giving editing_1, editing_2 and so on, and a data-driven test
    // draws a new name for each data row.
    QString nextUser() { return QStringLiteral("editing_%1").arg(++serial); }

    // Fills in just the name and the opening balance; groups and location keep the defaults of
    // Form, and tests that need them set them on the result.
    static PersonEditing::Form form(const QString &name, const QString &opening = {}, bool creditor = false)
    {
        PersonEditing::Form f;
        f.name = name;
        f.opening = opening;
        f.isCreditor = creditor;
        return f;
    }

private slots:
    // Each id is followed by #, the last one included, and the order is reversed: 7 picked before
    // 31 gives 31#7#. An empty list gives empty text, not a lone separator.
    void groupTextPutsTheLastPickedFirst()
    {
        QCOMPARE(PersonEditing::groupText({7, 31}), QStringLiteral("31#7#"));
        QCOMPARE(PersonEditing::groupText({}), QString());
    }

    void removedGroupsAreDroppedWhenTheEditorOpens()
    {
        TestAccount acc(nextUser());
        const qint64 live = DB::insert("person_group", {{"name", "الف"}, {"type", "3"}}, true);
        const qint64 gone = DB::insert("person_group", {{"name", "ب"}, {"type", "3"}}, true);
        PersonGroup::remove(gone);
        // With live = 10 and gone = 11 the text is 10#11#10#99999#x#0#. It holds a repeated id, a
        // removed group, an id with no row, a part that is no number, and zero; a single 10 must
        // remain.
        const QString stored = QStringLiteral("%1#%2#%1#99999#x#0#").arg(live).arg(gone);
        QCOMPARE(PersonEditing::liveGroups(stored), QList<qint64>{live});
        QVERIFY(PersonEditing::liveGroups(QString()).isEmpty());
    }

    // The limit counts characters, so the point and the minus sign use up places: -122.41941 is
    // exactly ten. The text is cut, not rounded: rounding 35.123456789123 to the same length would
    // end in 8 instead of 7.
    void coordinatesAreCutToTenCharacters_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("short kept") << 35.5 << "35.5";
        QTest::newRow("ten kept") << 35.1234567 << "35.1234567";
        QTest::newRow("long cut") << 35.123456789123 << "35.1234567";
        QTest::newRow("negative cut") << -122.41941550 << "-122.41941";
    }
    void coordinatesAreCutToTenCharacters()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(PersonEditing::coordinateText(value), text);
        // The pair is joined by a comma and a space, a form that parseLocation reads back.
        QCOMPARE(PersonEditing::locationText(value, 1.5), text + QStringLiteral(", 1.5"));
    }

    void locationParsesOnlyWithAComma()
    {
        // Blanks around either number are ignored; the first number becomes x and the second y.
        const auto p = PersonEditing::parseLocation(QStringLiteral(" 35.7 ,  51.4 "));
        QVERIFY(p);
        QCOMPARE(p->x(), 35.7);
        QCOMPARE(p->y(), 51.4);
        QVERIFY(!PersonEditing::parseLocation(QStringLiteral("35.7 51.4")));
    }

    void openingAmountIsExact_data()
    {
        QTest::addColumn<QString>("typed");
        // The stored form has at least one decimal and no needless zeros: 12 becomes 12.0 and
        // 12.50 becomes 12.5.
        QTest::addColumn<QString>("stored"); // empty: no payment
        QTest::newRow("whole") << "12"
                               << "12.0";
        QTest::newRow("grouped") << "1,500"
                                 << "1500.0";
        QTest::newRow("persian digits") << "۵۰۰"
                                        << "500.0";
        QTest::newRow("decimal") << "12.50"
                                 << "12.5";
        // These 21 digits are more than a double can hold exactly, so a detour through floating
        // point would change the stored amount.
        QTest::newRow("beyond a double") << "123456789012345678901"
                                         << "123456789012345678901.0";
        QTest::newRow("zero") << "0"
                              << "";
        QTest::newRow("negative") << "-5"
                                  << "";
        QTest::newRow("text") << "abc"
                              << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void openingAmountIsExact()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const auto amount = PersonEditing::openingAmount(typed);
        // A missing amount is turned into empty text here, which lets the zero, negative,
        // non-numeric and empty rows share one comparison with the others.
        QCOMPARE(amount.value_or(QString()), stored);
    }

    // The sign is from the shop's side: a person the shop owes 500 has balance -500, and a person
    // who owes the shop 500 has balance 500.
    void openingBalanceIsOnePaymentAndShowsAtOnce_data()
    {
        QTest::addColumn<bool>("creditor");
        QTest::addColumn<double>("balance");
        QTest::newRow("creditor") << true << -500.0;
        QTest::newRow("debtor") << false << 500.0;
    }
    void openingBalanceIsOnePaymentAndShowsAtOnce()
    {
        QFETCH(bool, creditor);
        QFETCH(double, balance);
        TestAccount acc(nextUser());
        // Starts counted while the account was being set up are dropped, so the final check sees
        // those of insertPerson alone.
        acc.resetSyncStarts();
        const qint64 id = PersonEditing::insertPerson(form("رضا", "500", creditor));
        QVERIFY(id > 0);
        QCOMPARE(count("pay_recive"), qint64(1));
        // The condition 1 is true for every row; the count just checked makes the result
        // unambiguous.
        const QVariantMap pay = row("pay_recive", "1");
        QCOMPARE(pay.value("amount").toString(), QStringLiteral("500.0"));
        // The direction of the payment carries the meaning: a creditor is recorded as having paid
        // the shop, a debtor as having received from it.
        QCOMPARE(pay.value("payer_id").toLongLong(), creditor ? id : -1);
        QCOMPARE(pay.value("receiver_id").toLongLong(), creditor ? -1 : id);
        QCOMPARE(pay.value("info").toString(),
                 creditor ? QStringLiteral("طلب قبلی شخص") : QStringLiteral("بدهی قبلی شخص"));
        // The cached sums hold it without a whole-database run.
        const Person_i p = Person::getInstance(id);
        // Sales and payments to the person raise what the person owes, purchases and payments from
        // the person lower it. A creditor's 500 therefore comes out as -500.
        QCOMPARE(Common::sum({p.sell, -p.buy, p.pay, -p.receive}), balance);
        QCOMPARE(Person::getDebitOnly(id), balance);
        // The person and the payment are two rows but must start a single sync.
        QCOMPARE(acc.syncStarts(), 1);
    }

    void noPaymentWithoutAPositiveAmount()
    {
        TestAccount acc(nextUser());
        // The suffix keeps the name from being empty when the typed amount is. A refused amount
        // does not refuse the person: four persons are stored and no payment.
        for (const char *typed : {"0", "-20", "abc", ""})
            PersonEditing::insertPerson(form(QString::fromUtf8(typed) + "x", QString::fromUtf8(typed)));
        QCOMPARE(count("person"), qint64(4));
        QCOMPARE(count("pay_recive"), qint64(0));
    }

    void failedInsertLeavesNoRowAndNoPicture()
    {
        TestAccount acc(nextUser());
        // The payment row is refused, after the person row was written in the same unit.
        DB::db().exec("CREATE TRIGGER refuse BEFORE INSERT ON pay_recive BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QString crop = G::imgDir() + QStringLiteral("crop_test.jpg");
        {
            // The inner block closes the file, so its bytes are on disk before the picture is
            // handed over.
            QFile f(crop);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("jpeg");
        }
        // The last path is the cropped picture to be kept. After a successful insert it is
        // expected under a name built from the new person's id, which is unknown until the row
        // exists.
        Img::TakenPicture picture{true, G::imgDir() + QStringLiteral("person_0.jpg"), crop};
        bool failed = false;
        try {
            PersonEditing::insertPerson(form("نادر", "100"), &picture);
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        // The person row was already written when the payment failed, so finding none shows that
        // both writes were undone together.
        QCOMPARE(count("person"), qint64(0));
        // The crop must survive the failure, because the same picture is handed in again below.
        QVERIFY(QFile::exists(crop));
        QCOMPARE(QDir(G::imgDir()).entryList({"person_*"}).size(), 0);

        // With the trigger gone the same form and picture succeed, which shows that the failed
        // attempt left nothing behind that blocks a retry.
        DB::db().exec("DROP TRIGGER refuse");
        const qint64 id = PersonEditing::insertPerson(form("نادر", "100"), &picture);
        QCOMPARE(count("person"), qint64(1));
        QVERIFY(QFile::exists(G::imgDir() + QStringLiteral("person_%1.jpg").arg(id)));
    }

    void updateWritesTheFieldsAsTyped()
    {
        TestAccount acc(nextUser());
        const qint64 id = PersonEditing::insertPerson(form("قدیم"));
        PersonEditing::Form f = form("  جدید ");
        f.groups = {7, 31};
        f.location = QStringLiteral("35.1, 51.2");
        PersonEditing::updatePerson(id, f);
        const QVariantMap r = row("person", QStringLiteral("person_id = %1").arg(id));
        // The surrounding blanks are kept: the name is not trimmed on saving.
        QCOMPARE(r.value("name").toString(), QStringLiteral("  جدید "));
        QCOMPARE(r.value("person_group").toString(), QStringLiteral("31#7#"));
        QCOMPARE(r.value("location").toString(), QStringLiteral("35.1, 51.2"));
        // An empty selection has to overwrite the stored 31#7#; skipping the column when no group
        // is picked would leave the old groups in place.
        f.groups.clear();
        PersonEditing::updatePerson(id, f);
        QCOMPARE(row("person", QStringLiteral("person_id = %1").arg(id)).value("person_group").toString(), QString());
    }

    void groupSaveAddsTypeThreeOrUpdates()
    {
        TestAccount acc(nextUser());
        qint64 id = 0;
        // The id is passed in and out: 0 asks for a new group and receives its id, any other value
        // updates that row. An empty name is accepted.
        PersonEditing::saveGroup(id, QString(), QStringLiteral("🙂"));
        // Ids 1 and 2 belong to the default groups of a fresh database.
        QVERIFY(id > 2);
        QVariantMap r = row("person_group", QStringLiteral("person_group_id = %1").arg(id));
        QCOMPARE(r.value("type").toString(), QStringLiteral("3"));
        QCOMPARE(r.value("parent").toString(), QString());
        QCOMPARE(r.value("name").toString(), QString());
        QCOMPARE(r.value("insert_by_user").toString(), acc.user);
        const qint64 same = id;
        PersonEditing::saveGroup(id, QStringLiteral("دوستان"), QStringLiteral("🙂"));
        QCOMPARE(id, same);
        // Two defaults plus the one saved here; a second insert would make it four.
        QCOMPARE(count("person_group"), qint64(3));
        QCOMPARE(PersonGroup::getName(id), QStringLiteral("دوستان"));
    }

    void personKindListsBalancesInOnePass()
    {
        TestAccount acc(nextUser());
        using namespace persontest;
        const qint64 a = person("الف"), b = person("ب"), c = person("ج");
        payment(-1, a, "150");
        // Brings the 150 into a's cached sums. The cheques below are not part of those sums and
        // are added when a balance is read, so no further update is needed.
        Person::update(a);
        cheque(b, -1, "40"); // b gave the shop a cheque: b owes 40 less
        cheque(c, -1, "70", a); // c's cheque passed on to a
        cheque(c, -1, "9", 0, 3); // state 3 counts nowhere
        // The first member is the set of hidden ids. Expected balances are 150 + 70 = 220 for a
        // and -70 for c, since the cheque of 9 is ignored.
        const SelectKinds::Loaded loaded = PersonSelectKinds::loadPersons({{b}, 0, acc.user, {}});
        QVERIFY(!loaded.noAccess);
        QHash<qint64, double> balances;
        for (const SelectKinds::Row &r : loaded.rows)
            balances.insert(r.id, r.balance);
        QVERIFY(!balances.contains(b)); // hidden
        // The loop below skips absent ids, so this size check is what guarantees that a and c are
        // both compared.
        QCOMPARE(balances.size(), 2);
        for (qint64 id : {a, b, c})
            if (balances.contains(id))
                QCOMPARE(balances.value(id), Person::getDebitOnly(id));
        QSet<qint64> named;
        // One pass yields the sums of all persons; those without a counting cheque may be missing
        // from the hash and read as 0. Here a has 70, b -40 and c -70.
        const auto hash = Cheque::passedChequeSums(DB::currentYear(), &named);
        for (qint64 id : {a, b, c})
            QCOMPARE(hash.value(id, 0.0), Cheque::getPassedChequeSum(id));
        // The persons the same pass lists are those of the separate query, bounced cheque included.
        const QList<qint64> listed = Cheque::personByCheques();
        QCOMPARE(named, QSet<qint64>(listed.cbegin(), listed.cend()));
    }

    void employeeSeesOnlyOwnPersons()
    {
        TestAccount acc(nextUser());
        // The last argument true stamps the row with the current user; the next row names another
        // user itself and is written without the stamp.
        DB::insert("person", {{"name", "مال من"}}, true);
        DB::insert("person", {{"name", "دیگری"}, {"insert_by_user", "boss"}}, false);
        Login::setLogAsMarketer(true);
        // For a marketer the value 1 limits the list to persons that user inserted, and 0 refuses
        // the list altogether.
        Access::setValue(QStringLiteral("view_person"), 1);
        SelectKinds::Loaded own = PersonSelectKinds::loadPersons({{}, 0, acc.user, {}});
        QCOMPARE(own.rows.size(), 1);
        QCOMPARE(own.rows.first().name, QStringLiteral("مال من"));
        Access::setValue(QStringLiteral("view_person"), 0);
        QVERIFY(PersonSelectKinds::loadPersons({{}, 0, acc.user, {}}).noAccess);
        // The group kind has no right and ignores hidden ids.
        QCOMPARE(PersonSelectKinds::loadGroups({{1, 2}, 0, acc.user, {}}).rows.size(), 2);
        // The right and the login mode are not tied to this function, so they are put back for the
        // tests that follow.
        Access::setValue(QStringLiteral("view_person"), std::nullopt);
        Login::setLogAsMarketer(false);
    }

    void sortAndSearchOfTheFrame()
    {
        QList<SelectKinds::Row> rows;
        const auto add = [&](qint64 id, const QString &name, double balance) {
            SelectKinds::Row r;
            r.id = id;
            r.name = name;
            r.balance = balance;
            // Storage order equals the id here, so the default sort, latest stored first, reads 3,
            // 2, 1 and key 2 gives the reverse.
            r.storageOrder = id;
            rows << r;
        };
        add(1, QStringLiteral("بهرام"), 5);
        add(2, QStringLiteral("احمد"), 50);
        add(3, QStringLiteral("پرویز"), -3);
        const auto ids = [&] {
            QList<qint64> out;
            for (const auto &r : rows)
                out << r.id;
            return out;
        };
        SelectKinds::sortRows(rows, QString());
        QCOMPARE(ids(), (QList<qint64>{3, 2, 1}));
        SelectKinds::sortRows(rows, QStringLiteral("2"));
        QCOMPARE(ids(), (QList<qint64>{1, 2, 3}));
        // By name and by falling balance (50, 5, -3) these rows stand in the same order, 2, 1, 3,
        // which is also what key 4 expects below.
        SelectKinds::sortRows(rows, QStringLiteral("1"));
        QCOMPARE(ids(), (QList<qint64>{2, 1, 3}));
        SelectKinds::sortRows(rows, QStringLiteral("4"));
        QCOMPARE(ids(), (QList<qint64>{2, 1, 3}));
        QCOMPARE(SelectKinds::search(rows, QString()).size(), 3);
        const QList<SelectKinds::Row> hit = SelectKinds::search(rows, QStringLiteral("پرو"));
        QCOMPARE(hit.size(), 1);
        QCOMPARE(hit.first().id, qint64(3));
        // Blanks alone are a search that matches nothing, unlike empty text, which keeps all rows.
        QVERIFY(SelectKinds::search(rows, QStringLiteral("   ")).isEmpty());
    }
};

// The runner needs no display. The moc output is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPersonEditing)
#include "tst_person_editing.moc"
