#include "InvoiceFixture.h"
#include "NetTestEnv.h"
#include "StandInSmsPanel.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/Connectivity.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/RequestParams.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "records/Buy_Sell.h"
#include "shop/screens/ActivitySmsPanelDraft.h"
#include "shop/screens/ShopScreens.h"
#include "ui/CommonUi.h"
#include "ui/ConnectionErrors.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/Waiting.h"

#include <QtTest>

#include <tuple>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;
using Kind = ActivitySmsPanelDraft::Kind;

namespace {

const QString kPassword = QStringLiteral("sms-secret-1");
const QString kSent = QStringLiteral("پیامک با موفقیت ارسال شد.");

// Gives an empty string both when no popup is up and when the popup has no description label. That
// lets QTRY_COMPARE call it over and over from before the dialog exists until the expected text
// appears.
QString topDesc()
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return {};
    auto *t = d->findChild<MyText *>(QStringLiteral("popupDesc"));
    return t ? t->sourceText() : QString();
}

QString topTitle()
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return {};
    auto *t = d->findChild<QLabel *>(QStringLiteral("popupTitle"));
    return t ? drive::labelText(t) : QString();
}

// Walks every widget of the application, because popups need not be children of the test window.
// Dismissed or hidden dialogs are left out, since a closed one can still exist as a widget for a
// while.
int dialogCount()
{
    int n = 0;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<MyPopupDialog *>(w); d && !d->isDismissed() && d->isVisible())
            ++n;
    return n;
}

// Builds a template the panel accepts for sending: isValid "1" is the value the editor shows as
// "تایید شده". The switches keep their defaults, so a test that needs them sets them on the
// result.
StandInSmsPanelState::Template approved(const QString &header)
{
    StandInSmsPanelState::Template t;
    t.header = header;
    t.footer = QStringLiteral("فروشگاه - 0912");
    t.isValid = QStringLiteral("1");
    return t;
}

} // namespace

class TestSmsPanelScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> m_net;
    // Declared after the server environment and released before it in cleanupTestCase(), so the
    // environment outlives the account.
    std::unique_ptr<TestAccount> m_acc;
    std::unique_ptr<ScreenHost> m_host;
    InvoiceFixture m_fx;
    // Row ids made in initTestCase(): a sale whose buyer_id is 0, and a payment of 250000 from the
    // fixture's customer.
    qint64 m_walkIn = 0;
    qint64 m_receipt = 0;
    StandInServer &server() { return m_net->server(); }
    // Hands out a reference to the server's own record for this user, so assigning to it or
    // editing its templates changes how the next request is answered.
    StandInSmsPanelState::Panel &panel() { return server().smsPanelState().panel(m_acc->user); }

    QList<StandInServer::Request> panelRequests(const QString &action)
    {
        return server().requests(Role::Account, action);
    }

    // Opens the editor and spins the event loop until its first fetch is done. Returns null if
    // another screen is on top or loading takes over 20 seconds, so callers must check the result
    // before using it. Scripts and panel changes meant for that first fetch have to be set before
    // this call.
    ActivitySmsPanelDraft *openEditor()
    {
        ScreenHooks::open(QStringLiteral("ActivitySmsPanelDraft"));
        ScreenHost::settle();
        auto *page = m_host->top<ActivitySmsPanelDraft>();
        if (page && !QTest::qWaitFor([page] { return page->loaded(); }, 20000))
            return nullptr;
        return page;
    }

    // Signs in as a marketer with both the admin and the sms values at 0. init() turns the
    // marketer flag off again but does not touch the two access values, so later tests rely on
    // that flag to get the right back.
    void denySms()
    {
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        Access::setValue("sms", 0);
    }

private slots:
    // Qt Test runs this before any data function, which is why the _data() slots can put fixture
    // ids straight into their rows. The environment comes first because the account is registered
    // on its server.
    void initTestCase()
    {
        m_net = std::make_unique<NetTestEnv>();
        QVERIFY2(m_net->ok(), qPrintable(m_net->error()));
        installConnectionErrorPresenter();
        m_acc = std::make_unique<TestAccount>(QStringLiteral("smspanel"));
        StandInServer::AccountState a;
        a.userName = m_acc->user;
        a.password = kPassword;
        a.shopCode = QStringLiteral("1001");
        server().addAccount(a);
        m_fx = InvoiceFixture::write();
        // The phone is stored with Persian digits and spaces on purpose: sendRequests() expects it
        // to leave as 09121234567. The supplier's number has Latin digits and spaces, and is
        // expected as 09351112233.
        DB::update(QStringLiteral("person"), {{"phone", QStringLiteral("۰۹۱۲ ۱۲۳ ۴۵۶۷")}},
                   {{"person_id", m_fx.customer}}, false);
        DB::update(QStringLiteral("person"), {{"phone", QStringLiteral("0935 111 2233")}},
                   {{"person_id", m_fx.supplier}}, false);
        // The shop's side of a document is written as -1 and the missing buyer as 0, which makes
        // this a sale with nobody to address.
        m_walkIn = DB::insert(QStringLiteral("buy_sell"), {{"buyer_id", qint64(0)}, {"seller_id", qint64(-1)}}, true);
        m_receipt = DB::insert(QStringLiteral("pay_recive"),
                               {{"payer_id", m_fx.customer}, {"receiver_id", qint64(-1)}, {"amount", "250000"}}, true);
    }

    // Puts back everything a test may have changed, since the server, the login settings and the
    // network provider outlive a single test.
    void init()
    {
        m_host = std::make_unique<ScreenHost>(QSize(1000, 760));
        ShopScreens::install();
        server().clearScripts();
        server().clearLog();
        StandInSmsPanelState::Panel &p = panel();
        // Replacing the whole record drops the sent messages, the edited templates and any lowered
        // maxLength left by the test before.
        p = StandInSmsPanelState::Panel();
        p.credit = 100;
        for (const char *kind : {"sell", "recive", "debt"})
            p.templates.insert(QString::fromLatin1(kind), approved(QStringLiteral("سلام")));
        // phoneNotVerified() clears this flag on the shared account, so it has to be raised again
        // for the saves in other tests.
        server().account(m_acc->user)->mobileValid = true;
        Login::setServer(server().host(Role::Account));
        Login::setLoginPassword(kPassword);
        Login::setShopCode(QStringLiteral("1001"));
        Login::setLogAsMarketer(false);
        // With Unknown the requests still go out. saveWithoutConnection() swaps in Offline, and
        // the provider is global, so it is set again here.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
    }

    // Runs after a failed test too. The overlay and the popups are shared by the whole program, so
    // they are closed before the window goes, and none of them can be mistaken for the next test's
    // result.
    void cleanup()
    {
        Common::dismissWait();
        drive::closeDialogs();
        m_host.reset();
    }

    void cleanupTestCase()
    {
        m_acc.reset();
        m_net.reset();
    }

    // Each send through its registered name: who it goes to, what it says, in the panel's order.
    void sendRequests_data()
    {
        // The argKey and id columns form the single argument of the open call, while key, person
        // and mobile are what the request must carry. hasDoc tells whether doc_id must be among
        // the fields or missing altogether.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("argKey");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("person");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("hasDoc");
        QTest::newRow("sale: the customer")
            << "SmsPanel.sendSellSms"
            << "buy_sell_id" << m_fx.sale << "sell" << m_fx.customer << "09121234567" << true;
        QTest::newRow("purchase: the supplier")
            << "SmsPanel.sendSellSms"
            << "buy_sell_id" << m_fx.purchase << "sell" << m_fx.supplier << "09351112233" << true;
        // Even with no customer the request is sent: person_id is 0, mobile is empty, and doc_id
        // still names the sale.
        QTest::newRow("walk-in sale: nobody") << "SmsPanel.sendSellSms"
                                              << "buy_sell_id" << m_walkIn << "sell" << qint64(0) << "" << true;
        QTest::newRow("receipt: the payer")
            << "SmsPanel.sendReciveSms"
            << "pay_recive_id" << m_receipt << "recive" << m_fx.customer << "09121234567" << true;
        QTest::newRow("balance: no document")
            << "SmsPanel.sendDebtSms"
            << "person_id" << m_fx.customer << "debt" << m_fx.customer << "09121234567" << false;
    }
    void sendRequests()
    {
        QFETCH(QString, name);
        QFETCH(QString, argKey);
        QFETCH(qint64, id);
        QFETCH(QString, key);
        QFETCH(qint64, person);
        QFETCH(QString, mobile);
        QFETCH(bool, hasDoc);

        ScreenHooks::open(name, {{argKey, id}});
        // The overlay stands while the panel is asked.
        QVERIFY(Waiting::_shared().isShown());
        // The popup can only appear once the event loop runs, so this poll is what lets the
        // request and its reply through. The overlay must be gone by the time the text shows.
        QTRY_COMPARE_WITH_TIMEOUT(topDesc(), kSent, 10000);
        QVERIFY(!Waiting::_shared().isShown());
        const auto sent = panelRequests(QStringLiteral("send_sms"));
        QCOMPARE(sent.size(), 1);
        const HttpRequestData &r = sent.first().http;

        // Fields are kept as a list of pairs, so comparing the names as one list checks their
        // order, and also that none is missing, extra or repeated.
        QStringList names;
        for (const auto &f : r.fields)
            names << f.first;
        // The parameters common to all requests come first, then the panel's own, with doc_id
        // between mobile and debt when there is a document.
        QStringList expected = Common::params().names();
        expected << "action"
                 << "username"
                 << "password"
                 << "key"
                 << "person_id"
                 << "mobile";
        if (hasDoc)
            expected << "doc_id";
        expected << "debt"
                 << "price";
        QCOMPARE(names, expected);
        QCOMPARE(r.field("password"), kPassword);
        QCOMPARE(r.field("key"), key);
        QCOMPARE(r.field("person_id"), QString::number(person));
        QCOMPARE(r.field("mobile"), mobile);
        if (hasDoc)
            QCOMPARE(r.field("doc_id"), QString::number(id));
        const QString currency = QLatin1Char(' ') + G::currency();
        // With person 0 the balance is known to be zero, so the full text is compared. For real
        // persons the balance depends on the fixture's documents, and only the currency at the end
        // is checked.
        if (person == 0)
            QCOMPARE(r.field("debt"), Formater::formater(0) + currency);
        QVERIFY(r.field("debt").endsWith(currency));
        // The price follows the kind: the sale's or purchase's amount, the payment's 250000, or an
        // empty value for a balance message. In that last case the field is still sent, as the
        // list of names above requires.
        if (key == QLatin1String("sell"))
            QCOMPARE(r.field("price"), Formater::formater(Buy_Sell::getInstance(id).amount) + currency);
        else if (key == QLatin1String("recive"))
            QCOMPARE(r.field("price"), Formater::formater(250000) + currency);
        else
            QCOMPARE(r.field("price"), QString());
        // The panel kept the message it was asked to send.
        QCOMPARE(panel().sent.size(), 1);
        QCOMPARE(panel().sent.first().mobile, mobile);
    }

    // Without the right: no overlay, no request, no dialog; and the password is in no log line.
    void noRightSendsNothing()
    {
        denySms();
        QVERIFY(!Access::isSMS());
        // Each entry goes through the same registered names as sendRequests(), so the right is
        // tested at the entry points a caller really uses.
        for (const auto &[name, key, id] : {std::tuple{"SmsPanel.sendSellSms", "buy_sell_id", m_fx.sale},
                                            std::tuple{"SmsPanel.sendReciveSms", "pay_recive_id", m_receipt},
                                            std::tuple{"SmsPanel.sendDebtSms", "person_id", m_fx.customer}}) {
            ScreenHooks::open(QString::fromLatin1(name), {{QString::fromLatin1(key), id}});
            QVERIFY(!Waiting::_shared().isShown());
        }
        // Gives a request that was started late time to reach the server. Without the wait, the
        // empty log would prove little.
        QTest::qWait(300);
        QVERIFY(server().requests().isEmpty());
        QCOMPARE(dialogCount(), 0);
    }

    void passwordNeverLogged()
    {
        // Static because a message handler is a plain function pointer, so the lambda cannot
        // capture a local list. It keeps its content between calls and therefore has to be cleared
        // first.
        static QStringList lines;
        lines.clear();
        // Turns on all levels of the program's own log categories, debug included, so that lines
        // normally filtered out are searched as well.
        QLoggingCategory::setFilterRules(QStringLiteral("kestrova.*=true"));
        const QtMessageHandler old =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) { lines << msg; });
        ScreenHooks::open(QStringLiteral("SmsPanel.sendDebtSms"), {{QStringLiteral("person_id"), m_fx.customer}});
        QTRY_COMPARE_WITH_TIMEOUT(topDesc(), kSent, 10000);
        qInstallMessageHandler(old);
        QLoggingCategory::setFilterRules(QString());
        // An empty log would let the loop below pass without checking anything.
        QVERIFY(!lines.isEmpty());
        for (const QString &l : std::as_const(lines))
            QVERIFY2(!l.contains(kPassword), qPrintable(l));
    }

    // The panel's answers as the user sees them.
    void replies_data()
    {
        // Each row gives the raw HTTP answer and the popup expected from it. With status 200 the
        // body decides: a JSON object means sent, a known bare word picks its own text, and
        // anything else gets the general "try later" text.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString failed = QStringLiteral("خطا در ارسال پیامک");
        const QString later = QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید.");
        QTest::newRow("empty object") << 200 << QByteArray("{}") << "توجه" << kSent;
        // The message holds tags, and even a malformed closing one, which must come out character
        // for character.
        QTest::newRow("message shown as it comes")
            << 200 << QByteArray("{\"message\":\"<b>x</b> <bold>y<//bold>\"}") << "توجه"
            << "<b>x</b> <bold>y<//bold>";
        QTest::newRow("no_credit") << 200 << QByteArray("no_credit") << failed
                                   << "اعتبار پیامک شما به اتمام رسیده است. لطفا برای شارژ آن اقدام نمایید.";
        QTest::newRow("draft_not_valid") << 200 << QByteArray("draft_not_valid") << failed
                                         << "قالب پیامک تایید نشده است. لطفا قالب پیامک را بررسی نمایید.";
        QTest::newRow("error") << 200 << QByteArray("error") << failed << later;
        QTest::newRow("a proxy's page") << 200 << QByteArray("<html><body>Gateway</body></html>") << failed << later;
        QTest::newRow("a body cut in half") << 200 << QByteArray("{\"message\":\"ab") << failed << later;
        // An HTTP error takes another path than a refusal: the title is the shorter "خطا", and the
        // status is added to the text, here as " .Code: 500".
        QTest::newRow("500") << 500 << QByteArray("oops") << "خطا" << later + " .Code: 500";
    }
    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // The scripted reply stands in for the panel's own answer to send_sms, so the approved
        // templates from init() play no part here.
        server().script(Role::Account, QStringLiteral("send_sms"), 0, Reply::text(body, status));
        ScreenHooks::open(QStringLiteral("SmsPanel.sendSellSms"), {{QStringLiteral("buy_sell_id"), m_fx.sale}});
        QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 10000);
        QCOMPARE(topTitle(), title);
        QCOMPARE(topDesc(), text);
        QCOMPARE(dialogCount(), 1);
        // The server's words are never styled as the program's own.
        auto *desc = MyPopup::topmost()->findChild<MyText *>(QStringLiteral("popupDesc"));
        QVERIFY(!desc->isMarkup());
        QVERIFY(!Waiting::_shared().isShown());
    }

    // The panel refuses a wrong password as it refuses anything: "error".
    void wrongPasswordIsRefused()
    {
        // Changes only the password the program sends; the account on the server keeps kPassword.
        // The empty list of sent messages below shows that the panel refused before keeping
        // anything.
        Login::setLoginPassword(QStringLiteral("not-it"));
        ScreenHooks::open(QStringLiteral("SmsPanel.sendDebtSms"), {{QStringLiteral("person_id"), m_fx.customer}});
        QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 10000);
        QCOMPARE(topTitle(), QStringLiteral("خطا در ارسال پیامک"));
        QCOMPARE(topDesc(), QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید."));
        QVERIFY(panel().sent.isEmpty());
    }

    // "draft_not_init" offers the template editor, which opens on its button.
    void draftNotInitOpensEditor()
    {
        // Only the balance template is taken away, so this kind alone counts as never registered.
        panel().templates.remove(QStringLiteral("debt"));
        ScreenHooks::open(QStringLiteral("SmsPanel.sendDebtSms"), {{QStringLiteral("person_id"), m_fx.customer}});
        QTRY_COMPARE_WITH_TIMEOUT(
            topDesc(), QStringLiteral("قالب پیامک ثبت نشده است. لطفا برای ثبت قالب پیامک اقدام کنید."), 10000);
        QVERIFY(drive::answer(QStringLiteral("ثبت قالب پیامک")));
        // Waits in two steps, because the second one calls loaded() on the page and needs it to be
        // on top already.
        QTRY_VERIFY_WITH_TIMEOUT(m_host->top<ActivitySmsPanelDraft>(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_host->top<ActivitySmsPanelDraft>()->loaded(), 10000);
    }

    // A reply that never comes: the overlay goes with the time-out, and nothing is said.
    void stalledReplyIsSilent()
    {
        // The stall lasts 5000 ms while the overlay must be gone within 4000, so it can only be
        // the program's own time-out that takes it down, not the late reply.
        server().script(Role::Account, QStringLiteral("send_sms"), 0, Reply::stall(5000));
        ScreenHooks::open(QStringLiteral("SmsPanel.sendSellSms"), {{QStringLiteral("buy_sell_id"), m_fx.sale}});
        QVERIFY(Waiting::_shared().isShown());
        QTRY_VERIFY_WITH_TIMEOUT(!Waiting::_shared().isShown(), 4000);
        QTest::qWait(100);
        QCOMPARE(dialogCount(), 0);
    }

    // ---- the template editor ----

    void editorReadsTheReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // The order here matters: editorReadsTheReply() turns the list index into a Kind, so index
        // 0 is sell, 1 is recive and 2 is debt.
        QTest::addColumn<QStringList>("headers"); // sell, recive, debt
        QTest::addColumn<QStringList>("reviews");
        const QString notSaved =
            QStringLiteral("متن مورد نظر را در فیلدهای بالا بنویسید و ذخیره کنید. سپس صبر کنید تا تایید انجام شود.");
        // The key is spelled "max_lenght" in the reply, and the program reads it under that
        // spelling; the value 40 must reach the page and its header fields.
        const QString body = R"("sell_body":"S","recive_body":"R","debt_body":"D","max_lenght":40)";
        QTest::newRow("no kinds: the starting texts")
            << ("{" + body + "}").toUtf8()
            << QStringList{"با تشکر از خرید شما", "با تشکر از پرداخت شما", "با تشکر از شما"} << QStringList{"", "", ""};
        QTest::newRow("debt present, recive null")
            << ("{" + body + R"(,"recive":null,"debt":{"header":"h","footer":"f","is_valid":"1","message":""}})")
                   .toUtf8()
            << QStringList{"با تشکر از خرید شما", "با تشکر از پرداخت شما", "h"} << QStringList{"", "", "تایید شده"};
        // A kind that is missing or null gets the starting text and no review line. An empty
        // object counts as present, so its header is empty and the review line asks the user to
        // write and save a text.
        QTest::newRow("empty sell object: not saved")
            << ("{" + body + R"(,"sell":{}})").toUtf8() << QStringList{"", "با تشکر از پرداخت شما", "با تشکر از شما"}
            << QStringList{notSaved, "", ""};
        QTest::newRow("refused without a remark: nothing")
            << ("{" + body + R"(,"sell":{"header":"a","footer":"b","is_valid":"2","message":""}})").toUtf8()
            << QStringList{"a", "با تشکر از پرداخت شما", "با تشکر از شما"} << QStringList{"", "", ""};
        // Covers the other review values: "2" with a remark gives the refusal followed by the
        // remark, "0" gives the waiting text, and the unknown "5" falls back to the bare remark
        // "z".
        QTest::newRow("refused with a remark, waiting, remark only")
            << ("{" + body
                + R"(,"sell":{"header":"a","footer":"b","is_valid":"2","message":"<b>m</b>"},)"
                  R"("recive":{"header":"c","footer":"d","is_valid":"0","message":""},)"
                  R"("debt":{"header":"e","footer":"g","is_valid":"5","message":"z"}})")
                   .toUtf8()
            << QStringList{"a", "c", "e"} << QStringList{"تایید نشده. <b>m</b>", "در انتظار بررسی...", "z"};
    }
    void editorReadsTheReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, reviews);
        server().script(Role::Account, QStringLiteral("get_sms_panel_draft"), 0, Reply::json(reply));
        ActivitySmsPanelDraft *page = openEditor();
        QVERIFY(page);
        QCOMPARE(page->shownView(), QStringLiteral("form"));
        QCOMPARE(page->maxLength(), 40);
        QCOMPARE(page->header(Kind::Sell)->maxLength(), 40);
        const QStringList bodies{"S", "R", "D"};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(page->header(Kind(k))->text(), headers[k]);
            // The preview is header, body and footer on lines of their own, so a sell template
            // with header "a" and footer "b" reads "a", "S", "b". The footer is taken from the
            // page, so this line checks the joining, not the footer's value.
            QCOMPARE(page->previewText(Kind(k)), headers[k] + "\n" + bodies[k] + "\n" + page->footer(Kind(k))->text());
            QCOMPARE(page->reviewState(Kind(k)).text, reviews[k]);
            QVERIFY(!page->reviewView(Kind(k))->isMarkup());
        }
    }

    // Typing changes only that kind's preview; the switches follow the reply.
    void typingUpdatesOneKind()
    {
        auto t = approved(QStringLiteral("h"));
        // Both switches are on for sell only. The recive switch must stay off, which shows that
        // each kind's flags are read from its own template.
        t.attachDebt = true;
        t.attachLink = true;
        panel().templates.insert(QStringLiteral("sell"), t);
        ActivitySmsPanelDraft *page = openEditor();
        QVERIFY(page);
        QVERIFY(page->debtInSell()->value());
        QVERIFY(page->attachLink()->value());
        QVERIFY(!page->debtInRecive()->value());
        // Taken before typing, so that the other two previews can be compared with what they were.
        const QString recive = page->previewText(Kind::Recive), debt = page->previewText(Kind::Debt);
        QVERIFY(!page->hasChanges());
        // Sends real key events to the inner editor instead of calling setText(), so the path a
        // user's typing takes is tested. The checks allow the "x" on either side of "h", since the
        // cursor's place is not fixed here.
        page->header(Kind::Sell)->editor()->setFocus();
        QTest::keyClicks(page->header(Kind::Sell)->editor(), QStringLiteral("x"));
        QVERIFY(page->previewText(Kind::Sell).startsWith(page->header(Kind::Sell)->text() + "\n"));
        QVERIFY(page->header(Kind::Sell)->text().contains(u'x'));
        QCOMPARE(page->previewText(Kind::Recive), recive);
        QCOMPARE(page->previewText(Kind::Debt), debt);
        QVERIFY(page->hasChanges());
    }

    // A save sends the nine fields in the panel's order; the panel then has them for review.
    void saveStoresTemplates()
    {
        ActivitySmsPanelDraft *page = openEditor();
        QVERIFY(page);
        // init() seeds every header with "سلام", so this is a real change to the recive template,
        // while the other two are sent back as they were loaded.
        page->header(Kind::Recive)->setText(QStringLiteral("درود"));
        page->debtInRecive()->setValue(true);
        page->save();
        QTRY_COMPARE_WITH_TIMEOUT(topDesc(),
                                  QStringLiteral("پیش\u200cنویس شما با موفقیت ذخیره شد.\nپس از بررسی و تأیید مدیر "
                                                 "سامانه، فعال خواهد شد."),
                                  10000);
        const auto sent = panelRequests(QStringLiteral("set_sms_panel_draft"));
        QCOMPARE(sent.size(), 1);
        QStringList names;
        for (const auto &f : sent.first().http.fields)
            names << f.first;
        // Skips the common parameters by their count, leaving action, username and password
        // followed by the nine template fields.
        QCOMPARE(
            names.mid(Common::params().size()),
            (QStringList{"action", "username", "password", "sell_header", "sell_footer", "debt_in_sell", "attach_link",
                         "recive_header", "recive_footer", "debt_in_recive", "debt_header", "debt_footer"}));
        QCOMPARE(sent.first().http.field("debt_in_recive"), QStringLiteral("1"));
        QCOMPARE(sent.first().http.field("attach_link"), QStringLiteral("0"));
        QCOMPARE(panel().templates.value("recive")->header, QStringLiteral("درود"));
        // A successful save makes the current texts the new baseline, so leaving the page would no
        // longer ask.
        QVERIFY(!page->hasChanges());
        // The review states stay until the next fetch, which shows the templates waiting.
        QCOMPARE(page->reviewState(Kind::Recive).text, QStringLiteral("تایید شده"));
        drive::closeDialogs();
        // The saved templates lose their approval on the panel, but the page learns of it only by
        // fetching. The popup is closed first so that it does not linger over the page.
        page->fetch();
        QTRY_VERIFY(!page->fetching());
        QCOMPARE(page->reviewState(Kind::Recive).text, QStringLiteral("در انتظار بررسی..."));
    }

    void saveWithoutConnection()
    {
        ActivitySmsPanelDraft *page = openEditor();
        QVERIFY(page);
        // Set only after the editor has loaded, because the first fetch needs the connection as
        // well.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Offline; });
        page->save();
        QTRY_COMPARE_WITH_TIMEOUT(page->shownView(), QStringLiteral("retry"), 5000);
        QTest::qWait(100);
        QVERIFY(panelRequests(QStringLiteral("set_sms_panel_draft")).isEmpty());
        QVERIFY(!Waiting::_shared().isShown());
        // Back on line, "تلاش دوباره" saves.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
        // The same button serves the failed save: it repeats the save and not the fetch, which the
        // single set_sms_panel_draft request below proves.
        auto *again = page->findChild<QPushButton *>(QStringLiteral("retryButton"));
        QVERIFY(again);
        again->click();
        QTRY_COMPARE_WITH_TIMEOUT(panelRequests(QStringLiteral("set_sms_panel_draft")).size(), 1, 10000);
        QCOMPARE(page->shownView(), QStringLiteral("form"));
    }

    void phoneNotVerified()
    {
        server().account(m_acc->user)->mobileValid = false;
        int opened = 0;
        // Replaces the account screen's hook with a counter, so the test sees that the button
        // leads there without building that screen.
        ScreenHooks::set(QStringLiteral("ActivityViewAccount"),
                         [&opened](const ScreenHooks::Args &, std::function<void()>) { ++opened; });
        ActivitySmsPanelDraft *page = openEditor();
        QVERIFY(page);
        page->save();
        QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 10000);
        QTest::qWait(100);
        QCOMPARE(dialogCount(), 1);
        QCOMPARE(topTitle(), QStringLiteral("توجه"));
        QCOMPARE(topDesc(), QStringLiteral("شماره موبایل شما در حساب کاربری تایید نشده است. لطفا وارد حساب کاربری "
                                           "شوید و شماره موبایل خود را تایید کنید."));
        QVERIFY(drive::answer(QStringLiteral("برو به اطلاعات حساب کاربری")));
        QCOMPARE(opened, 1);
        QCOMPARE(dialogCount(), 0);
        // A stored save would have put the template back to waiting, so a value still at "1" means
        // the panel kept nothing.
        QVERIFY(panel().templates.value("sell")->isValid == QLatin1String("1"));
    }

    // A refusal's reason is the panel's text, shown as it stands.
    void saveRefusedShowsReason()
    {
        // The seeded footer has 14 characters, so saving the untouched form already breaks a limit
        // of 5. The number in the expected message comes from this value.
        panel().maxLength = 5;
        ActivitySmsPanelDraft *page = openEditor();
        QVERIFY(page);
        page->save();
        QTRY_COMPARE_WITH_TIMEOUT(topDesc(), QStringLiteral("طول متن بیش از 5 حرف است."), 10000);
        QVERIFY(!MyPopup::topmost()->findChild<MyText *>(QStringLiteral("popupDesc"))->isMarkup());
    }

    // Opens the page by hand, since openEditor() waits for loaded(). fetch() and save() are then
    // called directly, to show that they check the right themselves and do not merely depend on
    // the form being hidden.
    void deniedEmployeeFetchesNothing()
    {
        denySms();
        ScreenHooks::open(QStringLiteral("ActivitySmsPanelDraft"));
        ScreenHost::settle();
        auto *page = m_host->top<ActivitySmsPanelDraft>();
        QVERIFY(page);
        QCOMPARE(page->shownView(), QStringLiteral("noPermission"));
        page->fetch();
        page->save();
        QTest::qWait(300);
        QVERIFY(server().requests().isEmpty());
    }

    // Esc leaves at once while nothing was changed, and asks first once something was.
    void escAsksOnlyWithChanges()
    {
        ActivitySmsPanelDraft *page = openEditor();
        QVERIFY(page);
        page->header(Kind::Debt)->editor()->setFocus();
        page->header(Kind::Debt)->setText(QStringLiteral("تغییر"));
        QTest::keyClick(page->header(Kind::Debt)->editor(), Qt::Key_Escape);
        ScreenHost::settle();
        QCOMPARE(topTitle(), QStringLiteral("خروج"));
        QVERIFY(drive::answer(QStringLiteral("لغو")));
        // Typing the loaded text again clears the changed state, so hasChanges() compares with the
        // loaded values and is not a flag that stays set after the first edit.
        page->header(Kind::Debt)->setText(QStringLiteral("سلام"));
        QVERIFY(!page->hasChanges());
        QTest::keyClick(page->header(Kind::Debt)->editor(), Qt::Key_Escape);
        ScreenHost::settle();
        QTRY_VERIFY(!m_host->top<ActivitySmsPanelDraft>());
        QCOMPARE(dialogCount(), 0);
    }

    // Wide windows put the preview beside the fields; narrow ones below them.
    void previewPlacement()
    {
        ActivitySmsPanelDraft *page = openEditor();
        QVERIFY(page);
        QVERIFY(page->previewsBeside());
        // init() made the window 1000 wide. The editor is opened anew at 640, so the test pins one
        // width on each side of the switch, not the exact width where it happens.
        m_host->open(640, 700);
        page = openEditor();
        QVERIFY(page);
        QVERIFY(!page->previewsBeside());
    }
};

// Creates a full QApplication, which the widgets need. The moc file is included after the class
// because Q_OBJECT is used in a source file.
QTEST_MAIN(TestSmsPanelScreens)
#include "tst_sms_panel_screens.moc"
