#include "NetTestEnv.h"
#include "screens/Settle.h"

#include "account/Access.h"
#include "core/CustomHttpClient.h"
#include "core/G.h"
#include "core/Hook.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "db/Tables.h"
#include "lists/DashboardMenu.h"
#include "shell/screens/ActivityCounter.h"
#include "lists/screens/DashboardAddOnTile.h"
#include "lists/screens/DashboardListTile.h"
#include "schema/DBHelper.h"
#include "shell/AppWiring.h"
#include "core/DashboardBackground.h"
#include "shell/screens/ActivityMain.h"
#include "ui/MyGrid.h"
#include "ui/MyText.h"
#include "ui/MyPopup.h"
#include "ui/Waiting.h"

#include <QBuffer>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using Role = StandInServer::Role;

namespace {

// One call to a recorded screen hook: the name it was registered under and the arguments the
// dashboard passed, kept so that a case can check them after the click.
struct Opened
{
    QString name;
    QVariantMap args;
};

using drive::settle;

// Names that get a recording handler in record(). A screen that a case expects to find in the
// opened list has to be named here. ActivityMessage and ActivitySelect are left out because the
// cases that need them set handlers with behaviour of their own.
const QStringList kRecorded = {
    QStringLiteral("ActivityThreeSaleSessions"),
    QStringLiteral("ActivityAddOrEditBuySell"),
    QStringLiteral("ActivityAddOrEditPayRecive"),
    QStringLiteral("ActivityAddOrEditCheque"),
    QStringLiteral("ActivityAddOrEditProductBack"),
    QStringLiteral("ActivityAddOrEditPreInvoice"),
    QStringLiteral("ActivityLists"),
    QStringLiteral("ActivityPreInvoiceList"),
    QStringLiteral("ActivityLastChanges"),
    QStringLiteral("ActivityListService"),
    QStringLiteral("ActivityListInvoiceCost"),
    QStringLiteral("ActivityYear"),
    QStringLiteral("ActivityDigitToWord"),
    QStringLiteral("ActivitySumCalculator"),
    QStringLiteral("ActivityTops.tajmiSells"),
    QStringLiteral("ActivitySmsList"),
    QStringLiteral("ActivityMarketerList"),
};

} // namespace

// The server environment lives from initTestCase() to cleanupTestCase(); the lists below are
// emptied by init() before each case and each data row.
class TestActivityCounter : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    // Valid between initTestCase() and cleanupTestCase(), as net is null outside that span.
    StandInServer &server() { return net->server(); }
    QList<Opened> opened;
    QStringList fallbacks;
    // Callbacks of sync runs that were asked for and not yet ended. A run stays active until a
    // case calls its callback, with true for new data and false for none. Cases that end a run
    // take its callback out, so the size counts the runs still waiting.
    QList<std::function<void(bool)>> syncFinishes;
    QList<int> statusRequestsAtSync; // status requests the stand-in had seen when each run was asked for
    int serial = 0;

    QString user(const char *base) { return QString::fromLatin1(base) + QString::number(serial); }

    // An account on the stand-in with a live session, saved and (with makeCurrent) signed in,
    // its database made.
    void addAccount(const QString &name, bool employee, bool makeCurrent)
    {
        StandInServer::AccountState a;
        a.userName = name;
        a.password = QStringLiteral("pw");
        a.storeName = QStringLiteral("فروشگاه ") + name;
        // The employee account is its own owner here, which spares a second account, and its
        // permissions start with admin at 0.
        if (employee) {
            a.marketer = true;
            a.owner = name;
            a.permitions = QStringLiteral(R"({"admin":0})");
        }
        server().addAccount(a);
        // The token is "tk-" plus the name in three places: this session, the saved account below
        // and signInAs(). They must stay alike, or the requests of a signed-in account would not
        // match its session.
        server().addSession({name, QStringLiteral("tk-") + name, {}, {}, {}, {}});
        Login::addAccountToArray(name, a.storeName, a.password, QString(), QStringLiteral("tk-") + name,
                                 server().host(Role::Account), employee);
        if (makeCurrent)
            signInAs(name, employee);
    }

    void signInAs(const QString &name, bool employee)
    {
        // The open database is let go before the user name changes, and createFoldersAndDB() comes
        // last, when Login already holds the new account. Otherwise the database could be made or
        // opened under the wrong name.
        DB::dispose();
        Login::setLoginUserName(name);
        Login::setLoginPassword(QStringLiteral("pw"));
        Login::setToken(QStringLiteral("tk-") + name);
        Login::setStoreName(QStringLiteral("فروشگاه ") + name);
        Login::setServer(server().host(Role::Account));
        Login::setLogAsMarketer(employee);
        G::onAccountChanged();
        DBHelper::createFoldersAndDB();
    }

    void record()
    {
        // The name is captured by value because the handlers outlive the loop. The close callback
        // is ignored, so a recorded screen never reports back to the dashboard that it was closed.
        for (const QString &name : kRecorded)
            ScreenHooks::set(name, [this, name](const ScreenHooks::Args &args, std::function<void()>) {
                opened << Opened{name, args};
            });
        // Names without a handler are kept apart from the opened screens, so a case can tell a
        // call that nobody handles from a screen that opened.
        ScreenHooks::setFallback(
            [this](const QString &name, const ScreenHooks::Args &, std::function<void()>) { fallbacks << name; });
    }

    QStringList openedNames() const
    {
        QStringList out;
        for (const Opened &o : opened)
            out << o.name;
        return out;
    }

    std::unique_ptr<ActivityCounter> dashboard(int width = 1000)
    {
        // The context is empty, so the dashboard stands without a main window around it. The
        // default width of 1000 lies between the 875 and 1050 rows of layoutByWidth_data(), which
        // have a side column and two columns of quick actions. settle() runs before the widget is
        // handed over.
        auto d = std::make_unique<ActivityCounter>(MainTabContext{});
        d->resize(width, 800);
        d->show();
        settle();
        return d;
    }

    // How long a case waits for the stand-in's answers (and what follows them).
    static constexpr int kAnswered = 30000;

    // Waits for the run the dashboard asks for at its start, after the account's status.
    void awaitSyncRequest(int count = 1) { QTRY_COMPARE_WITH_TIMEOUT(syncFinishes.size(), count, kAnswered); }

    static void pressKey(QWidget *w, int key, bool autoRepeat = false)
    {
        // Built by hand so that the auto-repeat flag can be set. sendEvent() delivers it directly
        // to the widget and returns after it was handled, so the widget needs no keyboard focus
        // and the caller can check the result at once.
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(w, &e);
    }

    static QList<QWidget *> sheetRows(QWidget *dialog)
    {
        // The rows keep the order in which findChildren() meets them, and the cases pick rows by
        // that index: in the tools menu 1 is the sum calculator and 2 the merge tool. A new row in
        // front shifts these numbers.
        QList<QWidget *> out;
        for (QWidget *w : dialog->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            out << w;
        return out;
    }

private slots:
    void initTestCase()
    {
        // No case waits for a time limit to run out, and every case expects its requests to be
        // answered: the limits are four times the program's own. The stand-in answers on the
        // test's thread, between the screens' work; shortened to a quarter (the status request
        // to two and a half seconds) they ran out beside other tests on a busy machine before
        // the stand-in had read the request, and the run was asked for with no status.
        net = std::make_unique<NetTestEnv>(4.0);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        // The process's first request loads the TLS backend and opens the first connection:
        // seconds of work under the sanitizers on a busy machine, more than the status request's
        // limit. It is made here and waited for, so that no case's request pays for it.
        QObject context;
        bool answered = false;
        RequestOptions patient;
        patient.timeoutMs = 30000; // two minutes, with the limits stretched
        // The callback does not look at the reply, so a failed request counts as answered too: the
        // aim is to have the connection work done, not to get a page. The flag is a local captured
        // by reference, which is why the function waits for it before returning.
        CustomHttpClient::getUrl(
            QUrl(QStringLiteral("https://%1/").arg(server().host(Role::Account))), &context,
            [&answered](const HttpReply &) { answered = true; }, patient);
        // As long as the stretched limit of the request: 30000 ms times the factor 4.0 given to
        // NetTestEnv makes 120000 ms. If one of the three numbers changes, the others have to
        // follow.
        QTRY_VERIFY_WITH_TIMEOUT(answered, 120000);
    }
    void cleanupTestCase() { net.reset(); }

    void init()
    {
        ++serial;
        // The order matters: old hooks go first, the program's own wiring comes next, and the
        // recording handlers are set after it so that they are the ones in place when the
        // dashboard starts.
        Hooks::resetAll();
        AppWiring::installLogic();
        // Saved accounts are emptied before boss is added at the end, because the selector cases
        // compare the complete list of values.
        Login::setAccountsArray({});
        opened.clear();
        fallbacks.clear();
        syncFinishes.clear();
        statusRequestsAtSync.clear();
        server().clearLog();
        Sync::setRunning(false);
        Sync::setStartReportingHandler([this](std::function<void(bool)> finish) {
            statusRequestsAtSync << server().requests(Role::Account, QStringLiteral("getAccountStatus")).size();
            syncFinishes << finish;
        });
        record();
        addAccount(user("boss"), false, true);
    }
    void cleanup()
    {
        // Popups are closed one by one, with time to settle after each, until closeTopmost() finds
        // none. This happens while the hooks and the database still exist; the dashboard itself
        // was a local of the case and is already gone.
        while (MyPopup::closeTopmost())
            settle();
        Waiting::_shared().hide();
        settle();
        Login::setLogAsMarketer(false);
        // An empty optional takes back the value a case set, so that an admin right of 0 or 1 does
        // not reach into the next case.
        Access::setValue(QStringLiteral("admin"), std::nullopt);
        G::selected_theme_id = 0;
        DB::dispose();
        Hooks::resetAll();
    }

    void everyArrivalStartsTheAccountsWork()
    {
        int messageChecks = 0, updateChecks = 0;
        ScreenHooks::set(QStringLiteral("ActivityMessage.checkNewMessage"),
                         [&](const ScreenHooks::Args &, std::function<void()>) { ++messageChecks; });
        ScreenHooks::set(QStringLiteral("Updater.checkUpdate"),
                         [&](const ScreenHooks::Args &, std::function<void()>) { ++updateChecks; });
        // The main window makes its counter tab through this factory, so the dashboard gets a real
        // context, unlike the empty one of dashboard().
        ActivityMain::setTabFactory(ActivityMain::Counter,
                                    [](const MainTabContext &ctx) { return new ActivityCounter(ctx); });
        ActivityMain main;
        main.resize(900, 700);
        main.show();
        QVERIFY(qobject_cast<ActivityCounter *>(main.currentPage()));
        awaitSyncRequest();
        // The run was asked for only after the account's status had been asked.
        QCOMPARE(statusRequestsAtSync, QList<int>{1});
        QCOMPARE(messageChecks, 1);
        QCOMPARE(updateChecks, 1);
        const QString picture =
            QStringLiteral("/app/zolvani/login/userImages/") + user("boss") + QStringLiteral(".jpg");
        QTRY_COMPARE_WITH_TIMEOUT(server().requests(Role::Account, picture).size(), 1, kAnswered);

        // Another tab and back: all of it again, in the same order.
        main.selectTab(ActivityMain::Persons);
        settle();
        main.selectTab(ActivityMain::Counter);
        // The first run was not ended, so its callback is still in the list and the second arrival
        // brings the size to 2. The log is not cleared either, hence the status counts 1 and 2.
        awaitSyncRequest(2);
        QCOMPARE(statusRequestsAtSync, (QList<int>{1, 2}));
        QCOMPARE(messageChecks, 2);
        QCOMPARE(updateChecks, 2);
        QTRY_COMPARE_WITH_TIMEOUT(server().requests(Role::Account, picture).size(), 2, kAnswered);
        ActivityMain::clearTabFactories();
    }

    void unregisteredRoutinesOpenNothing()
    {
        auto d = dashboard();
        awaitSyncRequest();
        // Something that must not happen cannot be waited for, so the case allows 50 ms for a late
        // call to show up. The start of the dashboard may neither reach the fallback nor open a
        // recorded screen.
        QTest::qWait(50);
        QVERIFY2(fallbacks.isEmpty(), qPrintable(fallbacks.join(u',')));
        QVERIFY(opened.isEmpty());
    }

    void aRunWithNewDataRebuildsTheChart()
    {
        auto d = dashboard();
        awaitSyncRequest();
        const int revision = d->chartRevision, builds = d->builds();
        // A run without new data rebuilds the page once but leaves the chart's revision alone.
        // Taking the callback out brings the list back to zero, so the wait for the second run
        // below is again for a size of 1.
        syncFinishes.takeFirst()(false);
        QCOMPARE(d->chartRevision, revision);
        QCOMPARE(d->builds(), builds + 1);
        d->pullToRefresh();
        QVERIFY(d->isRefreshing());
        awaitSyncRequest(1);
        syncFinishes.takeFirst()(true);
        QVERIFY(!d->isRefreshing());
        // Two runs have ended and the revision has risen by one, so the chart is recomputed for
        // the run that brought data and not for the other.
        QCOMPARE(d->chartRevision, revision + 1);
    }

    void selectorWithoutSavedAccountsOffersOnlyAdding()
    {
        Login::setAccountsArray({});
        auto d = dashboard();
        // The value "0" stands for the entry that adds an account. Boss is still signed in here,
        // but an account that is not in the saved list is not offered.
        QCOMPARE(d->accountSelector()->values(), QStringList{QStringLiteral("0")});
        std::unique_ptr<QWidget> add(ActivityCounter::get_account_view(QStringLiteral("0"), QString()));
        QVERIFY(add->findChildren<MyText *>().first()->sourceText() == QStringLiteral("افزودن حساب کاربری"));
    }

    void selectorMarksTheSignedInEmployee()
    {
        addAccount(user("staff"), true, true);
        auto d = dashboard();
        // The signed-in employee comes before boss, although init() added boss first, and the
        // entry for adding an account closes the list.
        QCOMPARE(d->accountSelector()->values(), (QStringList{user("staff"), user("boss"), QStringLiteral("0")}));
        std::unique_ptr<QWidget> me(ActivityCounter::get_account_view(user("staff"), QStringLiteral("فروشگاه")));
        std::unique_ptr<QWidget> other(ActivityCounter::get_account_view(user("boss"), QStringLiteral("فروشگاه")));
        QVERIFY(me->findChild<QLabel *>(QStringLiteral("employeeMark")));
        QVERIFY(!other->findChild<QLabel *>(QStringLiteral("employeeMark")));
        // Long names are cut on one line.
        std::unique_ptr<QWidget> longName(ActivityCounter::get_account_view(user("boss"), QString(40, u'ک')));
        // This reads the limit set on the label, 25 for a name of 40 letters, and not the text as
        // drawn.
        QCOMPARE(longName->findChild<MyText *>(QStringLiteral("storeName"))->options().max_lenght, 25);
    }

    void choosingTheCurrentAccountChangesNothing()
    {
        addAccount(user("other"), false, false);
        // Year 7 and the counter of cleared rows are markers: choosing the account that is already
        // signed in must leave both untouched.
        G::setYear(7);
        int cleared = 0;
        Sync::setClearRowsForSendHandler([&] { ++cleared; });
        auto d = dashboard();
        awaitSyncRequest();
        // The start of the dashboard has sent a status request of its own. With the log emptied
        // after it, a status request found at the end can come only from the choice.
        server().clearLog();
        d->accountSelector()->choose(user("boss"));
        settle();
        QCOMPARE(Login::getLoginUserName(), user("boss"));
        QCOMPARE(G::year(), 7);
        QCOMPARE(cleared, 0);
        QVERIFY(!Waiting::_shared().isShown());
        QTest::qWait(50);
        QVERIFY(server().requests(Role::Account, QStringLiteral("getAccountStatus")).isEmpty());
    }

    void anotherAccountIsRefusedWhileARunIsActive()
    {
        addAccount(user("other"), false, false);
        auto d = dashboard();
        // The flag is set after the dashboard is built and read when the account is chosen. The
        // refusal has two signs: the user name stays, and a popup speaks of syncing.
        Sync::setRunning(true);
        d->accountSelector()->choose(user("other"));
        QCOMPARE(Login::getLoginUserName(), user("boss"));
        MyPopupDialog *shown = MyPopup::topmost();
        QVERIFY(shown);
        bool saysSyncing = false;
        for (MyText *t : shown->findChildren<MyText *>())
            saysSyncing |= t->sourceText().contains(QStringLiteral("همگام سازی"));
        QVERIFY(saysSyncing);
        Sync::setRunning(false);
    }

    void anotherAccountBecomesCurrent()
    {
        // The other account has a person whose totals are stale.
        addAccount(user("other"), false, true);
        // The person is written while the other account is signed in, so it lands in that
        // account's database. mustUpdate() marks its totals as stale, and signing in as boss
        // afterwards leaves the mark waiting there for the switch.
        const qint64 person = DB::insert(QStringLiteral("person"), {{"name", "علی"}}, false, false);
        Tables::mustUpdate(QStringLiteral("person"), person);
        signInAs(user("boss"), false);

        auto d = dashboard();
        awaitSyncRequest();
        server().clearLog();
        d->accountSelector()->choose(user("other"));
        // The user name changes within the call to choose(), but the rest of the switch runs
        // behind the waiting overlay. The checks on requests and database have to wait until the
        // overlay is gone.
        QCOMPARE(Login::getLoginUserName(), user("other"));
        QVERIFY(Waiting::_shared().isShown());
        QTRY_VERIFY_WITH_TIMEOUT(!Waiting::_shared().isShown(), kAnswered);
        QCOMPARE(server().requests(Role::Account, QStringLiteral("getAccountStatus")).size(), 1);
        QCOMPARE(server()
                     .requests(Role::Account, QStringLiteral("getAccountStatus"))
                     .first()
                     .http.field(QStringLiteral("userName")),
                 user("other"));
        QCOMPARE(DB::openedForUserName(), user("other"));
        // A zero means the stale mark was worked off during the switch, and the value is read from
        // the other account's database, which the line above has confirmed to be the open one.
        QCOMPARE(Tables::getIntValue(QStringLiteral("person"), QStringLiteral("must_update"), person), qint64(0));
        QCOMPARE(d->accountSelector()->currentValue(), user("other"));
    }

    void functionKeyOpensOncePerPress()
    {
        auto d = dashboard();
        pressKey(d.get(), Qt::Key_F4);
        pressKey(d.get(), Qt::Key_F4, true);
        pressKey(d.get(), Qt::Key_F4, true);
        pressKey(d.get(), Qt::Key_F7);
        // Four key events give one opening: the two auto-repeated F4 presses are ignored and F7 is
        // bound to no recorded screen. The arguments mirror the single sale of F3, with -1 for the
        // buyer and 0 for the seller.
        QCOMPARE(openedNames(), QStringList{QStringLiteral("ActivityAddOrEditBuySell")});
        QCOMPARE(opened.first().args.value("buyer_id").toLongLong(), -1);
        QCOMPARE(opened.first().args.value("seller_id").toLongLong(), 0);
    }

    void functionKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("setting"); // "-" for no row
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        // Arguments of the single sale screen. F3 leads there when the setting holds something
        // other than "true", such as "false" or "x"; with "true" or no row at all it opens the
        // three sales.
        const QVariantMap single{{"buyer_id", 0}, {"seller_id", -1}};
        QTest::newRow("F3 three sales by default") << int(Qt::Key_F3) << "-"
                                                   << "ActivityThreeSaleSessions" << QVariantMap{{"buyer_id", 0}};
        QTest::newRow("F3 true") << int(Qt::Key_F3) << "true"
                                 << "ActivityThreeSaleSessions" << QVariantMap{{"buyer_id", 0}};
        QTest::newRow("F3 false") << int(Qt::Key_F3) << "false"
                                  << "ActivityAddOrEditBuySell" << single;
        QTest::newRow("F3 other text") << int(Qt::Key_F3) << "x"
                                       << "ActivityAddOrEditBuySell" << single;
        QTest::newRow("F5 receipt") << int(Qt::Key_F5) << "-"
                                    << "ActivityAddOrEditPayRecive"
                                    << QVariantMap{{"payer_id", 0},
                                                   {"receiver_id", -1},
                                                   {"pay_recive_id", 0},
                                                   {"buy_sell_id", 0},
                                                   {"is_draft", false}};
        QTest::newRow("F6 payment") << int(Qt::Key_F6) << "-"
                                    << "ActivityAddOrEditPayRecive"
                                    << QVariantMap{{"payer_id", -1},
                                                   {"receiver_id", 0},
                                                   {"pay_recive_id", 0},
                                                   {"buy_sell_id", 0},
                                                   {"is_draft", false}};
    }
    void functionKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, setting);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        if (setting != QLatin1String("-"))
            Settings::setString(QStringLiteral("enable_three_sell_sessions"), setting, false);
        auto d = dashboard();
        pressKey(d.get(), key);
        QCOMPARE(openedNames(), QStringList{screen});
        // Values are compared as text, so an int 0 in the table matches a 64-bit 0 from the
        // dashboard. The loop would miss an argument that the table does not name, which is what
        // the size check after it is for.
        for (auto it = args.cbegin(); it != args.cend(); ++it)
            QCOMPARE(opened.first().args.value(it.key()).toString(), it.value().toString());
        QCOMPARE(opened.first().args.size(), args.size());
        // The sale tile follows the same setting.
        if (key == Qt::Key_F3) {
            // The key press has already recorded an opening, so the list is emptied to let the
            // tile's click be judged alone.
            opened.clear();
            d->findChild<MyGrid *>(QStringLiteral("quickAction_sell"))->setFocus();
            QTest::mouseClick(d->findChild<MyGrid *>(QStringLiteral("quickAction_sell")), Qt::LeftButton);
            QCOMPARE(openedNames(), QStringList{screen});
        }
    }

    void tilesOpenTheirScreens_data()
    {
        // The tile is given either by the object name of a quick action or by the visible title of
        // a list tile. The arguments are one text of key=value pairs in alphabetical order of the
        // keys, empty when the screen gets none.
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("args");
        QTest::newRow("received cheque") << "quickAction_cheqeu_recive"
                                         << "ActivityAddOrEditCheque"
                                         << "buy_sell_id=0,cheque_id=0,is_draft=false,payer_id=0,receiver_id=-1";
        QTest::newRow("paid cheque") << "quickAction_cheqeu_pay"
                                     << "ActivityAddOrEditCheque"
                                     << "buy_sell_id=0,cheque_id=0,is_draft=false,payer_id=-1,receiver_id=0";
        QTest::newRow("return from sale") << "quickAction_back_sell"
                                          << "ActivityAddOrEditProductBack"
                                          << "back_buy_sell_id=0,buyer_id=0,seller_id=-1";
        QTest::newRow("return to supplier") << "quickAction_back_buy"
                                            << "ActivityAddOrEditProductBack"
                                            << "back_buy_sell_id=0,buyer_id=-1,seller_id=0";
        QTest::newRow("pre-invoice") << "quickAction_invoice"
                                     << "ActivityAddOrEditPreInvoice"
                                     << "person_id=0,pre_invoice_id=0";
        QTest::newRow("sales") << "لیست فروش‌ها"
                               << "ActivityLists"
                               << "kind=sells";
        QTest::newRow("purchases") << "لیست خریدها"
                                   << "ActivityLists"
                                   << "kind=buyes";
        QTest::newRow("receipts") << "لیست دریافت‌ها"
                                  << "ActivityLists"
                                  << "kind=recives";
        QTest::newRow("payments") << "لیست پرداخت‌ها"
                                  << "ActivityLists"
                                  << "kind=payes";
        QTest::newRow("returns from sales") << "لیست برگشت از فروش"
                                            << "ActivityLists"
                                            << "kind=back_sell";
        QTest::newRow("returns to suppliers") << "لیست برگشت از خرید"
                                              << "ActivityLists"
                                              << "kind=back_buy";
        QTest::newRow("pre-invoices") << "لیست پیش‌فاکتورها"
                                      << "ActivityPreInvoiceList"
                                      << "person_id=0";
        QTest::newRow("recent changes") << "لیست آخرین تغییرات"
                                        << "ActivityLastChanges"
                                        << "";
    }
    void tilesOpenTheirScreens()
    {
        QFETCH(QString, tile);
        QFETCH(QString, screen);
        QFETCH(QString, args);
        auto d = dashboard();
        // A title such as that of the sales list matches no object name, so the search falls
        // through to the list tiles and compares their titles.
        if (auto *grid = d->findChild<MyGrid *>(tile)) {
            QTest::mouseClick(grid, Qt::LeftButton);
        } else {
            DashboardListTile *found = nullptr;
            for (DashboardListTile *t : d->findChildren<DashboardListTile *>())
                if (t->title() == tile)
                    found = t;
            QVERIFY(found);
            QTest::mouseClick(found, Qt::LeftButton);
        }
        QCOMPARE(openedNames(), QStringList{screen});
        QStringList got;
        // QVariantMap iterates in key order, which is why the expected text can be fixed: a cheque
        // begins with buy_sell_id, then cheque_id, whatever order the dashboard inserted them in.
        for (auto it = opened.first().args.cbegin(); it != opened.first().args.cend(); ++it)
            got << it.key() + u'=' + it.value().toString();
        QCOMPARE(got.join(u','), args);
    }

    void otherListsMenuStaysOpen()
    {
        auto d = dashboard();
        MyPopupDialog *menu = d->openOtherListsMenu();
        const QList<QWidget *> rows = sheetRows(menu);
        QCOMPARE(rows.size(), 2);
        QTest::mouseClick(rows[1], Qt::LeftButton);
        QCOMPARE(openedNames(), QStringList{QStringLiteral("ActivityListInvoiceCost")});
        QVERIFY(!menu->isDismissed());
    }

    void fiscalYearButtonOpensTheYears()
    {
        auto d = dashboard();
        auto *year = d->findChild<QPushButton *>(QStringLiteral("fiscalYearButton"));
        QVERIFY(year);
        // The check stops at the fixed prefix, as the rest of the text depends on the fiscal year.
        QVERIFY(d->findChild<MyText *>(QStringLiteral("fiscalYearText"))
                    ->sourceText()
                    .startsWith(QStringLiteral("دوره مالی: ")));
        QTest::mouseClick(year, Qt::LeftButton);
        QCOMPARE(openedNames(), QStringList{QStringLiteral("ActivityYear")});
    }

    void nonAdminEmployeeNeverSeesTheChartYetTogglesIt()
    {
        addAccount(user("staff"), true, true);
        Access::setValue(QStringLiteral("admin"), 0);
        auto d = dashboard();
        QVERIFY(d->showChart);
        // Two different things are checked: showChart is the user's saved wish, while the card
        // also needs the admin right. With admin at 0 the wish can be on, and be switched off,
        // without the card appearing.
        QVERIFY(!d->chartCardShown());
        QMenu *menu = d->displayMenuButton()->menu();
        QAction *chart = menu->findChild<QAction *>(QStringLiteral("chart"));
        QVERIFY(chart->isChecked());
        chart->trigger();
        settle();
        QVERIFY(!DashboardPrefs::read().showChart);
        QVERIFY(!d->showChart);
        // The menu is fetched again from the button, because the toggle may have replaced the menu
        // and the action found before it.
        QVERIFY(!d->displayMenuButton()->menu()->findChild<QAction *>(QStringLiteral("chart"))->isChecked());
        // The owner with the chart on would have it.
        Access::setValue(QStringLiteral("admin"), 1);
        d->setChartVisibility(true);
        // The same employee is still signed in; the admin right of 1 and the wish turned on are
        // together enough for the card.
        QVERIFY(d->chartCardShown());
    }

    void badgeShowsOnlyUnreadMessages()
    {
        auto d = dashboard();
        QVERIFY(d->bell()->badgeText().isEmpty());
        MyPreferences::getPrefrences().setInt(DashboardPrefs::unreadMessagesKey(), 0);
        d->build();
        QVERIFY(d->bell()->badgeText().isEmpty());
        MyPreferences::getPrefrences().setInt(DashboardPrefs::unreadMessagesKey(), 3);
        ScreenHooks::set(QStringLiteral("ActivityMessage"),
                         [](const ScreenHooks::Args &, std::function<void()> onClose) {
                             onClose(); // the screen closed at once
                         });
        // The count was set to 3 without a call to build(), so the badge can only change through
        // the click: the bell opens the message screen, the handler closes it at once, and the
        // close callback refreshes the badge. The digit may be Latin or Persian.
        QTest::mouseClick(d->bell(), Qt::LeftButton);
        QVERIFY(d->bell()->badgeText() == QStringLiteral("3") || d->bell()->badgeText() == QStringLiteral("۳"));
    }

    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("side");
        QTest::addColumn<int>("sideWidth");
        QTest::addColumn<int>("tileColumns");
        // The rows sit on both sides of each limit: the side column appears at 701, and the quick
        // actions go from two columns to four at 1051. The side width is 0 where there is no side
        // column and is not compared then.
        QTest::newRow("700") << 700 << false << 0 << 2;
        QTest::newRow("701") << 701 << true << 220 << 2;
        QTest::newRow("875") << 875 << true << 442 << 2;
        QTest::newRow("1050") << 1050 << true << 442 << 2;
        QTest::newRow("1051") << 1051 << true << 442 << 4;
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, side);
        QFETCH(int, sideWidth);
        QFETCH(int, tileColumns);
        auto d = dashboard(width);
        QCOMPARE(bool(d->sideColumn()), side);
        QVERIFY(d->listsMenu());
        // The lists menu exists at each of these widths but changes its parent: it sits in the
        // main column when there is no side column, and outside it otherwise.
        QCOMPARE(d->mainColumn()->isAncestorOf(d->listsMenu()), !side);
        if (side)
            QCOMPARE(d->sideColumn()->width(), sideWidth);
        auto *grid = qobject_cast<QGridLayout *>(d->quickActionsGrid()->layout());
        QCOMPARE(grid->columnCount(), tileColumns);
        if (tileColumns == 2)
            QCOMPARE(d->quickActionsGrid()->width(), 350);
        // Narrow: the list tiles two to a row.
        auto *tiles =
            qobject_cast<QGridLayout *>(d->listsMenu()->findChild<QWidget *>(QStringLiteral("listTiles"))->layout());
        QCOMPARE(tiles->columnCount(), side ? 1 : 2);
        QCOMPARE(d->findChildren<DashboardListTile *>().size(), 9);
    }

    void resizingAcrossAWidthClassRebuilds()
    {
        auto d = dashboard(1000);
        const int builds = d->builds();
        // 1000 and 1020 fall in the same width class, so the page is kept; 600 loses the side
        // column and costs exactly one rebuild.
        d->resize(1020, 800);
        QCOMPARE(d->builds(), builds);
        d->resize(600, 800);
        QCOMPARE(d->builds(), builds + 1);
        QVERIFY(!d->sideColumn());
    }

    void toolsOfANonAdminEmployee()
    {
        addAccount(user("staff"), true, true);
        Access::setValue(QStringLiteral("admin"), 0);
        auto d = dashboard();
        MyPopupDialog *menu = d->openToolsMenu();
        QCOMPARE(sheetRows(menu).size(), 3);
        menu->dismiss();
        settle();
        // The right is changed without rebuilding the dashboard, so the fourth row shows that the
        // menu reads it each time it opens. The first menu is dismissed beforehand so that its
        // rows are not mixed up with the new ones.
        Access::setValue(QStringLiteral("admin"), 1);
        QCOMPARE(sheetRows(d->openToolsMenu()).size(), 4);
    }

    void sumCalculatorLeavesTheToolsOpen()
    {
        auto d = dashboard();
        MyPopupDialog *menu = d->openToolsMenu();
        QTest::mouseClick(sheetRows(menu)[1], Qt::LeftButton);
        QCOMPARE(openedNames(), QStringList{QStringLiteral("ActivitySumCalculator")});
        QCOMPARE(opened.first().args.value("title").toString(), QStringLiteral("جمع هوشمند اعداد"));
        QVERIFY(!menu->isDismissed());
        // The contrast to the row above: the first tool closes the menu when clicked, while the
        // sum calculator leaves it open for another choice.
        QTest::mouseClick(sheetRows(menu)[0], Qt::LeftButton);
        QVERIFY(menu->isDismissed());
    }

    void mergeToolHandsTheChosenSalesOn()
    {
        QVariantMap pickerArgs;
        ScreenHooks::set(QStringLiteral("ActivitySelect"), [&](const ScreenHooks::Args &args, std::function<void()>) {
            pickerArgs = args;
            // The handler plays the picker and answers at once with two ids, handed back through
            // the arguments it was called with. They must arrive unchanged, and in the same order,
            // at the merge screen.
            ScreenHooks::giveResult(args, QVariantList{qint64(5), qint64(9)});
        });
        auto d = dashboard();
        MyPopupDialog *menu = d->openToolsMenu();
        QTest::mouseClick(sheetRows(menu)[2], Qt::LeftButton);
        QVERIFY(menu->isDismissed());
        settle();
        MyPopupDialog *notice = MyPopup::topmost();
        // The tools menu was dismissed by the click, so the topmost popup must be another one: the
        // notice that comes before the picker.
        QVERIFY(notice && notice != menu);
        QVERIFY(pickerArgs.isEmpty()); // the picker waits for the notice's button
        QTest::keyClick(notice, Qt::Key_Return);
        settle();
        QCOMPARE(pickerArgs.value("kind").toString(), QStringLiteral("sells"));
        QVERIFY(pickerArgs.value("is_multi_select").toBool());
        QCOMPARE(openedNames(), QStringList{QStringLiteral("ActivityTops.tajmiSells")});
        QCOMPARE(opened.first().args.value("ids").toList(), (QVariantList{qint64(5), qint64(9)}));
    }

    void backgroundFollowsTheSettings()
    {
        auto d = dashboard();
        QVERIFY(!d->backdrop()->showsPicture());
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        QCOMPARE(DashboardBackground::saveBytes(png), QString());
        QVERIFY(d->backdrop()->showsPicture());
        // A file that is no picture: the gradient again.
        QCOMPARE(DashboardBackground::saveBytes("not a picture"), QString());
        QVERIFY(!d->backdrop()->showsPicture());
        QVERIFY(d->backgroundBytes.has_value());
        DashboardBackground::remove();
        QVERIFY(!d->backgroundBytes.has_value());
    }

    void sideMenuChangeRecomputesInPlace()
    {
        std::function<void()> onChange;
        MainTabContext host;
        // The host keeps the callback that the dashboard passes when its menu button is clicked,
        // so the case can play the side menu reporting a change. The variable and the host are
        // declared before the dashboard and so outlive it.
        host.openDrawerWith = [&](std::function<void()> f) { onChange = std::move(f); };
        ActivityCounter d(host);
        d.resize(900, 700);
        d.show();
        settle();
        QTest::mouseClick(d.findChild<QToolButton *>(QStringLiteral("menuButton")), Qt::LeftButton);
        QVERIFY(onChange);
        const int revision = d.chartRevision;
        onChange();
        // The new revision is waited for, as it need not be there when the callback returns. One
        // change must raise it by one.
        QTRY_COMPARE(d.chartRevision, revision + 1);
    }

    void employeeAddOnsStartWithTextMessages()
    {
        addAccount(user("staff"), true, true);
        auto d = dashboard();
        const QList<DashboardAddOnTile *> tiles = d->findChildren<DashboardAddOnTile *>();
        QCOMPARE(tiles.size(), 6);
        QCOMPARE(tiles.first()->title(), QStringLiteral("سامانه ارسال پیامک"));
        // The account changes under the same widget, so build() is called by hand to lay the tiles
        // out again. The employee's first tile was text messages; for the owner it becomes staff
        // management, whose click opens the marketer list.
        signInAs(user("boss"), false);
        d->build();
        settle();
        const QList<DashboardAddOnTile *> owner = d->findChildren<DashboardAddOnTile *>();
        QCOMPARE(owner.first()->title(), QStringLiteral("مدیریت کارکنان"));
        QTest::mouseClick(owner.first(), Qt::LeftButton);
        QCOMPARE(openedNames(), QStringList{QStringLiteral("ActivityMarketerList")});
    }
};

QTEST_MAIN(TestActivityCounter)
#include "tst_activity_counter.moc"
