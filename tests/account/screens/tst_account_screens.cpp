// The account screens driven headless against the stand-in: the sign-in by mobile code, the
// mobile verification, sign-up and account editing, and the account view.
#include "../SignInFixture.h"

#include "account/AccountHooks.h"
#include "account/screens/AccountScreens.h"
#include "account/screens/ActivityAddOrEditAccount.h"
#include "account/screens/ActivityLogin.h"
#include "account/screens/ActivityMustLogin.h"
#include "account/screens/ActivitySessions.h"
#include "account/screens/ActivityVerify.h"
#include "account/screens/ActivityViewAccount.h"
#include "account/screens/AuthTextField.h"
#include "core/G.h"
#include "core/InstallSettings.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "shell/screens/ActivityCounter.h"
#include "schema/DBHelper.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"
#include "core/AppEvents.h"
#include "shell/AppWiring.h"
#include "shell/screens/ActivityMain.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyPopupInput.h"
#include "ui/PinCodeField.h"
#include "ui/Waiting.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace signintest;

namespace {
// Builds an owner account whose password follows from its name: "mobile_shop" gets
// "mobile_shop_pw", which the sign-in and sign-out tests type or compare. The mobile number counts
// as unverified unless valid is passed as true.
StandInServer::AccountState shop(const QString &user, const QString &mobile, bool valid = false)
{
    StandInServer::AccountState a;
    a.userName = user;
    a.password = user + QStringLiteral("_pw");
    a.shopCode = QStringLiteral("88");
    a.storeName = QStringLiteral("فروشگاه ") + user;
    a.mobile = mobile;
    a.mobileValid = valid;
    return a;
}

// The texts of every open dialog, oldest first.
QStringList dialogTexts()
{
    // A dialog without a "popupDesc" text adds nothing, so the list can be shorter than the number
    // of open dialogs. The code dialog of the mobile sign-in is such a case: with the notice open
    // beneath it, the list holds just the notice's text.
    QStringList out;
    for (MyPopupDialog *d : MyPopup::openDialogs())
        if (auto *desc = d->findChild<MyText *>(QStringLiteral("popupDesc")))
            out << desc->sourceText();
    return out;
}

// The first edit field of the topmost dialog, or null when there is no dialog or it has no field.
// The lookup depends on what is on top at the moment of the call, so fetch the field again after
// another dialog has opened or closed.
MyEditText *dialogField()
{
    MyPopupDialog *d = MyPopup::topmost();
    return d ? d->findChild<MyEditText *>() : nullptr;
}

// The rows of the action sheet now shown, by their text; tapping one runs it.
QStringList sheetRows()
{
    // One entry for each label with text, not for each row: a row with a title and a subtitle
    // would give two entries. With no sheet shown the list is empty.
    QStringList rows;
    if (QWidget *sheet = MyBottomSheet::shown())
        for (QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            for (QLabel *l : row->findChildren<QLabel *>())
                if (!drive::labelText(l).isEmpty())
                    rows << drive::labelText(l);
    return rows;
}
// Clicks the first row that has a label with exactly this text. True means that a row was found
// and clicked, not that its action succeeded; callers check the effect themselves.
bool tapSheetRow(const QString &text)
{
    if (QWidget *sheet = MyBottomSheet::shown())
        for (QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            for (QLabel *l : row->findChildren<QLabel *>())
                if (drive::labelText(l) == text) {
                    QTest::mouseClick(row, Qt::LeftButton);
                    drive::settle();
                    // Returns at once instead of going on with the loops, since the tap may have
                    // closed the sheet and the lists of its rows and labels would then be out of
                    // date.
                    return true;
                }
    return false;
}

// As typed: the field's own editing, so that its controller follows.
void typeInto(AuthTextField *f, const QString &text)
{
    f->field()->setFocus();
    // With everything selected, insert() replaces the old text instead of adding to it. The edit
    // form needs this because its fields come filled from the account.
    f->field()->selectAll();
    f->field()->insert(text);
}

// Key presses carrying the digits as text, as a Persian keyboard sends them.
void typeCode(PinCodeField *code, const QString &digits)
{
    for (const QChar c : digits) {
        // Each digit goes to the first empty cell, searched anew because the previous press has
        // changed the cells. For "12" in an empty field, "1" goes to cell 0 and "2" to cell 1. The
        // search stops at the last cell, so the index stays in range even when all cells are full.
        int at = 0;
        while (at < code->length() - 1 && !code->cell(at)->text().isEmpty())
            ++at;
        // The key is unknown on purpose: the cell has to take the digit from the event's text.
        // sendEvent() delivers before it returns, so the cell is filled when the next digit looks
        // for its place, and the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(code->cell(at), &press);
    }
}
} // namespace

class TestAccountScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    // Made in init() and destroyed in cleanup(), so for a test with data it is new for each row.
    // It is null outside that span.
    std::unique_ptr<ScreenHost> host;
    StandInServer &server() { return net->server(); }

    QWidget *top() const { return host->top(); }
    bool onMain() const { return top() && top()->objectName() == QLatin1String("mainPage"); }

    void signInAs(const QString &user, const QString &pass)
    {
        // The callbacks from rec.ui() hold a pointer to rec, so rec is declared before the flow
        // and is destroyed after it.
        Recorder rec;
        rec.user = user;
        rec.pass = pass;
        SignInFlow flow(rec.ui());
        flow.login();
        QTRY_VERIFY_WITH_TIMEOUT(rec.events.contains(QStringLiteral("main")), 5000);
        // The status check that follows a sign-in.
        QTest::qWait(80);
    }
    // Signed in on this machine without the sign-in service: what the verification needs.
    void actAs(const StandInServer::AccountState &a)
    {
        Login::setLoginUserName(a.userName);
        Login::setLoginPassword(a.password);
        Login::setShopCode(a.shopCode);
        Login::setServer(server().host(Role::Account));
    }
    void theme(int id)
    {
        // Id 0 is the light theme and any other id is announced as dark. The id is set and
        // announced before the colours are read from MyColors below. All of this is state of the
        // whole application and outlasts the test, so a test that changes the theme has to return
        // to 0.
        G::selected_theme_id = id;
        AppEvents::sendIsLightTheme(id == 0);
        // The theme's colours for every text that names none, as the program's window sets them.
        QPalette pal = QApplication::palette();
        pal.setColor(QPalette::Window, MyColors::bg_light());
        pal.setColor(QPalette::Base, MyColors::bg_white());
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(role, MyColors::text_black());
        QApplication::setPalette(pal);
        host->window()->setPalette(pal);
        // Makes the window paint its background in the palette's Window colour, so the kept shots
        // show the theme's background.
        host->window()->setAutoFillBackground(true);
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.25);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        seedStandIn(server());
        // seedStandIn() gives "demo" no mobile number. The editing, viewing and verification tests
        // need one, and they need it unverified.
        server().account(QStringLiteral("demo"))->mobile = QStringLiteral("09121230000");
        server().addAccount(shop(QStringLiteral("mobile_shop"), QStringLiteral("09120000001")));
        DB::setCurrentYearSource([] { return qint64(0); });
        LOAD_DB::setAccountPreparer([] { DBHelper::createFoldersAndDB(); });
        AccountHooks::install();
        AppWiring::installLogic([] { Common::closeAllOpenMustLogin(); }, [] { Common::closeAllOpenMainPage(); });
        QApplication::setLayoutDirection(Qt::RightToLeft);
        AppFonts::registerBundled();
        QFont font = QApplication::font();
        font.setFamily(AppFonts::interfaceFamily());
        QApplication::setFont(font);
        // A label stands in for the main page, so the tests can tell that the program arrived
        // there without building the real page. onMain() recognises it by its object name, which
        // must therefore stay the same in both places.
        Common::setMainPageFactory([] {
            auto *l = new QLabel(QStringLiteral("main"));
            l->setObjectName(QStringLiteral("mainPage"));
            return l;
        });
        AccountScreens::install();
    }
    void cleanupTestCase()
    {
        forgetAccounts();
        Login::setLogOutHooks({});
        TableRegistry::clear();
        net.reset();
    }
    // Runs before each test and each data row. It clears the saved login, scripted replies,
    // request log and texted codes, so a check for "no requests" counts just the current test. The
    // accounts seeded in initTestCase() are not seeded again here.
    void init()
    {
        forgetAccounts();
        server().clearScripts();
        server().clearLog();
        server().forgetTextedCodes();
        Sync::setRunning(false);
        host = std::make_unique<ScreenHost>(QSize(800, 700));
    }
    // Runs after a failed test too, so nothing may be assumed about what is open. The sheet, the
    // dialogs and the shared waiting display are put away before the window is destroyed; the
    // waiting display is shared between tests and would otherwise still be shown in the next one.
    void cleanup()
    {
        MyBottomSheet::closeShown();
        drive::closeDialogs();
        Waiting::_shared().hide();
        host.reset();
        drive::settle();
    }

    void signsInWithTheTextedCode()
    {
        auto *login = new ActivityLogin;
        Common::openActivity(login);
        login->mobileButton()->click();
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ورود با شماره موبایل"));
        const QString incorrect = QStringLiteral("شماره موبایل وارد شده معتبر نیست.\nفرمت صحیح: 09123456789");
        // Persian digits do not begin with "09"; ten digits are too few.
        for (const QString &typed : {QStringLiteral("۰۹۱۲۰۰۰۰۰۰۱"), QStringLiteral("9120000001")}) {
            // Fetched again on each pass, because the error dialog was the topmost one in between.
            MyEditText *field = dialogField();
            QVERIFY(field);
            field->controller()->setText(typed);
            QVERIFY(drive::answer(QStringLiteral("ارسال")));
            QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
            QCOMPARE(drive::dialogText(), incorrect);
            QVERIFY(drive::answer(QStringLiteral("باشه")));
            QCOMPARE(drive::dialogTitle(), QStringLiteral("ورود با شماره موبایل")); // still open
        }
        QVERIFY(server().requests().isEmpty());
        dialogField()->controller()->setText(QStringLiteral("09120000001"));
        QVERIFY(drive::answer(QStringLiteral("ارسال")));
        // The service's notice, with the code dialog above it.
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogTitle(), QStringLiteral("کد تایید"), 5000);
        // One entry although two dialogs are open: the notice has a description text, the code
        // dialog above it has none.
        QCOMPARE(dialogTexts(), QStringList{QStringLiteral("کد تایید به شماره موبایل ارسال شد.")});
        dialogField()->controller()->setText(QStringLiteral("123456"));
        QVERIFY(drive::answer(QStringLiteral("ارسال")));
        QTRY_VERIFY_WITH_TIMEOUT(onMain(), 5000);
        // Just a number and a code were typed, so the user name and the password must have come
        // from the service. Both are saved as in a sign-in by password.
        QCOMPARE(Login::getLoginUserName(), QStringLiteral("mobile_shop"));
        QCOMPARE(Login::getLoginPassword(), QStringLiteral("mobile_shop_pw"));
    }

    // Each row is one answer to the request for a code and what the screen makes of it. Where
    // "closes" is true the last three columns are not checked, as there is no screen left to ask.
    void verificationAnswers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("shown"); // the message on top afterwards, if any
        QTest::addColumn<QString>("countdown"); // empty: no countdown
        QTest::addColumn<bool>("resend");
        QTest::addColumn<bool>("retry");
        QTest::newRow("confirmed") << QByteArray(R"({"mobile":"09121112222","mobile_valid":1})") << true
                                   << "شماره موبایل تایید شده است."
                                   << "" << false << false;
        QTest::newRow("ten digits") << QByteArray(R"({"mobile":"9121112222","mobile_valid":0})") << true
                                    << "شماره موبایل وارد شده معتبر نیست.\nفرمت صحیح: 09123456789"
                                    << "" << false << false;
        // With no seconds remaining a new code can be asked for at once: the resend button shows
        // and there is no countdown.
        QTest::newRow("no wait") << QByteArray(R"({"mobile":"09121112222","remaining":0})") << false << ""
                                 << "" << true << false;
        // A positive remaining time shows the countdown and hides the resend button, and the
        // answer's own message appears as a dialog.
        QTest::newRow("an hour and more")
            << QByteArray(R"({"mobile":"09121112222","remaining":3725,"message":"m"})") << false << "m"
            << "05 : 00" << false << false;
        // A body that is not JSON gives the retry view instead of a dialog, and neither the
        // countdown nor the resend button.
        QTest::newRow("error") << QByteArray("error") << false << ""
                               << "" << false << true;
    }
    void verificationAnswers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, closes);
        QFETCH(QString, shown);
        QFETCH(QString, countdown);
        QFETCH(bool, resend);
        QFETCH(bool, retry);
        actAs(*server().account(QStringLiteral("demo")));
        // Scripted before the screen is opened, because the screen asks for the code by itself on
        // opening.
        server().script(Role::Account, QStringLiteral("getMobileNumAddCode"), 0, Reply::json(reply));
        // The screen may close and be deleted by itself. QPointer turns null then, so "!screen"
        // tells that it is gone without touching freed memory.
        QPointer<ActivityVerify> screen = new ActivityVerify;
        Common::openActivity(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!server().requests(Role::Account, QStringLiteral("getMobileNumAddCode")).isEmpty(),
                                 5000);
        // The log shows that the request arrived, not that its answer has been handled. Some rows
        // expect no dialog at all, so there is nothing to wait for but time.
        QTest::qWait(150);
        drive::settle();
        QCOMPARE(!screen, closes);
        QCOMPARE(drive::dialogText(), shown);
        // The screen no longer exists here, and the checks below would go through a null pointer.
        if (closes)
            return;
        QCOMPARE(bool(screen->retryView()), retry);
        QCOMPARE(screen->resendButton()->isVisible(), resend);
        QCOMPARE(screen->countdownView()->isVisible(), !countdown.isEmpty());
        if (!countdown.isEmpty())
            QCOMPARE(screen->countdownView()->sourceText(), countdown);
    }

    void verificationChecksTheTypedCode()
    {
        // An account of its own, since the test ends with a verified number. Verifying "demo"
        // would take the verify button from viewShowsTheAccountAndItsServer().
        StandInServer::AccountState a = shop(QStringLiteral("to_verify"), QStringLiteral("09127770000"));
        server().addAccount(a);
        actAs(a);
        QPointer<ActivityVerify> screen = new ActivityVerify;
        Common::openActivity(screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->mobile(), a.mobile, 5000);
        QCOMPARE(drive::dialogText(), QStringLiteral("کد تایید به شماره موبایل ارسال شد."));
        QVERIFY(drive::answer(QStringLiteral("باشه")));
        QCOMPARE(screen->countdownView()->sourceText(), QStringLiteral("00 : 02"));
        QVERIFY(!screen->resendButton()->isVisible());

        // A wrong code, typed in Persian digits: the cells empty for the next try.
        typeCode(screen->codeField(), QStringLiteral("۱۲۳۴۵۰"));
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), QStringLiteral("کد وارد شده صحیح نیست."), 5000);
        // The Persian digits ۱۲۳۴۵۰ must reach the service as 123450. No button was pressed:
        // filling the last cell sends the code.
        QCOMPARE(
            server().requests(Role::Account, QStringLiteral("checkCode")).last().http.field(QStringLiteral("code")),
            QStringLiteral("123450"));
        QCOMPARE(screen->codeField()->text(), QString());
        QVERIFY(drive::answer(QStringLiteral("باشه")));

        // This relies on the cells having been emptied. In a full field typeCode() would put each
        // digit into the last cell and the right code would never be formed.
        typeCode(screen->codeField(), QStringLiteral("123456"));
        // A right code closes the screen, and the success message is a dialog that outlives it.
        QTRY_VERIFY_WITH_TIMEOUT(!screen, 5000);
        QCOMPARE(drive::dialogText(), QStringLiteral("با موفقیت ثبت شد."));
        QVERIFY(server().account(a.userName)->mobileValid);
    }

    // Sign-up from the welcome screen, with each answer of the service.
    void signUpAnswers_data()
    {
        QTest::addColumn<QByteArray>("reply"); // empty: the stand-in's own
        QTest::addColumn<QString>("before"); // what is current: "", "Quest", "other", "ten"
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("signedUp");
        const QString done = QStringLiteral("حساب کاربری با موفقیت ثبت شد.");
        QTest::newRow("fresh machine") << QByteArray() << "" << QStringList{done} << true;
        QTest::newRow("with a notice") << QByteArray(
            R"({"massage":"signInSuccessful","shop_code":"9","token":"t9","server":null,"massage_to_show":"خوش آمدید"})")
                                       << "" << QStringList{done, QStringLiteral("خوش آمدید")} << true;
        // For a taken name the service's own notice "x" is left out, while the next row, any other
        // refusal, shows its notice "n" above the general error.
        QTest::newRow("name taken, no notice")
            << QByteArray(R"({"massage":"userNameExist","massage_to_show":"x"})") << ""
            << QStringList{QStringLiteral("نام کاربری قبلاً انتخاب شده است.")} << false;
        QTest::newRow("other refusal") << QByteArray(R"({"massage":"no","massage_to_show":"n"})") << ""
                                       << QStringList{QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید."),
                                                      QStringLiteral("n")}
                                       << false;
        QTest::newRow("guest leaves") << QByteArray() << "Quest" << QStringList{done} << true;
        QTest::newRow("another account stays") << QByteArray() << "other" << QStringList{done} << true;
        QTest::newRow("ten saved do not refuse") << QByteArray() << "ten" << QStringList{done} << true;
    }
    void signUpAnswers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, before);
        QFETCH(QStringList, shown);
        QFETCH(bool, signedUp);
        static int made = 0;
        const QString user = QStringLiteral("fresh_%1").arg(++made);
        if (!reply.isEmpty())
            server().script(Role::SignInSecondary, QStringLiteral("add_user"), 0, Reply::json(reply));
        if (reply.contains("signInSuccessful")) {
            // What the scripted service would have made: else the status check that follows
            // the sign-up finds no such account and signs it out again.
            StandInServer::AccountState made = shop(user, QString());
            // shop() would give the password "<user>_pw", but the form below is filled with
            // "12345", and the account must match what was typed.
            made.password = QStringLiteral("12345");
            server().addAccount(made);
            server().addSession({user, QStringLiteral("t9"), {}, {}, {}, {}});
        }
        QList<Account> saved;
        if (before == QLatin1String("ten")) {
            // Ten saved accounts, u0 to u9, with none signed in. The row therefore starts from the
            // welcome screen, just like the fresh machine.
            for (int i = 0; i < 10; ++i)
                saved << Account{QStringLiteral("u%1").arg(i), {}, QStringLiteral("p"), {}, {}, {}, false};
        } else if (!before.isEmpty()) {
            // Here the saved account is also the current one, so the name and password of the
            // login are set along with the list.
            saved << Account{before, {}, QStringLiteral("p"), {}, {}, server().host(Role::Account), false};
            Login::setLoginUserName(before);
            Login::setLoginPassword(QStringLiteral("p"));
        }
        Login::setAccountsArray(saved);
        // With nobody signed in the welcome screen is opened, otherwise the main page.
        if (before.isEmpty() || before == QLatin1String("ten"))
            Common::closeAllOpenMustLogin();
        else
            Common::closeAllOpenMainPage();
        drive::settle();
        if (auto *welcome = host->top<ActivityMustLogin>()) {
            welcome->signUpButton()->click();
        } else {
            // The second way to sign up: from the main page it is a row in the accounts dialog,
            // not a button on the page.
            MyPopup::login();
            QVERIFY(drive::tapRow(S::signup()));
        }
        QTRY_VERIFY(host->top<ActivityAddOrEditAccount>());
        auto *screen = host->top<ActivityAddOrEditAccount>();
        QVERIFY(!screen->isEdit());
        typeInto(screen->field(QStringLiteral("storeNameField")), QStringLiteral("فروشگاه تازه"));
        typeInto(screen->field(QStringLiteral("userNameField")), user);
        typeInto(screen->field(QStringLiteral("passwordField")), QStringLiteral("12345"));
        typeInto(screen->field(QStringLiteral("repeatField")), QStringLiteral("12345"));
        typeInto(screen->field(QStringLiteral("mobileField")), QStringLiteral("09126660000"));
        QCOMPARE(screen->field(QStringLiteral("passwordField"))->field()->echoMode(), QLineEdit::Password);
        screen->primaryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!server().requests(Role::SignInSecondary, QStringLiteral("add_user")).isEmpty(), 5000);
        // Waits for the expected number of dialogs and for the waiting display to go. After
        // settling, the texts are compared in full, so a further dialog that comes late is caught
        // as well.
        QTRY_VERIFY_WITH_TIMEOUT(dialogTexts().size() == shown.size() && !Waiting::_shared().isShown(), 5000);
        drive::settle();
        QCOMPARE(dialogTexts(), shown);
        QCOMPARE(onMain(), signedUp);
        // Compares two truths: the new user is the current one exactly when the sign-up succeeded.
        // After a refusal the login must not have moved to the new name.
        QCOMPARE(Login::getLoginUserName() == user, signedUp);
        const QList<Account> after = Login::getAccountsArray();
        if (!signedUp) {
            QVERIFY(host->top<ActivityAddOrEditAccount>());
            // A refusal leaves the form open for correction and the saved accounts as they were.
            QCOMPARE(after, saved);
            return;
        }
        QCOMPARE(after.first().userName, user);
        QCOMPARE(after.first().storeName, QStringLiteral("فروشگاه تازه"));
        // The guest's entry is replaced, so one saved account stays one. Any other account is
        // kept: none gives 1, "other" gives 2 and ten give 11. The new account comes first in the
        // list.
        QCOMPARE(after.size(), before == QLatin1String("Quest") ? 1 : int(saved.size()) + 1);
        if (before == QLatin1String("other"))
            QCOMPARE(after.last().userName, QStringLiteral("other"));
        QVERIFY(!Login::getToken().isEmpty());
        // The local database has to follow the account, or the new user would be working in the
        // previous one's data.
        QCOMPARE(DB::openedForUserName(), user);
        // Not the previous account's token or shop code.
        QVERIFY(Login::getLoginShopCode() == after.first().shop_code && !after.first().shop_code.isEmpty());
    }

    void pickedPictureGoesWithTheSignUp()
    {
        // Bytes whose Base64 holds "+" and "/", as the crop step leaves them in its file.
        const QByteArray picture = QByteArray::fromHex("fbff3e3f00fb") + StandInServer::samplePicture(60, 60, Qt::blue);
        // The folder is deleted when the function ends, so the picture file is there for as long
        // as the screen may need to read it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("crop_picked.jpg"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(picture) == picture.size());
        // Closing writes the buffered bytes out before the screen is given the path.
        f.close();
        auto *screen = new ActivityAddOrEditAccount(false);
        Common::openActivity(screen);
        // Calls what the crop step calls when it is done, so neither a file dialog nor the crop
        // screen is needed.
        screen->img()->onCropFinished(path, {});
        typeInto(screen->field(QStringLiteral("storeNameField")), QStringLiteral("با عکس"));
        typeInto(screen->field(QStringLiteral("userNameField")), QStringLiteral("with_picture"));
        typeInto(screen->field(QStringLiteral("passwordField")), QStringLiteral("12345"));
        typeInto(screen->field(QStringLiteral("repeatField")), QStringLiteral("12345"));
        screen->primaryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(onMain(), 5000);
        QVERIFY(server().account(QStringLiteral("with_picture")));
        // Compared byte for byte. The first three bytes, fb ff 3e, become "+/8+" in Base64, and an
        // unescaped "+" reads as a space in URL-encoded data, so careless encoding would change
        // the picture.
        QCOMPARE(server().account(QStringLiteral("with_picture"))->picture, picture);
    }

    void screensInBothThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }
    void screensInBothThemes()
    {
        QFETCH(int, theme);
        // The local variable hides the method of the same name, hence "this->".
        this->theme(theme);
        // Each screen is built in the theme, as the theme switch rebuilds the pages.
        Common::openActivity(new ActivityAddOrEditAccount(false));
        QTest::qWait(700); // the page's entrance
        QVERIFY(drive::keepShot(host->window(), QStringLiteral("account_signup"), theme));

        signInAs(QStringLiteral("demo"), QStringLiteral("demo1234"));
        auto *view = new ActivityViewAccount;
        Common::openActivity(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded(), 5000);
        QVERIFY(drive::keepShot(host->window(), QStringLiteral("account_view"), theme));
        view->openBottomSheet();
        QTest::qWait(400);
        QVERIFY(drive::keepShot(host->window(), QStringLiteral("account_sheet"), theme));
        MyBottomSheet::closeShown();

        auto *edit = new ActivityAddOrEditAccount(true);
        Common::openActivity(edit);
        QTRY_VERIFY_WITH_TIMEOUT(edit->isLoaded(), 5000);
        QTest::qWait(700);
        QVERIFY(drive::keepShot(host->window(), QStringLiteral("account_edit"), theme));

        Common::openActivity(new ActivityVerify);
        QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 5000);
        QVERIFY(drive::keepShot(host->window(), QStringLiteral("account_verify_notice"), theme));
        // The notice covers the screen, so it is closed before the next shot.
        drive::closeDialogs();
        // Two digits leave the code unfinished: the shot shows filled and empty cells together,
        // and nothing is sent for checking.
        typeCode(host->top<ActivityVerify>()->codeField(), QStringLiteral("12"));
        QVERIFY(drive::keepShot(host->window(), QStringLiteral("account_verify"), theme));
        // Back to the light theme for the tests that follow, since the colours belong to the
        // application and not to this window.
        this->theme(0);
    }

    void editWaitsForASuccessfulRead()
    {
        signInAs(QStringLiteral("demo"), QStringLiteral("demo1234"));
        server().script(Role::Account, QStringLiteral("readMyAccount"), 1, Reply::text("down", 500));
        auto *screen = new ActivityAddOrEditAccount(true);
        Common::openActivity(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->retryView(), 5000);
        // The form is not built until the account has been read, so an empty form cannot be saved
        // over the real data.
        QVERIFY(!screen->field(QStringLiteral("storeNameField")));
        QVERIFY(!screen->isLoaded());
        drive::closeDialogs(); // the code of the refused read
        auto *retry = screen->retryView()->findChild<QPushButton *>(QStringLiteral("retryButton"));
        QVERIFY(retry);
        retry->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLoaded(), 5000);
        QTRY_VERIFY(screen->field(QStringLiteral("storeNameField")));
        QCOMPARE(screen->edtStoreName()->text(), QStringLiteral("فروشگاه نمونه"));
        QCOMPARE(screen->edtMobile()->text(), QStringLiteral("09121230000"));
        QCOMPARE(screen->field(QStringLiteral("passwordField"))->field()->echoMode(), QLineEdit::Password);
        // In editing, the user name is fixed and there is no field to repeat the password, unlike
        // in sign-up. The mobile number can be changed while it is unverified.
        QVERIFY(screen->field(QStringLiteral("userNameField"))->field()->isReadOnly());
        QVERIFY(!screen->field(QStringLiteral("mobileField"))->field()->isReadOnly());
        QVERIFY(!screen->field(QStringLiteral("repeatField")));

        // Anything but exactly "editSuccessful" fails, and the form stays.
        typeInto(screen->field(QStringLiteral("storeNameField")), QStringLiteral("نام نو"));
        server().script(Role::Account, QStringLiteral("edit"), 1, Reply::text("editSuccessful "));
        screen->primaryButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), QStringLiteral("خطا. لطفا دوباره تلاش کنید."), 5000);
        QVERIFY(host->top<ActivityAddOrEditAccount>());
        QCOMPARE(server().account(QStringLiteral("demo"))->storeName, QStringLiteral("فروشگاه نمونه"));
        drive::closeDialogs();
        screen->primaryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(onMain(), 5000);
        QCOMPARE(drive::dialogText(), QStringLiteral("تغییرات ذخیره شد."));
        QCOMPARE(server().account(QStringLiteral("demo"))->storeName, QStringLiteral("نام نو"));
        QCOMPARE(server().account(QStringLiteral("demo"))->mobile, QStringLiteral("09121230000"));
        // No new picture, no picture field.
        QVERIFY(!server()
                     .requests(Role::Account, QStringLiteral("edit"))
                     .last()
                     .http.hasField(QStringLiteral("base64string")));
        // The store name is kept twice on this machine, in the current login and in the list of
        // saved accounts, and a saved change must reach both.
        QCOMPARE(Login::getLoginStoreName(), QStringLiteral("نام نو"));
        QCOMPARE(Login::getAccountsArray().first().storeName, QStringLiteral("نام نو"));
        // Later tests expect the seeded store name.
        server().account(QStringLiteral("demo"))->storeName = QStringLiteral("فروشگاه نمونه");
    }

    void verifiedMobileIsLocked()
    {
        signInAs(QStringLiteral("demo"), QStringLiteral("demo1234"));
        // Set before the screen is opened, because the screen learns about it from the read it
        // does on opening.
        server().account(QStringLiteral("demo"))->mobileValid = true;
        auto *screen = new ActivityAddOrEditAccount(true);
        Common::openActivity(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->field(QStringLiteral("mobileField")), 5000);
        QVERIFY(screen->mobileValid());
        QVERIFY(screen->field(QStringLiteral("mobileField"))->field()->isReadOnly());
        // isVisibleTo() asks whether the mark would show if the screen did, so the result does not
        // depend on the window itself being visible.
        QVERIFY(screen->field(QStringLiteral("mobileField"))->lockMark()->isVisibleTo(screen));
        // An unverified number is what the later tests need to find the verify button.
        server().account(QStringLiteral("demo"))->mobileValid = false;
    }

    void dashboardAvatarOpensTheAccount()
    {
        signInAs(QStringLiteral("demo"), QStringLiteral("demo1234"));
        auto *dashboard = new ActivityCounter(MainTabContext{});
        Common::openActivity(dashboard);
        drive::settle();
        auto *avatar = dashboard->findChild<QPushButton *>(QStringLiteral("profileAvatar"));
        QVERIFY(avatar && avatar->isVisible());
        // A real mouse click on the avatar, which also covers the way from the button to the
        // account page.
        QTest::mouseClick(avatar, Qt::LeftButton);
        QTRY_VERIFY(host->top<ActivityViewAccount>());
        Common::closePage(top());
        drive::settle();
    }

    void viewShowsTheAccountAndItsServer()
    {
        signInAs(QStringLiteral("demo"), QStringLiteral("demo1234"));
        // Cleared after signing in, because the sign-in has a status check of its own and the
        // count of exactly one below is meant for the view's.
        server().clearLog();
        // A wrong name put in on purpose: it shows that the read replaces the saved store name and
        // not just the text on the page.
        Login::setStoreName(QStringLiteral("stale"));
        auto *view = new ActivityViewAccount;
        Common::openActivity(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded(), 5000);
        QCOMPARE(view->storeName(), QStringLiteral("فروشگاه نمونه"));
        QCOMPARE(Login::getLoginStoreName(), QStringLiteral("فروشگاه نمونه"));
        // The mark is 1 while the account's server is the installation's default and 2 when it is
        // another one, as checked at the end.
        QCOMPARE(view->serverMark(), 1);
        QVERIFY(view->verifyButton());
        QCOMPARE(view->verifyButton()->text(), QStringLiteral("تایید شماره موبایل"));
        QTRY_COMPARE(server().requests(Role::Account, QStringLiteral("getAccountStatus")).size(), 1);
        QVERIFY(server().requests(Role::Account, QStringLiteral("readMyAccount")).first().http.multipart);

        // The owner's sheet: sessions and the sales cooperation (opened by its name).
        QString opened;
        // The hook takes the place of the cooperation screen, so the test sees that the row asks
        // for it by name without opening it.
        ScreenHooks::set(
            QStringLiteral("ActivitySalesCooperation"),
            [&](const ScreenHooks::Args &, std::function<void()>) { opened = QStringLiteral("cooperation"); });
        view->openBottomSheet();
        drive::settle();
        QCOMPARE(sheetRows(), (QStringList{QStringLiteral("ویرایش اطلاعات حساب کاربری"),
                                           QStringLiteral("نشست‌های فعال"),
                                           QStringLiteral("همکاری در فروش"), QStringLiteral("خروج از حساب کاربری")}));
        QVERIFY(tapSheetRow(QStringLiteral("همکاری در فروش")));
        QCOMPARE(opened, QStringLiteral("cooperation"));
        view->openBottomSheet();
        drive::settle();
        QVERIFY(tapSheetRow(QStringLiteral("نشست‌های فعال")));
        QTRY_VERIFY(host->top<ActivitySessions>());
        Common::closePage(top());
        QTRY_VERIFY(host->top<ActivityViewAccount>());

        // The ownership question, then the verification screen.
        view->verifyButton()->click();
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("مالکیت حساب کاربری"));
        QVERIFY(drive::dialogText().contains(QStringLiteral("09121230000")));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        QTRY_VERIFY(host->top<ActivityVerify>());
        Common::closePage(top());
        QTRY_VERIFY(host->top<ActivityViewAccount>());

        // The account's server is no longer the installation's default one.
        const QString ini = qEnvironmentVariable("KESTROVA_SETTINGS");
        // The account's server stays the same and the default moves away from it. The new value
        // must be in the file before reload() reads it, or the mark would still be 1.
        QSettings(ini, QSettings::IniFormat)
            .setValue(QStringLiteral("account/default_server"), QStringLiteral("elsewhere.example"));
        QSettings(ini, QSettings::IniFormat).sync();
        InstallSettings::reload();
        auto *other = new ActivityViewAccount;
        Common::openActivity(other);
        QTRY_VERIFY_WITH_TIMEOUT(other->isLoaded(), 5000);
        QCOMPARE(other->serverMark(), 2);
        server().writeInstallSettings(ini);
        InstallSettings::reload();
    }

    void viewRetriesAfterASilentServerAndReadsAgainOnReturn()
    {
        signInAs(QStringLiteral("demo"), QStringLiteral("demo1234"));
        server().clearLog();
        // Just the first read is held back, so the retry gets a real answer. The wait for the
        // retry view is longer than elsewhere, because a missing answer is noticed only after a
        // time limit has run out.
        server().script(Role::Account, QStringLiteral("readMyAccount"), 1, Reply::stall(6000));
        auto *view = new ActivityViewAccount;
        Common::openActivity(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->retryView(), 10000);
        auto *text = view->retryView()->findChild<MyText *>(QStringLiteral("retryText"));
        QVERIFY(text);
        QCOMPARE(text->sourceText(), QStringLiteral("پاسخی دریافت نشد. دوباره تلاش کنید."));
        view->retryView()->findChild<QPushButton *>(QStringLiteral("retryButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded() && !view->retryView(), 5000);

        // Leaving the editor without saving reads the account again.
        const auto reads = server().requests(Role::Account, QStringLiteral("readMyAccount")).size();
        view->findChild<QToolButton *>(QStringLiteral("editButton"))->click();
        QTRY_VERIFY(host->top<ActivityAddOrEditAccount>());
        QTRY_VERIFY_WITH_TIMEOUT(host->top<ActivityAddOrEditAccount>()->isLoaded(), 5000);
        Common::closePage(top());
        // Two more reads than before: the editor's own when it opens, and the view's when the
        // editor is closed.
        QTRY_COMPARE_WITH_TIMEOUT(server().requests(Role::Account, QStringLiteral("readMyAccount")).size(), reads + 2,
                                  5000);
        QVERIFY(host->top<ActivityViewAccount>());
        // That read's answer is in before the next read is asked for (one asked meanwhile is dropped).
        QTRY_VERIFY_WITH_TIMEOUT(!view->isReading(), 10000);

        // A number that cannot take a code gets the incorrect-number message, not the question.
        server().account(QStringLiteral("demo"))->mobile = QStringLiteral("+989121230000");
        view->getAccountInfo();
        QTRY_COMPARE_WITH_TIMEOUT(view->mobile(), QStringLiteral("+989121230000"), 5000);
        drive::settle();
        view->verifyButton()->click();
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
        QCOMPARE(drive::dialogText(), QStringLiteral("شماره موبایل وارد شده معتبر نیست.\nفرمت صحیح: 09123456789"));
        server().account(QStringLiteral("demo"))->mobile = QStringLiteral("09121230000");
    }

    void employeeGetsNoEditor()
    {
        signInAs(QStringLiteral("demo_staff"), QStringLiteral("staff1234"));
        // The sign-in's requests are dropped from the log, so that the check below speaks for the
        // screen alone.
        server().clearLog();
        auto *screen = new ActivityAddOrEditAccount(true);
        Common::openActivity(screen);
        // The test is for something that does not happen, so there is no event to wait for; a
        // fixed pause gives a wrong request time to show up.
        QTest::qWait(200);
        QVERIFY(!screen->field(QStringLiteral("storeNameField")));
        QVERIFY(server().requests(Role::Account, QStringLiteral("readMyAccount")).isEmpty());
        QVERIFY(screen->findChild<MyText *>()); // the no-permission view's line
    }

    void employeeSeesNoVerificationNorReferral()
    {
        signInAs(QStringLiteral("demo_staff"), QStringLiteral("staff1234"));
        auto *view = new ActivityViewAccount;
        Common::openActivity(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded(), 5000);
        QVERIFY(!view->verifyButton());
        view->openBottomSheet();
        drive::settle();
        const QStringList rows = sheetRows();
        // Also proves that the sheet is open and filled. On an empty list the next check would
        // pass without meaning anything.
        QVERIFY2(rows.contains(QStringLiteral("نشست‌های فعال")), qPrintable(rows.join('|')));
        QVERIFY(!rows.contains(QStringLiteral("همکاری در فروش")));
    }

    void signOutDuringASynchronisationSendsNothing()
    {
        signInAs(QStringLiteral("demo"), QStringLiteral("demo1234"));
        auto *view = new ActivityViewAccount;
        Common::openActivity(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded(), 5000);
        server().clearLog();
        // Set after the view has loaded and before signing out. The question is still asked; the
        // refusal comes after the answer "yes".
        Sync::setRunning(true);
        view->signOut();
        QVERIFY(drive::answer(QStringLiteral("بله")));
        QTRY_COMPARE(drive::dialogText(), S::system_doing_sync_prosecc());
        // Gives a request sent by mistake the time to arrive before the log is found empty.
        QTest::qWait(100);
        QVERIFY(server().requests(Role::Account, QStringLiteral("removeSession")).isEmpty());
        QVERIFY(Login::isLogIn());
        Sync::setRunning(false);
    }

    void signOutLeadsOn_data()
    {
        QTest::addColumn<bool>("second");
        QTest::newRow("only account") << false;
        QTest::newRow("one of two") << true;
    }
    void signOutLeadsOn()
    {
        QFETCH(bool, second);
        // Signed in first, so that "demo" becomes the current account and this one stays behind as
        // the saved one to fall back on.
        if (second)
            signInAs(QStringLiteral("mobile_shop"), QStringLiteral("mobile_shop_pw"));
        signInAs(QStringLiteral("demo"), QStringLiteral("demo1234"));
        // Kept now, since the saved token belongs to the login that is about to be removed.
        const QString token = Login::getToken();
        auto *view = new ActivityViewAccount;
        Common::openActivity(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded(), 5000);
        view->openBottomSheet();
        drive::settle();
        QVERIFY(tapSheetRow(QStringLiteral("خروج از حساب کاربری")));
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خروج از حساب کاربری"));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        QTRY_VERIFY_WITH_TIMEOUT(!Login::isLogedBy(QStringLiteral("demo")), 5000);
        drive::settle();
        // Just this machine's session has to be gone. Earlier tests signed in as "demo" as well,
        // so other sessions of the account may remain.
        for (const auto &s : server().sessions(QStringLiteral("demo")))
            QVERIFY(s.token != token);
        // With another saved account the program goes on as that one and stays on the main page;
        // without one it returns to the welcome screen with nobody signed in.
        if (second) {
            QTRY_VERIFY(onMain());
            QCOMPARE(Login::getLoginUserName(), QStringLiteral("mobile_shop"));
        } else {
            QTRY_VERIFY(host->top<ActivityMustLogin>());
            QVERIFY(!Login::isLogIn());
        }
    }
};

QTEST_MAIN(TestAccountScreens)
#include "tst_account_screens.moc"
