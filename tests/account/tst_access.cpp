/*
 * Exercises the rights rules behind Access against a temporary environment and database holding
 * two buy_sell rows, one entered by the logged-in clerk and one by boss. Setup creates the
 * environment, login, database and rows once; before each test function, and each data row, the
 * user becomes a marketer with the rights denied, so no case inherits values from another. Tests
 * then store rights through setValue or the JSON reader and check the outcome through isDeny,
 * getValue or the raw preference. Login state and preferences are shared global state, which is
 * why that reset matters.
 */
#include "TempEnv.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "schema/DBHelper.h"
#include "db/TableRegistry.h"

#include <QtTest>

class TestAccess : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempEnv> env;
    qint64 ownSale = 0;
    qint64 otherSale = 0;

    static void employee(bool on) { Login::setLogAsMarketer(on); }
    // Reads the stored number directly, bypassing Access::getValue, which reports 2 for an owner
    // or admin whatever is stored. The -99 fallback keeps a missing preference distinct from a
    // stored 0.
    static int pref(const QString &name) { return MyPreferences::getPrefrences().getInt(name).value_or(-99); }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TempEnv>();
        MyPreferences::loadPref(false);
        Login::setLoginUserName(QStringLiteral("clerk"));
        Login::setLoginPassword(QStringLiteral("pw"));
        // This name has to match the insert_by_user of the row meant to be the clerk's own, or the
        // ownership cases would fail.
        DB::setUserNameSource([] { return QStringLiteral("clerk"); });
        DB::setCurrentYearSource([] { return qint64(0); });
        DBHelper::createFoldersAndDB();
        KeyValues own{{QStringLiteral("insert_by_user"), QStringLiteral("clerk")}};
        ownSale = DB::insert(QStringLiteral("buy_sell"), own, true, false);
        KeyValues other{{QStringLiteral("insert_by_user"), QStringLiteral("boss")}};
        otherSale = DB::insert(QStringLiteral("buy_sell"), other, true, false);
        // Equal ids, for example from two failed inserts, would make the own and other cases test
        // the same record.
        QVERIFY(ownSale != otherSale);
    }
    void cleanupTestCase()
    {
        // The database is disposed and the table registry emptied while the temporary environment
        // still exists; env goes last.
        DB::dispose();
        TableRegistry::clear();
        env.reset();
    }
    void init()
    {
        employee(true);
        Access::setAllPermitonsDeny();
    }

    void namesAndOrderCoverTheSameRights()
    {
        QCOMPARE(Access::rightNames().size(), 65);
        QStringList a = Access::rightNames(), b = Access::applyOrder();
        QCOMPARE(b.size(), 65);
        // Positions are checked before the sorts below, which destroy the applying order and leave
        // only a comparison of contents.
        QCOMPARE(b.first(), QStringLiteral("admin"));
        QCOMPARE(b.indexOf("view_buy_price"), b.indexOf("view_product") + 1);
        QCOMPARE(b.indexOf("view_report_part"), b.indexOf("view_order") - 1);
        a.sort();
        b.sort();
        QCOMPARE(a, b);
    }

    void ownerIsNeverRestricted()
    {
        // Undoes the marketer flag from init. The stored rights are still denied, so the 2
        // expected here comes from being the owner, not from preferences.
        employee(false);
        for (const QString &r : Access::rightNames()) {
            QCOMPARE(Access::getValue(r), 2);
            QVERIFY(!Access::isDeny(r, otherSale));
            QVERIFY(!Access::isDeny(r, 12345));
        }
        QVERIFY(Access::isAdmin() && Access::isSMS() && Access::isAPI() && Access::isONLINE_SHOP());
    }

    void adminOneGrantsEverything()
    {
        // Only admin is raised; the other rights stay denied in storage, yet each must read as 2.
        Access::setValue(QStringLiteral("admin"), 1);
        for (const QString &r : Access::rightNames()) {
            QCOMPARE(Access::getValue(r), 2);
            QVERIFY(!Access::isDeny(r, otherSale));
        }
        QVERIFY(Access::isSMS());
    }

    void adminTwoIsNotAdmin()
    {
        Access::setValue(QStringLiteral("admin"), 2);
        QVERIFY(!Access::isAdmin());
        QCOMPARE(Access::getValue(QStringLiteral("admin")), 2);
        // view_sell is still 0, so even the clerk's own row is refused: admin at 2 lends nothing
        // to other rights.
        QVERIFY(Access::isDeny(QStringLiteral("view_sell"), ownSale));
    }

    void valueOneChecksTheRecordsOwnUser_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("which"); // 0 own, 1 other's, 2 no such row, 3 id 0
        QTest::addColumn<bool>("denied");
        QTest::newRow("view own") << "view_sell" << 0 << false;
        QTest::newRow("view other's") << "view_sell" << 1 << true;
        QTest::newRow("view missing") << "view_sell" << 2 << true;
        QTest::newRow("edit other's") << "edit_sell" << 1 << true;
        // Id 0 stands for a record not yet saved, so there is no user to compare and a value of 1
        // is enough.
        QTest::newRow("add new") << "add_sell" << 3 << false;
        QTest::newRow("report any") << "view_report_part" << 1 << false;
        // Even the clerk's own sale id is refused, because with no table for this right the
        // record's user can't be looked up.
        QTest::newRow("catalog has no table") << "catalog" << 0 << true;
    }
    void valueOneChecksTheRecordsOwnUser()
    {
        QFETCH(QString, right);
        QFETCH(int, which);
        QFETCH(bool, denied);
        Access::setValue(right, 1);
        // 999 relies on the table holding just the two rows inserted in setup.
        const qint64 id = which == 0 ? ownSale : which == 1 ? otherSale : which == 2 ? 999 : 0;
        QCOMPARE(Access::isDeny(right, id), denied);
        QCOMPARE(Access::getValue(right), 1);
    }

    void zeroDeniesAndSpecialRightsNeedExactlyOne()
    {
        // Still 0 from init, so adding is refused, whereas the same call with the right at 1 is
        // allowed.
        QVERIFY(Access::isDeny(QStringLiteral("add_sell"), 0));
        Access::setValue(QStringLiteral("sms"), 2);
        QVERIFY(!Access::isSMS());
        Access::setValue(QStringLiteral("sms"), 1);
        QVERIFY(Access::isSMS());
        Access::setValue(QStringLiteral("view_sell"), 7); // acts as 1
        QVERIFY(!Access::isDeny(QStringLiteral("view_sell"), ownSale));
        QVERIFY(Access::isDeny(QStringLiteral("view_sell"), otherSale));
        // An empty optional leaves the stored value alone, so the earlier 7 survives instead of
        // becoming 0.
        Access::setValue(QStringLiteral("view_sell"), std::nullopt);
        QCOMPARE(pref(QStringLiteral("view_sell")), 7);
    }

    void jsonReader_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expect"); // "name=value,..." of rights not at 0
        QTest::newRow("empty object") << "{}" << true << "";
        QTest::newRow("one member") << R"({"view_sell":2})" << true << "view_sell=2";
        // The null admin counts as absent: it stays 0 and the read still succeeds. The 5 is stored
        // unclamped.
        QTest::newRow("out of range kept") << R"({"add_sell":5,"admin":null})" << true << "add_sell=5";
        // admin and sms come before add_sell in the applying order; view_sell after it.
        QTest::newRow("bad value stops") << R"({"view_sell":2,"sms":1,"add_sell":"1","admin":1})" << false
                                         << "admin=1,sms=1";
        QTest::newRow("real number") << R"({"api":1,"catalog":0.5,"add_person":1})" << false << "api=1";
        QTest::newRow("boolean") << R"({"admin":true,"sms":1})" << false << "";
        // Valid JSON that isn't an object fails but still leaves the rights at 0, unlike text that
        // can't be parsed, which changes nothing.
        QTest::newRow("array") << "[1,2]" << false << "";
    }
    void jsonReader()
    {
        QFETCH(QString, json);
        QFETCH(bool, ok);
        QFETCH(QString, expect);
        // Starting from 2 proves the reader zeroes rights the text doesn't mention; a leftover 2
        // would show up in the joined result.
        for (const QString &r : Access::rightNames())
            Access::setValue(r, 2); // an earlier employee's larger values
        QString error;
        QCOMPARE(Access::prosesOnPermitionsJson(json, &error), ok);
        QCOMPARE(error.isEmpty(), ok);
        QStringList got;
        // Walking applyOrder fixes the sequence of the joined names, so the expected strings must
        // list rights in that order.
        for (const QString &r : Access::applyOrder())
            if (pref(r) != 0)
                got << r + "=" + QString::number(pref(r));
        QCOMPARE(got.join(','), expect);
    }

    void textThatIsNotJsonChangesNothing()
    {
        Access::setValue(QStringLiteral("view_sell"), 2);
        QVERIFY(!Access::prosesOnPermitionsJson(QStringLiteral("{not json")));
        QCOMPARE(pref(QStringLiteral("view_sell")), 2);
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAccess)
#include "tst_access.moc"
