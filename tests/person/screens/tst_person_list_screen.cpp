/*
 * Exercises the persons list: rights, side panel, selection by context menu and toggles, pinning,
 * deletion, group filter, pull to refresh and drawing in both themes. Each test gets a fresh
 * account and host window, fills the database, and then opens the list inside the navigator.
 * Sheets and synchronisation are replaced by handlers that record the call, so the test itself
 * decides when a sheet answers or a run ends. Rights, theme, selected tags and the synchronisation
 * handler are shared between tests and are reset around each one.
 */
#include "screens/ScreenHost.h"
#include "screens/Settle.h"
#include "TestAccount.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "lists/screens/ActivitySelect.h"
#include "lists/screens/ListsScreens.h"
#include "person/Person.h"
#include "person/PersonList.h"
#include "person/screens/ActivityAddOrEditPerson.h"
#include "person/screens/ActivityListPerson.h"
#include "person/screens/PersonScreens.h"
#include "shell/screens/ActivityMain.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyPopup.h"
#include "ui/MyList.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"
#include "ui/ScreenFallback.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace testdb;

namespace {

using drive::settle;

// Clicks the entry with exactly this text in the topmost popup. Real buttons are tried first, then
// text labels, whose parent row takes the click. Returns false without a popup or a match, so
// callers wrap it in QVERIFY.
bool press(const QString &text)
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return false;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == text) {
            // The click may close the popup, so the function returns right after settling and does
            // not go on through the list of its children.
            b->click();
            settle();
            return true;
        }
    for (QWidget *w : d->findChildren<QWidget *>())
        if (auto *t = qobject_cast<MyText *>(w); t && t->sourceText() == text) {
            QWidget *row = t->parentWidget();
            QTest::mouseClick(row, Qt::LeftButton);
            settle();
            return true;
        }
    return false;
}

} // namespace

// The account is declared before the host, so the host and its screens are destroyed first when
// the test object goes.
class TestPersonListScreen : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;

    // Without a user name the row is stamped like one entered here. With one, insert_by_user is
    // set by hand and stamping is turned off, which makes a person that belongs to someone else.
    qint64 addPerson(const QString &name, const QString &by = {})
    {
        KeyValues v{{"name", name}};
        if (!by.isEmpty())
            v << KeyValue("insert_by_user", by);
        return DB::insert("person", v, by.isEmpty());
    }
    // The window gets its width before the list is built, because the width decides whether the
    // side panel appears. Tests of the panel pass 1000.
    ActivityListPerson *openTab(int width = 800)
    {
        host->window()->resize(width, 600);
        auto *tab = new ActivityListPerson({}, false);
        host->navigator()->push(tab);
        settle();
        return tab;
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("tab_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ScreenFallback::install();
        ListsScreens::install();
        PersonScreens::install();
        // The selected tags live outside the screen, so a filter left by an earlier test would
        // hide persons in the next one.
        PersonList::selectedTags().clear();
    }
    void cleanup()
    {
        while (MyPopup::closeTopmost())
            settle();
        host.reset();
        settle();
        // The handler in the pull test refers to local variables of that test and must not be
        // called after it returns.
        Sync::setStartReportingHandler({});
        Login::setLogAsMarketer(false);
        // Passing nullopt drops the values the tests have set, so the next test starts with no
        // right of its own.
        for (const char *r : {"edit_person", "view_person", "admin"})
            Access::setValue(QString::fromUtf8(r), std::nullopt);
        G::selected_theme_id = 0;
        acc.reset();
    }

    void noViewRightShowsOnlyTheSmallView()
    {
        Login::setLogAsMarketer(true);
        Access::setValue("view_person", 0);
        // Built without the host: the refusal view needs no navigator, and the app bar is never
        // created in it.
        ActivityListPerson tab({}, false);
        QVERIFY(tab.showsNoAccess());
        QVERIFY(!tab.appBar());
    }

    void sidePanelOnlyForAdminsOnWideWindows_data()
    {
        QTest::addColumn<bool>("employee");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        // The owner sees the panel at 900 but not at 650, so the limit lies between them. An
        // employee does not see it at 900 even with the list itself allowed.
        QTest::newRow("owner wide") << false << 900 << true;
        QTest::newRow("owner narrow") << false << 650 << false;
        QTest::newRow("employee wide") << true << 900 << false;
    }
    void sidePanelOnlyForAdminsOnWideWindows()
    {
        QFETCH(bool, employee);
        QFETCH(int, width);
        QFETCH(bool, shown);
        Login::setLogAsMarketer(employee);
        if (employee)
            Access::setValue("view_person", 2);
        ActivityListPerson *tab = openTab(width);
        QCOMPARE(tab->showsSidePanel(), shown);
        QCOMPARE(bool(tab->findChild<QWidget *>("sidePanel")), shown);
    }

    void zeroBalanceReadsAsDebtAndSheetDeletionRemovesTheRow()
    {
        const qint64 a = addPerson("صفر");
        addPerson("دیگر");
        ActivityListPerson *tab = openTab();
        QCOMPARE(tab->shown().size(), 2);
        // Newest persons come first, so the last entry is the first one added. It has no
        // documents, and its balance of zero is worded as a debt.
        QVERIFY(tab->balanceLine(tab->shown().last()).startsWith(QStringLiteral("بدهی شخص: ")));
        // The handler plays the sheet: it deletes the person and then answers "deleted". The
        // answer makes the list reload, so both steps are needed for the row to go.
        ScreenHooks::set("ActivityViewPerson.openBottomSheet",
                         [](const ScreenHooks::Args &args, std::function<void()>) {
                             Person::remove(args.value("person_id").toLongLong());
                             ScreenHooks::giveResult(args, QStringLiteral("deleted"));
                         });
        // The argument is a position in the shown list, not an id; 1 is the older of the two
        // persons.
        tab->openBottomSheet(1);
        QCOMPARE(tab->shown().size(), 1);
        // The count may be written in Persian or Latin digits, so either form of 1 is accepted.
        QVERIFY(tab->summaryText().contains(QStringLiteral("۱")) || tab->summaryText().contains(QStringLiteral("1")));
        Q_UNUSED(a);
    }

    // The context menu does what a long press does: a right click selects the row under it,
    // the menu key the current row, and each again leaves the selection; neither opens the sheet.
    void contextMenuSelectsAsALongPressDoes()
    {
        addPerson("اول");
        addPerson("دوم");
        ActivityListPerson *tab = openTab();
        auto *view = tab->findChild<QListView *>();
        QVERIFY(view);
        QList<qint64> sheets;
        ScreenHooks::set("ActivityViewPerson.openBottomSheet",
                         [&](const ScreenHooks::Args &args, std::function<void()>) {
                             sheets.append(args.value("person_id").toLongLong());
                         });
        // The second row is used so that the result cannot come from a default to the first or
        // current row.
        const QModelIndex second = view->model()->index(1, 0);
        const QPoint at = view->visualRect(second).center();
        // A mouse request goes to the viewport with the point inside the row; the same event sent
        // again takes the selection back.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &click);
        QCOMPARE(tab->selected(), QList<qint64>{tab->shown().at(1).person_id});
        QApplication::sendEvent(view->viewport(), &click);
        QVERIFY(tab->selected().isEmpty());

        // The menu key has no meaningful point, so the current row has to be set first; the event
        // goes to the view itself, which holds the focus in real use.
        view->setCurrentIndex(view->model()->index(0, 0));
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(4, 4), view->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(view, &key);
        QCOMPARE(tab->selected(), QList<qint64>{tab->shown().at(0).person_id});
        QApplication::sendEvent(view, &key);
        QVERIFY(tab->selected().isEmpty());
        QVERIFY(sheets.isEmpty());
    }

    void groupTagAddsToTheFilterAndNewPersonOpensTheEditor()
    {
        // Group ids are stored as text with a # after each, so "1#" is membership of group 1
        // alone.
        DB::insert("person", {{"name", "گروه‌دار"}, {"person_group", "1#"}}, true);
        addPerson("بی‌گروه");
        ActivityListPerson *tab = openTab();
        tab->addTagFilter(1);
        QCOMPARE(tab->shown().size(), 1);
        // The tag also lands in the shared selection of PersonList, not just in this screen.
        QCOMPARE(PersonList::selectedTags(), QList<qint64>{1});
        QVERIFY(tab->findChild<QWidget *>("filterChip"));
        tab->removeTagFilter(1);
        QCOMPARE(tab->shown().size(), 2);
        tab->addPerson();
        settle();
        auto *editor = qobject_cast<ActivityAddOrEditPerson *>(host->navigator()->top());
        QVERIFY(editor);
        editor->field("name")->setText(QStringLiteral("تازه"));
        editor->save();
        settle();
        // Saving closes the editor and uncovers the list, which has already reloaded: the new
        // person stands first without any call from the test.
        QCOMPARE(host->navigator()->top(), static_cast<QWidget *>(tab));
        QCOMPARE(tab->shown().first().name, QStringLiteral("تازه"));
    }

    void selectionHiddenBySearchStaysSelectedAndIsDeleted()
    {
        const qint64 a = addPerson("الف"), b = addPerson("ب"), c = addPerson("ج");
        addPerson("زهره");
        ActivityListPerson *tab = openTab();
        // Three persons are selected while all four are visible, so that the search can hide them
        // afterwards.
        for (qint64 id : {a, b, c})
            tab->togglePersonSelection(id);
        tab->appBar()->setText(QStringLiteral("زهره"));
        tab->filter();
        QCOMPARE(tab->shown().size(), 1);
        // The search leaves one visible person, yet the selection still holds three. Deletion
        // works on the selection, not on what is visible.
        QCOMPARE(tab->selected().size(), 3);
        // The inserts above may have started synchronisations themselves, so the counter is set
        // back just before the deletion.
        acc->resetSyncStarts();
        tab->confirmSelectedPersonDeletion(QStringLiteral("؟"), tab->selected(), false, true, QStringLiteral("حذف"));
        settle();
        QVERIFY(press(QStringLiteral("بله")));
        QTRY_COMPARE(count("person", "remove = 1"), qint64(3));
        QVERIFY(tab->selected().isEmpty());
        // Three persons are deleted but one synchronisation starts: the deletion is handled as a
        // batch, not as one run per person.
        QCOMPARE(acc->syncStarts(), 1);
    }

    void pinningHasTenPlaces()
    {
        QList<qint64> ids;
        for (int i = 0; i < 13; ++i)
            ids << addPerson(QStringLiteral("p%1").arg(i));
        ActivityListPerson *tab = openTab();
        // Eight pins leave two free places, which makes the next three too many.
        for (int i = 0; i < 8; ++i)
            tab->togglePersonSelection(ids[i]);
        tab->togglePinnedSelectedPersons();
        QCOMPARE(tab->pinned().size(), 8);
        for (int i = 8; i < 11; ++i)
            tab->togglePersonSelection(ids[i]);
        tab->togglePinnedSelectedPersons();
        QTRY_VERIFY(Common::currentSnackBar());
        // 8 + 3 would be 11, so the whole request is refused: no pin is added, not even the two
        // that would fit, and the selection stays for the user to reduce. That it holds three also
        // shows that the first pinning emptied it.
        QCOMPARE(tab->pinned().size(), 8);
        QCOMPARE(tab->selected().size(), 3);
        // Toggling the last person again takes it out, leaving two, and 8 + 2 fills the ten places
        // exactly.
        tab->togglePersonSelection(ids[10]);
        QVERIFY(tab->findChild<QWidget *>("pinSelected"));
        tab->togglePinnedSelectedPersons();
        QCOMPARE(tab->pinned().size(), 10);
        // Pins are stored in the order they were made, with new ones at the end. The list on
        // screen does not use that order.
        QCOMPARE(tab->pinned().mid(8), (QList<qint64>{ids[8], ids[9]}));
        QCOMPARE(tab->shown().first().person_id, ids[9]); // the pinned first, in the list order (newest first)
        tab->togglePersonSelection(ids[0]);
        // With only a pinned person selected, the same button offers unpinning, and the same call
        // then removes the pin: 10 becomes 9.
        QVERIFY(tab->findChild<QWidget *>("unpinSelected"));
        tab->togglePinnedSelectedPersons();
        QCOMPARE(tab->pinned().size(), 9);
    }

    void deletionRightsAndNo()
    {
        // Both persons are added before the employee login, because the tests of rights below need
        // one of each owner.
        const qint64 own = addPerson("خودم");
        const qint64 other = addPerson("دیگری", "boss");
        Login::setLogAsMarketer(true);
        Access::setValue("view_person", 2);
        Access::setValue("edit_person", 1);
        ActivityListPerson *tab = openTab();
        // One foreign person is enough to refuse the whole selection, and the refusal shows a
        // popup; the own person alone passes.
        QVERIFY(!tab->canEditSelectedPersons({own, other}));
        QVERIFY(MyPopup::topmost());
        MyPopup::closeTopmost();
        settle();
        QVERIFY(tab->canEditSelectedPersons({own}));
        tab->togglePersonSelection(own);
        tab->openSelectedPersonsDeleteOptions();
        settle();
        MyPopupDialog *options = MyPopup::topmost();
        QVERIFY(options);
        tab->confirmSelectedPersonDeletion(QStringLiteral("؟"), {own}, false, true, QStringLiteral("حذف"));
        settle();
        QVERIFY(press(QStringLiteral("خیر")));
        // Answering no closes just the question. The options popup below it is again the topmost,
        // and neither the database nor the selection has changed.
        QCOMPARE(MyPopup::topmost(), options);
        QCOMPARE(count("person", "remove = 1"), qint64(0));
        QCOMPARE(tab->selected().size(), 1);
    }

    void pullAtTheTopSynchronisesAndReloadsOnNewData_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("newData");
        QTest::newRow("list, new data") << false << true;
        QTest::newRow("list, nothing new") << false << false;
        QTest::newRow("empty view, new data") << true << true;
    }
    void pullAtTheTopSynchronisesAndReloadsOnNewData()
    {
        QFETCH(bool, empty);
        QFETCH(bool, newData);
        // Thirty persons overflow the 600 pixel window, so the list has a range to scroll. In the
        // empty case the wheel goes to the empty view instead.
        if (!empty)
            for (int i = 0; i < 30; ++i)
                addPerson(QStringLiteral("p%1").arg(i));
        int runs = 0;
        std::function<void(bool)> finish;
        // The handler only stores the callback, so a run stays under way until the test calls
        // finish. This is what makes the busy state observable.
        Sync::setStartReportingHandler([&](std::function<void(bool)> f) {
            ++runs;
            finish = std::move(f);
        });
        ActivityListPerson *tab = openTab();
        QCOMPARE(runs, 1); // the run at start
        // Ends the run started by opening the list; while it is still going, a pull would not
        // start another one.
        finish(false);
        QListView *view = tab->findChild<MyList *>()->view();
        QWidget *target = empty ? tab->findChild<QWidget *>("emptyUi") : view->viewport();
        QVERIFY(target);
        QVERIFY(target->isVisible());
        const auto wheel = [&](int dy) {
            // The second point is the pixel delta, left empty, and dy is the angle delta; 120 is
            // one notch of an ordinary wheel, positive for up.
            QWheelEvent e(QPointF(20, 20), target->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, dy), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &e);
        };
        if (!empty) {
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            wheel(120); // up, but not at the top: an ordinary scroll
            QCOMPARE(runs, 1);
            // Set back to the top, so the next checks depend on the wheel's direction and not on
            // the position.
            view->verticalScrollBar()->setValue(0);
        }
        wheel(-120); // down: never a pull
        QCOMPARE(runs, 1);
        if (!empty)
            view->verticalScrollBar()->setValue(0);
        wheel(120);
        QCOMPARE(runs, 2);
        QVERIFY(tab->refreshing());
        QVERIFY(tab->findChild<QProgressBar *>("refreshIndicator")->isVisible());
        wheel(120); // no second run while one is under way
        QCOMPARE(runs, 2);
        const qint64 before = tab->shown().size();
        // Added behind the list's back while the run is open. It can only appear if finishing the
        // run reloads the list.
        addPerson(QStringLiteral("از سرور"));
        finish(newData);
        QVERIFY(!tab->refreshing());
        QVERIFY(!tab->findChild<QProgressBar *>("refreshIndicator")->isVisible());
        // The row count grows by one with new data and stays the same otherwise, so a run that
        // brought nothing causes no reload.
        QCOMPARE(tab->shown().size(), before + (newData ? 1 : 0));
    }

    void panelRightClickOpensTheDocumentSheets()
    {
        const qint64 buyer = addPerson("خریدار"), payer = addPerson("پرداخت‌کننده");
        const qint64 saleId =
            DB::insert("buy_sell", {{"buyer_id", buyer}, {"seller_id", qint64(-1)}, {"amount", "500"}}, true);
        const qint64 receiptId =
            DB::insert("pay_recive", {{"payer_id", payer}, {"receiver_id", qint64(-1)}, {"amount", "70"}}, true);
        QList<std::pair<QString, ScreenHooks::Args>> opened;
        for (const char *name : {"ActivityViewBuySell.openBottomSheet", "ActivityViewPayResive.openBottomSheet"})
            ScreenHooks::set(QString::fromUtf8(name),
                             [&opened, name](const ScreenHooks::Args &args, std::function<void()>) {
                                 opened.append({QString::fromUtf8(name), args});
                             });
        ActivityListPerson *tab = openTab(1000);
        QWidget *panel = tab->findChild<QWidget *>("sidePanel");
        QVERIFY(panel);
        // Finds the panel entry by a name inside its text and sends the event to the button
        // itself. The panel is captured by reference, so the lambda follows the variable when it
        // is looked up again below.
        const auto rightClick = [&](const QString &name) {
            for (QPushButton *entry : panel->findChildren<QPushButton *>())
                for (MyText *t : entry->findChildren<MyText *>())
                    if (t->sourceText().contains(name)) {
                        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), entry->mapToGlobal(QPoint(5, 5)));
                        QApplication::sendEvent(entry, &e);
                        return true;
                    }
            return false;
        };
        QVERIFY(rightClick(QStringLiteral("خریدار")));
        QVERIFY(rightClick(QStringLiteral("پرداخت‌کننده")));
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0].first, QStringLiteral("ActivityViewBuySell.openBottomSheet"));
        QCOMPARE(opened[0].second.value("buy_sell_id").toLongLong(), saleId);
        QCOMPARE(opened[1].first, QStringLiteral("ActivityViewPayResive.openBottomSheet"));
        QCOMPARE(opened[1].second.value("pay_recive_id").toLongLong(), receiptId);
        QCOMPARE(opened[1].second.value("person_id").toLongLong(), payer); // the payer of a receipt
        // Whatever the sheet did, its answer reloads the list.
        const qint64 fresh = addPerson("تازه");
        DB::insert("buy_sell", {{"buyer_id", fresh}, {"seller_id", qint64(-1)}, {"amount", "9"}}, true);
        // The arguments kept from the second sheet still carry its answer channel, so the test can
        // answer long after the sheet was opened.
        ScreenHooks::giveResult(opened[1].second, QStringLiteral("deleted"));
        QCOMPARE(tab->shown().first().name, QStringLiteral("تازه"));
        settle();
        // Looked up again because the reload may have built a new panel, which would leave the old
        // pointer dangling.
        panel = tab->findChild<QWidget *>("sidePanel");
        QVERIFY(rightClick(QStringLiteral("تازه"))); // the panel read its documents again
        QCOMPARE(opened.size(), 3);
    }

    // A last document stored with more digits than a double holds shows every digit in the
    // side panel, broken after a group separator where the narrow panel needs it, never cut.
    void panelShowsEveryDigit_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        const QString nines = QStringLiteral("99999999999999999999999.0");
        const QString grouped = QStringLiteral("99,999,999,999,999,999,999,999");
        // Twenty-three digits are more than the 15 to 17 a double can carry; a conversion on the
        // way would round the amount to 1 followed by 23 zeros. The stored ".0" is not shown.
        QTest::newRow("a long sale") << "buy_sell" << nines << grouped;
        QTest::newRow("a long receipt") << "pay_recive" << nines << grouped;
        QTest::newRow("a short sale") << "buy_sell"
                                      << "1500.0"
                                      << "1,500";
    }
    void panelShowsEveryDigit()
    {
        QFETCH(QString, table);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const qint64 person = addPerson(QStringLiteral("مشتری"));
        // In both tables the person stands on the side opposite to -1, as buyer of a sale or payer
        // of a receipt.
        if (table == QLatin1String("buy_sell"))
            DB::insert(table, {{"buyer_id", person}, {"seller_id", qint64(-1)}, {"amount", stored}}, true);
        else
            DB::insert(table, {{"payer_id", person}, {"receiver_id", qint64(-1)}, {"amount", stored}}, true);
        ActivityListPerson *tab = openTab(1000);
        // The amount's text as the panel shows it, looked up afresh: the panel may still be
        // laid out (or built again) on a loaded machine.
        const auto amountText = [&]() -> MyText * {
            QWidget *panel = tab->findChild<QWidget *>("sidePanel");
            MyText *amount = nullptr;
            if (panel)
                for (MyText *t : panel->findChildren<MyText *>())
                    if (t->sourceText().contains(Test::bold(shown)))
                        amount = t;
            return amount;
        };
        QTRY_VERIFY(amountText());

        // The lines it needs fit in the height it was given, within the panel's width.
        const auto fits = [&] {
            MyText *amount = amountText();
            QWidget *panel = tab->findChild<QWidget *>("sidePanel");
            // The null checks come first, since a panel being rebuilt gives no text for a moment.
            // Then the wrapped text must need no more height than the label has, and the label's
            // right edge, mapped into the panel, must not pass the panel's width.
            return amount && panel && amount->heightForWidth(amount->width()) <= amount->height()
                   && amount->mapTo(panel, QPoint(amount->width(), 0)).x() <= panel->width();
        };
        QTRY_VERIFY_WITH_TIMEOUT(fits(), 10000);
    }

    void selectionCountFadesWhenItChanges()
    {
        const qint64 a = addPerson("الف"), b = addPerson("ب");
        ActivityListPerson *tab = openTab();
        // Looks the animation up by name on every call and keeps no pointer, because the object
        // may be deleted once it has run.
        const auto fade = [&] {
            return tab->selectionToolbar()->findChild<QPropertyAnimation *>("selectionCountFade");
        };
        tab->togglePersonSelection(a);
        QVERIFY(fade());
        QCOMPARE(fade()->duration(), 200);
        QCOMPARE(fade()->state(), QAbstractAnimation::Running);
        // A finished fade may already be gone.
        QTRY_VERIFY(!fade() || fade()->state() == QAbstractAnimation::Stopped);
        tab->filter(); // the same count: no fade
        settle();
        // Refreshing the list updates the toolbar too, but the count is still 1, so no animation
        // may be started.
        QVERIFY(!fade());
        tab->togglePersonSelection(b);
        settle();
        // The count went from 1 to 2, so a new animation exists; settling has to take less than
        // its 200 ms for it to be found.
        QVERIFY(fade());
        QCOMPARE(tab->selectionToolbar()->findChild<QLabel *>("selectionCount")->text(),
                 QStringLiteral("2 شخص انتخاب‌شده"));
    }

    void isThePersonsTab()
    {
        // The main window builds its tabs through registered factories. The factory has to be set
        // before the window is constructed, as the persons tab is the one it starts with.
        ActivityMain::setTabFactory(ActivityMain::Persons, [](const MainTabContext &ctx) {
            return PersonScreens::personsTab(ctx.refresh, ctx.birthdays);
        });
        ActivityMain main(ActivityMain::Persons);
        settle();
        QVERIFY(main.findChild<ActivityListPerson *>());
    }

    void rendersInBothThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }
    void rendersInBothThemes()
    {
        QFETCH(int, theme);
        G::selected_theme_id = theme;
        // Membership of two groups, "1#2#", gives the row more than one tag to draw.
        const qint64 a = DB::insert("person", {{"name", "علی رضایی"}, {"person_group", "1#2#"}}, true);
        DB::insert("pay_recive", {{"payer_id", a}, {"receiver_id", qint64(-1)}, {"amount", "1200"}}, true);
        Person::update(a);
        const qint64 b = addPerson("مریم");
        DB::insert("buy_sell", {{"buyer_id", b}, {"seller_id", qint64(-1)}, {"amount", "500"}}, true);
        // Saved before the list is opened, so the pinned look is part of the first drawing.
        PersonList::savePinnedPersonIds({b});
        ActivityListPerson *tab = openTab(1000);
        tab->togglePersonSelection(a);
        // The fade lasts 200 ms; waiting 250 keeps a half-transparent count out of the picture.
        QTest::qWait(250); // past the count's fade
        settle();
        const QImage img = host->window()->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < img.height(); y += 7)
            for (int x = 0; x < img.width(); x += 7)
                colours.insert(img.pixel(x, y));
        // Four or more different colours among the sampled pixels rule out an empty or
        // single-coloured window. It is a smoke test and does not compare with a stored picture.
        QVERIFY(colours.size() > 3);
        const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        // Nothing is written in an ordinary run; with a folder given, the two rows produce
        // person_list_light.png and person_list_dark.png.
        if (!shots.isEmpty())
            img.save(shots + QStringLiteral("/person_list") + (theme ? "_dark.png" : "_light.png"));
    }
};

QTEST_MAIN(TestPersonListScreen)
#include "tst_person_list_screen.moc"
