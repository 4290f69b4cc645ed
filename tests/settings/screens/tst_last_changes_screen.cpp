// The recent-changes log's screen, driven through its widgets on a signed-in account.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "settings/screens/ActivityLastChanges.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/MyList.h"
#include "ui/MyText.h"

#include <QLineEdit>
#include <QListView>
#include <QtTest>

using namespace drive;

// Each test gets its own account holding the three rows init() inserts, opens the log through
// openLog(), acts on real widgets and then reads the page or the list in opened. Row counts are
// compared with a baseline taken at opening, so a test does not depend on what else a new account
// may have logged.
class TestLastChangesScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    // cleanup() resets this ahead of acc. Left to the destructor the order would be the opposite,
    // because members are destroyed in reverse order of declaration.
    std::unique_ptr<ScreenHost> host;
    std::unique_ptr<TestAccount> acc;
    int serial = 0;
    QStringList opened; // "name:args" of each screen opened through the registry's fallback

    // Opens the log by its registered name, so install() must have run. An empty user sends no
    // argument at all rather than an empty insert_by_user. Callers check the returned page for
    // null.
    ActivityLastChanges *openLog(const QString &user = {})
    {
        ScreenHooks::open(QStringLiteral("ActivityLastChanges"),
                          user.isEmpty() ? ScreenHooks::Args{} : ScreenHooks::Args{{"insert_by_user", user}});
        // Keyboard focus is only reported inside an active window, and two tests wait for the
        // search field to have it. A failed activation merely warns, so tests that need no focus
        // still run.
        host->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(host->window()))
            qWarning("the window did not become active");
        ScreenHost::settle();
        return host->top<ActivityLastChanges>();
    }

    // Counts the rows left after filtering. The page must have a list, which is not so for a user
    // who is not an administrator.
    int shownRows(ActivityLastChanges *page) const { return page->list()->view()->model()->rowCount(); }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("lastchanges_screen_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        Login::setLogAsMarketer(false);
        ActivityLastChanges::install();
        opened.clear();
        // Opened records are noted here instead of shown. A screen N called with a=1 and b=2 is
        // noted as "N:a=1,b=2", which lets a test tell two records of the same kind apart.
        ScreenHooks::setFallback([this](const QString &name, const ScreenHooks::Args &args, std::function<void()>) {
            QStringList parts;
            for (auto it = args.cbegin(); it != args.cend(); ++it)
                parts << it.key() + u'=' + it.value().toString();
            opened << name + u':' + parts.join(u',');
        });
        const qint64 ali = DB::insert("person", {{"name", QStringLiteral("علی")}}, true, false);
        DB::insert("buy_sell", {{"seller_id", qint64(-1)}, {"buyer_id", ali}}, true, false);
        DB::insert("product", {{"name", QStringLiteral("سیب")}}, true, false);
    }
    void cleanup()
    {
        host.reset();
        acc.reset();
        Login::setLogAsMarketer(false);
    }

    void searchKindsAndSectionsNarrowTheList()
    {
        ActivityLastChanges *page = openLog();
        QVERIFY(page);
        QVERIFY(!page->showsEmpty());
        const int all = shownRows(page);
        QVERIFY(all >= 3);
        // The search field has the focus at opening; typing filters on the captions.
        QTRY_VERIFY(page->appBar()->searchField()->hasFocus());
        page->appBar()->searchField()->insert(QStringLiteral("فروش"));
        ScreenHost::settle();
        QCOMPARE(shownRows(page), 1);
        page->appBar()->searchField()->clear();
        ScreenHost::settle();
        QCOMPARE(shownRows(page), all);

        const QList<MyCheckBox *> boxes = page->filterBoxes();
        QCOMPARE(boxes.size(), 6);
        // Every kind off: the empty view with its text.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(boxes.at(i), Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(page->showsEmpty());
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(boxes.at(i), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(shownRows(page), all);
        // A section box reads again: the products go, a product added meanwhile comes with them.
        QTest::mouseClick(boxes.at(4), Qt::LeftButton);
        ScreenHost::settle();
        // With all = 3 the list drops to 2 here, and after the insert and the second click it
        // shows 4. Filtering rows already in memory would give 3, so the last count proves a new
        // read.
        QCOMPARE(shownRows(page), all - 1);
        DB::insert("product", {{"name", QStringLiteral("گلابی")}}, true, false);
        QTest::mouseClick(boxes.at(4), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(shownRows(page), all + 1);
    }

    void clickAndEnterOpenTheRecord()
    {
        ActivityLastChanges *page = openLog();
        QVERIFY(page);
        QListView *view = page->list()->view();
        // Down from the search field walks into the list; Enter opens the line.
        QTRY_VERIFY(page->appBar()->searchField()->hasFocus());
        QTest::keyClick(page->appBar()->searchField(), Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 0);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 1);
        QTest::keyClick(view, Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(opened.size(), 1);
        // visualRect() answers in viewport coordinates, so the click is sent to the viewport and
        // not to the view itself.
        const QRect first = view->visualRect(view->model()->index(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
        ScreenHost::settle();
        QCOMPARE(opened.size(), 2);
        // Enter opened row 1 and the mouse row 0, so equal notes would mean that a line opened
        // some other record than its own.
        QVERIFY(opened.at(0) != opened.at(1));
    }

    void oneEmployeesChanges()
    {
        DB::setUserNameSource([] { return QStringLiteral("staff_1"); });
        DB::insert("product", {{"name", QStringLiteral("کار کارمند")}}, true, false);
        // Reset straight after the insert, so that only this one row is written under staff_1 and
        // the rows from init() stay outside the filter.
        DB::setUserNameSource({});
        ActivityLastChanges *page = openLog(QStringLiteral("staff_1"));
        QVERIFY(page);
        QCOMPARE(page->state().userName(), QStringLiteral("staff_1"));
        QCOMPARE(shownRows(page), 1);
    }

    void onlyAdministratorsSeeTheLog()
    {
        Login::setLogAsMarketer(true);
        QVERIFY(!Access::isAdmin());
        ActivityLastChanges *page = openLog();
        QVERIFY(page);
        // The page opens even when access is refused, but without a list, so shownRows() must not
        // be called here. The empty arrayAll shows that no rows were held back behind the empty
        // view.
        QVERIFY(!page->list());
        QVERIFY(page->showsEmpty());
        QVERIFY(page->state().arrayAll.isEmpty());
    }
};

QTEST_MAIN(TestLastChangesScreen)
#include "tst_last_changes_screen.moc"
