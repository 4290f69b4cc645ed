// Group and tag chips, the group and tag picker, and the group and tag editors, driven on
// screen.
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

#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "product/Product.h"
#include "product/ProductCategory.h"
#include "product/ProductListData.h"
#include "product/SKU.h"
#include "product/SKU_Value.h"
#include "product/screens/ActivityAddOrEditCategory.h"
#include "product/screens/ActivityAddOrEditTag.h"
#include "product/screens/ActivitySelectProductCategory.h"
#include "product/screens/CatalogChips.h"
#include "product/screens/ProductScreens.h"
#include "ui/MyAppBar.h"
#include "ui/MyTagSelector.h"
#include "ui/PageLook.h"
#include "ui/PageNavigator.h"

#include <QToolButton>
#include <QtTest>

#include <optional>

namespace {

using PC = ProductCategory;
using Fl = ProductListFilters;

// Stores one category row under a fixed id, so tests can name rows by number. With parent 0 the
// column is left out of the row altogether instead of being written as 0, which is how main groups
// and tags are made here.
qint64 put(qint64 id, qint64 type, const QString &name, qint64 parent = 0, const QString &emoji = {})
{
    KeyValues v{{PC::ID, id}, {PC::TYPE, type}, {PC::NAME, name}, {PC::EMOJI, emoji}};
    if (parent)
        v.append({PC::PARENT, parent});
    return catalogtest::put(PC::TABLE, v);
}

// Removal is a flag: the row stays in the table with its name, so code that looks an id up
// directly can still find it. That is why a removed tag can still be drawn as a chip below.
void removeRow(qint64 id) { DB::update(PC::TABLE, {{QStringLiteral("remove"), 1}}, {{PC::ID, id}}, false); }

// Runs a query with one placeholder and reads its first column as a number. The result is -1 when
// no row comes back, which keeps a missing row apart from a remove flag of 0 or 1. Text that is
// not a number reads as 0.
qint64 intOf(const QString &sql, qint64 id)
{
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, id);
    return st.step() ? st.text(0).toLongLong() : -1;
}

// Same as intOf but for text. The marker for a missing row matters because an empty name is a
// legal stored value, and the editor tests must tell the two apart.
QString textOf(const QString &sql, qint64 id)
{
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, id);
    return st.step() ? st.text(0) : QStringLiteral("<none>");
}

// Groups 10 "Fruit" (subs 11 "Apple", 12 "Pear") and 20 "Drinks" (sub 21 "Apple juice"),
// tags 31 "Red", 32 "Sweet", 33 "Old" (removed).
void fixture()
{
    put(10, PC::MainGroup, QStringLiteral("Fruit"));
    put(11, PC::SubGroup, QStringLiteral("Apple"), 10);
    put(12, PC::SubGroup, QStringLiteral("Pear"), 10);
    put(20, PC::MainGroup, QStringLiteral("Drinks"));
    put(21, PC::SubGroup, QStringLiteral("Apple juice"), 20);
    // The one fixture row with an emoji. The tag editor test relies on it to show that changing
    // the name leaves the emoji alone.
    put(31, PC::Tag, QStringLiteral("Red"), 0, QStringLiteral("🍎"));
    put(32, PC::Tag, QStringLiteral("Sweet"));
    put(33, PC::Tag, QStringLiteral("Old"));
    // The row has to exist before it can be flagged, so "Old" is stored like the others and then
    // removed.
    removeRow(33);
}

// What the picker handed to its callback. The picker reports "no group" as 0, so the -1 defaults
// cannot be mistaken for a real answer. Tests hold it in an optional, which stays empty until the
// callback runs.
struct Answer
{
    qint64 main = -1, sub = -1;
    QList<qint64> tags;
};

} // namespace

// Qt Test runs all slots on one object, so members and the static filters carry over from test to
// test unless init() and cleanup() reset them. Members are built in declaration order and
// destroyed in reverse, so env is there before host and outlives it.
class tst_CategoryScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;
    QList<int> m_tabsOpened;
    // Each entry is flattened: {10, 0, 32} means main group 10, no sub-group and tag 32, while
    // {10, 11} means both groups and no tags.
    QList<QList<qint64>> m_filtersSeen; // main, sub, then the tags, at each opening

    // The callback writes through the pointer when the picker answers, so the caller's optional
    // must outlive the page. It returns after the page is on the stack and events have settled, so
    // tiles and chips can be looked up at once.
    ActivitySelectProductCategory *openPicker(std::optional<Answer> *answer, qint64 main, qint64 sub,
                                              const ActivitySelectProductCategory::Options &o = {})
    {
        auto *p = new ActivitySelectProductCategory(
            [answer](qint64 m, qint64 s, const QList<qint64> &t) {
                *answer = Answer{m, s, t};
            },
            main, sub, o);
        Common::openActivity(p);
        ScreenHost::settle();
        return p;
    }
    // Finds a group's tile by its id property. A tile marked as deleting can still be among the
    // children, so it is skipped to avoid reading or clicking the outgoing one. Gives null if
    // there is no match, and the callers use the result unchecked.
    static QWidget *tile(ActivitySelectProductCategory *p, qint64 id)
    {
        for (QWidget *t : p->findChildren<QWidget *>(QStringLiteral("groupTile")))
            if (t->property("groupId").toLongLong() == id && !t->property("deleting").toBool())
                return t;
        return nullptr;
    }
    // Searches the whole page, not one tile, so it also finds rows of a group other than the
    // selected one. Look the row up again after each tap instead of keeping the pointer.
    static QWidget *subRow(ActivitySelectProductCategory *p, qint64 id)
    {
        for (QWidget *r : p->findChildren<QWidget *>(QStringLiteral("subGroupRow")))
            if (r->property("subGroupId").toLongLong() == id)
                return r;
        return nullptr;
    }
    QWidget *topPage() const { return host.navigator()->top(); }
    std::unique_ptr<TestAccount> m_account;
    // Goes up over the whole run and is appended to the account name, so data rows that pass the
    // same name still get different accounts.
    int m_accounts = 0;
    // A fresh account each time (data rows too), then the screens and the link into the tab.
    void signIn(const QString &name)
    {
        // The old account must be gone before the next is built. With the assignment alone,
        // make_unique would construct the new one first and the old one's teardown would run after
        // the new one's setup.
        m_account.reset();
        m_account = std::make_unique<TestAccount>(name + QString::number(++m_accounts));
        ProductScreens::install();
        // Takes the place of opening the main screen: it records the requested tab and a copy of
        // the filters as they are at that moment. A link must therefore set its filters before it
        // opens the tab, or the recorded lists will show the earlier values.
        ScreenHooks::set(QStringLiteral("ActivityMain"), [this](const ScreenHooks::Args &args, std::function<void()>) {
            m_tabsOpened.append(args.value(QStringLiteral("tab")).toInt());
            m_filtersSeen.append(QList<qint64>{Fl::selected_main_group, Fl::selected_sub_group} + Fl::selected_tags);
        });
    }
    // indexOf gives -1 for a page that is not in the stack, so this tells whether a save or an
    // apply closed its page.
    bool onStack(QWidget *page) const { return host.navigator()->stack()->indexOf(page) >= 0; }

private slots:
    void init()
    {
        // Only the window is opened here. Each test signs in by itself, because the account name
        // differs and some tests need an account without the fixture.
        QVERIFY(host.open(800, 700));
        m_tabsOpened.clear();
        m_filtersSeen.clear();
    }
    // Runs after each test, also when a check failed halfway. Dialogs and pages are closed before
    // the account goes away, since the pages work on its data. The filters, hooks and theme are
    // shared by the whole process and would otherwise leak into the next test.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
        Fl::clear();
        ScreenHooks::reset();
        G::selected_theme_id = 0;
    }

    // --- chips --------------------------------------------------------------------------

    void tagChipIsALinkToTheFilteredTab()
    {
        signIn(QStringLiteral("c_tagchip"));
        fixture();
        // Filters are set to something else first, so the check can tell replacing from adding:
        // 10, 11 and tag 32 must give way to {0, 0, 31} after the tap on Red.
        Fl::selected_main_group = 10;
        Fl::selected_sub_group = 11;
        Fl::selected_tags = {32};
        // The removed tag is passed first on purpose. The chips follow the order of the given ids,
        // so index 0 is "Old" and index 1 is "Red".
        std::unique_ptr<QWidget> chips(CatalogChips::getTagsWidget({33, 31}, {.clickable = true}));
        QVERIFY(chips);
        const auto tags = chips->findChildren<MyTag *>();
        QCOMPARE(tags.size(), 2);
        // A removed tag still shows its name.
        QVERIFY(tags.at(0)->findChild<QLabel *>()->text().contains(QStringLiteral("Old")));
        QTest::mouseClick(tags.at(1), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(m_tabsOpened, QList<int>{2});
        QCOMPARE(m_filtersSeen.first(), (QList<qint64>{0, 0, 31}));
        // With no tags there is no widget at all, so callers have to check for null before adding
        // it to a layout.
        QVERIFY(!CatalogChips::getTagsWidget({}));
        // Without clickable a tap changes nothing.
        std::unique_ptr<QWidget> plain(CatalogChips::getTagsWidget({31}));
        QTest::mouseClick(plain->findChild<MyTag *>(), Qt::LeftButton);
        // Still the one opening from the clickable chip above.
        QCOMPARE(m_tabsOpened.size(), 1);
    }

    void groupPillNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<qint64>>("filters");
        // Starting from tag 32 and no groups, the main name sets group 10 with sub-group 0 and
        // leaves the tag in place. The sub name sets 10 and 11 and drops the tag.
        QTest::newRow("main keeps the tags") << "groupMainName" << QList<qint64>{10, 0, 32};
        QTest::newRow("sub clears the tags") << "groupSubName" << QList<qint64>{10, 11};
    }
    void groupPillNames()
    {
        QFETCH(QString, name);
        QFETCH(QList<qint64>, filters);
        signIn(QStringLiteral("c_pill"));
        fixture();
        // A tag must be selected beforehand, otherwise keeping and clearing the tags would look
        // the same.
        Fl::selected_tags = {32};
        std::unique_ptr<QWidget> pill(
            CatalogChips::getGroupWidget(10, 11, {.group_clickable = true, .productName = QStringLiteral("Gala")}));
        QCOMPARE(pill->findChild<QToolButton *>(QStringLiteral("groupMainName"))->text(), QStringLiteral("Fruit"));
        QCOMPARE(pill->findChild<QToolButton *>(QStringLiteral("groupSubName"))->text(), QStringLiteral("Apple"));
        QCOMPARE(pill->findChild<QLabel *>(QStringLiteral("groupProductName"))->text(), QStringLiteral("Gala"));
        pill->findChild<QToolButton *>(name)->click();
        QCOMPARE(m_tabsOpened, QList<int>{2});
        QCOMPARE(m_filtersSeen.first(), filters);
    }

    void groupPillWithoutLinksAndEmptyForms()
    {
        signIn(QStringLiteral("c_pill_plain"));
        fixture();
        // No group at all gives null, like an empty tag list.
        QVERIFY(!CatalogChips::getGroupWidget(0, 0));
        std::unique_ptr<QWidget> pill(CatalogChips::getGroupWidget(10, 0));
        // group_clickable is not set here, so the name is still a button but clicking it opens no
        // tab.
        pill->findChild<QToolButton *>(QStringLiteral("groupMainName"))->click();
        QVERIFY(m_tabsOpened.isEmpty());
        // A sub-group id that names no row: an empty name, the chevron still there.
        std::unique_ptr<QWidget> lost(CatalogChips::getGroupWidget(10, 4242));
        QCOMPARE(lost->findChild<QToolButton *>(QStringLiteral("groupSubName"))->text(), QString());
        QVERIFY(lost->findChild<QLabel *>(QStringLiteral("groupChevron")));
        // Unlike the two single builders, the combined one does not return null when there is
        // nothing to show; it gives a placeholder widget that can go straight into a layout.
        std::unique_ptr<QWidget> none(CatalogChips::getGroupTagsWidget(0, 0, {}));
        QCOMPARE(none->objectName(), QStringLiteral("emptyText"));
        std::unique_ptr<QWidget> both(CatalogChips::getGroupTagsWidget(10, 12, {31}));
        QVERIFY(both->findChild<QWidget *>(QStringLiteral("groupPill")));
        QCOMPARE(both->findChildren<MyTag *>().size(), 1);
    }

    void attributeChipsFollowThePairs()
    {
        signIn(QStringLiteral("c_attr"));
        // The product lists 1 and 3 in its variables. The pairs of SKU 7 are checked against this
        // product.
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(5)},
                                          {Product::NAME, QStringLiteral("Shirt")},
                                          {QStringLiteral("variables"), QStringLiteral("#1#3")}});
        // The colours cover three forms: six hex digits, eight hex digits and empty.
        for (const auto &[id, name, color] :
             {std::tuple{qint64(31), "Large", "ff0000"}, std::tuple{qint64(112), "Blue", "ff0000ff"},
              std::tuple{qint64(50), "Cotton", ""}})
            catalogtest::put(SKU_Value::TABLE, {{SKU_Value::ID, id},
                                                {SKU_Value::NAME, QString::fromUtf8(name)},
                                                {SKU_Value::COLOR_CODE, QString::fromLatin1(color)}});
        // Pairs are stored as 3, 1, 5, and the chips come out in that stored order: "Large" (31)
        // before "Blue" (112), although variables has 1 first. "Cotton" (50) gets no chip; its
        // pair has a = 5, which is not in "#1#3".
        catalogtest::put(SKU::TABLE, {{SKU::ID, qint64(7)},
                                      {SKU::PRODUCT_ID, qint64(5)},
                                      {QStringLiteral("attributes"),
                                       QStringLiteral(R"([{"a":3,"b":31},{"a":1,"b":112},{"a":5,"b":50}])")}});
        // The attributes text of SKU 8 is not valid JSON.
        catalogtest::put(
            SKU::TABLE,
            {{SKU::ID, qint64(8)}, {SKU::PRODUCT_ID, qint64(5)}, {QStringLiteral("attributes"), QStringLiteral("x")}});
        std::unique_ptr<QWidget> row(CatalogChips::getAttributesAsWidget(7));
        const auto chips = row->findChildren<MyTag *>();
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips.at(0)->findChild<QLabel *>()->text(), QStringLiteral("Large"));
        QCOMPARE(chips.at(1)->findChild<QLabel *>()->text(), QStringLiteral("Blue"));
        std::unique_ptr<QWidget> broken(CatalogChips::getAttributesAsWidget(8));
        // Unreadable attributes still give a widget, with zero size and no chips, so the caller
        // need not handle null here.
        QCOMPARE(broken->size(), QSize(0, 0));
        QVERIFY(broken->findChildren<MyTag *>().isEmpty());
    }

    // --- picker ---------------------------------------------------------------------------

    void pickerResetsGroupsThatAreGone_data()
    {
        QTest::addColumn<qint64>("main");
        QTest::addColumn<qint64>("sub");
        QTest::addColumn<qint64>("wantMain");
        QTest::addColumn<qint64>("wantSub");
        // A sub-group that is gone takes the main group with it: 10 and 12 become 0 and 0 even
        // though group 10 is still stored.
        QTest::newRow("removed sub-group") << qint64(10) << qint64(12) << qint64(0) << qint64(0);
        QTest::newRow("removed main group") << qint64(20) << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("main without sub stays") << qint64(10) << qint64(0) << qint64(10) << qint64(0);
        // The reverse case: sub-group 11 exists, but its given main group does not, so neither is
        // kept.
        QTest::newRow("never stored") << qint64(777) << qint64(11) << qint64(0) << qint64(0);
    }
    void pickerResetsGroupsThatAreGone()
    {
        QFETCH(qint64, main);
        QFETCH(qint64, sub);
        signIn(QStringLiteral("c_reset"));
        fixture();
        removeRow(12);
        removeRow(20);
        std::optional<Answer> answer;
        ActivitySelectProductCategory *p = openPicker(&answer, main, sub);
        // QTEST compares with the named column of the current data row, so the wanted values need
        // no QFETCH.
        QTEST(p->mainGroup(), "wantMain");
        QTEST(p->subGroup(), "wantSub");
        // Only the "main without sub stays" row gets here. A main group alone is a valid choice:
        // its tile starts open and apply() returns 10 and 0 unchanged.
        if (p->mainGroup() == 10) {
            QVERIFY(tile(p, 10)->property("expanded").toBool());
            p->apply();
            QVERIFY(answer);
            QCOMPARE(answer->main, qint64(10));
            QCOMPARE(answer->sub, qint64(0));
        }
    }

    void pickerSubGroupTaps()
    {
        signIn(QStringLiteral("c_taps"));
        fixture();
        std::optional<Answer> answer;
        ActivitySelectProductCategory *p = openPicker(&answer, 10, 11);
        QVERIFY(subRow(p, 11)->property("current").toBool());
        QTest::mouseClick(subRow(p, 21), Qt::LeftButton); // the other group's tile opens on a tap
        ScreenHost::settle();
        // Choosing a sub-group also moves the main group to its parent, here from 10 to 20. The
        // two are never left pointing at different groups.
        QCOMPARE(p->mainGroup(), qint64(20));
        QCOMPARE(p->subGroup(), qint64(21));
        // A second tap on the current sub-group clears the choice, and the main group goes with
        // it, so the answer is 0 and 0 and not 20 and 0.
        QTest::mouseClick(subRow(p, 21), Qt::LeftButton);
        ScreenHost::settle();
        p->apply();
        QVERIFY(answer);
        QCOMPARE(answer->main, qint64(0));
        QCOMPARE(answer->sub, qint64(0));
        QVERIFY(!onStack(p));
    }

    void pickerSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown"); // "group:sub,sub"
        QTest::addColumn<QStringList>("tags");
        // Matching ignores case. A hit on the main name shows all of its sub-groups, so "Pear" is
        // listed although it does not match.
        QTest::newRow("main name: all its subs") << "fRUIT" << QStringList{"10:11,12"} << QStringList{};
        // The query is trimmed. "Drinks" does not match, but it is shown for the sake of "Apple
        // juice", while "Pear" is left out of "Fruit" because only sub-groups matched.
        QTest::newRow("sub name: only those") << " apple " << QStringList{"10:11", "20:21"} << QStringList{};
        QTest::newRow("juice") << "juice" << QStringList{"20:21"} << QStringList{};
        QTest::newRow("tags by name") << "swe" << QStringList{} << QStringList{"Sweet"};
        // Once trimmed nothing is left, so the full list is shown. The removed tag "Old" is
        // missing even then.
        QTest::newRow("blanks are no query")
            << "   " << QStringList{"10:11,12", "20:21"} << QStringList{"Red", "Sweet"};
        QTest::newRow("nothing") << "zzz" << QStringList{} << QStringList{};
    }
    void pickerSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, tags);
        signIn(QStringLiteral("c_search"));
        fixture();
        put(40, PC::MainGroup, QString()); // no name: never matches
        std::optional<Answer> answer;
        ActivitySelectProductCategory *p = openPicker(&answer, 0, 0);
        p->appBar()->setText(text);
        ScreenHost::settle();
        QStringList got;
        for (const Struct_Main &g : p->shownGroups()) {
            // The expected column names only the fixture's groups, so the unnamed one is left out
            // of the comparison.
            if (g.id == 40)
                continue;
            QStringList subs;
            for (const Struct_Sub &s : g.subs)
                subs << QString::number(s.id);
            got << QString::number(g.id) + u':' + subs.join(u',');
            // Tiles are forced open only for a real query; with blanks they may stay closed, so
            // that row is not checked.
            if (!text.trimmed().isEmpty())
                QVERIFY2(tile(p, g.id)->property("expanded").toBool(), "every shown tile is open while searching");
        }
        QCOMPARE(got, shown);
        QStringList gotTags;
        for (const Tags &t : p->shownTags())
            gotTags << t.name;
        QCOMPARE(gotTags, tags);
        // The notice needs both lists to be empty. For "swe" no group is shown, but the tag
        // "Sweet" is, so there is no notice.
        const bool notFound = p->findChild<QWidget *>(QStringLiteral("groupsNotFound")) != nullptr;
        QCOMPARE(notFound, shown.isEmpty() && tags.isEmpty());
    }

    void pickerTagsAndApply()
    {
        signIn(QStringLiteral("c_tags"));
        fixture();
        // A third live tag, with an id after the fixture's, so that the answer's order can be told
        // from the order given.
        put(34, PC::Tag, QStringLiteral("Sour"));
        std::optional<Answer> answer;
        // Given out of table order and with a removed tag.
        ActivitySelectProductCategory *p = openPicker(&answer, 0, 0, {.selected_tags = {34, 33, 31}});
        // Red, Sweet and Sour. The removed tag 33 gets no chip even though it was passed as
        // selected.
        QCOMPARE(p->tagSelector()->chips().size(), 3);
        // A tick made while a search hides the other chips still counts.
        p->appBar()->setText(QStringLiteral("swe"));
        ScreenHost::settle();
        QCOMPARE(p->tagSelector()->chips().size(), 1);
        QTest::mouseClick(p->tagSelector()->chips().first(), Qt::LeftButton);
        ScreenHost::settle();
        p->apply();
        QVERIFY(answer);
        // Apply runs with the search still active. Red and Sour were ticked at opening and are
        // hidden, Sweet was ticked during the search, and all three count. The given order 34, 33,
        // 31 becomes table order, and 33 is dropped.
        QCOMPARE(answer->tags, (QList<qint64>{31, 32, 34}));
    }

    void pickerReloadsTicksAfterTheTagEditor()
    {
        signIn(QStringLiteral("c_reload"));
        fixture();
        std::optional<Answer> answer;
        ActivitySelectProductCategory *p = openPicker(&answer, 0, 0, {.selected_tags = {31}});
        // Chips are in table order, so index 1 is Sweet (32).
        QTest::mouseClick(p->tagSelector()->chips().at(1), Qt::LeftButton); // ticks Sweet
        ScreenHost::settle();
        QTest::mouseClick(qobject_cast<QPushButton *>(p->tagSelector()->addButton()), Qt::LeftButton);
        ScreenHost::settle();
        auto *editor = qobject_cast<ActivityAddOrEditTag *>(topPage());
        QVERIFY(editor);
        editor->nameField()->setText(QStringLiteral("New"));
        editor->save();
        ScreenHost::settle();
        QCOMPARE(topPage(), p);
        QCOMPARE(p->tagSelector()->chips().size(), 3);
        p->apply();
        // Coming back from the editor rebuilds the chips, and the ticks start again from the
        // selection given at opening. The tick on Sweet is lost and the new tag is not ticked,
        // which leaves only 31.
        QCOMPARE(answer->tags, QList<qint64>{31});
    }

    void pickerLeftWithoutApplyAnswersNothing()
    {
        signIn(QStringLiteral("c_leave"));
        fixture();
        std::optional<Answer> answer;
        ActivitySelectProductCategory *p = openPicker(&answer, 10, 11, {.selected_tags = {31}});
        QTest::mouseClick(subRow(p, 12), Qt::LeftButton);
        ScreenHost::settle();
        // Closes the page through the navigator, as leaving it would, and not through apply(). The
        // changed sub-group must not reach the callback, so the optional stays empty.
        host.navigator()->close(p);
        ScreenHost::settle();
        QVERIFY(!answer);
    }

    void pickerFilterFormHasNoEditing_data()
    {
        QTest::addColumn<bool>("selectMode");
        QTest::addColumn<bool>("groups");
        QTest::newRow("filter form") << true << true;
        QTest::newRow("filter form, no groups") << true << false;
        QTest::newRow("editing form") << false << true;
        QTest::newRow("editing form, no groups") << false << false;
    }
    void pickerFilterFormHasNoEditing()
    {
        QFETCH(bool, selectMode);
        QFETCH(bool, groups);
        signIn(QStringLiteral("c_mode"));
        // Without the fixture the fresh account has no categories, which brings up the empty
        // state.
        if (groups)
            fixture();
        std::optional<Answer> answer;
        ActivitySelectProductCategory *p = openPicker(&answer, 0, 0, {.selectMode = selectMode});
        // Edit buttons belong to the tiles, so they need both the editing form and at least one
        // group. The buttons for adding a group or a tag depend on the form alone, and the empty
        // state on the data alone.
        QCOMPARE(p->findChildren<QWidget *>(QStringLiteral("editGroupButton")).isEmpty(), selectMode || !groups);
        QCOMPARE(p->findChildren<QWidget *>(QStringLiteral("addGroupButton")).isEmpty(), selectMode);
        QCOMPARE(p->tagSelector()->addButton() == nullptr, selectMode);
        QCOMPARE(p->findChild<QWidget *>(QStringLiteral("emptyUi")) != nullptr, !groups);
        QVERIFY(p->applyButton()->isVisible());
    }

    // --- group editor --------------------------------------------------------------------

    void groupEditorNewGroupWithEmptyRows()
    {
        signIn(QStringLiteral("g_new"));
        auto *e = new ActivityAddOrEditCategory(0);
        Common::openActivity(e);
        ScreenHost::settle();
        // The group editor has its delete button even for a new group, while the tag editor below
        // has none for a new tag.
        QVERIFY(e->deleteGroupButton());
        e->save();
        // An empty name is refused with a message saying that no group name was entered, and the
        // page stays open for the next try.
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("نام گروه کالایی وارد نشده است."));
        ScreenHost::closeDialogs();
        // Two blanks pass the check and are stored as typed, because the name is not trimmed.
        e->mainName()->setText(QStringLiteral("  "));
        e->addRow();
        e->addRow();
        e->save();
        ScreenHost::settle();
        QVERIFY(!onStack(e));
        // Aggregates without GROUP BY return one row even if nothing matched, so the proof is in
        // the values: two sub-groups, an empty MAX(s.name), meaning that neither row got a name,
        // and a MIN(s.type) of 2.
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT g.name, g.type, g.parent IS NULL, COUNT(s.id), MAX(s.name), MIN(s.type) FROM product_category g "
            "JOIN product_category s ON s.parent = g.product_category_id WHERE g.type = 1"));
        QVERIFY(st.step());
        QCOMPARE(st.text(0), QStringLiteral("  "));
        QCOMPARE(st.text(2), QStringLiteral("1"));
        QCOMPARE(st.text(3), QStringLiteral("2"));
        QCOMPARE(st.text(4), QString());
        QCOMPARE(st.text(5), QStringLiteral("2"));
    }

    void groupEditorEditsAndRemovesRows()
    {
        signIn(QStringLiteral("g_edit"));
        fixture();
        auto *e = new ActivityAddOrEditCategory(10);
        Common::openActivity(e);
        ScreenHost::settle();
        QCOMPARE(e->mainName()->text(), QStringLiteral("Fruit"));
        QCOMPARE(e->rows().size(), 2);
        // Removing a stored row reaches the database before any save.
        e->findChildren<QToolButton *>(QStringLiteral("deleteRowButton")).at(1)->click();
        ScreenHost::settle();
        ScreenHost::pressYes();
        QCOMPARE(intOf(QStringLiteral("SELECT remove FROM product_category WHERE product_category_id = ?"), 12),
                 qint64(1));
        QCOMPARE(e->rows().size(), 1);
        // Emptying a row's text is not a removal: sub-group 11 stays and its name becomes empty.
        e->rows().at(0).text->setText(QString());
        e->addRow();
        e->rows().at(1).text->setText(QStringLiteral("Quince"));
        e->save();
        ScreenHost::settle();
        QCOMPARE(textOf(QStringLiteral("SELECT name FROM product_category WHERE product_category_id = ?"), 11),
                 QString());
        // The leading comma stands for the empty name of 11. group_concat skips NULL, so a NULL
        // name would give just "Quince". Pear is absent because it carries the remove flag.
        QCOMPARE(
            textOf(QStringLiteral("SELECT group_concat(name) FROM product_category WHERE parent = ? AND remove = 0"),
                   10),
            QStringLiteral(",Quince"));
    }

    void groupEditorRemovesTheGroupWithItsSubs()
    {
        signIn(QStringLiteral("g_remove"));
        fixture();
        catalogtest::put(Product::TABLE, {{Product::ID, qint64(5)},
                                          {Product::NAME, QStringLiteral("Gala")},
                                          {QStringLiteral("main_group"), QStringLiteral("10")},
                                          {QStringLiteral("sub_group"), QStringLiteral("11")}});
        auto *e = new ActivityAddOrEditCategory(10);
        Common::openActivity(e);
        ScreenHost::settle();
        qobject_cast<QToolButton *>(e->deleteGroupButton())->click();
        ScreenHost::settle();
        ScreenHost::pressYes();
        QVERIFY(!onStack(e));
        // Three rows are expected: group 10 itself and its sub-groups 11 and 12. The placeholder
        // covers the group, the literal parent = 10 the other two.
        QCOMPARE(
            intOf(
                QStringLiteral(
                    "SELECT COUNT(*) FROM product_category WHERE remove = 1 AND (product_category_id = ? OR parent = 10)"),
                10),
            qint64(3));
        QCOMPARE(
            intOf(QStringLiteral("SELECT COUNT(*) FROM product_category WHERE remove = 0 AND product_category_id = ?"),
                  20),
            qint64(1));
        // Products keep their group ids when the group is removed, so code that reads them must
        // expect ids of removed rows.
        const Product_i p = Product::getInstance(5);
        QCOMPARE(p.MAIN_GROUP, qint64(10));
        QCOMPARE(p.SUB_GROUP, qint64(11));
    }

    void groupEditorSaveIsOneUnit()
    {
        signIn(QStringLiteral("g_unit"));
        fixture();
        // Makes one insert fail in the middle of a save. ABORT undoes only the failing statement,
        // so updates made earlier in the same save would survive unless the save itself takes them
        // back. The trigger lives in this test's own database.
        DB::db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON product_category WHEN NEW.name = 'boom' "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        auto *e = new ActivityAddOrEditCategory(10);
        Common::openActivity(e);
        ScreenHost::settle();
        e->mainName()->setText(QStringLiteral("Fruits"));
        e->rows().at(0).text->setText(QStringLiteral("Apples"));
        e->addRow();
        // Rows 0 and 1 are the stored sub-groups 11 and 12, so the new row is index 2.
        e->rows().at(2).text->setText(QStringLiteral("boom"));
        e->save();
        ScreenHost::settle();
        QVERIFY(onStack(e));
        QVERIFY(MyPopup::topmost());
        // Neither rename may be stored once the insert was refused. The page stays open with
        // "Fruits" still typed in, so the user can correct the row and save again.
        QCOMPARE(textOf(QStringLiteral("SELECT name FROM product_category WHERE product_category_id = ?"), 10),
                 QStringLiteral("Fruit"));
        QCOMPARE(textOf(QStringLiteral("SELECT name FROM product_category WHERE product_category_id = ?"), 11),
                 QStringLiteral("Apple"));
        QCOMPARE(e->mainName()->text(), QStringLiteral("Fruits"));
    }

    // --- tag editor ----------------------------------------------------------------------

    void tagEditorSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<bool>("saved");
        // One of the two fields is enough. As in the group editor, a single blank counts as a name
        // and is stored untrimmed.
        QTest::newRow("emoji alone") << ""
                                     << "🍋" << true;
        QTest::newRow("name alone") << "Local"
                                    << "" << true;
        QTest::newRow("neither") << ""
                                 << "" << false;
        QTest::newRow("a blank is a name") << " "
                                           << "" << true;
    }
    void tagEditorSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, emoji);
        QFETCH(bool, saved);
        signIn(QStringLiteral("t_save"));
        auto *e = new ActivityAddOrEditTag(0);
        Common::openActivity(e);
        ScreenHost::settle();
        QVERIFY(!e->deleteButton());
        e->nameField()->setText(name);
        e->emojiField()->setText(emoji);
        e->save();
        ScreenHost::settle();
        // A refused save leaves the page open with a message; an accepted one closes it without
        // any dialog.
        QCOMPARE(onStack(e), !saved);
        QCOMPARE(ScreenHost::dialogText(), saved ? QString() : QStringLiteral("نام تگ وارد نشده است."));
        // No WHERE is needed: the account is fresh and has no fixture, so the only possible row is
        // the tag just saved. When the save was refused, step() finds nothing. Tags are stored
        // with type 3 and a NULL parent.
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT name, emoji, type, parent IS NULL FROM product_category"));
        QCOMPARE(st.step(), saved);
        if (saved) {
            QCOMPARE(st.text(0), name);
            QCOMPARE(st.text(1), emoji);
            QCOMPARE(st.text(2), QStringLiteral("3"));
            QCOMPARE(st.text(3), QStringLiteral("1"));
        }
    }

    void tagEditorEditsAndRemoves()
    {
        signIn(QStringLiteral("t_edit"));
        fixture();
        auto *e = new ActivityAddOrEditTag(31);
        Common::openActivity(e);
        ScreenHost::settle();
        QCOMPARE(e->emojiField()->text(), QStringLiteral("🍎"));
        e->nameField()->setText(QStringLiteral("Crimson"));
        e->save();
        ScreenHost::settle();
        QCOMPARE(PC::getName(31), QStringLiteral("Crimson"));
        QCOMPARE(PC::getEmoji(31), QStringLiteral("🍎"));
        // The first editor closed itself on saving, so removing the tag takes a new one.
        auto *again = new ActivityAddOrEditTag(31);
        Common::openActivity(again);
        ScreenHost::settle();
        qobject_cast<QToolButton *>(again->deleteButton())->click();
        ScreenHost::settle();
        ScreenHost::pressYes();
        QVERIFY(!onStack(again));
        QCOMPARE(intOf(QStringLiteral("SELECT remove FROM product_category WHERE product_category_id = ?"), 31),
                 qint64(1));
    }

    void rendersInBothThemes()
    {
        // Runs only on request and compares nothing: it writes pictures of each screen for a
        // person to look at. Without the variable the test counts as skipped, not failed.
        const QString dir = qEnvironmentVariable("KESTROVA_SHOTS");
        if (dir.isEmpty())
            QSKIP("set KESTROVA_SHOTS to a folder to render the screens");
        signIn(QStringLiteral("c_shots"));
        fixture();
        for (int theme : {0, 1}) {
            // The theme is set before any page of this pass is built, so the pages are created
            // with its colours. cleanup() puts it back to 0.
            G::selected_theme_id = theme;
            host.paintThemeBackground();
            const QString suffix = theme ? QStringLiteral("dark") : QStringLiteral("light");
            std::optional<Answer> answer;
            ActivitySelectProductCategory *p = openPicker(&answer, 10, 11, {.selected_tags = {31}});
            host.shot(QStringLiteral("category_picker_") + suffix);
            // Each page is closed before the next one opens, so the stack does not grow over the
            // two passes.
            host.navigator()->close(p);
            auto *g = new ActivityAddOrEditCategory(10);
            Common::openActivity(g);
            host.shot(QStringLiteral("category_editor_") + suffix);
            host.navigator()->close(g);
            auto *t = new ActivityAddOrEditTag(31);
            Common::openActivity(t);
            host.shot(QStringLiteral("tag_editor_") + suffix);
            host.navigator()->close(t);
            // The chips are not a page of their own, so they are put on a plain widget that is
            // prepared as a page before it goes on the stack.
            auto *chips = new QWidget;
            auto *l = new QVBoxLayout(chips);
            l->addWidget(CatalogChips::getGroupWidget(
                10, 11,
                {.group_clickable = true, .icon = MyIcons::Kind::Close, .productName = QStringLiteral("Gala")}));
            l->addWidget(CatalogChips::getGroupTagsWidget(20, 21, {31, 32}));
            l->addStretch();
            PageLook::prepare(chips, QStringLiteral("chips"));
            Common::openActivity(chips);
            host.shot(QStringLiteral("category_chips_") + suffix);
            host.navigator()->close(chips);
            ScreenHost::settle();
        }
    }
};

// Supplies main() with an application object. The class has Q_OBJECT in a .cpp file, so its
// generated moc code is included below, after the class is defined.
QTEST_MAIN(tst_CategoryScreens)
#include "tst_category_screens.moc"
