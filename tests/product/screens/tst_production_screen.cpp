// The production formula screen driven through its widgets: the total line, the pickers'
// answers, copying, the two ways out, the right that saving asks, and the row layout.
#include "../../stock/StockFixture.h"
#include "../ProductionFixture.h"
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
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ActivityProduction.h"
#include "product/screens/ProductScreens.h"
#include "records/Store.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"

#include "db/DB.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using namespace stocktest;
using namespace productiontest;

namespace {

// JSON text cut off right after a key's colon, so it cannot parse. Product 8 holds it as its
// formula, and the last test compares against it to prove the column was left as it was.
const QString kBroken = QStringLiteral("[{\"product_id\":");

// Product 7 (sells at 1000, unit "کیلو", a stored formula), product 8 (a broken formula),
// advanced product 11 with variant 12 (sells at 250), service 4 (price 300).
void catalogue()
{
    // The stored formula names three keys, fewer than the screen writes back. copyFormula() still
    // expects it to read as one row: service 4, fee -1, count 2. A fee of -1 marks a row priced at
    // the item's current price, not at a fixed fee.
    put(QStringLiteral("product"),
        {{QStringLiteral("product_id"), qint64(7)},
         {QStringLiteral("name"), QStringLiteral("آرد")},
         {QStringLiteral("unit"), QStringLiteral("کیلو")},
         {QStringLiteral("sell_price"), 1000.0},
         {QStringLiteral("formula"), QStringLiteral("[{\"service_id\":4,\"fee\":-1.0,\"count\":2.0}]")}});
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(8)},
                                    {QStringLiteral("name"), QStringLiteral("شکر")},
                                    {QStringLiteral("formula"), kBroken}});
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(11)},
                                    {QStringLiteral("name"), QStringLiteral("پارچه")},
                                    {QStringLiteral("unit"), QStringLiteral("متر")},
                                    {QStringLiteral("is_advanced_product"), qint64(1)}});
    // The variant has neither a unit nor a formula. Its unit therefore has to come from product
    // 11, and its formula reads as empty until a test saves one.
    put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), qint64(12)},
                                {QStringLiteral("product_id"), qint64(11)},
                                {QStringLiteral("name"), QStringLiteral("قرمز")},
                                {QStringLiteral("sell_price"), 250.0}});
    put(QStringLiteral("service"), {{QStringLiteral("service_id"), qint64(4)},
                                    {QStringLiteral("name"), QStringLiteral("بسته‌بندی")},
                                    {QStringLiteral("price"), 300.0}});
}

// The product picker answers these keys.
void pickerAnswers(const QStringList &keys)
{
    // The hook stands in for the picker screen and hands over the keys at once. It holds its own
    // copy of the list because it runs after this function has returned, and it stays in place
    // until another set() or the reset() in cleanup().
    ScreenHooks::set(
        QStringLiteral("ActivitySelectProduct"),
        [keys](const ScreenHooks::Args &args, std::function<void()>) { ScreenHooks::giveResult(args, keys); });
}

} // namespace

// Drives the formula page inside a host window and checks three things: what the widgets show,
// what lands in the shared row list, and what the database holds afterwards. A typical test makes
// an account, fills the catalogue, sets hooks to answer the pickers, opens the page, acts on it
// and lets the host settle before checking. The catalogue must come after the account and before
// the page. Hooks and login flags are global, so cleanup() puts them back after every test.
class tst_ProductionScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;

    struct Opened
    {
        // Turns null when the page is destroyed, so a test can check "closed" by testing the
        // pointer.
        QPointer<ActivityProduction> page;
        // The same list object the page works on. Edits made through widgets show up here without
        // asking the page.
        std::shared_ptr<QList<ListStruct>> rows;
        // One entry for each time the page answers, so a size of 1 proves that it answered exactly
        // once.
        std::shared_ptr<QList<QList<ListStruct>>> answers;
    };
    static Opened open(QList<ListStruct> rows, const QString &key)
    {
        Opened o;
        o.rows = std::make_shared<QList<ListStruct>>(std::move(rows));
        o.answers = std::make_shared<QList<QList<ListStruct>>>();
        // The callback captures the shared pointer by value, which keeps the answer list alive for
        // as long as either the page or the test needs it.
        auto answers = o.answers;
        o.page = new ActivityProduction([answers](const QList<ListStruct> &r) { answers->append(r); }, o.rows, key);
        Common::openActivity(o.page);
        ScreenHost::settle();
        return o;
    }
    static QString freshUser(const QString &stem)
    {
        // One counter serves all stems, so no two calls return the same name, including the three
        // data rows of waysOut() that share a stem.
        static int n = 0;
        return stem + QString::number(++n);
    }
    static QString totalOf(ActivityProduction *p) { return p->totalText(); }

private slots:
    void init()
    {
        // 900 pixels is wide enough for the one-line row layout, which rowLayoutByWidth() relies
        // on before it shrinks the window.
        QVERIFY(host.open(900, 800));
        host.paintThemeBackground();
        // A plain page lies at the bottom of the navigator, so the page under test is not the last
        // one when it closes itself.
        host.navigator()->push(new QWidget);
    }
    void cleanup()
    {
        // This runs even when a check has failed and left the test early, so a refused login or a
        // picker hook cannot leak into the next test.
        ScreenHost::closeDialogs();
        ScreenHooks::reset();
        host.close();
        G::selected_theme_id = 0;
        Login::setLogAsMarketer(false);
    }

    void totalLine()
    {
        TestAccount acc(freshUser(QStringLiteral("pscr_total")));
        ProductScreens::install();
        catalogue();
        // The arguments are product, variant, service, fee and count. The first three rows have
        // fee -1 and take the catalogue price; the last has a fixed fee of 10 and a count of 3,
        // which gives 30.
        Opened o = open({line(7, 0, 0, -1, 2), line(11, 12, 0, -1, 1), line(0, 0, 4, -1, 1), line(7, 0, 0, 10, 3)}, {});
        QVERIFY(o.page);
        QCOMPARE(o.page->title(), QStringLiteral("فرمول ساخت محصول"));
        // 2 × 1000 + 250 + 300 + 30
        QVERIFY2(totalOf(o.page).contains(QStringLiteral("2,580")), qPrintable(totalOf(o.page)));
        // isHidden() reports the field's own hidden flag, so the result does not depend on whether
        // its parents are on screen.
        QVERIFY(o.page->feeField(0)->isHidden());
        QVERIFY(!o.page->feeField(3)->isHidden());
        QVERIFY(o.page->dayPriceBox(0)->value());
        QCOMPARE(o.page->countField(1)->labelText(), QStringLiteral("متر")); // the variant's product's unit
        QCOMPARE(o.page->countField(0)->labelText(), QStringLiteral("کیلو"));
        QCOMPARE(o.page->nameField(1)->text(), QStringLiteral("قرمز"));
        QCOMPARE(o.page->nameField(2)->labelText(), QStringLiteral("خدمت"));

        // Clearing "قیمت روز" prices the row at 0 and shows its fee.
        QTest::mouseClick(o.page->dayPriceBox(0), Qt::LeftButton);
        ScreenHost::settle();
        // The marker -1 becomes a real fee of 0, so the row now adds nothing: 250 + 300 + 30 =
        // 580.
        QCOMPARE(o.rows->at(0).fee, 0.0);
        QVERIFY(!o.page->feeField(0)->isHidden());
        // "2,580" also contains "580", so the old total has to be ruled out separately.
        QVERIFY2(totalOf(o.page).contains(QStringLiteral("580")) && !totalOf(o.page).contains(QStringLiteral("2,580")),
                 qPrintable(totalOf(o.page)));

        // Typing changes the row and the total, not the rows: the field keeps its cursor.
        const int builds = o.page->builds();
        auto *edit = qobject_cast<QLineEdit *>(o.page->countField(3)->editor());
        QVERIFY(edit);
        edit->setFocus();
        // Puts the cursor behind the "3" with nothing selected, so the typed "0" is appended and
        // the count goes from 3 to 30.
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral("0"));
        ScreenHost::settle();
        QCOMPARE(o.page->builds(), builds);
        QCOMPARE(o.rows->at(3).count, 30.0);
        // The same editor object must still be there. A rebuilt row would have a new one, and the
        // user would lose focus and cursor in mid-typing.
        QCOMPARE(qobject_cast<QLineEdit *>(o.page->countField(3)->editor()), edit);
        QCOMPARE(edit->cursorPosition(), edit->text().size());
        QVERIFY2(totalOf(o.page).contains(QStringLiteral("850")), qPrintable(totalOf(o.page))); // 250 + 300 + 300

        // A tap on the total copies the figure.
        QTest::mouseClick(o.page->findChild<QWidget *>(QStringLiteral("productionTotal")), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("850"));
    }

    void emptyListHasNoTotal()
    {
        TestAccount acc(freshUser(QStringLiteral("pscr_empty")));
        // A key names the item whose formula is being edited. It changes the title, adds the save
        // button and drops the copy button; the page opened below without a key shows the reverse
        // for the buttons.
        Opened o = open({}, QStringLiteral("product7"));
        QCOMPARE(o.page->title(), QStringLiteral("تغییر فرمول ساخت"));
        QVERIFY(!o.page->totalShown());
        QCOMPARE(o.page->buttonTexts(), (QStringList{QStringLiteral("انتخاب مواد اولیه"), QStringLiteral("انتخاب خدمت"),
                                                     QStringLiteral("ادامه"), QStringLiteral("ذخیره و ادامه")}));
        Opened bare = open({}, {});
        QCOMPARE(bare.page->buttonTexts().first(), QStringLiteral("کپی فرمول از محصول ثبت شده"));
        QVERIFY(!bare.page->buttonTexts().contains(QStringLiteral("ذخیره و ادامه")));
    }

    void pickersAddRows()
    {
        TestAccount acc(freshUser(QStringLiteral("pscr_pick")));
        catalogue();
        Opened o = open({}, {});
        // A key is a kind followed by an id. "sku12" has to be looked up to find its parent, so
        // the row it makes carries product 11.
        pickerAnswers({QStringLiteral("product7"), QStringLiteral("sku12"), QStringLiteral("product7")});
        o.page->pickMaterials();
        ScreenHost::settle();
        QCOMPARE(o.rows->size(), 3);
        QCOMPARE(o.rows->at(0).product_id, qint64(7));
        QCOMPARE(o.rows->at(2).product_id, qint64(7)); // chosen twice, two rows
        QCOMPARE(o.rows->at(1).product_id, qint64(11));
        ScreenHooks::set(QStringLiteral("ActivitySelect"), [](const ScreenHooks::Args &args, std::function<void()>) {
            // On a mismatch the macro returns from this lambda only. The picker then gives no
            // answer, and the size check below fails as well.
            QCOMPARE(args.value(QStringLiteral("kind")).toString(), QStringLiteral("service"));
            ScreenHooks::giveResult(args, qint64(4));
        });
        o.page->pickService();
        ScreenHost::settle();
        QCOMPARE(o.rows->size(), 4);
        QCOMPARE(o.rows->at(3).service_id, qint64(4));
        // A picked service takes its catalogue price as a fixed fee, not the -1 marker.
        QCOMPARE(o.rows->at(3).fee, 300.0);
        QVERIFY(o.page->countField(3));

        // Removing asks first; "خیر" keeps the row.
        o.page->askRemoveRow(1);
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("آیا برای حذف ردیف مطمئن هستید؟"));
        ScreenHost::pressYes();
        QCOMPARE(o.rows->size(), 3);
        // The variant's row is gone and the second row of product 7 has moved up from index 2 to
        // index 1.
        QCOMPARE(o.rows->at(1).product_id, qint64(7));
    }

    void copyFormula()
    {
        TestAccount acc(freshUser(QStringLiteral("pscr_copy")));
        catalogue();
        Opened o = open({line(11, 12, 0, 5, 1)}, {});
        pickerAnswers({QStringLiteral("product8")}); // does not decode: the list stays
        QTest::mouseClick(o.page->findChild<QWidget *>(QStringLiteral("copyFormula")), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("فرمول ساخت این کالا قابل خواندن نیست."));
        ScreenHost::closeDialogs();
        QCOMPARE(o.rows->size(), 1);
        QCOMPARE(o.rows->at(0).sku_id, qint64(12));

        pickerAnswers({QStringLiteral("product7")});
        o.page->copyFormula();
        ScreenHost::settle();
        // Copying replaces the list and does not append: the variant's row is gone and the one row
        // of product 7's formula stands in its place.
        QCOMPARE(o.rows->size(), 1);
        QCOMPARE(o.rows->at(0).service_id, qint64(4));
        QCOMPARE(o.rows->at(0).fee, -1.0);

        pickerAnswers({QStringLiteral("sku12")}); // no formula: the list empties
        o.page->copyFormula();
        ScreenHost::settle();
        QVERIFY(o.rows->isEmpty());
        QVERIFY(!o.page->totalShown());
    }

    // Qt Test runs waysOut() once for each row here, with init() and cleanup() around each run. An
    // empty key goes with plain continuing, which stores nothing.
    void waysOut_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("store");
        QTest::newRow("continue") << QString() << false;
        QTest::newRow("save variant 12") << QStringLiteral("sku12") << true;
        QTest::newRow("save product 7") << QStringLiteral("product7") << true;
    }
    void waysOut()
    {
        QFETCH(QString, key);
        QFETCH(bool, store);
        TestAccount acc(freshUser(QStringLiteral("pscr_out")));
        catalogue();
        // The expected text below has this store as the store_id of both rows.
        Store::setDefStore(1, false);
        // Read before the page opens, as the value to expect whenever product 7 is not the save
        // target.
        const QString product7 = formulaOf(QStringLiteral("product"), 7);
        Opened o = open({line(0, 0, 0, 9, 1), line(7, 0, 0, -1, 2), line(0, 0, 4, 3, 1)}, key);
        if (store)
            o.page->saveAndProceed();
        else
            o.page->proceed();
        ScreenHost::settle();
        QVERIFY(!o.page); // closed before answering
        QCOMPARE(o.answers->size(), 1);
        QCOMPARE(o.answers->at(0).size(), 2); // the row without an item is left out
        // Compared as plain text, so key order and number format count too: whole fees and counts
        // keep their ".0", while ids have none.
        const QString stored =
            QStringLiteral("[{\"product_id\":7,\"sku_id\":0,\"service_id\":0,\"inout_id\":0,\"fee\":-1.0,"
                           "\"count\":2.0,\"isSub\":false,\"service_fix_price\":0.0,\"store_id\":1},"
                           "{\"product_id\":0,\"sku_id\":0,\"service_id\":4,\"inout_id\":0,\"fee\":3.0,"
                           "\"count\":1.0,\"isSub\":false,\"service_fix_price\":0.0,\"store_id\":1}]");
        // Only the item named by the key may change. With "sku12" the variant gets the text and
        // product 7 keeps its old formula; with no key both stay as they were.
        QCOMPARE(formulaOf(QStringLiteral("sku"), 12), key == QLatin1String("sku12") ? stored : QString());
        QCOMPARE(formulaOf(QStringLiteral("product"), 7), key == QLatin1String("product7") ? stored : product7);
    }

    void emptyResultStoredAsEmptyArray()
    {
        TestAccount acc(freshUser(QStringLiteral("pscr_emptysave")));
        catalogue();
        Opened o = open({}, QStringLiteral("product7"));
        o.page->saveAndProceed();
        ScreenHost::settle();
        QCOMPARE(o.answers->size(), 1);
        QVERIFY(o.answers->at(0).isEmpty());
        // Saving no rows still overwrites the old formula, and writes an empty array rather than
        // an empty string.
        QCOMPARE(formulaOf(QStringLiteral("product"), 7), QStringLiteral("[]"));
    }

    void saveAsksEditProduct()
    {
        TestAccount acc(freshUser(QStringLiteral("pscr_right")));
        catalogue();
        const QString before = formulaOf(QStringLiteral("product"), 7);
        // Logs in as a marketer with every permission denied, so the save has to be refused for a
        // product and for a variant alike.
        Login::setLogAsMarketer(true);
        Access::setAllPermitonsDeny();
        for (const QString &key : {QStringLiteral("product7"), QStringLiteral("sku12")}) {
            Opened o = open({line(7, 0, 0, 1, 1)}, key);
            o.page->saveAndProceed();
            ScreenHost::settle();
            QVERIFY(o.page); // stays open
            // The refusal may show as a dialog or as a popup; either one counts.
            QVERIFY(!ScreenHost::dialogText().isEmpty() || MyPopup::topmost());
            ScreenHost::closeDialogs();
            QVERIFY(o.answers->isEmpty());
            // The refused page is still open, so it is closed by hand before the next key opens
            // another.
            Common::closePage(o.page);
            ScreenHost::settle();
        }
        QCOMPARE(formulaOf(QStringLiteral("product"), 7), before);
        QCOMPARE(formulaOf(QStringLiteral("sku"), 12), QString());
    }

    void rowLayoutByWidth()
    {
        TestAccount acc(freshUser(QStringLiteral("pscr_width")));
        catalogue();
        // A fixed fee of 5 keeps the fee field visible; with -1 it would be hidden and its
        // position would mean nothing.
        Opened o = open({line(7, 0, 0, 5, 1)}, {});
        QVERIFY(o.page->isWide());
        const QWidget *name = o.page->nameField(0), *fee = o.page->feeField(0);
        // Both positions are mapped to the page, because a widget's own y is relative to its
        // direct parent.
        QCOMPARE(name->mapTo(o.page, QPoint()).y(), fee->mapTo(o.page, QPoint()).y()); // one line
        host.window()->resize(500, 800);
        ScreenHost::settle();
        QVERIFY(!o.page->isWide());
        // The fields are fetched again because a change of layout may rebuild the rows, and the
        // earlier pointers could then be stale.
        name = o.page->nameField(0);
        fee = o.page->feeField(0);
        QVERIFY(fee->mapTo(o.page, QPoint()).y() > name->mapTo(o.page, QPoint()).y()); // fee on the second line
    }

    void productSheetOpensTheFormula()
    {
        TestAccount acc(freshUser(QStringLiteral("pscr_sheet")));
        ProductScreens::install();
        catalogue();
        // The normal product's sheet has no formula entry; an advanced product's keeps it.
        DB::db().exec(QStringLiteral("UPDATE product SET is_advanced_product = 1 WHERE product_id IN (7, 8)"));
        auto *list = new ActivityListProduct({}, {});
        Common::openActivity(list);
        ScreenHost::settle();
        list->openBottomSheet(7);
        ScreenHost::settle();
        QWidget *layer = MyBottomSheet::shown();
        QVERIFY(layer);
        QWidget *entry = nullptr;
        // The sheet's rows share one object name, so the wanted entry is found by the text of a
        // label inside it.
        for (QWidget *r : layer->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            for (MyText *t : r->findChildren<MyText *>())
                if (t->sourceText() == QStringLiteral("فرمول ساخت"))
                    entry = r;
        QVERIFY(entry);
        QTest::mouseClick(entry, Qt::LeftButton);
        ScreenHost::settle();
        // The sheet opened this page itself, so there is no Opened record; the page is taken from
        // the top of the navigator and its rows from rows().
        auto *page = qobject_cast<ActivityProduction *>(host.navigator()->top());
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("تغییر فرمول ساخت"));
        QCOMPARE(page->rows().size(), 1);
        QCOMPARE(page->rows().at(0).service_id, qint64(4));
        page->addService(4);
        page->saveAndProceed();
        ScreenHost::settle();
        const auto stored = ListStruct::decode4Production(formulaOf(QStringLiteral("product"), 7));
        // The stored formula had one row and addService(4) added a second. The result is tested
        // first because an unreadable text decodes to nothing.
        QVERIFY(stored && stored->size() == 2);

        // A formula that does not read is not opened (saving it over would lose it).
        list->openBottomSheet(8);
        ScreenHost::settle();
        layer = MyBottomSheet::shown();
        QVERIFY(layer);
        for (QWidget *r : layer->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            for (MyText *t : r->findChildren<MyText *>())
                if (t->sourceText() == QStringLiteral("فرمول ساخت"))
                    entry = r;
        QTest::mouseClick(entry, Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("فرمول ساخت این کالا قابل خواندن نیست."));
        // The message appears in place of the page, so nothing can be saved over the text, and the
        // check below finds it unchanged.
        QVERIFY(!qobject_cast<ActivityProduction *>(host.navigator()->top()));
        QCOMPARE(formulaOf(QStringLiteral("product"), 8), kBroken);
    }
};

QTEST_MAIN(tst_ProductionScreen)
#include "tst_production_screen.moc"
