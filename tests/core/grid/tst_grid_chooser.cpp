/*
 * Checks the choosing of grid columns and the queue of grid notices without opening a window. Four
 * tests start a GridColumnChoice from the same seven columns and a list of chosen keys, change it
 * through toggles and searches, and read it back as groups, counts and a result. The last posts
 * two notices and follows the queue's signals while the event loop runs. Each test builds its own
 * object, so their order does not matter.
 */
#include "core/grid/GridColumnChoice.h"
#include "core/grid/GridNoticeQueue.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
QList<GridColumn> catalogue()
{
    auto col = [](const char *key, const char *title, const char *group) {
        GridColumn c = GridColumn::of(QString::fromUtf8(key), QString::fromUtf8(title));
        c.group = QString::fromUtf8(group);
        return c;
    };
    return {col("name", "نام کالا", "عمومی"),
            col("product_code", "کد کالا", "عمومی"),
            col("buy_price", "قیمت خرید", "قیمت‌ها"),
            col("sell_price", "قیمت فروش", "قیمت‌ها"),
            col("unit", "واحد", "واحدها"),
            col("online_price", "قیمت آنلاین", "فروشگاه آنلاین"),
            col("info", "توضیحات", "توضیحات")};
}
} // namespace

class TestGridChooser : public QObject
{
    Q_OBJECT
private slots:
    void resultFollowsTheCatalogue();
    void groupToggleUnderASearch();
    void footerToggleIgnoresTheSearch();
    void emptyChoiceCannotConfirm();
    void noticesWaitTheirTurn();
};

void TestGridChooser::resultFollowsTheCatalogue()
{
    // "gone_key" matches no column: it counts among the 3 chosen but is left out of the result, so
    // two more toggles give four keys, in catalogue order.
    GridColumnChoice c(catalogue(), {"sell_price", "gone_key", "name"});
    QCOMPARE(c.selectedCount(), 3);
    c.toggle(QStringLiteral("info"));
    c.toggle(QStringLiteral("buy_price"));
    QCOMPARE(c.result(), (QStringList{"name", "buy_price", "sell_price", "info"}));
    const auto groups = c.groups();
    QCOMPARE(groups.size(), 5);
    QCOMPARE(groups[1].title, QStringLiteral("قیمت‌ها"));
    QCOMPARE(groups[1].selected, 2);
    QVERIFY(groups[1].allSelected());
}

void TestGridChooser::groupToggleUnderASearch()
{
    GridColumnChoice c(catalogue(), {"name"});
    // The spaces around the word must not matter, or no title would match.
    c.setSearch(QStringLiteral(" قیمت "));
    auto groups = c.groups();
    QCOMPARE(groups.size(), 2); // the price group and the online shop's price
    QCOMPARE(groups[0].columns.size(), 2);
    // The online price matches the search too, but sits in another group and stays unchosen.
    c.toggleGroup(QStringLiteral("قیمت‌ها"));
    QVERIFY(c.isSelected(QStringLiteral("buy_price")));
    QVERIFY(c.isSelected(QStringLiteral("sell_price")));
    QVERIFY(!c.isSelected(QStringLiteral("online_price")));
    // The general group's code is hidden by the search and is not touched.
    c.setSearch(QStringLiteral("نام"));
    c.toggleGroup(QStringLiteral("عمومی")); // its only match, the name, is chosen: it goes
    QVERIFY(!c.isSelected(QStringLiteral("name")));
    QVERIFY(!c.isSelected(QStringLiteral("product_code")));
    c.setSearch(QStringLiteral("هیچ"));
    QVERIFY(c.groups().isEmpty());
    QCOMPARE(c.selectedCount(), 2); // the badge counts what the search hides
}

void TestGridChooser::footerToggleIgnoresTheSearch()
{
    GridColumnChoice c(catalogue(), {});
    // The search matches just the unit column, yet the toggle takes all seven.
    c.setSearch(QStringLiteral("واحد"));
    c.toggleAll();
    QVERIFY(c.allSelected());
    QCOMPARE(c.result().size(), 7);
    // With everything chosen, the same call clears the choice.
    c.toggleAll();
    QCOMPARE(c.selectedCount(), 0);
}

void TestGridChooser::emptyChoiceCannotConfirm()
{
    GridColumnChoice c(catalogue(), {"name"});
    QVERIFY(c.canConfirm());
    c.toggle(QStringLiteral("name"));
    QVERIFY(!c.canConfirm());
    QVERIFY(c.result().isEmpty());
}

void TestGridChooser::noticesWaitTheirTurn()
{
    GridNoticeQueue q;
    QSignalSpy shown(&q, &GridNoticeQueue::shown);
    QSignalSpy hidden(&q, &GridNoticeQueue::hidden);
    q.post(QStringLiteral("چسبانده شد"));
    q.post(QStringLiteral("بازگردانی شد: چسباندن"));
    // The second notice waits, so one signal has been sent.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(q.current(), QStringLiteral("چسبانده شد"));
    QCOMPARE(q.waiting(), 1);
    // This runs the event loop until the first notice's time is up.
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 10000);
    QCOMPARE(q.current(), QStringLiteral("بازگردانی شد: چسباندن"));
    // One notice gives way to the next directly; hidden comes once the queue is empty.
    QCOMPARE(hidden.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(hidden.size(), 1, 10000);
    QCOMPARE(q.current(), QString());
}

QTEST_GUILESS_MAIN(TestGridChooser)
#include "tst_grid_chooser.moc"
