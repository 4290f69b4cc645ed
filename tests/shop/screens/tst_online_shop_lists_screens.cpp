#include "NetTestEnv.h"
#include "StandInShop.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "shop/screens/ActivityOnlineComments.h"
#include "shop/screens/ActivityOnlineSellList.h"
#include "shop/screens/OnlineShopViews.h"
#include "shop/screens/ShopScreens.h"
#include "ui/CommonUi.h"
#include "ui/ConnectionErrors.h"
#include "ui/MyAppBar.h"
#include "ui/MyList.h"
#include "ui/MyText.h"
#include "ui/Waiting.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

namespace {

// Gives the text of the visible notice, or an empty string when there is none. MyText children are
// asked for their source text first; plain labels are the fallback.
QString shopListsSnack()
{
    QWidget *bar = Common::currentSnackBar();
    if (!bar || !bar->isVisible())
        return {};
    for (MyText *t : bar->findChildren<MyText *>())
        if (!t->sourceText().isEmpty())
            return t->sourceText();
    for (QLabel *l : bar->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            return l->text();
    return {};
}

// A missing entry or label gives a marker text instead of a null access, so the comparison in the
// test fails with a readable message.
QString entryLabel(QWidget *entry, const QString &name)
{
    auto *l = entry ? entry->findChild<QLabel *>(name) : nullptr;
    return l ? l->text() : QStringLiteral("<none>");
}

// Text that isn't a JSON array gives an empty array without any error, so a typing slip in the
// data below shows up as missing records.
QJsonArray shopListsArray(const char *json) { return QJsonDocument::fromJson(json).array(); }

} // namespace

class TestOnlineShopListsScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> m_net;
    // Made after m_net and released before it.
    std::unique_ptr<TestAccount> m_acc;
    std::unique_ptr<ScreenHost> m_host;
    // Ids passed to the invoice screen's hook, in the order they were opened; emptied before each
    // test.
    QList<qint64> m_openedInvoices;
    // Valid only between initTestCase() and cleanupTestCase(), while m_net exists.
    StandInServer &server() { return m_net->server(); }
    // A reference into the server's own state: init() fills it through this, and a test can read
    // back what a request changed. The code must match the shop code of the account and of the
    // login.
    StandInShopState::Shop &shop() { return server().shopState().shop(QStringLiteral("1001")); }

    // Opens a screen by name and waits up to 20 seconds for its first read to finish. Null means
    // either that another page is on top or that the read never completed, so callers check the
    // result. It doesn't suit replies that leave a page unloaded; those tests open the screen
    // themselves.
    template <typename T>
    T *openLoaded(const QString &name)
    {
        ScreenHooks::open(name);
        ScreenHost::settle();
        T *page = m_host->top<T>();
        if (page && !QTest::qWaitFor([&page] { return page->loaded(); }, 20000))
            return nullptr;
        return page;
    }

private slots:
    void initTestCase()
    {
        // Installed once for the run; the tests of failed replies read the dialogs that connection
        // errors bring up.
        installConnectionErrorPresenter();
        m_net = std::make_unique<NetTestEnv>();
        // Stops here with the environment's own error text, since every later step needs the
        // server.
        QVERIFY2(m_net->ok(), qPrintable(m_net->error()));
        m_acc = std::make_unique<TestAccount>(QStringLiteral("shoplists"));
        // The user name, password and shop code have to agree with what init() puts into Login, or
        // the server would be asked with an identity it doesn't hold.
        StandInServer::AccountState a;
        a.userName = m_acc->user;
        a.password = QStringLiteral("pw1");
        a.shopCode = QStringLiteral("1001");
        server().addAccount(a);
    }

    void init()
    {
        m_host = std::make_unique<ScreenHost>(QSize(1000, 760));
        ShopScreens::install();
        m_openedInvoices.clear();
        // Takes the place of the real invoice screen: the id is noted and no page opens, so the
        // sales page stays on top and one test can open several invoices.
        ScreenHooks::set(QStringLiteral("ActivityViewBuySell"),
                         [this](const ScreenHooks::Args &args, std::function<void()>) {
                             m_openedInvoices << args.value(QStringLiteral("buy_sell_id")).toLongLong();
                         });
        // Drops replies scripted by an earlier test, so one that wasn't used up can't answer here.
        server().clearScripts();
        // Set again for every test because approving a comment changes the server's copy. The
        // statuses 0, 5 and 1 cover three display texts, and the third comment carries markup in
        // each of its customer texts.
        shop().comments = shopListsArray(
            "[{\"id\":11,\"product_id\":3,\"status\":0,\"name\":\"Sara\",\"title\":\"Good\",\"comment\":\"Fine "
            "tea\",\"add_date\":\"1405/09/20\"},"
            "{\"id\":12,\"product_id\":3,\"status\":5,\"name\":\"Ali\",\"title\":\"t\",\"comment\":\"c\","
            "\"add_date\":\"1405/09/21\"},"
            "{\"id\":13,\"product_id\":4,\"status\":1,\"name\":\"<b>x</b><a href='javascript:1'>y</a>\","
            "\"title\":\"<b>x</b><a href='javascript:1'>y</a>\",\"comment\":\"<b>x</b><a "
            "href='javascript:1'>y</a>\",\"add_date\":\"1405/09/22\"}]");
        // The three sales cover a filled pay code, an absent one and an empty one. The middle id
        // is 0, for a sale with no invoice to open, and the first description has a line break in
        // HTML form.
        shop().sales = shopListsArray(
            "[{\"buy_sell_id\":5,\"amount\":150,\"add_date\":\"2024-03-20 14:05:00\",\"pay_code\":\"PX-1\","
            "\"info\":\"a<br>b\"},"
            "{\"buy_sell_id\":0,\"amount\":20,\"add_date\":\"2024-03-21 09:00:00\",\"info\":\"box of 50\"},"
            "{\"buy_sell_id\":8,\"amount\":33,\"add_date\":\"2024-03-22 09:00:00\",\"pay_code\":\"\","
            "\"info\":\"tea\"}]");
        // The counts of requests in the tests start from here.
        server().clearLog();
        Login::setServer(server().host(Role::Account));
        Login::setLoginPassword(QStringLiteral("pw1"));
        Login::setShopCode(QStringLiteral("1001"));
        // Has to be set back each time, as the test of the missing right signs in as an employee.
        Login::setLogAsMarketer(false);
    }

    void cleanup()
    {
        // The wait indicator is shared by all pages and would outlast the window, so it is
        // dismissed before the host goes.
        Common::dismissWait();
        drive::closeDialogs();
        m_host.reset();
        // The handler captures this object, so it is taken out after each test and not left behind
        // in the global hooks.
        ScreenHooks::set(QStringLiteral("ActivityViewBuySell"), {});
    }

    void cleanupTestCase()
    {
        // The reverse of the order in which they were made: the account goes while the server is
        // still there.
        m_acc.reset();
        m_net.reset();
    }

    // The comments in reply order, their status texts, and customers' texts shown as written.
    void commentsShow()
    {
        auto *page = openLoaded<ActivityOnlineComments>(QStringLiteral("ActivityOnlineComments"));
        QVERIFY(page);
        QCOMPARE(page->shownView(), QStringLiteral("list"));
        QCOMPARE(page->comments().size(), 3);
        // The entry widgets may appear after the data has arrived, hence the retry even though the
        // page is loaded.
        QTRY_COMPARE(page->entries().size(), 3);
        QWidget *first = page->entries().at(0);
        QCOMPARE(entryLabel(first, "commentName"), QStringLiteral("Sara"));
        QCOMPARE(entryLabel(first, "commentStatus"), QStringLiteral("(در انتظار تایید...)"));
        QCOMPARE(entryLabel(first, "commentTitle"), QStringLiteral("Good"));
        QCOMPARE(entryLabel(first, "commentDate"), QStringLiteral("1405/09/20"));
        // This comment has status 5 on the server, and the screen shows it as deleted.
        QCOMPARE(entryLabel(page->entries().at(1), "commentStatus"), QStringLiteral("(حذف شده)"));
        QWidget *odd = page->entries().at(2);
        QCOMPARE(entryLabel(odd, "commentStatus"), QStringLiteral("(تایید شده)"));
        // The same string as in the third comment's name, title and text. It must come out
        // character for character.
        const QString raw = QStringLiteral("<b>x</b><a href='javascript:1'>y</a>");
        for (const char *name : {"commentName", "commentTitle", "commentText"}) {
            auto *l = odd->findChild<QLabel *>(name);
            QVERIFY(l);
            QCOMPARE(l->text(), raw);
            // With automatic format detection a label would render the tags, so the equal text
            // above isn't enough: the format has to be plain as well.
            QCOMPARE(l->textFormat(), Qt::PlainText);
            QVERIFY(!l->openExternalLinks());
        }
        // The three buttons take the keyboard in order.
        QPushButton *approve = page->button(0, 1);
        // button() takes the entry's position and then the action: 1 approves, 2 rejects, 3
        // deletes, as the captions at the end of this test confirm.
        QVERIFY(approve);
        approve->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), approve);
        QTest::keyClick(approve, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->button(0, 2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->button(0, 3));
        QCOMPARE(page->button(0, 1)->text(), QStringLiteral("تایید"));
        QCOMPARE(page->button(0, 2)->text(), QStringLiteral("رد"));
        QCOMPARE(page->button(0, 3)->text(), QStringLiteral("حذف"));
    }

    // Approving shows the new status only after "ok"; the stand-in keeps it.
    void commentApprove()
    {
        auto *page = openLoaded<ActivityOnlineComments>(QStringLiteral("ActivityOnlineComments"));
        QVERIFY(page);
        page->button(0, 1)->click();
        // The wait shows as soon as the click returns, and the entry still has its old status
        // because the server hasn't answered yet.
        QVERIFY(Waiting::_shared().isShown());
        QCOMPARE(entryLabel(page->entries().at(0), "commentStatus"), QStringLiteral("(در انتظار تایید...)"));
        QTRY_VERIFY_WITH_TIMEOUT(!Waiting::_shared().isShown(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(entryLabel(page->entries().at(0), "commentStatus"), QStringLiteral("(تایید شده)"),
                                  20000);
        // Exactly one request, with the id 11 of the first comment and not its position 0.
        const auto sent = server().requests(Role::Account, "update_comment_status");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().http.field("comment_id"), QStringLiteral("11"));
        QCOMPARE(sent.first().http.field("status"), QStringLiteral("1"));
        QCOMPARE(shop().comments.at(0).toObject().value("status").toInt(), 1);
        // A deleted comment stays, marked, until the next read.
        page->openMenu(1);
        // The menu offers the same three actions as the buttons; the last one deletes.
        auto *menu = page->findChild<QMenu *>(QStringLiteral("commentMenu"));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("حذف"));
        // Triggered directly, without a mouse position on the popup. The menu is then closed so
        // that it doesn't hold on to the input.
        menu->actions().at(2)->trigger();
        menu->close();
        QTRY_COMPARE_WITH_TIMEOUT(server().requests(Role::Account, "update_comment_status").size(), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!Waiting::_shared().isShown(), 20000);
        QCOMPARE(page->comments().size(), 3);
        // The comment started with status 5, which already reads as deleted, so only the number 3
        // shows that the action took effect. The list still has three entries because nothing is
        // removed locally.
        QCOMPARE(page->comments().at(1).status, 3);
    }

    // The status change's other replies.
    void commentUpdateReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("said");
        // The first two rows differ only in the capital letter. The lower-case word brings the
        // error notice; for the other no text is expected, and the status stays as it was in both.
        QTest::newRow("error") << QByteArray("error") << 200 << false << OnlineShopViews::errorNoticeText();
        QTest::newRow("Error") << QByteArray("Error") << 200 << false << QString();
        // The body says ok, yet the failed HTTP status decides: the page closes and a dialog
        // reports it.
        QTest::newRow("500") << QByteArray("ok") << 500 << true << QStringLiteral("خطا");
    }
    void commentUpdateReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, closes);
        QFETCH(QString, said);
        // The page may be deleted while the test waits for it to close. The guarded pointer then
        // turns null, where a plain one would dangle.
        QPointer<ActivityOnlineComments> page =
            openLoaded<ActivityOnlineComments>(QStringLiteral("ActivityOnlineComments"));
        QVERIFY(page);
        // Scripted only after the page has loaded, as the reply is meant for the click that
        // follows.
        server().script(Role::Account, "update_comment_status", 0, Reply::text(body, status));
        page->button(0, 1)->click();
        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!page || m_host->top() != page, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), said, 5000);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!Waiting::_shared().isShown(), 20000);
        // An empty text means that no notice is compared, not that its absence is checked.
        if (!said.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(shopListsSnack(), said, 5000);
        // Both the label and the record must keep status 0, so neither was changed ahead of a
        // confirmed reply.
        QCOMPARE(entryLabel(page->entries().at(0), "commentStatus"), QStringLiteral("(در انتظار تایید...)"));
        QCOMPARE(page->comments().at(0).status, 0);
    }

    // The read's replies: an empty list, "error" (progress view stays), a failed status.
    void commentReadReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("said");
        // An empty array is a valid answer here: the list view appears with no entries.
        QTest::newRow("empty") << QByteArray("[]") << 200 << "list" << QString();
        QTest::newRow("error") << QByteArray("error") << 200 << "loading" << OnlineShopViews::errorNoticeText();
        // The array is readable, but the status alone makes the page close.
        QTest::newRow("500") << QByteArray("[]") << 500 << "closed" << QStringLiteral("خطا");
    }
    void commentReadReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, view);
        QFETCH(QString, said);
        // Has to come before the screen opens, because opening already sends the read.
        server().script(Role::Account, "get_all_comments", 0, Reply::text(body, status));
        ScreenHooks::open(QStringLiteral("ActivityOnlineComments"));
        QPointer<ActivityOnlineComments> page = m_host->top<ActivityOnlineComments>();
        QVERIFY(page);
        // Either the page object is gone or another page is on top; both count as closed.
        if (view == "closed") {
            QTRY_VERIFY_WITH_TIMEOUT(!page || m_host->top() != page, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), said, 5000);
            QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
            return;
        }
        if (view == "loading") {
            // The notice marks the moment when the reply has been handled. Only after it does the
            // unchanged loading view mean anything, since that view is also the starting state.
            QTRY_COMPARE_WITH_TIMEOUT(shopListsSnack(), said, 20000);
            QCOMPARE(page->shownView(), QStringLiteral("loading"));
            QVERIFY(!page->loaded());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(page->loaded(), 20000);
        QCOMPARE(page->shownView(), QStringLiteral("list"));
        QVERIFY(page->entries().isEmpty());
    }

    // The sales: amount, payment state, description lines and the Jalali date.
    void salesShow()
    {
        auto *page = openLoaded<ActivityOnlineSellList>(QStringLiteral("ActivityOnlineSellList"));
        QVERIFY(page);
        QCOMPARE(page->shownView(), QStringLiteral("list"));
        QCOMPARE(page->appBar()->searchField()->placeholderText(), QStringLiteral("جستجو در فروش‌ها"));
        const auto all = page->allRecords();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].invoice_id, 5);
        QCOMPARE(all[0].amount, 150.0);
        // The break tag of the reply has become a newline, which gives the two lines counted
        // below.
        QCOMPARE(all[0].info, QStringLiteral("a\nb"));
        QCOMPARE(all[0].infoLines, 2);
        // The expected date comes from the same converter, so this checks that the sale's own
        // timestamp is converted, not the calendar arithmetic.
        QCOMPARE(all[0].date, MyDate::convertToShamsi(QStringLiteral("2024-03-20 14:05:00")));
        // The second sale has no pay code in the reply and the third an empty one; both end up as
        // an empty string.
        QCOMPARE(all[1].pay_code, QString());
        QCOMPARE(all[2].pay_code, QString());
        QCOMPARE(page->list()->view()->model()->rowCount(), 3);
        // The entry of a sale with two description lines stands taller than one with one.
        QListView *view = page->list()->view();
        // Row 0 has two description lines and row 1 has one, so equal heights would mean that the
        // line count is ignored in the layout.
        QVERIFY(view->visualRect(view->model()->index(0, 0)).height()
                > view->visualRect(view->model()->index(1, 0)).height());
        // Opening the page costs a single read.
        QCOMPARE(server().requests(Role::Account, "pay_list").size(), 1);
    }

    // A click opens the invoice of an id above 0; Enter too; an id of 0 does nothing.
    void salesOpen()
    {
        auto *page = openLoaded<ActivityOnlineSellList>(QStringLiteral("ActivityOnlineSellList"));
        QVERIFY(page);
        QListView *view = page->list()->view();
        ScreenHost::settle();
        // Row 1 is the sale with id 0. It is clicked first, while the list of opened invoices is
        // still empty, so any entry at all would come from this click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
        QVERIFY(m_openedInvoices.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        QCOMPARE(m_openedInvoices, (QList<qint64>{5}));
        view->setFocus();
        // Row 2 holds id 8. Making it current before pressing Return adds 8 behind the 5 from the
        // mouse click.
        view->setCurrentIndex(view->model()->index(2, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(m_openedInvoices, (QList<qint64>{5, 8}));
    }

    // "50" finds the amount 150 and the description holding 50; a record matched again follows.
    void salesSearch()
    {
        auto *page = openLoaded<ActivityOnlineSellList>(QStringLiteral("ActivityOnlineSellList"));
        QVERIFY(page);
        // Keyboard focus is only given to widgets of the active window, so the focus checks below
        // need this first.
        m_host->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host->window()));
        // The keyboard starts on the list.
        QTRY_COMPARE(QApplication::focusWidget(), page->list()->view());
        // Uses the platform's own key for Find and sends it to whichever widget has the focus,
        // here the list.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Find);
        QTRY_COMPARE(QApplication::focusWidget(), page->appBar()->searchField());
        page->appBar()->searchField()->setText(QStringLiteral("50"));
        // Record 0 matches through its amount 150, record 1 through "box of 50"; the third, with
        // 33 and "tea", doesn't match.
        QCOMPARE(page->shownIndexes(), (QList<int>{0, 1}));
        page->appBar()->searchField()->setText(QStringLiteral("tea"));
        QCOMPARE(page->shownIndexes(), (QList<int>{2}));
        page->appBar()->searchField()->setText(QStringLiteral("a"));
        // The order depends on the search before. "tea" left only record 2 on show; it also
        // contains "a" and stays in front, then record 0 comes in through "a\nb" and is put after
        // it. Setting "a" straight from the full list would not test this.
        QCOMPARE(page->shownIndexes(), (QList<int>{2, 0}));
        QCOMPARE(page->list()->view()->model()->rowCount(), 2);
        page->appBar()->searchField()->setText(QString());
        // Clearing the search brings back the reply's order, not the order in which the records
        // were matched.
        QCOMPARE(page->shownIndexes(), (QList<int>{0, 1, 2}));
        // F5 reads again.
        QTest::keyClick(page->appBar()->searchField(), Qt::Key_F5);
        // The second request proves that F5 works from within the search field; the records are
        // then complete again.
        QTRY_COMPARE_WITH_TIMEOUT(server().requests(Role::Account, "pay_list").size(), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(page->allRecords().size(), 3, 20000);
    }

    // The list's replies other than a list of sales.
    void salesReplies_data()
    {
        QTest::addColumn<int>("how"); // 0 scripted, 1 stall past the limit
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("said");
        // Unlike the comments page, which shows its list view with no entries, this page has a
        // separate view for an empty answer.
        QTest::newRow("none") << 0 << QByteArray("[]") << 200 << "empty" << QString();
        QTest::newRow("error 500") << 0 << QByteArray("error") << 500 << "loading" << OnlineShopViews::tryLaterText();
        QTest::newRow("stall") << 1 << QByteArray() << 0 << "loading" << OnlineShopViews::tryLaterText();
        // "any" is a marker for the branch at the end of the test: the dialog's title is compared
        // there instead of its text.
        QTest::newRow("503") << 0 << QByteArray("[]") << 503 << "loading" << QString("any");
    }
    void salesReplies()
    {
        QFETCH(int, how);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, view);
        QFETCH(QString, said);
        // The stall lasts twice the scaled time limit, so the client's own timeout ends the
        // request before the server would answer. The status column isn't used in this case.
        if (how == 1)
            server().script(Role::Account, "pay_list", 0,
                            Reply::stall(2 * NetTimeouts::scaled(OnlineShop::kPayListTimeoutMs)));
        else
            server().script(Role::Account, "pay_list", 0, Reply::text(body, status));
        ScreenHooks::open(QStringLiteral("ActivityOnlineSellList"));
        auto *page = m_host->top<ActivityOnlineSellList>();
        QVERIFY(page);
        if (view == "empty") {
            QTRY_VERIFY_WITH_TIMEOUT(page->loaded(), 20000);
            QCOMPARE(page->shownView(), QStringLiteral("empty"));
            return;
        }
        if (said == "any") // the connection error's own message
            QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), QStringLiteral("خطا"), 60000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), said, 60000);
        // A failed read leaves this page open and still in its loading view, whereas the comments
        // page closes on a failed status.
        QCOMPARE(m_host->top(), page);
        QCOMPARE(page->shownView(), QStringLiteral("loading"));
        QVERIFY(page->allRecords().isEmpty());
    }

    // An employee without the right sees the no-permission view on both and sends nothing.
    void noRight()
    {
        Login::setLogAsMarketer(true);
        // Both values are cleared, so neither the admin right nor the shop right can let the
        // employee in.
        Access::setValue("admin", 0);
        Access::setValue("online_shop", 0);
        ScreenHooks::open(QStringLiteral("ActivityOnlineComments"));
        ScreenHost::settle();
        auto *comments = m_host->top<ActivityOnlineComments>();
        QVERIFY(comments);
        QCOMPARE(comments->shownView(), QStringLiteral("noPermission"));
        // Called directly, past the hidden controls: the methods themselves have to refuse, not
        // just the view.
        comments->read();
        comments->changeStatus(11, 1);
        ScreenHooks::open(QStringLiteral("ActivityOnlineSellList"));
        ScreenHost::settle();
        auto *sales = m_host->top<ActivityOnlineSellList>();
        QVERIFY(sales);
        QCOMPARE(sales->shownView(), QStringLiteral("noPermission"));
        sales->read();
        // An absence can't be waited for, so a request sent by mistake gets 300 ms to reach the
        // server's log.
        QTest::qWait(300);
        // Asks for all requests of all roles, so a call to any other command would be caught too.
        QVERIFY(server().requests().isEmpty());
        QVERIFY(!Waiting::_shared().isShown());
    }
};

QTEST_MAIN(TestOnlineShopListsScreens)
#include "tst_online_shop_lists_screens.moc"
