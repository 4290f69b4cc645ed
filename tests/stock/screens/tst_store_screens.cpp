// The store list, view, editor and chooser driven through their widgets, and the picker's
// store, variant and service kinds.
#include "../StockFixture.h"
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
#include "core/TextController.h"
#include "db/DB.h"
#include "lists/SelectKinds.h"
#include "lists/screens/ActivitySelect.h"
#include "lists/screens/ListsScreens.h"
#include "product/ProductSelectKinds.h"
#include "records/Store.h"
#include "stock/StockSelectKinds.h"
#include "ui/TablesUi.h"
#include "stock/screens/ActivityAddOrEditStore.h"
#include "stock/screens/ActivityStoreList.h"
#include "stock/screens/ActivityViewStore.h"
#include "stock/screens/StockScreens.h"
#include "ui/MyTableRow.h"
#include "ui/PageNavigator.h"

#include <QPointer>
#include <QtTest>

using namespace stocktest;

// Drives the store screens through their own widgets and compares what they show with the rows in
// the test database. A typical case creates a TestAccount, calls wire() to register the real
// screens, puts rows into the tables, opens a page with Common::openActivity and calls
// ScreenHost::settle() before it reads a widget or a dialog. The window, the theme, the login
// role, the screen hooks and the picker kinds outlive a single case, so init() opens a fresh
// window and cleanup() puts the shared settings back. The picker case goes below the widgets as
// well and calls the loaders of the store, variant and service kinds directly.
class tst_StoreScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    // One host serves the whole class: init() opens it before a case and cleanup() closes it
    // after, so no page is carried from one case to the next.
    ScreenHost host;

    // Puts a store whose insert_by_user is chosen by the caller. That column is what separates a
    // user's own stores from those of others when a right has the value 1.
    static qint64 ownStore(qint64 id, const QString &name, const QString &by)
    {
        return put(QStringLiteral("store"),
                   {{Store::ID, id}, {Store::NAME, name}, {QStringLiteral("insert_by_user"), by}});
    }
    QWidget *top() const { return host.navigator()->top(); }

    // The account's start puts every hook back to its default: the screens come after it.
    static void wire()
    {
        StockScreens::install();
        ListsScreens::install();
    }

private slots:
    void init()
    {
        // A QVERIFY that fails in init() makes Qt Test skip the case, so no case runs without a
        // window.
        QVERIFY(host.open(800, 700));
        host.paintThemeBackground();
        // An empty page goes in first, so the pages a case opens lie above it and closing one
        // still leaves a page on the navigator.
        host.navigator()->push(new QWidget);
    }
    void cleanup()
    {
        // Qt Test runs this after a case even when a check in it failed and returned early. The
        // cases can therefore change the theme, the login role and the hooks without undoing them
        // on each way out.
        ScreenHost::closeDialogs();
        ScreenHooks::reset();
        SelectKinds::reset();
        host.close();
        G::selected_theme_id = 0;
        Login::setLogAsMarketer(false);
    }

    void listShowsOwnStoresAtRightOne()
    {
        TestAccount account(QStringLiteral("s_own"));
        wire();
        ownStore(20, QStringLiteral("انبار من"), account.user);
        ownStore(21, QStringLiteral("انبار دیگری"), QStringLiteral("other"));
        // From here the account counts as a marketer, and the view_store values set below decide
        // what the list may show: 1 for own stores, 2 for those of others too, 0 for none.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_store"), 1);
        auto *list = new ActivityStoreList;
        Common::openActivity(list);
        ScreenHost::settle();
        QCOMPARE(list->stores().size(), 1);
        // Store 20 carries the account's user name. Store 21 belongs to "other", and store 1 is
        // not counted as the user's own either.
        QCOMPARE(list->stores().first().ID, qint64(20));
        Access::setValue(QStringLiteral("view_store"), 2);
        // The open list keeps the rows it has loaded, so it must load again before the new right
        // shows.
        list->loadData();
        QCOMPARE(list->stores().size(), 3); // with store 1
        Access::setValue(QStringLiteral("view_store"), 0);
        // The refusal is checked on a newly opened page: it has to show the no-access state and
        // also hold no rows.
        auto *denied = new ActivityStoreList;
        Common::openActivity(denied);
        ScreenHost::settle();
        QVERIFY(denied->showsNoAccess());
        QVERIFY(denied->stores().isEmpty());
    }

    void defaultMarkMovesWithTheSheet()
    {
        TestAccount account(QStringLiteral("s_def"));
        wire();
        // This is the second store of the account. Store 1 exists already and is the default until
        // the sheet changes it.
        store(30, QStringLiteral("انبار دوم"));
        auto *list = new ActivityStoreList;
        Common::openActivity(list);
        ScreenHost::settle();
        // The mark is part of the row's text and ends with a space, so the expected string must
        // keep that space.
        QCOMPARE(list->rowText(1), QStringLiteral("انبار اولیه (انبار پیش‌فرض) "));
        QCOMPARE(list->rowText(30), QStringLiteral("انبار دوم"));
        // The pictures are taken of separate lists that are closed again. The first list stays
        // open underneath and is the one whose sheet is used afterwards.
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            auto *l = new ActivityStoreList;
            Common::openActivity(l);
            ScreenHost::settle();
            host.shot(theme ? QStringLiteral("store_list_dark") : QStringLiteral("store_list_light"));
            Common::closePage(l);
            ScreenHost::settle();
        }
        G::selected_theme_id = 0;
        list->openSheet(30);
        ScreenHost::settle();
        ScreenHost::clickSheetRow(0); // "انبار پیش‌فرض"
        // Choosing the first row of the sheet has three effects that are checked in turn: the
        // stored default is 30, a dialog confirms it, and the open list moves the mark from store
        // 1 to store 30 without a reload by the test.
        QCOMPARE(Store::defStore(), qint64(30));
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("انبار پیش‌فرض تنظیم شد."));
        QCOMPARE(list->rowText(30), QStringLiteral("انبار دوم (انبار پیش‌فرض) "));
        QCOMPARE(list->rowText(1), QStringLiteral("انبار اولیه"));
        // The setting goes to the server as the user's change.
        QCOMPARE(testdb::row(QStringLiteral("setting"), QStringLiteral("setting_key = 'def_store_id'"))
                     .value(QStringLiteral("send_to_server"))
                     .toLongLong(),
                 qint64(0));
    }

    void editorRefusesAnEmptyTitleOnly()
    {
        TestAccount account(QStringLiteral("s_edit"));
        wire();
        // The QPointer turns null when the page is deleted. It lets the case tell a refused save,
        // which leaves the editor open, from a successful one, which closes it.
        QPointer<ActivityAddOrEditStore> e = new ActivityAddOrEditStore(0);
        Common::openActivity(e);
        ScreenHost::settle();
        e->save();
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("عنوان انبار وارد نشده است."));
        ScreenHost::closeDialogs();
        // The refused save wrote nothing: the only store is still the one the account started
        // with.
        QCOMPARE(Store::getCount(), 1);
        // Three spaces are not an empty title. The editor neither refuses nor trims them, and the
        // row checked below holds the same three spaces.
        e->nameField()->setText(QStringLiteral("   "));
        e->phoneField()->setText(QStringLiteral("021-555"));
        e->infoField()->setText(QStringLiteral("طبقه دوم"));
        e->save();
        ScreenHost::settle();
        QVERIFY(!e);
        QCOMPARE(Store::getCount(), 2);
        // There are exactly two stores at this point, so leaving out store 1 finds the new row
        // without knowing the id it was given.
        const QVariantMap row = testdb::row(QStringLiteral("store"), QStringLiteral("store_id <> 1"));
        QCOMPARE(row.value(QStringLiteral("name")).toString(), QStringLiteral("   "));
        QCOMPARE(row.value(QStringLiteral("phone")).toString(), QStringLiteral("021-555"));
        QCOMPARE(row.value(QStringLiteral("insert_by_user")).toString(), account.user);
        // A save has to start a sync as well as write the row. The check asks for at least one
        // start, not for an exact number.
        QVERIFY(account.syncStarts() > 0);
        // The post-save dialog's "مشاهده" opens the new store's view.
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("انبار با موفقیت ثبت شد."));
        // The button is found by its object name, and its text is checked separately, because this
        // dialog puts its own wording on the yes button.
        auto *yes = MyPopup::topmost()->findChild<QPushButton *>(QStringLiteral("popupYes"));
        QVERIFY(yes);
        QCOMPARE(yes->text(), QStringLiteral("مشاهده"));
        QTest::mouseClick(yes, Qt::LeftButton);
        ScreenHost::settle();
        auto *view = qobject_cast<ActivityViewStore *>(top());
        QVERIFY(view);
        QCOMPARE(view->storeId(), row.value(QStringLiteral("store_id")).toLongLong());

        // Editing changes the row and shows no dialog.
        QPointer<ActivityAddOrEditStore> again = new ActivityAddOrEditStore(view->storeId());
        Common::openActivity(again);
        ScreenHost::settle();
        QVERIFY(again->isEdit());
        QCOMPARE(again->phoneField()->text(), QStringLiteral("021-555"));
        again->nameField()->setText(QStringLiteral("انبار شهر"));
        again->save();
        ScreenHost::settle();
        QVERIFY(!again);
        // Only a new store gets the post-save dialog, so after an edit no popup may be open.
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(Store::getName(view->storeId()), QStringLiteral("انبار شهر"));
    }

    void editorAsksItsRights()
    {
        TestAccount account(QStringLiteral("s_rights"));
        wire();
        ownStore(40, QStringLiteral("دیگری"), QStringLiteral("other"));
        Login::setLogAsMarketer(true);
        // The two editors fail for different reasons. Adding is denied outright by 0, while
        // editing at 1 covers own stores only and store 40 was inserted by "other".
        Access::setValue(QStringLiteral("add_store"), 0);
        Access::setValue(QStringLiteral("edit_store"), 1);
        auto *add = new ActivityAddOrEditStore(0);
        auto *edit = new ActivityAddOrEditStore(40);
        Common::openActivity(add);
        Common::openActivity(edit);
        ScreenHost::settle();
        QVERIFY(add->showsNoAccess());
        QVERIFY(edit->showsNoAccess());
    }

    void viewOfARemovedStoreShowsIt()
    {
        TestAccount account(QStringLiteral("s_view"));
        wire();
        // A row with remove set to 1 counts as deleted, yet opening it by its id must show its
        // data and not the no-access page.
        put(QStringLiteral("store"), {{Store::ID, qint64(50)},
                                      {Store::NAME, QStringLiteral("انبار قدیم")},
                                      {Store::ADDRESS, QStringLiteral("خیابان یک")},
                                      {QStringLiteral("remove"), qint64(1)}});
        auto *view = new ActivityViewStore(50);
        Common::openActivity(view);
        ScreenHost::settle();
        QVERIFY(!view->showsNoAccess());
        // The values are collected from all table lines of the view, so the check does not depend
        // on their order. A line without a value adds an empty string.
        QStringList values;
        for (MyTableLine *line : view->findChildren<MyTableLine *>())
            values << line->row().value.value_or(QString());
        QVERIFY2(values.contains(QStringLiteral("انبار قدیم")), qPrintable(values.join(u'|')));
        QVERIFY(values.contains(QStringLiteral("خیابان یک")));
        QString reportStore;
        // This replaces the report screen with a recorder that notes the store id it was given. It
        // captures a local variable by reference, so the hook must not run after this case;
        // cleanup() resets the hooks.
        ScreenHooks::set(QStringLiteral("ActivityReport"), [&](const ScreenHooks::Args &args, std::function<void()>) {
            reportStore = args.value(Store::ID).toString();
        });
        view->openReport();
        QCOMPARE(reportStore, QStringLiteral("50"));
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            auto *v = new ActivityViewStore(50);
            Common::openActivity(v);
            ScreenHost::settle();
            host.shot(theme ? QStringLiteral("store_view_dark") : QStringLiteral("store_view_light"));
            Common::closePage(v);
            ScreenHost::settle();
        }
        // The editor is also opened on the removed store, here only to take its picture in both
        // themes.
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            auto *e = new ActivityAddOrEditStore(50);
            Common::openActivity(e);
            ScreenHost::settle();
            host.shot(theme ? QStringLiteral("store_editor_dark") : QStringLiteral("store_editor_light"));
            Common::closePage(e);
            ScreenHost::settle();
        }
    }

    // Each row names the table, the sentence the dialog must show and the screen its yes button
    // must open. Input, output and transfer share the table in_out, so the dialog has to tell them
    // apart by the movement itself.
    void postSaveDialog_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sentence"); // empty: no dialog
        QTest::addColumn<QString>("screen");
        QTest::newRow("store") << "store" << QStringLiteral("انبار با موفقیت ثبت شد.") << "ActivityViewStore";
        QTest::newRow("input") << "in_out" << QStringLiteral("ورودی با موفقیت ثبت شد.") << "ActivityViewInOut";
        QTest::newRow("output") << "in_out" << QStringLiteral("خروجی با موفقیت ثبت شد.") << "ActivityViewInOut";
        QTest::newRow("transfer") << "in_out" << QStringLiteral("انتقال کالا با موفقیت ثبت شد.")
                                  << "ActivityViewTransfer";
        QTest::newRow("service") << "service" << QString() << QString();
    }
    void postSaveDialog()
    {
        QFETCH(QString, table);
        QFETCH(QString, sentence);
        QFETCH(QString, screen);
        // wire() is left out here on purpose of the check: the hooks set further down stand in for
        // the real view screens and record what would have been opened.
        TestAccount account(QStringLiteral("s_popup"));
        store(90);
        // Three movements of product 5 cover the three kinds: 91 brings 4 into store 1, 92 takes 4
        // out of it, and 93 brings 4 into store 90 with store 1 as its source, which makes it a
        // transfer.
        move(5, 1, 4, 0, {{QStringLiteral("in_out_id"), qint64(91)}});
        move(5, 1, 0, 4, {{QStringLiteral("in_out_id"), qint64(92)}});
        move(5, 90, 4, 0, {{QStringLiteral("in_out_id"), qint64(93)}, {QStringLiteral("from_store_id"), qint64(1)}});
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // The id follows the table first and the row's tag after that. The service row falls
        // through to 93 as well, which does no harm because no dialog is expected for that table.
        const qint64 id = table == QLatin1String("store")  ? 90
                          : tag == QLatin1String("input")  ? 91
                          : tag == QLatin1String("output") ? 92
                                                           : 93;
        QString opened;
        qint64 openedId = 0;
        // The loop's name is captured by value, since each hook must keep its own. The two result
        // variables are captured by reference because they are read after the click.
        for (const char *name : {"ActivityViewStore", "ActivityViewInOut", "ActivityViewTransfer"})
            ScreenHooks::set(QString::fromLatin1(name),
                             [&opened, &openedId, name](const ScreenHooks::Args &args, std::function<void()>) {
                                 opened = QString::fromLatin1(name);
                                 // The store view takes its id under Store::ID and the two
                                 // movement views under in_out_id. Reading the wrong key would
                                 // leave openedId at 0.
                                 openedId = args.value(QString::fromLatin1(name) == QLatin1String("ActivityViewStore")
                                                           ? Store::ID
                                                           : QStringLiteral("in_out_id"))
                                                .toLongLong();
                             });
        MyPopupDialog *d = TablesUi::showChangePopup(table, id);
        ScreenHost::settle();
        // A table without a post-save dialog gives a null pointer, and there is nothing to press,
        // so the case ends here.
        if (sentence.isEmpty()) {
            QVERIFY(!d);
            return;
        }
        QCOMPARE(ScreenHost::dialogText(), sentence);
        ScreenHost::pressYes();
        QCOMPARE(opened, screen);
        QCOMPARE(openedId, id);
    }

    void selectPopupWithOneStore()
    {
        TestAccount account(QStringLiteral("s_pick"));
        wire();
        // Zero is no store's id here, so a callback that never ran would fail the comparison with
        // store 1 below.
        qint64 chosen = 0;
        Store::selectPopup([&](qint64 id) { chosen = id; });
        ScreenHost::settle();
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        const auto rows = d->findChildren<QWidget *>(QStringLiteral("sheetRow"));
        // Even with a single store the popup is shown and waits for a choice. It does not pick the
        // store by itself.
        QCOMPARE(rows.size(), 1);
        QTest::mouseClick(rows.first(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(chosen, qint64(1));
        QVERIFY(!MyPopup::topmost());
    }

    void pickerKinds()
    {
        TestAccount account(QStringLiteral("s_kinds"));
        wire();
        // The picker kinds are registered apart from the screens, and cleanup() removes them again
        // with SelectKinds::reset().
        StockSelectKinds::install();
        ProductSelectKinds::install();
        ownStore(60, QStringLiteral("مال من"), account.user);
        ownStore(61, QStringLiteral("مال دیگری"), QStringLiteral("other"));
        put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(70)},
                                        {QStringLiteral("is_advanced_product"), qint64(1)},
                                        {QStringLiteral("variables"), QStringLiteral("#1#3")}});
        put(QStringLiteral("sku_attribute"),
            {{QStringLiteral("sku_attribute_id"), qint64(3)}, {QStringLiteral("name"), QStringLiteral("سایز")}});
        put(QStringLiteral("sku_value"), {{QStringLiteral("sku_value_id"), qint64(31)},
                                          {QStringLiteral("sku_attribute_id"), qint64(3)},
                                          {QStringLiteral("name"), QStringLiteral("L")}});
        // The second pair, a 3 with b 31, points at the attribute and value rows put above, which
        // gives the chip text "L". This case puts no rows for the first pair, 1 and 12, yet its
        // chip must still be there and have a colour.
        put(QStringLiteral("sku"),
            {{QStringLiteral("sku_id"), qint64(71)},
             {QStringLiteral("product_id"), qint64(70)},
             {QStringLiteral("name"), QStringLiteral("قرمز بزرگ")},
             {QStringLiteral("attributes"), QStringLiteral("[{\"a\":1,\"b\":12},{\"a\":3,\"b\":31}]")}});
        sku(72, 70);
        // Variant 73 belongs to product 99. It is there to show that a request for product 70
        // leaves it out.
        sku(73, 99);
        put(QStringLiteral("service"),
            {{QStringLiteral("service_id"), qint64(80)}, {QStringLiteral("name"), QStringLiteral("نصب")}});
        // Sorting the ids makes the comparisons independent of the order in which a kind loads its
        // rows.
        const auto ids = [](const SelectKinds::Loaded &l) {
            QList<qint64> out;
            for (const auto &r : l.rows)
                out << r.id;
            std::sort(out.begin(), out.end());
            return out;
        };
        // Calls a kind's loader as the picker would, with no widget involved. The user name must
        // be filled in, as own stores are recognised by it.
        const auto load = [&](const QString &kind, const QList<qint64> &hide = {}, qint64 productId = 0) {
            SelectKinds::Request r;
            r.hideIds = hide;
            r.productId = productId;
            r.userName = account.user;
            return SelectKinds::find(kind)->load(r);
        };
        // Store 61 is hidden by the request, which leaves store 1 and store 60.
        QCOMPARE(ids(load(QStringLiteral("store"), {61})), (QList<qint64>{1, 60}));
        // Variants: of the given product only; hidden ids do not apply to them.
        QCOMPARE(ids(load(QStringLiteral("sku"), {71}, 70)), (QList<qint64>{71, 72}));
        QCOMPARE(ids(load(QStringLiteral("service"))), (QList<qint64>{80}));
        // A variant's row carries its attribute values as chips, in the order of its pairs.
        for (const SelectKinds::Row &row : load(QStringLiteral("sku"), {}, 70).rows)
            if (row.id == 71) {
                // The comparison of ids above has already shown that variant 71 is among the rows,
                // so this branch does run.
                QCOMPARE(row.chips.size(), 2);
                QCOMPARE(row.chips.at(1).text, QStringLiteral("L"));
                QVERIFY(row.chips.at(0).color.has_value());
            }
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            ActivitySelect::Options o;
            o.kind = QStringLiteral("sku");
            o.product_id = 70;
            QPointer<ActivitySelect> picker = ActivitySelect::select(o);
            ScreenHost::settle();
            host.shot(theme ? QStringLiteral("sku_picker_dark") : QStringLiteral("sku_picker_light"));
            Common::closePage(picker);
            ScreenHost::settle();
        }
        G::selected_theme_id = 0;
        QCOMPARE(SelectKinds::find(QStringLiteral("sku"))->addScreen, QStringLiteral("ActivityAddOrEditSKU"));
        QCOMPARE(SelectKinds::find(QStringLiteral("service"))->addLabel, QStringLiteral("ثبت خدمت جدید"));
        // The store kind names no screen for adding, unlike the variant kind above.
        QVERIFY(SelectKinds::find(QStringLiteral("store"))->addScreen.isEmpty());

        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_store"), 1);
        Access::setValue(QStringLiteral("view_product"), 0);
        // At view_store 1 only store 60 is left: 61 belongs to another user and store 1 is not the
        // user's own. No ids are hidden in this request, so the right alone does the filtering.
        QCOMPARE(ids(load(QStringLiteral("store"))), (QList<qint64>{60}));
        // A variant is covered by the right to see products. Without it the loader reports
        // noAccess.
        QVERIFY(load(QStringLiteral("sku"), {}, 70).noAccess);
    }
};

// The class is declared in this source file, so the moc output has to be included below it, or the
// Q_OBJECT code would be missing at link time.
QTEST_MAIN(tst_StoreScreens)
#include "tst_store_screens.moc"
