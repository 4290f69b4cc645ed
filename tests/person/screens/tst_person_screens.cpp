/*
 * Drives the person editor, the person group editor and the select list as a user would, and
 * checks what ends up on the page stack and in the tables. For each test, init builds a new
 * account, a visible window and a page stack with one blank base page; a screen is then opened by
 * hook name, through Common or by ActivitySelect::select, filled in, saved or tapped, and settle()
 * runs before the outcome is read. Because of the base page, a stack count of 1 means the opened
 * screens have closed again. Some tests construct a screen on the C++ stack instead, where its
 * state can be read without showing it. cleanup takes down the window and resets the global state
 * the tests change.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "lists/SelectKinds.h"
#include "lists/screens/ActivitySelect.h"
#include "lists/screens/ListsScreens.h"
#include "person/Person.h"
#include "person/PersonGroup.h"
#include "person/screens/ActivityAddOrEditPerson.h"
#include "person/screens/ActivityAddOrEditPersonGroup.h"
#include "person/screens/PersonGroupTags.h"
#include "person/screens/PersonScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyPopup.h"
#include "ui/MyTag.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"
#include "ui/ScreenFallback.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace testdb;

namespace {

using drive::settle;

using drive::answer;
using drive::dialogText;

} // namespace

class TestPersonScreens : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Goes up on every init, so each test and each data row gets its own account name, such as
    // screens_1 and then screens_2.
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<QWidget> window;
    // Works on the QStackedWidget that belongs to window and is handed to Common as a raw pointer,
    // so Common must be detached before this is released.
    std::unique_ptr<StackedPageNavigator> nav;

    // The cast gives null when the page on top is of another type, so a test verifies the result
    // before using it, and that check also proves which screen opened.
    template <typename T>
    T *top() const
    {
        return qobject_cast<T *>(nav->top());
    }

    // Writes the row directly, without the editor, so no duplicate warning comes up and no opening
    // balance is recorded. Returns the new id, which the tests use as person_id.
    qint64 addPerson(const QString &name, const QString &phone = {})
    {
        return DB::insert("person", {{"name", name}, {"phone", phone}}, true);
    }

private slots:
    // Qt Test calls this before every test function and again for every data row, so no rows or
    // pages carry over from one test to the next.
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("screens_%1").arg(++serial));
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget;
        l->addWidget(stack);
        nav = std::make_unique<StackedPageNavigator>(stack);
        Common::setHost(window.get(), nav.get());
        // The base page stays at the bottom for the whole test. One opened screen makes the count
        // 2, and the count falls back to 1 when that screen closes.
        nav->push(new QWidget);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ScreenFallback::install();
        ListsScreens::install();
        PersonScreens::install();
    }
    // Runs after a failed test too, so it can't assume the test closed its own dialogs or pages.
    void cleanup()
    {
        // Several popups may be stacked; each pass closes one and settles, until closeTopmost has
        // none left to close.
        while (MyPopup::closeTopmost())
            settle();
        // Common holds raw pointers to both objects, so it has to let go of them before they are
        // destroyed.
        Common::setHost(nullptr, nullptr);
        window.reset();
        nav.reset();
        settle();
        // The login mode, the rights and the theme are global and outlive the window. Left set,
        // they would make later tests run as a marketer, with a right denied or in the dark theme.
        Login::setLogAsMarketer(false);
        for (const char *r : {"add_person", "edit_person", "view_person"})
            Access::setValue(QString::fromUtf8(r), std::nullopt);
        G::selected_theme_id = 0;
        // The account goes last, after the pages that work on its data.
        acc.reset();
    }

    // --- person editor ------------------------------------------------------------------

    void nameWarningComesBeforePhoneWarningOncePerScreen()
    {
        // The stored person shares both name and phone with the one typed below, so one save has
        // two reasons to warn and the order of the warnings can be seen.
        addPerson(QStringLiteral("علی"), QStringLiteral("0912"));
        qint64 answered = 0;
        // withResult adds a callback to the arguments; the editor answers through it with the id
        // of the saved person.
        ScreenHooks::open(
            "ActivityAddOrEditPerson",
            ScreenHooks::withResult({{"person_id", 0}}, [&](const QVariant &v) { answered = v.toLongLong(); }));
        settle();
        auto *editor = top<ActivityAddOrEditPerson>();
        QVERIFY(editor);
        editor->field("name")->setText(QStringLiteral("علی"));
        editor->field("phone")->setText(QStringLiteral("0912"));
        editor->save();
        settle();
        QCOMPARE(dialogText(), QStringLiteral("قبلاً شخصی با این اسم ثبت شده است. آیا مایل هستید ذخیره شود؟"));
        QVERIFY(answer(QStringLiteral("لغو")));
        QCOMPARE(count("person"), qint64(1));
        // Cancelling wrote nothing and left the editor open. The name warning therefore has to be
        // accepted in this second round, and only then does the phone warning follow.
        editor->save();
        settle();
        QVERIFY(answer(QStringLiteral("ذخیره کن")));
        QCOMPARE(dialogText(), QStringLiteral("قبلاً شخصی با این شماره موبایل ثبت شده است. آیا مایل هستید ذخیره شود؟"));
        QVERIFY(answer(QStringLiteral("ذخیره کن")));
        settle();
        QCOMPARE(count("person"), qint64(2));
        QVERIFY(answered > 0);
        QCOMPARE(Person::getName(answered), QStringLiteral("علی"));
        // A successful save closes the editor by itself.
        QCOMPARE(nav->count(), 1);
    }

    // The duplicate check must leave out the person being edited, or each save of an unchanged
    // name would ask for confirmation.
    void ownNameAndPhoneNeverWarnAndEditHasNoOpeningField()
    {
        const qint64 id = addPerson(QStringLiteral("مینا"), QStringLiteral("0935"));
        // Groups are stored as ids that each end in #. 99999 is not an existing group, so the
        // editor drops it and keeps the others in stored order: 2, then 1.
        DB::update("person", {{"person_group", "2#99999#1#"}}, {{"person_id", id}}, true);
        ScreenHooks::open("ActivityAddOrEditPerson", {{"person_id", id}});
        settle();
        auto *editor = top<ActivityAddOrEditPerson>();
        QVERIFY(editor && !editor->isDenied());
        QVERIFY(!editor->debtField());
        QCOMPARE(editor->selectedGroups(), (QList<qint64>{2, 1}));
        QCOMPARE(editor->groupField()->findChildren<MyTag *>().size(), 2);
        // An edited person has no opening amount, so ticking creditor here must not create a
        // pay_recive row; the last check of this test covers that.
        editor->setCreditor(true);
        editor->field("info")->setText(QStringLiteral("یادداشت"));
        editor->save();
        settle();
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(row("person", QStringLiteral("person_id = %1").arg(id)).value("info").toString(),
                 QStringLiteral("یادداشت"));
        // Saving writes the selected ids back in reverse order, so the selection 2, 1 becomes
        // 1#2#, and the unknown id is gone from the row.
        QCOMPARE(row("person", QStringLiteral("person_id = %1").arg(id)).value("person_group").toString(),
                 QStringLiteral("1#2#"));
        QCOMPARE(count("pay_recive"), qint64(0));
    }

    void creditorBoxSwitchesTheOpeningLabel()
    {
        auto *editor = new ActivityAddOrEditPerson(0);
        Common::openActivity(editor);
        settle();
        QCOMPARE(editor->debtLabel(), QStringLiteral("بدهی قبلی"));
        editor->field("debt")->setText(QStringLiteral("500"));
        // Switching the box changes the label but must keep the amount already typed.
        editor->setCreditor(true);
        settle();
        QCOMPARE(editor->debtLabel(), QStringLiteral("طلب قبلی"));
        QVERIFY(editor->debtField());
        QCOMPARE(editor->field("debt")->text(), QStringLiteral("500"));
        editor->field("name")->setText(QStringLiteral("طلبکار"));
        editor->save();
        settle();
        // The condition "1" is true for every row. That is enough here because the new account
        // holds just this one person.
        const qint64 id = row("person", "1").value("person_id").toLongLong();
        // The amount is typed without a sign and the creditor box gives the direction: 500 owed to
        // the person is stored as a balance of -500, while a plain debt is positive.
        QCOMPARE(Person::getDebitOnly(id), -500.0);
    }

    void deniedRightShowsTheNoAccessView_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("add_person 0") << true;
        QTest::newRow("edit_person 0") << false;
    }
    void deniedRightShowsTheNoAccessView()
    {
        QFETCH(bool, adding);
        // Id 0 opens the editor for adding and a real id for editing, and each mode is guarded by
        // its own right.
        const qint64 id = adding ? 0 : addPerson(QStringLiteral("x"));
        // The login mode and the right are set before the editor is built, because the refusal is
        // already decided when its constructor returns.
        Login::setLogAsMarketer(true);
        Access::setValue(adding ? "add_person" : "edit_person", 0);
        ActivityAddOrEditPerson editor(id);
        QVERIFY(editor.isDenied());
        // A refused editor doesn't build its form, so code that uses these fields must expect
        // null.
        QVERIFY(!editor.debtField() && !editor.groupField());
    }

    void failedSaveStaysInAddModeAndTheNextSaveInserts()
    {
        auto *editor = new ActivityAddOrEditPerson(0);
        Common::openActivity(editor);
        settle();
        editor->field("name")->setText(QStringLiteral("خطا"));
        editor->field("debt")->setText(QStringLiteral("10"));
        // The trigger makes SQLite refuse the opening balance row. The amount of 10 above is what
        // makes the save write to pay_recive at all.
        DB::db().exec("CREATE TRIGGER refuse BEFORE INSERT ON pay_recive BEGIN SELECT RAISE(ABORT, 'refused'); END");
        editor->save();
        settle();
        QVERIFY(MyPopup::topmost());
        // The person row and its balance row stand or fall together: after the refusal no person
        // remains, and the editor keeps id 0. Holding on to the id of a row that was undone would
        // turn the next save into an update of nothing.
        QCOMPARE(editor->personId(), qint64(0));
        QCOMPARE(count("person"), qint64(0));
        MyPopup::closeTopmost();
        settle();
        DB::db().exec("DROP TRIGGER refuse");
        editor->save();
        settle();
        QCOMPARE(count("person"), qint64(1));
        QCOMPARE(count("pay_recive"), qint64(1));
    }

    void groupFieldOpensThePickerAndTakesItsAnswer()
    {
        auto *editor = new ActivityAddOrEditPerson(0);
        Common::openActivity(editor);
        settle();
        editor->openGroupPicker();
        settle();
        auto *picker = top<ActivitySelect>();
        QVERIFY(picker);
        QCOMPARE(picker->title(), QStringLiteral("لیست گروه اشخاص"));
        picker->tapRow(0);
        picker->tapRow(1);
        // Read before apply(), because applying closes the picker.
        const QList<qint64> picked = picker->selectedIds();
        picker->apply();
        settle();
        QCOMPARE(nav->top(), static_cast<QWidget *>(editor));
        QCOMPARE(editor->selectedGroups(), picked);
        editor->field("name")->setText(QStringLiteral("گروهی"));
        editor->save();
        settle();
        // The same reversal as in the edit test: the group picked last is written first.
        QCOMPARE(row("person", "1").value("person_group").toString(),
                 QStringLiteral("%1#%2#").arg(picked.at(1)).arg(picked.at(0)));
    }

    void locationPickerAnswerIsWrittenCut()
    {
        QVariantMap seen;
        // Takes the place of the map screen: it records the arguments it was opened with, gives
        // back a fixed point and then reports that it closed.
        ScreenHooks::set("LocationPickerWidget", [&](const ScreenHooks::Args &args, std::function<void()> onClose) {
            seen = args;
            ScreenHooks::giveResult(args, QPointF(35.123456789123, 51.4));
            if (onClose)
                onClose();
        });
        ActivityAddOrEditPerson editor(0);
        // The typed text is split into coordinates and passed on as the picker's starting point,
        // so latitude arrives as 35.5.
        editor.field("location")->setText(QStringLiteral("35.5, 51.25"));
        editor.openLocationPicker();
        QCOMPARE(seen.value("confirm_text").toString(), QStringLiteral("تایید موقعیت"));
        QCOMPARE(seen.value("latitude").toDouble(), 35.5);
        // Coordinates are cut to seven decimals, not rounded: 35.123456789123 becomes 35.1234567,
        // where rounding would end in 8. Shorter values such as 51.4 get no padding.
        QCOMPARE(editor.field("location")->text(), QStringLiteral("35.1234567, 51.4"));
    }

    // --- group tags and group editor ----------------------------------------------------

    void tagsRowCallsBackWithTheId()
    {
        // With no ids there is no widget at all, so callers have to handle null.
        QVERIFY(!PersonGroupTags::getTagsWidget({}, {}));
        qint64 removed = 0;
        // The row makes one tag per id, even for 424242, which has no group in the new account.
        // The editor's own selection, by contrast, drops unknown ids.
        std::unique_ptr<QWidget> row(PersonGroupTags::getTagsWidget({1, 2, 424242}, [&](qint64 id) { removed = id; }));
        const QList<MyTag *> tags = row->findChildren<MyTag *>();
        QCOMPARE(tags.size(), 3);
        // Index 1 is the tag for id 2, so the callback has to report the group id and not the
        // position.
        tags.at(1)->closeButton()->click();
        QCOMPARE(removed, qint64(2));
    }

    void groupEditorRefusesAnEmptyForm()
    {
        ScreenHooks::open("ActivityAddOrEditPersonGroup", {{"person_group_id", 0}});
        settle();
        auto *editor = top<ActivityAddOrEditPersonGroup>();
        QVERIFY(editor && !editor->deleteButton());
        editor->save();
        settle();
        QCOMPARE(dialogText(), QStringLiteral("نام گروه وارد نشده است."));
        // A new account starts with two groups, so 2 means nothing was added.
        QCOMPARE(count("person_group"), qint64(2));
        MyPopup::closeTopmost();
        settle();
        // A name isn't required when there is an emoji; the form is refused only while both are
        // empty.
        editor->emojiField()->setText(QStringLiteral("🎉"));
        editor->save();
        settle();
        QCOMPARE(count("person_group"), qint64(3));
        QCOMPARE(nav->count(), 1);
    }

    void groupEditorRemovesAfterConfirmation()
    {
        ScreenHooks::open("ActivityAddOrEditPersonGroup", {{"person_group_id", 2}});
        settle();
        auto *editor = top<ActivityAddOrEditPersonGroup>();
        QVERIFY(editor && editor->deleteButton());
        QCOMPARE(editor->nameField()->text(), QStringLiteral("فروشنده"));
        editor->askRemove();
        settle();
        QVERIFY(answer(QStringLiteral("بله")));
        // One of the two starting groups is left after the removal.
        QCOMPARE(PersonGroup::getPersonGroupArray(true).size(), 1);
        QCOMPARE(nav->count(), 1);
    }

    // --- picker -------------------------------------------------------------------------

    void singleModeClosesThenCallsBack()
    {
        const qint64 a = addPerson(QStringLiteral("الف"));
        addPerson(QStringLiteral("ب"));
        QList<int> depthAtCall;
        qint64 got = 0;
        ActivitySelect::Options o;
        o.kind = "person";
        // Settling inside the callback lets any page change already under way finish before the
        // depth is noted. A depth of 1 shows the picker is gone by then, so a caller may open its
        // next screen from here.
        o.onPick = [&](qint64 id) {
            got = id;
            settle();
            depthAtCall << nav->count();
        };
        auto *picker = ActivitySelect::select(o);
        settle();
        QCOMPARE(picker->shownRows().size(), 2);
        QCOMPARE(picker->shownRows().last().id, a); // newest first
        picker->tapRow(1);
        settle();
        QCOMPARE(got, a);
        QCOMPARE(depthAtCall, QList<int>{1});
    }

    void multiModeEditsTheCallersListInPlace()
    {
        addPerson(QStringLiteral("الف"));
        addPerson(QStringLiteral("ب"));
        // The picker shares this list with the caller and changes it on every tap, not just on
        // apply.
        auto chosen = std::make_shared<QList<qint64>>();
        bool called = false;
        ActivitySelect::Options o;
        o.kind = "person";
        o.is_multi_select = true;
        o.selected_ids = chosen;
        o.onApply = [&](const QList<qint64> &) { called = true; };
        auto *picker = ActivitySelect::select(o);
        settle();
        // Applying with nothing selected shows a snack bar and leaves the picker open, hence the
        // depth of 2.
        picker->apply();
        settle();
        QVERIFY(Common::currentSnackBar());
        QCOMPARE(nav->count(), 2);
        picker->tapRow(0);
        QCOMPARE(chosen->size(), 1);
        picker->tapRow(0);
        QVERIFY(chosen->isEmpty());
        picker->tapRow(1);
        // Going back doesn't undo the taps: the id stays in the caller's list, but onApply isn't
        // called. A caller that must tell the two apart has to rely on onApply.
        Common::closePage(picker); // back
        settle();
        QCOMPARE(chosen->size(), 1);
        QVERIFY(!called);
    }

    void selectAllTakesOnlyTheShownRowsAndTheLabelCountsHiddenOnes()
    {
        const qint64 a = addPerson(QStringLiteral("سعید"));
        const qint64 b = addPerson(QStringLiteral("سعیده"));
        addPerson(QStringLiteral("کامران"));
        // Neither id belongs to a listed person, yet both count in the apply label, which shows 2
        // before any row is tapped.
        auto chosen = std::make_shared<QList<qint64>>(QList<qint64>{777777, 888888});
        ActivitySelect::Options o;
        o.kind = "person";
        o.is_multi_select = true;
        o.selected_ids = chosen;
        QList<qint64> applied;
        o.onApply = [&](const QList<qint64> &ids) { applied = ids; };
        auto *picker = ActivitySelect::select(o);
        settle();
        QCOMPARE(picker->applyLabel(), QStringLiteral("اعمال موارد انتخابی (۲ مورد)"));
        // The search matches part of a name, so the first name also finds the second, which is one
        // letter longer.
        picker->appBar()->setText(QStringLiteral("سعید"));
        picker->filter();
        QCOMPARE(picker->shownRows().size(), 2);
        picker->setSelectAll(true);
        // Selecting all replaces the list with the rows shown, so the two unlisted ids are gone.
        // The ids are compared as sets because their order doesn't matter here.
        QCOMPARE(QSet<qint64>(chosen->cbegin(), chosen->cend()), (QSet<qint64>{a, b}));
        picker->apply();
        settle();
        QCOMPARE(applied.size(), 2);
        QCOMPARE(nav->count(), 1);
    }

    void employeeSeesOwnRowsAndGroupsIgnoreHiddenIds()
    {
        addPerson(QStringLiteral("خودم"));
        // Gives insert_by_user explicitly, so the row belongs to someone other than the logged-in
        // user.
        DB::insert("person", {{"name", "دیگری"}, {"insert_by_user", "boss"}}, false);
        Login::setLogAsMarketer(true);
        // With the value 1 a marketer sees just their own rows, one of the two here; with 0 the
        // list is replaced by the no-access view.
        Access::setValue("view_person", 1);
        ActivitySelect::Options o;
        o.kind = "person";
        ActivitySelect persons(o);
        QCOMPARE(persons.shownRows().size(), 1);
        Access::setValue("view_person", 0);
        ActivitySelect denied(o);
        QVERIFY(denied.showsNoAccess() && denied.showsEmptyView());
        o.kind = "person_group";
        // Hidden ids have no effect for groups: both ids are named here and both groups are still
        // listed. The refused person right doesn't block this list either.
        o.hide_ids = {1, 2};
        ActivitySelect groups(o);
        QCOMPARE(groups.shownRows().size(), 2);
        QVERIFY(groups.shownRows().first().hasEdit);
    }

    void sortIsKeptPerKind()
    {
        addPerson(QStringLiteral("ب"));
        addPerson(QStringLiteral("الف"));
        ActivitySelect::Options o;
        o.kind = "person";
        {
            ActivitySelect picker(o);
            // No order has been chosen yet, so the newest person, added second, comes first.
            QCOMPARE(picker.shownRows().first().name, QStringLiteral("الف"));
            picker.chooseSort("2");
            // The chosen order takes effect at once and puts the person added first on top.
            QCOMPARE(picker.shownRows().first().name, QStringLiteral("ب"));
        }
        QCOMPARE(SelectKinds::sortValue("person"), QStringLiteral("2"));
        QCOMPARE(SelectKinds::sortValue("person_group"), QString());
        // The first picker is already destroyed, so the order seen here must come from the stored
        // value for this kind.
        ActivitySelect again(o);
        QCOMPARE(again.shownRows().first().name, QStringLiteral("ب"));
    }

    void addNewPersonAnswersTheCallerOrStays()
    {
        qint64 got = 0;
        ActivitySelect::Options o;
        o.kind = "person";
        o.onPick = [&](qint64 id) { got = id; };
        auto *picker = ActivitySelect::select(o);
        settle();
        picker->addNew();
        settle();
        // Left without saving: no id, the picker stays.
        Common::closePage(nav->top());
        settle();
        QCOMPARE(nav->top(), static_cast<QWidget *>(picker));
        QCOMPARE(got, qint64(0));
        // This time the editor is saved. The new id goes to onPick as if its row had been tapped,
        // and both the editor and the picker close.
        picker->addNew();
        settle();
        auto *editor = top<ActivityAddOrEditPerson>();
        QVERIFY(editor);
        editor->field("name")->setText(QStringLiteral("تازه"));
        editor->field("debt")->setText(QStringLiteral("250"));
        editor->save();
        settle();
        QVERIFY(got > 0);
        QCOMPARE(nav->count(), 1);
        // The saved person is listed with its opening balance.
        ActivitySelect::Options list;
        list.kind = "person";
        ActivitySelect shown(list);
        QCOMPARE(shown.shownRows().first().id, got);
        // The opening debt of 250 shows as a positive balance, since the creditor box was left
        // off.
        QCOMPARE(shown.shownRows().first().balance, 250.0);
        // The balance line is made when the row is painted, not when the list loads.
        QCOMPARE(SelectKinds::detailText(*SelectKinds::find("person"), shown.shownRows().first()),
                 QStringLiteral("مانده: ") + Test::bold(Formater::formater(250)) + QLatin1Char(' ')
                     + Test::small(G::currency()));
    }

    void groupPickerOpensTheGroupEditor()
    {
        ActivitySelect::Options o;
        o.kind = "person_group";
        o.is_multi_select = true;
        auto *picker = ActivitySelect::select(o);
        settle();
        picker->editRow(0);
        settle();
        QVERIFY(top<ActivityAddOrEditPersonGroup>());
        top<ActivityAddOrEditPersonGroup>()->nameField()->setText(QStringLiteral("خریداران"));
        top<ActivityAddOrEditPersonGroup>()->save();
        settle();
        QCOMPARE(nav->top(), static_cast<QWidget *>(picker));
        // The list has to be reloaded when the editor closes, or it would still show the old name.
        QVERIFY(std::any_of(picker->shownRows().cbegin(), picker->shownRows().cend(),
                            [](const SelectKinds::Row &r) { return r.name == QStringLiteral("خریداران"); }));
        picker->addNew();
        settle();
        QVERIFY(top<ActivityAddOrEditPersonGroup>());
        QVERIFY(!top<ActivityAddOrEditPersonGroup>()->isEdit());
    }

    // Every screen drawn in both themes; KESTROVA_SHOT_DIR keeps the pictures for a look.
    void rendersInBothThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }
    void rendersInBothThemes()
    {
        QFETCH(int, theme);
        // Set before any screen is opened, so each one is built under the chosen theme.
        G::selected_theme_id = theme;
        const qint64 a = addPerson(QStringLiteral("علی رضایی"), QStringLiteral("0912 000 1111"));
        // The payment is written straight to the table, so Person::update follows to bring the
        // person's own record in line with it.
        DB::insert("pay_recive", {{"payer_id", a}, {"receiver_id", qint64(-1)}, {"amount", "1200"}}, true);
        Person::update(a);
        addPerson(QStringLiteral("مریم"));
        DB::insert("person_group", {{"name", "همکاران"}, {"emoji", "🤝"}, {"type", "3"}}, true);
        const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        const auto keep = [&](const QString &name) {
            settle();
            const QImage img = window->grab().toImage();
            QSet<QRgb> colours;
            // Looks at every seventh pixel in both directions, about 9,900 points for an 800 by
            // 600 picture. An empty page would have hardly more than one colour, so more than
            // three means something was drawn.
            for (int y = 0; y < img.height(); y += 7)
                for (int x = 0; x < img.width(); x += 7)
                    colours.insert(img.pixel(x, y));
            QVERIFY(colours.size() > 3);
            // Pictures are saved only when the directory is given, under names such as
            // person_editor_dark.png for theme 1.
            if (!shots.isEmpty())
                img.save(shots + u'/' + name + (theme ? "_dark.png" : "_light.png"));
        };
        auto *editor = new ActivityAddOrEditPerson(0);
        Common::openActivity(editor);
        editor->setPickedGroups({1, 2});
        keep("person_editor");
        Common::closePage(editor);
        settle();
        ScreenHooks::open("ActivityAddOrEditPersonGroup", {{"person_group_id", 1}});
        keep("person_group_editor");
        Common::closePage(nav->top());
        settle();
        ActivitySelect::Options o;
        o.kind = "person";
        auto *persons = ActivitySelect::select(o);
        keep("picker_person");
        Common::closePage(persons);
        settle();
        o.kind = "person_group";
        o.is_multi_select = true;
        // One group is selected beforehand, so the picture includes a selected row.
        o.selected_ids = std::make_shared<QList<qint64>>(QList<qint64>{1});
        auto *groups = ActivitySelect::select(o);
        keep("picker_person_group");
        Common::closePage(groups);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after the class
// definition for the program to link.
QTEST_MAIN(TestPersonScreens)
#include "tst_person_screens.moc"
