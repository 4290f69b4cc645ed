// The questions, videos, contact and API screens against the stand-in server.
#include "NetTestEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/CustomHttpClient.h"
#include "core/Connectivity.h"
#include "core/Login.h"
#include "settings/screens/ActivityAPI.h"
#include "settings/screens/ActivityContactUs.h"
#include "settings/screens/ActivityFAQ.h"
#include "settings/screens/ActivityHelpVideo.h"
#include "ui/CommonUi.h"
#include "ui/ConnectionErrors.h"
#include "ui/MyAppBar.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using Role = StandInServer::Role;

class TestHelpScreens : public QObject
{
    Q_OBJECT
    std::unique_ptr<NetTestEnv> net;
    std::unique_ptr<ScreenHost> host;
    std::unique_ptr<TestAccount> acc;
    // Addresses the screens asked to open, in order. The opener set in init appends here instead
    // of starting a browser.
    QList<QUrl> opened;
    // Raised before use, so accounts run help_1, help_2 and so on, with a fresh name for each data
    // row too.
    int serial = 0;

    StandInServer &server() { return net->server(); }

    // Only the events already due are handled here. A page that asks the server may still be
    // loading on return, so callers wait on isLoaded, retryShown or the like before reading it.
    template <typename Page>
    Page *openPage()
    {
        auto *page = new Page;
        Common::openActivity(page);
        ScreenHost::settle();
        return page;
    }

    // Gives an empty list when no dialog is up, so a caller must check the size or the texts
    // before indexing with at().
    static QList<QWidget *> rowsOfTopDialog()
    {
        MyPopupDialog *d = MyPopup::topmost();
        return d ? d->findChildren<QWidget *>(QStringLiteral("sheetRow")) : QList<QWidget *>{};
    }
    // The texts are flattened in row order, not grouped by row: two rows with one label each give
    // two strings, and a row with an extra label would shift the entries after it.
    static QStringList rowTexts()
    {
        QStringList out;
        for (QWidget *row : rowsOfTopDialog())
            for (MyText *t : row->findChildren<MyText *>())
                if (!t->sourceText().isEmpty())
                    out << t->sourceText();
        return out;
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.1);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        // init logs in with this same name and password, so the two places have to change
        // together.
        StandInServer::AccountState owner;
        owner.userName = QStringLiteral("demo");
        owner.password = QStringLiteral("demo1234");
        owner.shopCode = QStringLiteral("1001");
        server().addAccount(owner);
        QApplication::setLayoutDirection(Qt::RightToLeft);
        installConnectionErrorPresenter();
    }
    void cleanupTestCase() { net.reset(); }
    void init()
    {
        // The account is named help_N, but the login set below is demo, the one user the server
        // was given.
        acc = std::make_unique<TestAccount>(QStringLiteral("help_%1").arg(++serial));
        Login::setLoginUserName(QStringLiteral("demo"));
        Login::setLoginPassword(QStringLiteral("demo1234"));
        Login::setServer(server().host(Role::Account));
        Login::setLogAsMarketer(false);
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        // The server outlives each test, so its scripts and log are emptied here. The checks for
        // exactly 0 or 1 requests count from this point.
        server().clearScripts();
        server().clearLog();
        // The two entries differ on purpose: the first has tags and a bare address in its answer,
        // the second has no tags field at all. The search test relies on both.
        server().setFaq(
            {QJsonObject{{"question", "پشتیبان"}, {"answer", "از تنظیمات<br>https://example.com"}, {"tags", "ABC"}},
             QJsonObject{{"question", "کالا"}, {"answer", "واژه‌ای در پاسخ"}}});
        // The first link joins two addresses with # and ends in an encoded line break; the second
        // names neither video site. Tests that need other lists replace these before opening a
        // page.
        server().setVideos(
            {QJsonObject{{"description", "فروش"}, {"link", "https://youtube.com/a#https://aparat.com/b%0D%0A"}},
             QJsonObject{{"description", "کالا"}, {"link", "https://example.com/none"}}});
        opened.clear();
        // Returning true reports the address as opened. The lambda holds this object, so cleanup
        // replaces it.
        Common::setUrlOpener([this](const QUrl &u) {
            opened << u;
            return true;
        });
    }
    void cleanup()
    {
        // Dialogs go first, then the window that hosts the screens, and the account last, so no
        // screen outlives the account it was opened under.
        ScreenHost::closeDialogs();
        host.reset();
        acc.reset();
        Common::setUrlOpener({});
        // Undoes the Offline answer of noNetworkShowsTheRetryView; left in place, it would reach
        // the tests that follow.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
    }

    void faqListsSearchesAndOpens()
    {
        auto *faq = openPage<ActivityFAQ>();
        QTRY_VERIFY_WITH_TIMEOUT(faq->isLoaded(), 8000);
        QCOMPARE(faq->tiles().size(), 2);
        QCOMPARE(faq->tiles().at(0)->question(), QStringLiteral("پشتیبان"));
        // Only the first entry's tag ABC can match abc, so this shows both that tags are searched
        // and that case is ignored. The count is read at once, which means filtering must not be
        // delayed.
        faq->appBar()->searchField()->insert(QStringLiteral("abc"));
        QCOMPARE(faq->tiles().size(), 1);
        faq->appBar()->searchField()->clear();
        // Neither entry contains this word. The second is expected because it has no tags, and a
        // missing field is searched as the text null.
        faq->appBar()->searchField()->insert(QStringLiteral("null"));
        QCOMPARE(faq->tiles().size(), 1);
        QCOMPARE(faq->tiles().at(0)->question(), QStringLiteral("کالا"));
        faq->appBar()->searchField()->clear();
        QCOMPARE(faq->tiles().size(), 2);
        // Enter opens a tile; its answer's address is a link that opens through the checked opener.
        FaqTile *first = faq->tiles().at(0);
        QVERIFY(!first->isOpen());
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QVERIFY(first->isOpen());
        // The served answer holds the address as plain text, so the anchor must have been made by
        // the tile.
        QVERIFY(first->answer()->text().contains(QStringLiteral("href=\"https://example.com\"")));
        // Emitting the signal stands in for a click on the link, which spares the test from
        // finding its position in the text.
        emit first->answer()->linkActivated(QStringLiteral("https://example.com"));
        QTRY_COMPARE(opened.size(), 1);
        // The opener must not be reached for this scheme. Events are settled first, since a late
        // opening would otherwise slip past the count, which stays at 1 from the link before.
        emit first->answer()->linkActivated(QStringLiteral("javascript:alert(1)"));
        ScreenHost::settle();
        QCOMPARE(opened.size(), 1);
    }

    void emptyListsShowTheEmptyView()
    {
        // Replaces the lists from init before either page asks. An empty list counts as a
        // successful load, so isLoaded turns true and the empty view appears instead of the retry
        // view.
        server().setFaq({});
        server().setVideos({});
        auto *faq = openPage<ActivityFAQ>();
        QTRY_VERIFY_WITH_TIMEOUT(faq->isLoaded(), 8000);
        QVERIFY(faq->content()->findChild<QWidget *>(QStringLiteral("emptyUi")));
        auto *videos = openPage<ActivityHelpVideo>();
        QTRY_VERIFY_WITH_TIMEOUT(videos->isLoaded(), 8000);
        QVERIFY(videos->content()->findChild<QWidget *>(QStringLiteral("emptyUi")));
    }

    void badRepliesEndInTheRetryView_data()
    {
        QTest::addColumn<int>("kind"); // 0 a body that is no list, 1 a dropped connection
        QTest::newRow("body oops") << 0;
        QTest::newRow("connection dropped") << 1;
    }
    void badRepliesEndInTheRetryView()
    {
        QFETCH(int, kind);
        // Every call answered so (the network layer may ask again on a dropped connection).
        server().script(Role::SignInPrimary, QStringLiteral("faq"), 0,
                        kind == 0 ? StandInServer::Reply::text("oops") : StandInServer::Reply::dropped());
        auto *faq = openPage<ActivityFAQ>();
        QTRY_VERIFY_WITH_TIMEOUT(faq->retryShown(), 8000);
        QVERIFY(!faq->isLoaded());
        // The script answers every call, so it must go before the button is pressed or the second
        // attempt would fail as well.
        server().clearScripts();
        // Its button asks again, and the second answer is read.
        QPushButton *again = nullptr;
        // Buttons of hidden views are children of the page too, so only one visible within the
        // page counts. If several were visible, the last found would be used.
        for (QPushButton *b : faq->findChildren<QPushButton *>())
            if (b->isVisibleTo(faq))
                again = b;
        QVERIFY(again);
        QTest::mouseClick(again, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(faq->isLoaded(), 8000);
        // With the script gone, the reply is the two-entry list set in init.
        QCOMPARE(faq->tiles().size(), 2);
    }

    void errorStatusAndTimeOutKeepWaiting()
    {
        // The number before the reply picks the call it applies to: 1 is the request made on
        // opening, 2 the one from readData below, while 0 elsewhere covers every call.
        server().script(Role::SignInPrimary, QStringLiteral("getEducationVideos"), 1,
                        StandInServer::Reply::text("x", 500));
        auto *videos = openPage<ActivityHelpVideo>();
        QTRY_VERIFY_WITH_TIMEOUT(ScreenHost::dialogText().contains(QStringLiteral("500")), 8000);
        QVERIFY(videos->loadingShown());
        // The error dialog has to be gone before the second part, which expects no dialog text at
        // all.
        ScreenHost::closeDialogs();
        // A reply later than the limit: silence, still waiting.
        server().script(Role::SignInPrimary, QStringLiteral("getEducationVideos"), 2,
                        StandInServer::Reply::stall(3000));
        videos->readData();
        // This wait is shorter than the stall of 3000, so both checks below run while the server
        // has still not answered.
        QTest::qWait(2000);
        QVERIFY(videos->loadingShown());
        QVERIFY(ScreenHost::dialogText().isEmpty());
    }

    void noNetworkShowsTheRetryView()
    {
        // Set before the page opens, because the state is consulted on the way to the first
        // request.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Offline; });
        auto *videos = openPage<ActivityHelpVideo>();
        QTRY_VERIFY_WITH_TIMEOUT(videos->retryShown(), 8000);
        // The retry view must come from the network state alone, with nothing sent.
        QCOMPARE(server().requests(Role::SignInPrimary, QStringLiteral("getEducationVideos")).size(), 0);
    }

    void videoOpensItsSites()
    {
        auto *videos = openPage<ActivityHelpVideo>();
        QTRY_VERIFY_WITH_TIMEOUT(videos->isLoaded(), 8000);
        QCOMPARE(videos->videos().size(), 2);
        // The encoded line break at the end has been removed, while the # between the two
        // addresses is kept for splitting later.
        QCOMPARE(videos->videos().at(0).link, QStringLiteral("https://youtube.com/a#https://aparat.com/b"));
        const QList<QWidget *> lines = videos->content()->findChildren<QWidget *>(QStringLiteral("videoLine"));
        QCOMPARE(lines.size(), 2);
        QTest::mouseClick(lines.at(0), Qt::LeftButton);
        ScreenHost::settle();
        // One row for each site found in the link, YouTube first. Comparing the whole list also
        // proves that index 1 exists for the click below.
        QCOMPARE(rowTexts(), (QStringList{QStringLiteral("نمایش در یوتیوب"), QStringLiteral("نمایش در آپارات")}));
        QTest::mouseClick(rowsOfTopDialog().at(1), Qt::LeftButton);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0), QUrl(QStringLiteral("https://aparat.com/b")));
        QVERIFY(MyPopup::topmost()); // the dialog stays open
        // Without this, the rows of the first video's dialog would still be found when the second
        // is checked.
        ScreenHost::closeDialogs();
        QTest::mouseClick(lines.at(1), Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(rowsOfTopDialog().isEmpty());
    }

    void contactChannels_data()
    {
        // Index of the channel in the support dialog's five rows. It must match the key beside it,
        // so reordering the rows in the screen means changing these numbers.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("address"); // empty: refused, nothing opened
        // The number is percent-encoded into the query: + becomes %2B and each space %20. An
        // unencoded + could be read as a space by the receiving site.
        QTest::newRow("whatsapp") << 0 << "whatsapp_number"
                                  << "+98 912 000"
                                  << "https://api.whatsapp.com/send?phone=%2B98%20912%20000";
        QTest::newRow("telegram channel") << 2 << "telegram_channel"
                                          << "kestrova"
                                          << "https://t.me/kestrova";
        QTest::newRow("website") << 4 << "website"
                                 << "https://example.com/x"
                                 << "https://example.com/x";
        // The website row also takes a full address from the server, so its scheme decides whether
        // it is opened.
        QTest::newRow("a script as website") << 4 << "website"
                                             << "javascript:alert(1)"
                                             << "";
        QTest::newRow("a file as instagram") << 3 << "instagram"
                                             << "file:///etc/passwd"
                                             << "";
    }
    void contactChannels()
    {
        QFETCH(int, row);
        QFETCH(QString, key);
        QFETCH(QString, answer);
        QFETCH(QString, address);
        // Must precede the click on the row, since that is when the value is requested.
        server().setContact(key, answer);
        auto *contact = openPage<ActivityContactUs>();
        QTest::mouseClick(contact->findChild<QPushButton *>(QStringLiteral("supportButton")), Qt::LeftButton);
        ScreenHost::settle();
        // Guards the at(row) below, and fixes the number of channels.
        QCOMPARE(rowsOfTopDialog().size(), 5);
        QTest::mouseClick(rowsOfTopDialog().at(row), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(ScreenHost::dialogText().contains(QStringLiteral("برای باز شدن لینک")), 8000);
        const auto asked = server().requests(Role::SignInPrimary, QStringLiteral("getContactUs"));
        // One request in all, for the chosen key alone: the values are not fetched ahead for the
        // other rows.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).http.field(QStringLiteral("key")), key);
        ScreenHost::pressYes();
        ScreenHost::settle();
        // Gives an unwanted opening time to arrive; otherwise the check for an empty list could
        // pass too early.
        QTest::qWait(50);
        if (address.isEmpty()) {
            QVERIFY(opened.isEmpty());
        } else {
            QTRY_COMPARE(opened.size(), 1);
            // The fully encoded form keeps %2B and %20 visible, so an encoding mistake cannot hide
            // behind a decoded string.
            QCOMPARE(opened.at(0).toString(QUrl::FullyEncoded), address);
        }
    }

    void contactButtonsOpenTheHelpScreens()
    {
        auto *contact = openPage<ActivityContactUs>();
        QTest::mouseClick(contact->findChild<QPushButton *>(QStringLiteral("faqButton")), Qt::LeftButton);
        ScreenHost::settle();
        // The questions screen must be on top, reached without asking for any contact value.
        QTRY_VERIFY(host->top<ActivityFAQ>());
        QCOMPARE(server().requests(Role::SignInPrimary, QStringLiteral("getContactUs")).size(), 0);
    }

    void apiScreen()
    {
        StandInServer::ApiInfo info;
        info.key = QStringLiteral("key-demo-1");
        // Large enough to need a thousands separator, which the check below looks for.
        info.request = 12500;
        server().setApiInfo(QStringLiteral("demo"), info);
        auto *api = openPage<ActivityAPI>();
        QTRY_VERIFY_WITH_TIMEOUT(api->loaded, 8000);
        QCOMPARE(api->apiKey, QStringLiteral("key-demo-1"));
        QVERIFY(api->content()->findChild<QWidget *>(QStringLiteral("apiRequests")));
        bool grouped = false;
        // Either a comma or U+066C, the Arabic thousands separator, is accepted, as in 12,500, so
        // the test does not depend on which digits are shown.
        for (MyText *t : api->content()->findChild<QWidget *>(QStringLiteral("apiRequests"))->findChildren<MyText *>())
            grouped = grouped || t->shownPlainText().contains(u',') || t->shownPlainText().contains(QChar(0x066C));
        QVERIFY(grouped);
        QVERIFY(!api->content()->findChild<QWidget *>(QStringLiteral("apiHelp")));

        // «لغو» changes nothing; «بله» empties the key at once, then shows the new one.
        api->askResetKey();
        ScreenHost::settle();
        // Closing the dialog stands for the answer no, and the old key must survive it.
        ScreenHost::closeDialogs();
        QCOMPARE(api->apiKey, QStringLiteral("key-demo-1"));
        api->askResetKey();
        ScreenHost::settle();
        ScreenHost::pressYes();
        // Read before waiting for the reply: the old key has to vanish on confirmation, not when
        // the new one arrives.
        QVERIFY(api->apiKey.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(api->apiKey, QStringLiteral("key-demo-2"), 8000);

        // A time-out of the change keeps the progress view.
        server().script(Role::Account, QStringLiteral("reset_api_key"), 2, StandInServer::Reply::stall(3000));
        // Called directly, so no question is asked. It is the second reset request of this test,
        // the one the script's 2 refers to.
        api->reset_key();
        QTest::qWait(1500);
        QVERIFY(api->loadingShown());
    }

    void apiWithoutTheRightAsksNothing()
    {
        // Set after init has turned the flag off, and the next init turns it off again. The check
        // below confirms that this alone takes the right away.
        Login::setLogAsMarketer(true);
        QVERIFY(!Access::isAPI());
        auto *api = openPage<ActivityAPI>();
        // There is no event to wait for when nothing should happen, so a fixed pause lets a
        // wrongly sent request reach the log.
        QTest::qWait(300);
        QVERIFY(api->content());
        QVERIFY(!api->content()->findChild<QWidget *>(QStringLiteral("apiKey")));
        QCOMPARE(server().requests(Role::Account, QStringLiteral("get_api_info")).size(), 0);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it; otherwise
// its Q_OBJECT members would have no definitions.
QTEST_MAIN(TestHelpScreens)
#include "tst_help_screens.moc"
