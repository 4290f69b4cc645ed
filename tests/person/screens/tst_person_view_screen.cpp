/*
 * Drives the person view and its action sheet through taps on a test account, then checks what
 * they show, open, delete and report back. init() builds a new account and host window before a
 * test or data row, and cleanup() takes them down again. fake() replaces the screens that would
 * open with recorders that append to `opened`, links land in `urls`, and the sheet's two callbacks
 * raise `refreshes` and `deletes`. A test taps a row, looks at these records, and may call a
 * recorded close callback to play the user coming back. Widgets are found by object name or exact
 * title text, so changing either in the screens breaks the lookups here.
 */
#include "screens/ScreenHost.h"
#include "screens/Settle.h"
#include "NetTestEnv.h"
#include "../PersonDocs.h"

#include "account/Access.h"
#include "core/Connectivity.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "db/Settings.h"
#include "person/Person.h"
#include "person/PersonGroup.h"
#include "person/PersonList.h"
#include "person/PersonView.h"
#include "person/screens/ActivityViewPerson.h"
#include "person/screens/PersonScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyTableRow.h"
#include "ui/MyTag.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"
#include "ui/ScreenFallback.h"

#include <QFutureInterface>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace testdb;
using namespace persontest;
using Role = StandInServer::Role;

namespace {

using drive::settle;

// The label/value lines of the view, by their title text.
const MyTableLine *line(QWidget *root, const QString &title)
{
    // The title must match exactly, markup and trailing spaces included; the balance titles used
    // below do end in a space. The widget belongs to the view, so look a line up again after
    // anything that may have rebuilt it.
    for (MyTableLine *l : root->findChildren<MyTableLine *>())
        if (l->row().title == title)
            return l;
    return nullptr;
}

// Shown value of a line, markup included. A missing line yields a visible marker instead of an
// empty string, so a comparison that fails says which of the two happened.
QString valueOf(const MyTableLine *l)
{
    if (!l)
        return QStringLiteral("<no line>");
    auto *v = l->findChild<MyText *>(QStringLiteral("valueText"));
    return v ? v->sourceText() : QString();
}

// A missing line and a line without a note both give an empty string. Check the line itself first
// where its presence matters.
QString noteOf(const MyTableLine *l)
{
    auto *n = l ? l->findChild<MyText *>(QStringLiteral("note")) : nullptr;
    return n ? n->sourceText() : QString();
}

// Sends a real mouse press and release to the middle of the widget, then lets the resulting events
// run, so callers can check the outcome on the next line.
void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
}

// Taps the row of a sheet or list dialog by its title.
bool tap(QWidget *root, const QString &title)
{
    // A null root counts as "not found", so callers can pass MyBottomSheet::shown() or
    // MyPopup::topmost() directly and get a failed check instead of a crash.
    if (!root)
        return false;
    for (QWidget *r : root->findChildren<QWidget *>(QStringLiteral("sheetRow"))) {
        auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle"));
        if (t && t->sourceText() == title) {
            // Leave the loop straight after the click: it may close the sheet, and the remaining
            // pointers in the list could then be dangling.
            click(r);
            return true;
        }
    }
    return false;
}

// Presses the button with this exact text in the topmost popup. False means that there was no
// popup or no such button, and that nothing was pressed.
bool answer(const QString &button)
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return false;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == button) {
            // As in tap(), the list of buttons must not be used after the click, which may destroy
            // the dialog that owns them.
            b->click();
            settle();
            return true;
        }
    return false;
}

// Empty when no popup is open as well as when the popup has no description, so comparing with a
// real text also proves that a popup is up.
QString topDesc()
{
    MyPopupDialog *d = MyPopup::topmost();
    auto *desc = d ? d->findChild<MyText *>(QStringLiteral("popupDesc")) : nullptr;
    return desc ? desc->sourceText() : QString();
}

// The title label can be a MyText, whose source text is wanted, or a plain QLabel. A cast of null
// gives null, so a missing popup or title falls through to the last line and yields an empty
// string.
QString topTitle()
{
    MyPopupDialog *d = MyPopup::topmost();
    auto *t = d ? d->findChild<QLabel *>(QStringLiteral("popupTitle")) : nullptr;
    if (auto *m = qobject_cast<MyText *>(t))
        return m->sourceText();
    return t ? t->text() : QString();
}

// One request to open a screen, as captured by fake(). The callback is kept so that a test can
// decide when the screen "closes"; it may be empty, and calling an empty std::function throws.
struct Opened
{
    QString name;
    ScreenHooks::Args args;
    std::function<void()> onClose;
};

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each of them and
// around each row of a matching _data() slot. The members therefore hold the state of one run,
// except `env` and `serial`, which last for the whole program.
class TestPersonViewScreen : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Never reset, so accounts are named pview_1, pview_2 and so on, and no test meets the data of
    // an earlier one.
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    // Must go before `acc`, so that no widget outlives the account it shows; cleanup() keeps this
    // order.
    std::unique_ptr<ScreenHost> host;
    // Filled by the hooks of fake() in the order of opening; init() empties it.
    QList<Opened> opened;
    QList<QUrl> urls;

    // Every screen the view or the sheet opens is recorded here instead.
    void fake(const QStringList &names)
    {
        // The name is captured by value because the hook runs long after this loop has ended.
        // Nothing is shown on screen, so the view or sheet under test stays on top for further
        // taps.
        for (const QString &n : names)
            ScreenHooks::set(n, [this, n](const ScreenHooks::Args &args, std::function<void()> onClose) {
                opened.append({n, args, std::move(onClose)});
            });
    }

    // Opens the view through its registered hook, which puts it on the host's navigator. Use this
    // where the view must be able to close itself; the result is null if another screen ended up
    // on top.
    ActivityViewPerson *openView(qint64 id)
    {
        ScreenHooks::open(QStringLiteral("ActivityViewPerson"), {{Person::ID, id}});
        settle();
        return qobject_cast<ActivityViewPerson *>(host->navigator()->top());
    }

    // Waits for the opening recomputation (its second count load raises `view` to 2).
    bool settled(qint64 id, qint64 views)
    {
        // The counter is read from the database, not from the view. True means the count load has
        // been stored, while the rebuild that shows it may still be pending, so callers settle or
        // retry before reading lines. The comparison is >= so that a counter already past the
        // target doesn't time out.
        return QTest::qWaitFor([&] { return Tables::getIntValue("person", "view", id) >= views; }, 10000);
    }

    // The window as it is, into $KESTROVA_SHOTS when that is set (for looking at it).
    void shoot(const QString &name)
    {
        // The window is painted and grabbed even when no folder is set, so painting is exercised
        // on each run. A failing QVERIFY here returns from shoot() only; the calling test is
        // marked as failed but goes on.
        settle();
        const QString dir = qEnvironmentVariable("KESTROVA_SHOTS");
        const QImage shot = host->window()->grab().toImage();
        QVERIFY(!shot.isNull());
        if (!dir.isEmpty())
            shot.save(QStringLiteral("%1/%2.png").arg(dir, name));
    }

    int sheetOpens = 0, refreshes = 0, deletes = 0;
    // Opens the sheet straight over the host window, without a view behind it. The two callbacks
    // only count: one for "something changed, reload", the other for "the person is gone".
    void openSheet(qint64 id)
    {
        Person_i p = Person::getInstance(id);
        // Sets the id explicitly, so the sheet acts on this person whatever getInstance() has
        // filled in.
        p.person_id = id;
        ActivityViewPerson::openBottomSheet(
            host->window(), [this] { ++refreshes; }, p, [this] { ++deletes; });
        ++sheetOpens;
        settle();
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("pview_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ScreenFallback::install();
        PersonScreens::install();
        opened.clear();
        urls.clear();
        refreshes = deletes = 0;
        // Returning true reports the link as opened, while no browser starts. The lambda holds
        // `this`, which is why cleanup() takes it out again.
        Common::setUrlOpener([this](const QUrl &u) {
            urls << u;
            return true;
        });
    }
    // Qt Test also runs this after a failed test, so it can't assume that the test closed its own
    // sheet or popups.
    void cleanup()
    {
        MyBottomSheet::closeShown();
        // Popups can be stacked, as a message over the delete chooser is, so they are closed one
        // by one from the top, with events run in between.
        while (MyPopup::closeTopmost())
            settle();
        // The window and its views go first, and their pending events are run, while the account
        // still exists.
        host.reset();
        settle();
        Common::setUrlOpener({});
        // Login mode, access rights, selected tags and theme are global and would carry over into
        // the next test. Passing nullopt takes back a right's value instead of setting it to 0,
        // which would mean denied.
        Login::setLogAsMarketer(false);
        for (const char *r : {"edit_person", "view_person", "admin"})
            Access::setValue(QString::fromUtf8(r), std::nullopt);
        PersonList::selectedTags().clear();
        G::selected_theme_id = 0;
        acc.reset();
    }

    // --- the view ------------------------------------------------------------------------

    void figures_data()
    {
        QTest::addColumn<QString>("pay"); // the shop paid the person
        QTest::addColumn<QString>("receive"); // the person paid the shop
        QTest::addColumn<bool>("endorsed");
        QTest::addColumn<QString>("balanceTitle");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("paidValue");
        // Paying 100 and receiving 100 cancel out. Zero is shown under the debt title and without
        // red, so red belongs to the other side only.
        QTest::newRow("balance 0") << "100"
                                   << "100" << false << "بدهی شخص " << false << "<bold>0<//bold> تومان";
        // The person paid 150 and got nothing, so the shop owes 150: the title changes to the
        // person's credit and the value turns red.
        QTest::newRow("credit of 150") << "0"
                                       << "150" << false << "طلب شخص " << true << "<bold>0<//bold> تومان";
        // No payments at all, only a cheque of 70 passed on to the person. It appears in the
        // paid-cheques line and alone puts the balance on the debt side.
        QTest::newRow("endorsed cheque raises the balance")
            << "0"
            << "0" << true << "بدهی شخص " << false << "<bold>70<//bold> تومان";
    }
    void figures()
    {
        QFETCH(QString, pay);
        QFETCH(QString, receive);
        QFETCH(bool, endorsed);
        // The cached sums agree with the documents, whenever the view's recomputation ends.
        const qint64 id = person(QStringLiteral("P"), {{"pay", pay}, {"receive", receive}});
        // -1 stands for the shop in these helpers; the first party pays the second. The amounts
        // repeat the cached sums given to person() above.
        payment(-1, id, pay);
        payment(id, -1, receive);
        if (endorsed)
            cheque(55, -1, QStringLiteral("70"), id);
        // Without a provider the view leaves the profit row out, which the last check of this test
        // relies on.
        PersonView::setProfitProvider({});
        // The expected figure comes from the same calculation the view relies on, so this test
        // checks how it is presented. The arithmetic itself is pinned down by the titles and
        // colours of the data rows.
        const double b = PersonView::balance(Person::getInstance(id), PersonView::chequeTotals(id));
        ActivityViewPerson view(id);
        QFETCH(QString, balanceTitle);
        const MyTableLine *balance = line(&view, balanceTitle);
        QVERIFY(balance);
        QFETCH(bool, red);
        QCOMPARE(balance->row().color == MyColors::red(), red);
        QCOMPARE(valueOf(balance).contains(QStringLiteral("<red>")), red);
        // The value is shown without a sign: a credit of 150 reads 150, and only the title and the
        // colour tell which side owes.
        QVERIFY(valueOf(balance).contains(QString::number(std::abs(b))));
        QTEST(valueOf(line(&view, QStringLiteral("چک پرداختی"))), "paidValue");
        QVERIFY(!line(&view, QStringLiteral("سود فروش")));
    }

    void countsNotesAndTargets()
    {
        fake({"ActivityViewBuySell", "ActivityViewPayResive", "ActivityReport"});
        const qint64 id = person();
        // Two sales share the newest date and a third is older. The count must be 3, the note must
        // give the shared date, and a tap must open the first entered of the two that tie.
        const KeyValues same{{"date_time", "1402/08/20 - 10:00:00"}};
        const qint64 first = invoice(id, -1, "10", same);
        invoice(id, -1, "20", same);
        invoice(id, -1, "30", {{"date_time", "1402/08/01 - 10:00:00"}});
        auto *view = openView(id);
        QVERIFY(view);
        QVERIFY(settled(id, 2));
        // The stored counter may be ahead of the widgets, so the pending rebuild is let through
        // before any line is looked up.
        settle();
        const MyTableLine *sale = line(view, QStringLiteral("مجموع <b>فروش</b> به شخص"));
        QVERIFY(sale);
        QVERIFY2(valueOf(sale).endsWith(QStringLiteral("  (3)")), qPrintable(valueOf(sale)));
        QCOMPARE(noteOf(sale), QStringLiteral("آخرین فروش: 1402/08/20 - 10:00:00"));
        const MyTableLine *purchase = line(view, QStringLiteral("مجموع <b>خرید</b> از شخص"));
        // With no purchase the value carries no count in brackets at all, not "(0)", and the note
        // is empty.
        QVERIFY(!valueOf(purchase).contains(QLatin1Char('(')));
        QVERIFY(noteOf(purchase).isEmpty());

        click(const_cast<MyTableLine *>(purchase)); // no purchase: nothing opens
        QVERIFY(opened.isEmpty());
        click(const_cast<MyTableLine *>(line(view, QStringLiteral("مجموع <b>فروش</b> به شخص"))));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().name, QStringLiteral("ActivityViewBuySell"));
        QCOMPARE(opened.first().args.value("buy_sell_id").toLongLong(), first);

        // This row inside the view uses the same object names as a sheet row, so tap() finds it
        // too.
        QVERIFY(tap(view, QStringLiteral("برای مشاهده لیست معاملات، روی این قسمت کلیک کنید.")));
        QCOMPARE(opened.last().name, QStringLiteral("ActivityReport"));
        QCOMPARE(opened.last().args.value("person_id").toLongLong(), id);
        // Taken just before the callback, so the check demands exactly one rebuild, done by the
        // time onClose() returns.
        const int builds = view->builds();
        opened.last().onClose();
        QCOMPARE(view->builds(), builds + 1); // rebuilt, nothing recomputed
    }

    void viewCounterRisesByTwoEachTime()
    {
        const qint64 id = person();
        auto *view = openView(id);
        QVERIFY(view);
        QVERIFY(settled(id, 2));
        // Gives a surplus count load the time to show itself. Without the pause, the exact
        // comparison could pass before a third increment arrives.
        QTest::qWait(50);
        QCOMPARE(Tables::getIntValue("person", "view", id), qint64(2));
        bool done = false;
        // Opening has taken the counter from 0 to 2, and a refresh adds two more. `done` is
        // captured by reference, so the test has to wait for the callback before it returns.
        view->refresh([&done] { done = true; });
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 10000));
        QCOMPARE(Tables::getIntValue("person", "view", id), qint64(4));
    }

    void groupTagFiltersTheListAndCloses()
    {
        const qint64 g = DB::insert("person_group", {{"name", QStringLiteral("همکار")}}, true);
        // The column holds group ids each followed by "#": a person in group 3 alone has "3#".
        const qint64 id = person(QStringLiteral("P"), {{"person_group", QStringLiteral("%1#").arg(g)}});
        // Starts from another selection to show that the tag replaces the filter instead of adding
        // to it.
        PersonList::selectedTags() = {1, 2};
        auto *view = openView(id);
        QVERIFY(view);
        // A QPointer turns null when its widget is destroyed, so the check at the end proves that
        // the view is really gone and not just hidden.
        QPointer<ActivityViewPerson> alive(view);
        MyTag *tag = nullptr;
        // Tags are told apart by their groupId property, because two groups could have the same
        // name.
        for (MyTag *t : view->findChildren<MyTag *>())
            if (t->property("groupId").toLongLong() == g)
                tag = t;
        QVERIFY(tag);
        QTest::mouseClick(tag, Qt::LeftButton, {}, tag->rect().center());
        settle();
        QCOMPARE(PersonList::selectedTags(), QList<qint64>{g});
        QVERIFY(!alive);
    }

    void contactsAndLocation()
    {
        fake({"LocationDisplay"});
        // The spaces in the phone number must vanish in the header and in both links. The location
        // has a space after its comma, and the link has no scheme.
        const qint64 id = person(QStringLiteral("P"),
                                 {{"phone", "0912 123 4567"}, {"location", "35.7, 51.4"}, {"link", "shop.example/p"}});
        const qint64 noComma = person(QStringLiteral("Q"), {{"location", "تهران"}});
        ActivityViewPerson view(id);
        auto *phone = view.findChild<MyText *>(QStringLiteral("headerPhone"));
        QVERIFY(phone);
        QCOMPARE(phone->sourceText(), QStringLiteral("09121234567"));
        for (QPushButton *b : view.findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("تماس") || b->text() == QStringLiteral("واتس اپ"))
                b->click();
        // Retries because the links may be handed over only after the clicks have returned. The
        // checks by position below expect the call first and the message second.
        QTRY_COMPARE(urls.size(), 2);
        QCOMPARE(urls.at(0).toString(), QStringLiteral("tel:09121234567"));
        QCOMPARE(urls.at(1).path(), QStringLiteral("/send"));
        // The leading 0 gives way to the country code 98, so 09121234567 becomes 989121234567. The
        // tel: link above keeps the local form.
        QCOMPARE(urls.at(1).query(), QStringLiteral("phone=989121234567"));

        click(const_cast<MyTableLine *>(line(&view, QStringLiteral("مختصات"))));
        QCOMPARE(opened.size(), 1);
        // "35.7, 51.4" is split at the comma, latitude first, and the space after it does no harm.
        QCOMPARE(opened.first().args.value("latitude").toDouble(), 35.7);
        QCOMPARE(opened.first().args.value("longitude").toDouble(), 51.4);
        QCOMPARE(opened.first().args.value("zoom").toInt(), 15);
        click(const_cast<MyTableLine *>(line(&view, QStringLiteral("لینک سایت یا فضای مجازی"))));
        QTRY_COMPARE(urls.size(), 3);
        QCOMPARE(urls.at(2).toString(), QStringLiteral("https://shop.example/p"));

        // A text without a comma is shown, and opens no map.
        ActivityViewPerson other(noComma);
        const MyTableLine *loc = line(&other, QStringLiteral("مختصات"));
        QVERIFY(loc);
        QCOMPARE(valueOf(loc), QStringLiteral("تهران"));
        QVERIFY(!loc->findChild<MyText *>(QStringLiteral("showOnMap")));
        click(const_cast<MyTableLine *>(loc));
        // Still the one map opened for the first person, so the tap on plain text added nothing.
        QCOMPARE(opened.size(), 1);
        // This person has no phone number, so the call and message buttons are left out as a
        // group.
        QVERIFY(!other.findChild<QWidget *>(QStringLiteral("contactButtons")));
    }

    void withoutTheRightOnlyTheNoAccessScreen()
    {
        const qint64 id = person();
        // The right is tested in a marketer login, the mode in which the employee cases of this
        // file run.
        Login::setLogAsMarketer(true);
        Access::setValue("view_person", 0);
        ActivityViewPerson view(id);
        QVERIFY(view.isDenied());
        // Looks for any table line in the whole widget tree, so figures that were built and merely
        // hidden would fail here too.
        QVERIFY(!view.findChild<MyTableLine *>());
    }

    void profitRow()
    {
        const qint64 id = person();
        // A future driven by hand: started but not finished, it holds the row in its waiting state
        // for as long as the test needs. It is shared because both the provider and the test use
        // it.
        auto promise = std::make_shared<QFutureInterface<double>>();
        promise->reportStarted();
        qint64 asked = 0;
        PersonView::setProfitProvider([promise, &asked](qint64 p) {
            asked = p;
            return promise->future();
        });
        auto *view = openView(id);
        QVERIFY(view);
        // The view asks for the profit some time after opening, so wait for the question before
        // looking for the progress bar.
        QVERIFY(QTest::qWaitFor([&asked] { return asked != 0; }, 10000));
        QCOMPARE(asked, id);
        const MyTableLine *profit = line(view, QStringLiteral("سود فروش"));
        QVERIFY(profit && profit->findChild<QProgressBar *>(QStringLiteral("profitProgress")));
        const double loss = -25;
        // The result goes in before the finish, so that whoever waits for the end finds a value
        // there.
        promise->reportResult(loss);
        promise->reportFinished();
        // A result of -25 changes the row's title from profit to loss, so the old title no longer
        // finds it. The amount then reads 25 in red, without a minus, and the progress bar is
        // gone.
        QTRY_VERIFY(line(view, QStringLiteral("ضرر فروش")));
        const MyTableLine *shown = line(view, QStringLiteral("ضرر فروش"));
        QCOMPARE(shown->row().color, MyColors::red());
        QVERIFY(valueOf(shown).contains(QStringLiteral("<red>25<//red>")));
        QVERIFY(!shown->findChild<QProgressBar *>());

        // An employee without admin sees no profit, nor does anyone without a provider.
        Login::setLogAsMarketer(true);
        // The provider is still installed and viewing is allowed, so only the missing admin right
        // can keep the row away. The later view without a provider covers the other reason.
        Access::setValue("admin", 0);
        Access::setValue("view_person", 2);
        ActivityViewPerson employee(id);
        QVERIFY(!line(&employee, QStringLiteral("سود فروش")) && !line(&employee, QStringLiteral("ضرر فروش")));
        Login::setLogAsMarketer(false);
        PersonView::setProfitProvider({});
        ActivityViewPerson none(id);
        QVERIFY(!line(&none, QStringLiteral("سود فروش")));
    }

    // --- the action sheet --------------------------------------------------------------------

    void newSaleFollowsTheThreeSalesSetting()
    {
        fake({"ActivityThreeSaleSessions", "ActivityAddOrEditBuySell"});
        const qint64 id = person();
        openSheet(id);
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("فروش جدید")));
        QVERIFY(!MyBottomSheet::shown());
        QCOMPARE(opened.last().name, QStringLiteral("ActivityThreeSaleSessions"));
        QCOMPARE(opened.last().args.value("buyer_id").toLongLong(), id);
        // The first half leaves the setting alone and gets the three-sessions screen, so it counts
        // as on until it is switched off here.
        Settings::setBoolean(QStringLiteral("enable_three_sell_sessions"), false);
        openSheet(id);
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("فروش جدید")));
        QCOMPARE(opened.last().name, QStringLiteral("ActivityAddOrEditBuySell"));
        QCOMPARE(opened.last().args.value("buyer_id").toLongLong(), id);
        // Opening the form must not reload anything; the reload is tied to its close callback.
        QCOMPARE(refreshes, 0);
        opened.last().onClose();
        QCOMPARE(refreshes, 1);
    }

    void rowsOpenTheirScreens_data()
    {
        // A title with ">" is a path: the sheet row first, then the row or button of the popup it
        // brings up. sheetStays says whether the sheet is still there after the tap, and
        // refreshOnClose whether closing the opened screen asks for a reload.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("key"); // an argument that must be the person
        QTest::addColumn<bool>("sheetStays");
        QTest::addColumn<bool>("refreshOnClose");
        QTest::newRow("purchase") << "خرید جدید"
                                  << "ActivityAddOrEditBuySell"
                                  << "seller_id" << false << true;
        QTest::newRow("receipt") << "دریافتی جدید"
                                 << "ActivityAddOrEditPayRecive"
                                 << "payer_id" << false << true;
        QTest::newRow("payment") << "پرداختی جدید"
                                 << "ActivityAddOrEditPayRecive"
                                 << "receiver_id" << false << true;
        QTest::newRow("transactions") << "لیست معاملات"
                                      << "ActivityReport"
                                      << "person_id" << true << true;
        QTest::newRow("ledger") << "گزارش معین"
                                << "ActivityPersonLedgerReport"
                                << "person_id" << true << true;
        QTest::newRow("message") << "ارسال پیام"
                                 << "SendTextPopup.debtSendText"
                                 << "person_id" << false << false;
        QTest::newRow("edit") << "ویرایش"
                              << "ActivityAddOrEditPerson"
                              << "person_id" << false << true;
        QTest::newRow("received cheque") << "چک جدید>چک دریافتی"
                                         << "ActivityAddOrEditCheque"
                                         << "payer_id" << true << false;
        QTest::newRow("paid cheque") << "چک جدید>چک پرداختی"
                                     << "ActivityAddOrEditCheque"
                                     << "receiver_id" << true << false;
        QTest::newRow("sale return") << "برگشت کالا>برگشت از فروش"
                                     << "ActivityAddOrEditProductBack"
                                     << "buyer_id" << true << false;
        QTest::newRow("purchase return") << "برگشت کالا>برگشت از خرید"
                                         << "ActivityAddOrEditProductBack"
                                         << "seller_id" << true << false;
        QTest::newRow("new pre-invoice") << "پیش‌فاکتور>پیش‌فاکتور جدید"
                                         << "ActivityAddOrEditPreInvoice"
                                         << "person_id" << true << true;
        QTest::newRow("pre-invoice list") << "پیش‌فاکتور>لیست پیش‌فاکتورهای ثبت شده"
                                          << "ActivityPreInvoiceList"
                                          << "person_id" << true << true;
        QTest::newRow("sms balance") << "ارسال مانده حساب (با سامانه پیامک)>ارسال"
                                     << "SmsPanel.sendDebtSms"
                                     << "person_id" << true << false;
    }
    void rowsOpenTheirScreens()
    {
        QFETCH(QString, title);
        QFETCH(QString, screen);
        QFETCH(QString, key);
        QFETCH(bool, sheetStays);
        QFETCH(bool, refreshOnClose);
        fake({screen});
        const qint64 id = person();
        openSheet(id);
        // A title without ">" gives a single step, and the popup part below is skipped.
        const QStringList steps = title.split(QLatin1Char('>'));
        QVERIFY(tap(MyBottomSheet::shown(), steps.first()));
        if (steps.size() > 1) {
            QVERIFY(MyPopup::topmost());
            // The second step may be a list row or a plain button. tap() clicks nothing when it
            // finds no row, so trying the buttons next can't act twice.
            if (!tap(MyPopup::topmost(), steps.last()))
                QVERIFY(answer(steps.last()));
        }
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().name, screen);
        QCOMPARE(opened.first().args.value(key).toLongLong(), id);
        QCOMPARE(bool(MyBottomSheet::shown()), sheetStays);
        QCOMPARE(refreshes, 0);
        // Some screens are opened without a close callback. Their rows expect no refresh, so
        // skipping the call still leaves a valid check.
        if (opened.first().onClose)
            opened.first().onClose();
        QCOMPARE(refreshes, refreshOnClose ? 1 : 0);
        QCOMPARE(deletes, 0);
        // Checked again because the close callback has run since, and it must not have closed or
        // hidden the sheet.
        if (sheetStays)
            QVERIFY(MyBottomSheet::shown() && MyBottomSheet::shown()->isVisible());
    }

    void outsideTapsOpenNothing()
    {
        fake({"ActivityAddOrEditPreInvoice", "ActivityPreInvoiceList", "SmsPanel.sendDebtSms"});
        openSheet(person());
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("پیش‌فاکتور")));
        // Here the popup offers at least two choices, while the text message popup below has a
        // single button. Both are dismissed without an answer, which must not count as choosing
        // one.
        QVERIFY(MyPopup::topmost()->findChildren<QPushButton *>().size() >= 2);
        MyPopup::closeTopmost();
        settle();
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("ارسال مانده حساب (با سامانه پیامک)")));
        QCOMPARE(MyPopup::topmost()->findChildren<QPushButton *>().size(), 1);
        MyPopup::closeTopmost();
        settle();
        QVERIFY(opened.isEmpty());
        QCOMPARE(refreshes, 0);
    }

    void deletePersonNeedsTheEditRight()
    {
        const qint64 id = person(QStringLiteral("رضا"));
        Login::setLogAsMarketer(true);
        Access::setValue("edit_person", 0);
        openSheet(id);
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("حذف (حذف شخص یا تاریخچه ...)")));
        QVERIFY(!MyBottomSheet::shown());
        MyPopupDialog *chooser = MyPopup::topmost();
        QVERIFY(chooser);
        QVERIFY(tap(chooser, QStringLiteral("حذف شخص")));
        QCOMPARE(topDesc(), QStringLiteral("دسترسی به این بخش محدود می\u200cباشد."));
        MyPopup::closeTopmost();
        settle();
        // The refusal is a message stacked over the chooser. Closing it brings the same chooser
        // back, so another kind of deletion can still be picked.
        QCOMPARE(MyPopup::topmost(), chooser);
        // Deleting sets a `remove` flag on the row instead of dropping it, and removed() reads
        // that flag.
        QCOMPARE(removed("person", id), qint64(0));
        QCOMPARE(deletes, 0);
    }

    void deletions_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("personGone");
        QTest::addColumn<bool>("historyGone");
        QTest::addColumn<int>("afterDelete");
        QTest::addColumn<int>("refresh");
        // Exactly one callback is due in each case: the "deleted" one when the person goes, with
        // or without the history, and the refresh when only the history goes.
        QTest::newRow("person") << "حذف شخص" << true << false << 1 << 0;
        QTest::newRow("history") << "حذف تاریخچه شخص" << false << true << 0 << 1;
        QTest::newRow("person and history") << "حذف شخص و تمامی معاملات مربوطه" << true << true << 1 << 0;
    }
    void deletions()
    {
        QFETCH(QString, row);
        const qint64 id = person(QStringLiteral("رضا"));
        // A sale of this person, there to show whether the history was deleted along with the
        // person or kept.
        const qint64 inv = invoice(id, -1, "100");
        openSheet(id);
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("حذف (حذف شخص یا تاریخچه ...)")));
        MyPopupDialog *chooser = MyPopup::topmost();
        QVERIFY(tap(chooser, row));
        const bool single = row == QStringLiteral("حذف شخص");
        // Every deletion asks with a way out beside «بله».
        QCOMPARE(MyPopup::topmost()->findChildren<QPushButton *>().size(), 2);
        QVERIFY(answer(QStringLiteral("بله")));
        // Only the address is compared with the open dialogs. The chooser may already be
        // destroyed, so it must not be dereferenced.
        QVERIFY(!MyPopup::openDialogs().contains(chooser));
        QTEST(removed("person", id) == 1, "personGone");
        QTEST(removed("buy_sell", inv) == 1, "historyGone");
        QTEST(deletes, "afterDelete");
        QTEST(refreshes, "refresh");
        // The success message is checked for the two deletions that touch the history.
        if (!single)
            QCOMPARE(topDesc(), QStringLiteral("عملیات با موفقیت انجام شد."));
    }

    void failedCombinedDeleteChangesNothing()
    {
        const qint64 id = person(QStringLiteral("رضا"));
        const qint64 inv = invoice(id, -1, "100");
        // SQLite aborts as soon as a buy_sell row is to be marked as removed, which makes the
        // history part of the combined deletion fail. The person must then still be unmarked too:
        // both parts succeed together or neither does.
        DB::db().exec(
            "CREATE TRIGGER refuse BEFORE UPDATE OF remove ON buy_sell BEGIN SELECT RAISE(ABORT, 'refused'); END");
        openSheet(id);
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("حذف (حذف شخص یا تاریخچه ...)")));
        QVERIFY(tap(MyPopup::topmost(), QStringLiteral("حذف شخص و تمامی معاملات مربوطه")));
        QVERIFY(answer(QStringLiteral("بله")));
        QCOMPARE(removed("person", id), qint64(0));
        QCOMPARE(removed("buy_sell", inv), qint64(0));
        QCOMPARE(deletes, 0);
        // The failure is reported under the error title, and the "deleted" callback stays silent,
        // so nobody closes a view of a person who still exists.
        QCOMPARE(topTitle(), QStringLiteral("خطا"));
        DB::db().exec("DROP TRIGGER refuse");
    }

    void deleteFromTheViewClosesIt()
    {
        const qint64 id = person(QStringLiteral("رضا"));
        auto *view = openView(id);
        QVERIFY(view);
        QPointer<ActivityViewPerson> alive(view);
        auto *more = view->findChild<QWidget *>(QStringLiteral("moreButton"));
        QVERIFY(more);
        // The button is known here only as a QWidget, so its click is invoked by name. It must
        // remain a slot or invokable method for this to work.
        QMetaObject::invokeMethod(more, "click");
        settle();
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("حذف (حذف شخص یا تاریخچه ...)")));
        QVERIFY(tap(MyPopup::topmost(), QStringLiteral("حذف شخص و تمامی معاملات مربوطه")));
        QVERIFY(answer(QStringLiteral("بله")));
        QVERIFY(!alive);
        // The message must survive the view that started the deletion, so it can't be a child that
        // dies with it.
        QCOMPARE(topDesc(), QStringLiteral("عملیات با موفقیت انجام شد."));
    }

    void clearedHistoryLeavesNoLastDocuments()
    {
        const qint64 id = person(QStringLiteral("رضا"));
        invoice(id, -1, "100", {{"date_time", "1402/08/20 - 10:00:00"}});
        auto *view = openView(id);
        QVERIFY(view);
        QVERIFY(settled(id, 2));
        const QString sale = QStringLiteral("مجموع <b>فروش</b> به شخص");
        // The note has to be there first; otherwise its absence at the end would prove nothing.
        QTRY_VERIFY(!noteOf(line(view, sale)).isEmpty());
        QMetaObject::invokeMethod(view->findChild<QWidget *>(QStringLiteral("moreButton")), "click");
        settle();
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("حذف (حذف شخص یا تاریخچه ...)")));
        QVERIFY(tap(MyPopup::topmost(), QStringLiteral("حذف تاریخچه شخص")));
        QVERIFY(answer(QStringLiteral("بله")));
        // The refresh loads the counts twice, each after a profit computed on a thread; the
        // first already finds no sale and a rebuild may show it while the second still runs.
        // The second count load is the refresh's last step: wait for it, then for the rebuild.
        QVERIFY(settled(id, 4));
        QTRY_VERIFY_WITH_TIMEOUT(noteOf(line(view, sale)).isEmpty() && view->counts().lastSellId == 0, 10000);
    }

    void personsTabSheetAnswers()
    {
        const qint64 id = person(QStringLiteral("رضا"));
        QStringList answers;
        // Another way into the same sheet: opened by hook, it has one result callback in its
        // arguments instead of two functions, and reports "refresh" or "deleted" as text.
        ScreenHooks::open(
            QStringLiteral("ActivityViewPerson.openBottomSheet"),
            ScreenHooks::withResult({{Person::ID, id}}, [&answers](const QVariant &v) { answers << v.toString(); }));
        settle();
        fake({"ActivityReport"});
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("لیست معاملات")));
        opened.last().onClose();
        // The sheet stays open after the report closes, so the same sheet can then send a second
        // answer.
        QCOMPARE(answers, QStringList{QStringLiteral("refresh")});
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("حذف (حذف شخص یا تاریخچه ...)")));
        QVERIFY(tap(MyPopup::topmost(), QStringLiteral("حذف شخص")));
        QVERIFY(answer(QStringLiteral("بله")));
        QCOMPARE(answers, (QStringList{QStringLiteral("refresh"), QStringLiteral("deleted")}));
        QCOMPARE(removed("person", id), qint64(1));
    }

    // --- the statement link ------------------------------------------------------------------

    void statementLink()
    {
        NetTestEnv net;
        QVERIFY2(net.ok(), qPrintable(net.error()));
        StandInServer::AccountState a;
        a.userName = acc->user;
        a.password = QStringLiteral("pw");
        net.server().addAccount(a);
        // The stand-in reloads the preferences: the account is signed in again.
        Login::setLoginUserName(acc->user);
        Login::setServer(net.server().host(Role::Account));
        Login::setLoginPassword(QStringLiteral("pw"));
        const qint64 id = person();
        const QString action = QStringLiteral("get_transaction_link");

        // The link as the stand-in makes it: shown with its code; "مشاهده" opens it.
        openSheet(id);
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("لینک آنلاین معاملات")));
        QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 10000);
        QVERIFY(!MyBottomSheet::shown());
        // For a person with id 7 the link ends in /t/, the user name and /7.
        const QString link =
            QStringLiteral("https://%1/t/%2/%3").arg(net.server().host(Role::Account), acc->user).arg(id);
        QCOMPARE(topDesc(), QStringLiteral("لینک : \n") + link);
        auto *qr = MyPopup::topmost()->findChild<QLabel *>(QStringLiteral("linkQr"));
        QVERIFY(qr && qr->size() == QSize(120, 120));
        shoot(QStringLiteral("person_link_light"));
        QVERIFY(answer(QStringLiteral("مشاهده")));
        // Opening may happen after the popup has closed, so the check retries.
        QTRY_COMPARE(urls.size(), 1);
        QCOMPARE(urls.first().toString(), link);

        // "error" is the retry message; "Error" is a link; a script link is never opened.
        net.server().script(Role::Account, action, 0, StandInServer::Reply::text("error"));
        openSheet(id);
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("لینک آنلاین معاملات")));
        QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 10000);
        // The reply is compared with case: only the lower-case "error" gives this message. The
        // loop below sends "Error", which is shown as if it were a link.
        QCOMPARE(topDesc(), QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید."));
        MyPopup::closeTopmost();
        settle();
        for (const QByteArray &body : {QByteArray("Error"), QByteArray("javascript:alert(1)")}) {
            net.server().script(Role::Account, action, 0, StandInServer::Reply::text(body));
            // The dark theme is on only while the popup is built and grabbed, and goes back before
            // the button is pressed.
            G::selected_theme_id = 1;
            openSheet(id);
            QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("لینک آنلاین معاملات")));
            QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 10000);
            QCOMPARE(topDesc(), QStringLiteral("لینک : \n") + QString::fromUtf8(body));
            shoot(QStringLiteral("person_link_dark"));
            G::selected_theme_id = 0;
            QVERIFY(answer(QStringLiteral("مشاهده")));
            // A link opened late would appear within this pause. The count must stay at 1, the one
            // from the good link above.
            QTest::qWait(20);
            QCOMPARE(urls.size(), 1);
        }

        // Without a network the sheet stays.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Offline; });
        openSheet(id);
        QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("لینک آنلاین معاملات")));
        QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 10000);
        QCOMPARE(topDesc(), QStringLiteral("اتصال به اینترنت یافت نشد."));
        QVERIFY(MyBottomSheet::shown());
        // One request for the good link, one for "error" and two from the loop make 4. The offline
        // attempt must stop before it reaches the server.
        QCOMPARE(net.server().requests(Role::Account, action).size(), 4);
    }

    // --- both themes -------------------------------------------------------------------------

    void rendersInBothThemes()
    {
        const qint64 g = DB::insert("person_group", {{"name", QStringLiteral("مشتری ویژه")}}, true);
        // Fills the optional fields as well, so that the pictures contain the contact buttons, the
        // location, the note and the group tag.
        const qint64 id = person(QStringLiteral("مریم احمدی"), {{"phone", "09121234567"},
                                                                {"address", "تهران، خیابان آزادی"},
                                                                {"sell", "1250000"},
                                                                {"receive", "400000"},
                                                                {"info", "مشتری قدیمی"},
                                                                {"location", "35.7, 51.4"},
                                                                {"person_group", QStringLiteral("%1#").arg(g)}});
        invoice(id, -1, "1250000", {{"date_time", "1402/08/20 - 10:00:00"}});
        PersonView::setProfitProvider({});
        const QString dir = qEnvironmentVariable("KESTROVA_SHOTS");
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            // A new view for each theme, built after the theme is set, so that no colour chosen
            // under the other one remains.
            ActivityViewPerson view(id);
            view.resize(800, 900);
            view.show();
            settle();
            const QImage shot = view.grab().toImage();
            QVERIFY(!shot.isNull());
            if (!dir.isEmpty())
                shot.save(QStringLiteral("%1/person_view_%2.png").arg(dir).arg(theme ? "dark" : "light"));
            // The view is a window of its own here, while the sheet opens over the host window.
            view.hide();
            // The sheet and the delete chooser over the window.
            openSheet(id);
            shoot(QStringLiteral("person_sheet_%1").arg(theme ? "dark" : "light"));
            QVERIFY(tap(MyBottomSheet::shown(), QStringLiteral("حذف (حذف شخص یا تاریخچه ...)")));
            shoot(QStringLiteral("person_delete_%1").arg(theme ? "dark" : "light"));
            // The tap on the delete row has already closed the sheet, so closing the chooser
            // leaves the host window empty for the next round.
            MyPopup::closeTopmost();
            settle();
        }
    }
};

// Supplies main() with an application object that allows widgets. The moc file has to be included
// below it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPersonViewScreen)
#include "tst_person_view_screen.moc"
