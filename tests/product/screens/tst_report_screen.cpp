// The transaction report of one product, variant, service or store: which rows it lists,
// its date range and units, and what the registry does with the arguments it is opened with.
#include "../CatalogFixture.h"
#include "screens/ScreenHost.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include "TempEnv.h"

#include "core/ScreenHooks.h"
#include "product/TransactionReport.h"
#include "product/screens/ActivityReport.h"
#include "product/screens/CatalogItemScreens.h"
#include "ui/MyDateView.h"

#include <QListView>
#include <QtTest>

using namespace catalogtest;
using TransactionReport::Kind;

// QTest::addColumn and QFETCH store test data by meta type, so Kind has to be declared to
// QMetaType before the data table below uses it. The macro belongs at global scope, outside the
// anonymous namespace.
Q_DECLARE_METATYPE(TransactionReport::Kind)

namespace {

// The fiscal year id the accounts are opened with. Fixture rows take it by default; those given 6
// belong to the year before and must stay out of the reports.
constexpr qint64 thisYear = 7;

// Completes the caller's columns with the id, date, year and remove flag. The ids are fixed so
// that the expected lists below can name rows; cols is a copy, so appending leaves the caller's
// list alone.
void row(qint64 id, const QString &date, KeyValues cols, qint64 year = thisYear, bool removed = false)
{
    cols.append({QStringLiteral("in_out_id"), id});
    cols.append({QStringLiteral("date_time"), date});
    cols.append({QStringLiteral("year"), year});
    cols.append({QStringLiteral("remove"), qint64(removed ? 1 : 0)});
    put(QStringLiteral("in_out"), cols);
}

// A product with a sub unit, a variant, a service and a store, each with rows of this year
// (on several days), of the year before and removed ones.
void fixture()
{
    // is_sub on a movement row chooses between these two units: 0 is expected to read کارتن and 1
    // to read عدد.
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(1)}, {QStringLiteral("unit"), QStringLiteral("کارتن")},
                                    {QStringLiteral("unit_sub"), QStringLiteral("عدد")}, {QStringLiteral("zarib"), 12.0}});
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(2)}, {QStringLiteral("unit"), QStringLiteral("متر")},
                                    {QStringLiteral("is_advanced_product"), qint64(1)}});
    // The variant has no unit of its own here. The متر expected for its row comes from product 2.
    put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), qint64(3)}, {QStringLiteral("product_id"), qint64(2)}});
    put(QStringLiteral("service"), {{QStringLiteral("service_id"), qint64(4)}, {QStringLiteral("unit"), QStringLiteral("ساعت")}});
    put(QStringLiteral("store"), {{QStringLiteral("store_id"), qint64(5)}, {QStringLiteral("name"), QStringLiteral("انبار دوم")}});
    const auto product = [](qint64 sub) {
        return KeyValues{{QStringLiteral("product_id"), qint64(1)}, {QStringLiteral("store_id"), qint64(5)}, {QStringLiteral("is_sub"), sub}};
    };
    row(101, QStringLiteral("1404/03/10 - 09:00:00"), product(0) + KeyValues{{QStringLiteral("input"), 4.0}, {QStringLiteral("price"), 900.0},
                                                                             {QStringLiteral("info"), QStringLiteral("خرید")}});
    // The only row in the sub unit. It also holds an input of zero written as text beside its real
    // output of 7, and must still be listed.
    row(102, QStringLiteral("1404/03/12 - 18:30:00"), product(1) + KeyValues{{QStringLiteral("output"), 7.0}, {QStringLiteral("input"), QStringLiteral("0")}});
    // A higher id than row 102 but an earlier date, so the expected order 102, 103 shows that
    // sorting goes by date and not by id.
    row(103, QStringLiteral("1404/03/11 - 08:00:00"), product(0) + KeyValues{{QStringLiteral("output"), 1.0}});
    row(104, QStringLiteral("1403/12/29 - 10:00:00"), product(0) + KeyValues{{QStringLiteral("output"), 9.0}}, 6);
    // Shares its day with row 103, so the 03/11 to 03/12 range would catch it if the remove flag
    // were ignored.
    row(105, QStringLiteral("1404/03/11 - 09:00:00"), product(0) + KeyValues{{QStringLiteral("output"), 9.0}}, thisYear, true);
    row(201, QStringLiteral("1404/04/01 - 10:00:00"),
        {{QStringLiteral("product_id"), qint64(2)}, {QStringLiteral("sku_id"), qint64(3)}, {QStringLiteral("store_id"), qint64(1)},
         {QStringLiteral("input"), 2.5}});
    row(301, QStringLiteral("1404/05/01 - 10:00:00"), {{QStringLiteral("service_id"), qint64(4)}, {QStringLiteral("output"), 3.0},
                                                       {QStringLiteral("price"), 250000.0}, {QStringLiteral("info"), QStringLiteral("نصب")}});
    // The date is one day after row 301 and in the same calendar year; just the year column, 6,
    // keeps it out of the service's report.
    row(302, QStringLiteral("1404/05/02 - 10:00:00"), {{QStringLiteral("service_id"), qint64(4)}, {QStringLiteral("input"), 1.0}}, 6);
    // A transfer out of store 5 into store 1.
    row(401, QStringLiteral("1404/03/13 - 10:00:00"),
        {{QStringLiteral("product_id"), qint64(1)}, {QStringLiteral("store_id"), qint64(1)}, {QStringLiteral("from_store_id"), qint64(5)},
         {QStringLiteral("input"), 2.0}});
}

QList<qint64> ids(const QList<TransactionReport::Row> &rows)
{
    QList<qint64> out;
    for (const auto &r : rows)
        out.append(r.inOutId);
    return out;
}

} // namespace

// Each test opens its own account and fills it, while init and cleanup handle the window and the
// global state. env is declared before host, so it is built first and destroyed last.
class tst_ReportScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;

    static void settle() { ScreenHost::settle(); }
    QWidget *top() const { return host.navigator()->top(); }

private slots:
    // The plain widget gives the navigator a bottom page that is not a report, so a cast of top()
    // to ActivityReport fails unless a report was really opened.
    void init()
    {
        QVERIFY(host.open(800, 700));
        host.paintThemeBackground();
        host.navigator()->push(new QWidget);
    }
    // Runs after each test and each data row, also when a check failed. The hooks capture locals
    // of the test by reference, so they are dropped here before another test can call them.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        ScreenHooks::reset();
        host.close();
        G::selected_theme_id = 0;
    }

    // An empty from or to leaves that end of the range open. The units are listed in the same
    // order as the row ids.
    void rowsOfTheEntity_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<qint64>>("rows");
        QTest::addColumn<QStringList>("units");
        QTest::newRow("product, newest first") << Kind::Product << qint64(1) << "" << "" << QList<qint64>{401, 102, 103, 101}
                                               << QStringList{"کارتن", "عدد", "کارتن", "کارتن"};
        // The bounds are bare dates while rows carry a time. Row 102, at 18:30 on 03/12, must
        // still count as inside a range that ends on 03/12.
        QTest::newRow("both ends included") << Kind::Product << qint64(1) << "1404/03/11" << "1404/03/12"
                                            << QList<qint64>{102, 103} << QStringList{"عدد", "کارتن"};
        QTest::newRow("from only") << Kind::Product << qint64(1) << "1404/03/12" << "" << QList<qint64>{401, 102}
                                   << QStringList{"کارتن", "عدد"};
        QTest::newRow("to only") << Kind::Product << qint64(1) << "" << "1404/03/10" << QList<qint64>{101} << QStringList{"کارتن"};
        QTest::newRow("variant") << Kind::Sku << qint64(3) << "" << "" << QList<qint64>{201} << QStringList{"متر"};
        QTest::newRow("service") << Kind::Service << qint64(4) << "" << "" << QList<qint64>{301} << QStringList{"ساعت"};
        // A store's report mixes products, and its rows are expected without a unit. Row 201 lies
        // in store 1 and is left out.
        QTest::newRow("store, in and out") << Kind::Store << qint64(5) << "" << "" << QList<qint64>{401, 102, 103, 101}
                                           << QStringList{"", "", "", ""};
        QTest::newRow("nothing") << Kind::Service << qint64(99) << "" << "" << QList<qint64>{} << QStringList{};
    }
    void rowsOfTheEntity()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, id);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<qint64>, rows);
        QFETCH(QStringList, units);
        // The function runs once per data row and the fixture inserts fixed ids, so each run needs
        // an account of its own. It must exist before fixture() writes.
        TestAccount account(ScreenHost::freshUser("rp_rows"), TestAccount::Create::Schema, thisYear);
        fixture();
        const QList<TransactionReport::Row> got = TransactionReport::rows({kind, id}, from, to);
        QCOMPARE(ids(got), rows);
        QStringList gotUnits;
        for (const auto &r : got)
            gotUnits << r.unit;
        QCOMPARE(gotUnits, units);
    }

    void screenShowsTheRows()
    {
        TestAccount account(QStringLiteral("rp_screen"), TestAccount::Create::Schema, thisYear);
        CatalogItemScreens::install();
        fixture();
        qint64 openedRow = 0;
        // Stands in for the movement's view: it notes the id and reports itself closed at once,
        // without pushing a page, so the report stays on top.
        ScreenHooks::set(QStringLiteral("ActivityViewInOut"), [&](const ScreenHooks::Args &args, std::function<void()> onClose) {
            openedRow = args.value(QStringLiteral("in_out_id")).toLongLong();
            onClose();
        });
        // The zero product_id and the empty user count as not given, which leaves the service as
        // the single subject of the report.
        ScreenHooks::open(QStringLiteral("ActivityReport"), {{QStringLiteral("service_id"), qint64(4)}, {QStringLiteral("product_id"), qint64(0)},
                                                            {QStringLiteral("insert_by_user"), QString()}});
        settle();
        auto *report = qobject_cast<ActivityReport *>(top());
        QVERIFY(report);
        QCOMPARE(ids(report->rows()), QList<qint64>{301});
        // The title drops the time of day and shows the output of 3.0 as a plain 3 with the
        // service's unit.
        QCOMPARE(report->rowTitle(0), QStringLiteral("1404/05/01    3 ساعت"));
        QCOMPARE(report->rowDetail(0), QStringLiteral("قیمت: 250,000 ") + G::currency() + QStringLiteral("    نصب"));
        QCOMPARE(report->view()->model()->rowCount(), 1);
        // The factory builds separate reports on product 1, which has four rows to show; the
        // report under test keeps its own state.
        host.shotThemes(QStringLiteral("report"), [] { return new ActivityReport({Kind::Product, 1}); });
        QTest::mouseClick(report->view()->viewport(), Qt::LeftButton, {},
                          report->view()->visualRect(report->view()->model()->index(0, 0)).center());
        settle();
        QCOMPARE(openedRow, qint64(301));

        // A range that holds nothing shows the empty page.
        report->fromField()->setText(QStringLiteral("1404/06/01"));
        // Checked without settle(), so the rows have to be filtered while the text is being set,
        // not later from the event loop.
        QVERIFY(report->rows().isEmpty());
        QVERIFY(report->showsEmpty());
        report->fromField()->setText(QString());
        QCOMPARE(report->rows().size(), 1);
    }

    void otherArgumentsGetTheFallback_data()
    {
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<bool>("report");
        QTest::newRow("store") << QVariantMap{{"store_id", 5}} << true;
        QTest::newRow("variant, others zero") << QVariantMap{{"sku_id", 3}, {"product_id", 0}, {"service_id", 0}} << true;
        QTest::newRow("none") << QVariantMap{} << false;
        QTest::newRow("two") << QVariantMap{{"store_id", 5}, {"product_id", 1}} << false;
        QTest::newRow("person") << QVariantMap{{"person_id", 9}} << false;
        QTest::newRow("employee") << QVariantMap{{"insert_by_user", "ali"}} << false;
        // A product alone would open the report; the user filter beside it is enough to send the
        // request to the fallback.
        QTest::newRow("product and employee") << QVariantMap{{"product_id", 1}, {"insert_by_user", "ali"}} << false;
    }
    void otherArgumentsGetTheFallback()
    {
        QFETCH(QVariantMap, args);
        QFETCH(bool, report);
        TestAccount account(ScreenHost::freshUser("rp_args"), TestAccount::Create::Schema, thisYear);
        CatalogItemScreens::install();
        QString fallbackFor;
        int closed = 0;
        ScreenHooks::setFallback([&](const QString &name, const ScreenHooks::Args &, std::function<void()> onClose) {
            fallbackFor = name;
            onClose();
        });
        ScreenHooks::open(QStringLiteral("ActivityReport"), args, [&] { ++closed; });
        settle();
        QCOMPARE(qobject_cast<ActivityReport *>(top()) != nullptr, report);
        QCOMPARE(fallbackFor, report ? QString() : QStringLiteral("ActivityReport"));
        // An opened report is still on screen, so its close callback has not run. The fallback
        // calls onClose at once, which gives 1.
        QCOMPARE(closed, report ? 0 : 1);
        // The screen's close callback counts into this function's `closed`: the screen goes
        // before it does, and before the account it reads.
        host.close();
    }
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this .cpp and not in a header.
QTEST_MAIN(tst_ReportScreen)
#include "tst_report_screen.moc"
