// The variant view, its sheet and the variant list, driven through their widgets: rights,
// stock per store, the year's figures with the profit worker, deleting, and the list's order,
// placeholder and stock line.
#include "../../stock/StockFixture.h"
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
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "lists/screens/ListsScreens.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ActivitySKUList.h"
#include "product/screens/ActivityViewSKU.h"
#include "product/screens/ProductScreens.h"
#include "records/Inventory.h"
#include "stock/screens/ActivityAddOrEditInputOutput.h"
#include "stock/screens/StockScreens.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace stocktest;

namespace {

// Returned by valueOf() when no row carries the title. It differs from an empty text, because
// variant 302 has a features row whose value is empty, and a missing row must not pass for that.
const QString kAbsent = QStringLiteral("<absent>");

// Pads the day to two digits, so day(2) gives "1404/01/02 - 08:00:00".
QString day(int d) { return QStringLiteral("1404/01/%1 - 08:00:00").arg(d, 2, 10, QLatin1Char('0')); }

// Stores 1 and 2 ("انبار مرکزی"); advanced product 300 ("پیراهن", unit "دست", inserted by the
// signed-in user) with variants 303 "زرد", 301 "الف" and 302 "ب" stored in that order; product
// 400 of another user with variant 401. Variant 301: 10 in at 100 into store 1, 3 into store 2,
// 4 sold at 150 from store 1.
void shop(const QString &user)
{
    // Only store 2 is written here. Store 1 has to exist already: movements go into it below, and
    // its stock is later read under the title "انبار اولیه".
    store(2, QStringLiteral("انبار مرکزی"));
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(300)},
                                    {QStringLiteral("name"), QStringLiteral("پیراهن")},
                                    {QStringLiteral("unit"), QStringLiteral("دست")},
                                    {QStringLiteral("is_advanced_product"), qint64(1)},
                                    {QStringLiteral("insert_by_user"), user}});
    // The owner "other" is what makes rights at level 1 fail for this product. It also has no
    // unit, so its labels fall back to "(عدد)" and its stock line ends in a blank.
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(400)},
                                    {QStringLiteral("name"), QStringLiteral("شلوار")},
                                    {QStringLiteral("is_advanced_product"), qint64(1)},
                                    {QStringLiteral("insert_by_user"), QStringLiteral("other")}});
    // Takes the extra columns by value, so the id, product and name can be appended to a private
    // copy before the row is stored.
    const auto variant = [](qint64 id, qint64 product, const QString &name, KeyValues extra = {}) {
        extra.append(
            {{QStringLiteral("sku_id"), id}, {QStringLiteral("product_id"), product}, {QStringLiteral("name"), name}});
        put(QStringLiteral("sku"), extra);
    };
    // 303 goes in first on purpose: the stored order 303, 301, 302 then differs from the order by
    // id, and the list test can tell the two apart.
    variant(303, 300, QStringLiteral("زرد"));
    // The features are a list of objects with one key each. Both keys, "جنس" and "یقه", are looked
    // for in the features row of the view.
    variant(301, 300, QStringLiteral("الف"),
            {{QStringLiteral("buy_price"), 100.0},
             {QStringLiteral("sell_price"), 150.0},
             {QStringLiteral("sku_code"), QStringLiteral("A-1")},
             {QStringLiteral("online_key_value"), QStringLiteral("[{\"جنس\":\"نخ\"},{\"یقه\":\"گرد\"}]")}});
    // Text that cannot be read as a list; the view must then show an empty features row rather
    // than fail.
    variant(302, 300, QStringLiteral("ب"), {{QStringLiteral("online_key_value"), QStringLiteral("{not a list")}});
    variant(401, 400, QStringLiteral("آبی"));
    const KeyValues sku301{{QStringLiteral("sku_id"), qint64(301)}};
    // The three movements give 10 + 3 = 13 in and 4 out, which leaves 10 - 4 = 6 in store 1, 3 in
    // store 2 and 9 in all. The view and list tests compare against these numbers, so a change
    // here changes them too.
    move(300, 1, 10, 0,
         {{QStringLiteral("sku_id"), qint64(301)},
          {QStringLiteral("price"), 100.0},
          {QStringLiteral("date_time"), day(1)}});
    move(300, 2, 3, 0,
         {{QStringLiteral("sku_id"), qint64(301)},
          {QStringLiteral("price"), 100.0},
          {QStringLiteral("date_time"), day(1)}});
    // The sale behind the profit figures: 4 x 150 = 600 received, less 4 x 100 = 400 paid for the
    // goods, leaves 200.
    move(300, 1, 0, 4,
         {{QStringLiteral("sku_id"), qint64(301)},
          {QStringLiteral("price"), 150.0},
          {QStringLiteral("date_time"), day(2)}});
}

} // namespace

// Declared after the account: the views' profit workers end before the account closes.
// Ends a test's screens before its account closes: the profit workers are awaited, then the
// views are closed, so that no answer or delayed refresh reaches a view after its tables are gone.
struct WorkersDone
{
    // A reference to the test class's host, which outlives every guard made from it.
    ScreenHost &host;
    // Locals are destroyed in reverse order, so a guard declared right after the TestAccount runs
    // before the account's own destructor. It also runs when a failed QVERIFY or QCOMPARE returns
    // from the test early, which plain calls at the end of a test would miss.
    ~WorkersDone()
    {
        // Has to come first: a worker still running could otherwise answer to a view that the next
        // two lines take away.
        ActivityViewSKU::waitForWorkers();
        ScreenHost::closeDialogs();
        host.close();
    }
};

// Each test builds its own world in the same order: an account, the WorkersDone guard, wire(),
// shop(), then rights if it needs limited ones, and only then the screens. The screens read the
// account's tables and the rights, so neither can be set up after them without a reload. Tests act
// through sheets and buttons of the real widgets and then check texts, the navigator's top page or
// the stored rows.
class tst_VariantScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Shared by all tests, but opened anew in init() and closed after each one, so no page is
    // carried over.
    ScreenHost host;

    static void wire()
    {
        ProductScreens::install();
        StockScreens::install();
        ListsScreens::install();
    }
    // The counter is shared by all stems and never goes back, so each data row of a test also gets
    // a user of its own and starts on separate data.
    static QString freshUser(const QString &stem)
    {
        static int n = 0;
        return stem + QString::number(++n);
    }
    // Returns a QPointer because closing the page can delete the view; a test can then check for
    // null instead of using a dangling pointer.
    static QPointer<ActivityViewSKU> view(qint64 id)
    {
        QPointer<ActivityViewSKU> v = new ActivityViewSKU(id);
        // The profit worker runs on its own connection; the test reads on after it has ended.
        ActivityViewSKU::waitForWorkers();
        Common::openActivity(v);
        ScreenHost::settle();
        return v;
    }
    // Like view(), but without waiting for workers, which only the variant view is asked for here.
    static QPointer<ActivitySKUList> list(qint64 productId)
    {
        QPointer<ActivitySKUList> l = new ActivitySKUList(productId);
        Common::openActivity(l);
        ScreenHost::settle();
        return l;
    }
    // Finds a row by its exact title, and the first match wins. The title includes the unit where
    // the view writes one, so "(دست)" and "(عدد)" are different rows.
    static QString valueOf(const ActivityViewSKU *v, const QString &label)
    {
        for (const auto &[title, value] : v->tableRows())
            if (title == label)
                return value;
        return kAbsent;
    }
    // Runs the event loop for up to 5 seconds until the profit is known. Only then does the comma
    // expression wait another 120 ms, so that delayed redraws are done, and yield true. On a
    // timeout it returns false without that extra wait.
    static bool waitForProfit(ActivityViewSKU *v)
    {
        return QTest::qWaitFor([v] { return v->profitKnown(); }, 5000) && (QTest::qWait(120), true);
    }
    // Turns the signed-in user into an employee with just the rights given. Everything is denied
    // first, so a right left out of the list counts as denied and nothing remains from an earlier
    // call.
    static void employee(const QList<QPair<QString, int>> &rights)
    {
        Login::setLogAsMarketer(true);
        Access::setAllPermitonsDeny();
        for (const auto &[right, value] : rights)
            Access::setValue(right, value);
    }
    // The titles of the sheet now shown, top row first, or an empty list without a sheet. Texts
    // that are empty are skipped, so a row with one text gives one entry and the index in this
    // list can be passed to clickSheetRow().
    static QStringList sheetTitles()
    {
        QStringList out;
        QWidget *layer = MyBottomSheet::shown();
        if (!layer)
            return out;
        for (QWidget *r : layer->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            for (MyText *t : r->findChildren<MyText *>())
                if (!t->sourceText().isEmpty())
                    out << t->sourceText();
        return out;
    }

private slots:
    void init()
    {
        // As in the program: the preferences are loaded before any worker starts, so a
        // worker does not load them again under the screen.
        if (!MyPreferences::isLoaded())
            MyPreferences::loadPref(false);
        // The window has to be open before anything is pushed on its navigator.
        QVERIFY(host.open(900, 900));
        host.paintThemeBackground();
        // A blank page at the bottom of the stack, so that closing a test's last screen still
        // leaves a page beneath it.
        host.navigator()->push(new QWidget);
    }
    // Puts back what is global to the process: hooks, theme and the employee flag. It runs after
    // the test's locals are gone, also after a failure, so closing dialogs and host here mostly
    // repeats what WorkersDone did.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        ScreenHooks::reset();
        host.close();
        G::selected_theme_id = 0;
        Login::setLogAsMarketer(false);
    }

    // The rows show the levels: 0 denies, 1 covers products the user inserted, 2 covers those of
    // others too. The report part is different: level 1 is enough for the figures even on another
    // user's product.
    void viewByRights_data()
    {
        QTest::addColumn<qint64>("sku");
        QTest::addColumn<int>("viewProduct");
        QTest::addColumn<int>("viewBuyPrice");
        QTest::addColumn<int>("viewInventory");
        QTest::addColumn<int>("viewReportPart");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("buyRow");
        QTest::addColumn<bool>("stock");
        QTest::addColumn<bool>("figures");
        QTest::newRow("own product at 1") << qint64(301) << 1 << 1 << 1 << 1 << true << true << true << true;
        // Buy price and stock are at 2 here, yet nothing is shown, because the product right is
        // decided first.
        QTest::newRow("another's product at 1") << qint64(401) << 1 << 2 << 2 << 1 << false << false << false << false;
        // The product itself is visible at 2, while buy price and stock at 1 stay hidden since 400
        // belongs to "other".
        QTest::newRow("another's product at 2, others at 1")
            << qint64(401) << 2 << 1 << 1 << 1 << true << false << false << true;
        QTest::newRow("no buy price, no stock, no figures")
            << qint64(301) << 2 << 0 << 0 << 0 << true << false << false << false;
        QTest::newRow("no view right") << qint64(301) << 0 << 2 << 2 << 2 << false << false << false << false;
    }
    // Builds the view under the row's rights and compares which parts of it exist, not their
    // values.
    void viewByRights()
    {
        QFETCH(qint64, sku);
        QFETCH(int, viewProduct);
        QFETCH(int, viewBuyPrice);
        QFETCH(int, viewInventory);
        QFETCH(int, viewReportPart);
        TestAccount acc(freshUser(QStringLiteral("vsku_rights")));
        const WorkersDone workers{host};
        wire();
        shop(acc.user);
        // After shop() and before view(): the parts of the view are chosen from the rights in
        // force when it is built.
        employee({{QStringLiteral("view_product"), viewProduct},
                  {QStringLiteral("view_buy_price"), viewBuyPrice},
                  {QStringLiteral("view_inventory"), viewInventory},
                  {QStringLiteral("view_report_part"), viewReportPart}});
        QPointer<ActivityViewSKU> v = view(sku);
        QFETCH(bool, shown);
        QCOMPARE(!v->showsNoAccess(), shown);
        // The remaining columns describe parts of a visible view, so they are not looked at for a
        // refused one.
        if (!shown)
            return;
        QFETCH(bool, buyRow);
        QFETCH(bool, stock);
        QFETCH(bool, figures);
        // The buy-price title carries the unit: product 300 has "دست", product 400 has none and
        // gets the default "عدد". Either title counts as the row being present.
        QCOMPARE(valueOf(v, QStringLiteral("قیمت خرید هر  (دست)")) != kAbsent
                     || valueOf(v, QStringLiteral("قیمت خرید هر  (عدد)")) != kAbsent,
                 buyRow);
        QCOMPARE(v->groupTitles().contains(QStringLiteral("موجودی")), stock);
        QCOMPARE(v->groupTitles().contains(QStringLiteral("آمار کالا")), figures);
        // These two groups depend on none of the four rights once the view is shown.
        QVERIFY(v->groupTitles().contains(QStringLiteral("اطلاعات تکمیلی")));
        QVERIFY(v->groupTitles().contains(QStringLiteral("آنلاین شاپ")));
    }

    // Follows one variant from the first draw through the worker's answer to a new stock entry
    // made in the editor.
    void stockFiguresAndProfit()
    {
        TestAccount acc(freshUser(QStringLiteral("vsku_stock")), TestAccount::Create::Schema, 3);
        const WorkersDone workers{host};
        wire();
        shop(acc.user);
        // Built directly instead of through view(), which waits for the worker and would hide the
        // state before its answer.
        QPointer<ActivityViewSKU> v = new ActivityViewSKU(301);
        // Before the worker answers, no loss of -1 is shown.
        QCOMPARE(valueOf(v, QStringLiteral("سود کل از فروش کالا")), QStringLiteral("در حال محاسبه…"));
        QCOMPARE(valueOf(v, QStringLiteral("ضرر کل از فروش کالا")), kAbsent);
        ActivityViewSKU::waitForWorkers();
        Common::openActivity(v);
        ScreenHost::settle();
        QCOMPARE(v->productId(), qint64(300));
        // The cache was recomputed at opening: two store rows adding up to the total.
        QVERIFY2(valueOf(v, QStringLiteral("ورودی کل")).contains(QStringLiteral(">13<")),
                 qPrintable(valueOf(v, QStringLiteral("ورودی کل"))));
        QVERIFY(valueOf(v, QStringLiteral("خروجی کل")).contains(QStringLiteral(">4<")));
        // Store 1 holds 10 - 4 = 6 and store 2 holds 3. The numbers are searched with the brackets
        // of the markup around them, so ">6<" does not match 16 or 60.
        QVERIFY(valueOf(v, QStringLiteral("انبار اولیه")).contains(QStringLiteral(">6<")));
        QVERIFY(valueOf(v, QStringLiteral("انبار مرکزی")).contains(QStringLiteral(">3<")));
        QVERIFY(valueOf(v, QStringLiteral("موجودی کل")).contains(QStringLiteral(">9<")));
        QVERIFY(valueOf(v, QStringLiteral("موجودی کل")).endsWith(QStringLiteral(" (دست)")));
        QCOMPARE(valueOf(v, QStringLiteral("کد کالا")), QStringLiteral("A-1"));
        QVERIFY(valueOf(v, QStringLiteral("ویژگی‌های کالا")).contains(QStringLiteral("جنس : ")));
        QVERIFY(valueOf(v, QStringLiteral("ویژگی‌های کالا")).contains(QStringLiteral("یقه")));

        QVERIFY(waitForProfit(v));
        // 4 sold at 150 that were bought at 100 give 4 x 50 = 200.
        QVERIFY2(valueOf(v, QStringLiteral("سود کل از فروش کالا")).contains(QStringLiteral(">200<")),
                 qPrintable(valueOf(v, QStringLiteral("سود کل از فروش کالا"))));
        QVERIFY(valueOf(v, QStringLiteral("کل مبلغ دریافتی در ازای فروش کالا")).contains(QStringLiteral(">600<")));

        // A new input from the sheet: the redraw shows the new totals.
        ActivityViewSKU::openBottomSheet(
            v,
            [v] {
                // The sheet can outlive the view, so the callback checks its guarded pointer
                // before it redraws.
                if (v)
                    v->refresh();
            },
            {}, v->sku());
        ScreenHost::settle();
        // Row 0 is the new input; the order of the rows is pinned in sheetRowsAndDelete().
        ScreenHost::clickSheetRow(0);
        auto *editor = qobject_cast<ActivityAddOrEditInputOutput *>(host.navigator()->top());
        QVERIFY(editor);
        // Input and output share one editor, so the flag is what proves that the right row was
        // clicked.
        QVERIFY(editor->form().input);
        QCOMPARE(editor->form().skuId, qint64(301));
        editor->countField()->setText(QStringLiteral("5"));
        editor->save();
        ScreenHost::settle();
        ScreenHost::closeDialogs();
        // Saving has closed the editor, and the same view is on top again.
        QCOMPARE(host.navigator()->top(), v.data());
        // 13 + 5 = 18 in, and with 4 out, 14 left.
        QVERIFY(valueOf(v, QStringLiteral("ورودی کل")).contains(QStringLiteral(">18<")));
        QVERIFY(valueOf(v, QStringLiteral("موجودی کل")).contains(QStringLiteral(">14<")));
        QVERIFY(valueOf(v, QStringLiteral("سود کل از فروش کالا"))
                    .contains(QStringLiteral(">200<"))); // kept from the opening
    }

    // Two kinds of bad data that must still give a usable view: features that cannot be parsed,
    // and an id without a row.
    void unreadableFeaturesAndMissingVariant()
    {
        TestAccount acc(freshUser(QStringLiteral("vsku_feat")));
        const WorkersDone workers{host};
        wire();
        shop(acc.user);
        QPointer<ActivityViewSKU> v = view(302);
        QVERIFY(!v->showsNoAccess());
        // An empty text, not kAbsent: the row is there and only its value is missing.
        QCOMPARE(valueOf(v, QStringLiteral("ویژگی‌های کالا")), QString());
        QPointer<ActivityViewSKU> none = view(999);
        auto *name = none->findChild<MyText *>(QStringLiteral("skuName"));
        QVERIFY(name);
        QCOMPARE(name->sourceText(), QStringLiteral("-"));
    }

    // Checks where each sheet row leads, then deletes the variant without and with the right to
    // edit.
    void sheetRowsAndDelete()
    {
        TestAccount acc(freshUser(QStringLiteral("vsku_del")));
        const WorkersDone workers{host};
        wire();
        shop(acc.user);
        QStringList opened;
        for (const char *name :
             {"ActivityReport", "ActivityAddOrEditSKU", "ActivityTransferList", "ActivityAddOrEditProductTransfer"})
            ScreenHooks::set(QString::fromLatin1(name), [&opened, name](const ScreenHooks::Args &args,
                                                                        std::function<void()>) {
                opened << QString::fromLatin1(name) + QLatin1Char(':') + args.value(QStringLiteral("sku_id")).toString()
                              + (args.value(QStringLiteral("copy")).toBool() ? QStringLiteral(":copy") : QString());
            });
        QPointer<ActivityViewSKU> v = view(301);
        QVERIFY(v->findChild<QWidget *>(QStringLiteral("skuReport")));
        ActivityViewSKU::openBottomSheet(v, {}, {}, v->sku());
        ScreenHost::settle();
        // Fixes the row numbers that this and other tests click: 0 input, 1 output, 2 transfer, 3
        // movements, 4 edit, 5 copy, 6 delete.
        QCOMPARE(sheetTitles(),
                 (QStringList{QStringLiteral("ثبت ورودی جدید"), QStringLiteral("ثبت خروجی جدید"),
                              QStringLiteral("انتقال کالا به انبار دیگر"), QStringLiteral("لیست ورودی و خروجی کالا"),
                              QStringLiteral("ویرایش"), QStringLiteral("کپی تنوع"), QStringLiteral("حذف تنوع کالا")}));
        // Movements, edit and copy, each from a newly opened sheet.
        for (int row : {3, 4, 5}) {
            ActivityViewSKU::openBottomSheet(v, {}, {}, v->sku());
            ScreenHost::settle();
            ScreenHost::clickSheetRow(row);
        }
        ActivityViewSKU::openBottomSheet(v, {}, {}, v->sku());
        ScreenHost::settle();
        // The transfer row opens no screen but a second sheet, whose rows 0 and 1 lead to the
        // transfer list and a new transfer.
        ScreenHost::clickSheetRow(2);
        QCOMPARE(sheetTitles(),
                 (QStringList{QStringLiteral("لیست انتقالات کالا"), QStringLiteral("انتقال جدید کالا")}));
        ScreenHost::clickSheetRow(0);
        ActivityViewSKU::openBottomSheet(v, {}, {}, v->sku());
        ScreenHost::settle();
        ScreenHost::clickSheetRow(2);
        ScreenHost::clickSheetRow(1);
        QCOMPARE(opened, (QStringList{QStringLiteral("ActivityReport:301"), QStringLiteral("ActivityAddOrEditSKU:301"),
                                      QStringLiteral("ActivityAddOrEditSKU:301:copy"),
                                      QStringLiteral("ActivityTransferList:301"),
                                      QStringLiteral("ActivityAddOrEditProductTransfer:301")}));

        // Without "edit_product" the sheet says so and the variant stays.
        employee({{QStringLiteral("view_product"), 2}});
        // The third argument is what runs after a deletion; here it closes the view. The refusal
        // must not reach it.
        ActivityViewSKU::openBottomSheet(
            v, {},
            [v] {
                if (v)
                    Common::closePage(v);
            },
            v->sku());
        ScreenHost::settle();
        ScreenHost::clickSheetRow(6);
        QVERIFY(MyPopup::topmost());
        // The refusal is shown over the sheet, which stays open.
        QVERIFY(MyBottomSheet::shown());
        ScreenHost::closeDialogs();
        QCOMPARE(testdb::row(QStringLiteral("sku"), QStringLiteral("sku_id = 301"))
                     .value(QStringLiteral("remove"))
                     .toLongLong(),
                 qint64(0));

        // With it, a confirmation, then the view closes itself.
        Access::setValue(QStringLiteral("edit_product"), 1);
        // Only "edit_product" is added; the view right set by employee() still holds.
        ActivityViewSKU::openBottomSheet(
            v, {},
            [v] {
                if (v)
                    Common::closePage(v);
            },
            v->sku());
        ScreenHost::settle();
        ScreenHost::clickSheetRow(6);
        // The sheet is gone by the time the confirmation asks.
        QVERIFY(!MyBottomSheet::shown());
        ScreenHost::pressYes();
        ScreenHost::settle();
        // The deletion callback closed the page, the view was destroyed and the QPointer became
        // null.
        QVERIFY(!v);
        // The row is still in the table, only marked as removed, so movements that refer to it
        // keep their variant.
        QCOMPARE(testdb::row(QStringLiteral("sku"), QStringLiteral("sku_id = 301"))
                     .value(QStringLiteral("remove"))
                     .toLongLong(),
                 qint64(1));
    }

    void listOrderPlaceholderAndDelete()
    {
        TestAccount acc(freshUser(QStringLiteral("vsku_list")));
        const WorkersDone workers{host};
        wire();
        shop(acc.user);
        // The list shows stored stock, so it is computed here first; the variant view does this
        // itself when it opens.
        Inventory::updateSKUInventory(300, 301);
        QPointer<ActivitySKUList> l = list(300);
        QCOMPARE(l->title(), QStringLiteral("لیست تنوع‌های کالای پیراهن"));
        QList<qint64> ids;
        for (const SKU_i &s : l->rows())
            ids << s.ID;
        QCOMPARE(ids, (QList<qint64>{303, 301, 302})); // stored order, not by name
        QVERIFY2(l->stockLine(301).contains(QStringLiteral(">9<"))
                     && l->stockLine(301).endsWith(QStringLiteral(" دست")),
                 qPrintable(l->stockLine(301)));

        // Deleting from a row's sheet takes the row away at once.
        l->openSheet(l->rows().at(0));
        ScreenHost::settle();
        ScreenHost::clickSheetRow(6);
        ScreenHost::pressYes();
        ScreenHost::settle();
        ids.clear();
        for (const SKU_i &s : l->rows())
            ids << s.ID;
        QCOMPARE(ids, (QList<qint64>{301, 302}));
        QVERIFY(!l->showsEmptyView());

        // A product id without variants gives the placeholder.
        QPointer<ActivitySKUList> empty = list(999);
        QVERIFY(empty->showsEmptyView());
    }

    // Stock lines of a product without a unit, and what is left of them for an employee who may
    // see only the stock of own products.
    void listStockLine()
    {
        TestAccount acc(freshUser(QStringLiteral("vsku_line")));
        const WorkersDone workers{host};
        wire();
        shop(acc.user);
        put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), qint64(402)},
                                    {QStringLiteral("product_id"), qint64(400)},
                                    {QStringLiteral("name"), QStringLiteral("سبز")}});
        Inventory::updateSKUInventory(400, 401);
        QPointer<ActivitySKUList> l = list(400);
        // No unit: the number and a blank.
        QVERIFY2(l->stockLine(401).startsWith(QStringLiteral("موجودی "))
                     && l->stockLine(401).endsWith(QStringLiteral("> ")),
                 qPrintable(l->stockLine(401)));
        employee({{QStringLiteral("view_product"), 2}, {QStringLiteral("view_inventory"), 1}});
        // The list was loaded with full rights, so it must load again for the new ones to count.
        l->loadData();
        ScreenHost::settle();
        QCOMPARE(l->stockLine(401), QString()); // another user's product
        QPointer<ActivitySKUList> own = list(300);
        // Product 300 was inserted by the signed-in user, so level 1 is enough for it.
        QVERIFY(!own->stockLine(301).isEmpty());
    }

    // Reaches the variant list the way a user does, from the product list through the product's
    // sheet, and goes on to a variant.
    void productSheetListsVariants()
    {
        TestAccount acc(freshUser(QStringLiteral("vsku_entry")));
        const WorkersDone workers{host};
        wire();
        shop(acc.user);
        auto *products = new ActivityListProduct({}, {});
        Common::openActivity(products);
        ScreenHost::settle();
        products->openBottomSheet(300);
        ScreenHost::settle();
        // The advanced product's menu: its variant list opens over the menu.
        const int at = int(sheetTitles().indexOf(QStringLiteral("لیست تنوع‌های کالا")));
        QVERIFY(at >= 0);
        ScreenHost::clickSheetRow(at);
        auto *l = qobject_cast<ActivitySKUList *>(host.navigator()->top());
        QVERIFY(l);
        // The three variants of product 300; 401 belongs to the other product and stays out.
        QCOMPARE(l->rows().size(), 3);
        l->openSku(301);
        ScreenHost::settle();
        QVERIFY(qobject_cast<ActivityViewSKU *>(host.navigator()->top()));
        Common::closePage(host.navigator()->top());
        ScreenHost::settle();
        // A normal product has no variants entry.
        put(QStringLiteral("product"),
            {{QStringLiteral("product_id"), qint64(500)}, {QStringLiteral("name"), QStringLiteral("قند")}});
        products->openBottomSheet(500);
        ScreenHost::settle();
        QVERIFY(!sheetTitles().contains(QStringLiteral("لیست تنوع‌های کالا")));
    }

    // Takes pictures of list, view and sheet in both themes. Nothing is compared; apart from
    // errors on the way, only a profit that never arrives fails it.
    void shots()
    {
        TestAccount acc(freshUser(QStringLiteral("vsku_shots")), TestAccount::Create::Schema, 3);
        const WorkersDone workers{host};
        wire();
        shop(acc.user);
        for (int theme : {0, 1}) {
            // Set before the screens are built, so that they are created in the theme of the
            // picture.
            G::selected_theme_id = theme;
            const QString suffix = theme ? QStringLiteral("_dark") : QStringLiteral("_light");
            QPointer<ActivitySKUList> l = list(300);
            host.shot(QStringLiteral("sku_list") + suffix);
            QPointer<ActivityViewSKU> v = view(301);
            // Without this wait the picture could show the text for a running calculation instead
            // of the profit.
            QVERIFY(waitForProfit(v));
            host.shot(QStringLiteral("sku_view") + suffix);
            if (auto *area = v->findChild<QScrollArea *>())
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            host.shot(QStringLiteral("sku_view_end") + suffix);
            ActivityViewSKU::openBottomSheet(v, {}, {}, v->sku());
            ScreenHost::settle();
            host.shot(QStringLiteral("sku_sheet") + suffix);
            ScreenHost::closeDialogs();
            // Both pages are closed in each round, so the dark round starts from the same blank
            // page as the light one.
            Common::closePage(v);
            Common::closePage(l);
            ScreenHost::settle();
        }
    }
};

// Widgets need a full GUI application, which this main provides. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_VariantScreens)
#include "tst_variant_screens.moc"
