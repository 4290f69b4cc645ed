// The employee list and editor, the message screen and the referral screen, driven headless
// against the stand-in with the owner "demo" signed in.
#include "NetTestEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "account/ServerMessages.h"
#include "account/screens/ActivityAddOrEditMarketer.h"
#include "account/screens/ActivityMarketerList.h"
#include "account/screens/ActivityMessage.h"
#include "account/screens/ActivitySalesCooperation.h"
#include "account/screens/StaffScreens.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/AppEvents.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/ConnectionErrors.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/ScreenFallback.h"
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;
using drive::settle;

namespace {

// Sends a real press and release to the centre of the widget, then lets the event loop settle so
// the caller sees the result. The widget must exist, as its rectangle is read first.
void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
}

// Picks a row of the open bottom sheet by its title. Gives false when no sheet is shown or no row
// has that title, so callers wrap it in QVERIFY.
bool tapSheet(const QString &title)
{
    QWidget *root = MyBottomSheet::shown();
    if (!root)
        return false;
    for (QWidget *r : root->findChildren<QWidget *>(QStringLiteral("sheetRow"))) {
        auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle"));
        if (t && t->sourceText() == title) {
            // Returns right after the click: the click may close the sheet, and the remaining row
            // pointers in the loop could then be stale.
            click(r);
            return true;
        }
    }
    return false;
}

// Every dialog's title and text, oldest first ("title|text").
QStringList dialogs()
{
    QStringList out;
    for (MyPopupDialog *d : MyPopup::openDialogs()) {
        auto *t = d->findChild<QLabel *>(QStringLiteral("popupTitle"));
        auto *x = d->findChild<MyText *>(QStringLiteral("popupDesc"));
        // A missing part leaves its side empty but keeps the bar, so a dialog without a title
        // reads "|text". The text is the source text, before any formatting for display.
        out << (t ? drive::labelText(t) : QString()) + u'|' + (x ? x->sourceText() : QString());
    }
    return out;
}

// Gives the first non-empty text of the current notice, trying MyText children before plain
// labels. An empty result means that no notice is up or that it has no text, which tests use to
// show that nothing was said.
QString snackText()
{
    settle(); // the notice is put up from the event loop
    QWidget *bar = Common::currentSnackBar();
    if (!bar)
        return {};
    for (MyText *t : bar->findChildren<MyText *>())
        if (!t->sourceText().isEmpty())
            return t->sourceText();
    for (QLabel *l : bar->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            return l->text();
    return {};
}

// Lists the source texts in the order findChildren returns them. A null name matches children of
// any name, so texts(list, QString()) reads every MyText below the root.
QStringList texts(QWidget *root, const QString &name)
{
    QStringList out;
    for (MyText *t : root->findChildren<MyText *>(name))
        out << t->sourceText();
    return out;
}

} // namespace

class TestStaffScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    std::unique_ptr<TestAccount> acc;
    // Holds the window in which the screens open. cleanup() destroys it before acc, so no screen
    // outlives the account it was opened for.
    std::unique_ptr<ScreenHost> host;
    // Raised once in each init(), data rows included: the first run uses staffscr_1 and staff_1,
    // the second staffscr_2 and staff_2.
    int serial = 0;
    // Server id of the employee that init() adds for the current test.
    qint64 staffId = 0;
    // Records calls to the two replaced screens as "screen:user name", in call order.
    QStringList opened;
    StandInServer &server() { return net->server(); }

    // Null once the screen on top is of another type; tests rely on that to see that a screen has
    // closed.
    template <typename T>
    T *top() const
    {
        return host->top<T>();
    }

    // Sets the text in one step, without key events.
    void type(MyEditText *field, const QString &text) { field->setText(text); }

    // Returns once the list has loaded or its retry view is up, so tests of both outcomes can use
    // it.
    ActivityMarketerList *openList()
    {
        ScreenHooks::open(QStringLiteral("ActivityMarketerList"));
        auto *list = top<ActivityMarketerList>();
        // QVERIFY and its relatives return without a value on failure, which would not compile in
        // a function that returns a pointer. The lambda gives them a void function to leave; the
        // failure is still recorded, but openList() itself carries on.
        [&] {
            QVERIFY(list);
            QTRY_VERIFY_WITH_TIMEOUT(list->isLoaded() || list->retryShown(), 8000);
        }();
        settle();
        return list;
    }

    // An id of 0 opens an empty form for a new employee, with nothing to wait for. A positive id
    // waits until the employee's data has arrived, so the fields can be read straight away.
    ActivityAddOrEditMarketer *openEditor(qint64 id)
    {
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditMarketer"), {{QStringLiteral("marketer_id"), id}});
        auto *e = top<ActivityAddOrEditMarketer>();
        [&] {
            QVERIFY(e);
            if (id > 0)
                QTRY_VERIFY_WITH_TIMEOUT(e->isLoaded(), 8000);
        }();
        settle();
        return e;
    }

    // Fills the four text fields a new employee is saved with here; rights stay as the form has
    // them.
    void fill(ActivityAddOrEditMarketer *e, const QString &user)
    {
        type(e->edtName, QStringLiteral("مریم"));
        type(e->edtPhone, QStringLiteral("09120000000"));
        type(e->edtUsername, user);
        type(e->edtPass, QStringLiteral("maryam123"));
    }

    // Waits first for the request to reach the server and then for a dialog, since success and
    // failure both end in one. requestsBefore is the number of save requests already logged;
    // callers pass 0 because init() clears the log.
    void saveAndWait(ActivityAddOrEditMarketer *e, int requestsBefore)
    {
        click(e->findChild<QPushButton *>(QStringLiteral("saveButton")));
        QTRY_VERIFY_WITH_TIMEOUT(
            server().requests(Role::Account, QStringLiteral("updateMarketer")).size() > requestsBefore, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(!MyPopup::openDialogs().isEmpty(), 8000);
        settle();
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.25);
        QVERIFY2(net->ok(), qPrintable(net->error()));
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
        // Gives the test its own local account, and the sign-in values below are then written
        // directly, without going through the sign-in screen.
        acc = std::make_unique<TestAccount>(QStringLiteral("staffscr_%1").arg(++serial));
        Login::setLoginUserName(QStringLiteral("demo"));
        Login::setLoginPassword(QStringLiteral("demo1234"));
        Login::setServer(server().host(Role::Account));
        Login::setLogAsMarketer(false);
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ScreenFallback::install();
        StaffScreens::install();
        opened.clear();
        // Puts recorders in place of two screens that this test does not build. The name can be
        // captured as a bare pointer because string literals live for the whole program.
        for (const char *name : {"ActivityReport", "ActivityLastChanges"})
            ScreenHooks::set(QString::fromLatin1(name), [this, name](const ScreenHooks::Args &args,
                                                                     std::function<void()>) {
                opened << QString::fromLatin1(name) + u':' + args.value(QStringLiteral("insert_by_user")).toString();
            });
        server().clearScripts();
        // Request counts in the tests start from zero because of this. It does not remove
        // accounts, messages or employees from earlier tests.
        server().clearLog();
        // Starts with view_sell and add_sell at 2 and admin at 0. The editor test reads these
        // values back and counts on add_sell being 2.
        staffId = server().addEmployee(
            QStringLiteral("demo"), QStringLiteral("staff_%1").arg(serial), QStringLiteral("pass12345"),
            QStringLiteral(R"({"admin":0,"view_sell":2,"add_sell":2})"),
            {0, QStringLiteral("کارمند %1").arg(serial), QStringLiteral("0912"), QStringLiteral("یادداشت")});
    }
    void cleanup()
    {
        // Sheets, dialogs and the wait display are closed while their host window still exists;
        // the account goes last, after the screens.
        MyBottomSheet::closeShown();
        drive::closeDialogs();
        Common::dismissWait();
        host.reset();
        settle();
        // Undoes the dark run of the theme test, which otherwise would colour the tests that
        // follow.
        if (G::selected_theme_id != 0) {
            G::selected_theme_id = 0;
            AppEvents::sendIsLightTheme(true);
        }
        acc.reset();
    }

    // ---- list ----

    void listKeepsServerOrderAndReadsOddValues()
    {
        server().script(
            Role::Account, QStringLiteral("readMyMarketer"), 0,
            Reply::json(
                R"({"array":[{"id":"5","name":"دوم","marketer_username":"zz_user","last_seen":"2026-12-15 08:05:09"},)"
                R"({"id":"abc","name":"اول","marketer_username":"aa_user","last_seen":"0050-01-01 00:00:00"}]})"));
        auto *list = openList();
        QVERIFY(list->isLoaded());
        QCOMPARE(list->entries().size(), 2);
        // The id "abc" is not a number and is read as 0; the row is kept.
        QCOMPARE(list->entries()[1].id, 0);
        // The reply puts zz_user before aa_user, so a list sorted by user name would come out the
        // other way round.
        QCOMPARE(texts(list, QStringLiteral("marketerName")),
                 (QStringList{QStringLiteral("دوم"), QStringLiteral("اول")}));
        // 2026-12-15 becomes 1405/09/24 in the Persian calendar: that year starts on 21 March
        // 2026, and 24 Azar is its day 186 + 60 + 24 = 270. The time is carried over unchanged.
        // The year 0050 is shown as a dash instead of a date.
        QCOMPARE(
            texts(list, QStringLiteral("marketerLastSeen")),
            (QStringList{QStringLiteral("آخرین بازدید: 1405/09/24 08:05:09"), QStringLiteral("آخرین بازدید:  - ")}));
        const auto asked = server().requests(Role::Account, QStringLiteral("readMyMarketer"));
        QCOMPARE(asked.first().http.field(QStringLiteral("userName")), QStringLiteral("demo"));
        QCOMPARE(asked.first().http.field(QStringLiteral("password")), QStringLiteral("demo1234"));
    }

    // A missing array and a null array both count as a list that loaded with no rows, not as a
    // failure.
    void listWithoutEmployeesShowsEmptyView_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no array") << QByteArray("{}");
        QTest::newRow("null array") << QByteArray(R"({"array":null})");
    }
    void listWithoutEmployeesShowsEmptyView()
    {
        QFETCH(QByteArray, body);
        server().script(Role::Account, QStringLiteral("readMyMarketer"), 0, Reply::json(body));
        auto *list = openList();
        QVERIFY(list->isLoaded());
        QVERIFY(list->findChildren<QWidget *>(QStringLiteral("marketerRow")).isEmpty());
        QVERIFY(list->findChild<QWidget *>(QStringLiteral("emptyUi"))
                || !texts(list, QString()).filter(QStringLiteral("موردی یافت نشد")).isEmpty());
    }

    // Status 0 stands for a reply that does not come in time. Both failures end in the retry view,
    // but with different texts, and only the server error also raises a dialog.
    void listFailuresEndInTheRetryView_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("time-out") << 0 << "پاسخی دریافت نشد. دوباره تلاش کنید."
                                  << "";
        QTest::newRow("500") << 500 << "خطا. لطفا دقایقی بعد دوباره تلاش کنید."
                             << "خطا";
    }
    void listFailuresEndInTheRetryView()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QString, dialog);
        // Scripted with 1 where most tests pass 0: the retry further down counts on the failure
        // being used up by the first request.
        server().script(Role::Account, QStringLiteral("readMyMarketer"), 1,
                        status ? Reply::text("oops", status) : Reply::stall(20000));
        auto *list = openList();
        QVERIFY(list->retryShown());
        QVERIFY(!list->loadingShown());
        QCOMPARE(texts(list, QStringLiteral("retryText")), QStringList{text});
        QCOMPARE(drive::dialogTitle(), dialog);
        drive::closeDialogs();
        // The retry runs the request again; the stand-in answers this time.
        click(list->findChild<QWidget *>(QStringLiteral("retryButton")));
        QTRY_VERIFY_WITH_TIMEOUT(list->isLoaded(), 8000);
        // The owner has at least the employee added in init(), so a real answer cannot be empty.
        QVERIFY(!list->entries().isEmpty());
    }

    // The way the editor was opened decides what its closing does: after a tap on the row the list
    // is read again, after the sheet's edit entry it is not.
    void tapEditReloadsSheetEditDoesNot()
    {
        auto *list = openList();
        QVERIFY(!list->entries().isEmpty());
        const int before = server().requests(Role::Account, QStringLiteral("readMyMarketer")).size();
        // The last row is the employee of this test, as the user name in the final comparison
        // confirms; earlier tests may have left others above it.
        QWidget *row = list->findChildren<QWidget *>(QStringLiteral("marketerRow")).last();
        click(row);
        auto *editor = top<ActivityAddOrEditMarketer>();
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLoaded(), 8000);
        Common::closePage(editor);
        settle();
        QTRY_COMPARE_WITH_TIMEOUT(server().requests(Role::Account, QStringLiteral("readMyMarketer")).size(), before + 1,
                                  8000);
        // Rows are looked up again only after the reload has finished.
        QTRY_VERIFY_WITH_TIMEOUT(list->isLoaded(), 8000);

        click(list->findChildren<QWidget *>(QStringLiteral("marketerMore")).last());
        QVERIFY(tapSheet(QStringLiteral("ویرایش")));
        editor = top<ActivityAddOrEditMarketer>();
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLoaded(), 8000);
        Common::closePage(editor);
        // Leaves time for an unwanted reload to reach the server before the unchanged count is
        // checked.
        QTest::qWait(200);
        QCOMPARE(server().requests(Role::Account, QStringLiteral("readMyMarketer")).size(), before + 1);

        // The other two entries open the report and the changes log for the employee.
        click(list->findChildren<QWidget *>(QStringLiteral("marketerMore")).last());
        QVERIFY(tapSheet(QStringLiteral("معاملات کارمند")));
        click(list->findChildren<QWidget *>(QStringLiteral("marketerMore")).last());
        QVERIFY(tapSheet(QStringLiteral("نمایش فعالیت کارمند")));
        const QString user = QStringLiteral("staff_%1").arg(serial);
        QCOMPARE(opened, (QStringList{QStringLiteral("ActivityReport:") + user,
                                      QStringLiteral("ActivityLastChanges:") + user}));
    }

    // ---- editor ----

    void newEmployeeIsSentWithZeroRights()
    {
        auto *e = openEditor(0);
        QVERIFY(e->findChildren<QWidget *>(QStringLiteral("removeMarketerButton")).isEmpty());
        fill(e, QStringLiteral("maryam_new"));
        saveAndWait(e, 0);
        const auto req = server().requests(Role::Account, QStringLiteral("updateMarketer")).last().http;
        QCOMPARE(req.field(QStringLiteral("marketer_id")), QStringLiteral("0"));
        QCOMPARE(req.field(QStringLiteral("marketer_name")), QStringLiteral("مریم"));
        // Builds the expected rights by hand as compact JSON, for example {"a":0,"b":0} for two
        // rights. The comparison is on plain text, so the order of Access::rightNames() and the
        // absence of spaces both matter.
        QString zeros;
        for (const QString &r : Access::rightNames())
            zeros += (zeros.isEmpty() ? QStringLiteral("{\"") : QStringLiteral(",\"")) + r + QStringLiteral("\":0");
        QCOMPARE(req.field(QStringLiteral("permitions")), zeros + u'}');
        QCOMPARE(dialogs(), QStringList{QStringLiteral("توجه|اطلاعات با موفقیت ذخیره شد.")});
        // A successful save closes the editor and leaves its message standing; the server then
        // really has the new account.
        QVERIFY(!top<ActivityAddOrEditMarketer>());
        QVERIFY(server().account(QStringLiteral("maryam_new")));
    }

    // Only the bare word counts as success: "ok" with a line break is treated as a failed save.
    // The status code is added to the text for a 502 but not for a time-out, where there is none.
    void saveRepliesKeepTheForm_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer in time
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("ok and a line break") << 200 << QByteArray("ok\n") << "توجه|خطا. لطفا دوباره تلاش کنید.";
        QTest::newRow("user name taken") << 200 << QByteArray("userNameExist")
                                         << "توجه|نام کاربری قبلاً استفاده شده است. لطفا نام کاربری دیگری وارد کنید.";
        QTest::newRow("time-out") << 0 << QByteArray() << "خطا|خطا. لطفا دقایقی بعد دوباره تلاش کنید.";
        QTest::newRow("server error") << 502 << QByteArray("bad gateway")
                                      << "خطا|خطا. لطفا دقایقی بعد دوباره تلاش کنید. .Code: 502";
    }
    void saveRepliesKeepTheForm()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, dialog);
        server().script(Role::Account, QStringLiteral("updateMarketer"), 0,
                        status ? Reply::text(body, status) : Reply::stall(20000));
        auto *e = openEditor(0);
        fill(e, QStringLiteral("maryam_keep"));
        // Changed before the failed save, so the check at the end shows that rights survive it as
        // well as the text fields.
        e->setPermission(QStringLiteral("view_sell"), 2);
        saveAndWait(e, 0);
        QCOMPARE(dialogs(), QStringList{dialog});
        // The same editor object is still on top, not a new one filled with the old values.
        QCOMPARE(top<ActivityAddOrEditMarketer>(), e);
        QCOMPARE(e->edtUsername->text(), QStringLiteral("maryam_keep"));
        QCOMPARE(e->edtPass->text(), QStringLiteral("maryam123"));
        QCOMPARE(e->permission(QStringLiteral("view_sell")), 2);
    }

    void editingLoadsAndSendsThePasswordBack()
    {
        auto *e = openEditor(staffId);
        QCOMPARE(e->edtUsername->text(), QStringLiteral("staff_%1").arg(serial));
        // The user name of an existing employee cannot be edited; in a new form it is typed in by
        // fill().
        QVERIFY(e->edtUsername->findChild<QLineEdit *>()->isReadOnly());
        auto *pass = e->edtPass->findChild<QLineEdit *>();
        QCOMPARE(pass->echoMode(), QLineEdit::Password);
        QCOMPARE(e->edtPass->text(), QStringLiteral("pass12345"));
        QCOMPARE(e->permission(QStringLiteral("view_sell")), 2);
        // A value the add row does not offer marks no segment and is saved unchanged.
        auto *addSell = e->findChild<QWidget *>(QStringLiteral("option_add_sell"))->findChild<SegmentedControl *>();
        // -1 means that no segment is marked. The value 2 still sits in the form and goes back to
        // the server, as the check on the sent rights shows.
        QCOMPARE(addSell->chosen(), -1);
        type(e->edtInfo, QStringLiteral("یادداشت تازه"));
        saveAndWait(e, 0);
        const auto req = server().requests(Role::Account, QStringLiteral("updateMarketer")).last().http;
        QCOMPARE(req.field(QStringLiteral("marketer_id")), QString::number(staffId));
        // The password was not touched in the form, yet it is sent in full with the save.
        QCOMPARE(req.field(QStringLiteral("marketer_pass")), QStringLiteral("pass12345"));
        QVERIFY(req.field(QStringLiteral("permitions")).contains(QStringLiteral("\"add_sell\":2,")));
        QCOMPARE(server().staffDetails(QStringLiteral("staff_%1").arg(serial)).info, QStringLiteral("یادداشت تازه"));
    }

    // Switching to admin hides the other rights without resetting them, so switching back shows
    // the earlier choices again.
    void adminHidesTheRestAndKeepsIt()
    {
        auto *e = openEditor(0);
        e->setPermission(QStringLiteral("sms"), 1);
        e->setPermission(QStringLiteral("edit_cost"), 2);
        auto *admin = e->findChild<QWidget *>(QStringLiteral("option_admin"))->findChild<SegmentedControl *>();
        click(admin->button(1));
        QCOMPARE(e->permission(QStringLiteral("admin")), 1);
        QVERIFY(!e->findChild<QWidget *>(QStringLiteral("addOnsSection"))->isVisible());
        // Accepts a row that was removed as well as one that is merely hidden.
        QVERIFY(e->findChild<QWidget *>(QStringLiteral("option_edit_cost")) == nullptr
                || !e->findChild<QWidget *>(QStringLiteral("option_edit_cost"))->isVisibleTo(e));
        // The JSON is made from the form's values and not from the visible rows, so hidden rights
        // are still written with their own numbers.
        QVERIFY(e->generatePermitionJson().contains(QStringLiteral("\"edit_cost\":2,")));
        QVERIFY(e->generatePermitionJson().contains(QStringLiteral("\"sms\":1,")));
        click(admin->button(0));
        QVERIFY(e->findChild<QWidget *>(QStringLiteral("addOnsSection"))->isVisible());
        // Looked up afresh, because the row may have been built again when the rights came back.
        auto *editCost = e->findChild<QWidget *>(QStringLiteral("option_edit_cost"));
        QVERIFY(editCost && editCost->isVisibleTo(e));
        QCOMPARE(editCost->findChild<SegmentedControl *>()->chosen(), 2);
    }

    // The two rows sit on either side of the limit: 700 still gives sections, 701 is the first
    // width with a table.
    void widthDecidesTheLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("700: sections") << 700 << false;
        QTest::newRow("701: table") << 701 << true;
    }
    void widthDecidesTheLayout()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        auto *e = openEditor(0);
        // Set before the resize, so the control found afterwards must have taken its value from
        // the form and not from its own default.
        e->setPermission(QStringLiteral("view_cost"), 1);
        host->window()->resize(width, 600);
        settle();
        // Makes sure the page really has the tested width before its layout is judged.
        QCOMPARE(e->width(), width);
        QCOMPARE(e->isWide(), wide);
        // Exactly one of the two containers may exist; the other must be absent, not hidden.
        QCOMPARE(e->findChild<QWidget *>(QStringLiteral("permissionTable")) != nullptr, wide);
        QCOMPARE(e->findChild<QWidget *>(QStringLiteral("permissionSections")) != nullptr, !wide);
        // The rebuilt block shows what the form holds.
        QCOMPARE(e->findChild<QWidget *>(QStringLiteral("option_view_cost"))->findChild<SegmentedControl *>()->chosen(),
                 1);
    }

    // In the three replies the request itself succeeds, and the editor closes each time, even when
    // the body holds no result. A server message is shown in its own dialog below the success
    // dialog, and its title is compared with the markup still in it.
    void removalReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("shown"); // oldest first
        QTest::newRow("ok, no message") << QByteArray(R"({"result":"ok","message":""})")
                                        << QStringList{QStringLiteral("حذف کارمند|حذف کارمند با موفقیت انجام شد.")};
        QTest::newRow("ok with a message: both, success on top")
            << QByteArray(R"({"result":"ok","message":"فاکتورهای کارمند باقی می‌ماند."})")
            << QStringList{
                   QStringLiteral("<red>خطا<//red>|فاکتورهای کارمند باقی می‌ماند."),
                   QStringLiteral("حذف کارمند|حذف کارمند با موفقیت انجام شد.")};
        QTest::newRow("no result") << QByteArray(
            "{}") << QStringList{QStringLiteral("خطا|در فرایند حذف کارمند خطایی رخ داده است. لطفا مجدد تلاش کنید.")};
    }
    void removalReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, shown);
        server().script(Role::Account, QStringLiteral("removeMarketer"), 0, Reply::json(body));
        auto *e = openEditor(staffId);
        click(e->findChild<QWidget *>(QStringLiteral("removeMarketerButton")));
        // Removal asks twice. The second question warns that the employee cannot be brought back,
        // and the request goes out after both are answered with yes.
        QCOMPARE(drive::dialogText(), QStringLiteral("آیا برای حذف کارمند مطمئن هستید؟"));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        settle();
        QVERIFY(drive::dialogText().startsWith(QStringLiteral("با حذف کارمند امکان بازیابی")));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        QTRY_VERIFY_WITH_TIMEOUT(!top<ActivityAddOrEditMarketer>(), 8000);
        settle();
        QCOMPARE(dialogs(), shown);
        QCOMPARE(server()
                     .requests(Role::Account, QStringLiteral("removeMarketer"))
                     .first()
                     .http.field(QStringLiteral("marketer_id")),
                 QString::number(staffId));
    }

    // Unlike a reply without a result, an HTTP error keeps the editor open, raises no dialog in
    // this setup, and leaves the employee's account on the server.
    void failedRemovalLeavesTheEditor()
    {
        server().script(Role::Account, QStringLiteral("removeMarketer"), 0, Reply::text("down", 503));
        auto *e = openEditor(staffId);
        click(e->findChild<QWidget *>(QStringLiteral("removeMarketerButton")));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        settle();
        QVERIFY(drive::answer(QStringLiteral("بله")));
        QTRY_COMPARE_WITH_TIMEOUT(server().requests(Role::Account, QStringLiteral("removeMarketer")).size(), 1, 8000);
        // Gives a late close or a late dialog the chance to appear before their absence is
        // checked.
        QTest::qWait(200);
        QCOMPARE(top<ActivityAddOrEditMarketer>(), e);
        QVERIFY(MyPopup::openDialogs().isEmpty());
        QVERIFY(server().account(QStringLiteral("staff_%1").arg(serial)));
    }

    // ---- messages ----

    void messagesAreListedAndMarkedRead()
    {
        const QString user = QStringLiteral("demo");
        // The id grows with serial (901 for serial 1), so messages left on the shared server by
        // earlier tests do not share it. The text mixes markup, a line break and an address to see
        // how each is displayed.
        server().addMessage(user, {QStringLiteral("%1").arg(900 + serial), QStringLiteral("اطلاعیه"),
                                   QStringLiteral("<b>مهم</b><br>راهنما: https://example.com/help"),
                                   QStringLiteral("2026-12-15 08:05:09")});
        bool checked = false;
        // The callback is the sign that the check has finished; the unread count is read only
        // after it.
        ScreenHooks::open(QStringLiteral("ActivityMessage.checkNewMessage"), {}, [&] { checked = true; });
        QTRY_VERIFY_WITH_TIMEOUT(checked, 8000);
        // At least one and not exactly one, as the owner's messages stay on the server between
        // tests.
        QVERIFY(ServerMessages::unreadCount(user) >= 1);
        ScreenHooks::open(QStringLiteral("ActivityMessage"));
        auto *screen = top<ActivityMessage>();
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLoaded(), 8000);
        // Loading the screen is enough to mark the messages read.
        QCOMPARE(ServerMessages::unreadCount(user), 0);
        auto *text = screen->findChildren<QLabel *>(QStringLiteral("messageText")).last();
        // Shown literally, with the line break and the address as a link.
        QVERIFY(text->text().startsWith(QStringLiteral("&lt;b&gt;مهم&lt;/b&gt;<br>راهنما: <a ")));
        QVERIFY(
            text->text().endsWith(QStringLiteral(" href=\"https://example.com/help\">https://example.com/help</a>")));
        QUrl openedUrl;
        // The opener writes to a local variable by reference, so it must be taken out before this
        // function ends. That happens ahead of the comparison, which may return early.
        Common::setUrlOpener([&](const QUrl &u) {
            openedUrl = u;
            return true;
        });
        // Emits the signal directly, so the test does not depend on where the link is drawn.
        emit text->linkActivated(QStringLiteral("https://example.com/help"));
        settle();
        Common::setUrlOpener({});
        QCOMPARE(openedUrl, QUrl(QStringLiteral("https://example.com/help")));
        QCOMPARE(texts(screen, QStringLiteral("messageDate")).last(), QStringLiteral("1405/09/24 08:05:09"));
    }

    // A 500 fails even though its body is a valid empty list, and a 200 fails when its body is an
    // object and not a list.
    void messageFailuresEndInTheRetryView_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer in time
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("time-out") << 0 << QByteArray() << "پاسخی دریافت نشد. دوباره تلاش کنید.";
        QTest::newRow("500") << 500 << QByteArray("[]") << "خطا. لطفا دقایقی بعد دوباره تلاش کنید.";
        QTest::newRow("200, no list") << 200 << QByteArray("{}") << "خطا. لطفا دقایقی بعد دوباره تلاش کنید.";
    }
    void messageFailuresEndInTheRetryView()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        // Plants three unread messages, which shows that a failed load leaves the count alone and
        // that the later successful one clears it.
        MyPreferences::getPrefrences().setInt(ServerMessages::countKey(QStringLiteral("demo")), 3);
        server().script(Role::Account, QStringLiteral("readMessages"), 1,
                        status ? Reply::json(body, status) : Reply::stall(60000));
        ScreenHooks::open(QStringLiteral("ActivityMessage"));
        auto *screen = top<ActivityMessage>();
        // Waits longer than the other load checks here, 30 seconds against 8.
        QTRY_VERIFY_WITH_TIMEOUT(screen->retryShown(), 30000);
        QCOMPARE(texts(screen, QStringLiteral("retryText")), QStringList{text});
        QCOMPARE(ServerMessages::unreadCount(QStringLiteral("demo")), 3);
        drive::closeDialogs();
        click(screen->findChild<QWidget *>(QStringLiteral("retryButton")));
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLoaded(), 8000);
        QCOMPARE(ServerMessages::unreadCount(QStringLiteral("demo")), 0);
    }

    // ---- referral ----

    ActivitySalesCooperation *openReferral()
    {
        // Waits for a successful load, so it does not suit failure tests. Though it stands among
        // the private slots, Qt Test does not run it as a test, because it returns a value.
        ScreenHooks::open(QStringLiteral("ActivitySalesCooperation"));
        auto *s = top<ActivitySalesCooperation>();
        [&] {
            QVERIFY(s);
            QTRY_VERIFY_WITH_TIMEOUT(s->isLoaded(), 8000);
        }();
        settle();
        return s;
    }

    void referralWithoutEntriesOrCard()
    {
        // The reply holds neither a list of transactions nor card data. The screen must still
        // load, with no entries and card state 0.
        server().script(
            Role::Account, QStringLiteral("readTransactions"), 0,
            Reply::json(
                "{\"allCash\":1000,\"min_withdraw_money\":0,\"inventCode\":\"x.example/r/1\",\"subUsers\":\"2\"}"));
        auto *s = openReferral();
        QVERIFY(s->info().entries.isEmpty());
        QCOMPARE(s->info().cardState, 0);
        QVERIFY(s->findChild<QWidget *>(QStringLiteral("emptyUi"))
                || !texts(s, QString()).filter(QStringLiteral("موردی یافت نشد")).isEmpty());
        // A minimum of 0: the payout entry does nothing at all.
        s->requestPayout();
        // Together with the next two checks this covers the ways the entry could react: a notice,
        // a dialog or a request.
        QCOMPARE(snackText(), QString());
        QVERIFY(MyPopup::openDialogs().isEmpty());
        QVERIFY(server().requests(Role::Account, QStringLiteral("requestPayout")).isEmpty());
    }

    void cardRegistrationAndPayout()
    {
        StandInServer::Referral r;
        // The balance is above the minimum of 100000, so the card is what stands in the way of a
        // payout in this test.
        r.allCash = 150000;
        r.minWithdraw = 100000;
        r.inventCode = QStringLiteral("https://x.example/r/demo");
        r.transactions =
            QJsonDocument::fromJson(R"([{"id":"1","amount":"150000","is_payout":0,"date":"2026-12-01 10:00:00"}])")
                .array();
        server().setReferral(QStringLiteral("demo"), r);
        auto *s = openReferral();
        QCOMPARE(s->findChildren<QWidget *>(QStringLiteral("commissionEntry")).size(), 1);
        s->requestPayout();
        QCOMPARE(snackText(), QStringLiteral("شماره کارت ثبت نشده است."));

        s->openSettings();
        QVERIFY(drive::tapRow(QStringLiteral("اطلاعات حساب بانکی")));
        auto *dialog = MyPopup::topmost();
        QVERIFY(dialog && dialog->findChild<QWidget *>(QStringLiteral("cardDialog")));
        auto *card = dialog->findChild<MyEditText *>(QStringLiteral("cardNumber"));
        auto *holder = dialog->findChild<MyEditText *>(QStringLiteral("cardHolder"));
        auto *apply = dialog->findChild<QPushButton *>(QStringLiteral("applyCard"));
        // 15 digits, and a Luhn failure before the holder is looked at.
        for (const QString &bad : {QStringLiteral("603799000000000"), QStringLiteral("6037990000000007")}) {
            // The holder's name is left empty on purpose. The notice speaks of the number, so the
            // number is checked first.
            card->setText(bad);
            holder->setText(QString());
            click(apply);
            QCOMPARE(snackText(), QStringLiteral("شماره کارت نامعتبر می‌باشد."));
        }
        // Passes the Luhn check: every second digit from the left is doubled, and 9 is taken off
        // results above 9, giving 3+0+6+7+9+9 and a last 6, which is 40. With a final 7 the sum is
        // 41, not a multiple of 10, so that number was refused.
        card->setText(QStringLiteral("6037990000000006"));
        click(apply);
        QCOMPARE(snackText(), QStringLiteral("نام دارنده حساب الزامی می‌باشد."));
        // None of the three refused attempts reached the server.
        QVERIFY(server().requests(Role::Account, QStringLiteral("applyCardInfo")).isEmpty());
        holder->setText(QStringLiteral("علی رضایی"));
        click(apply);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QStringLiteral("اطلاعات کارت بانکی با موفقیت ثبت شد."), 8000);
        QCOMPARE(MyPopup::topmost(), dialog); // the dialog stays open
        const auto sent = server().requests(Role::Account, QStringLiteral("applyCardInfo")).first().http;
        // Compared with the field's own text, so the check holds however the field presents the
        // digits.
        QCOMPARE(sent.field(QStringLiteral("cardNum")), card->text());
        QCOMPARE(sent.field(QStringLiteral("name")), QStringLiteral("علی رضایی"));
        drive::closeDialogs();
        // State 1 is a card that is registered but not yet confirmed. It is no longer missing, but
        // a payout is still refused, and without a request.
        QCOMPARE(s->info().cardState, 1);
        s->requestPayout();
        QCOMPARE(snackText(), QStringLiteral("شماره کارت شما بررسی نشده است."));
        QVERIFY(server().requests(Role::Account, QStringLiteral("requestPayout")).isEmpty());
    }

    // An empty reply means that nothing is scripted. As with saving an employee, "ok" followed by
    // a line break does not count as success.
    void confirmedCardSendsOnePayout_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("success");
        QTest::newRow("ok") << QByteArray() << true; // the stand-in answers
        QTest::newRow("error") << QByteArray("error") << false;
        QTest::newRow("ok and a line break") << QByteArray("ok\n") << false;
    }
    void confirmedCardSendsOnePayout()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, success);
        StandInServer::Referral r;
        r.allCash = 120000;
        r.minWithdraw = 100000;
        r.hasCard = true;
        r.cardNum = QStringLiteral("6037 9900 0000 0006");
        r.ownerName = QStringLiteral("علی");
        // The value 2 marks the card as confirmed, which lets the payout request through where the
        // previous test was stopped.
        r.isAccept = 2;
        server().setReferral(QStringLiteral("demo"), r);
        if (!reply.isEmpty())
            server().script(Role::Account, QStringLiteral("requestPayout"), 0, Reply::text(reply));
        auto *s = openReferral();
        s->openSettings();
        QVERIFY(drive::tapRow(QStringLiteral("درخواست برداشت")));
        QTRY_COMPARE_WITH_TIMEOUT(server().requests(Role::Account, QStringLiteral("requestPayout")).size(), 1, 8000);
        const auto sent = server().requests(Role::Account, QStringLiteral("requestPayout")).first().http;
        // The whole balance of 120000 is requested, not the minimum of 100000.
        QCOMPARE(sent.field(QStringLiteral("amount")), QStringLiteral("120000"));
        QCOMPARE(sent.field(QStringLiteral("userName")), QStringLiteral("demo"));
        if (success) {
            QTRY_COMPARE_WITH_TIMEOUT(
                dialogs(),
                QStringList{QStringLiteral("ثبت درخواست برداشت|درخواست شما برای تسویه حساب با موفقیت ثبت شد.")}, 8000);
            QCOMPARE(server().referral(QStringLiteral("demo")).payouts, QList<qint64>{120000});
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(
                snackText(), QStringLiteral("ثبت درخواست برداشت با خطا مواجه شد. لطفا دوباره تلاش کنید."), 8000);
            QVERIFY(MyPopup::openDialogs().isEmpty());
        }
        // Leaves time for a second request to show up, then checks that the tap sent exactly one.
        QTest::qWait(100);
        QCOMPARE(server().requests(Role::Account, QStringLiteral("requestPayout")).size(), 1);
    }

    // The list and message screens stay open with a retry view after a failed load. This screen
    // closes instead, and the error dialog remains after it.
    void referralLoadFailureClosesTheScreen()
    {
        server().script(Role::Account, QStringLiteral("readTransactions"), 0, Reply::text("x", 500));
        ScreenHooks::open(QStringLiteral("ActivitySalesCooperation"));
        QTRY_VERIFY_WITH_TIMEOUT(!top<ActivitySalesCooperation>(), 8000);
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), QStringLiteral("خطا"), 8000);
    }

    void rendersInBothThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }
    void rendersInBothThemes()
    {
        QFETCH(int, theme);
        // Set before any screen is opened, so they are built in the theme under test; cleanup()
        // puts theme 0 back.
        G::selected_theme_id = theme;
        AppEvents::sendIsLightTheme(theme == 0); // the program's palette follows the theme
        // Gives the window the theme's background colour, which is painted only because automatic
        // filling is switched on below.
        QPalette pal = host->window()->palette();
        pal.setColor(QPalette::Window, MyColors::bg_light());
        host->window()->setPalette(pal);
        host->window()->setAutoFillBackground(true);
        // The bundled fonts have to be registered before their family can be used for the
        // application font.
        AppFonts::registerBundled();
        QFont font = QApplication::font();
        font.setFamily(AppFonts::interfaceFamily());
        QApplication::setFont(font);
        openList();
        QVERIFY(drive::keepShot(host->window(), "marketer_list", theme));
        auto *e = openEditor(staffId);
        QVERIFY(drive::keepShot(host->window(), "marketer_edit", theme));
        // 1280 is above the 700 limit, so the editor changes to the table layout for the next
        // picture.
        host->window()->resize(1280, 900);
        settle();
        QVERIFY(e->isWide());
        QVERIFY(drive::keepShot(host->window(), "marketer_edit_wide", theme));
        // Down to the permission table.
        auto *scroll = e->findChild<QScrollArea *>(QStringLiteral("marketerEditorScroll"));
        // The scroll bar limits the value to its own range, so 1000 goes down that far or to the
        // end.
        scroll->verticalScrollBar()->setValue(1000);
        QVERIFY(drive::keepShot(host->window(), "marketer_edit_table", theme));
        host->window()->resize(800, 600);
        Common::closePage(e);
        ScreenHooks::open(QStringLiteral("ActivityMessage"));
        QTRY_VERIFY_WITH_TIMEOUT(top<ActivityMessage>()->isLoaded(), 8000);
        QVERIFY(drive::keepShot(host->window(), "messages", theme));
        Common::closePage(host->top());
        StandInServer::Referral r;
        r.allCash = 250000;
        r.minWithdraw = 100000;
        r.inventCode = QStringLiteral("https://example.com/r/demo");
        r.subUsers = 3;
        r.transactions =
            QJsonDocument::fromJson(
                R"([{"id":"1","amount":"150000","is_payout":0,"date":"2026-11-20 12:00:00"},)"
                R"({"id":"2","amount":"50000","is_payout":1,"tracking_code":"TR-4411","date":"2026-12-02 09:15:00"}])")
                .array();
        // Set before the screen opens, because the data is read while it loads.
        server().setReferral(QStringLiteral("demo"), r);
        auto *referral = openReferral();
        QVERIFY(drive::keepShot(host->window(), "referral", theme));
        referral->openCardDialog();
        QVERIFY(drive::keepShot(host->window(), "referral_card", theme));
    }
};

QTEST_MAIN(TestStaffScreens)
#include "tst_staff_screens.moc"
