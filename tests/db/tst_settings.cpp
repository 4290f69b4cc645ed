/*
 * Writes settings through the typed setters or raw SQL, then checks what the typed reads return
 * and how many rows the setting table holds. Slots run in declaration order, and the first needs a
 * closed database, so it stands before those that create a TestAccount. Each account takes a name
 * from nextUser that no earlier slot or data row used.
 */
#include "TestAccount.h"
#include "schema/DBHelper.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "core/Login.h"

#include "db/LogoUtils.h"
#include "db/Settings.h"

#include <QtTest>

using namespace testdb;

class TestSettings : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("set_%1").arg(++serial); }

private slots:
    // Without a database a read answers with the caller's default, and the second isOpen check
    // shows that reading did not open one.
    void readsGiveDefaultsWithoutDatabase()
    {
        QVERIFY(!DB::isOpen());
        QCOMPARE(Settings::getString("currency", ""), QString());
        QCOMPARE(Settings::getInt("x", 7), qint64(7));
        QCOMPARE(Settings::getBoolean("x", true), true);
        QVERIFY(!DB::isOpen());
    }

    void typedReads()
    {
        TestAccount a(nextUser());
        // A stored empty text counts as missing for getString but not for getInt, which yields 0
        // instead of the default 9.
        Settings::setString("empty", "");
        QCOMPARE(Settings::getString("empty", "def"), QStringLiteral("def"));
        QCOMPARE(Settings::getInt("empty", 9), qint64(0)); // the tolerant parser's value of ""
        // Neither matches true nor falls back to the default, so the spelling matters.
        Settings::setString("flag", "True");
        QCOMPARE(Settings::getBoolean("flag", true), false);
        Settings::setBoolean("flag", true);
        QCOMPARE(Settings::getBoolean("flag", false), true);
        // Above 2147483647, so passing through a signed 32-bit int would change it.
        Settings::setInt("n", 4293000999);
        QCOMPARE(Settings::getInt("n", 0), qint64(4293000999));
        QCOMPARE(Settings::getString("n"), QStringLiteral("4293000999"));
        QCOMPARE(Settings::getString("missing", "def"), QStringLiteral("def"));
    }

    void alertDaysAreClamped_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("birthday");
        QTest::newRow("45") << "45" << 30;
        QTest::newRow("-2") << "-2" << 0;
        QTest::newRow("12") << "12" << 12;
        // A null QString makes the test skip both writes, so the defaults 3 and 5 are read.
        QTest::newRow("none") << QString() << 3;
    }
    void alertDaysAreClamped()
    {
        QFETCH(QString, stored);
        QFETCH(int, birthday);
        TestAccount a(nextUser());
        if (!stored.isNull()) {
            Settings::setString("birthday_alert_days", stored);
            Settings::setString("cheque_due_alert_days", stored);
        }
        QCOMPARE(Settings::birthdayAlertDays(), birthday);
        QCOMPARE(Settings::chequeDueAlertDays(), stored.isNull() ? 5 : birthday);
    }

    void writesKeepOneRowPerKeyAndQuotes()
    {
        TestAccount a(nextUser());
        // Taken after account setup, so only the two writes below are counted.
        const int before = a.syncStarts();
        Settings::setString("shop", "علی's");
        Settings::setString("shop", "O'Brien");
        QCOMPARE(count("setting", "setting_key = 'shop'"), 1);
        QCOMPARE(Settings::getString("shop"), QStringLiteral("O'Brien"));
        QCOMPARE(count("setting", "setting_key = 'shop' AND send_to_server = 0 AND update_by_user = '" + a.user + "'"),
                 1);
        QCOMPARE(a.syncStarts() - before, 2);
    }

    void serverWriteStartsNothing()
    {
        TestAccount a(nextUser());
        const int before = a.syncStarts();
        // With false the row is marked send_to_server = 1 and no sync starts; the second write
        // shows the same for an existing key.
        Settings::setString("k", "v", false);
        Settings::setString("k", "w", false);
        QCOMPARE(count("setting", "setting_key = 'k' AND send_to_server = 1 AND setting_value = 'w'"), 1);
        QCOMPARE(a.syncStarts(), before);
    }

    void repairIdIssueGivesIdsUnstamped()
    {
        TestAccount a(nextUser());
        // NULL and the text 'null' both count as a missing id, while 55 is kept although it is
        // below 1000.
        DB::db().exec(
            "INSERT INTO setting (setting_key, setting_value, setting_id) VALUES ('a', '1', NULL), ('b', '2', 'null'), ('c', '3', 55)");
        Settings::repairIdIssue();
        QCOMPARE(count("setting", "setting_key IN ('a', 'b') AND setting_id >= 1000 AND update_time_milli = ''"), 2);
        QCOMPARE(count("setting", "setting_key = 'c' AND setting_id = 55"), 1);
    }

    void logoStampAndSign()
    {
        TestAccount a(nextUser());
        QVERIFY(!LogoUtils::getSign());
        LogoUtils::setSign(QByteArray("png-bytes").toBase64());
        LogoUtils::setSign(QByteArray("other").toBase64());
        QCOMPARE(count("setting", "setting_key = 'sign'"), 1);
        QCOMPARE(*LogoUtils::getSign(), QByteArray("other"));
        LogoUtils::setStamp(QString());
        QVERIFY(!LogoUtils::getStamp());
        // '*' is outside the base64 alphabet, so decoding throws instead of returning damaged
        // bytes.
        DB::db().exec("INSERT INTO setting (setting_key, setting_value) VALUES ('logo', '*not base64*')");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, LogoUtils::getLogo());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
