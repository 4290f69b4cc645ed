// The line editor's frame on its host, headless: the buttons of each mode, the pickers it opens
// and what their answers open, the return picker without a person, the list menu, and the wide
// or narrow lines by the window's width.
#include "../LineFixture.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"
#include "TempEnv.h"
#include "screens/LineItemsHost.h"

#include "core/Formater.h"
#include "core/ScreenHooks.h"
#include "db/Settings.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "lineitems/screens/ListMakerView.h"
#include "lineitems/screens/WideLineTable.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyText.h"

#include <QApplication>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

namespace {

// A fresh account for every test function and every row of a table.
QString freshUser(const char *stem)
{
    // The counter lives for the whole run and is shared by the stems, so two calls never give the
    // same name: four rows of one table take 1 to 4 and the next test goes on with 5.
    static int n = 0;
    return QString::fromLatin1(stem) + QString::number(++n);
}

// Keeps the order of buttons(), so a comparison with an expected list checks the order on screen
// as well as the texts.
QStringList buttonTexts(const ListMakerView *view)
{
    QStringList out;
    for (const MyBtn *b : view->buttons())
        out << b->text();
    return out;
}

// Finds a button by its exact text and gives the first match, or null when there is none. The
// callers click the result at once, so the text must be one that the current mode shows.
MyBtn *button(const ListMakerView *view, const QString &text)
{
    for (MyBtn *b : view->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

// What the registry was asked to open, and the fallback pages shown.
struct Opened
{
    QStringList names;
    QList<ScreenHooks::Args> args;
    QStringList fallbacks;
};

// Builds a new record and puts hooks that write to it in place of those of the last call. A test
// calls it again before the next click, so at(0) and the whole-list comparisons see only what
// happened since. The hooks hold the record by shared pointer, which keeps it alive as long as
// either side needs it.
std::shared_ptr<Opened> watchScreens(const QVariant &answer)
{
    auto o = std::make_shared<Opened>();
    for (const QString &name : {QStringLiteral("ActivitySelectProduct"), QStringLiteral("ActivitySelect"),
                                QStringLiteral("ActivitySelectProductFromTransactions"),
                                QStringLiteral("ActivityListProduct.startCreateNewPoroduct")}) {
        // The hook opens no page. It gives the prepared answer back within the same call, so one
        // click runs both the request and whatever the view does with the result.
        ScreenHooks::set(name, [o, name, answer](const ScreenHooks::Args &args, std::function<void()>) {
            o->names << name;
            o->args << args;
            ScreenHooks::giveResult(args, answer);
        });
    }
    // Joins the name, a space, the key and the id with nothing between the last two; a missing
    // argument becomes an empty string. Key product1 gives "loadProductInPopup product1", id 81
    // gives "loadServiceInPopup 81", and a request with neither ends in the bare space.
    ScreenHooks::setFallback([o](const QString &name, const ScreenHooks::Args &args, std::function<void()>) {
        o->fallbacks << name + QLatin1Char(' ') + args.value(QStringLiteral("key")).toString()
                            + args.value(QStringLiteral("id")).toString();
    });
    return o;
}

} // namespace

// Each test builds its own account, window and page as locals, in that order, and only TempEnv is
// shared. What outlives the locals, the open dialogs and the screen hooks, is undone in cleanup().
class tst_ListMakerView : public QObject
{
    Q_OBJECT
    TempEnv env;

    // Shows a new page and lets the event loop settle, so the work the page does on show is
    // finished when the caller gets the pointer. A ScreenHost must exist before the call. The
    // tests use the page but don't delete it.
    static LineItemsHost *open(const LineItemsHost::Options &options)
    {
        auto *page = new LineItemsHost(options);
        Common::openActivity(page);
        drive::settle();
        return page;
    }

private slots:
    // Runs after each function and each data row, also when a check failed and left the function
    // early, so closing dialogs belongs here and not only at the end of a test.
    void cleanup()
    {
        drive::closeDialogs();
        ScreenHooks::reset();
    }

    void buttonsByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("buttons");
        const QStringList full{"انتخاب کالا", "کالای جدید", "خدمات", "هزینه", "ردیف جدید"};
        const QStringList back{"انتخاب کالا", "انتخاب کالا از لیست معاملات"};
        QTest::newRow("purchase") << 1 << full;
        QTest::newRow("sale") << 2 << full;
        QTest::newRow("return to a supplier") << 4 << back;
        QTest::newRow("return from a customer") << 5 << back;
    }
    void buttonsByMode()
    {
        TestAccount acc(freshUser("lmv_buttons"));
        linetest::catalogue(acc.user);
        ScreenHost host({900, 600});
        QFETCH(int, mode);
        LineItemsHost *page = open({.mode = mode, .buyer_id = 3, .seller_id = -1});
        ListMakerView *view = page->view();
        // Compares with the "buttons" column of the current row, so purchase and sale must both
        // show the same five texts and the two returns the same two.
        QTEST(buttonTexts(view), "buttons");
        // Started on show: the candidates are read, the search field has the focus.
        QCOMPARE(page->maker().state().product_service_cost_array.size(), qsizetype(9));
        QVERIFY(page->maker().refresh);
        // Focus may arrive only after some events, so the check is retried. It asks the window for
        // its focus widget, which works even when the platform doesn't make the window active.
        QTRY_COMPARE(view->window()->focusWidget(), view->searchField()->editor());
    }

    void pickersAndTheirAnswers()
    {
        TestAccount acc(freshUser("lmv_pickers"));
        linetest::catalogue(acc.user);
        ScreenHost host({900, 600});
        LineItemsHost *page = open({.mode = 2, .buyer_id = 3, .seller_id = -1});
        ListMakerView *view = page->view();
        ListMakerState &s = page->maker().state();

        auto o = watchScreens(QStringList{QStringLiteral("product1"), QStringLiteral("sku41")});
        // A leftover selection is planted here so that the empty list checked below proves that
        // picking products clears the picked movements.
        s.selected_inouts = {9};
        button(view, QStringLiteral("انتخاب کالا"))->click();
        drive::settle();
        QCOMPARE(o->names, QStringList{"ActivitySelectProduct"});
        QCOMPARE(o->args.at(0).value(QStringLiteral("multi")).toBool(), true);
        QCOMPARE(s.selected_products, (QStringList{"product1", "sku41"}));
        QVERIFY(s.selected_inouts.isEmpty());
        // Two items were picked but only the first opens a popup; sku41 just waits in
        // selected_products.
        QCOMPARE(o->fallbacks, QStringList{"loadProductInPopup product1"});

        // This picker answers with a single number instead of a list of keys, and the popup is
        // then asked for by id.
        o = watchScreens(qint64(81));
        button(view, QStringLiteral("خدمات"))->click();
        drive::settle();
        QCOMPARE(o->args.at(0).value(QStringLiteral("kind")).toString(), QStringLiteral("service"));
        QCOMPARE(o->fallbacks, QStringList{"loadServiceInPopup 81"});

        o = watchScreens(qint64(91));
        button(view, QStringLiteral("هزینه"))->click();
        drive::settle();
        QCOMPARE(o->args.at(0).value(QStringLiteral("kind")).toString(), QStringLiteral("invoice_cost"));
        QCOMPARE(o->fallbacks, QStringList{"loadInvoiceCostInPopup 91"});

        // A new product: the candidates are read again and its popup opens.
        linetest::put(QStringLiteral("product"),
                      {{QStringLiteral("product_id"), qint64(700)}, {QStringLiteral("name"), QStringLiteral("تازه")}});
        // The product is already stored at this point, and the hook only reports its id, as if a
        // page had just saved it. The view turns the number 700 into the key product700, and the
        // candidates grow from 9 to 10.
        o = watchScreens(qint64(700));
        button(view, QStringLiteral("کالای جدید"))->click();
        drive::settle();
        QCOMPARE(o->names, QStringList{"ActivityListProduct.startCreateNewPoroduct"});
        QCOMPARE(s.product_service_cost_array.size(), qsizetype(10));
        QCOMPARE(o->fallbacks, QStringList{"loadProductInPopup product700"});
        // An answer of 0 stands for no product created, so no popup may follow.
        o = watchScreens(qint64(0));
        button(view, QStringLiteral("کالای جدید"))->click();
        drive::settle();
        QVERIFY(o->fallbacks.isEmpty());

        o = watchScreens(QVariant());
        button(view, QStringLiteral("ردیف جدید"))->click();
        drive::settle();
        // A free row refers to no item, so neither key nor id is passed and the expected text ends
        // in a space.
        QCOMPARE(o->fallbacks, QStringList{"loadYehoiInPopup "});

        // Nothing picked opens nothing.
        o = watchScreens(QStringList{});
        button(view, QStringLiteral("انتخاب کالا"))->click();
        drive::settle();
        QVERIFY(o->fallbacks.isEmpty());
    }

    void returnPickers()
    {
        TestAccount acc(freshUser("lmv_returns"));
        linetest::catalogue(acc.user);
        ScreenHost host({900, 600});
        // A buyer_id of 0 counts as no person chosen, which is what the first click below depends
        // on.
        LineItemsHost *page = open({.mode = 5, .buyer_id = 0, .seller_id = -1});
        ListMakerView *view = page->view();
        ListMakerState &s = page->maker().state();

        // No person: the notice, nothing opens.
        auto o = watchScreens(QVariantList{qint64(501)});
        s.selected_products = {QStringLiteral("product2")};
        button(view, QStringLiteral("انتخاب کالا از لیست معاملات"))->click();
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(drive::dialogText(), QStringLiteral("شخص انتخاب نشده است."));
        QVERIFY(o->names.isEmpty());
        // The earlier product selection is dropped even though the missing person stops the picker
        // from opening.
        QVERIFY(s.selected_products.isEmpty());
        drive::closeDialogs();

        // The person is set on the maker of the page already open, so the next click must read the
        // current value and not one kept from the start. The same record still serves, as the
        // refused click wrote nothing to it.
        page->maker().buyer_id = 12;
        button(view, QStringLiteral("انتخاب کالا از لیست معاملات"))->click();
        drive::settle();
        QCOMPARE(o->names, QStringList{"ActivitySelectProductFromTransactions"});
        QCOMPARE(o->args.at(0).value(QStringLiteral("isBackFromSell")).toBool(), true);
        QCOMPARE(o->args.at(0).value(QStringLiteral("person_id")).toLongLong(), qint64(12));
        // The answer is a list of movement ids here, so it lands in selected_inouts, and its first
        // id is passed to the return popup.
        QCOMPARE(s.selected_inouts, QList<qint64>{501});
        QCOMPARE(o->fallbacks, QStringList{"loadProductInPopup_only_back_product 501"});

        // Picked products in a return open the return popup with no movement row.
        o = watchScreens(QStringList{QStringLiteral("product3")});
        button(view, QStringLiteral("انتخاب کالا"))->click();
        drive::settle();
        QCOMPARE(o->fallbacks, QStringList{"loadProductInPopup_only_back_product product3"});

        // A return to a supplier is not a return from a sale.
        LineItemsHost *supplier = open({.mode = 4, .buyer_id = -1, .seller_id = 30});
        // Mode 4 takes the person from seller_id, here 30, where mode 5 took buyer_id. The empty
        // answer also shows that picking no movement opens no popup.
        o = watchScreens(QVariantList{});
        button(supplier->view(), QStringLiteral("انتخاب کالا از لیست معاملات"))->click();
        drive::settle();
        QCOMPARE(o->args.at(0).value(QStringLiteral("isBackFromSell")).toBool(), false);
        QCOMPARE(o->args.at(0).value(QStringLiteral("person_id")).toLongLong(), qint64(30));
        QVERIFY(o->fallbacks.isEmpty());
    }

    // Walks over the limit in both directions: 700 is the last narrow width and 701 the first wide
    // one. The object name tells which lines view is really in place, beside what isWide()
    // reports.
    void wideAndNarrow()
    {
        TestAccount acc(freshUser("lmv_width"));
        ScreenHost host({700, 600});
        LineItemsHost *page = open({.mode = 2});
        ListMakerView *view = page->view();
        QVERIFY(!view->isWide());
        QCOMPARE(view->linesView()->objectName(), QStringLiteral("narrowLines"));
        host.window()->resize(701, 600);
        drive::settle();
        QVERIFY(view->isWide());
        QCOMPARE(view->linesView()->objectName(), QStringLiteral("wideLines"));
        host.window()->resize(1200, 600);
        drive::settle();
        QVERIFY(view->isWide());
        host.window()->resize(700, 600);
        drive::settle();
        QVERIFY(!view->isWide());
        QCOMPARE(view->linesView()->objectName(), QStringLiteral("narrowLines"));
        QVERIFY(view->searchField());
        // The gallery's fixed layouts.
        view->setForcedLayout(true);
        QVERIFY(view->isWide());
        // Without a forced layout the width decides again, and the window is still 700 wide, so
        // the view turns narrow.
        view->setForcedLayout(std::nullopt);
        QVERIFY(!view->isWide());
    }

    void listMenuAndTotal()
    {
        TestAccount acc(freshUser("lmv_menu"));
        linetest::catalogue(acc.user);
        ScreenHost host({900, 600});
        LineItemsHost *page = open({.mode = 2, .buyer_id = 3, .seller_id = -1, .haveTax = true});
        ListMaker &maker = page->maker();
        ListMakerView *view = page->view();

        // Copying nothing says so.
        view->openListMenu();
        drive::settle();
        QVERIFY(drive::tapRow(QStringLiteral("کپی لیست")));
        // Choosing a row closes the menu, so no popup may be left when the notice shows.
        QVERIFY(!MyPopup::topmost());
        auto *snack = qobject_cast<QWidget *>(Common::currentSnackBar());
        QVERIFY(snack);
        QVERIFY(snack->findChild<MyText *>()
                && snack->findChild<MyText *>()->sourceText() == QStringLiteral("لیست خالی می‌باشد."));

        maker.state().loadProductToListFast(QStringLiteral("product1"), 0, 3);
        maker.lines.last()->tax = 9;
        // The tax was written straight into the line, which updates no totals by itself. Three
        // pieces at the catalogue's sale price of 100 make 300, and 9 percent adds 27, hence 327.
        maker.state()._refreshParentTotals();
        QCOMPARE(page->totalText()->sourceText(), QStringLiteral("جمع فاکتور: ") + Formater::formater(327));
        view->openListMenu();
        drive::settle();
        QVERIFY(drive::tapRow(QStringLiteral("کپی لیست")));
        // Copying leaves the encoded list in Settings, and the paste below adds to the present
        // lines instead of replacing them: one line becomes two and 327 becomes 654.
        QCOMPARE(Settings::getString(ListMaker::copyKey), ListStruct::encode(maker.lines));
        view->openListMenu();
        drive::settle();
        QVERIFY(drive::tapRow(QStringLiteral("چسباندن لیست")));
        QCOMPARE(maker.lines.size(), qsizetype(2));
        QCOMPARE(page->totalText()->sourceText(), QStringLiteral("جمع فاکتور: ") + Formater::formater(654));
        // The lines view shows both lines.
        QCOMPARE(view->wideTable()->model()->lineCount(), 2);

        // With an inout_id the first line must survive emptying as a removed one, while the pasted
        // line without it is dropped. That is why one line remains in the maker and none in the
        // table.
        maker.lines.first()->inout_id = 44;
        // Read just before the menu opens, so the check counts only the refresh caused by emptying
        // the list, which must be exactly one.
        const int before = page->rootRefreshes();
        view->openListMenu();
        drive::settle();
        QVERIFY(drive::tapRow(QStringLiteral("خالی کردن لیست")));
        QCOMPARE(page->rootRefreshes(), before + 1);
        QCOMPARE(maker.lines.size(), qsizetype(1));
        QVERIFY(maker.lines.first()->is_remove);
        QCOMPARE(page->totalText()->sourceText(), QStringLiteral("جمع فاکتور: ") + Formater::formater(0));
        QCOMPARE(view->wideTable()->model()->lineCount(), 0);

        // The section's menu button opens the same menu.
        QToolButton *more = view->section()->moreButton();
        QVERIFY(more);
        more->click();
        drive::settle();
        QVERIFY(MyPopup::topmost());
    }
};

QTEST_MAIN(tst_ListMakerView)
#include "tst_list_maker_view.moc"
