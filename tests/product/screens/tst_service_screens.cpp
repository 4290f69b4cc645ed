// The service list, view with its sheet, and editor driven through their widgets, on two
// users' services and movement rows in two fiscal years.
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
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "product/screens/ActivityAddOrEditService.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ActivityListService.h"
#include "product/screens/ActivityListInvoiceCost.h"
#include "product/screens/ActivityViewService.h"
#include "product/screens/CatalogItemScreens.h"
#include "product/screens/CatalogRows.h"
#include "records/Service.h"
#include "ui/MyAppBar.h"
#include "ui/MyTableRow.h"

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QWheelEvent>
#include <QtTest>

using namespace catalogtest;

namespace {

// Owner of the services that a user limited to their own records must not see, edit or delete.
const QString other = QStringLiteral("other_user");

// Inserts a service with a chosen id and owner; extra carries the columns a single test cares
// about, such as unit or price.
qint64 service(qint64 id, const QString &name, const QString &by, KeyValues extra = {})
{
    KeyValues v{{Service::ID, id}, {Service::NAME, name}, {QStringLiteral("insert_by_user"), by}};
    v.append(extra);
    return put(Service::TABLE, v);
}

// Inserts one movement of a service, received as in and provided as out. The date is the same for
// each row, so only the year and the remove flag can decide whether it is counted.
void movement(qint64 serviceId, double in, double out, qint64 year, bool removed = false)
{
    put(QStringLiteral("in_out"), {{QStringLiteral("service_id"), serviceId},
                                   {QStringLiteral("input"), in},
                                   {QStringLiteral("output"), out},
                                   {QStringLiteral("date_time"), QStringLiteral("1404/02/02 - 10:00:00")},
                                   {QStringLiteral("year"), year},
                                   {QStringLiteral("remove"), qint64(removed ? 1 : 0)}});
}

// Three services of the signed-in user and one of another, in creation order.
void fixture(const QString &user)
{
    // For a search of کولر this name contains the word, service 13 is exactly the word, and 14
    // does not have it. That gives the search test a ranking to check.
    service(11, QStringLiteral("نصب کولر"), user,
            {{Service::UNIT, QStringLiteral("ساعت")}, {Service::PRICE, QStringLiteral("1500.0")}});
    service(12, QStringLiteral("حمل بار"), other);
    service(13, QStringLiteral("کولر"), user);
    service(14, QStringLiteral("تعمیر یخچال"), user);
    // Removed, yet its name also holds the searched word, so it would turn up in the search
    // results if removed rows were not skipped.
    put(Service::TABLE, {{Service::ID, qint64(15)},
                         {Service::NAME, QStringLiteral("کولر قدیمی")},
                         {QStringLiteral("remove"), qint64(1)}});
}

QList<qint64> ids(const QList<Service_i> &list)
{
    QList<qint64> out;
    for (const Service_i &s : list)
        out.append(s.ID);
    return out;
}

// Reads a table widget back as "title=value" strings. A table that is not found gives an empty
// list, and a line without a value ends in "=", so a failed comparison shows what was on screen.
QStringList tableValues(QWidget *w, const char *tableName)
{
    QStringList out;
    auto *table = w->findChild<QWidget *>(QString::fromLatin1(tableName));
    if (!table)
        return out;
    for (MyTableLine *line : table->findChildren<MyTableLine *>())
        out << line->row().title + u'=' + line->row().value.value_or(QString());
    return out;
}

} // namespace

// Drives the screens through real pages on a navigator. Login mode, rights, preferences and hooks
// are shared by the whole process, so a test sets what it needs and cleanup puts the common ones
// back.
class tst_ServiceScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;

    QWidget *top() const { return host.navigator()->top(); }

private slots:
    // The plain widget is the bottom page, so the screens under test are opened above something
    // and can be closed again.
    void init()
    {
        QVERIFY(host.open(800, 700));
        host.paintThemeBackground();
        host.navigator()->push(new QWidget);
    }
    // Done here and not at the end of the tests, because a failed check returns early. Persian
    // digits or the marketer login left on would change the texts and the visible rows in the
    // tests that follow.
    void cleanup()
    {
        MyPreferences::setString(QStringLiteral("showFaNum"), QStringLiteral("0"));
        ScreenHost::closeDialogs();
        ScreenHooks::reset();
        host.close();
        G::selected_theme_id = 0;
        Login::setLogAsMarketer(false);
    }

    void listKeepsOwnServicesAndSearches()
    {
        TestAccount account(QStringLiteral("sv_list"));
        CatalogItemScreens::install();
        fixture(account.user);
        // The access values take effect with the marketer login. Without it, as in the reload
        // test, the list also shows the other user's service.
        Login::setLogAsMarketer(true);
        // The values tried in this test are 1 for the user's own services, 2 for those of other
        // users too, and 0 for no access.
        Access::setValue(QStringLiteral("view_service"), 1);
        auto *list = new ActivityListService;
        Common::openActivity(list);
        ScreenHost::settle();
        // 12 belongs to the other user and 15 is removed.
        QCOMPARE(ids(list->shown()), (QList<qint64>{11, 13, 14}));
        host.shotThemes(QStringLiteral("service_list"), [] { return new ActivityListService; });

        list->appBar()->toggleSearch();
        list->appBar()->setText(QStringLiteral("کولر"));
        // The exact name first, then the one that holds it; the others score nothing.
        QCOMPARE(ids(list->shown()), (QList<qint64>{13, 11}));
        QVERIFY(list->shown().first().SEARCH_SCORE > list->shown().last().SEARCH_SCORE);
        // Blank text is still a search and matches nothing, unlike the empty text below, which
        // ends the search and brings the full list back.
        list->appBar()->setText(QStringLiteral("   "));
        QVERIFY(list->shown().isEmpty());
        QVERIFY(list->showsEmpty());
        list->appBar()->setText(QString());
        QCOMPARE(ids(list->shown()), (QList<qint64>{11, 13, 14}));

        // The right is read when the list opens.
        Access::setValue(QStringLiteral("view_service"), 2);
        // Reloading the open list keeps the limit it was opened with, so 12 stays hidden although
        // the right is now 2. The new list below shows it.
        list->loadData();
        QCOMPARE(ids(list->shown()), (QList<qint64>{11, 13, 14}));
        auto *all = new ActivityListService;
        Common::openActivity(all);
        ScreenHost::settle();
        QCOMPARE(ids(all->shown()), (QList<qint64>{11, 12, 13, 14}));
        Access::setValue(QStringLiteral("view_service"), 0);
        auto *denied = new ActivityListService;
        Common::openActivity(denied);
        ScreenHost::settle();
        QVERIFY(denied->showsNoAccess());
    }

    void listReloadsAfterEachScreen()
    {
        TestAccount account(QStringLiteral("sv_reload"));
        fixture(account.user);
        // Stand-ins that add a service while they are open, as the real screens may.
        int added = 30;
        // Collects "screen:service id" for each opening, which shows both that the right screen
        // was asked for and that it got the right service.
        QStringList opened;
        // name is captured by value because it changes with each turn of the loop. The rest is
        // captured by reference and is used only while this function runs.
        for (const char *name : {"ActivityViewService", "ActivityAddOrEditService", "ActivityReport"})
            ScreenHooks::set(QString::fromLatin1(name),
                             [&, name](const ScreenHooks::Args &args, std::function<void()> onClose) {
                                 opened << QString::fromLatin1(name) + u':' + args.value(Service::ID).toString();
                                 // New ids start at 31, clear of the fixture's 11 to 15.
                                 service(++added, QStringLiteral("تازه"), account.user);
                                 onClose();
                             });
        auto *list = new ActivityListService;
        Common::openActivity(list);
        ScreenHost::settle();
        // No marketer login here, so the other user's service counts: 11, 12, 13 and 14.
        QCOMPARE(list->shown().size(), 4);

        // A click on a row opens the view; on its "more" button the sheet.
        QListView *view = list->view();
        // Taken once and used again after the reloads. That works because service 11 stays in the
        // first row while the new services join the list.
        const QRect first = view->visualRect(view->model()->index(0, 0));
        // Clicks a quarter of the width right of the centre, on the body of the row and away from
        // its "more" button. In a row 800 wide that is about x = 600.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center() + QPoint(first.width() / 4, 0));
        ScreenHost::settle();
        QCOMPARE(opened.last(), QStringLiteral("ActivityViewService:11"));
        QCOMPARE(list->shown().size(), 5);
        list->addItem();
        QCOMPARE(opened.last(), QStringLiteral("ActivityAddOrEditService:0"));
        QCOMPARE(list->shown().size(), 6);

        // The delegate paints the button and is no widget, so there is nothing to look up by name.
        // Its position is worked out from the row's rectangle.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CatalogRowDelegate::moreRect(first).center());
        ScreenHost::settle();
        QVERIFY(MyBottomSheet::shown());
        ScreenHost::clickSheetRow(0); // the report
        QCOMPARE(opened.last(), QStringLiteral("ActivityReport:11"));
        QCOMPARE(list->shown().size(), 7);
        // Opens the same sheet by row index, without the mouse. In this sheet row 0 is the report,
        // 1 is edit and 2, used in deleting(), is delete.
        list->openSheet(0);
        ScreenHost::settle();
        ScreenHost::clickSheetRow(1); // edit
        QCOMPARE(opened.last(), QStringLiteral("ActivityAddOrEditService:11"));
        QCOMPARE(list->shown().size(), 8);

        // The pull-down: the wheel turned up at the top of the list.
        service(++added, QStringLiteral("از سرور"), account.user);
        // An angle delta of 120 is one notch of a common mouse wheel, and a positive value turns
        // it up. The list is already at its top, so the turn asks for a refresh instead of
        // scrolling.
        QWheelEvent wheel(QPointF(20, 20), view->viewport()->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        ScreenHost::settle();
        // The ninth service was inserted without any screen closing, so only the refresh can have
        // brought it in.
        QCOMPARE(list->shown().size(), 9);
        QVERIFY(!list->refreshing());
    }

    // A non-empty message means the save is refused with that text, and storedPrice is then not
    // looked at.
    void editorSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<QString>("storedPrice");
        QTest::newRow("no name") << ""
                                 << "100" << QStringLiteral("عنوان خدمت وارد نشده است.") << "";
        QTest::newRow("no price") << "نصب"
                                  << "" << QStringLiteral("قیمت خدمت وارد نشده است.") << "";
        QTest::newRow("grouped") << "نصب"
                                 << "1,500"
                                 << ""
                                 << "1500.0";
        // Only an empty name is refused. Three spaces pass and are stored as typed, without
        // trimming.
        QTest::newRow("blank name") << "   "
                                    << "20"
                                    << ""
                                    << "20.0";
        // Text that is no number does not stop the save; the price is stored as zero.
        QTest::newRow("unreadable price") << "نصب"
                                          << "abc"
                                          << ""
                                          << "0.0";
        // A double keeps about 17 significant digits, so going through one would change this
        // number. The stored text must hold each typed digit and have no exponent.
        QTest::newRow("more digits than a double holds") << "نصب"
                                                         << "99,999,999,999,999,999,999,999"
                                                         << ""
                                                         << "99999999999999999999999.0";
    }
    void editorSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QString, storedPrice);
        TestAccount account(ScreenHost::freshUser("sv_save"));
        // The page is deleted once it closes. QPointer turns null at that moment, so the checks
        // below can tell a closed editor from one still open.
        QPointer<ActivityAddOrEditService> e = new ActivityAddOrEditService(0);
        Common::openActivity(e);
        ScreenHost::settle();
        QVERIFY(!e->isEdit());
        e->edtName()->setText(name);
        e->edtPrice()->setText(price);
        e->edtUnit()->setText(QStringLiteral("ساعت"));
        // The fixed price may be left empty and is then stored as 0.0; the tax, which this test
        // does not touch, ends up the same.
        e->edtFixPrice()->setText(QString());
        e->save();
        ScreenHost::settle();
        if (!message.isEmpty()) {
            QCOMPARE(ScreenHost::dialogText(), message);
            QVERIFY(e);
            QCOMPARE(e->edtPrice()->text(), price); // the form keeps what was typed
            // A refused save must not leave a half-filled service behind.
            QCOMPARE(testdb::count(Service::TABLE), qint64(0));
            return;
        }
        QVERIFY(!e);
        QVERIFY(!MyPopup::topmost()); // no dialog after the save
        // The second argument is an SQL condition, and "1" is true for each row. It finds the new
        // service without knowing its id, as the account holds no other.
        const QVariantMap row = testdb::row(Service::TABLE, QStringLiteral("1"));
        QCOMPARE(row.value(QStringLiteral("name")).toString(), name);
        QCOMPARE(row.value(QStringLiteral("price")).toString(), storedPrice);
        QCOMPARE(row.value(QStringLiteral("fix_price")).toString(), QStringLiteral("0.0"));
        QCOMPARE(row.value(QStringLiteral("tax")).toString(), QStringLiteral("0.0"));
        QCOMPARE(row.value(QStringLiteral("unit")).toString(), QStringLiteral("ساعت"));
        QCOMPARE(row.value(QStringLiteral("insert_by_user")).toString(), account.user);
        QCOMPARE(row.value(QStringLiteral("send_to_server")).toLongLong(), qint64(0));
        // The save has to start a sync by itself, while the new row is still marked as not sent.
        QVERIFY(account.syncStarts() > 0);
    }

    // The field shows a rounded price, 1,250.38 for a stored 1250.375. If save() read each field
    // back, opening and saving a service would change its numbers, so fields left as they were
    // must keep the stored value.
    void editorShowsGroupedDigitsAndKeepsUnchangedNumbers()
    {
        TestAccount account(QStringLiteral("sv_round"));
        // Both prices have three decimals, one more than the field shows, so a rounded write-back
        // could not go unnoticed.
        service(21, QStringLiteral("نصب"), account.user,
                {{Service::PRICE, QStringLiteral("1250.375")},
                 {Service::FIX_PRICE, QStringLiteral("800.125")},
                 {Service::TAX, QStringLiteral("9")},
                 {Service::INFO, QStringLiteral("یادداشت")}});
        MyPreferences::setString(QStringLiteral("showFaNum"), QStringLiteral("1"));
        QPointer<ActivityAddOrEditService> e = new ActivityAddOrEditService(21);
        Common::openActivity(e);
        ScreenHost::settle();
        QVERIFY(e->isEdit());
        QCOMPARE(e->edtPrice()->text(), Formater::formater(1250.375));
        // The comparison above uses the formatter on both sides and would also pass with Latin
        // digits. This check proves that the preference took effect.
        QVERIFY2(e->edtPrice()->text().contains(QChar(0x06F1)), qPrintable(e->edtPrice()->text())); // Persian one
        QCOMPARE(e->edtInfo()->text(), QStringLiteral("یادداشت"));
        host.shotThemes(QStringLiteral("service_editor"), [] { return new ActivityAddOrEditService(21); });
        e->save();
        ScreenHost::settle();
        QVERIFY(!e);
        QVariantMap row = testdb::row(Service::TABLE, QStringLiteral("service_id = 21"));
        QCOMPARE(row.value(QStringLiteral("price")).toString(), QStringLiteral("1250.375"));
        QCOMPARE(row.value(QStringLiteral("fix_price")).toString(), QStringLiteral("800.125"));
        // The value is kept but its text is not: 9 comes back as 9.0.
        QCOMPARE(row.value(QStringLiteral("tax")).toString(), QStringLiteral("9.0"));

        // A changed field is read as typed; the untouched ones keep their stored values.
        MyPreferences::setString(QStringLiteral("showFaNum"), QStringLiteral("0"));
        // The pointer turned null when the first editor closed, and now follows a second one on
        // the same service.
        e = new ActivityAddOrEditService(21);
        Common::openActivity(e);
        ScreenHost::settle();
        QCOMPARE(e->edtPrice()->text(), QStringLiteral("1,250.38"));
        // Typed with a group separator, which has to be dropped on reading: 1,250.5 is stored as
        // 1250.5.
        e->edtPrice()->setText(QStringLiteral("1,250.5"));
        e->save();
        ScreenHost::settle();
        row = testdb::row(Service::TABLE, QStringLiteral("service_id = 21"));
        QCOMPARE(row.value(QStringLiteral("price")).toString(), QStringLiteral("1250.5"));
        QCOMPARE(row.value(QStringLiteral("fix_price")).toString(), QStringLiteral("800.125"));
    }

    // Id 0 is checked against add_service, an existing id against edit_service. With the value 1,
    // adding is allowed, and editing is allowed only for the user's own service: 31 passes and 32
    // is refused.
    void editorAsksItsRights_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("denied");
        QTest::newRow("add refused") << qint64(0) << "add_service" << 0 << true;
        QTest::newRow("add own only") << qint64(0) << "add_service" << 1 << false;
        QTest::newRow("edit refused") << qint64(31) << "edit_service" << 0 << true;
        QTest::newRow("edit of another") << qint64(32) << "edit_service" << 1 << true;
        QTest::newRow("edit own") << qint64(31) << "edit_service" << 1 << false;
    }
    void editorAsksItsRights()
    {
        QFETCH(qint64, id);
        QFETCH(QString, right);
        QFETCH(int, value);
        QFETCH(bool, denied);
        TestAccount account(ScreenHost::freshUser("sv_rights"));
        service(31, QStringLiteral("من"), account.user);
        service(32, QStringLiteral("دیگری"), other);
        Login::setLogAsMarketer(true);
        Access::setValue(right, value);
        auto *e = new ActivityAddOrEditService(id);
        Common::openActivity(e);
        ScreenHost::settle();
        QCOMPARE(e->showsNoAccess(), denied);
        if (denied) {
            // Saving on a refused page must not add a service; the two inserted above are still
            // the only ones.
            e->save();
            QCOMPARE(testdb::count(Service::TABLE), qint64(2));
        }
    }

    // The account is opened in year 7, but the totals also take in year 6. Output is 2 + 5 = 7 and
    // input is 3; the removed 100 and the 1000 of service 42 are left out.
    void viewSummarisesEveryYear()
    {
        TestAccount account(QStringLiteral("sv_view"), TestAccount::Create::Schema, 7);
        service(41, QStringLiteral("نصب کولر"), account.user,
                {{Service::UNIT, QStringLiteral("ساعت")},
                 {Service::PRICE, QStringLiteral("1500")},
                 {Service::FIX_PRICE, QStringLiteral("900")},
                 {Service::TAX, QStringLiteral("9")},
                 {Service::INVOICE_INFO, QStringLiteral("با ضمانت")}});
        movement(41, 0, 2, 7);
        movement(41, 3, 0, 7);
        movement(41, 0, 5, 6); // a sale of the year before
        movement(41, 0, 100, 7, true);
        movement(42, 0, 1000, 7);
        auto *view = new ActivityViewService(41);
        Common::openActivity(view);
        ScreenHost::settle();
        QVERIFY(!view->showsNoAccess());
        QCOMPARE(view->unit(), QStringLiteral("ساعت"));
        const QStringList info = tableValues(view, "serviceTable");
        // The unit is part of the price's title, and the value ends in a space after the currency.
        // The whole line has to match, so that space counts.
        QVERIFY2(info.contains(QStringLiteral("قیمت (هر ساعت)=") + Formater::formaterBold(1500) + u' ' + G::currency()
                               + u' '),
                 qPrintable(info.join(u'|')));
        QVERIFY(info.contains(QStringLiteral("شرح در فاکتور=با ضمانت")));
        QVERIFY(info.contains(QStringLiteral("درصد مالیات بر ارزش افزوده=") + Formater::formaterBold(9)));
        // Compares the complete table, so the order, received before provided, is checked as well
        // as the absence of further lines.
        QCOMPARE(
            tableValues(view, "serviceSummary"),
            (QStringList{QStringLiteral("خدمت دریافت شده=") + Formater::formaterBold(3) + QStringLiteral(" ساعت"),
                         QStringLiteral("خدمت ارايه شده=") + Formater::formaterBold(7) + QStringLiteral(" ساعت")}));
        host.shotThemes(QStringLiteral("service_view"), [] { return new ActivityViewService(41); });

        QString report;
        // Records the id and the number of arguments. "41/1" means that the button passes the
        // service id and nothing else.
        ScreenHooks::set(QStringLiteral("ActivityReport"), [&](const ScreenHooks::Args &args, std::function<void()>) {
            report = args.value(Service::ID).toString() + u'/' + QString::number(args.size());
        });
        auto *button = view->findChild<QWidget *>(QStringLiteral("serviceReportButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(report, QStringLiteral("41/1"));
    }

    // With view_service at 1 the owner decides. Both views are opened before either is checked, so
    // a refused page does not affect the one above it.
    void viewOfAnotherUsersServiceIsRefused()
    {
        TestAccount account(QStringLiteral("sv_view_rights"));
        service(51, QStringLiteral("دیگری"), other);
        service(52, QStringLiteral("من"), account.user);
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_service"), 1);
        auto *theirs = new ActivityViewService(51);
        auto *mine = new ActivityViewService(52);
        Common::openActivity(theirs);
        Common::openActivity(mine);
        ScreenHost::settle();
        QVERIFY(theirs->showsNoAccess());
        QVERIFY(!mine->showsNoAccess());
    }

    void deleting()
    {
        TestAccount account(QStringLiteral("sv_delete"));
        CatalogItemScreens::install();
        fixture(account.user);
        // The remove column is not given. The later count with remove = 0 relies on its default,
        // and shows that deleting a service leaves its movements untouched.
        put(QStringLiteral("in_out"), {{QStringLiteral("service_id"), qint64(11)}, {QStringLiteral("output"), 1.0}});

        // From the view: the view closes, the movement row keeps the service.
        QPointer<ActivityViewService> view = new ActivityViewService(11);
        Common::openActivity(view);
        ScreenHost::settle();
        // The sheet belongs to the screen class but can be opened for any page, so the caller
        // passes what should happen afterwards. Here that closes the view; the list's own sheet
        // reloads the list.
        ActivityViewService::openBottomSheet(
            view, {},
            [view] {
                // The callback holds a QPointer, so it does nothing if the view has already gone.
                if (view)
                    Common::closePage(view);
            },
            Service::getInstance(11));
        ScreenHost::settle();
        ScreenHost::clickSheetRow(2);
        QVERIFY(MyPopup::topmost());
        auto *title = MyPopup::topmost()->findChild<QLabel *>(QStringLiteral("popupTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("حذف  نصب کولر"));
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("آیا برای حذف مطمئن هستید؟"));
        ScreenHost::pressYes();
        ScreenHost::settle();
        QVERIFY(!view);
        // Deleting only sets the flag: the row stays in the table with remove = 1.
        QCOMPARE(testdb::count(Service::TABLE, QStringLiteral("service_id = 11 AND remove = 1")), qint64(1));
        QCOMPARE(testdb::count(QStringLiteral("in_out"), QStringLiteral("service_id = 11 AND remove = 0")), qint64(1));

        // From the list's sheet: the list reloads without it.
        auto *list = new ActivityListService;
        Common::openActivity(list);
        ScreenHost::settle();
        QCOMPARE(ids(list->shown()), (QList<qint64>{12, 13, 14}));
        // Index 1 is service 13, now that 11 is gone and 12 comes first.
        list->openSheet(1);
        ScreenHost::settle();
        ScreenHost::clickSheetRow(2);
        ScreenHost::pressYes();
        QCOMPARE(ids(list->shown()), (QList<qint64>{12, 14}));

        // "edit_service" 1: another user's service is refused with the message, nothing removed.
        Login::setLogAsMarketer(true);
        // The two rights differ on purpose: viewing at 2 keeps the other user's service in the
        // list, so that its delete row can be pressed and refused.
        Access::setValue(QStringLiteral("view_service"), 2);
        Access::setValue(QStringLiteral("edit_service"), 1);
        list->loadData();
        list->openSheet(0); // the other user's
        ScreenHost::settle();
        ScreenHost::clickSheetRow(2);
        QCOMPARE(ScreenHost::dialogText(),
                 QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        // The refusal message is closed first, so that the next sheet and its question are the
        // dialogs the helpers find.
        ScreenHost::closeDialogs();
        QCOMPARE(ids(list->shown()), (QList<qint64>{12, 14}));
        list->openSheet(1); // own
        ScreenHost::settle();
        ScreenHost::clickSheetRow(2);
        ScreenHost::pressYes();
        QCOMPARE(ids(list->shown()), (QList<qint64>{12}));
    }

    // The lists of services and invoice costs are reached from the tools menu of the product tab,
    // by the titles a user sees.
    void stockTabOpensBothLists()
    {
        TestAccount account(QStringLiteral("sv_tab"));
        CatalogItemScreens::install();
        auto *tab = new ActivityListProduct;
        Common::openActivity(tab);
        ScreenHost::settle();
        // QVERIFY and QFAIL return from the function they stand in, without a value, so this
        // lambda has to return void.
        const auto openRow = [](const QString &title) {
            MyPopupDialog *menu = MyPopup::topmost();
            QVERIFY(menu);
            for (QWidget *row : menu->findChildren<QWidget *>(QStringLiteral("sheetRow"))) {
                auto *label = row->findChild<MyText *>(QStringLiteral("sheetRowTitle"));
                if (label && label->sourceText() == title) {
                    QTest::mouseClick(row, Qt::LeftButton);
                    ScreenHost::settle();
                    // Leaves the loop at once: choosing a row closes the menu, and the remaining
                    // row pointers must not be used after that.
                    return;
                }
            }
            // Reached only when no row has the title; the failure then names the title that was
            // looked for.
            QFAIL(qPrintable(title));
        };
        tab->toolsMenu();
        ScreenHost::settle();
        openRow(QStringLiteral("خدمات"));
        QVERIFY(qobject_cast<ActivityListService *>(top()));
        QVERIFY(!MyPopup::topmost());
        // Called on the tab itself, although the service list now lies above it, so the second
        // choice starts from the same menu.
        tab->toolsMenu();
        ScreenHost::settle();
        openRow(QStringLiteral("هزینه‌های فاکتور"));
        QVERIFY(qobject_cast<ActivityListInvoiceCost *>(top()));
    }

    // Opens the three service screens by their registered names, as other parts of the program do,
    // and checks the page that lands on top each time.
    void serviceViewOpensThroughTheRegistry()
    {
        TestAccount account(QStringLiteral("sv_registry"));
        CatalogItemScreens::install();
        service(61, QStringLiteral("نصب"), account.user);
        // Nothing here names the view's class; the call gets to it through the handlers that
        // install() registered.
        Service::view(61);
        ScreenHost::settle();
        auto *view = qobject_cast<ActivityViewService *>(top());
        QVERIFY(view);
        QCOMPARE(view->serviceId(), qint64(61));
        ScreenHooks::open(QStringLiteral("ActivityListService"));
        ScreenHost::settle();
        QVERIFY(qobject_cast<ActivityListService *>(top()));
        ScreenHooks::open(QStringLiteral("ActivityAddOrEditService"), {{Service::ID, qint64(61)}});
        ScreenHost::settle();
        auto *editor = qobject_cast<ActivityAddOrEditService *>(top());
        QVERIFY(editor);
        // The filled name shows that the id reached the editor, which would otherwise open as an
        // empty form for a new service.
        QCOMPARE(editor->edtName()->text(), QStringLiteral("نصب"));
    }
};

// Gives this test its own main() and QApplication. The moc include has to follow the class, whose
// Q_OBJECT code it defines.
QTEST_MAIN(tst_ServiceScreens)
#include "tst_service_screens.moc"
