#include "InvoiceFixture.h"
#include "NetTestEnv.h"
#include "TestAccount.h"

#include "core/Connectivity.h"
#include "core/Login.h"
#include "db/DB.h"
#include "printing/MState.h"

#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

// Lets a Reply travel through QVariant, which addColumn and QFETCH need for the "reply" column.
Q_DECLARE_METATYPE(StandInServer::Reply)

// The employee who entered a sale printed as its seller, asked of the account's server.
class TestInvoiceSeller : public QObject
{
    Q_OBJECT

    int serial = 0;
    // One stand-in for the class: the client's trust store keeps the first test CA it saw.
    NetTestEnv net;

    struct Run
    {
        QString name, phone;
        int shown = 0, dismissed = 0, requests = 0;
    };

    // Loads the document of `pick` with the switch as given, against the stand-in.
    Run load(const std::function<qint64(const InvoiceFixture &, MState &)> &pick, bool switchOn = true,
             bool online = true)
    {
        // A new user name for each load: seller_1, seller_2 and so on.
        TestAccount acc(QStringLiteral("seller_%1").arg(++serial));
        // `online` is captured by value because the provider can still be called after this
        // function has returned.
        Common::setNetworkStatusProvider(
            [online] { return online ? Common::NetworkStatus::Online : Common::NetworkStatus::Offline; });
        StandInServer::AccountState owner;
        owner.userName = acc.user;
        owner.password = QStringLiteral("secret");
        net.server().addAccount(owner);
        net.server().addEmployee(acc.user, QString::fromLatin1(InvoiceFixture::staffUser), QStringLiteral("staff1234"),
                                 QStringLiteral("{}"),
                                 {0, QStringLiteral("سارا محمدی"), QStringLiteral("09121234567"), {}});
        // Only the log is cleared here. The caller has already scripted its reply, so clearing
        // scripts at this point would lose it.
        net.server().clearLog();
        Login::setServer(net.server().host(Role::Account));
        const InvoiceFixture f = InvoiceFixture::write();
        DB::insert(QStringLiteral("setting"),
                   {{"setting_key", QStringLiteral("show_marketer_name")},
                    {"setting_value", switchOn ? QStringLiteral("true") : QStringLiteral("false")}},
                   false);

        // Declared before `s` so that it outlives the callbacks in `s` that refer to it.
        Run run;
        MState s;
        // Runs after the fixture is written and before initState, so `pick` can still change
        // database rows as well as choose the document.
        pick(f, s);
        // Counts just this one message, whereas dismissWait below counts every call. That is why
        // the tests compare `shown` exactly but `dismissed` only with a lower bound.
        s.showWait = [&run](const QString &text) {
            if (text == QStringLiteral("درحال دریافت اطلاعات"))
                ++run.shown;
        };
        s.dismissWait = [&run] { ++run.dismissed; };
        bool done = false;
        s.initState([&done] { done = true; });
        // On a timeout the returned name matches no expected one, so the caller's comparison fails
        // with a readable text.
        if (!QTest::qWaitFor([&done] { return done; }, 15000)) {
            Run never;
            never.name = QStringLiteral("never loaded");
            return never;
        }
        run.name = s.sellerName;
        run.phone = s.sellerPhone;
        run.requests = int(net.server().requests(Role::Account, QStringLiteral("getMarketerName")).size());
        return run;
    }

    // The assignment's value is returned to fit the signature of `pick`; load() ignores it and
    // relies on buySellId being set.
    static qint64 staffSale(const InvoiceFixture &f, MState &s) { return s.buySellId = f.saleByStaff; }

private slots:
    void employeeName_data();
    void employeeName();
    void noRequest_data();
    void noRequest();
};

void TestInvoiceSeller::employeeName_data()
{
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<StandInServer::Reply>("reply");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");

    const QString shop = QStringLiteral("فروشگاه نمونه"), shopPhone = QStringLiteral("02112345678");
    // Not scripted, so the empty Reply is unused and the name and phone are those load() registers
    // with addEmployee.
    QTest::newRow("the seeded employee") << false << Reply{} << "سارا محمدی"
                                         << "09121234567";
    // Without a name the phone that was sent is ignored too: "0911" must not appear beside the
    // shop's name.
    QTest::newRow("null name") << true << Reply::json(R"({"marketer_name":null,"marketer_phone":"0911"})") << shop
                               << shopPhone;
    QTest::newRow("no name") << true << Reply::json(R"({"marketer_phone":"0911"})") << shop << shopPhone;
    // A missing or null phone clears the field, while an empty string further down leaves the
    // shop's phone in place.
    QTest::newRow("missing phone empties it") << true << Reply::json(R"({"marketer_name":"رضا"})") << "رضا"
                                              << "";
    QTest::newRow("null phone empties it")
        << true << Reply::json(R"({"marketer_name":"رضا","marketer_phone":null})") << "رضا"
        << "";
    QTest::newRow("empty phone keeps the shop's")
        << true << Reply::json(R"({"marketer_name":"رضا","marketer_phone":""})") << "رضا" << shopPhone;
    // An empty name, unlike a null one, does not discard the phone: "0911 22" is taken and loses
    // its blank, giving "091122".
    QTest::newRow("empty name keeps the shop's")
        << true << Reply::json(R"({"marketer_name":"","marketer_phone":"0911 22"})") << shop << "091122";
    // The body holds a usable name, so this row shows that the status alone rules it out.
    QTest::newRow("status 500") << true << Reply::json(R"({"marketer_name":"رضا"})", 500) << shop << shopPhone;
    QTest::newRow("late reply") << true << Reply::stall(6000) << shop << shopPhone;
    QTest::newRow("connection dropped") << true << Reply::dropped() << shop << shopPhone;
    QTest::newRow("not a JSON object") << true << Reply::text("<html>Error</html>") << shop << shopPhone;
}

void TestInvoiceSeller::employeeName()
{
    QFETCH(bool, scripted);
    QFETCH(StandInServer::Reply, reply);
    QVERIFY2(net.ok(), qPrintable(net.error()));
    // Otherwise a reply scripted for an earlier row could answer this one.
    net.server().clearScripts();
    if (scripted)
        net.server().script(Role::Account, QStringLiteral("getMarketerName"), 0, reply);
    const Run run = load(&staffSale);
    QTEST(run.name, "name");
    QTEST(run.phone, "phone");
    // Qt sends a request again on a dropped connection.
    QVERIFY(scripted && reply.drop ? run.requests >= 1 : run.requests == 1);
    QCOMPARE(run.shown, 1);
    QVERIFY(run.dismissed >= 1);

    // The log outlives load(), so the request itself can be examined here. The count of 1 checked
    // above guarantees that first() has an element.
    if (!scripted) {
        const auto sent = net.server().requests(Role::Account, QStringLiteral("getMarketerName"));
        const HttpRequestData &http = sent.first().http;
        QCOMPARE(http.path, QStringLiteral("/app/zolvani/actions.php"));
        QCOMPARE(http.field(QStringLiteral("marketerUserName")), QString::fromLatin1(InvoiceFixture::staffUser));
        QCOMPARE(http.field(QStringLiteral("password")), QStringLiteral("secret"));
        // Just the prefix, since the number depends on how many loads ran before.
        QVERIFY(http.field(QStringLiteral("username")).startsWith(QLatin1String("seller_")));
        QVERIFY(http.hasField(QStringLiteral("shop_code")));
    }
}

void TestInvoiceSeller::noRequest_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("online");
    QTest::newRow("entered by the signed-in user") << "own" << true << true;
    QTest::newRow("a purchase entered by the employee") << "purchase" << true << true;
    QTest::newRow("switch off") << "staff" << false << true;
    QTest::newRow("offline") << "staff" << true << false;
}

void TestInvoiceSeller::noRequest()
{
    QFETCH(QString, doc);
    QFETCH(bool, switchOn);
    QFETCH(bool, online);
    QVERIFY2(net.ok(), qPrintable(net.error()));
    net.server().clearScripts();
    const Run run = load(
        [doc](const InvoiceFixture &f, MState &s) {
            if (doc == QLatin1String("own")) {
                // Makes the signed-in user the author of the employee's sale, so the document
                // differs from the "staff" case only in that column.
                DB::db().exec(QStringLiteral("UPDATE buy_sell SET insert_by_user = '%1' WHERE buy_sell_id = %2")
                                  .arg(Login::getLoginUserName())
                                  .arg(f.saleByStaff));
            } else if (doc == QLatin1String("purchase")) {
                // Gives the purchase an employee as author, so that the kind of document, not its
                // author, is what prevents the request.
                DB::db().exec(QStringLiteral("UPDATE buy_sell SET insert_by_user = 'demo_staff' WHERE buy_sell_id = %1")
                                  .arg(f.purchase));
                return s.buySellId = f.purchase;
            }
            return s.buySellId = f.saleByStaff;
        },
        switchOn, online);
    // No request also means no wait message, yet dismissWait is still expected at least once.
    QCOMPARE(run.requests, 0);
    QCOMPARE(run.shown, 0);
    QVERIFY(run.dismissed >= 1);
    // A purchase shows its supplier as the seller; the sales fall back to the shop's name.
    QCOMPARE(run.name,
             doc == QLatin1String("purchase") ? QStringLiteral("پخش البرز") : QStringLiteral("فروشگاه نمونه"));
}

QTEST_GUILESS_MAIN(TestInvoiceSeller)
#include "tst_invoice_seller.moc"
