// The invoice-cost list with its in-place search, the view with its sheet, and the editor,
// driven through their widgets.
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
#include "core/Formater.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "product/screens/ActivityAddOrEditInvoiceCost.h"
#include "product/screens/ActivityListInvoiceCost.h"
#include "product/screens/ActivityViewInvoiceCost.h"
#include "product/screens/CatalogItemScreens.h"
#include "records/InvoiceCost.h"
#include "ui/MyAppBar.h"
#include "ui/MyTableRow.h"

#include <QListView>
#include <QPointer>
#include <QtTest>

using namespace catalogtest;

namespace {

// Stores one invoice cost through the fixture and passes on what put returns. The id, name and
// inserting user come first and extra is appended after them, so a test spells out only the
// columns it cares about, such as a price or remove set to 1. The user goes in as plain text, so a
// row can belong to the account or to somebody else.
qint64 cost(qint64 id, const QString &name, const QString &by, KeyValues extra = {})
{
    KeyValues v{{InvoiceCost::ID, id}, {InvoiceCost::NAME, name}, {QStringLiteral("insert_by_user"), by}};
    v.append(extra);
    return put(InvoiceCost::TABLE, v);
}

// Keeps the order of the list, so a comparison with the result checks the sorting as well as the
// membership.
QStringList names(const QList<InvoiceCost_i> &list)
{
    QStringList out;
    for (const InvoiceCost_i &c : list)
        out << c.NAME;
    return out;
}

} // namespace

// Each test stores its rows first, opens a screen on the host's navigator, acts on the widgets and
// then reads the outcome in two places: what the screen shows and what the table holds. Screens
// that are expected to close themselves are held in a QPointer, which turns null once the widget
// is destroyed. ScreenHost::settle follows the steps whose effect arrives later, and a check
// without it asks for an immediate effect.
class tst_InvoiceCostScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Declared after env, so it is built after it and destroyed before it.
    ScreenHost host;

    // Finds pages that were opened without handing back a pointer, as InvoiceCost::view and the
    // view's edit do.
    QWidget *top() const { return host.navigator()->top(); }

private slots:
    void init()
    {
        QVERIFY(host.open(800, 700));
        host.paintThemeBackground();
        // A bare page lies at the bottom of the navigator, so closing the screen under test still
        // leaves a page below it.
        host.navigator()->push(new QWidget);
    }
    void cleanup()
    {
        // A refused save in editorSave returns with its message still open, so dialogs are closed
        // here, before the host goes.
        ScreenHost::closeDialogs();
        // The hooks of listLooksAndReloads hold references to that test's locals and must not
        // outlive it.
        ScreenHooks::reset();
        host.close();
        // The theme and the marketer flag are global state and would otherwise carry over into the
        // next test.
        G::selected_theme_id = 0;
        Login::setLogAsMarketer(false);
    }

    // A row gives the texts entered one after the other into the same search, and the names
    // expected after the last of them.
    void searchChangesTheShownListInPlace_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a") << QStringList{"a"} << QStringList{"A1", "A2"};
        QTest::newRow("a2") << QStringList{"a", "a2"} << QStringList{"A2"};
        // The order is A2, A1 here, unlike after a single "a". A2 stayed on screen through "a2",
        // and A1, which had left, comes back behind it.
        QTest::newRow("back to a") << QStringList{"a", "a2", "a"} << QStringList{"A2", "A1"};
        // An emptied search brings back the loaded order, even after the steps that had turned A1
        // and A2 round.
        QTest::newRow("cleared") << QStringList{"a", "a2", "a", ""} << QStringList{"A1", "A2", "B1"};
        QTest::newRow("capital") << QStringList{"B"} << QStringList{"B1"};
        QTest::newRow("inside") << QStringList{"1"} << QStringList{"A1", "B1"};
        // A single space counts as search text and is not trimmed away: it finds the one name that
        // contains a space.
        QTest::newRow("blank") << QStringList{" "} << QStringList{"پیک موتوری"};
        QTest::newRow("none") << QStringList{"x"} << QStringList{};
    }
    void searchChangesTheShownListInPlace()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        // This runs once for each data row and stores the same ids 1 to 5 every time, so the user
        // comes from freshUser and not from a fixed name.
        TestAccount account(ScreenHost::freshUser("ic_search"));
        cost(1, QStringLiteral("A1"), account.user);
        cost(2, QStringLiteral("A2"), QStringLiteral("other"));
        cost(3, QStringLiteral("B1"), account.user);
        cost(4, QStringLiteral("پیک موتوری"), account.user, {{QStringLiteral("remove"), qint64(0)}});
        // Matches "a" like A1 and A2, but remove = 1 has to keep it out of the loaded list and of
        // the search results.
        cost(5, QStringLiteral("A3"), account.user, {{QStringLiteral("remove"), qint64(1)}});
        // The limit of the services does not reach the invoice costs.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_service"), 1);
        auto *list = new ActivityListInvoiceCost;
        Common::openActivity(list);
        ScreenHost::settle();
        // Checked before any search, so that a name missing later is missing because of the
        // search. A2 is listed although another user inserted it, and remove may be unset or 0.
        QCOMPARE(names(list->shown()), (QStringList{"A1", "A2", "B1", "پیک موتوری"}));
        list->appBar()->toggleSearch();
        // Nothing settles between the texts or before the checks, so the filter must have been
        // applied by the time setText returns.
        for (const QString &t : typed)
            list->appBar()->setText(t);
        // The data row for a cleared search names only the three short costs. The fourth is added
        // here, which makes the full list A1, A2, B1 and the name with the space.
        if (typed.last().isEmpty())
            shown << QStringLiteral("پیک موتوری");
        QCOMPARE(names(list->shown()), shown);
        // The empty state and the model's row count must follow the filtered list. For "x" that
        // means the empty state is on and there are 0 rows.
        QCOMPARE(list->showsEmpty(), shown.isEmpty());
        QCOMPARE(list->view()->model()->rowCount(), int(shown.size()));
    }

    // Stands in for the view and the editor with hooks that note the call, store one more cost and
    // report closing at once. Each opening therefore lengthens the list by one, but only if the
    // list reloads when the screen closes: 2 costs become 3, 4 and 5, and a refresh makes it 6.
    void listLooksAndReloads()
    {
        TestAccount account(QStringLiteral("ic_list"));
        cost(1, QStringLiteral("هزینه ارسال"), account.user, {{InvoiceCost::PRICE, QStringLiteral("50000")}});
        cost(2, QStringLiteral("بسته بندی"), account.user, {{InvoiceCost::PRICE, QStringLiteral("12000")}});
        QStringList opened;
        int added = 10;
        for (const char *name : {"ActivityViewInvoiceCost", "ActivityAddOrEditInvoiceCost"})
            ScreenHooks::set(QString::fromLatin1(name),
                             [&, name](const ScreenHooks::Args &args, std::function<void()> onClose) {
                                 opened << QString::fromLatin1(name) + u':' + args.value(InvoiceCost::ID).toString();
                                 // Counting starts above 10, so the new ids 11, 12 and so on
                                 // cannot clash with costs 1 and 2.
                                 cost(++added, QStringLiteral("تازه"), account.user);
                                 onClose();
                             });
        auto *list = new ActivityListInvoiceCost;
        Common::openActivity(list);
        ScreenHost::settle();
        host.shotThemes(QStringLiteral("invoice_cost_list"), [] { return new ActivityListInvoiceCost; });
        QListView *view = list->view();
        // This rectangle is used again for the right click after two reloads. That works because
        // the new costs land below, and the sheet's edit confirms it by opening id 1.
        const QRect first = view->visualRect(view->model()->index(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
        ScreenHost::settle();
        QCOMPARE(opened.last(), QStringLiteral("ActivityViewInvoiceCost:1"));
        QCOMPARE(list->shown().size(), 3);
        // An added cost opens the editor with id 0. No settle follows, so the reload has to be
        // done when addItem returns.
        list->addItem();
        QCOMPARE(opened.last(), QStringLiteral("ActivityAddOrEditInvoiceCost:0"));
        QCOMPARE(list->shown().size(), 4);
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, first.center());
        ScreenHost::settle();
        QVERIFY(MyBottomSheet::shown());
        ScreenHost::clickSheetRow(0); // edit
        QCOMPARE(opened.last(), QStringLiteral("ActivityAddOrEditInvoiceCost:1"));
        QCOMPARE(list->shown().size(), 5);
        // Stored behind the screen's back: no hook closes, so only the pull to refresh can bring
        // this row in.
        cost(++added, QStringLiteral("از سرور"), account.user);
        list->pullToRefresh();
        ScreenHost::settle();
        QCOMPARE(list->shown().size(), 6);
    }

    // Runs the same delete twice, with the admin right at 0 and then at 1, and afterwards deletes
    // from the view. Row 1 of the sheet is the delete entry.
    void deletingNeedsTheAdminRight()
    {
        TestAccount account(QStringLiteral("ic_delete"));
        cost(1, QStringLiteral("ارسال"), account.user);
        cost(2, QStringLiteral("بسته بندی"), account.user);
        // A movement that uses cost 1. Deleting the cost must leave it in place, which the count
        // with remove = 0 checks further down.
        put(QStringLiteral("in_out"),
            {{QStringLiteral("invoice_cost_id"), qint64(1)}, {QStringLiteral("output"), 1.0}});
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("admin"), 0);
        auto *list = new ActivityListInvoiceCost;
        Common::openActivity(list);
        ScreenHost::settle();
        list->openSheet(0);
        ScreenHost::settle();
        ScreenHost::clickSheetRow(1);
        // Without the right, the refusal comes in place of the confirmation question, and no row
        // is marked.
        QCOMPARE(ScreenHost::dialogText(),
                 QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        ScreenHost::closeDialogs();
        QCOMPARE(testdb::count(InvoiceCost::TABLE, QStringLiteral("remove = 1")), qint64(0));

        Access::setValue(QStringLiteral("admin"), 1);
        list->openSheet(0);
        ScreenHost::settle();
        ScreenHost::clickSheetRow(1);
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("آیا برای حذف مطمئن هستید؟"));
        ScreenHost::pressYes();
        QCOMPARE(names(list->shown()), QStringList{QStringLiteral("بسته بندی")});
        QCOMPARE(testdb::count(QStringLiteral("in_out"), QStringLiteral("invoice_cost_id = 1 AND remove = 0")),
                 qint64(1));

        // From the view: the view closes.
        QPointer<ActivityViewInvoiceCost> view = new ActivityViewInvoiceCost(2);
        Common::openActivity(view);
        ScreenHost::settle();
        // The sheet is opened directly with a callback that closes the page. The lambda holds a
        // copy of the QPointer and tests it, since the view may be gone by the time it is called.
        ActivityViewInvoiceCost::openBottomSheet(view, InvoiceCost::getInstance(2), {}, [view] {
            if (view)
                Common::closePage(view);
        });
        ScreenHost::settle();
        ScreenHost::clickSheetRow(1);
        ScreenHost::pressYes();
        ScreenHost::settle();
        QVERIFY(!view);
        // Deleting only marks the row: costs 1 and 2 are both still in the table, with remove = 1.
        QCOMPARE(testdb::count(InvoiceCost::TABLE, QStringLiteral("remove = 1")), qint64(2));
    }

    // A filled message means the save is refused with that text and stored is not looked at. An
    // empty message means it succeeds and stored is the exact text of the price column.
    void editorSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no name") << ""
                                 << "10" << QStringLiteral("عنوان هزینه وارد نشده است.") << "";
        QTest::newRow("no price") << "ارسال"
                                  << "" << QStringLiteral("قیمت هزینه وارد نشده است.") << "";
        // The grouping comma is dropped and the number is written with a decimal part, so "1,500"
        // becomes "1500.0".
        QTest::newRow("grouped") << "ارسال"
                                 << "1,500"
                                 << ""
                                 << "1500.0";
        QTest::newRow("persian digits") << "ارسال"
                                        << "۲۵۰"
                                        << ""
                                        << "250.0";
    }
    void editorSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestAccount account(ScreenHost::freshUser("ic_save"));
        // An employee without rights may still add.
        Login::setLogAsMarketer(true);
        QPointer<ActivityAddOrEditInvoiceCost> e = new ActivityAddOrEditInvoiceCost(0);
        Common::openActivity(e);
        ScreenHost::settle();
        e->edtName()->setText(name);
        e->edtPrice()->setText(price);
        e->edtUnit()->setText(QStringLiteral("بسته"));
        e->edtInvoiceInfo()->setText(QStringLiteral("پست پیشتاز"));
        e->save();
        ScreenHost::settle();
        if (!message.isEmpty()) {
            QCOMPARE(ScreenHost::dialogText(), message);
            // A refused save keeps the editor open with its input and writes no row.
            QVERIFY(e);
            QCOMPARE(testdb::count(InvoiceCost::TABLE), qint64(0));
            return;
        }
        QVERIFY(!e);
        QVERIFY(!MyPopup::topmost());
        // The condition "1" is true for any row, so this reads the one cost just saved without
        // knowing its id.
        const QVariantMap row = testdb::row(InvoiceCost::TABLE, QStringLiteral("1"));
        QCOMPARE(row.value(QStringLiteral("price")).toString(), stored);
        QCOMPARE(row.value(QStringLiteral("unit")).toString(), QStringLiteral("بسته"));
        QCOMPARE(row.value(QStringLiteral("invoice_info")).toString(), QStringLiteral("پست پیشتاز"));
        QCOMPARE(row.value(QStringLiteral("insert_by_user")).toString(), account.user);
    }

    // The field shows a rounded price while the column holds more decimals. Saving another change
    // must leave the stored text 1250.375 alone and not replace it with the 1250.38 on screen.
    void editorKeepsAnUnchangedPrice()
    {
        TestAccount account(QStringLiteral("ic_round"));
        cost(7, QStringLiteral("ارسال"), account.user,
             {{InvoiceCost::PRICE, QStringLiteral("1250.375")},
              {InvoiceCost::UNIT, QStringLiteral("بسته")},
              {InvoiceCost::INFO, QStringLiteral("فقط تهران")}});
        QPointer<ActivityAddOrEditInvoiceCost> e = new ActivityAddOrEditInvoiceCost(7);
        Common::openActivity(e);
        ScreenHost::settle();
        QVERIFY(e->isEdit());
        QCOMPARE(e->edtPrice()->text(), QStringLiteral("1,250.38"));
        QCOMPARE(e->edtInfo()->text(), QStringLiteral("فقط تهران"));
        host.shotThemes(QStringLiteral("invoice_cost_editor"), [] { return new ActivityAddOrEditInvoiceCost(7); });
        // Changing the name proves that the row really is written, so the kept price is not just
        // the result of a save that did nothing.
        e->edtName()->setText(QStringLiteral("ارسال پستی"));
        e->save();
        ScreenHost::settle();
        QVERIFY(!e);
        const QVariantMap row = testdb::row(InvoiceCost::TABLE, QStringLiteral("invoice_cost_id = 7"));
        QCOMPARE(row.value(QStringLiteral("price")).toString(), QStringLiteral("1250.375"));
        QCOMPARE(row.value(QStringLiteral("name")).toString(), QStringLiteral("ارسال پستی"));
    }

    void viewShowsTheCost()
    {
        TestAccount account(QStringLiteral("ic_view"));
        CatalogItemScreens::install();
        cost(8, QStringLiteral("ارسال"), QStringLiteral("other"),
             {{InvoiceCost::PRICE, QStringLiteral("50000")},
              {InvoiceCost::UNIT, QStringLiteral("بسته")},
              {InvoiceCost::INVOICE_INFO, QStringLiteral("پست")}});
        Login::setLogAsMarketer(true); // no right is asked
        InvoiceCost::view(8);
        ScreenHost::settle();
        auto *view = qobject_cast<ActivityViewInvoiceCost *>(top());
        QVERIFY(view);
        QStringList values;
        // Joins title and value into one string, with a missing value as empty text, so one
        // contains call checks that the value stands beside the right title.
        for (MyTableLine *line : view->findChildren<MyTableLine *>())
            values << line->row().title + u'=' + line->row().value.value_or(QString());
        // The unit of the cost is part of the title, and the value ends with a space after the
        // currency. On failure all the lines are printed.
        QVERIFY2(values.contains(QStringLiteral("قیمت (هر بسته)=") + Formater::formaterBold(50000) + u' '
                                 + G::currency() + u' '),
                 qPrintable(values.join(u'|')));
        QVERIFY(values.contains(QStringLiteral("عنوان هزینه=ارسال")));
        QVERIFY(values.contains(QStringLiteral("شرح در فاکتور=پست")));
        host.shotThemes(QStringLiteral("invoice_cost_view"), [] { return new ActivityViewInvoiceCost(8); });
        // The editor opens above the view, so it becomes the new top page.
        view->edit();
        ScreenHost::settle();
        QVERIFY(qobject_cast<ActivityAddOrEditInvoiceCost *>(top()));
    }
};

// The class with Q_OBJECT is declared in this source file, which is why its moc output is included
// right after the main function.
QTEST_MAIN(tst_InvoiceCostScreens)
#include "tst_invoice_cost_screens.moc"
