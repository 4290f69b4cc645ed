/*
 * Drives the picker of returnable invoice lines through its real widgets and checks what it hands
 * back to its opener. The setup seeds an account with two sales to one customer, the page is
 * launched by name with a callback that collects its results, and the tests then tap rows by
 * position and apply. A position refers to the rows shown at that moment, so opening a tile shifts
 * the rows below it and the order of taps matters. Account and host are made anew for each test,
 * and the screen hooks must be installed before a page is opened by name.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "screens/LineItemsHost.h"

#include "core/Login.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "lineitems/ListMaker.h"
#include "records/ListStruct.h"
#include "lineitems/screens/LineItemScreens.h"
#include "lineitems/screens/ListMakerView.h"
#include "lineitems/screens/ReturnLinePopup.h"
#include "returns/screens/ActivitySelectProductFromTransactions.h"
#include "returns/screens/ReturnViewScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyList.h"
#include "ui/ScreenFallback.h"

#include <QListView>
#include <QPushButton>
#include <QtTest>

using drive::settle;

// The returned-lines picker opened by name, as the line editor opens it, and driven by taps on
// its rows, its search field and its floating button.
class TestReturnPickerScreen : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Gives each test its own account name: picker_screen_1, picker_screen_2 and so on. QTest runs
    // the test functions on one object, so members keep their values from test to test until init
    // resets them.
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    qint64 customer = 0, lonely = 0;
    qint64 older = 0, newer = 0;
    QList<qint64> olderLines, newerLines;
    // Gets one entry per answer, so its size tells an answer with nothing ticked from no answer.
    QList<QVariant> answers;

    // Stores a sale by the shop (seller_id -1) to customer, with a new product and one line for
    // each name. The line ids go to olderLines while older is still 0 and to newerLines
    // afterwards, so the caller must assign the first result to older before calling again. Both
    // sales get the same date_time, so the dates cannot decide which one is listed first.
    qint64 sale(const QStringList &products)
    {
        const qint64 id = DB::insert(QStringLiteral("buy_sell"),
                                     {{"buyer_id", customer},
                                      {"seller_id", qint64(-1)},
                                      {"amount", "1000"},
                                      {"date_time", "1405/09/24 - 10:30:00"}},
                                     true);
        QList<qint64> lines;
        for (const QString &name : products) {
            const qint64 product = DB::insert(QStringLiteral("product"), {{"name", name}, {"unit", "عدد"}}, true);
            lines << DB::insert(QStringLiteral("in_out"),
                                {{"buy_sell_id", id}, {"product_id", product}, {"output", "2"}, {"fee", "500"}}, true);
        }
        (older ? newerLines : olderLines) = lines;
        return id;
    }
    ActivitySelectProductFromTransactions *open(qint64 person, bool sale = true)
    {
        ScreenHooks::open(
            QStringLiteral("ActivitySelectProductFromTransactions"),
            ScreenHooks::withResult({{QStringLiteral("isBackFromSell"), sale}, {QStringLiteral("person_id"), person}},
                                    [this](const QVariant &v) { answers << v; }));
        settle();
        return host->top<ActivitySelectProductFromTransactions>();
    }
    // A real click on a row of the list.
    static void click(ActivitySelectProductFromTransactions *page, int row)
    {
        QListView *view = page->list()->view();
        const QRect r = view->visualRect(view->model()->index(row, 0));
        // A failed QVERIFY returns from this helper only; the calling test carries on without the
        // click having been made.
        QVERIFY(r.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        settle();
    }
    // Reads the rows from top to bottom, tiles and lines mixed, since both keep their id under
    // Qt::UserRole. Invoice and line ids come from different tables and may be equal, so compare
    // whole lists, where the position tells them apart.
    static QList<qint64> rowIds(ActivitySelectProductFromTransactions *page)
    {
        QList<qint64> out;
        QAbstractItemModel *m = page->list()->view()->model();
        for (int i = 0; i < m->rowCount(); ++i)
            out << m->index(i, 0).data(Qt::UserRole).toLongLong();
        return out;
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("picker_screen_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ScreenFallback::install();
        ReturnViewScreens::install();
        customer = DB::insert(QStringLiteral("person"), {{"name", "مشتری"}}, true);
        lonely = DB::insert(QStringLiteral("person"), {{"name", "تنها"}}, true);
        // The zero in older sends the first sale's lines to olderLines. A value left from the
        // previous test would send both sets to newerLines and leave stale ids in olderLines.
        older = newer = 0;
        older = sale({QStringLiteral("چای"), QStringLiteral("قند"), QStringLiteral("نمک")});
        newer = sale({QStringLiteral("برنج")});
        answers.clear();
    }
    void cleanup()
    {
        // Goes down in the reverse order of init: dialogs first, then the host with its pages, and
        // the account last, so no page outlives the data it reads.
        drive::closeDialogs();
        host.reset();
        acc.reset();
    }

    void tickAcrossInvoicesAndApply()
    {
        ActivitySelectProductFromTransactions *page = open(customer);
        QVERIFY(page);
        QCOMPARE(page->state().title(), QStringLiteral("لیست فروشها"));
        // Newest first, every tile closed.
        QCOMPARE(rowIds(page), (QList<qint64>{newer, older}));
        click(page, 1);
        QCOMPARE(rowIds(page), (QList<qint64>{newer, older, olderLines[0], olderLines[1], olderLines[2]}));
        click(page, 0);
        QCOMPARE(rowIds(page),
                 (QList<qint64>{newer, newerLines[0], older, olderLines[0], olderLines[1], olderLines[2]}));
        // With both tiles open, row 4 is olderLines[1], row 3 is olderLines[0] and row 1 is
        // newerLines[0], so the choice now holds them in that order.
        click(page, 4);
        click(page, 3);
        click(page, 1);
        // Ticked twice: unticked, then ticked again at the end of the choice.
        click(page, 3);
        click(page, 3);
        QVERIFY(page->applyText().contains(QStringLiteral("اعمال کالاهای انتخابی")));
        QVERIFY(page->applyText().contains(QStringLiteral("۳")));

        // A ticked row takes the selected look: red ink on grey.
        const QImage img = page->list()->view()->viewport()->grab().toImage();
        // Row 1 is the ticked newerLines[0]; row 5 is olderLines[2], which was not tapped and
        // serves as the control.
        const QRect ticked = page->list()->view()->visualRect(page->list()->view()->model()->index(1, 0));
        const QRect free = page->list()->view()->visualRect(page->list()->view()->model()->index(5, 0));
        const auto reddish = [&img](const QRect &r) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); y += 2)
                for (int x = r.left(); x <= r.right(); x += 2) {
                    // Samples every second pixel both ways and counts strong red with little green
                    // and blue, which leaves out grey ground and dark text.
                    const QColor c = img.pixelColor(x, y);
                    n += c.red() > 150 && c.green() < 100 && c.blue() < 100;
                }
            return n;
        };
        QVERIFY(reddish(ticked) > 20);
        QCOMPARE(reddish(free), 0);

        // Turns null when the page is destroyed, which shows that applying closes the page for
        // real and does not merely hide it.
        QPointer<ActivitySelectProductFromTransactions> guard(page);
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        settle();
        QVERIFY(!guard);
        QCOMPARE(answers.size(), 1);
        // The answer keeps the order of ticking, not of the list. Unticking olderLines[0] left
        // [olderLines[1], newerLines[0]], and ticking it again put it last.
        QCOMPARE(answers.first().toList(), (QVariantList{olderLines[1], newerLines[0], olderLines[0]}));
    }

    void searchKeepsTheChoice()
    {
        ActivitySelectProductFromTransactions *page = open(customer);
        // Opening the newer tile puts its single line at row 1, which the next tap ticks.
        click(page, 0);
        click(page, 1); // برنج
        // A product of the older invoice, never opened, is found.
        page->appBar()->setText(QStringLiteral("قند"));
        settle();
        QCOMPARE(rowIds(page), (QList<qint64>{older}));
        page->appBar()->setText(QStringLiteral("هیچ"));
        settle();
        QVERIFY(page->showsEmptyView());
        page->appBar()->setText(QString());
        settle();
        QVERIFY(!page->showsEmptyView());
        page->apply();
        settle();
        QCOMPARE(answers.size(), 1);
        // The ticked line was out of sight during both searches and still comes back as the whole
        // answer.
        QCOMPARE(answers.first().toList(), QVariantList{newerLines[0]});
    }

    // The line editor of a return of a sale opens the picker by name and turns the ticked
    // lines into return lines that point at them.
    void fromTheLineEditor()
    {
        LineItemScreens::install();
        ReturnViewScreens::install();
        auto *editor = new LineItemsHost({.mode = 5, .buyer_id = customer, .seller_id = -1});
        Common::openActivity(editor);
        settle();
        for (MyBtn *b : editor->view()->buttons())
            if (b->text() == QStringLiteral("انتخاب کالا از لیست معاملات"))
                b->click();
        settle();
        ActivitySelectProductFromTransactions *page = host->top<ActivitySelectProductFromTransactions>();
        QVERIFY(page);
        // Row 1 opens the older invoice, giving newer, older and its three lines. Row 4 is then
        // olderLines[2] and row 2 is olderLines[0].
        click(page, 1);
        click(page, 4);
        click(page, 2);
        page->apply();
        settle();
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d && d->findChild<ReturnLinePopup *>());
        for (MyBtn *b : d->findChildren<MyBtn *>())
            if (b->text() == QStringLiteral("افزودن همه")) {
                // The loop ends right after the click, so no button pointer gathered before it is
                // read once the popup has reacted.
                b->click();
                break;
            }
        settle();
        QList<qint64> attached;
        for (const auto &line : editor->maker().lines)
            attached << line->back_attach_id;
        QCOMPARE(attached, (QList<qint64>{olderLines[2], olderLines[0]}));
    }

    void emptyChoice()
    {
        // lonely has no invoices, and false asks for purchases, which also covers the other title.
        ActivitySelectProductFromTransactions *page = open(lonely, false);
        QVERIFY(page);
        QCOMPARE(page->state().title(), QStringLiteral("لیست خریدها"));
        QVERIFY(page->showsEmptyView());
        QVERIFY(page->applyButton()->isVisible() && page->applyButton()->isEnabled());
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        settle();
        QVERIFY(!host->top<ActivitySelectProductFromTransactions>());
        QCOMPARE(answers.size(), 1);
        // Applying with nothing ticked still answers once, with an empty list, so the opener's
        // callback must accept one.
        QVERIFY(answers.first().toList().isEmpty());
    }
};

// The page is made of widgets, so the runner needs a full application object. The moc include
// below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestReturnPickerScreen)
#include "tst_return_picker_screen.moc"
