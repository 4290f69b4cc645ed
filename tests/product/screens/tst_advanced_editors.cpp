// The advanced product editor and the variant editor driven through their widgets on a small
// catalogue (an advanced product with the attributes 1 and 3 and two variants, a normal product
// sharing a code), and their entries on the products tab.
#include "../CatalogFixture.h"
#include "screens/ScreenHost.h"

#include "bulk/screens/ActivityBulkEdit.h"
#include "bulk/screens/BulkScreens.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QCoreApplication>
#include <QImage>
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
#include "product/SKU.h"
#include "product/screens/ActivityAddOrEditProduct_advanced.h"
#include "product/screens/ActivityAddOrEditSKU.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ActivitySelectAttributes.h"
#include "product/screens/ProductGroupField.h"
#include "product/screens/ProductScreens.h"
#include "records/Store.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/PageNavigator.h"

#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace testdb;
using catalogtest::put;
using Advanced = ActivityAddOrEditProduct_advanced;
using Sku = ActivityAddOrEditSKU;
using F = SkuForm;

// Runs the two editors as a user would: text goes into fields, save() is called, dialogs are
// answered by pressing their buttons, and the result is read back from the database rows. Each
// test first creates a TestAccount under a new user name and then fills it with catalogue(),
// because the rows need a database to go into. The window, its navigator and the global theme,
// login and hook state are shared between tests, so init() and cleanup() bracket each one. Saving
// and closing are followed by a settle step before anything is checked, since a QPointer to an
// editor turns null only once the editor has been deleted.
class tst_AdvancedEditors : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Declared after env, so it is constructed after it and destroyed before it.
    ScreenHost host;
    int serial = 0;
    // Counts up before use, so the names run ae_1, ae_2 and so on. The rows of a data-driven test
    // each get their own name too, and so start without the rows of an earlier run.
    QString nextUser() { return QStringLiteral("ae_%1").arg(++serial); }

    static QString dialogText() { return ScreenHost::dialogText(); }
    // Gives an empty string when no dialog is up or it has no title label, so a missing dialog
    // shows as a failed comparison and not as a crash.
    static QString dialogTitle()
    {
        MyPopupDialog *d = MyPopup::topmost();
        auto *t = d ? d->findChild<QLabel *>(QStringLiteral("popupTitle")) : nullptr;
        return t ? t->text() : QString();
    }
    // The title disc of the topmost dialog, as an image.
    static QImage titleDisc()
    {
        MyPopupDialog *d = MyPopup::topmost();
        auto *disc = d ? d->findChild<QLabel *>(QStringLiteral("popupTitleIcon")) : nullptr;
        // One fixed format, because QImage counts images of different formats as unequal even if
        // they look the same. Without a dialog or a disc the result is a null image.
        return disc ? disc->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
    }
    // Clicks a button of the topmost dialog by object name and settles, so a caller can read the
    // next dialog, or test that the editor is gone, right after it. A failed QVERIFY returns from
    // this helper only; the calling test carries on with its next line.
    static void press(const char *name)
    {
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        auto *b = d->findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY(b);
        b->click();
        ScreenHost::settle();
    }
    // The rows come in the order of the child tree, which the tests use as the order of the list
    // when they pick a row by index. Empty when no dialog is open.
    static QList<QWidget *> dialogRows()
    {
        MyPopupDialog *d = MyPopup::topmost();
        return d ? d->findChildren<QWidget *>(QStringLiteral("sheetRow")) : QList<QWidget *>{};
    }
    static QString rowTitle(QWidget *row)
    {
        auto *t = row->findChild<MyText *>(QStringLiteral("sheetRowTitle"));
        return t ? t->sourceText() : QString();
    }

    // Attribute 1 and its values 11 to 14 are not put here, yet the variants refer to them and the
    // tests read their names, so the account's database must already hold them. Only attribute 3
    // and its values are added. Many tests count rows or quote these values, so a change here
    // reaches far.
    static void catalogue()
    {
        put("sku_attribute", {{"sku_attribute_id", 3}, {"name", "سایز"}, {"type", "0"}});
        put("sku_value", {{"sku_value_id", 31}, {"sku_attribute_id", 3}, {"name", "40"}});
        put("sku_value", {{"sku_value_id", 32}, {"sku_attribute_id", 3}, {"name", "41"}});
        // A removed value: valueList() expects only 40 and 41 in the list of this attribute, so
        // this one must stay out.
        put("sku_value", {{"sku_value_id", 33}, {"sku_attribute_id", 3}, {"name", "42"}, {"remove", 1}});
        // The attribute ids stand in order, each with a # before it: #1#3 means attribute 1, then
        // 3. The tax is stored as 9 without decimals on purpose for the edit test, which sees it
        // come back as 9.0.
        put("product", {{"product_id", 7001},
                        {"name", "بلوز"},
                        {"is_advanced_product", "1"},
                        {"variables", "#1#3"},
                        {"product_code", "BL"},
                        {"unit", "دست"},
                        {"tax", "9"},
                        {"tags", ""}});
        // Each pair joins an attribute id (a) with a value id (b), so this variant has value 14
        // for attribute 1 and value 31, named 40, for attribute 3. The prices are whole-number
        // texts, which lets a test tell an untouched column (500) from one the editor has
        // rewritten (500.0).
        put("sku", {{"sku_id", 8001},
                    {"product_id", 7001},
                    {"name", "بلوز آبی 40"},
                    {"sku_code", "B40"},
                    {"bar_code", "111"},
                    {"attributes", "[{\"a\":1,\"b\":14},{\"a\":3,\"b\":31}]"},
                    {"buy_price", "500"},
                    {"sell_price", "1000"},
                    {"online_off", "10"},
                    {"online_key_value", "[{\"جنس\":\"نخ\"}]"}});
        put("sku", {{"sku_id", 8002},
                    {"product_id", 7001},
                    {"name", "بلوز سفید 41"},
                    {"sku_code", "B41"},
                    {"bar_code", "222"},
                    {"attributes", "[{\"a\":1,\"b\":11},{\"a\":3,\"b\":32}]"}});
        // Its code P1 lets codeWarningIsAskedOnce() show that a variant's code is also checked
        // against normal products.
        put("product", {{"product_id", 7002}, {"name", "قلم"}, {"is_advanced_product", "0"}, {"product_code", "P1"}});
    }

    template <class T>
    QPointer<T> top()
    {
        // The cast gives null when another kind of screen is on top, so a check of the returned
        // pointer also proves which screen was opened.
        return qobject_cast<T *>(host.navigator()->top());
    }
    // Id 0 opens the editor for a new product, another id opens that product for editing. The
    // returned QPointer does not keep the editor alive: it becomes null when the editor is
    // deleted, and the tests use that as the sign that a save went through.
    QPointer<Advanced> openAdvanced(qint64 id)
    {
        auto *e = new Advanced(id);
        Common::openActivity(e);
        ScreenHost::settle();
        return e;
    }
    // A new variant needs the product id and a sku of 0. An existing variant is opened with
    // product 0, and the editor finds the product from the variant's row.
    QPointer<Sku> openSku(qint64 product, qint64 sku, bool copy = false)
    {
        auto *e = new Sku(product, sku, copy);
        Common::openActivity(e);
        ScreenHost::settle();
        return e;
    }

private slots:
    void init()
    {
        QVERIFY(host.open(800, 900));
        // A blank page at the bottom of the stack, so that there is still a screen to return to
        // when an editor closes.
        host.navigator()->push(new QWidget);
    }
    // Qt Test runs this after a failed test as well, so dialogs, hooks, theme and login flag do
    // not leak into the next one. Dialogs are closed while the host window is still open.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        ScreenHooks::reset();
        host.close();
        G::selected_theme_id = 0;
        Login::setLogAsMarketer(false);
    }

    void newProductAndItsFollowUp()
    {
        TestAccount account(nextUser());
        catalogue();
        ProductScreens::install();
        // Kept to prove later that saving returns to the very page the editor was opened from.
        QWidget *opener = host.navigator()->top();
        // Starts at -1, a value no saved product has, so the later check for an id above 0 also
        // proves that the result callback ran.
        qint64 answer = -1;
        ScreenHooks::open(
            QStringLiteral("ActivityAddOrEditProduct_advanced"),
            ScreenHooks::withResult({{Product::ID, 0}}, [&](const QVariant &v) { answer = v.toLongLong(); }));
        ScreenHost::settle();
        QPointer<Advanced> e = top<Advanced>();
        QVERIFY(e && !e->editMode());
        QVERIFY(e->helpBox() && e->helpBox()->rowCount() == 4);
        QCOMPARE(e->attributeField()->text(), QString());
        // With an empty name the save stops at a message and the editor stays open, which is why
        // the same e can be filled in and saved below.
        e->save();
        ScreenHost::settle();
        QCOMPARE(dialogText(), QStringLiteral("نام کالا وارد نشده است."));
        ScreenHost::closeDialogs();
        e->nameField()->setText(QStringLiteral("کیف"));
        e->unitField()->setText(QStringLiteral("عدد"));
        // Typed through the inner editor and not set with setText(), so the text passes through
        // the key handling of the field. The row then holds 9, as typed.
        QTest::keyClicks(e->taxField()->editor(), QStringLiteral("9"));
        e->save();
        ScreenHost::settle();
        QVERIFY(!e);
        QCOMPARE(host.navigator()->top(), opener);
        QVERIFY(answer > 0);
        const QVariantMap p = row("product", QStringLiteral("product_id = %1").arg(answer));
        QCOMPARE(p.value("name").toString(), QStringLiteral("کیف"));
        QCOMPARE(p.value("is_advanced_product").toString(), QStringLiteral("1"));
        QCOMPARE(p.value("variables").toString(), QString());
        QCOMPARE(p.value("tax").toString(), QStringLiteral("9"));
        QCOMPARE(p.value("tags").toString(), QString());
        QCOMPARE(p.value("main_group").toString(), QStringLiteral("0"));
        QCOMPARE(p.value("send_to_server").toLongLong(), 0);
        // The follow-up dialog appears after the editor has closed and the opener is on top again,
        // so it does not depend on the editor object.
        QCOMPARE(dialogTitle(), QStringLiteral("کالای پیشرفته ثبت شد"));
        QVERIFY(dialogText().startsWith(QStringLiteral("کالای «کیف» با موفقیت ثبت شد.")));
        host.shot(QStringLiteral("advanced_followup_light"));
        press("popupNo"); // "بعداً"
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(host.navigator()->top(), opener);
        // Turning down the follow-up leaves a product without variants; saving an advanced product
        // does not create one by itself.
        QCOMPARE(count("sku", QStringLiteral("product_id = %1").arg(answer)), 0);
    }

    void attributesFromThePicker()
    {
        TestAccount account(nextUser());
        catalogue();
        QPointer<Advanced> e = openAdvanced(0);
        e->nameField()->setText(QStringLiteral("کفش"));
        e->openAttributePicker();
        ScreenHost::settle();
        QPointer<ActivitySelectAttributes> picker = top<ActivitySelectAttributes>();
        QVERIFY(picker);
        // The order of the ticks matters: 3 before 1 gives the list {3, 1}, then the field text
        // with size before colour, and at last #3#1 in the row.
        picker->toggle(3);
        picker->toggle(1);
        // Left without applying: the ticks stay in the editor's list, the field keeps its text.
        host.navigator()->close(picker);
        ScreenHost::settle();
        QCOMPARE(host.navigator()->top(), e.data());
        QCOMPARE(e->attributes(), (QList<qint64>{3, 1}));
        QCOMPARE(e->attributeField()->text(), QString());
        // The second picker starts from the ticks left in the editor's list, so apply() is enough
        // without toggling again. Toggling here would take the ticks away.
        e->openAttributePicker();
        ScreenHost::settle();
        picker = top<ActivitySelectAttributes>();
        picker->apply();
        ScreenHost::settle();
        QCOMPARE(e->attributeField()->text(), QStringLiteral("سایز - رنگ"));
        qint64 saved = 0;
        // The editor is opened directly here and not through a hook, so its callback is the way to
        // learn the new id. It has to be set before save().
        e->onSaved = [&](qint64 id) { saved = id; };
        e->save();
        ScreenHost::settle();
        QVERIFY(saved > 0);
        QCOMPARE(row("product", QStringLiteral("product_id = %1").arg(saved)).value("variables").toString(),
                 QStringLiteral("#3#1"));
    }

    void editKeepsTaxAndStoresTags()
    {
        TestAccount account(nextUser());
        catalogue();
        // Type 3 categories serve as tags here; their ids go into the group field below.
        put("product_category", {{"product_category_id", 5}, {"name", "تابستانی"}, {"type", 3}});
        put("product_category", {{"product_category_id", 6}, {"name", "حراج"}, {"type", 3}});
        QPointer<Advanced> e = openAdvanced(7001);
        QVERIFY(e->editMode());
        QVERIFY(!e->helpBox());
        QCOMPARE(e->nameField()->text(), QStringLiteral("بلوز"));
        // Loading turns the stored 9 into 9.0, and saving writes the field back as it stands, so
        // the column changes to 9.0 although nobody touched the tax.
        QCOMPARE(e->taxField()->text(), QStringLiteral("9.0"));
        QCOMPARE(e->attributeField()->text(), QStringLiteral("رنگ - سایز"));
        // The third argument holds the tag ids. They are stored with a # after each one, 5#6#,
        // unlike the attribute ids, which have it in front.
        e->groupField()->setGroups(0, 0, {5, 6});
        e->save();
        ScreenHost::settle();
        QVERIFY(!e);
        QVERIFY(!MyPopup::topmost()); // no follow-up after an edit
        const QVariantMap p = row("product", QStringLiteral("product_id = 7001"));
        QCOMPARE(p.value("tax").toString(), QStringLiteral("9.0"));
        QCOMPARE(p.value("tags").toString(), QStringLiteral("5#6#"));
        QCOMPARE(p.value("variables").toString(), QStringLiteral("#1#3"));
        QCOMPARE(p.value("is_advanced_product").toString(), QStringLiteral("1"));
        QCOMPARE(p.value("product_code").toString(), QStringLiteral("BL"));
        // The variants keep their values.
        QCOMPARE(row("sku", QStringLiteral("sku_id = 8001")).value("attributes").toString(),
                 QStringLiteral("[{\"a\":1,\"b\":14},{\"a\":3,\"b\":31}]"));
    }

    void duplicateNameAndRights()
    {
        TestAccount account(nextUser());
        catalogue();
        QPointer<Advanced> e = openAdvanced(0);
        e->nameField()->setText(QStringLiteral("بلوز"));
        e->save();
        ScreenHost::settle();
        QCOMPARE(dialogText(), QStringLiteral("قبلاً کالایی با این اسم ثبت شده است. آیا مایل هستید ذخیره شود؟"));
        press("popupNo"); // "لغو"
        QVERIFY(e);
        QCOMPARE(count("product"), 2);
        // Cancelling does not count as consent: the same save asks again, and only the yes below
        // writes a second product with this name.
        e->save();
        ScreenHost::settle();
        press("popupYes"); // "ذخیره کن": saved at once
        QVERIFY(!e);
        QCOMPARE(count("product", QStringLiteral("name = 'بلوز'")), 2);
        // The follow-up of the newly saved product is still on the screen and would otherwise be
        // the topmost dialog during the checks on rights.
        ScreenHost::closeDialogs();

        // The access values are tested in a marketer login. Adding and editing are separate
        // rights: with add_product at 2 and edit_product at 0 a new product opens while an
        // existing one is denied.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("add_product"), 2);
        Access::setValue(QStringLiteral("edit_product"), 0);
        QPointer<Advanced> add = openAdvanced(0);
        QVERIFY(!add->denied());
        QVERIFY(add->nameField());
        host.navigator()->close(add);
        ScreenHost::settle();
        QPointer<Advanced> edit = openAdvanced(7001);
        QVERIFY(edit->denied());
        // A denied editor has no form at all, so its field getters return null. Check denied()
        // before using a field.
        QVERIFY(!edit->nameField());
    }

    void defineVariantsOpensTheBulkEditorOfVariants()
    {
        TestAccount account(nextUser());
        catalogue();
        // Both sets of screens are installed, since the follow-up leads from the product editor to
        // the bulk editor.
        ProductScreens::install();
        BulkScreens::install();
        QPointer<Advanced> e = openAdvanced(0);
        e->nameField()->setText(QStringLiteral("کلاه"));
        qint64 saved = 0;
        e->onSaved = [&](qint64 id) { saved = id; };
        e->save();
        ScreenHost::settle();
        press("popupYes"); // "تعریف تنوع‌ها"
        QPointer<ActivityBulkEdit> v = top<ActivityBulkEdit>();
        QVERIFY(v);
        // The bulk editor must arrive in variant mode, bound to the product just saved, and with
        // the request to open the variant creator at once.
        QVERIFY(v->state().variantMode);
        QCOMPARE(v->state().productId, saved);
        QVERIFY(v->state().openSkuCreatorOnStart);
        ScreenHost::closeDialogs();
    }

    void newVariantWithOpeningStock()
    {
        TestAccount account(nextUser());
        catalogue();
        // The opening stock is expected in the default store, so its id is read from the account
        // and not written as a fixed number.
        const QString store = QString::number(Store::defStore());
        QPointer<Sku> e = openSku(7001, 0);
        QVERIFY(!e->editMode());
        // The unit in brackets comes from the product, not from the variant, which has no unit of
        // its own in the catalogue.
        QCOMPARE(e->field(F::FirstInventory)->labelText(), QStringLiteral("موجودی اولیه (دست)"));
        QCOMPARE(e->field(F::BuyPrice)->labelText(), QStringLiteral("قیمت خرید (دست)"));
        QCOMPARE(e->attributeFields().size(), 2);
        QCOMPARE(e->attributeFields()[0]->labelText(), QStringLiteral("رنگ"));
        QCOMPARE(e->attributeFields()[1]->labelText(), QStringLiteral("سایز"));
        e->field(F::Name)->setText(QStringLiteral("بلوز مشکی 41"));
        // The first argument is the position of the attribute field, not the attribute id; the
        // second is a value id. Position 0 is attribute 1 here, and the untouched attribute 3 is
        // still written, with 0 as its value.
        e->chooseValue(0, 12);
        QCOMPARE(e->attributeFields()[0]->text(), QStringLiteral("مشکی"));
        QCOMPARE(e->get_attributes_as_string(), QStringLiteral("[{\"a\":1,\"b\":12},{\"a\":3,\"b\":0}]"));
        QTest::keyClicks(e->field(F::FirstInventory)->editor(), QStringLiteral("4"));
        e->save();
        ScreenHost::settle();
        // A quantity of 4 without a buy price raises a question. noOpeningStock() leaves the price
        // empty as well but gets no question, so it is the quantity that triggers it.
        QCOMPARE(dialogText(), NormalProductForm::checkText(NormalProductForm::Check::ZeroBuyPrice));
        qint64 saved = 0;
        // Set while the question is still open: the row is written only after the press of yes, so
        // the callback is in place in time.
        e->onSaved = [&](qint64 id) { saved = id; };
        press("popupYes");
        QVERIFY(!e);
        QVERIFY(saved > 0);
        const QVariantMap s = row("sku", QStringLiteral("sku_id = %1").arg(saved));
        QCOMPARE(s.value("product_id").toLongLong(), 7001);
        QCOMPARE(s.value("attributes").toString(), QStringLiteral("[{\"a\":1,\"b\":12},{\"a\":3,\"b\":0}]"));
        QCOMPARE(s.value("buy_price").toString(), QStringLiteral("0.0"));
        QCOMPARE(s.value("is_online").toString(), QStringLiteral("0"));
        QCOMPARE(s.value("online_key_value").toString(), QStringLiteral("[]"));
        // The opening stock is a movement of its own: input 4.0 with price and fee 0.0, because
        // the buy price was left empty.
        const QVariantMap m = row("in_out", QStringLiteral("sku_id = %1").arg(saved));
        QCOMPARE(m.value("input").toString(), QStringLiteral("4.0"));
        QCOMPARE(m.value("price").toString(), QStringLiteral("0.0"));
        QCOMPARE(m.value("fee").toString(), QStringLiteral("0.0"));
        QCOMPARE(m.value("product_id").toLongLong(), 7001);
        QCOMPARE(m.value("store_id").toString(), store);
        QCOMPARE(m.value("info").toString(), QStringLiteral("موجودی اولیه"));
        // Besides the movement, the cached stock must hold exactly one row for this variant and
        // store, with the same 4.
        const QStringList cached = column(
            QStringLiteral("SELECT input FROM inventory WHERE sku_id = %1 AND store_id = %2").arg(saved).arg(store));
        QCOMPARE(cached.size(), 1);
        QCOMPARE(cached[0].toDouble(), 4.0);
        // The other variants' cache rows were made with the product's recomputation.
        QCOMPARE(count("inventory", QStringLiteral("sku_id = 8001")), count("store", QStringLiteral("remove = 0")));
    }

    void noOpeningStock_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::newRow("0") << QStringLiteral("0");
        QTest::newRow("empty") << QString();
        QTest::newRow("x") << QStringLiteral("x");
    }
    // Runs once for each of the three texts. Zero, nothing and an unreadable text all mean no
    // opening stock: the variant is saved without a question and without a movement, but still
    // gets a cache row for each store that is not removed.
    void noOpeningStock()
    {
        QFETCH(QString, quantity);
        TestAccount account(nextUser());
        catalogue();
        QPointer<Sku> e = openSku(7001, 0);
        e->field(F::Name)->setText(QStringLiteral("بلوز سبز"));
        e->field(F::FirstInventory)->setText(quantity);
        qint64 saved = 0;
        e->onSaved = [&](qint64 id) { saved = id; };
        e->save();
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
        QVERIFY(saved > 0);
        QCOMPARE(count("in_out"), 0);
        QCOMPARE(count("inventory", QStringLiteral("sku_id = %1").arg(saved)),
                 count("store", QStringLiteral("remove = 0")));
    }

    void codeWarningIsAskedOnce()
    {
        TestAccount account(nextUser());
        catalogue();
        QPointer<Sku> e = openSku(7001, 0);
        e->field(F::Name)->setText(QStringLiteral("بلوز زرد"));
        // P1 belongs to the normal product and 111 to variant 8001, so both checks must fire, the
        // code first and the barcode after it.
        e->field(F::Code)->setText(QStringLiteral("P1"));
        e->field(F::Barcode)->setText(QStringLiteral("111"));
        e->save();
        ScreenHost::settle();
        QCOMPARE(dialogText(), QStringLiteral("کد کالا قبلاً استفاده شده است. آیا مایل هستید ذخیره شود؟"));
        press("popupYes");
        QCOMPARE(dialogText(), QStringLiteral("قبلاً کالایی با این بارکد ثبت شده است. آیا مایل هستید ذخیره شود؟"));
        press("popupNo");
        QVERIFY(e);
        // Yes switches the code check off for as long as this editor is open, while the no to the
        // barcode leaves that check on.
        QVERIFY(!e->switches().code && e->switches().barcode);
        // Another used code: the code check does not run again.
        e->field(F::Code)->setText(QStringLiteral("B41"));
        e->save();
        ScreenHost::settle();
        QCOMPARE(dialogText(), QStringLiteral("قبلاً کالایی با این بارکد ثبت شده است. آیا مایل هستید ذخیره شود؟"));
        press("popupYes");
        QVERIFY(!e);
        // The catalogue's variant 8002 and the new one now share the code, which proves that it
        // was stored in spite of the skipped check.
        QCOMPARE(count("sku", QStringLiteral("sku_code = 'B41'")), 2);
    }

    void valueList()
    {
        TestAccount account(nextUser());
        catalogue();
        QPointer<Sku> e = openSku(7001, 0);
        // The list's lines in its title disc, as the kit draws them, not an empty disc.
        MyPopup::listAlert(
            QList<BottomSheetStruct>{{.title = QStringLiteral("x")}},
            {.title = QStringLiteral("مقادیر"), .title_icon = MyPopup::TitleIcon(MyIcons::Kind::ListLines)});
        const QImage lines = titleDisc();
        MyPopup::closeTopmost();
        MyPopup::listAlert(QList<BottomSheetStruct>{{.title = QStringLiteral("x")}},
                           {.title = QStringLiteral("مقادیر"), .title_icon = MyPopup::TitleIcon(std::nullopt)});
        // A second reference without an icon. Without it, a disc that is drawn blank in both
        // places would pass the comparison with the editor's dialog.
        const QImage empty = titleDisc();
        MyPopup::closeTopmost();
        ScreenHost::settle();
        QVERIFY(!lines.isNull() && lines != empty);
        // The argument is the position of the attribute field, as in chooseValue().
        e->value_popup(0);
        ScreenHost::settle();
        QCOMPARE(dialogTitle(), QStringLiteral("مقادیر"));
        QCOMPARE(titleDisc(), lines);
        QList<QWidget *> rows = dialogRows();
        QCOMPARE(rows.size(), 12);
        QCOMPARE(rowTitle(rows[1]), QStringLiteral("مشکی"));
        auto *swatch = rows[2]->findChild<QLabel *>(QStringLiteral("valueColor"));
        QVERIFY(swatch);
        // The swatch carries its colour as a property, so the test compares pure red without
        // looking at pixels.
        QCOMPARE(swatch->property("color").value<QColor>().rgba(), qRgb(0xff, 0, 0));
        host.shot(QStringLiteral("sku_values_light"));
        // A click on a row both chooses the value and closes the list. Row 2 is value 13, as the
        // stored pairs at the end of this test show.
        QTest::mouseClick(rows[2], Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(e->attributeFields()[0]->text(), QStringLiteral("قرمز"));

        // Not a colour attribute: no colours, the live values only, no row that clears.
        e->value_popup(1);
        ScreenHost::settle();
        rows = dialogRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rowTitle(rows[0]), QStringLiteral("40"));
        QCOMPARE(rowTitle(rows[1]), QStringLiteral("41"));
        QVERIFY(!rows[0]->findChild<QLabel *>(QStringLiteral("valueColor")));
        QTest::mouseClick(rows[1], Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(e->get_attributes_as_string(), QStringLiteral("[{\"a\":1,\"b\":13},{\"a\":3,\"b\":32}]"));
    }

    void copyOfAVariant()
    {
        TestAccount account(nextUser());
        catalogue();
        // Only the file's name and presence matter here, so three bytes stand for a picture. It
        // has to exist before the editor opens.
        QFile pic(G::imgDir() + QStringLiteral("sku_8001.jpg"));
        QVERIFY(pic.open(QIODevice::WriteOnly));
        pic.write("jpg");
        pic.close();
        qint64 saved = 0;
        ProductScreens::install();
        // Only the variant id and the copy flag are passed. The product is taken from the copied
        // variant, as the saved row shows with 7001.
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditSKU"),
                          ScreenHooks::withResult({{SKU::ID, 8001}, {QStringLiteral("copy"), true}},
                                                  [&](const QVariant &v) { saved = v.toLongLong(); }));
        ScreenHost::settle();
        QPointer<Sku> e = top<Sku>();
        // A copy is a new variant filled with old values: not in edit mode, and therefore with a
        // field for opening stock.
        QVERIFY(e && !e->editMode());
        QVERIFY(e->field(F::FirstInventory));
        QVERIFY(e->picture()->imageName().endsWith(QStringLiteral("sku_8001.jpg")));
        QCOMPARE(e->attributeFields()[0]->text(), QStringLiteral("آبی"));
        QCOMPARE(e->attributeFields()[1]->text(), QStringLiteral("40"));
        e->save();
        ScreenHost::settle();
        // An unchanged copy clashes with its source three times, and the questions come one after
        // the other in this order. A change to the order or number of checks breaks these presses.
        press("popupYes"); // the same name
        press("popupYes"); // the same code
        press("popupYes"); // the same barcode
        QVERIFY(!e);
        QVERIFY(saved > 0 && saved != 8001);
        const QVariantMap s = row("sku", QStringLiteral("sku_id = %1").arg(saved));
        QCOMPARE(s.value("product_id").toLongLong(), 7001);
        QCOMPARE(s.value("name").toString(), QStringLiteral("بلوز آبی 40"));
        QCOMPARE(s.value("sku_code").toString(), QStringLiteral("B40"));
        QCOMPARE(s.value("bar_code").toString(), QStringLiteral("111"));
        // The numbers went through the fields and came out with a decimal, 500 as 500.0, while the
        // pairs and the key-value text are kept as they were.
        QCOMPARE(s.value("buy_price").toString(), QStringLiteral("500.0"));
        QCOMPARE(s.value("sell_price").toString(), QStringLiteral("1000.0"));
        QCOMPARE(s.value("online_off").toString(), QStringLiteral("10.0"));
        QCOMPARE(s.value("online_key_value").toString(), QStringLiteral("[{\"جنس\":\"نخ\"}]"));
        QCOMPARE(s.value("attributes").toString(), QStringLiteral("[{\"a\":1,\"b\":14},{\"a\":3,\"b\":31}]"));
        // The editor shows the picture of the source, but saving the copy makes no picture file
        // for the new id.
        QVERIFY(!QFile::exists(G::imgDir() + QStringLiteral("sku_%1.jpg").arg(saved)));
    }

    void updateWithoutBuyPriceRight()
    {
        TestAccount account(nextUser());
        catalogue();
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("edit_product"), 2);
        // Without this right the buy price field exists but is blank. The blank must not reach the
        // database.
        Access::setValue(QStringLiteral("view_buy_price"), 0);
        QPointer<Sku> e = openSku(0, 8001);
        QVERIFY(e->editMode());
        QVERIFY(!e->field(F::FirstInventory));
        QCOMPARE(e->field(F::BuyPrice)->text(), QString());
        // The thousands separator is accepted and dropped: 1,200 is stored as 1200.0.
        e->field(F::SellPrice)->setText(QStringLiteral("1,200"));
        e->save();
        ScreenHost::settle();
        // The variant's own name, code and barcode are not counted as duplicates when it is
        // edited.
        QVERIFY(!MyPopup::topmost()); // nothing duplicated
        QVERIFY(!e);
        const QVariantMap s = row("sku", QStringLiteral("sku_id = 8001"));
        // Still 500 and not 500.0, so the column was left alone and not written again with an
        // equal value.
        QCOMPARE(s.value("buy_price").toString(), QStringLiteral("500"));
        QCOMPARE(s.value("sell_price").toString(), QStringLiteral("1200.0"));
        QCOMPARE(s.value("online_off").toString(), QStringLiteral("10.0"));
        QCOMPARE(count("in_out"), 0);

        Access::setValue(QStringLiteral("edit_product"), 0);
        QVERIFY(openSku(0, 8001)->denied());
    }

    void unreadablePairsOpenWithANotice()
    {
        TestAccount account(nextUser());
        catalogue();
        // The text breaks off after the first b, so it is not valid JSON and no pair can be taken
        // from it.
        put("sku", {{"sku_id", 8009}, {"product_id", 7001}, {"name", "خراب"}, {"attributes", "[{\"a\":1,\"b\":"}});
        QPointer<Sku> e = openSku(0, 8009);
        QVERIFY(e && e->attributesNotice());
        QVERIFY(e->attributesNotice()->sourceText().contains(
            QStringLiteral("مقادیر ویژگی‌های این تنوع قابل خواندن نیست.")));
        QCOMPARE(e->attributeFields()[0]->text(), QString());
        e->chooseValue(1, 31);
        e->save();
        ScreenHost::settle();
        QVERIFY(!e);
        // Saving replaces the broken text with a full list built from the fields: the attribute
        // that was not chosen gets 0, the chosen one 31.
        QCOMPARE(row("sku", QStringLiteral("sku_id = 8009")).value("attributes").toString(),
                 QStringLiteral("[{\"a\":1,\"b\":0},{\"a\":3,\"b\":31}]"));
        QVERIFY(!openSku(0, 8001)->attributesNotice());
    }

    void failedInsertWritesNothing()
    {
        TestAccount account(nextUser());
        catalogue();
        // Makes each insert into in_out fail, so the save breaks at the opening-stock movement.
        // The variant and its cache rows must then not remain either.
        DB::db()
            .prepare(QStringLiteral("CREATE TRIGGER no_moves BEFORE INSERT ON in_out BEGIN "
                                    "SELECT RAISE(ABORT, 'disk full'); END"))
            .exec();
        const qint64 cacheRows = count("inventory");
        QPointer<Sku> e = openSku(7001, 0);
        e->field(F::Name)->setText(QStringLiteral("بلوز طلایی"));
        e->field(F::FirstInventory)->setText(QStringLiteral("2"));
        // A price is given so that the question about a zero buy price does not come up and the
        // save gets as far as the failing insert.
        e->field(F::BuyPrice)->setText(QStringLiteral("300"));
        e->save();
        ScreenHost::settle();
        // The editor stays open after the error, with the input still in it, and the counts match
        // the state before the save.
        QVERIFY(e);
        QCOMPARE(dialogTitle(), QStringLiteral("خطا"));
        QCOMPARE(count("sku"), 2);
        QCOMPARE(count("inventory"), cacheRows);
    }

    void productsTabEntries()
    {
        TestAccount account(nextUser());
        catalogue();
        ProductScreens::install();
        auto *tab = new ActivityListProduct;
        host.navigator()->push(tab);
        ScreenHost::settle();
        tab->findChild<QPushButton *>(QStringLiteral("newProduct"))->click();
        ScreenHost::settle();
        QCOMPARE(dialogTitle(), QStringLiteral("انتخاب نوع کالا"));
        press("popupYes"); // "کالای پیشرفته"

        QPointer<Advanced> editor = top<Advanced>();
        QVERIFY(editor);
        editor->nameField()->setText(QStringLiteral("پیراهن"));
        editor->save();
        ScreenHost::settle();
        QCOMPARE(host.navigator()->top(), tab);
        QCOMPARE(dialogTitle(), QStringLiteral("کالای پیشرفته ثبت شد"));
        press("popupNo");
        // This way in gives the test no callback, so the id is looked up by name, which the
        // catalogue does not use. If no row is found the id is 0 and the next check fails.
        const qint64 id =
            column(QStringLiteral("SELECT product_id FROM product WHERE name = 'پیراهن'")).value(0).toLongLong();
        QVERIFY(id > 0);

        // The product's sheet: "ثبت تنوع جدید" adds a variant with opening stock, and the tab
        // then shows the product's stock over its variants.
        tab->openBottomSheet(id);
        ScreenHost::settle();
        QWidget *layer = MyBottomSheet::shown();
        QVERIFY(layer);
        // The row is found by its title and then clicked by index, so the test does not depend on
        // where the entry stands in the sheet.
        QStringList titles;
        const auto sheetRows = layer->findChildren<QWidget *>(QStringLiteral("sheetRow"));
        for (QWidget *r : sheetRows)
            titles << rowTitle(r);
        QVERIFY(titles.contains(QStringLiteral("ویرایش")));
        const int newVariant = titles.indexOf(QStringLiteral("ثبت تنوع جدید"));
        QVERIFY(newVariant >= 0);
        ScreenHost::clickSheetRow(newVariant);
        QPointer<Sku> v = top<Sku>();
        QVERIFY(v);
        QCOMPARE(v->form().productId(), id);
        v->field(F::Name)->setText(QStringLiteral("پیراهن 40"));
        v->field(F::FirstInventory)->setText(QStringLiteral("3"));
        v->field(F::BuyPrice)->setText(QStringLiteral("100"));
        v->save();
        ScreenHost::settle();
        QCOMPARE(host.navigator()->top(), tab);
        // The opening stock of 3 must show on the product itself, in the same tab object, which
        // means that the list was refreshed after the variant was saved.
        bool shown = false;
        for (const Product_i &p : tab->data().shownList())
            shown = shown || (p.ID == id && p.STOCK == 3);
        QVERIFY(shown);

        tab->openBottomSheet(7001);
        ScreenHost::settle();
        const auto rows2 = MyBottomSheet::shown()->findChildren<QWidget *>(QStringLiteral("sheetRow"));
        int edit = -1;
        for (int i = 0; i < rows2.size(); ++i)
            if (rowTitle(rows2[i]) == QStringLiteral("ویرایش"))
                edit = i;
        ScreenHost::clickSheetRow(edit);
        QPointer<Advanced> a = top<Advanced>();
        QVERIFY(a && a->editMode());
        QCOMPARE(a->productId(), qint64(7001));
    }

    void rendersInBothThemes()
    {
        // Produces pictures to look at and checks no values, so it is skipped unless the variable
        // is set.
        if (qEnvironmentVariable("KESTROVA_SHOTS").isEmpty())
            QSKIP("set KESTROVA_SHOTS to a folder to render the screens");
        TestAccount account(nextUser());
        catalogue();
        for (int theme : {0, 1}) {
            // The theme is global and must be set before the screens are built and the background
            // painted. cleanup() puts it back to 0.
            G::selected_theme_id = theme;
            host.paintThemeBackground();
            const QString suffix = theme ? QStringLiteral("_dark") : QStringLiteral("_light");
            QPointer<Advanced> a = openAdvanced(0);
            host.shot(QStringLiteral("advanced_new") + suffix);
            host.navigator()->close(a);
            a = openAdvanced(7001);
            host.shot(QStringLiteral("advanced_edit") + suffix);
            host.navigator()->close(a);
            ScreenHost::settle();
            QPointer<Sku> s = openSku(0, 8001);
            host.shot(QStringLiteral("sku_edit_top") + suffix);
            s->findChild<QScrollArea *>()->verticalScrollBar()->setValue(700);
            host.shot(QStringLiteral("sku_edit_middle") + suffix);
            // A scroll bar limits its value to its range, so this large number simply means the
            // bottom.
            s->findChild<QScrollArea *>()->verticalScrollBar()->setValue(100000);
            host.shot(QStringLiteral("sku_edit_bottom") + suffix);
            s->value_popup(0);
            ScreenHost::settle();
            host.shot(QStringLiteral("sku_values") + suffix);
            ScreenHost::closeDialogs();
            host.navigator()->close(s);
            s = openSku(7001, 0);
            host.shot(QStringLiteral("sku_new") + suffix);
            host.navigator()->close(s);
            ScreenHost::settle();
            // Shown directly for an existing product, so nothing has to be saved to get the
            // picture.
            Advanced::showSavedDialog(7001, QStringLiteral("بلوز"));
            ScreenHost::settle();
            host.shot(QStringLiteral("advanced_followup") + suffix);
            ScreenHost::closeDialogs();
        }
    }
};

// The class with Q_OBJECT lives in this source file, so its generated moc code has to be included
// here at the end.
QTEST_MAIN(tst_AdvancedEditors)
#include "tst_advanced_editors.moc"
