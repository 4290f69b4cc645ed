// The product pager of the order-taking catalogue over lines of its own: where it opens, its
// paging, the count bar's stock rules, the rights that hide the buy price and the stock.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "orders/screens/ActivityCatalog.h"
#include "records/ListStruct.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace drive;

namespace {

void product(qint64 id, const QString &name, KeyValues extra = {})
{
    KeyValues v{{"product_id", id}, {"name", name}, {"sell_price", "1000"}, {"unit", QStringLiteral("عدد")}};
    v.append(extra);
    DB::insert(QStringLiteral("product"), v, false, false);
}

void stock(qint64 productId, double in)
{
    DB::insert(QStringLiteral("inventory"),
               {{"product_id", productId}, {"sku_id", 0}, {"store_id", 1}, {"input", in}, {"output", 0.0}}, false,
               false);
}

} // namespace

// The pager on its own, over lines of its own.
class tst_OrderPager : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<ScreenHost> host;
    std::unique_ptr<TestAccount> acc;
    QList<ListStruct> store;
    int changes = 0;

    // Opens a pager over count lines numbered from product 1, so the line at index i is product i
    // + 1. The page works on pointers into store, which must stay unchanged while it is open:
    // close an earlier pager before calling this again, since clear() destroys the lines it still
    // points to.
    ActivityCatalog *open(int position, bool orderUnavailable = false, bool unlimited = false, int count = 3)
    {
        store.clear();
        for (int i = 0; i < count; ++i) {
            ListStruct l;
            l.product_id = i + 1;
            l.name = QStringLiteral("کالا %1").arg(i + 1);
            l.fee = 1000;
            store.append(l);
        }
        // Pointers are taken after the last append, because a growing QList may move its elements
        // and leave earlier pointers dangling.
        QList<ListStruct *> lines;
        for (ListStruct &l : store)
            lines.append(&l);
        auto *p = ActivityCatalog::details(
            orderUnavailable, position, unlimited, [this] { ++changes; }, lines, true, true);
        Common::openActivity(p);
        settle();
        return p;
    }

private slots:
    // Product 1 is the one with a record and stock. Products 2 and up exist just as lines, which
    // gives bounds() its case without stock.
    void init()
    {
        acc = std::make_unique<TestAccount>(ScreenHost::freshUser("order_pager"));
        host = std::make_unique<ScreenHost>(QSize(800, 700));
        product(1, QStringLiteral("سیب"));
        stock(1, 5);
        changes = 0;
    }
    // The host goes before the account, the reverse of init(). Left to the destructor, acc would
    // go first, being declared after host. The marketer flag is global, so it is reset here to
    // keep the employee login of rightsHideBuyPriceAndStock() out of later tests.
    void cleanup()
    {
        closeDialogs();
        host.reset();
        acc.reset();
        Login::setLogAsMarketer(false);
    }

    // With three lines the valid indexes are 0 to 2: -1 opens at 0, 9 is cut to 2 and 1 is kept.
    void positions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("current");
        QTest::newRow("not found") << -1 << 0;
        QTest::newRow("past the end") << 9 << 2;
        QTest::newRow("inside") << 1 << 1;
    }
    void positions()
    {
        QFETCH(int, position);
        auto *p = open(position);
        QTEST(p->current(), "current");
    }

    void pagingAndPositionText()
    {
        auto *p = open(2, false, false, 12);
        // The label puts the total first and the page, counted from 1, after it: index 2 of 12
        // lines reads 12 and then 3.
        QCOMPARE(p->page()->findChild<QLabel *>(QStringLiteral("pagePosition"))->text(), QStringLiteral("12 از 3"));
        QTest::keyClick(p, Qt::Key_Right);
        QCOMPARE(p->current(), 3);
        QTest::keyClick(p, Qt::Key_Left);
        QTest::keyClick(p, Qt::Key_Left);
        QCOMPARE(p->current(), 1);
        p->page()->findChild<QPushButton *>(QStringLiteral("toLast"))->click();
        settle();
        QCOMPARE(p->current(), 11);
        QTest::keyClick(p, Qt::Key_Right);
        QCOMPARE(p->current(), 11);
        p->page()->findChild<QPushButton *>(QStringLiteral("toFirst"))->click();
        settle();
        QCOMPARE(p->current(), 0);
    }

    // An empty list gives a pager without pages and hence a null count bar. Escape asks before
    // leaving, and the cancel answer keeps the pager on top.
    void noLinesNoPages()
    {
        auto *p = open(0, false, false, 0);
        QCOMPARE(p->pageCount(), 0);
        QVERIFY(!p->countBar());
        QTest::keyClick(p, Qt::Key_Escape);
        QCOMPARE(dialogTitle(), QStringLiteral("خروج"));
        QVERIFY(answer(QStringLiteral("لغو")));
        QCOMPARE(host->top(), static_cast<QWidget *>(p));
    }

    void bounds_data()
    {
        QTest::addColumn<qint64>("productId"); // 1 has a stock of 5, 2 none
        QTest::addColumn<bool>("orderUnavailable");
        QTest::addColumn<bool>("unlimited");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("action"); // "+", "-" or a typed text
        QTest::addColumn<double>("count");
        QTest::newRow("plus at the stock") << qint64(1) << false << false << 5.0 << "+" << 5.0;
        QTest::newRow("plus below the stock") << qint64(1) << false << false << 4.0 << "+" << 5.0;
        QTest::newRow("typed past the stock") << qint64(1) << false << false << 5.0 << "8" << 5.0;
        QTest::newRow("no stock, plus") << qint64(2) << false << false << 0.0 << "+" << 0.0;
        QTest::newRow("no stock, typed") << qint64(2) << false << false << 0.0 << "3" << 0.0;
        // orderUnavailable lifts the stock limit: product 2 has nothing on hand, yet 40 goes to
        // 41.
        QTest::newRow("no stock, ordering unavailable") << qint64(2) << true << false << 40.0 << "+" << 41.0;
        QTest::newRow("unlimited, plus past the stock") << qint64(1) << false << true << 5.0 << "+" << 6.0;
        QTest::newRow("unlimited, typed negative") << qint64(1) << false << true << 2.0 << "-1" << 0.0;
        QTest::newRow("unlimited, typed large") << qint64(1) << false << true << 2.0 << "70" << 70.0;
        // A whole step down from 0.5 would give -0.5, so the result is held at 0.
        QTest::newRow("minus at a half") << qint64(1) << false << false << 0.5 << "-" << 0.0;
        QTest::newRow("minus at 0") << qint64(1) << false << false << 0.0 << "-" << 0.0;
        // The stock of 5 limits increases. Going down from 9 gives 8, not a cut to 5.
        QTest::newRow("minus ignores the stock") << qint64(1) << false << false << 9.0 << "-" << 8.0;
    }
    void bounds()
    {
        QFETCH(qint64, productId);
        QFETCH(bool, orderUnavailable);
        QFETCH(bool, unlimited);
        QFETCH(double, start);
        QFETCH(QString, action);
        auto *p = open(int(productId - 1), orderUnavailable, unlimited);
        // The count is set through the shared line without the pager knowing, so the field has to
        // be synced by hand before any key or click.
        store[int(productId - 1)].count = start;
        p->_syncCountField();
        if (action == QLatin1String("+"))
            p->plusButton()->click();
        else if (action == QLatin1String("-"))
            p->minusButton()->click();
        else {
            // Selecting all makes the typed text replace the old count; otherwise 70 would be
            // added to the 2 already there.
            p->countField()->selectAll();
            QTest::keyClicks(p->countField(), action);
        }
        QTEST(store.at(int(productId - 1)).count, "count");
        QFETCH(double, count);
        QCOMPARE(p->countField()->text(), Formater::formater(count));
    }

    // Both rights at 1 are not enough for an employee, while the owner sees both figures. The
    // labels are read as well, so a price or stock line drawn in spite of the flags would fail the
    // test.
    void rightsHideBuyPriceAndStock()
    {
        auto *owner = open(0);
        QVERIFY(owner->showsBuyPrice() && owner->showsStock());
        // open() clears the lines this pager points to, so it is closed first.
        Common::closePage(owner);
        settle();
        Login::setLogAsMarketer(true);
        Access::setAllPermitonsDeny();
        Access::setValue(QStringLiteral("view_buy_price"), 1);
        Access::setValue(QStringLiteral("view_inventory"), 1);
        auto *employee = open(0);
        QVERIFY(!employee->showsBuyPrice() && !employee->showsStock());
        QStringList texts;
        for (QLabel *l : employee->page()->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY(!texts.join(u'|').contains(QStringLiteral("قیمت خرید: ")));
        QVERIFY(!texts.join(u'|').contains(QStringLiteral("موجودی: ")));
    }
};

QTEST_MAIN(tst_OrderPager)
#include "tst_order_pager.moc"
