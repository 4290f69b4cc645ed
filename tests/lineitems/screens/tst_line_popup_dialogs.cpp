// The product and return line popups as the frame opens them, headless on the line editor's
// host: the picked queue worked through in turn, the fields and labels of each mode, a refusal,
// and the production formula's answer.
#include "../LineFixture.h"
#include "screens/LineItemsHost.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"
#include "TempEnv.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/ScreenHooks.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "lineitems/screens/FreeRowPopup.h"
#include "lineitems/screens/InvoiceCostLinePopup.h"
#include "lineitems/screens/LineItemScreens.h"
#include "lineitems/screens/LineQuickEdits.h"
#include "lineitems/screens/ListMakerView.h"
#include "lineitems/screens/ProductLinePopup.h"
#include "lineitems/screens/ReturnLinePopup.h"
#include "lineitems/screens/ServiceLinePopup.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// The counter is shared by all stems and goes up with each call, so the data rows of one test get
// separate accounts too, for example lpd_fields2 and lpd_fields3.
QString freshUser(const char *stem)
{
    static int n = 0;
    return QString::fromLatin1(stem) + QString::number(++n);
}

// Looks only inside the topmost dialog. The result is null when no dialog is open, and also when
// the wanted popup lies beneath another one, such as a refusal message.
template <typename Popup>
Popup *shown()
{
    MyPopupDialog *d = MyPopup::topmost();
    return d ? d->findChild<Popup *>() : nullptr;
}

// Keeps the order in which findChildren meets the buttons, which matters where a test compares the
// whole list.
QStringList buttonTexts(QWidget *popup)
{
    QStringList out;
    for (MyBtn *b : popup->findChildren<MyBtn *>())
        out << b->text();
    return out;
}

// True means that a button with this text was found and clicked, not that the popup accepted the
// input; callers check the outcome separately.
bool press(QWidget *popup, const QString &text)
{
    for (MyBtn *b : popup->findChildren<MyBtn *>())
        if (b->text() == text) {
            // The click may close the popup and take its buttons with it, so the loop is left
            // right after it without touching the list again.
            b->click();
            drive::settle();
            return true;
        }
    return false;
}

// Replaces the content of the field with this object name. A failed check inside returns from this
// helper only: the test is marked as failed, but the caller goes on with its next line.
void type(QWidget *popup, const char *field, const QString &text)
{
    auto *f = popup->findChild<MyEditText *>(QString::fromLatin1(field));
    QVERIFY(f);
    auto *edit = qobject_cast<QLineEdit *>(f->editor());
    QVERIFY(edit);
    // With everything selected, the typed text takes the place of the old value instead of being
    // added to it.
    edit->selectAll();
    // One key carrying the whole text: Qt Test types only Latin letters one by one.
    QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, text, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, text, Qt::NoModifier);
}

// Gives an empty string when the popup has no such label, which is what the last of a queue is
// expected to show.
QString waiting(QWidget *popup)
{
    auto *t = popup->findChild<MyText *>(QStringLiteral("waitingCount"));
    return t ? t->sourceText() : QString();
}

} // namespace

// Each test follows the same order: sign in, fill the catalogue, create the host, then open the
// page, since every step builds on the one before. The locals are destroyed in reverse, so the
// host goes before the account. Screens that the page would open for a choice are replaced through
// ScreenHooks by lambdas that answer at once.
class tst_LinePopupDialogs : public QObject
{
    Q_OBJECT
    TempEnv env;

    // Installs the line screens before the page exists, so that the popups it asks for are known.
    // The page goes to Common::openActivity, and the tests only keep a plain pointer that they
    // never delete.
    static LineItemsHost *open(const LineItemsHost::Options &options)
    {
        LineItemScreens::install();
        auto *page = new LineItemsHost(options);
        Common::openActivity(page);
        drive::settle();
        return page;
    }

private slots:
    // Qt Test runs this after each test and each data row, also after a failure, so a dialog left
    // open does not become the topmost one of the next test.
    void cleanup()
    {
        drive::closeDialogs();
        // Some hooks hold references to locals of the test that has just ended, so they have to go
        // before anything can call them again.
        ScreenHooks::reset();
    }

    // Picks three items at once and adds them one by one through the popup, then reopens the first
    // line to delete it.
    void pickedInTurn()
    {
        TestAccount acc(freshUser("lpd_queue"));
        linetest::catalogue(acc.user);
        ScreenHost host({900, 700});
        LineItemsHost *page = open({.mode = 2, .buyer_id = 3, .seller_id = -1});
        ScreenHooks::set(
            QStringLiteral("ActivitySelectProduct"), [](const ScreenHooks::Args &args, std::function<void()>) {
                // The answer is a list of keys, each a kind followed by an id: two plain products
                // and variant 41 of product 4.
                ScreenHooks::giveResult(
                    args, QStringList{QStringLiteral("product1"), QStringLiteral("product2"), QStringLiteral("sku41")});
            });
        for (MyBtn *b : page->view()->buttons())
            if (b->text() == QStringLiteral("انتخاب کالا"))
                b->click();
        drive::settle();
        // Taken once the first popup is up, so that only refreshes caused by adding lines are
        // counted.
        const int before = page->rootRefreshes();
        QStringList names;
        // The expected counter includes the item on show: 3, then 2. For the last item there is no
        // counter, and the button that adds all of them is gone as well.
        for (const QString &count : {QStringLiteral("3"), QStringLiteral("2"), QString()}) {
            ProductLinePopup *p = shown<ProductLinePopup>();
            QVERIFY(p);
            names << p->form().line()->name;
            QCOMPARE(waiting(p), count);
            QCOMPARE(buttonTexts(p).contains(QStringLiteral("افزودن همه")), !count.isEmpty());
            type(p, "count", QStringLiteral("2"));
            // Adding a line brings up the popup of the next item, which is why the loop looks up
            // the popup afresh on each round.
            QVERIFY(press(p, QStringLiteral("افزودن کالا به لیست")));
        }
        QVERIFY(!shown<ProductLinePopup>());
        // A variant's line is named after its product and itself together, here product 4 followed
        // by variant 41.
        QCOMPARE(names, (QStringList{"سیب", "نان", "کیف قرمز"}));
        QCOMPARE(page->maker().lines.size(), qsizetype(3));
        QCOMPARE(page->maker().lines.at(2)->count, 2.0);
        QVERIFY(page->rootRefreshes() > before);
        // Two of each at the selling price: 200 + 400 + 82 = 682.
        QCOMPARE(page->totalText()->sourceText(),
                 QStringLiteral("جمع فاکتور: ") + Formater::formater(2 * 100 + 2 * 200 + 2 * 41));

        // An existing line: "ذخیره" and "حذف ردیف"; deleting keeps it, marked.
        page->maker().state().loadProductInPopup(QString(), page->maker().lines.at(0));
        drive::settle();
        ProductLinePopup *p = shown<ProductLinePopup>();
        QVERIFY(p);
        QCOMPARE(buttonTexts(p), (QStringList{"ذخیره", "حذف ردیف"}));
        QVERIFY(press(p, QStringLiteral("حذف ردیف")));
        // The line stays in the list, so the indexes of the others do not move. The row numbers do
        // skip it, and the line at index 1 now carries row number 1.
        QVERIFY(page->maker().lines.at(0)->is_remove);
        QCOMPARE(page->maker().lines.at(1)->invoice_row_id, qint64(1));
    }

    // The two modes are opposites here: a purchase asks for an expiry date and shows no reference
    // prices, a sale the other way round.
    void fieldsByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("feeLabel");
        QTest::addColumn<bool>("expiry");
        QTest::addColumn<bool>("references");
        QTest::newRow("purchase") << 1 << "قیمت خرید" << true << false;
        QTest::newRow("sale") << 2 << "قیمت فروش" << false << true;
    }
    void fieldsByMode()
    {
        TestAccount acc(freshUser("lpd_fields"));
        linetest::catalogue(acc.user);
        ScreenHost host({900, 700});
        QFETCH(int, mode);
        LineItemsHost *page = open({.mode = mode, .buyer_id = 3, .seller_id = -1});
        // Product 3 is the one with a sub-unit, which the unit switch below needs.
        page->maker().state().loadProductInPopup(QStringLiteral("product3"));
        drive::settle();
        ProductLinePopup *p = shown<ProductLinePopup>();
        QVERIFY(p);
        // The host is 900 wide, so this shows that the popup keeps to a width of its own instead
        // of filling the window.
        QVERIFY(p->width() <= 500);
        QFETCH(QString, feeLabel);
        // Only the beginning is compared, as the label may go on after these words.
        QVERIFY(p->findChild<MyEditText *>(QStringLiteral("fee"))->labelText().startsWith(feeLabel));
        // The widget is looked up by name and its mere presence is compared with the data column,
        // so a null pointer is the expected result in one of the modes.
        QTEST(bool(p->findChild<MyDateView *>(QStringLiteral("expiry"))), "expiry");
        QTEST(bool(p->findChild<QWidget *>(QStringLiteral("referencePrices"))), "references");
        QCOMPARE(p->findChild<MyEditText *>(QStringLiteral("count"))->labelText(), QStringLiteral("کارتن"));
        auto *unit = p->findChild<QToolButton *>(QStringLiteral("unitSwitch"));
        QVERIFY(unit);
        // The tool tip names the unit a click would switch to, while the label of the count field
        // names the current one. After the click both have changed over.
        QCOMPARE(unit->toolTip(), QStringLiteral("تغییر به واحد فرعی"));
        unit->click();
        drive::settle();
        QCOMPARE(unit->toolTip(), QStringLiteral("تغییر به واحد اصلی"));
        QCOMPARE(p->findChild<MyEditText *>(QStringLiteral("count"))->labelText(), QStringLiteral("عدد"));
        // Switching loads the stored price of the piece, 100 when buying and 160 when selling.
        // Dividing the carton price would give 150 for the sale.
        QCOMPARE(p->findChild<MyEditText *>(QStringLiteral("fee"))->text(), Formater::formater(mode == 1 ? 100 : 160));

        // A negative sum is refused under "توجه" and nothing is added.
        type(p, "off", QStringLiteral("1000"));
        // A discount of 1000 outweighs the row at a piece price of 100 or 160, and the popup says
        // so in place of the sum before anything is pressed.
        QCOMPARE(p->findChild<MyText *>(QStringLiteral("rowSum"))->sourceText(),
                 QStringLiteral("جمع ردیف نمی‌تواند منفی باشد"));
        QVERIFY(press(p, QStringLiteral("افزودن کالا به لیست")));
        QCOMPARE(drive::dialogText(), QStringLiteral("جمع ردیف نمی‌تواند منفی باشد"));
        // The button was there and was clicked, so it is the empty list that proves the refusal.
        QVERIFY(page->maker().lines.isEmpty());
    }

    // Follows a formula from the line to the production screen and back: the hook records what it
    // was asked and answers with a new formula.
    void formulaAnswer()
    {
        TestAccount acc(freshUser("lpd_formula"));
        linetest::catalogue(acc.user);
        ScreenHost host({900, 700});
        LineItemsHost *page = open({.mode = 2});
        auto line = page->maker().state().loadProductToListFast(QStringLiteral("product1"));
        // A text that is not valid JSON, so finding it again in the arguments shows that the
        // formula is passed on as it stands.
        line->productionFormula = QStringLiteral("[]x");
        ScreenHooks::Args asked;
        ScreenHooks::set(QStringLiteral("ActivityProduction"),
                         [&asked](const ScreenHooks::Args &args, std::function<void()>) {
                             // Copied out so the arguments can be checked after the hook has
                             // returned.
                             asked = args;
                             ScreenHooks::giveResult(args, QStringLiteral("[{\"product_id\":2}]"));
                         });
        page->maker().state().loadProductInPopup(QString(), line);
        drive::settle();
        ProductLinePopup *p = shown<ProductLinePopup>();
        QVERIFY(p);
        QToolButton *formula = nullptr;
        // The button is recognised by its tool tip, because other tool buttons may sit in the same
        // popup.
        for (QToolButton *b : p->findChildren<QToolButton *>())
            if (b->toolTip() == QStringLiteral("تغییر فرمول ساخت"))
                formula = b;
        QVERIFY(formula);
        formula->click();
        drive::settle();
        QCOMPARE(asked.value(QStringLiteral("key")).toString(), QStringLiteral("product1"));
        QCOMPARE(asked.value(QStringLiteral("formula")).toString(), QStringLiteral("[]x"));
        // The answer reaches the line at once, with no press on the save button in between.
        QCOMPARE(line->productionFormula, QStringLiteral("[{\"product_id\":2}]"));
        auto *snack = qobject_cast<QWidget *>(Common::currentSnackBar());
        // The cast gives null when no snack bar is showing, so the pointer is tested before its
        // text is looked for.
        QVERIFY(snack && snack->findChild<MyText *>());
        QCOMPARE(snack->findChild<MyText *>()->sourceText(), QStringLiteral("تغییرات با موفقیت ثبت شد."));
    }

    // Picks three earlier movements for a return and takes them over together with a single
    // button.
    void returnFromTransactions()
    {
        TestAccount acc(freshUser("lpd_return"));
        linetest::catalogue(acc.user);
        ScreenHost host({900, 700});
        LineItemsHost *page = open({.mode = 5, .buyer_id = 3, .seller_id = -1});
        ScreenHooks::set(QStringLiteral("ActivitySelectProductFromTransactions"),
                         [](const ScreenHooks::Args &args, std::function<void()>) {
                             // These are ids of movement rows, not product keys, so each return
                             // line can be tied to the movement it came from.
                             ScreenHooks::giveResult(args, QVariantList{qint64(501), qint64(502), qint64(503)});
                         });
        for (MyBtn *b : page->view()->buttons())
            if (b->text() == QStringLiteral("انتخاب کالا از لیست معاملات"))
                b->click();
        drive::settle();
        ReturnLinePopup *p = shown<ReturnLinePopup>();
        QVERIFY(p);
        QVERIFY(
            p->findChild<MyEditText *>(QStringLiteral("fee"))->labelText().startsWith(QStringLiteral("قیمت برگشت")));
        // 95 is the price of movement 501; the product itself sells at 100, so the fee comes from
        // the movement.
        QCOMPARE(p->findChild<MyEditText *>(QStringLiteral("fee"))->text(), Formater::formater(95));
        QCOMPARE(waiting(p), QStringLiteral("3"));
        // A return popup has no discount field, unlike the product popup used in the other tests.
        QVERIFY(!p->findChild<MyEditText *>(QStringLiteral("off")));
        // Takes the item on show and the two still waiting in one go, so no further popup appears.
        QVERIFY(press(p, QStringLiteral("افزودن همه")));
        QVERIFY(!shown<ReturnLinePopup>());
        QCOMPARE(page->maker().lines.size(), qsizetype(3));
        // The line remembers the movement it returns, the third of those picked.
        QCOMPARE(page->maker().lines.at(2)->back_attach_id, qint64(503));
    }

    // Adds a service, an invoice cost and a free row in turn, so that their order in the list and
    // the common total can be checked.
    void smallPopupsFromTheFrame()
    {
        TestAccount acc(freshUser("lpd_small"));
        linetest::catalogue(acc.user);
        ScreenHost host({900, 700});
        LineItemsHost *page = open({.mode = 2, .buyer_id = 3, .seller_id = -1});
        // The hook below holds this by reference, so one hook serves both choices: service 81
        // first and, once the value is changed, cost 91.
        qint64 picked = 81;
        ScreenHooks::set(
            QStringLiteral("ActivitySelect"),
            [&picked](const ScreenHooks::Args &args, std::function<void()>) { ScreenHooks::giveResult(args, picked); });
        // Clicks a button of the page itself, where press() works inside a popup. A text that
        // matches no button goes unnoticed here and fails at the check for the popup that follows.
        const auto tap = [page](const QString &text) {
            for (MyBtn *b : page->view()->buttons())
                if (b->text() == text)
                    b->click();
            drive::settle();
        };
        tap(QStringLiteral("خدمات"));
        ServiceLinePopup *service = shown<ServiceLinePopup>();
        QVERIFY(service);
        QCOMPARE(service->form().line()->name, QStringLiteral("نصب"));
        QVERIFY(press(service, QStringLiteral("افزودن به لیست")));
        // Closes whatever is still open, so that the next popup is the topmost dialog and shown()
        // can find it.
        drive::closeDialogs();
        picked = 91;
        tap(QStringLiteral("هزینه"));
        InvoiceCostLinePopup *cost = shown<InvoiceCostLinePopup>();
        QVERIFY(cost);
        type(cost, "fee", QStringLiteral("7000"));
        QVERIFY(press(cost, QStringLiteral("افزودن به لیست")));
        drive::closeDialogs();
        tap(QStringLiteral("ردیف جدید"));
        FreeRowPopup *free = shown<FreeRowPopup>();
        QVERIFY(free);
        type(free, "title", QStringLiteral("حمل"));
        type(free, "count", QStringLiteral("1"));
        type(free, "fee", QStringLiteral("3000"));
        QVERIFY(press(free, QStringLiteral("افزودن ردیف به لیست")));
        QCOMPARE(page->maker().lines.size(), qsizetype(3));
        QCOMPARE(page->maker().lines.at(1)->invoice_cost_id, qint64(91));
        QCOMPARE(page->maker().lines.at(2)->name, QStringLiteral("حمل"));
        // The service has no price in the catalogue and none is typed, so it adds 0; with 7000 for
        // the cost and 1 * 3000 for the free row the total is 10000.
        QCOMPARE(page->totalText()->sourceText(), QStringLiteral("جمع فاکتور: ") + Formater::formater(10000));
    }

    // The untouched and cancelled rows expect the starting values with all their decimals, so
    // opening and saving must not round them to what the field displays.
    void quickEdits_data()
    {
        QTest::addColumn<bool>("fee");
        QTest::addColumn<QString>("typed"); // "-" leaves the field untouched
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("value");
        QTest::newRow("fee grouped") << true << "12,500"
                                     << "ذخیره" << 12500.0;
        QTest::newRow("fee emptied") << true << ""
                                     << "ذخیره" << 0.0;
        QTest::newRow("fee untouched") << true << "-"
                                       << "ذخیره" << 12345.678;
        QTest::newRow("fee cancelled") << true << "9"
                                       << "لغو" << 12345.678;
        QTest::newRow("count") << false << "4"
                               << "ذخیره" << 4.0;
        QTest::newRow("count untouched") << false << "-"
                                         << "ذخیره" << 0.125;
    }
    // Edits the fee or the count of a line through the small prompt and compares the line
    // afterwards.
    void quickEdits()
    {
        TestAccount acc(freshUser("lpd_quick"));
        linetest::catalogue(acc.user);
        ScreenHost host({900, 700});
        LineItemsHost *page = open({.mode = 2});
        auto line = page->maker().state().loadProductToListFast(QStringLiteral("product3"));
        // Set directly on the line to values that no catalogue price gives, so a result taken from
        // the product would stand out.
        line->fee = 12345.678;
        line->count = 0.125;
        line->isSub = true;
        QFETCH(bool, fee);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        MyPopupDialog *d = fee ? LineQuickEdits::updateFeePopup(page->maker(), line)
                               : LineQuickEdits::updateCountPopup(page->maker(), line);
        drive::settle();
        QVERIFY(d);
        auto *prompt = d->findChild<MyText *>(QStringLiteral("prompt"));
        QVERIFY(prompt);
        // The fee prompt names the currency. The count prompt names the unit, here the sub-unit,
        // because the line was switched to it above.
        QVERIFY(prompt->sourceText().contains(fee ? G::currency() : QStringLiteral("(عدد)")));
        if (typed != QLatin1String("-")) {
            auto *edit = qobject_cast<QLineEdit *>(d->findChild<MyEditText *>(QStringLiteral("value"))->editor());
            edit->selectAll();
            // An empty text would send no key at all, so the selected content is removed with a
            // key press.
            if (typed.isEmpty())
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, typed);
        }
        // Saving and cancelling both close the prompt, which the last check of this test confirms.
        QVERIFY(drive::answer(button));
        QTEST(fee ? line->fee : line->count, "value");
        QVERIFY(line->isSub); // the count popup leaves the unit
        QVERIFY(MyPopup::openDialogs().isEmpty());
    }

    // Sorting asks first: the same request is answered with no and then with yes, and only the
    // second may change the list.
    void sortAsks()
    {
        TestAccount acc(freshUser("lpd_sort"));
        linetest::catalogue(acc.user);
        ScreenHost host({900, 700});
        LineItemsHost *page = open({.mode = 2});
        ListMakerState &s = page->maker().state();
        s.loadProductToListFast(QStringLiteral("product1"));
        s.loadProductToListFast(QStringLiteral("product3"));
        // Loaded as 1, 3, 2, the fees read 100, 1800, 200, which is sorted in neither direction,
        // so a sort either way would be noticed.
        s.loadProductToListFast(QStringLiteral("product2"));
        const auto fees = [page] {
            QList<double> out;
            for (const auto &l : std::as_const(page->maker().lines))
                out << l->fee;
            return out;
        };
        LineQuickEdits::sortByPrice(page->maker());
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("مرتب‌سازی"));
        QCOMPARE(
            drive::dialogText(),
            QStringLiteral(
                "آیا برای مرتب‌سازی کالاها بر اساس فی اطمینان دارید؟"));
        QVERIFY(drive::answer(QStringLiteral("خیر")));
        QCOMPARE(fees(), (QList<double>{100, 1800, 200}));
        LineQuickEdits::sortByPrice(page->maker());
        drive::settle();
        QVERIFY(drive::answer(QStringLiteral("بله")));
        // Sorting by price puts the highest fee first.
        QCOMPARE(fees(), (QList<double>{1800, 200, 100}));
        LineQuickEdits::sortByName(page->maker());
        drive::settle();
        QCOMPARE(
            drive::dialogText(),
            QStringLiteral(
                "آیا برای مرتب‌سازی کالاها بر اساس حروف الفبا اطمینان دارید؟"));
        QVERIFY(drive::answer(QStringLiteral("بله")));
        // This product was last after the sort by price, so finding it first shows that the sort
        // by name took place.
        QCOMPARE(page->maker().lines.first()->name, QStringLiteral("سیب"));
    }
};

// The popups are widgets and need a full QApplication, so the variant without a GUI used by the
// label tests would not do here.
QTEST_MAIN(tst_LinePopupDialogs)
#include "tst_line_popup_dialogs.moc"
