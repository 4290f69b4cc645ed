/*
 * Exercises product groups, services and invoice costs against a test account: reading them,
 * removing them, saving them and opening their screens. Tests that use the database open a new
 * account, put rows with fixed ids, call the class under test and then read the table back.
 * Removal is a mark on the row, so names stay readable afterwards, which several tests rely on.
 * The screen test needs no account; it registers hooks that record what would have been opened.
 */
#include "CatalogFixture.h"

#include "core/ScreenHooks.h"
#include "product/ProductCategory.h"
#include "records/InvoiceCost.h"
#include "records/Service.h"

#include <QtTest>

#include <limits>

using namespace testdb;
using catalogtest::put;

// Id 404 is never put, so it stands for a missing row throughout: readers answer it with 0, an
// empty text or the caller's fallback.
class tst_CatalogItems : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // The tests and data rows reuse the same fixed ids, so each run asks for a new name: shop_1,
    // shop_2 and so on.
    QString nextUser() { return QStringLiteral("shop_%1").arg(++serial); }

    // Main group A (500) with sub-groups 501 "B" and 502; main group 600 with sub-group 601;
    // tag 700.
    void putGroups()
    {
        put("product_category", {{"product_category_id", 500}, {"name", "A"}, {"type", 1}});
        put("product_category", {{"product_category_id", 501}, {"name", "B"}, {"type", 2}, {"parent", 500}});
        put("product_category", {{"product_category_id", 502}, {"name", "C"}, {"type", 2}, {"parent", 500}});
        put("product_category", {{"product_category_id", 600}, {"name", "D"}, {"type", 1}});
        put("product_category", {{"product_category_id", 601}, {"name", "E"}, {"type", 2}, {"parent", 600}});
        put("product_category", {{"product_category_id", 700}, {"name", "تخفیف"}, {"emoji", "🔥"}, {"type", 3}});
    }

private slots:
    // QTest calls this after every test function and data row. It matters for the screen test,
    // whose hooks hold a reference to a local list that is gone once the test returns.
    void cleanup() { ScreenHooks::reset(); }

    void groupTexts_data()
    {
        QTest::addColumn<qint64>("mainGroup");
        QTest::addColumn<qint64>("subGroup");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("longName");

        QTest::newRow("both") << 500LL << 501LL << "A / B"
                              << "A / B";
        // The slash comes only with a sub-group, while the spaces on both sides of it stay: "A"
        // and two spaces. The long name has no such padding.
        QTest::newRow("main only") << 500LL << 0LL << "A  "
                                   << "A";
        QTest::newRow("neither") << 0LL << 0LL << "  "
                                 << "";
        // The long name depends on the main group: without one it is empty, even though the
        // sub-group has a name.
        QTest::newRow("sub without main") << 0LL << 501LL << " / B"
                                          << "";
        QTest::newRow("removed groups keep their names") << 600LL << 601LL << "D / E"
                                                         << "D / E";
    }

    void groupTexts()
    {
        QFETCH(qint64, mainGroup);
        QFETCH(qint64, subGroup);
        QFETCH(QString, field);
        QFETCH(QString, longName);
        TestAccount account(nextUser());
        putGroups();
        // Marks D and E removed in every run; only the last data row reads them.
        DB::db().exec("UPDATE product_category SET remove = 1 WHERE product_category_id IN (600, 601)");
        // The two kinds of "no group" are stored differently: a missing main group as the text
        // "0", a missing sub-group as an empty text.
        put("product", {{"product_id", 1},
                        {"main_group", QString::number(mainGroup)},
                        {"sub_group", subGroup ? QString::number(subGroup) : QString()}});
        // This reader takes the group ids themselves, while the long name is looked up from the
        // product's id, here 1.
        QCOMPARE(ProductCategory::getProductGroup(mainGroup, subGroup), field);
        QCOMPARE(ProductCategory::getGroupLongName(1), longName);
    }

    void readers()
    {
        TestAccount account(nextUser());
        putGroups();
        QCOMPARE(ProductCategory::getName(700), QStringLiteral("تخفیف"));
        QCOMPARE(ProductCategory::getEmoji(700), QStringLiteral("🔥"));
        QCOMPARE(ProductCategory::getType(700), ProductCategory::Tag);
        // 0 is none of the types put above (1, 2 and 3), so a caller can tell a missing group from
        // a real one.
        QCOMPARE(ProductCategory::getType(404), 0);
        QCOMPARE(ProductCategory::getName(404), QString());
        QCOMPARE(ProductCategory::getGroupLongName(404), QString());
    }

    void removeCascadesFromAMainGroupOnly()
    {
        TestAccount account(nextUser());
        putGroups();
        ProductCategory::remove(500);
        // The three are group 500 and its sub-groups 501 and 502. Each must also be marked as
        // unsent and carry the user who changed it; the next count pins down which rows they are.
        QCOMPARE(count("product_category", "remove = 1 AND send_to_server = 0 AND update_by_user <> ''"), 3);
        QCOMPARE(count("product_category", "remove = 1 AND product_category_id IN (500, 501, 502)"), 3);
        QCOMPARE(ProductCategory::getName(501), QStringLiteral("B"));

        ProductCategory::remove(601); // a sub-group: itself alone
        ProductCategory::remove(700); // a tag: itself alone
        ProductCategory::remove(404); // nothing
        // Three from the cascade, plus 601 and 700, make five; the missing 404 adds none. Group
        // 600 stays although its only sub-group is gone.
        QCOMPARE(count("product_category", "remove = 1"), 5);
        QCOMPARE(count("product_category", "remove = 0 AND product_category_id = 600"), 1);
    }

    void failedRemoveLeavesTheGroup()
    {
        TestAccount account(nextUser());
        putGroups();
        // The trigger lets a main group be marked but aborts on a sub-group. SQLite's ABORT undoes
        // just the failing statement, so a main group marked by an earlier statement is restored
        // only if the whole removal is one transaction.
        DB::db().exec("CREATE TRIGGER refuse BEFORE UPDATE OF remove ON product_category WHEN OLD.type = 2 "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(DbError, ProductCategory::remove(500));
        QCOMPARE(count("product_category", "remove = 1"), 0);
    }

    void services()
    {
        TestAccount account(nextUser());
        // The price is stored with a grouping comma and the row is already removed, so the reads
        // below cover both cases.
        put("service", {{"service_id", 80},
                        {"name", "نصب"},
                        {"fix_price", "700.0"},
                        {"price", "1,000"},
                        {"tax", "9"},
                        {"unit", "ساعت"},
                        {"invoice_info", "شرح"},
                        {"remove", 1}});
        // An empty unit and an empty tax lead to the fallback unit and to 0.
        put("service", {{"service_id", 81}, {"name", "حمل"}, {"unit", ""}, {"tax", ""}});

        const Service_i s = Service::getInstance(80); // soft-deleted rows still read
        QCOMPARE(s.ID, 80);
        QCOMPARE(s.NAME, QStringLiteral("نصب"));
        QCOMPARE(s.FIX_PRICE, 700.0);
        QCOMPARE(s.PRICE, 1000.0);
        QCOMPARE(s.TAX, 9.0);
        QCOMPARE(s.UNIT, QStringLiteral("ساعت"));
        QCOMPARE(s.INVOICE_INFO, QStringLiteral("شرح"));
        QCOMPARE(Service::getName(80), QStringLiteral("نصب"));
        // The second argument is the fallback for an empty or missing unit; this service has its
        // own, so it is ignored.
        QCOMPARE(Service::getUnit(80, "عدد"), QStringLiteral("ساعت"));
        QCOMPARE(Service::getPrice(80, "price"), 1000.0);
        QCOMPARE(Service::getPrice(80, "fix_price"), 700.0);
        QCOMPARE(Service::getTax(80), 9.0);

        QCOMPARE(Service::getUnit(81, "عدد"), QStringLiteral("عدد"));
        QCOMPARE(Service::getUnit(81, ""), QString());
        QCOMPARE(Service::getTax(81), 0.0);
        QCOMPARE(Service::getInstance(404).ID, 0);
        QCOMPARE(Service::getPrice(404, "price"), 0.0);
        QCOMPARE(Service::getUnit(404, "عدد"), QStringLiteral("عدد"));

        // Taken just before the update, so that the check below counts the one run this update
        // starts.
        const int before = account.syncStarts();
        Service::updatePrice(81, "price", 1500);
        QVariantMap r = row("service", "service_id = 81");
        QCOMPARE(r.value("price").toString(), QStringLiteral("1500.0"));
        QCOMPARE(r.value("send_to_server").toInt(), 0);
        QCOMPARE(r.value("update_by_user").toString(), account.user);
        QCOMPARE(account.syncStarts(), before + 1);
        // Only price columns may be changed this way. Any other name is ignored without an error,
        // and comparing the whole row shows that the change marks were not touched either.
        Service::updatePrice(81, "name", 1);
        Service::updatePrice(81, "sell_price", 1);
        QCOMPARE(row("service", "service_id = 81"), r);
        QCOMPARE(Service::getPrice(81, "name"), 0.0);

        Service::remove(81);
        QCOMPARE(count("service", "service_id = 81 AND remove = 1"), 1);
        QCOMPARE(Service::getName(81), QStringLiteral("حمل"));
    }

    void invoiceCosts()
    {
        TestAccount account(nextUser());
        // Put as already removed, to show that such a cost can still be read, and with an empty
        // unit, to reach the fallback.
        put("invoice_cost", {{"invoice_cost_id", 90},
                             {"name", "ارسال"},
                             {"price", "25000.0"},
                             {"unit", ""},
                             {"info", "پست"},
                             {"remove", 1}});
        const InvoiceCost_i c = InvoiceCost::getInstance(90);
        QCOMPARE(c.ID, 90);
        QCOMPARE(c.NAME, QStringLiteral("ارسال"));
        QCOMPARE(c.PRICE, 25000.0);
        QCOMPARE(c.INFO, QStringLiteral("پست"));
        QCOMPARE(InvoiceCost::getName(90), QStringLiteral("ارسال"));
        QCOMPARE(InvoiceCost::getUnit(90, "عدد"), QStringLiteral("عدد"));
        QCOMPARE(InvoiceCost::getInstance(404).ID, 0);
        QCOMPARE(InvoiceCost::getName(404), QString());

        // Clears the mark, as otherwise the check after the removal could not tell whether the
        // removal set it.
        DB::db().exec("UPDATE invoice_cost SET remove = 0");
        InvoiceCost::remove(90);
        QCOMPARE(count("invoice_cost", "invoice_cost_id = 90 AND remove = 1 AND send_to_server = 0"), 1);
    }

    // With no field in front, the saves refuse what the editors' fields refuse and write nothing.
    void savesRefuseWhatTheFieldsRefuse_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("longPrice");
        QTest::addColumn<double>("tax");
        // An empty text means the save must succeed and write its row.
        QTest::addColumn<QString>("refusal");
        const QString nan = QStringLiteral("قیمت باید عدد باشد.");
        // The escape is the zero-width non-joiner used in Persian spelling; the messages are
        // compared character by character, so it has to be there.
        const QString negative = QStringLiteral("قیمت نمی\u200cتواند منفی باشد.");
        QTest::newRow("service without a name") << "service"
                                                << "" << 1.0 << "" << 0.0 << "عنوان خدمت وارد نشده است.";
        QTest::newRow("service price negative") << "service"
                                                << "نصب" << -1.0 << "" << 0.0 << negative;
        QTest::newRow("service price not a number")
            << "service"
            << "نصب" << std::numeric_limits<double>::quiet_NaN() << "" << 0.0 << nan;
        QTest::newRow("service tax negative")
            << "service"
            << "نصب" << 1.0 << "" << -9.0 << "درصد مالیات بر ارزش افزوده نمی\u200cتواند منفی باشد.";
        // Nineteen digits are more than a double can hold exactly, so the amount travels as text
        // while the price itself stays 0.
        QTest::newRow("service long price") << "service"
                                            << "نصب" << 0.0 << "1234567890123456789" << 0.0 << "";
        QTest::newRow("cost without a name") << "invoice_cost"
                                             << "" << 1.0 << "" << 0.0 << "عنوان هزینه وارد نشده است.";
        QTest::newRow("cost price negative") << "invoice_cost"
                                             << "ارسال" << -0.5 << "" << 0.0 << negative;
        QTest::newRow("cost price infinite") << "invoice_cost"
                                             << "ارسال" << std::numeric_limits<double>::infinity() << "" << 0.0 << nan;
        QTest::newRow("cost") << "invoice_cost"
                              << "ارسال" << 0.0 << "" << 0.0 << "";
    }

    void savesRefuseWhatTheFieldsRefuse()
    {
        QFETCH(QString, table);
        QFETCH(QString, name);
        QFETCH(double, price);
        QFETCH(QString, longPrice);
        QFETCH(double, tax);
        QFETCH(QString, refusal);
        TestAccount account(nextUser());
        QString refused;
        if (table == QLatin1String("service")) {
            Service_i s;
            s.NAME = name;
            s.PRICE = price;
            s.TAX = tax;
            if (!longPrice.isEmpty())
                s.LONG_AMOUNTS.read(Service::PRICE, longPrice);
            refused = Service::save(55, true, s);
        } else {
            InvoiceCost_i c;
            c.NAME = name;
            c.PRICE = price;
            // A cost takes no tax or long price, so those two columns are left unused on this
            // branch.
            refused = InvoiceCost::save(55, true, c);
        }
        QVERIFY(!refusal.isEmpty() || refused.isEmpty());
        QCOMPARE(refused, refusal);
        // Id 55 is not put beforehand, so the count alone tells whether the save wrote. The key
        // column is named after the table, as in service_id.
        QCOMPARE(count(table, table + "_id = 55"), refusal.isEmpty() ? 1 : 0);
        // Compared as text: one digit lost through a conversion to double would show here.
        if (!longPrice.isEmpty() && refusal.isEmpty())
            QCOMPARE(row(table, table + "_id = 55").value("price").toString(), longPrice);
    }

    void viewsOpenThroughTheRegistry()
    {
        QStringList opened;
        // The hooks stand in for the real screens and record the name, the id and the argument
        // key. The list is captured by reference to collect both calls, the name by copy because
        // the loop variable ends with each pass.
        for (const QString &name : {QStringLiteral("ActivityViewService"), QStringLiteral("ActivityViewInvoiceCost")})
            ScreenHooks::set(name, [&opened, name](const ScreenHooks::Args &args, std::function<void()>) {
                opened << name + QLatin1Char(':') + args.value(args.firstKey()).toString() + QLatin1Char(':')
                              + args.firstKey();
            });
        Service::view(3);
        InvoiceCost::view(4);
        QCOMPARE(opened,
                 (QStringList{"ActivityViewService:3:service_id", "ActivityViewInvoiceCost:4:invoice_cost_id"}));
    }
};

QTEST_GUILESS_MAIN(tst_CatalogItems)
#include "tst_catalog_items.moc"
