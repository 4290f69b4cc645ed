/*
 * Exercises the rules behind the online-shop settings and the switch that puts products on line.
 * The first cases hand literal input to the form's functions and compare the answers; theme() goes
 * on to the stored settings. The last two fill the product and sku tables, call
 * OnlineSwitch::apply() with the complete set of keys wanted on line, such as "product30" or
 * "sku101", and read the flags back. Since init() opens a new account before each case, the rows
 * can use fixed ids.
 */
#include "TempEnv.h"
#include "TestAccount.h"

#include "db/DB.h"
#include "db/Settings.h"
#include "shop/OnlineShopSettingsForm.h"

#include <QtTest>

namespace Form = OnlineShopSettingsForm;

namespace {

qint64 putRow(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// Gives an "id:is_online" pair for each row not removed, ordered by id and joined by blanks, so
// that one comparison covers a whole table, as in "10:1 20:0". A removed row does not show up here
// and has to be read by itself, as onlineSwitch() does for product 50.
QString flags(const QString &table, const QString &idColumn)
{
    return testdb::column(QStringLiteral("SELECT %1 || ':' || is_online FROM %2 WHERE remove = 0 ORDER BY %1")
                              .arg(idColumn, table))
        .join(QLatin1Char(' '));
}

} // namespace

class TestOnlineShopSettings : public QObject
{
    Q_OBJECT

    TempEnv m_env;
    std::unique_ptr<TestAccount> m_acc;

private slots:
    void init()
    {
        // A new account for each case: no row or setting of one case reaches the next.
        static int n = 0;
        // QtTest calls init() before each data row too, so the counter also gives every row of
        // shopId_data() its own account name.
        m_acc = std::make_unique<TestAccount>(QStringLiteral("shopsettings%1").arg(++n));
    }
    void cleanup() { m_acc.reset(); }

    // The expected value is the refusal text itself, and an empty one means the id is accepted.
    // Four characters are too few and five are enough: "abcd" is refused, "ab_12" passes.
    void shopId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("refusal");
        const QString shortText = Form::shopIdTooShortText();
        QTest::newRow("a") << "a" << shortText;
        QTest::newRow("ab") << "ab" << shortText;
        QTest::newRow("abc") << "abc" << shortText;
        QTest::newRow("abcd") << "abcd" << shortText;
        // No id at all is allowed, so the length rule must not apply to an empty string.
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("ab_12") << "ab_12" << QString();
        // The last three ids have five characters or more, so only the rule on permitted
        // characters can refuse them.
        QTest::newRow("abc-1") << "abc-1" << Form::shopIdLettersText();
        QTest::newRow("persian") << QStringLiteral("فروشگاه") << Form::shopIdLettersText();
        QTest::newRow("blank inside") << "ab cd" << Form::shopIdLettersText();
    }
    void shopId()
    {
        QFETCH(QString, id);
        QFETCH(QString, refusal);
        QCOMPARE(Form::shopIdRefusal(id), refusal);
    }

    void apkLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("https") << "https://example.org/app.apk" << true;
        QTest::newRow("http") << "http://example.org/app.apk" << true;
        QTest::newRow("javascript") << "javascript:x" << false;
        // The scheme is right here, but between the second and third slash there is no host, and
        // that alone refuses the link.
        QTest::newRow("no host") << "https:///app.apk" << false;
        QTest::newRow("plain words") << "app.apk" << false;
        QTest::newRow("file") << "file:///tmp" << false;
    }
    void apkLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, taken);
        // Only whether there is a refusal is compared, not its wording.
        QCOMPARE(Form::apkLinkRefusal(link).isEmpty(), taken);
    }

    void featuredAndAmounts()
    {
        // Every key is followed by "#", the last one too. Splitting therefore has to drop empty
        // parts, or "product3##product4#" would give four entries instead of two.
        QCOMPARE(Form::joinFeatured({"product12", "sku7"}), QStringLiteral("product12#sku7#"));
        QCOMPARE(Form::joinFeatured({}), QString());
        QCOMPARE(Form::splitFeatured("product3##product4#"), (QStringList{"product3", "product4"}));
        QCOMPARE(Form::featuredProductId("product12"), 12);
        // A variant's key holds no product id, so the answer is 0 and not 7.
        QCOMPARE(Form::featuredProductId("sku7"), 0);
        // Both amount functions turn Persian digits into Latin ones and drop the grouping comma.
        // They differ in the form: shipping amounts end in ".0" and an empty one becomes "0.0",
        // while a minimum price stays whole and an empty one stays empty.
        QCOMPARE(Form::shippingAmount(QStringLiteral("۲۵۰")), QStringLiteral("250.0"));
        QCOMPARE(Form::shippingAmount(QString()), QStringLiteral("0.0"));
        QCOMPARE(Form::shippingAmount(QStringLiteral("1,250")), QStringLiteral("1250.0"));
        QCOMPARE(Form::minPrice(QStringLiteral("۲۵۰")), QStringLiteral("250"));
        QCOMPARE(Form::minPrice(QString()), QString());
        QCOMPARE(Form::minPrice(QStringLiteral("1,250")), QStringLiteral("1250"));
        // Shipping rule 4 shows both amounts and no note; rule 2 the weight alone, with the note.
        QVERIFY(Form::showsStaticCost(4) && Form::showsWeightCost(4) && !Form::showsWeightNote(4));
        QVERIFY(!Form::showsStaticCost(2) && Form::showsWeightCost(2) && Form::showsWeightNote(2));
        QVERIFY(!Form::showsStaticCost(0) && !Form::showsWeightCost(3));
    }

    void theme()
    {
        QCOMPARE(Form::theme(), 1);
        QCOMPARE(Form::themeColor(1), QStringLiteral("ff0000"));
        Form::setTheme(2);
        Form::setThemeColor(2, QStringLiteral("ff3159e6"));
        QCOMPARE(Form::theme(), 2);
        QCOMPARE(Settings::getString(QStringLiteral("theme_2_color_1")), QStringLiteral("ff3159e6"));
        // Colours are kept per theme, so writing the one of theme 2 leaves that of theme 1 alone.
        QCOMPARE(Form::themeColor(1), QStringLiteral("ff0000"));
    }

    // One variant of an advanced product chosen: it and its product go on line, its other
    // variants and everything not chosen go off; unchanged rows are not written.
    void onlineSwitch()
    {
        putRow("product", {{"product_id", 10}, {"name", "پیراهن"}, {"is_advanced_product", 1}, {"is_online", 0}});
        putRow("sku", {{"sku_id", 101}, {"product_id", 10}, {"is_online", 0}});
        putRow("sku", {{"sku_id", 102}, {"product_id", 10}, {"is_online", 1}});
        putRow("sku", {{"sku_id", 103}, {"product_id", 10}, {"is_online", 0}});
        putRow("product", {{"product_id", 20}, {"name", "دفتر"}, {"is_online", 1}});
        putRow("product", {{"product_id", 30}, {"name", "قلم"}, {"is_online", 0}});
        putRow("product", {{"product_id", 40}, {"name", "پاک‌کن"}, {"is_online", 1}});
        // Removed but still flagged: it must be missing from onlineKeys() and apply() must not
        // touch it.
        putRow("product", {{"product_id", 50}, {"name", "حذف‌شده"}, {"is_online", 1}, {"remove", 1}});
        QCOMPARE(OnlineSwitch::onlineKeys(), (QStringList{"product20", "product40", "sku102"}));
        const QVariant stamp40 = testdb::row("product", "product_id = 40").value("update_time_milli");
        // Reset after the rows are in, so that the count checked below belongs to apply() alone.
        m_acc->resetSyncStarts();

        const OnlineSwitch::Outcome out = OnlineSwitch::apply({"sku101", "product30", "product40"});
        QVERIFY(out.ok);
        // Product 10 goes on although "product10" was not among the keys: its chosen variant 101
        // brings it along.
        QCOMPARE(flags("product", "product_id"), QStringLiteral("10:1 20:0 30:1 40:1"));
        QCOMPARE(flags("sku", "sku_id"), QStringLiteral("101:1 102:0 103:0"));
        QCOMPARE(testdb::row("product", "product_id = 50").value("is_online").toInt(), 1);
        QCOMPARE(out.written, 5); // 20, 30, 101, 102 and the product 10
        QCOMPARE(testdb::row("product", "product_id = 40").value("update_time_milli"), stamp40);
        // Five rows were written, yet the sync is started once for the whole change.
        QCOMPARE(m_acc->syncStarts(), 1);

        // No variant chosen: the advanced product goes off line with them.
        QVERIFY(OnlineSwitch::apply({}).ok);
        QCOMPARE(flags("product", "product_id"), QStringLiteral("10:0 20:0 30:0 40:0"));
    }

    // A write refused half-way leaves every row as it was.
    void onlineSwitchRefused()
    {
        putRow("product", {{"product_id", 1}, {"name", "الف"}, {"is_advanced_product", 1}, {"is_online", 0}});
        for (int i = 0; i < 400; ++i)
            putRow("sku", {{"sku_id", 1000 + i}, {"product_id", 1}, {"is_online", 0}});
        putRow("product", {{"product_id", 2}, {"name", "ب"}, {"is_online", 0}});
        DB::db().exec(QStringLiteral("CREATE TEMP TABLE writes(n INTEGER)"));
        DB::db().exec(QStringLiteral("INSERT INTO writes VALUES (0)"));
        // SQLite runs the trigger for each row, so the 300th updated sku is refused however the
        // updates are grouped. ABORT undoes only the statement that raised it and leaves the
        // transaction open; the zero counts below therefore need a rollback of the earlier writes
        // by apply().
        DB::db().exec(QStringLiteral("CREATE TEMP TRIGGER refuse_sku BEFORE UPDATE ON sku BEGIN "
                                     "UPDATE writes SET n = n + 1; "
                                     "SELECT RAISE(ABORT, 'refused by the test') WHERE (SELECT n FROM writes) >= 300; "
                                     "END;"));
        m_acc->resetSyncStarts();
        QSet<QString> all{QStringLiteral("product2")};
        for (int i = 0; i < 400; ++i)
            all.insert(QStringLiteral("sku%1").arg(1000 + i));
        const OnlineSwitch::Outcome out = OnlineSwitch::apply(all);
        QVERIFY(!out.ok);
        QVERIFY2(out.error.contains(QStringLiteral("refused by the test")), qPrintable(out.error));
        QCOMPARE(testdb::count("sku", "is_online = 1"), 0);
        QCOMPARE(testdb::count("product", "is_online = 1"), 0);
        QCOMPARE(m_acc->syncStarts(), 0);
        // A transaction left open after the error would take in whatever is written next.
        QVERIFY(!DB::inTransaction());
    }
};

// The .moc file included below holds the meta-object code of the Q_OBJECT class, which has to be
// compiled here because the class is defined in a .cpp file.
QTEST_MAIN(TestOnlineShopSettings)
#include "tst_online_shop_settings.moc"
