// The normal product editor driven through its widgets on a small catalogue: the save's
// warnings and switches, the opening stock and its cache, edit and copy, the online-shop
// section, a failed write, and the products tab's entries.
#include "../CatalogFixture.h"
#include "screens/ScreenHost.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include "TempEnv.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "product/Product.h"
#include "product/screens/ActivityAddOrEditProduct_normal.h"
#include "product/screens/OnlineShopSection.h"
#include "product/screens/ProductScreens.h"
#include "product/screens/ActivityListProduct.h"
#include "records/Inventory.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyTag.h"
#include "ui/PageNavigator.h"

#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using F = NormalProductForm;
using Editor = ActivityAddOrEditProduct_normal;

// Most tests follow one path: open an editor, fill fields by their Field key, call save, answer
// the dialogs one at a time, then read the tables. Whether the editor is gone is itself a result,
// since it closes after a successful save and stays open when a message, a question or a database
// error stops it. onSaved hands the test the id of the stored product.
class tst_ProductEditor : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;

    // Id 0 starts a new product, another id edits that product, and copy starts a new one from it.
    // The caller gets a QPointer because a successful save destroys the editor.
    QPointer<Editor> open(qint64 id, bool copy = false)
    {
        auto *e = new Editor(id, copy);
        Common::openActivity(e);
        ScreenHost::settle();
        return e;
    }

    // Replaces the whole text at once. Where a test wants real key events, it uses
    // QTest::keyClicks on the field's inner editor.
    static void type(Editor *e, F::Field f, const QString &text) { e->field(f)->setText(text); }

    static MyPopupDialog *dialog() { return MyPopup::topmost(); }
    // Gives empty text when there is no dialog or no description label, so a comparison fails with
    // a readable difference instead of a crash.
    static QString dialogText()
    {
        MyPopupDialog *d = dialog();
        auto *desc = d ? d->findChild<QLabel *>(QStringLiteral("popupDesc")) : nullptr;
        return desc ? desc->text() : QString();
    }
    // Finds the button by object name in the topmost dialog. It settles afterwards because an
    // answer may run the save again and raise the next question. A failed check returns only from
    // this helper, not from the test.
    static void press(const char *name)
    {
        MyPopupDialog *d = dialog();
        QVERIFY(d);
        auto *b = d->findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY(b);
        b->click();
        ScreenHost::settle();
    }
    static void closeDialogs()
    {
        while (MyPopup::closeTopmost())
            ScreenHost::settle();
        ScreenHost::settle();
    }

    // Stores a normal, not advanced, product. The columns in more are appended as given, so a test
    // decides the exact stored text of a price or ratio.
    static qint64 putProduct(qint64 id, const QString &name, KeyValues more = {})
    {
        KeyValues v{{Product::ID, id}, {Product::NAME, name}, {Product::IS_ADVANCED_PRODUCT, QStringLiteral("0")}};
        v.append(more);
        return catalogtest::put(Product::TABLE, v);
    }

    // Does nothing unless the environment variable names a folder, so ordinary runs write no
    // images. The picture is of the host's whole window and not only of w.
    void shot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KESTROVA_SHOTS");
        if (dir.isEmpty())
            return;
        ScreenHost::settle();
        host.window()->grab().save(dir + u'/' + name + QStringLiteral(".png"));
        Q_UNUSED(w);
    }

private slots:
    void init()
    {
        QVERIFY(host.open(800, 900));
        host.navigator()->push(new QWidget);
    }
    void cleanup()
    {
        closeDialogs();
        ScreenHooks::reset();
        host.close();
        // rendersInBothThemes ends on theme 1 and editKeepsWhatTheUserDidNotChange leaves the
        // marketer flag set, so both are put back here.
        G::selected_theme_id = 0;
        Login::setLogAsMarketer(false);
    }

    // Follows a product with a main and a sub unit from the empty form to the tables: 5 main units
    // at 120000 and 24 sub units at 10000 must give one product, two movements and a stock that
    // lists both amounts.
    void newProductWritesOpeningStockAndCache()
    {
        TestAccount account(QStringLiteral("e_new"));
        QPointer<Editor> e = open(0);
        QVERIFY(e && !e->editMode());
        QVERIFY(e->subUnitBox());
        QVERIFY(e->field(F::OpeningMain));
        // Without a sub unit the carton quantity is offered and the sub unit's name is hidden.
        // Ticking the box swaps the two. isVisibleTo asks about visibility within the editor,
        // whatever lies around it.
        QVERIFY(!e->field(F::UnitSub)->isVisibleTo(e));
        QVERIFY(e->field(F::CartonQty)->isVisibleTo(e));
        QCOMPARE(e->field(F::BuyPrice)->labelText(), QStringLiteral("قیمت خرید (عدد)"));
        type(e, F::Name, QStringLiteral("نوشابه"));
        QTest::mouseClick(e->subUnitBox(), Qt::LeftButton);
        QVERIFY(!!e->field(F::UnitSub)->isVisibleTo(e));
        QVERIFY(!e->field(F::CartonQty)->isVisibleTo(e));
        // The price label changes with the box alone, before a unit has been typed.
        QCOMPARE(e->field(F::BuyPrice)->labelText(), QStringLiteral("قیمت خرید (واحد اصلی)"));
        type(e, F::Unit, QStringLiteral("کارتن"));
        type(e, F::UnitSub, QStringLiteral("عدد"));
        // Entered as key strokes, so the field's reaction to typing is exercised. With the unit
        // names and the ratio present, the line about the units appears.
        QTest::keyClicks(e->field(F::Zarib)->editor(), QStringLiteral("12"));
        QCOMPARE(e->field(F::BuyPriceSub)->labelText(), QStringLiteral("قیمت خرید (عدد)"));
        QVERIFY(e->unitLine()->isVisibleTo(e));
        type(e, F::OpeningMain, QStringLiteral("5"));
        type(e, F::OpeningSub, QStringLiteral("24"));
        type(e, F::BuyPrice, QStringLiteral("120,000"));
        type(e, F::BuyPriceSub, QStringLiteral("10000"));
        shot(e, QStringLiteral("product_editor_new_light"));
        // Stays at -1 if the callback never runs, which the check for a positive id would reveal.
        qint64 saved = -1;
        e->onSaved = [&](qint64 id) { saved = id; };
        e->save();
        ScreenHost::settle();
        // An unexpected question would stop the save, so its text is used as the failure message.
        QVERIFY2(!dialog(), qPrintable(dialogText()));
        QVERIFY(saved > 0);
        QVERIFY(!e); // closed
        const QVariantMap p = testdb::row(Product::TABLE, QStringLiteral("product_id = %1").arg(saved));
        // The ratio is stored as a number with a decimal part, the flag next to it as a bare "0".
        QCOMPARE(p.value(QStringLiteral("zarib")).toString(), QStringLiteral("12.0"));
        QCOMPARE(p.value(QStringLiteral("is_advanced_product")).toString(), QStringLiteral("0"));
        // One movement for the main unit and one for the sub unit, told apart by is_sub.
        QCOMPARE(testdb::count(QStringLiteral("in_out"), QStringLiteral("product_id = %1").arg(saved)), qint64(2));
        const QVariantMap main =
            testdb::row(QStringLiteral("in_out"), QStringLiteral("product_id = %1 AND is_sub = '0'").arg(saved));
        QCOMPARE(main.value(QStringLiteral("input")).toString(), QStringLiteral("5.0"));
        // Price and fee are both per unit: 120000, and not 5 times that.
        QCOMPARE(main.value(QStringLiteral("price")).toString(), QStringLiteral("120000.0"));
        QCOMPARE(main.value(QStringLiteral("fee")).toString(), QStringLiteral("120000.0"));
        QCOMPARE(main.value(QStringLiteral("info")).toString(), QStringLiteral("موجودی اولیه"));
        QCOMPARE(main.value(QStringLiteral("store_id")).toLongLong(), qint64(1));
        QVERIFY(!main.value(QStringLiteral("date_time")).toString().isEmpty());
        const QVariantMap sub =
            testdb::row(QStringLiteral("in_out"), QStringLiteral("product_id = %1 AND is_sub = '1'").arg(saved));
        QCOMPARE(sub.value(QStringLiteral("input")).toString(), QStringLiteral("24.0"));
        QCOMPARE(sub.value(QStringLiteral("fee")).toString(), QStringLiteral("10000.0"));
        // Both amounts stay separate. The 24 sub units are not turned into 2 main units, although
        // the ratio is 12, so the stock is 5 and 24 and not 7.
        const inventory_i stock = Inventory::getProductInventorySlow(saved, 1);
        QCOMPARE(stock.INVENTORY, 5.0);
        QCOMPARE(stock.SUB_INVENTORY, 24.0);
    }

    // An opening stock of 0 is treated like none: the product is saved without a question about
    // the buying price and without a movement.
    void noOpeningStockWritesNoMovement()
    {
        TestAccount account(QStringLiteral("e_none"));
        QPointer<Editor> e = open(0);
        type(e, F::Name, QStringLiteral("خودکار"));
        type(e, F::OpeningMain, QStringLiteral("0"));
        qint64 saved = -1;
        e->onSaved = [&](qint64 id) { saved = id; };
        e->save();
        ScreenHost::settle();
        QVERIFY(saved > 0);
        QCOMPARE(testdb::count(QStringLiteral("in_out")), qint64(0));
        // The column is compared as one whole JSON text, so the 0.0 and the missing spaces are
        // part of the expectation.
        QCOMPARE(testdb::row(Product::TABLE, QStringLiteral("product_id = %1").arg(saved))
                     .value(QStringLiteral("details"))
                     .toString(),
                 QStringLiteral("{\"qty\":0.0}"));
        // The cache has the product's row in the default store, at 0.
        QCOMPARE(testdb::count(QStringLiteral("inventory"), QStringLiteral("product_id = %1").arg(saved)), qint64(1));
    }

    // An accepted warning is remembered by the open editor and a refused one is not. The first
    // save asks about the name and then the code. After "no" at the code, the second save skips
    // the name and asks about the code again.
    void passedWarningsStayPassed()
    {
        TestAccount account(QStringLiteral("e_warn"));
        // Clashes with the new product in both name and code, so both questions come up in one
        // save.
        putProduct(5001, QStringLiteral("قلم"), {{Product::PRODUCT_CODE, QStringLiteral("C1")}});
        QPointer<Editor> e = open(0);
        type(e, F::Name, QStringLiteral("قلم"));
        type(e, F::Code, QStringLiteral("C1"));
        e->save();
        ScreenHost::settle();
        QCOMPARE(dialogText(), QStringLiteral("قبلاً کالایی با این اسم ثبت شده است. آیا مایل هستید ذخیره شود؟"));
        press("popupYes"); // "ذخیره کن": the save runs again and stops at the code
        QCOMPARE(dialogText(), QStringLiteral("کد کالا قبلاً استفاده شده است. آیا مایل هستید ذخیره شود؟"));
        press("popupNo"); // "لغو"
        QVERIFY(!dialog());
        // The answer "no" at the second question stops the save completely, although the first had
        // been accepted.
        QCOMPARE(testdb::count(Product::TABLE), qint64(1));
        e->save();
        ScreenHost::settle();
        QCOMPARE(dialogText(), QStringLiteral("کد کالا قبلاً استفاده شده است. آیا مایل هستید ذخیره شود؟"));
        // The last open question is accepted, so the save runs through and a second product with
        // the same name and code is stored.
        press("popupYes");
        QVERIFY(!e);
        QCOMPARE(testdb::count(Product::TABLE), qint64(2));
    }

    // Takes one editor through the stops in their order: missing name, missing buying price,
    // barcode in use, and a ratio of zero. The price and the barcode are questions that can be
    // passed, while the name and the ratio have to be put right.
    void messagesStopTheSave()
    {
        TestAccount account(QStringLiteral("e_msg"));
        putProduct(5001, QStringLiteral("قلم"), {{Product::BAR_CODE, QStringLiteral("123")}});
        QPointer<Editor> e = open(0);
        e->save();
        ScreenHost::settle();
        QCOMPARE(dialogText(), QStringLiteral("نام کالا وارد نشده است."));
        closeDialogs();
        type(e, F::Name, QStringLiteral("دفتر"));
        // The stock of 3 is what makes the missing buying price matter. With a stock of 0 no such
        // question appears.
        type(e, F::OpeningMain, QStringLiteral("3"));
        type(e, F::Barcode, QStringLiteral("123"));
        // Switches the sub unit on without giving a ratio, which sets up the last of the stops.
        QTest::mouseClick(e->subUnitBox(), Qt::LeftButton);
        e->save();
        ScreenHost::settle();
        QVERIFY(dialogText().startsWith(QStringLiteral("قیمت خرید کالا وارد نشده است.")));
        press("popupYes");
        QCOMPARE(dialogText(), QStringLiteral("قبلاً کالایی با این بارکد ثبت شده است. آیا مایل هستید ذخیره شود؟"));
        press("popupNo");
        // The buying price was accepted before, so this save goes straight to the barcode.
        e->save();
        ScreenHost::settle();
        QCOMPARE(dialogText(), QStringLiteral("قبلاً کالایی با این بارکد ثبت شده است. آیا مایل هستید ذخیره شود؟"));
        press("popupYes");
        // With both questions passed, the zero ratio still blocks the save, and the table keeps
        // its one product.
        QCOMPARE(dialogText(), QStringLiteral("ضریب واحد فرعی نمی‌تواند صفر باشد."));
        QCOMPARE(testdb::count(Product::TABLE), qint64(1));
        closeDialogs();
        // Switching the sub unit off removes the need for a ratio. The answers already given still
        // count, so the save finishes without another dialog.
        QTest::mouseClick(e->subUnitBox(), Qt::LeftButton);
        e->save();
        ScreenHost::settle();
        QVERIFY(!e);
        QCOMPARE(testdb::count(Product::TABLE, QStringLiteral("bar_code = '123'")), qint64(2));
    }

    // The product, its movement and its stock row belong together: if the movement cannot be
    // written, none of the three may remain.
    void failedWriteLeavesNothing()
    {
        TestAccount account(QStringLiteral("e_fail"));
        // The trigger makes SQLite refuse any insert into in_out. ABORT undoes only the refused
        // statement, so rows written earlier in the same save disappear only if the save rolls
        // back as a whole.
        DB::db()
            .prepare(QStringLiteral("CREATE TRIGGER no_moves BEFORE INSERT ON in_out BEGIN "
                                    "SELECT RAISE(ABORT, 'disk full'); END"))
            .exec();
        QPointer<Editor> e = open(0);
        type(e, F::Name, QStringLiteral("نوشابه"));
        // A stock above 0 is needed for the save to reach in_out at all, and the buying price
        // below keeps the question about it away.
        type(e, F::OpeningMain, QStringLiteral("5"));
        type(e, F::BuyPrice, QStringLiteral("100"));
        e->save();
        ScreenHost::settle();
        QVERIFY(e);
        MyPopupDialog *d = dialog();
        QVERIFY(d);
        // The database's own message reaches the user, and the editor is still open with the
        // input.
        QVERIFY(dialogText().contains(QStringLiteral("disk full")));
        QCOMPARE(testdb::count(Product::TABLE), qint64(0));
        QCOMPARE(testdb::count(QStringLiteral("inventory")), qint64(0));
    }

    // Saves an untouched editor and compares the raw columns. It then checks which fields an edit
    // offers with and without a sub unit, and last that the edit right at 0 denies the editor.
    void editKeepsWhatTheUserDidNotChange()
    {
        TestAccount account(QStringLiteral("e_edit"));
        // The texts are chosen so that a rewrite would show: a parsed and stored 500 would come
        // back as 500.0, and 1250.375 has more decimals than a rounded field would keep.
        putProduct(5001, QStringLiteral("قلم"),
                   {{Product::BUY_PRICE, QStringLiteral("500")},
                    {Product::SELL_PRICE, QStringLiteral("1250.375")},
                    {Product::ZARIB, QStringLiteral("0.125")},
                    {Product::UNIT, QStringLiteral("بسته")},
                    {Product::UNIT_SUB, QStringLiteral("عدد")},
                    {Product::TAGS, QStringLiteral("3#7#")}});
        putProduct(5002, QStringLiteral("دفتر"), {{Product::ZARIB, QStringLiteral("0")}});
        Login::setLogAsMarketer(true);
        // The two rights pull apart here: the user may edit the product but may not see its buying
        // price.
        Access::setValue(QStringLiteral("edit_product"), 2);
        Access::setValue(QStringLiteral("view_buy_price"), 0);
        QPointer<Editor> e = open(5001);
        QVERIFY(e->editMode());
        QVERIFY(!e->denied());
        // Both belong to a new product only: the box that switches the sub unit on, and the
        // opening stock.
        QVERIFY(!e->subUnitBox());
        QVERIFY(!e->field(F::OpeningMain));
        // The hidden price appears as an empty field. The save must not take that for a cleared
        // price, and the column still reads 500 afterwards.
        QCOMPARE(e->field(F::BuyPrice)->text(), QString());
        QVERIFY(!!e->field(F::UnitSub)->isVisibleTo(e));
        e->save();
        ScreenHost::settle();
        QVERIFY(!e);
        const QVariantMap p = testdb::row(Product::TABLE, QStringLiteral("product_id = 5001"));
        QCOMPARE(p.value(QStringLiteral("buy_price")).toString(), QStringLiteral("500"));
        QCOMPARE(p.value(QStringLiteral("sell_price")).toString(), QStringLiteral("1250.375"));
        QCOMPARE(p.value(QStringLiteral("zarib")).toString(), QStringLiteral("0.125"));
        QCOMPARE(p.value(QStringLiteral("tags")).toString(), QStringLiteral("3#7#"));

        // A ratio of 0 means there is no sub unit, so its fields stay hidden. Product 5001 with
        // 0.125 shows them.
        QPointer<Editor> plain = open(5002);
        QVERIFY(!plain->subUnitBox());
        QVERIFY(!plain->field(F::UnitSub)->isVisibleTo(plain));
        QVERIFY(!plain->field(F::SellPriceSub)->isVisibleTo(plain));
        closeScreenOfEditor(plain);

        // Lowered before the next editor is opened, which then reports that it is denied.
        Access::setValue(QStringLiteral("edit_product"), 0);
        QPointer<Editor> denied = open(5001);
        QVERIFY(denied->denied());
    }

    // A copy takes over the values of the product but is a new record: it has id 0, an empty
    // opening stock and, once saved, an id of its own.
    void copyStartsFromTheProduct()
    {
        TestAccount account(QStringLiteral("e_copy"));
        putProduct(5001, QStringLiteral("قلم"),
                   {{Product::SELL_PRICE, QStringLiteral("900")},
                    {Product::ONLINE_KEY_VALUE, QStringLiteral("[{\"رنگ\":\"آبی\"}]")}});
        // The picture is found by the product's id in its file name. Three bytes are enough,
        // because only the name and the file's presence are checked.
        QFile pic(G::imgDir() + QStringLiteral("product_5001.jpg"));
        QVERIFY(pic.open(QIODevice::WriteOnly));
        pic.write("jpg");
        pic.close();
        QPointer<Editor> e = open(5001, true);
        QVERIFY(!e->editMode());
        QCOMPARE(e->productId(), qint64(0));
        QCOMPARE(e->field(F::Name)->text(), QStringLiteral("قلم"));
        QVERIFY(e->field(F::OpeningMain));
        QCOMPARE(e->field(F::OpeningMain)->text(), QString());
        QVERIFY(e->picture()->imageName().endsWith(QStringLiteral("product_5001.jpg")));
        qint64 saved = -1;
        e->onSaved = [&](qint64 id) { saved = id; };
        e->save();
        ScreenHost::settle();
        press("popupYes"); // the same name
        QVERIFY(saved > 0 && saved != 5001);
        const QVariantMap p = testdb::row(Product::TABLE, QStringLiteral("product_id = %1").arg(saved));
        // The copy writes its price anew, so 900 becomes 900.0, unlike an unchanged edit, which
        // leaves the stored text alone.
        QCOMPARE(p.value(QStringLiteral("sell_price")).toString(), QStringLiteral("900.0"));
        QCOMPARE(p.value(QStringLiteral("online_key_value")).toString(), QStringLiteral("[{\"رنگ\":\"آبی\"}]"));
        // The editor shows the picture of the source, but saving the copy does not create a
        // picture file under the new id.
        QVERIFY(!QFile::exists(G::imgDir() + QStringLiteral("product_%1.jpg").arg(saved)));
    }

    // Goes through discount, features and the show switch on a readable product, then opens one
    // whose feature list cannot be parsed.
    void onlineSection()
    {
        TestAccount account(QStringLiteral("e_online"));
        // Two features, one with a number and one with text as its value. Both have to become
        // chips.
        putProduct(5001, QStringLiteral("قلم"),
                   {{Product::SELL_PRICE, QStringLiteral("1000")},
                    {Product::ONLINE_KEY_VALUE, QStringLiteral("[{\"w\":800},{\"c\":\"آبی\"}]")}});
        putProduct(5002, QStringLiteral("دفتر"), {{Product::ONLINE_KEY_VALUE, QStringLiteral("oops")}});
        QPointer<Editor> e = open(5001);
        OnlineShopSection *s = e->online();
        QVERIFY(!s->priceLine()->isVisibleTo(s));
        // 10 percent off 1000 leaves 900. The line with the reduced price is hidden until there is
        // a discount.
        QTest::keyClicks(s->discountField()->editor(), QStringLiteral("10"));
        QVERIFY(s->priceLine()->isVisibleTo(s));
        QVERIFY(s->priceLine()->text().contains(QStringLiteral("900")));
        QCOMPARE(s->chips()->findChildren<MyTag *>().size(), 2);
        s->nameField()->setText(QStringLiteral("x"));
        s->valueField()->setText(QStringLiteral("a;b"));
        s->addFeature();
        QCOMPARE(dialogText(), QStringLiteral("متن نمی‌تواند شامل کاراکتر ; باشد."));
        closeDialogs();
        // A refused feature stays in the field, so the user can correct it instead of typing it
        // again.
        QCOMPARE(s->valueField()->text(), QStringLiteral("a;b"));
        // Every feature removed: [] is stored.
        while (!s->state().features.isEmpty()) {
            // The chips are looked up afresh on each turn, since removing one changes them. The
            // check below ends the test if features remain without a chip, where first() on an
            // empty list would be invalid.
            const QList<MyTag *> chips = s->chips()->findChildren<MyTag *>();
            QVERIFY(!chips.isEmpty());
            chips.first()->closeButton()->click();
            ScreenHost::settle();
        }
        QTest::mouseClick(s->showBox(), Qt::LeftButton);
        // mouseClick aims at the middle of the widget, so the size is printed in case the click
        // missed the box.
        QVERIFY2(s->showBox()->value(),
                 qPrintable(QStringLiteral("%1x%2").arg(s->showBox()->width()).arg(s->showBox()->height())));
        e->save();
        ScreenHost::settle();
        const QVariantMap p = testdb::row(Product::TABLE, QStringLiteral("product_id = 5001"));
        QCOMPARE(p.value(QStringLiteral("online_key_value")).toString(), QStringLiteral("[]"));
        QCOMPARE(p.value(QStringLiteral("online_off")).toString(), QStringLiteral("10.0"));
        QCOMPARE(p.value(QStringLiteral("is_online")).toString(), QStringLiteral("1"));

        // An unreadable list: the notice, and the column left as stored.
        QPointer<Editor> broken = open(5002);
        QVERIFY(broken->online()->notice());
        broken->save();
        ScreenHost::settle();
        QCOMPARE(testdb::row(Product::TABLE, QStringLiteral("product_id = 5002"))
                     .value(QStringLiteral("online_key_value"))
                     .toString(),
                 QStringLiteral("oops"));
    }

    // Calls the generator directly and checks what it puts into the field: 13 characters, the
    // first of them not a zero.
    void barcodeButtonDrawsAFreeBarcode()
    {
        TestAccount account(QStringLiteral("e_barcode"));
        QPointer<Editor> e = open(0);
        e->generateBarcode();
        const QString b = e->field(F::Barcode)->text();
        QCOMPARE(b.size(), 13);
        QVERIFY(b.at(0) != u'0');
    }

    // Follows the user's way from the tab through the chooser to the editor and back. The tab must
    // then list the new product and its stock without being told to reload.
    void tabEntriesOpenTheEditor()
    {
        TestAccount account(QStringLiteral("e_tab"));
        ProductScreens::install();
        putProduct(5001, QStringLiteral("قلم"));
        auto *tab = new ActivityListProduct;
        host.navigator()->push(tab);
        ScreenHost::settle();
        QCOMPARE(tab->itemCount(), 1);
        tab->findChild<QPushButton *>(QStringLiteral("newProduct"))->click();
        ScreenHost::settle();
        MyPopupDialog *chooser = dialog();
        QVERIFY(chooser);
        // In this chooser the "no" button is not a refusal but the choice of the normal product,
        // which its text confirms.
        auto *normal = chooser->findChild<QPushButton *>(QStringLiteral("popupNo"));
        QVERIFY(normal);
        QCOMPARE(normal->text(), QStringLiteral("کالای ساده"));
        QTest::mouseClick(normal, Qt::LeftButton);
        ScreenHost::settle();
        auto *editor = qobject_cast<Editor *>(host.navigator()->top());
        QVERIFY(editor);
        editor->field(F::Name)->setText(QStringLiteral("دفتر"));
        editor->field(F::OpeningMain)->setText(QStringLiteral("4"));
        // Given because an opening stock without a buying price would raise a question and keep
        // the editor open.
        editor->field(F::BuyPrice)->setText(QStringLiteral("50"));
        shot(editor, QStringLiteral("product_editor_tab_light"));
        editor->save();
        ScreenHost::settle();
        // The saved editor has closed and the tab is on top again, with its count gone from 1 to
        // 2.
        QCOMPARE(host.navigator()->top(), tab);
        QCOMPARE(tab->itemCount(), 2);
        // Looks through the stock lines of all the cards, so the result does not depend on where
        // the new product is sorted. The first product has no stock, so a 4 comes from the new
        // one.
        bool shown = false;
        for (int i = 0; i < tab->itemCount(); ++i)
            for (const ProductItemLine &line : tab->itemLines(i))
                shown = shown || (line.key == QLatin1String("itemStock") && line.text.contains(QStringLiteral("4")));
        QVERIFY(shown);
        shot(tab, QStringLiteral("products_tab_light"));
    }

    // Makes pictures for the eye and checks nothing, so it is skipped when no folder is set.
    void rendersInBothThemes()
    {
        if (qEnvironmentVariable("KESTROVA_SHOTS").isEmpty())
            QSKIP("set KESTROVA_SHOTS to a folder to render the screens");
        TestAccount account(QStringLiteral("e_shots"));
        // Filled so that the optional parts have something to draw: a sub unit with a ratio, a
        // discount and two features.
        putProduct(5001, QStringLiteral("قلم"),
                   {{Product::SELL_PRICE, QStringLiteral("1000")},
                    {Product::ZARIB, QStringLiteral("12")},
                    {Product::UNIT, QStringLiteral("کارتن")},
                    {Product::UNIT_SUB, QStringLiteral("عدد")},
                    {Product::ONLINE_OFF, QStringLiteral("10")},
                    {Product::ONLINE_KEY_VALUE, QStringLiteral("[{\"جنس\":\"پلاستیک\"},{\"وزن\":800}]")}});
        for (int theme : {0, 1}) {
            // Set before the pages are created, and both pages are closed again before the next
            // theme.
            G::selected_theme_id = theme;
            // The main window paints the theme's background behind every page.
            host.paintThemeBackground();
            const QString suffix = theme ? QStringLiteral("_dark") : QStringLiteral("_light");
            QPointer<Editor> e = open(5001);
            e->findChild<QScrollArea *>()->verticalScrollBar()->setValue(0);
            shot(e, QStringLiteral("product_editor_edit") + suffix);
            // A scroll bar limits the value to its maximum, so this large number simply means the
            // bottom, where the online section is.
            e->findChild<QScrollArea *>()->verticalScrollBar()->setValue(100000);
            shot(e, QStringLiteral("product_editor_online") + suffix);
            closeScreenOfEditor(e);
            auto *tab = new ActivityListProduct;
            host.navigator()->push(tab);
            shot(tab, QStringLiteral("products_tab") + suffix);
            host.navigator()->close(tab);
            ScreenHost::settle();
        }
    }

private:
    // Closes the editor without saving, so the stored product stays as it was. It lies outside the
    // private slots, as otherwise it would be among the slots that QtTest considers running.
    void closeScreenOfEditor(Editor *e)
    {
        host.navigator()->close(e);
        ScreenHost::settle();
    }
};

QTEST_MAIN(tst_ProductEditor)
#include "tst_product_editor.moc"
