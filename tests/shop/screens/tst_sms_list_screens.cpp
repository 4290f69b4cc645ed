/*
 * Tests the list of sent SMS messages and the actions reachable from it, against a scripted
 * StandInServer. The server and one account with three persons live for the whole run, while
 * init() gives each test a new host window, an emptied server log and a blank SMS panel. A test
 * fills the panel with sent messages or scripts a faulty reply, opens the list by name, and then
 * checks both what the page shows and which requests the server received. Since the panel is
 * looked up by the account's user name, it can be used only while server and account exist.
 */
#include "NetTestEnv.h"
#include "StandInSmsPanel.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Connectivity.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "lists/screens/ActivitySelect.h"
#include "person/PersonSelectKinds.h"
#include "shop/screens/ActivitySmsList.h"
#include "shop/screens/ActivitySmsPanelDraft.h"
#include "shop/screens/ShopScreens.h"
#include "ui/CommonUi.h"
#include "ui/ConnectionErrors.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/TopActionCard.h"
#include "ui/Waiting.h"

#include <QMenu>
#include <QPushButton>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

namespace {

const QString kPassword = QStringLiteral("sms-list-secret");

QString textOf(QWidget *in, const char *name)
{
    auto *t = in ? in->findChild<MyText *>(QString::fromLatin1(name)) : nullptr;
    return t ? t->sourceText() : QStringLiteral("<none>");
}

} // namespace

class TestSmsListScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> m_net;
    std::unique_ptr<TestAccount> m_acc;
    std::unique_ptr<ScreenHost> m_host;
    // Ids in the order of insertion; the first belongs to "مریم رضایی", the name that rows()
    // expects.
    QList<qint64> m_persons;
    StandInServer &server() { return m_net->server(); }
    StandInSmsPanelState::Panel &panel() { return server().smsPanelState().panel(m_acc->user); }

    // The part numbers requested so far, in order. init() clears the log, so requests of earlier
    // tests don't show up here.
    QStringList askedParts()
    {
        QStringList parts;
        for (const StandInServer::Request &r : server().requests(Role::Account, QStringLiteral("sms_list")))
            parts << r.http.field(QStringLiteral("part"));
        return parts;
    }

    // Appends n messages, the oldest first. Message ids go on from call to call, but the index
    // starts again at 0, so three calls with n = 1 give three messages with the same person and
    // the same time.
    void addSent(int n, const QString &kind = QStringLiteral("debt"), int state = 1,
                 const QString &text = QStringLiteral("متن"))
    {
        for (int i = 0; i < n; ++i) {
            StandInSmsPanelState::Sent s;
            s.messageId = ++panel().lastMessageId;
            s.mobile = QStringLiteral("09121234567");
            // Goes round the persons: with three of them, messages 0, 3 and 6 belong to the first.
            // The list must not be empty, since its size is the divisor.
            s.personId = m_persons.value(i % m_persons.size());
            // In seconds, one apart within a call; the page keeps the time in milliseconds.
            s.sendDateTime = 1700000000 + i;
            s.deliveryDateTime = s.sendDateTime + 5;
            s.messageText = text;
            s.draftKey = kind;
            s.deliveryState = state;
            panel().sent.append(s);
        }
    }

    // Returns the page once its first part has loaded, or null if it did not open or did not load
    // within 10 seconds. Callers check for null before they go on.
    ActivitySmsList *openList()
    {
        ScreenHooks::open(QStringLiteral("ActivitySmsList"));
        ScreenHost::settle();
        auto *page = m_host->top<ActivitySmsList>();
        if (page && !QTest::qWaitFor([page] { return page->loaded(); }, 10000))
            return nullptr;
        return page;
    }

    bool pressMore(ActivitySmsList *page)
    {
        // The count is taken before the click. Waiting for it to grow and for the fetch to end
        // avoids returning before the request has even gone out. The result says only that the
        // part was answered, so it is also true for a part that failed.
        const int asked = int(server().requests(Role::Account, QStringLiteral("sms_list")).size());
        page->moreButton()->click();
        return QTest::qWaitFor(
            [&] {
                return server().requests(Role::Account, QStringLiteral("sms_list")).size() > asked && !page->fetching();
            },
            10000);
    }

private slots:
    // Runs once before all tests. The environment comes first, because the account is registered
    // with its server, and the persons are inserted last, when the account exists.
    void initTestCase()
    {
        m_net = std::make_unique<NetTestEnv>();
        QVERIFY2(m_net->ok(), qPrintable(m_net->error()));
        installConnectionErrorPresenter();
        m_acc = std::make_unique<TestAccount>(QStringLiteral("smslist"));
        StandInServer::AccountState a;
        a.userName = m_acc->user;
        a.password = kPassword;
        a.shopCode = QStringLiteral("1001");
        server().addAccount(a);
        for (const char *name : {"مریم رضایی", "علی کریمی", "سارا احمدی"})
            m_persons << DB::insert(QStringLiteral("person"),
                                    {{"name", QString::fromUtf8(name)}, {"phone", QStringLiteral("09120001122")}},
                                    true);
    }

    void init()
    {
        m_host = std::make_unique<ScreenHost>(QSize(1000, 760));
        ShopScreens::install();
        PersonSelectKinds::install();
        // Scripted replies and faults are counted per request, so leftovers from one test would
        // hit the requests of the next.
        server().clearScripts();
        server().clearSyncFaults();
        server().clearLog();
        StandInSmsPanelState::Panel &p = panel();
        // Replaces the whole panel through the reference, which resets sent messages, part size
        // and the last message id together.
        p = StandInSmsPanelState::Panel();
        p.credit = 120;
        StandInSmsPanelState::Template t;
        t.header = QStringLiteral("سلام");
        t.footer = QStringLiteral("فروشگاه");
        t.isValid = QStringLiteral("1");
        p.templates.insert(QStringLiteral("debt"), t);
        // Set before every test and not once, because noRightNoRequest logs in as a marketer and
        // would otherwise affect the tests after it.
        Login::setServer(server().host(Role::Account));
        Login::setLoginPassword(kPassword);
        Login::setShopCode(QStringLiteral("1001"));
        Login::setLogAsMarketer(false);
        // A fixed status keeps the tests independent of the network state of the machine they run
        // on.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
    }

    void cleanup()
    {
        // The waiting display and the dialogs are closed while the host window still exists.
        Common::dismissWait();
        drive::closeDialogs();
        m_host.reset();
        // groupSendOfThree switches to Persian digits; other tests must not inherit that.
        MyPreferences::setString(QStringLiteral("showFaNum"), QString());
    }

    void cleanupTestCase()
    {
        // The reverse of the order of creation: the account goes while the server environment is
        // still there.
        m_acc.reset();
        m_net.reset();
    }

    void noRightNoRequest()
    {
        // Rights are looked at for a marketer's login, so it takes this flag together with both
        // values at 0 to lock the page.
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        Access::setValue("sms", 0);
        ScreenHooks::open(QStringLiteral("ActivitySmsList"));
        ScreenHost::settle();
        auto *page = m_host->top<ActivitySmsList>();
        QVERIFY(page);
        QCOMPARE(page->shownView(), QStringLiteral("noPermission"));
        // Leaves time for a request sent late; without the wait, the empty log would prove little.
        QTest::qWait(300);
        QVERIFY(server().requests().isEmpty());
    }

    void emptyFirstPart()
    {
        // Opened by hand, because openList() waits for the end of loading and the "loading" view
        // could no longer be seen.
        ScreenHooks::open(QStringLiteral("ActivitySmsList"));
        auto *page = m_host->top<ActivitySmsList>();
        QVERIFY(page);
        QCOMPARE(page->shownView(), QStringLiteral("loading"));
        QTRY_VERIFY_WITH_TIMEOUT(page->loaded(), 10000);
        QCOMPARE(page->shownView(), QStringLiteral("list"));
        QCOMPARE(askedParts(), QStringList{QStringLiteral("0")});
        const HttpRequestData r = server().requests(Role::Account, QStringLiteral("sms_list")).first().http;
        QCOMPARE(r.field(QStringLiteral("password")), kPassword);
        QCOMPARE(page->creditText(), Formater::formaterBold(120));
        QCOMPARE(page->cards().size(), 3);
        auto *credit = qobject_cast<MyText *>(page->cards().first()->subtitleView());
        QVERIFY(credit && credit->sourceText().contains(Formater::formaterBold(120)));
        QVERIFY(page->rowViews().isEmpty());
        QVERIFY(page->emptyView()->isVisible());
        // With nothing in the first part the button is hidden, whereas in partsInTurn it stays
        // after an empty later part.
        QVERIFY(!page->moreButton()->isVisible());
        QCOMPARE(page->nextPart(), 1);
    }

    // Each press asks for the part after the last one loaded; also after a part that brought
    // nothing, "بیشتر" stays.
    void partsInTurn()
    {
        // 25 messages in parts of 10 arrive as 10, 10, 5 and 0, so the third press asks for part 3
        // and gets nothing.
        panel().partSize = 10;
        addSent(25);
        ActivitySmsList *page = openList();
        QVERIFY(page);
        QCOMPARE(page->rowViews().size(), 10);
        for (int i = 0; i < 3; ++i)
            QVERIFY(pressMore(page));
        QCOMPARE(askedParts(), (QStringList{"0", "1", "2", "3"}));
        QCOMPARE(page->arrayToShow().size(), 25);
        QCOMPARE(page->rowViews().size(), 25);
        QVERIFY(page->moreButton()->isVisible());
        // Newest first, parts appended in order.
        QCOMPARE(page->arrayToShow().first().messageId, panel().sent.last().messageId);
        QCOMPARE(page->arrayToShow().last().messageId, panel().sent.first().messageId);
        // The newest message has index 24, so its time 1700000024 must appear as 1700000024000.
        QCOMPARE(page->arrayToShow().first().sendTime, panel().sent.last().sendDateTime * 1000);
    }

    void failedPartAskedAgain()
    {
        panel().partSize = 2;
        addSent(6);
        // The second request is the one that fails: opening the list uses up the first, and
        // pressing the button sends the second.
        server().script(Role::Account, QStringLiteral("sms_list"), 2, Reply::text("oops", 500));
        ActivitySmsList *page = openList();
        QVERIFY(page);
        QVERIFY(pressMore(page));
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), QStringLiteral("خطا"), 5000);
        drive::closeDialogs();
        // A failed part leaves both the rows and the part counter as they were, so the next press
        // repeats part 1 and skips no messages. The list then grows from 2 to 4.
        QCOMPARE(page->arrayToShow().size(), 2);
        QCOMPARE(page->nextPart(), 1);
        QVERIFY(pressMore(page));
        QCOMPARE(askedParts(), (QStringList{"0", "1", "1"}));
        QCOMPARE(page->arrayToShow().size(), 4);
    }

    void errorClosesTheScreen()
    {
        server().script(Role::Account, QStringLiteral("sms_list"), 1, Reply::text("error"));
        ScreenHooks::open(QStringLiteral("ActivitySmsList"));
        // Held by a QPointer because the page is expected to close by itself, and the pointer
        // becomes null if the page is deleted.
        QPointer<ActivitySmsList> page = m_host->top<ActivitySmsList>();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(m_host->top<ActivitySmsList>() == nullptr, 10000);
    }

    // A row: id, name, mobile, the kind's name (nothing for an unknown kind) and the state's mark.
    void rows()
    {
        // All three messages carry the same time, so their order on the page can't come from it:
        // the one added last is still shown first.
        addSent(1, QStringLiteral("sell"), 0);
        addSent(1, QStringLiteral("x"), 7);
        addSent(1, QStringLiteral("recive"), 1);
        // Looks like the app's own markup, but it comes from outside and must appear letter for
        // letter in the title.
        panel().sent[1].mobile = QStringLiteral("<bold>0912<//bold>");
        ActivitySmsList *page = openList();
        QVERIFY(page);
        QCOMPARE(page->rowViews().size(), 3);
        QWidget *recive = page->rowViews()[0];
        QWidget *other = page->rowViews()[1];
        QWidget *sell = page->rowViews()[2];
        QCOMPARE(textOf(recive, "rowKind"), QStringLiteral(" (دریافت) "));
        QCOMPARE(textOf(other, "rowKind"), QStringLiteral(" () "));
        QCOMPARE(textOf(sell, "rowKind"), QStringLiteral(" (فروش) "));
        QCOMPARE(textOf(other, "rowTitle"),
                 QString::number(panel().sent[1].messageId) + QStringLiteral(" - مریم رضایی | <bold>0912<//bold>"));
        QVERIFY(!other->findChild<MyText *>(QStringLiteral("rowTitle"))->isMarkup());
        const auto mark = [](QWidget *row) {
            return row->findChild<QLabel *>(QStringLiteral("rowState"))->property("deliveryMark").toInt();
        };
        QCOMPARE(mark(recive), int(SmsList::State::Delivered));
        // State 7 is none of the known values used here and is shown as failed.
        QCOMPARE(mark(other), int(SmsList::State::Failed));
        QCOMPARE(mark(sell), int(SmsList::State::Pending));
    }

    // The delivery check from the keyboard; the panel's text shown as it stands.
    void deliveryCheck()
    {
        // Contains both the app's tag form and an HTML one, so neither kind of rendering goes
        // unnoticed.
        const QString markup = QStringLiteral("<bold>سلام<//bold> <b>x</b>");
        addSent(1, QStringLiteral("debt"), 1, markup);
        ActivitySmsList *page = openList();
        QVERIFY(page);
        QWidget *row = page->rowViews().first();
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Return);
        // Checked right after the key press, before the reply can be handled; the result dialog
        // must later find the waiting display gone.
        QVERIFY(Waiting::_shared().isShown());
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), QStringLiteral("اطلاعات تکمیلی"), 10000);
        QVERIFY(!Waiting::_shared().isShown());
        const auto checks = server().requests(Role::Account, QStringLiteral("check_sms"));
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.first().http.field(QStringLiteral("messageId")),
                 QString::number(panel().sent.first().messageId));
        QWidget *d = MyPopup::topmost();
        auto *text = d->findChild<MyText *>(QStringLiteral("deliveryMessageText"));
        QVERIFY(text);
        QCOMPARE(text->sourceText(), markup);
        QVERIFY(!text->isMarkup());
        QCOMPARE(textOf(d, "deliveryState"), QStringLiteral("رسیده به گوشی"));
        QCOMPARE(textOf(d, "deliveryCost"), Formater::formaterBold(1) + QStringLiteral(" پیامک "));
        // The first result has to be closed here, or the title check at the end would pass on the
        // old dialog.
        drive::closeDialogs();

        // The right-click offers the same check.
        QMenu *menu = page->openRowMenu(0);
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("اطلاعات تکمیلی"));
        menu->actions().first()->trigger();
        // The second request proves that the menu asks the server again and doesn't show the
        // earlier answer.
        QTRY_COMPARE_WITH_TIMEOUT(server().requests(Role::Account, QStringLiteral("check_sms")).size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), QStringLiteral("اطلاعات تکمیلی"), 10000);
    }

    void deliveryCheckTimeOutClosesTheScreen()
    {
        addSent(1);
        // The reply is held back for twice the scaled time, so the page has to give up while the
        // server is still silent. It then closes without leaving a waiting display or a dialog
        // behind.
        server().script(Role::Account, QStringLiteral("check_sms"), 1, Reply::stall(NetTimeouts::scaled(10000) * 2));
        ActivitySmsList *page = openList();
        QVERIFY(page);
        page->checkDelivery(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_host->top<ActivitySmsList>() == nullptr, 10000);
        QVERIFY(!Waiting::_shared().isShown());
        QVERIFY(!MyPopup::topmost());
    }

    // From the card to the summary: the picker, the question with the count in the digits
    // chosen, three sends, one dialog naming the three.
    void groupSendOfThree()
    {
        MyPreferences::setString(QStringLiteral("showFaNum"), QStringLiteral("1"));
        // Delays each of the three sends, so that the waiting display stays up long enough to be
        // seen below.
        for (int n = 1; n <= 3; ++n)
            server().syncFault(QStringLiteral("send_sms"), n, {.stallMs = NetTimeouts::scaled(2000)});
        ActivitySmsList *page = openList();
        QVERIFY(page);
        page->sendToGroup();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("انتخاب اشخاص"));
        QCOMPARE(drive::dialogText(), QStringLiteral("لطفا از منوی بعدی اشخاص مورد نظر را انتخاب کنید."));
        QVERIFY(drive::answer(QStringLiteral("باشه")));
        ScreenHost::settle();
        auto *picker = m_host->top<ActivitySelect>();
        QVERIFY(picker);
        QTRY_VERIFY(picker->shownRows().size() >= 3);
        // Selects by id and not by position, since the picker may list other persons too. The rows
        // are read again for each tap.
        for (int i = 0; i < picker->shownRows().size(); ++i)
            if (m_persons.contains(picker->shownRows()[i].id))
                picker->tapRow(i);
        QCOMPARE(picker->selectedIds().size(), 3);
        picker->apply();
        ScreenHost::settle();
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), QStringLiteral("ارسال پیامک گروهی مانده حساب"), 5000);
        QCOMPARE(Formater::formater_int(3), QStringLiteral("۳"));
        QCOMPARE(drive::dialogText(), QStringLiteral("آیا برای ارسال پیامک گروهی مانده حساب برای ۳ شخص مطمئن هستید؟"));
        // Applying the selection must not send anything yet; only the answer to the question does.
        QVERIFY(server().requests(Role::Account, QStringLiteral("send_sms")).isEmpty());
        QVERIFY(drive::answer(QStringLiteral("بله")));
        QTRY_VERIFY_WITH_TIMEOUT(Waiting::_shared().isShown(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost() && MyPopup::topmost()->findChild<QWidget *>("groupSummary"), 10000);
        QVERIFY(!Waiting::_shared().isShown());
        QCOMPARE(server().requests(Role::Account, QStringLiteral("send_sms")).size(), 3);
        QWidget *summary = MyPopup::topmost()->findChild<QWidget *>("groupSummary");
        QStringList names, texts;
        for (MyText *t : summary->findChildren<MyText *>(QStringLiteral("summaryName")))
            names << t->sourceText();
        for (MyText *t : summary->findChildren<MyText *>(QStringLiteral("summaryText")))
            texts << t->sourceText();
        // Both lists are sorted because the order of names in the summary doesn't matter here.
        names.sort();
        QStringList expected{QStringLiteral("مریم رضایی"), QStringLiteral("علی کریمی"), QStringLiteral("سارا احمدی")};
        expected.sort();
        QCOMPARE(names, expected);
        QCOMPARE(texts, QStringList(3, QStringLiteral("پیامک با موفقیت ارسال شد.")));
        // One dialog only, not one per person.
        QCOMPARE(MyPopup::openDialogs().size(), 1);
    }

    void groupSendCancelled()
    {
        ActivitySmsList *page = openList();
        QVERIFY(page);
        // Enters at the confirmation step, without the picker, as only the refusal is tested.
        page->confirmGroupSend(m_persons);
        QVERIFY(drive::answer(QStringLiteral("لغو")));
        QTest::qWait(200);
        QVERIFY(server().requests(Role::Account, QStringLiteral("send_sms")).isEmpty());
        QVERIFY(!MyPopup::topmost());
    }

    void templatesCardOpensTheEditor()
    {
        ActivitySmsList *page = openList();
        QVERIFY(page);
        QTest::mouseClick(page->cards()[1], Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(m_host->top<ActivitySmsPanelDraft>());
    }
};

QTEST_MAIN(TestSmsListScreens)
#include "tst_sms_list_screens.moc"
