/*
 * Runs the shop's two five-row forms, sliders and off codes, as real widgets against a local test
 * server, and checks both what the user sees and what is sent. The server environment and account
 * are built once, while a new screen host, the shop's seeded rows, the login values and an empty
 * request log are set up before each test. A test opens a screen by name, waits for its read to
 * finish, fills or saves the rows, then looks at the shown view, dialog, snack bar and logged
 * requests. Login, the wait overlay and the dialogs are shared by the whole process, so the setup
 * and cleanup steps have to put them back between tests.
 */
#include "NetTestEnv.h"
#include "StandInShop.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "shop/OnlineShopForms.h"
#include "shop/screens/ActivityOnlineOffCodes.h"
#include "shop/screens/ActivityOnlineSliders.h"
#include "shop/screens/OnlineShopViews.h"
#include "shop/screens/ShopScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyText.h"
#include "ui/Waiting.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

namespace {

// Gives the first non-empty text in the visible snack bar, trying MyText children before plain
// labels. No bar, a hidden bar or a bar without text all give an empty string, so the tests can
// poll this until the message they expect appears.
QString snackText()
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

// Parses one form field of a logged request as JSON. Text that is not a JSON array comes out as an
// empty array, so check the size before indexing into the result.
QJsonArray sentArray(const StandInServer::Request &r, const QString &field)
{
    return QJsonDocument::fromJson(r.http.field(field).toUtf8()).array();
}

} // namespace

// Qt Test runs the private slots: initTestCase and cleanupTestCase once, init and cleanup around
// each test function and also around each row of a _data function. A row therefore never sees the
// scripts or the log of the row before it.
class TestOnlineShopScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> m_net;
    std::unique_ptr<TestAccount> m_acc;
    // Rebuilt for every test, so pages left open by one test are gone before the next one starts.
    std::unique_ptr<ScreenHost> m_host;
    StandInServer &server() { return m_net->server(); }

    // Lets the event loop settle before taking the top page, but does not wait for the server's
    // reply. Use openLoaded when the test needs the rows that were read.
    template <typename T>
    T *openScreen(const QString &name)
    {
        ScreenHooks::open(name);
        ScreenHost::settle();
        return m_host->top<T>();
    }
    // Adds a wait of up to 20 seconds for the read to finish. It reports failure as a null pointer
    // because QVERIFY returns without a value and cannot be used in a function that returns one;
    // the caller's QVERIFY(page) then stops the test.
    template <typename T>
    T *openLoaded(const QString &name)
    {
        T *page = openScreen<T>(name);
        if (page && !QTest::qWaitFor([&page] { return page->loaded(); }, 20000))
            return nullptr;
        return page;
    }
    // Writes all five rows, blanking those past the end of the list, so nothing remains from the
    // read or an earlier fill. One pair, for example, sets row 0 and clears rows 1 to 4.
    void fill(OnlineShopRowsPage *page, const QList<QPair<QString, QString>> &rows)
    {
        for (int i = 0; i < 5; ++i) {
            page->field(i, 0)->setText(i < rows.size() ? rows[i].first : QString());
            page->field(i, 1)->setText(i < rows.size() ? rows[i].second : QString());
        }
    }

private slots:
    void initTestCase()
    {
        m_net = std::make_unique<NetTestEnv>();
        // A failure here makes Qt Test skip the test functions, so they can rely on m_net being
        // usable.
        QVERIFY2(m_net->ok(), qPrintable(m_net->error()));
        m_acc = std::make_unique<TestAccount>(QStringLiteral("shopscreens"));
        StandInServer::AccountState a;
        a.userName = m_acc->user;
        // The password and shop code must stay equal to the ones init gives to Login, and the shop
        // code also names the shop that init seeds.
        a.password = QStringLiteral("pw1");
        a.shopCode = QStringLiteral("1001");
        server().addAccount(a);
    }

    void init()
    {
        m_host = std::make_unique<ScreenHost>(QSize(1000, 760));
        ShopScreens::install();
        // A scripted reply that was not used up would otherwise answer a request of the next test.
        server().clearScripts();
        StandInShopState::Shop &shop = server().shopState().shop(QStringLiteral("1001"));
        // Seeded again each time because slidersSave replaces the stored array on the server. Two
        // rows out of five leave blank rows to check as well.
        shop.sliders =
            QJsonDocument::fromJson("[{\"img\":\"https://s.example/1.jpg\",\"link\":\"https://s.example/p/1\"},"
                                    "{\"img\":\"https://s.example/2.jpg\",\"link\":\"https://s.example/p/2\"}]")
                .array();
        shop.offCodes = QJsonDocument::fromJson("[{\"code\":\"YALDA\",\"percent\":\"15\"}]").array();
        // Tests compare exact request counts, so the log has to start empty.
        server().clearLog();
        // Undoes what tests change in Login: the "refused" rows point it at a closed port, and
        // noRight logs in as a marketer.
        Login::setServer(server().host(Role::Account));
        Login::setLoginPassword(QStringLiteral("pw1"));
        Login::setShopCode(QStringLiteral("1001"));
        Login::setLogAsMarketer(false);
    }

    // Runs after a failed test too. A failed check returns from the middle of a test, so an
    // overlay or dialog may still be open here and would show up in the next test's checks.
    void cleanup()
    {
        Common::dismissWait();
        drive::closeDialogs();
        m_host.reset();
    }

    void cleanupTestCase()
    {
        // Released in the reverse order of creation: the account first, then the environment it
        // was created under.
        m_acc.reset();
        m_net.reset();
    }

    // The seeded sliders fill the rows in order; Tab walks each row's picture, then its destination.
    void slidersLoad()
    {
        auto *page = openLoaded<ActivityOnlineSliders>(QStringLiteral("ActivityOnlineSliders"));
        QVERIFY(page);
        QCOMPARE(page->shownView(), QStringLiteral("form"));
        QCOMPARE(page->rows().size(), 5);
        QCOMPARE(page->rows()[0], (QPair<QString, QString>{"https://s.example/1.jpg", "https://s.example/p/1"}));
        QCOMPARE(page->rows()[1], (QPair<QString, QString>{"https://s.example/2.jpg", "https://s.example/p/2"}));
        // Rows without stored data read back as a pair of empty strings; the row count stays five.
        QCOMPARE(page->rows()[2], (QPair<QString, QString>{}));
        QCOMPARE(page->field(0, 0)->labelText(), QStringLiteral("لینک تصویر 1"));
        QCOMPARE(page->field(4, 1)->labelText(), QStringLiteral("لینک مقصد 5"));
        QCOMPARE(page->field(0, 0)->maxLength(), 100);
        page->field(0, 0)->editor()->setFocus();
        // Focus may arrive only after the window becomes active, and the key clicks below go to
        // whichever widget has it, so wait for it first.
        QTRY_COMPARE(QApplication::focusWidget(), page->field(0, 0)->editor());
        // Field number i maps to row i / 2 and column i % 2: 1 is row 0's destination, 2 is row
        // 1's picture, 3 is row 1's destination.
        for (int i = 1; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), page->field(i / 2, i % 2)->editor());
        }
        // Opening the screen must read once; a second read could overwrite what the user has begun
        // to type.
        QCOMPARE(server().requests(Role::Account, "get_slider").size(), 1);
    }

    // How the read's replies show.
    void readReplies_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("how"); // 0 scripted, 1 no server, 2 stall past the limit
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("view"); // what is shown after; "closed" when the page left
        QTest::addColumn<QString>("said"); // the dialog's text, or the snack bar's
        // Builds an array of seven rows, two more than the form holds, to check that the first
        // five are kept. The separator is empty for the first object and a comma for the others.
        QByteArray seven = "[";
        for (int i = 1; i <= 7; ++i)
            seven += QStringLiteral("%1{\"img\":\"https://x/%2.jpg\",\"link\":\"https://x/%2\"}")
                         .arg(i > 1 ? "," : "")
                         .arg(i)
                         .toUtf8();
        seven += "]";
        const QString s = "ActivityOnlineSliders", c = "ActivityOnlineOffCodes";
        // "not_found" and an empty body both mean that nothing is stored yet, so the form opens
        // with blank rows instead of reporting a failure.
        QTest::newRow("not_found") << s << 0 << QByteArray("not_found") << 200 << "form" << QString();
        QTest::newRow("empty body") << c << 0 << QByteArray() << 200 << "form" << QString();
        QTest::newRow("seven") << s << 0 << seven << 200 << "form" << QString();
        // Case matters in the reply: "error" leaves the page on its loading view with a snack bar,
        // while "Error" closes it with a dialog.
        QTest::newRow("error") << s << 0 << QByteArray("error") << 200 << "loading"
                               << OnlineShopViews::errorNoticeText();
        QTest::newRow("Error") << c << 0 << QByteArray("Error") << 200 << "closed" << QStringLiteral("خطا");
        // The body alone would be a valid empty list, so this row shows that the status is what
        // closes the page.
        QTest::newRow("500") << c << 0 << QByteArray("[]") << 500 << "closed" << QStringLiteral("خطا");
        QTest::newRow("stall") << s << 2 << QByteArray() << 0 << "closed" << QStringLiteral("خطا");
        QTest::newRow("refused") << c << 1 << QByteArray() << 0 << "retry" << QString();
    }
    void readReplies()
    {
        QFETCH(QString, screen);
        QFETCH(int, how);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, view);
        QFETCH(QString, said);
        const QString action = screen.endsWith("Sliders") ? "get_slider" : "get_off_code";
        if (how == 1)
            Login::setServer(QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()));
        else if (how == 2)
            server().script(Role::Account, action, 0,
                            Reply::stall(2 * NetTimeouts::scaled(OnlineShop::kFormTimeoutMs)));
        else
            server().script(Role::Account, action, 0, Reply::text(body, status));
        ScreenHooks::open(screen);
        // Taken without settling first, because a quick failure may close the page. The QPointer
        // turns null if the page is deleted, which keeps the checks below from using a dead
        // pointer.
        QPointer<OnlineShopRowsPage> page = qobject_cast<OnlineShopRowsPage *>(m_host->top());
        QVERIFY(page);
        if (view == "closed") {
            // A closed page may be deleted already or merely be off the top of the host; either
            // counts.
            QTRY_VERIFY_WITH_TIMEOUT(!page || m_host->top() != page, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), said, 5000);
            QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
            return;
        }
        if (view == "loading") {
            // Wait for the message before looking at the view: it shows that the reply has been
            // handled, so the loading view seen next is the one that remains afterwards.
            QTRY_COMPARE_WITH_TIMEOUT(snackText(), said, 20000);
            QCOMPARE(page->shownView(), view);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(page->shownView(), view, 20000);
        if (view == "retry") {
            // The retry asks again, and a server that answers brings the form.
            Login::setServer(server().host(Role::Account));
            QPushButton *again = nullptr;
            // Picks the retry button by its text and skips hidden ones.
            for (QPushButton *b : page->findChildren<QPushButton *>())
                if (b->isVisible() && b->text() == QStringLiteral("تلاش دوباره"))
                    again = b;
            QVERIFY(again);
            again->click();
            QTRY_COMPARE_WITH_TIMEOUT(page->shownView(), QStringLiteral("form"), 20000);
            // This row sets no script, so the second request gets the code that init seeded.
            QCOMPARE(page->rows()[0], (QPair<QString, QString>{"YALDA", "15"}));
            return;
        }
        // Of the rows that get this far, only "seven" has an array as its body; its fifth row must
        // hold the fifth picture.
        if (body.startsWith('[')) {
            QCOMPARE(page->rows()[4].first, QStringLiteral("https://x/5.jpg"));
        } else {
            for (const auto &r : page->rows())
                QVERIFY(r.first.isEmpty() && r.second.isEmpty());
        }
    }

    // The save's checks stop it with the first refusal; what passes is sent in row order.
    void slidersSave()
    {
        auto *page = openLoaded<ActivityOnlineSliders>(QStringLiteral("ActivityOnlineSliders"));
        QVERIFY(page);
        // The picture is fine and the destination has a "<", so the refusal must come from the
        // check on the second column.
        fill(page, {{"https://s.example/1.jpg", "https://s.example/a<b"}});
        page->save();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(drive::dialogText(), OnlineShopForms::illegalCharMessage("<"));
        drive::closeDialogs();
        // Has no forbidden character, so it passes the first check and is stopped by the one for
        // web addresses.
        fill(page, {{"https://s.example/1.jpg", "javascript:alert(1)"}});
        page->save();
        ScreenHost::settle();
        QCOMPARE(drive::dialogText(), OnlineShopForms::notWebAddressMessage());
        drive::closeDialogs();
        // Saving no sliders at all is refused, unlike the off codes, where an empty list is sent.
        fill(page, {});
        page->save();
        ScreenHost::settle();
        QCOMPARE(drive::dialogText(), OnlineShopForms::emptyMessage());
        drive::closeDialogs();
        QVERIFY(server().requests(Role::Account, "update_slider").isEmpty());

        // Rows 1 and 3 complete, row 2 a picture only; "ok" closes the screen.
        fill(page, {{"https://s.example/1.jpg", "https://s.example/p/1#top"},
                    {"https://s.example/2.jpg", ""},
                    {"https://s.example/3.jpg", "https://s.example/p/3"}});
        QPointer<ActivityOnlineSliders> guard(page);
        page->save();
        // The overlay must be up as soon as save() returns, before any reply can have been
        // handled.
        QVERIFY(Waiting::_shared().isShown());
        QTRY_VERIFY_WITH_TIMEOUT(!guard || m_host->top() != guard, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), OnlineShopViews::savedText(), 5000);
        QVERIFY(!Waiting::_shared().isShown());
        const auto sent = server().requests(Role::Account, "update_slider");
        QCOMPARE(sent.size(), 1);
        const QJsonArray a = sentArray(sent.first(), "slider");
        // Three rows were filled but two are sent: the row without a destination is left out
        // without a message, and the third row moves up to index 1.
        QCOMPARE(a.size(), 2);
        QCOMPARE(a[0].toObject().value("link").toString(), QStringLiteral("https://s.example/p/1#top"));
        QCOMPARE(a[1].toObject().value("img").toString(), QStringLiteral("https://s.example/3.jpg"));
        QCOMPARE(server().shopState().shop("1001").sliders, a);
    }

    // The update's replies: the overlay always goes; "error" and no connection keep the form.
    void updateReplies_data()
    {
        QTest::addColumn<int>("how"); // 0 scripted, 1 no server, 2 stall
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("said");
        // The "said" column is a dialog's text when the page closes and a snack bar's when it
        // stays. It is empty for "Error", where the snack bar is not checked.
        QTest::newRow("error") << 0 << QByteArray("error") << 200 << false << OnlineShopViews::errorNoticeText();
        QTest::newRow("Error") << 0 << QByteArray("Error") << 200 << false << QString();
        // With 403 even an "ok" body does not count as saved; the page closes with the error
        // dialog.
        QTest::newRow("403") << 0 << QByteArray("ok") << 403 << true << QStringLiteral("خطا");
        QTest::newRow("stall") << 2 << QByteArray() << 0 << true << QStringLiteral("خطا");
        QTest::newRow("refused") << 1 << QByteArray() << 0 << false << OnlineShopViews::noConnectionText();
    }
    void updateReplies()
    {
        QFETCH(int, how);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, closes);
        QFETCH(QString, said);
        auto *page = openLoaded<ActivityOnlineOffCodes>(QStringLiteral("ActivityOnlineOffCodes"));
        QVERIFY(page);
        // The server is changed only after the form has loaded, so the read succeeds and just the
        // save is refused or delayed.
        if (how == 1)
            Login::setServer(QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()));
        else if (how == 2)
            server().script(Role::Account, "update_off_code", 0,
                            Reply::stall(2 * NetTimeouts::scaled(OnlineShop::kFormTimeoutMs)));
        else
            server().script(Role::Account, "update_off_code", 0, Reply::text(body, status));
        QPointer<ActivityOnlineOffCodes> guard(page);
        page->save();
        QVERIFY(Waiting::_shared().isShown());
        QTRY_VERIFY_WITH_TIMEOUT(!Waiting::_shared().isShown(), 20000);
        ScreenHost::settle();
        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!guard || m_host->top() != guard, 5000);
            QCOMPARE(drive::dialogText(), said);
            return;
        }
        // When the page stays, the message must not be a dialog, and the form must be the shown
        // view again.
        QCOMPARE(m_host->top(), page);
        QCOMPARE(page->shownView(), QStringLiteral("form"));
        QCOMPARE(drive::dialogText(), QString());
        if (!said.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(snackText(), said, 5000);
        // Still usable: the fields take typing.
        QVERIFY(page->field(1, 0)->editor()->isEnabled());
    }

    // The codes' save: a refused row stops it with a snack bar; no code at all sends "[]".
    void codesSave()
    {
        auto *page = openLoaded<ActivityOnlineOffCodes>(QStringLiteral("ActivityOnlineOffCodes"));
        QVERIFY(page);
        QCOMPARE(page->rows()[0], (QPair<QString, QString>{"YALDA", "15"}));
        QCOMPARE(page->field(0, 1)->labelText(), QStringLiteral("درصد تخفیف 1"));
        // Two good rows come before the bad one, and still nothing may be sent: 100.5 is above the
        // limit of 100, and one refused row stops the whole save.
        fill(page, {{"A", "10"}, {"B", "20"}, {"C", "100.5"}});
        page->save();
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), OnlineShopForms::aboveHundredMessage(), 5000);
        // Persian digits are refused in the percent field. The expected text differs from the one
        // before, so a snack bar still showing the first message cannot satisfy the wait.
        fill(page, {{"A", "۵۰"}});
        page->save();
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), OnlineShopForms::notNumberMessage(), 5000);
        QVERIFY(server().requests(Role::Account, "update_off_code").isEmpty());

        // Neither row is complete: one has no percent, the other no code. Both are dropped without
        // a refusal, which leaves an empty array to send.
        fill(page, {{"A", ""}, {"", "5"}});
        QPointer<ActivityOnlineOffCodes> guard(page);
        page->save();
        QTRY_VERIFY_WITH_TIMEOUT(!guard || m_host->top() != guard, 20000);
        const auto sent = server().requests(Role::Account, "update_off_code");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().http.field("off_code"), QStringLiteral("[]"));
    }

    // An employee without the right sees the no-permission view and sends nothing.
    void noRight()
    {
        // Being logged in as a marketer makes the access rights count, so both the admin right and
        // the shop right are set to 0.
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        Access::setValue("online_shop", 0);
        for (const QString &name :
             {QStringLiteral("ActivityOnlineSliders"), QStringLiteral("ActivityOnlineOffCodes")}) {
            auto *page = openScreen<OnlineShopRowsPage>(name);
            QVERIFY(page);
            QCOMPARE(page->shownView(), QStringLiteral("noPermission"));
            // Called directly, because the method itself has to refuse and not just the view that
            // hides the form.
            page->save();
            ScreenHost::settle();
        }
        // Gives a wrongly sent request time to reach the log; checking at once could miss it.
        QTest::qWait(300);
        QVERIFY(server().requests().isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestOnlineShopScreens)
#include "tst_online_shop_screens.moc"
