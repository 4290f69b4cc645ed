/*
 * Tests the online shop's settings screen from reading its record to saving it, along with the
 * parts that work locally: theme colours, the products' online switch and the product picker. One
 * server environment, account and product table serve the whole run, while the host, login, server
 * scripts, stored settings and request log are renewed before each test. Tests open the page,
 * change its fields through accessors, call save() and compare the logged form fields or database
 * rows with what they expect. Changes to the product table and to local settings are not rolled
 * back between tests, so later tests must allow for them.
 */
#include "NetTestEnv.h"
#include "StandInShop.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "product/screens/ActivitySelectProduct.h"
#include "shop/OnlineShopForms.h"
#include "shop/OnlineShopSettingsForm.h"
#include "shop/screens/ActivityOnlineShop.h"
#include "shop/screens/ActivityOnlineSliders.h"
#include "shop/screens/OnlineShopViews.h"
#include "shop/screens/ShopScreens.h"
#include "ui/ColorPickerDialog.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyTag.h"
#include "ui/SegmentedControl.h"
#include "ui/TopActionCard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QJsonObject>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;
namespace Form = OnlineShopSettingsForm;

// Qt Test calls init and cleanup around each test function and each row of readFailures_data, so
// every case opens its own page.
class TestOnlineShopSettingsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> m_net;
    std::unique_ptr<TestAccount> m_acc;
    std::unique_ptr<ScreenHost> m_host;
    // Holds the picture file that the logo test writes; the directory is removed together with
    // this object.
    QTemporaryDir m_dir;
    StandInServer &server() { return m_net->server(); }

    // Returns null if the page has not loaded within 20 seconds, since QVERIFY cannot be used in a
    // function that returns a value. Callers must check the pointer before using it.
    ActivityOnlineShop *openLoaded()
    {
        ScreenHooks::open(QStringLiteral("ActivityOnlineShop"));
        ScreenHost::settle();
        auto *page = m_host->top<ActivityOnlineShop>();
        if (page && !QTest::qWaitFor([&page] { return page->loaded(); }, 20000))
            return nullptr;
        return page;
    }
    // The saves logged since init cleared the log, in the order they were received, so first() and
    // last() pick out the earlier and later save of one test.
    QList<StandInServer::Request> saved() { return server().requests(Role::Account, "update_settings"); }

private slots:
    void initTestCase()
    {
        m_net = std::make_unique<NetTestEnv>();
        QVERIFY2(m_net->ok(), qPrintable(m_net->error()));
        m_acc = std::make_unique<TestAccount>(QStringLiteral("shopsettingsscreen"));
        // The test account has its own installation settings file.
        QSettings ini(qEnvironmentVariable("KESTROVA_SETTINGS"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("shop/site_address"), QStringLiteral("https://127.0.0.1/shops"));
        ini.setValue(QStringLiteral("links/website_host"), QStringLiteral("127.0.0.1"));
        // Writes the values to disk before the reload, which would otherwise read the file without
        // them.
        ini.sync();
        InstallSettings::reload();
        StandInServer::AccountState a;
        a.userName = m_acc->user;
        a.password = QStringLiteral("pw1");
        a.shopCode = QStringLiteral("1001");
        server().addAccount(a);
        // Products 12, 3 and 4 are the known ones. The tests also use the key "sku7", which has no
        // row here, to see how an unknown product is handled.
        DB::insert("product", {{"product_id", 12}, {"name", "چای سبز"}}, false, false);
        DB::insert("product", {{"product_id", 3}, {"name", "دمنوش"}}, false, false);
        DB::insert("product", {{"product_id", 4}, {"name", "عسل"}}, false, false);
    }

    void init()
    {
        m_host = std::make_unique<ScreenHost>(QSize(1100, 800));
        ShopScreens::install();
        server().clearScripts();
        // Each test starts with no stored record, so the form shows its starting values unless the
        // test stores a record itself.
        server().shopState().shop(QStringLiteral("1001")).settings.reset();
        server().clearLog();
        // Restores what readFailures and noRight change: the server address and the marketer
        // login.
        Login::setServer(server().host(Role::Account));
        Login::setLoginPassword(QStringLiteral("pw1"));
        Login::setShopCode(QStringLiteral("1001"));
        Login::setLogAsMarketer(false);
    }

    // A check that fails returns early from its test, so the overlay and dialogs are closed here
    // instead of being left to each test.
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

    // The shop's record fills the tabs; the featured list drops empty pieces and shows a tag per product.
    void readsSettings()
    {
        QJsonObject s;
        s.insert("name", "بهار");
        s.insert("shop_id", "bahar_1");
        // Numbers come both as JSON numbers and as strings (shipping_type is 2, currency is "2"),
        // so the page has to accept both forms.
        s.insert("shipping_type", 2);
        s.insert("shipping_weight_price", "12000");
        s.insert("currency", "2");
        s.insert("send_verify_sms", 0);
        // Splitting on "#" gives product3, an empty piece, product4 and another empty piece; two
        // keys remain once the empty ones are dropped.
        s.insert("shegeft_angiz", "product3##product4#");
        server().shopState().shop(QStringLiteral("1001")).settings = s;
        auto *page = openLoaded();
        QVERIFY(page);
        QCOMPARE(page->shownView(), QStringLiteral("form"));
        QStringList titles;
        for (int i = 0; i < page->tabs()->count(); ++i)
            titles << page->tabs()->tabText(i);
        QCOMPARE(titles, (QStringList{"آنلاین شاپ", "اطلاعات فروشگاه", "روش پرداخت", "محاسبه هزینه ارسال",
                                      "سایر تنظیمات", "کالاهای شگفت انگیز", "کالاهای آنلاین", "تنظیمات ظاهری"}));
        QCOMPARE(page->field("name")->text(), QStringLiteral("بهار"));
        QCOMPARE(page->featured(), (QStringList{"product3", "product4"}));
        QCOMPARE(page->featuredTags()->findChildren<MyTag *>().size(), 2);
        QCOMPARE(page->shippingBox()->currentText(), QStringLiteral("بر اساس وزن"));
        // isHidden() looks at the widget's own flag. isVisible() would be false for any widget on
        // a tab that is not the current one.
        QVERIFY(!page->weightNote()->isHidden());
        // Stored currencies count from 1 and the control counts from 0, so "2" is the choice at
        // index 1.
        QCOMPARE(page->currencyControl()->chosen(), 1);
        QVERIFY(!page->check("send_verify_sms")->value());
        // The record has no such key, so this checks that a missing switch keeps its starting
        // value, which is on.
        QVERIFY(page->check("show_only_available_products")->value());
        // Compared as a number, so the way the field formats the amount does not matter.
        QCOMPARE(Test::tDouble(page->field("shipping_weight_price")->text()), 12000.0);
        QCOMPARE(page->siteAddressText().contains(QStringLiteral("https://127.0.0.1/shops/bahar_1")), true);
        QCOMPARE(server().requests(Role::Account, "get_settings").size(), 1);

        // Ctrl+Tab walks the tabs, Ctrl+Shift+Tab back.
        page->tabs()->setFocus();
        QTest::keyClick(page->tabs(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(page->tabs()->currentIndex(), 1);
        // Qt reports Tab with Shift held as Key_Backtab, so that is the key to send for the way
        // back.
        QTest::keyClick(page->tabs(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(page->tabs()->currentIndex(), 0);
    }

    // How the read's failures show: no server gives the retry view, whose button asks again;
    // a failed status closes the screen with "خطا"; "not_found" keeps the starting values.
    void readFailures_data()
    {
        QTest::addColumn<int>("how"); // 0 scripted, 1 no server
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("view");
        QTest::newRow("refused") << 1 << 0 << "retry";
        QTest::newRow("500") << 0 << 500 << "closed";
        QTest::newRow("not_found") << 0 << 200 << "form";
    }
    void readFailures()
    {
        QFETCH(int, how);
        QFETCH(int, status);
        QFETCH(QString, view);
        // The address has to be changed before the page opens, because opening it starts the read.
        if (how == 1)
            Login::setServer(QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()));
        else
            server().script(Role::Account, "get_settings", 0, Reply::json(R"({"result":"not_found"})", status));
        ScreenHooks::open(QStringLiteral("ActivityOnlineShop"));
        // A QPointer, since the failed read may delete the page while the test is still waiting.
        QPointer<ActivityOnlineShop> page = m_host->top<ActivityOnlineShop>();
        QVERIFY(page);
        if (view == "closed") {
            QTRY_VERIFY_WITH_TIMEOUT(!page || m_host->top() != page, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), QStringLiteral("خطا"), 5000);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(page->shownView(), view, 20000);
        if (view == "retry") {
            // The page is still open with its retry view; only the address changes, so the
            // button's second request reaches the server.
            Login::setServer(server().host(Role::Account));
            QPushButton *again = nullptr;
            for (QPushButton *b : page->findChildren<QPushButton *>())
                if (b->isVisible() && b->text() == QStringLiteral("تلاش دوباره"))
                    again = b;
            QVERIFY(again);
            again->click();
            QTRY_COMPARE_WITH_TIMEOUT(page->shownView(), QStringLiteral("form"), 20000);
            return;
        }
        // Builds the expected starting values: a default ShopSettings, except that the two
        // shipping amounts read back from the form as "0.0".
        QCOMPARE(page->typed(), [] {
            ShopSettings s;
            s.setValue("shipping_static_price", "0.0");
            s.setValue("shipping_weight_price", "0.0");
            return s;
        }());
    }

    // The save's refusals send nothing; what passes goes in the server's order and forms.
    void saves()
    {
        auto *page = openLoaded();
        QVERIFY(page);
        // Both ids are refused: "abc-1" has five characters but contains a hyphen, and "abcd" has
        // only four. "ab_12", used further down, has five with an underscore and passes.
        for (const QString &id : {QStringLiteral("abc-1"), QStringLiteral("abcd")}) {
            page->field("shop_id")->setText(id);
            page->save();
            ScreenHost::settle();
            QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
            QCOMPARE(drive::dialogText(), Form::shopIdRefusal(id));
            drive::closeDialogs();
        }
        // The address line follows the id from its fifth character.
        QVERIFY(page->siteAddressLine()->isHidden());
        page->field("shop_id")->setText("ab_12");
        QVERIFY(!page->siteAddressLine()->isHidden());
        // The id is valid by now, so the refusal that follows comes from the link.
        page->field("apk_link")->setText("javascript:x");
        page->save();
        ScreenHost::settle();
        QCOMPARE(drive::dialogText(), OnlineShopForms::notWebAddressMessage());
        drive::closeDialogs();
        QVERIFY(saved().isEmpty());

        page->field("apk_link")->setText("https://example.org/app.apk");
        // Two keys but one tag: "sku7" has no product row to show. It still stays in the list and
        // is sent with the save below.
        page->setFeatured({"product12", "sku7"});
        QCOMPARE(page->featuredTags()->findChildren<MyTag *>().size(), 1);
        // Fixed price plus weight needs both amount fields, while the note that belongs to the
        // weight-only choice goes away. This choice is sent as type 4.
        page->shippingBox()->setCurrentIndex(page->shippingBox()->findText(QStringLiteral("ثابت و وزن")));
        QVERIFY(!page->field("shipping_static_price")->isHidden());
        QVERIFY(!page->field("shipping_weight_price")->isHidden());
        QVERIFY(page->weightNote()->isHidden());
        // The same Persian digits go into two fields that are sent differently: the shipping
        // amount becomes "250.0" and the minimum price "250".
        page->field("shipping_static_price")->setText(QStringLiteral("۲۵۰"));
        page->field("min_price")->setText(QStringLiteral("۲۵۰"));
        page->save();
        QTRY_COMPARE_WITH_TIMEOUT(drive::dialogText(), OnlineShopViews::savedText(), 20000);
        QCOMPARE(saved().size(), 1);
        const HttpRequestData r = saved().first().http;
        QCOMPARE(r.field("shop_id"), QStringLiteral("ab_12"));
        QCOMPARE(r.field("apk_link"), QStringLiteral("https://example.org/app.apk"));
        // Every key is followed by "#", the last one included, which is why reading has to drop an
        // empty piece at the end.
        QCOMPARE(r.field("shegeft_angiz"), QStringLiteral("product12#sku7#"));
        QCOMPARE(r.field("shipping_type"), QStringLiteral("4"));
        QCOMPARE(r.field("shipping_static_price"), QStringLiteral("250.0"));
        QCOMPARE(r.field("shipping_weight_price"), QStringLiteral("0.0"));
        QCOMPARE(r.field("min_price"), QStringLiteral("250"));
        QCOMPARE(r.field("currency"), QStringLiteral("1"));
        QCOMPARE(r.field("send_verify_sms"), QStringLiteral("1"));
        // Without a picked logo the image field must be absent altogether, not merely empty.
        QVERIFY(
            std::none_of(r.fields.cbegin(), r.fields.cend(), [](const auto &f) { return f.first == "base64string"; }));
        drive::closeDialogs();

        // An empty shop id and empty amounts.
        page->field("shop_id")->setText(QString());
        // The page stays open after a save, so the same form is saved twice. An empty id is
        // accepted although a short one is refused, an empty shipping amount is sent as "0.0", and
        // an empty minimum price stays empty.
        page->field("shipping_static_price")->setText(QString());
        page->field("min_price")->setText(QString());
        page->save();
        // Waits for the second request and not for the dialog, since the request's fields are what
        // is checked next.
        QTRY_COMPARE_WITH_TIMEOUT(saved().size(), 2, 20000);
        QCOMPARE(saved().last().http.field("shop_id"), QString());
        QCOMPARE(saved().last().http.field("shipping_static_price"), QStringLiteral("0.0"));
        QCOMPARE(saved().last().http.field("min_price"), QString());
    }

    // A picked logo is sent as PNG however much changed after it.
    void logo()
    {
        auto *page = openLoaded();
        QVERIFY(page);
        const QString path = m_dir.filePath("crop.jpg");
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(path, "JPG"));
        // Hands over the picture as if cropping had just finished, which skips the crop screen.
        // The file is a JPEG so that the PNG check below proves a conversion.
        page->logoView()->onCropFinished(path, {});
        // Changes to other fields after the pick must not lose the picture.
        page->field("shop_id")->setText("bahar_tea");
        page->shippingBox()->setCurrentIndex(2);
        page->save();
        QTRY_COMPARE_WITH_TIMEOUT(saved().size(), 1, 20000);
        const QByteArray png = QByteArray::fromBase64(saved().first().http.field("base64string").toLatin1());
        QVERIFY(png.startsWith("\x89PNG"));
        // The size must come through unchanged, so the logo is neither scaled nor cut on its way
        // to the server.
        QCOMPARE(QImage::fromData(png).size(), QSize(40, 30));
    }

    // The first tab's cards open the shop's other screens.
    void cards()
    {
        auto *page = openLoaded();
        QVERIFY(page);
        auto *card = page->findChild<TopActionCard *>("cardSliders");
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(m_host->top<ActivityOnlineSliders>());
        // Closes the sliders screen so that the settings page, which stayed alive beneath it, is
        // in front for the next click.
        Common::closePage(m_host->top());
        ScreenHost::settle();
        // Static, so the lambda can write to it without a capture and the variable still exists if
        // the opener is called after this test returns.
        static QUrl opened;
        Common::setUrlOpener([](const QUrl &u) {
            opened = u;
            return true;
        });
        QTest::mouseClick(page->findChild<TopActionCard *>("cardHelp"), Qt::LeftButton);
        QTRY_COMPARE(opened, QUrl("https://127.0.0.1/qz/online_store"));
        // The opener is shared by the whole process; clearing it keeps later tests from using this
        // one.
        Common::setUrlOpener({});
        for (const char *name : {"cardSales", "cardComments", "cardOffCodes"})
            QVERIFY(page->findChild<TopActionCard *>(name));
    }

    // The theme and its colour are stored at once.
    void look()
    {
        auto *page = openLoaded();
        QVERIFY(page);
        // Index 7 is the last of the eight tabs, the one for appearance.
        page->tabs()->setCurrentIndex(7);
        QCOMPARE(page->themeControl()->chosen(), 0);
        page->themeControl()->button(1)->click();
        // Button 1 stores theme 2, because stored ids start at 1. The fallback is 1, so a value
        // that was never stored would fail this check.
        QCOMPARE(Settings::getInt("onlineshop_theme_id", 1), 2);
        page->colorButton()->click();
        ScreenHost::settle();
        ColorPickerDialog *dlg = nullptr;
        // The picker may be a window of its own or a child of the page's window, so visible
        // top-level widgets are searched first and the page's window after that.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ColorPickerDialog *>(w); d && d->isVisible())
                dlg = d;
        if (!dlg)
            dlg = page->window()->findChild<ColorPickerDialog *>();
        QVERIFY(dlg);
        QCOMPARE(dlg->currentColor(), QColor(Qt::red));
        dlg->setCurrentColor(QColor("#3159e6"));
        dlg->findChild<QAbstractButton *>("choose")->click();
        ScreenHost::settle();
        // Comparing the last six characters in lower case ignores a leading "#", an alpha part and
        // the letter case of the stored value.
        QCOMPARE(Settings::getString("theme_2_color_1").right(6).toLower(), QStringLiteral("3159e6"));
        // Theme 1 must keep its red after theme 2's colour has changed.
        QCOMPARE(Form::themeColor(1), QStringLiteral("ff0000"));
    }

    // The bulk switch answers what happened.
    void onlineSwitchMessages()
    {
        auto *page = openLoaded();
        QVERIFY(page);
        QVERIFY(page->applyOnlineSwitch({"product12"}));
        QCOMPARE(drive::dialogText(), QStringLiteral("تغییرات با موفقیت ذخیره شد."));
        drive::closeDialogs();
        // Makes SQLite abort every update of a product row, which forces the save to fail. A
        // temporary trigger belongs to this connection and is never written to the database file.
        DB::db().exec("CREATE TEMP TRIGGER refuse_product BEFORE UPDATE ON product BEGIN "
                      "SELECT RAISE(ABORT, 'refused'); END;");
        QVERIFY(!page->applyOnlineSwitch({"product3"}));
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
        // The error's wording is left open; what matters is that a failure does not show the
        // success message.
        QVERIFY(drive::dialogText() != QStringLiteral("تغییرات با موفقیت ذخیره شد."));
        // Must be dropped again, because the pickers test updates the same table over this
        // connection.
        DB::db().exec("DROP TRIGGER refuse_product;");
    }

    // "افزودن کالا" and "انتخاب کالا" open the picker with their keys ticked; its answer is taken.
    void pickers()
    {
        auto *page = openLoaded();
        QVERIFY(page);
        page->setFeatured({"product3", "sku7"});
        page->findChild<QPushButton *>("addFeatured")->click();
        ScreenHost::settle();
        auto *picker = m_host->top<ActivitySelectProduct>();
        QVERIFY(picker);
        QVERIFY(picker->multi());
        // The picker starts with the page's keys in their order, including "sku7", which has no
        // product row.
        QCOMPARE(*picker->state().selection(), (QStringList{"product3", "sku7"}));
        // Unticks product3 and ticks product4, so the answer keeps "sku7" and puts the new key at
        // the end.
        picker->state().toggle(QStringLiteral("product3"));
        picker->state().toggle(QStringLiteral("product4"));
        picker->apply();
        ScreenHost::settle();
        QCOMPARE(page->featured(), (QStringList{"sku7", "product4"}));

        // Written straight to the table, so the picker must take its ticks from the database and
        // not from anything the page remembers.
        DB::db().exec("UPDATE product SET is_online = 1 WHERE product_id = 3");
        page->findChild<QPushButton *>("chooseOnline")->click();
        ScreenHost::settle();
        picker = m_host->top<ActivitySelectProduct>();
        QVERIFY(picker);
        // Checks that the key is included and not that the lists are equal, since product 12 may
        // still be online from the test before.
        QVERIFY(picker->state().selection()->contains("product3"));
        picker->state().toggle(QStringLiteral("product3"));
        picker->state().toggle(QStringLiteral("product4"));
        picker->apply();
        ScreenHost::settle();
        QCOMPARE(drive::dialogText(), QStringLiteral("تغییرات با موفقیت ذخیره شد."));
        // Applying has to work both ways: product 3 lost its tick and goes to 0, and product 4
        // gained one and goes to 1.
        QCOMPARE(testdb::row("product", "product_id = 3").value("is_online").toInt(), 0);
        QCOMPARE(testdb::row("product", "product_id = 4").value("is_online").toInt(), 1);
    }

    // An employee without the right sees the no-permission view and sends nothing.
    void noRight()
    {
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        Access::setValue("online_shop", 0);
        ScreenHooks::open(QStringLiteral("ActivityOnlineShop"));
        ScreenHost::settle();
        auto *page = m_host->top<ActivityOnlineShop>();
        QVERIFY(page);
        QCOMPARE(page->shownView(), QStringLiteral("noPermission"));
        // Saves without going through a button, to show that the method itself checks the right;
        // the wait then lets a stray request reach the log before it is checked.
        page->save();
        QTest::qWait(300);
        QVERIFY(server().requests().isEmpty());
        Login::setLogAsMarketer(false);
    }
};

// Creates main() with a QApplication; the generated .moc file has to be included because the test
// class lives in this source file.
QTEST_MAIN(TestOnlineShopSettingsScreen)
#include "tst_online_shop_settings_screen.moc"
