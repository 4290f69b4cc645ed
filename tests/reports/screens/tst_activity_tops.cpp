// The ranking screen driven by its widgets: the bars against the largest total, a tap opening
// a person, a variant or a product, the export by the save button (the title row alone for an
// empty ranking), Esc leaving without a question; and the dashboard's sum of sold products
// handed to the export, or nothing when it is stopped.
#include "../../stock/StockFixture.h"
#include "screens/Settle.h"
#include "screens/ScreenHost.h"

#include "core/ExportHelper.h"
#include "settings/screens/ExportDialog.h"
#include "settings/screens/ExportFlow.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "db/DbWorker.h"
#include "reports/Report.h"
#include "reports/screens/ActivityTopsScreen.h"
#include "reports/screens/ReportsScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/Waiting.h"

#include <QToolButton>
#include <QtTest>

namespace {

using drive::settle;

// Builds a ranking row without a database. A skuId above 0 marks a variant row and 0 leaves a
// plain product or person row known by its id, which is what the taps below tell apart.
StructTop top(qint64 id, qint64 skuId, int total)
{
    StructTop r;
    r.id = id;
    r.skuId = skuId;
    r.name = QStringLiteral("ردیف %1").arg(id);
    r.total = Decimal::fromInt(total);
    r.count = 1;
    return r;
}

} // namespace

// init() swaps the two outward exits for recorders: opened lists the screens asked for by name,
// and exported with exportTitle hold the last export. The tests read these instead of opening real
// detail pages.
class tst_ActivityTops : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Qt Test runs all slots on one object, so the counter lives on between tests and gives them
    // separate accounts: tops_1, tops_2 and so on.
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    QStringList opened;
    QList<ExcelRow> exported;
    QString exportTitle;

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("tops_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(900, 700));
        ReportsScreens::install();
        opened.clear();
        exported.clear();
        exportTitle.clear();
        // Records a request as "name:id". The nested defaults take product_id first, then sku_id,
        // then person_id, so arguments holding only person_id 4 are noted as 4, and arguments with
        // none of the three as 0.
        ScreenHooks::setFallback([this](const QString &name, const ScreenHooks::Args &args, std::function<void()>) {
            opened << name + u':'
                          + QString::number(
                              args.value(QStringLiteral("product_id"),
                                         args.value(QStringLiteral("sku_id"), args.value(QStringLiteral("person_id"))))
                                  .toLongLong());
        });
        ExportHelper::setDialog([this](const QList<ExcelRow> &rows, const QString &, const QString &title,
                                       const ExportHelper::SummaryRows &) {
            exported = rows;
            exportTitle = title;
        });
    }
    void cleanup()
    {
        // Popups go first, while their host still exists. The account goes last, after
        // waitForAll(), so that no worker is still running when it is destroyed.
        while (MyPopup::closeTopmost())
            settle();
        Waiting::_shared().hide();
        host.reset();
        settle();
        DbWorker::waitForAll();
        ExportHelper::setDialog({});
        ScreenHooks::setFallback({});
        acc.reset();
    }

    void barsTapsAndExport()
    {
        // Set by hand because no report run came before; the export takes its title from here, as
        // the check after the save button shows.
        Report::title = QStringLiteral("بیشترین خروجی کالا");
        auto *s = new ActivityTopsScreen(QStringLiteral("most_output"), {top(3, 31, 8), top(1, 0, 2)});
        Common::openActivity(s);
        settle();
        // The largest total is 8, so the rows get 8/8 = 1.0 and 2/8 = 0.25.
        QCOMPARE(s->barFraction(0), 1.0);
        QCOMPARE(s->barFraction(1), 0.25);
        QWidget *list = s->findChild<QWidget *>(QStringLiteral("topsList"));
        QVERIFY(list);
        // The two clicks aim at the middle of the first and second tiles, at 0.5 and 1.5 tile
        // heights.
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(100, ActivityTopsScreen::tileHeight / 2));
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(100, ActivityTopsScreen::tileHeight * 3 / 2));
        QCOMPARE(opened, (QStringList{"ActivityViewSKU:31", "ActivityViewProduct_normal:1"}));

        s->findChild<QToolButton *>(QStringLiteral("saveButton"))->click();
        QCOMPARE(exportTitle, QStringLiteral("بیشترین خروجی کالا"));
        // The title row plus two ranking rows. Index 1 is thus the first ranking row, and its
        // picture goes by the row's id 3, not by its variant 31.
        QCOMPARE(exported.size(), 3);
        QCOMPARE(exported.at(1).imageId, qint64(3));
    }

    void personTapEmptyAndZero()
    {
        auto *people = new ActivityTopsScreen(QStringLiteral("most_buy"), {top(4, 0, 0)});
        Common::openActivity(people);
        settle();
        QCOMPARE(people->barFraction(0), 0.0); // the largest total is 0: no bar
        // The key most_buy makes the row a person, so id 4 opens the person view and not a
        // product.
        people->openRow(0);
        QCOMPARE(opened, QStringList{"ActivityViewPerson:4"});
        Common::closePage(people);
        settle();

        auto *empty = new ActivityTopsScreen(QStringLiteral("most_sell"), {});
        Common::openActivity(empty);
        settle();
        empty->findChild<QToolButton *>(QStringLiteral("saveButton"))->click();
        QCOMPARE(exported.size(), 1); // the title row only
        QTest::keyClick(empty, Qt::Key_Escape);
        settle();
        QVERIFY(!MyPopup::topmost());
        QVERIFY(!host->top<ActivityTopsScreen>());
    }

    // With the program's dialog, a ranking and the summed sales open it with their rows.
    void exportsOpenTheDialog()
    {
        // Takes the place of the recorder from init(), so this test looks at the real dialog and
        // not at exported.
        ExportHelper::installDialog();
        Report::title = QStringLiteral("بیشترین خروجی کالا");
        auto *s = new ActivityTopsScreen(QStringLiteral("most_output"), {top(3, 31, 8), top(1, 0, 2)});
        Common::openActivity(s);
        settle();
        s->findChild<QToolButton *>(QStringLiteral("saveButton"))->click();
        settle();
        QVERIFY(ExportDialog::current());
        QCOMPARE(ExportDialog::current()->rows().size(), 3);
        QCOMPARE(ExportDialog::current()->columns().first().name, QStringLiteral("تصویر"));
        // The first dialog must be gone before the second export, or the wait for
        // ExportDialog::current() below would be met by the old one.
        while (MyPopup::closeTopmost())
            settle();

        stocktest::product(1);
        const qint64 sale =
            DB::insert(QStringLiteral("buy_sell"), {{"buyer_id", qint64(5)}, {"seller_id", qint64(-1)}}, false);
        stocktest::move(1, 1, 0, 3, {{"buy_sell_id", sale}});
        ReportsScreens::tajmiSells({sale});
        QVERIFY(QTest::qWaitFor([] { return ExportDialog::current() != nullptr; }, 20000));
        // The title row and the one product sold. The first column is not the picture here, unlike
        // in the ranking's export.
        QCOMPARE(ExportDialog::current()->rows().size(), 2);
        QVERIFY(ExportDialog::current()->columns().first().name != QStringLiteral("تصویر"));
    }

    void summedSales()
    {
        stocktest::product(1);
        const qint64 sale =
            DB::insert(QStringLiteral("buy_sell"), {{"buyer_id", qint64(5)}, {"seller_id", qint64(-1)}}, false);
        stocktest::move(1, 1, 0, 3, {{"buy_sell_id", sale}});
        // Goes through the registered name with the ids as a variant list, the way another screen
        // would; the stopped run below calls tajmiSells() directly.
        ScreenHooks::open(QStringLiteral("ActivityTops.tajmiSells"), {{QStringLiteral("ids"), QVariantList{sale}}});
        QVERIFY(Waiting::_shared().isShown());
        QVERIFY(QTest::qWaitFor([this] { return !exported.isEmpty(); }, 20000));
        QVERIFY(!Waiting::_shared().isShown());
        QCOMPARE(exportTitle, QStringLiteral("تجمیع"));
        QCOMPARE(exported.size(), 2);

        // Emptied so that the final check can only be about the second run.
        exported.clear();
        ReportsScreens::tajmiSells({sale});
        // Cancel is pressed before the event loop turns again. Waiting for the worker and then
        // settling gives a late result its chance to arrive, so an empty list means it was
        // dropped.
        Waiting::_shared().overlay()->findChild<QPushButton *>(QStringLiteral("waitCancel"))->click();
        DbWorker::waitForAll();
        settle();
        QVERIFY(exported.isEmpty());
        QVERIFY(!Waiting::_shared().isShown());
    }
};

QTEST_MAIN(tst_ActivityTops)
#include "tst_activity_tops.moc"
