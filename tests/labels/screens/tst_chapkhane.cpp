// The print hub driven by its widgets: its sections and cards, what each card opens (the
// screens it names recorded through the registry, the pickers answered here), and the removal of
// every label profile as the user's removal of rows, which the server hears of.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "labels/PaperPresets.h"
#include "labels/screens/ActivityChapLable.h"
#include "labels/screens/ActivityChapkhane.h"
#include "lists/DashboardMenu.h"
#include "lists/RecordSelectKinds.h"
#include "lists/screens/ActivitySelect.h"
#include "product/screens/ActivitySelectProduct.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyPopup.h"
#include "ui/ScreenFallback.h"

#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Each case gets a fresh account, opens the hub through the screen registry and clicks it as a
// user would. Dialogs and pickers run for real and are answered in place, while the screens a card
// finally hands over to are replaced in the registry by recorders that append name and arguments
// to `opened`. init() runs the installs again before each case, so the recorder that productLabels
// puts over ActivityChapLable does not last into removesEveryProfile, which opens that screen for
// real. The removal cases prepare rows in the setting table, act through the settings dialog, and
// read the same rows back.
struct Opened
{
    QString screen;
    QVariantMap args;
};

// The titles come in the order of the widget tree, and thePage compares the whole list, so a card
// moved to another place fails as much as a renamed one.
QStringList cardTitles(QWidget *hub)
{
    QStringList out;
    for (QWidget *c : hub->findChildren<QWidget *>(QStringLiteral("chapkhaneCard")))
        out << c->property("cardTitle").toString() + u'/' + c->property("cardDescription").toString();
    return out;
}

// The match is on the exact title, and the first card in the widget tree wins. The result is null
// when no card has it.
QWidget *card(QWidget *hub, const QString &title)
{
    for (QWidget *c : hub->findChildren<QWidget *>(QStringLiteral("chapkhaneCard")))
        if (c->property("cardTitle").toString() == title)
            return c;
    return nullptr;
}

// Stores an otherwise default paper under a new key, then finds the row's id by that key. The
// result is 0 when no row is found, which is also the value the tests read as no selected profile.
qint64 profileRow(const QString &name)
{
    MyPaper p;
    p.name = name;
    const QString key = PaperPresets::newKey();
    PaperPresets::store(key, p);
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = ?"));
    st.bind(1, key);
    return st.step() ? st.int64(0) : 0;
}

} // namespace

class tst_Chapkhane : public QObject
{
    Q_OBJECT
    TempEnv env;
    // The host is declared after the account, so it is destroyed first even without
    // cleanupTestCase().
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    // Filled by the recorders in the order the screens are asked for. The tests check its size as
    // well as its entries, so a screen opened twice fails.
    QList<Opened> opened;

    // Gives null when something other than the hub is on top. The callers check this themselves,
    // since the plain return inside QVERIFY does not fit a function with a result.
    ActivityChapkhane *openHub()
    {
        ScreenHooks::open(QStringLiteral("ActivityChapkhane"));
        ScreenHost::settle();
        return host->top<ActivityChapkhane>();
    }
    // Replaces the registry's entry for this name. The lambda keeps its own copy of the name
    // because it outlives the call, and it leaves the callback it is handed uncalled, so no page
    // comes up and the hub stays on top.
    void record(const QString &screen)
    {
        ScreenHooks::set(screen, [this, screen](const ScreenHooks::Args &args, std::function<void()>) {
            opened << Opened{screen, args};
        });
    }
    // Events are settled after the click, so the caller can look at the dialog or page straight
    // away.
    static void activate(QWidget *c)
    {
        QTest::mouseClick(c, Qt::LeftButton);
        ScreenHost::settle();
    }
    // Dialogs go first, then the pages from the top down to the one at the bottom, which stays.
    // The loop ends only if each pass lowers count(), so every close is settled before the count
    // is read again.
    static void closeAll()
    {
        ScreenHost::closeDialogs();
        while (Common::navigator()->count() > 1) {
            Common::closePage(Common::navigator()->top());
            ScreenHost::settle();
        }
    }
    // The key is put into the condition between single quotes, so it must not contain one.
    static QVariantMap settingRow(const QString &key)
    {
        return testdb::row(QStringLiteral("setting"), QStringLiteral("setting_key = '%1'").arg(key));
    }

private slots:
    // One host serves every case; init() opens it again at the same size under the new account.
    void initTestCase() { host = std::make_unique<ScreenHost>(QSize(1100, 760)); }
    // The window and its pages go before the account they were opened under.
    void cleanupTestCase()
    {
        host.reset();
        acc.reset();
    }
    void init()
    {
        // Without this the new account would be built while the old one still lives, because the
        // assignment below destroys the old one only after make_unique has returned.
        acc.reset();
        acc = std::make_unique<TestAccount>(ScreenHost::freshUser("chapkhane"));
        ScreenFallback::install();
        ActivityChapkhane::install();
        ActivityChapLable::install();
        ActivitySelectProduct::install();
        RecordSelectKinds::install();
        // Recorded after the installs, so that the recorder is the last entry set for these two
        // names.
        for (const QString &s : {QStringLiteral("ActivityShippingLable"), QStringLiteral("ActivityLabelDesigner")})
            record(s);
        host->open(1100, 760);
        // Cleared last, so that whatever was opened during the setup does not count.
        opened.clear();
    }
    // Qt Test runs this after a failed check too, when the case has returned early with its
    // dialogs and pages still open.
    void cleanup() { closeAll(); }

    // The page from its registered name and from the dashboard's tile: two sections, four cards.
    void thePage()
    {
        ActivityChapkhane *hub = openHub();
        QVERIFY(hub);
        QCOMPARE(hub->findChild<MyAppBar *>()->desc(), QStringLiteral("چاپخونه"));
        auto *settings = hub->findChild<QToolButton *>(QStringLiteral("chapkhaneSettings"));
        QVERIFY(settings);
        QCOMPARE(settings->toolTip(), QStringLiteral("تنظیمات"));
        // Collected in the order of the widget tree, so the comparison below also fixes which
        // section comes first.
        QStringList sections;
        for (QWidget *s : hub->findChildren<QWidget *>(QStringLiteral("chapkhaneSection")))
            sections << s->property("sectionTitle").toString();
        QCOMPARE(sections, (QStringList{QStringLiteral("خدمات چاپ"), QStringLiteral("قالب‌های لیبل")}));
        QCOMPARE(
            cardTitles(hub),
            (QStringList{
                QStringLiteral("لیبل کالا/شامل اسم، بارکد و قیمت کالا"),
                QStringLiteral("برچسب آدرس پستی/شامل مشخصات فروشنده"),
                QStringLiteral("طراحی قالب لیبل کالا/ساخت قالب با چیدمان دلخواه"),
                QStringLiteral(
                    "لیست قالب‌ها/مشاهده و ویرایش قالب‌های ذخیره‌شده")}));
        // Cards of 180 x 140, at most four across and centred in a wide window.
        QWidget *first = card(hub, QStringLiteral("لیبل کالا"));
        QCOMPARE(first->size(), QSize(180, 140));
        auto *column = hub->findChild<QWidget *>(QStringLiteral("chapkhaneColumn"));
        // Four cards and three gaps of 12 make 4 * 180 + 3 * 12 = 756, well inside the 1100 pixels
        // of the host, so a fifth card in the row would show here.
        QVERIFY(column->width() <= 4 * 180 + 3 * 12);
        // The position within the hub is the left margin, and what remains after the column is the
        // right one. In a hub 1100 wide a column of 756 leaves 344, so 172 on each side; the two
        // may differ by at most 24.
        const int left = column->mapTo(hub, QPoint(0, 0)).x();
        QVERIFY2(qAbs(left - (hub->width() - left - column->width())) <= 24, qPrintable(QString::number(left)));
        // The first hub has to go, or the last check would find it on top even if the tile opened
        // nothing.
        Common::closePage(hub);
        ScreenHost::settle();

        // The tile's own target is opened with its own arguments, so a wrong screen name in the
        // dashboard fails here. If no tile has the title, nothing opens and the check after the
        // loop fails.
        for (const DashboardMenu::AddOn &a : DashboardMenu::addOns(false))
            if (a.title == QStringLiteral("چاپخونه"))
                ScreenHooks::open(a.target.screen, a.target.args);
        ScreenHost::settle();
        QVERIFY(host->top<ActivityChapkhane>());
    }

    // The product labels: the dialog, the picker, then the label screen for exactly its keys.
    void productLabels_data()
    {
        QTest::addColumn<int>("how"); // 0 chosen, 1 picker left, 2 dialog dismissed
        QTest::newRow("three chosen") << 0;
        QTest::newRow("picker left") << 1;
        QTest::newRow("dialog dismissed") << 2;
    }
    void productLabels()
    {
        QFETCH(int, how);
        // Fixed ids make the picker's keys known beforehand: product 8 is "product8".
        for (qint64 id : {7, 8, 9})
            DB::insert(QStringLiteral("product"), {{"product_id", id}, {"name", QStringLiteral("کالا %1").arg(id)}},
                       false, false);
        // Put over the real label screen that init() has just installed, and only for this case.
        record(QStringLiteral("ActivityChapLable"));
        ActivityChapkhane *hub = openHub();
        QVERIFY(hub);
        activate(card(hub, QStringLiteral("لیبل کالا")));
        QCOMPARE(drive::dialogTitle(), QStringLiteral("انتخاب کالا"));
        QCOMPARE(drive::dialogText(), QStringLiteral("از منوی بعد کالاهای مورد نظر را انتخاب کنید."));
        if (how == 2) {
            ScreenHost::closeDialogs();
            // QCOMPARE wants one type on both sides, hence the cast to the type that top()
            // returns.
            QCOMPARE(host->top(), static_cast<QWidget *>(hub));
            QVERIFY(opened.isEmpty());
            return;
        }
        // Enter answers "باشه".
        QTest::keyClick(MyPopup::topmost(), Qt::Key_Return);
        ScreenHost::settle();
        // The answered popup may still be handed back as the topmost one, so a popup marked as
        // dismissed counts as gone.
        QVERIFY(!MyPopup::topmost() || MyPopup::topmost()->isDismissed());
        auto *picker = host->top<ActivitySelectProduct>();
        QVERIFY(picker);
        QVERIFY(picker->multi());
        if (how == 1) {
            // A product is chosen before leaving, so the case shows that a selection without
            // apply() opens nothing.
            picker->state().toggle(QStringLiteral("product8"));
            Common::closePage(picker);
            ScreenHost::settle();
            QCOMPARE(host->top(), static_cast<QWidget *>(hub));
            QVERIFY(opened.isEmpty());
            return;
        }
        for (const char *k : {"product9", "product7", "product8"})
            picker->state().toggle(QString::fromLatin1(k));
        // Copied before apply(), after which the picker is no longer looked at. The keys are
        // toggled as 9, 7, 8, and the label screen must get them in whatever order the selection
        // itself reports.
        const QStringList chosen = *picker->state().selection();
        QCOMPARE(chosen.size(), 3);
        picker->apply();
        ScreenHost::settle();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].screen, QStringLiteral("ActivityChapLable"));
        QCOMPARE(opened[0].args.value(QStringLiteral("keys")).toStringList(), chosen);
    }

    // The postal labels: the sales picker with multiple choice, then the shipping labels.
    void postalLabels()
    {
        QList<qint64> sales;
        // The ids given by the inserts are kept, because the recorded arguments are compared with
        // them at the end.
        for (int i = 0; i < 2; ++i)
            sales << DB::insert(QStringLiteral("buy_sell"),
                                {{"buyer_id", qint64(-2)},
                                 {"seller_id", qint64(-1)},
                                 {"invoice_number", qint64(100 + i)},
                                 {"date_time", QStringLiteral("1403/05/12 - 14:22:05")}},
                                true);
        ActivityChapkhane *hub = openHub();
        QVERIFY(hub);
        activate(card(hub, QStringLiteral("برچسب آدرس پستی")));
        // This dialog has the same title as the one for products; only its text, which speaks of
        // sales, tells the two apart.
        QCOMPARE(drive::dialogTitle(), QStringLiteral("انتخاب کالا"));
        QCOMPARE(drive::dialogText(),
                 QStringLiteral("از منوی بعد فروش‌های مورد نظر را انتخاب کنید."));
        QVERIFY(drive::answer(QStringLiteral("باشه")));
        auto *picker = host->top<ActivitySelect>();
        QVERIFY(picker);
        // The account is new, so the two sales inserted above are all that the list can show.
        QCOMPARE(picker->shownRows().size(), 2);
        for (int i = 0; i < picker->shownRows().size(); ++i)
            picker->tapRow(i);
        QCOMPARE(picker->selectedIds().size(), 2);
        picker->apply();
        ScreenHost::settle();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].screen, QStringLiteral("ActivityShippingLable"));
        QList<qint64> ids;
        for (const QVariant &v : opened[0].args.value(QStringLiteral("ids")).toList())
            ids << v.toLongLong();
        // The rows are tapped in the order the list shows them, which need not be the order of
        // insertion. Both sides are sorted, so only the set of ids counts.
        std::sort(ids.begin(), ids.end());
        std::sort(sales.begin(), sales.end());
        QCOMPARE(ids, sales);
        // Compared as a variant, so a missing argument fails: it would be an invalid variant, not
        // a false one.
        QCOMPARE(opened[0].args.value(QStringLiteral("flag")), QVariant(false));
    }

    // The designer for a new template, and the list of templates.
    void templates()
    {
        ActivityChapkhane *hub = openHub();
        QVERIFY(hub);
        // Tab reaches the cards; Space opens one.
        QWidget *designCard = card(hub, QStringLiteral("طراحی قالب لیبل کالا"));
        designCard->setFocus();
        QTest::keyClick(designCard, Qt::Key_Space);
        ScreenHost::settle();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].screen, QStringLiteral("ActivityLabelDesigner"));
        // Zero stands for a new template here. A missing argument would read as zero too, so this
        // only rules out the id of a stored one.
        QCOMPARE(opened[0].args.value(QStringLiteral("setting_id")).toLongLong(), qint64(0));

        // Stored while the hub is already open, so the list has to read the profiles when its card
        // is activated.
        profileRow(QStringLiteral("قفسه"));
        activate(card(hub, QStringLiteral("لیست قالب‌ها")));
        auto *list = host->top<ActivitySelect>();
        QVERIFY(list);
        QCOMPARE(list->title(), QStringLiteral("لیست قالب لیبل"));
        QCOMPARE(list->shownRows().size(), 1);
        // The list takes a single pick, so the apply button may be absent or merely hidden.
        QVERIFY(list->applyButton() == nullptr || !list->applyButton()->isVisible());
        // A pick does nothing but close the list.
        list->tapRow(0);
        ScreenHost::settle();
        QCOMPARE(host->top(), static_cast<QWidget *>(hub));
        // Still the one entry from the designer above.
        QCOMPARE(opened.size(), 1);
    }

    // Every profile removed as the user's removal of rows: sent, stamped, one run; the rows that
    // only look like profiles and the others stay.
    void removesEveryProfile_data()
    {
        QTest::addColumn<int>("profiles");
        QTest::newRow("three profiles") << 3;
        QTest::newRow("no profiles") << 0;
    }
    void removesEveryProfile()
    {
        QFETCH(int, profiles);
        QStringList keys;
        // profileRow() gives the id, while the checks after the removal look rows up by key, so
        // each key is read back here.
        for (int i = 0; i < profiles; ++i) {
            const qint64 id = profileRow(QStringLiteral("قالب %1").arg(i));
            keys << testdb::row(QStringLiteral("setting"), QStringLiteral("setting_id = %1").arg(id))
                        .value(QStringLiteral("setting_key"))
                        .toString();
        }
        Settings::setString(QStringLiteral("paperXpresetY1"), QStringLiteral("[]"));
        Settings::setString(QStringLiteral("shop_name"), QStringLiteral("فروشگاه"));
        // Old stamps and rows already sent, so that the removal's own show.
        DB::db().exec(QStringLiteral("UPDATE setting SET send_to_server = 1, update_time_milli = 5, "
                                     "update_by_user = 'other'"));
        const QVariantMap lookalike = settingRow(QStringLiteral("paperXpresetY1"));
        const QVariantMap other = settingRow(QStringLiteral("shop_name"));
        // With no profiles, 77 is a selection that has to be reset all the same. Otherwise a
        // further profile is stored and selected, so the row with three profiles removes four.
        ActivityChapLable::setSelectedProfile(keys.isEmpty() ? 77 : profileRow(QStringLiteral("last")));
        if (!keys.isEmpty()) {
            keys << testdb::row(QStringLiteral("setting"),
                                QStringLiteral("setting_id = %1").arg(ActivityChapLable::selectedProfile()))
                        .value(QStringLiteral("setting_key"))
                        .toString();
            // The selected profile was stored after the first update and needs old stamps as well.
            // The two rows copied above already have these values, so their copies stay true.
            DB::db().exec(QStringLiteral("UPDATE setting SET send_to_server = 1, update_time_milli = 5"));
        }
        // Counting starts here, so that syncs begun by the preparation are left out.
        acc->resetSyncStarts();

        ActivityChapkhane *hub = openHub();
        QVERIFY(hub);
        hub->findChild<QToolButton *>(QStringLiteral("chapkhaneSettings"))->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("تنظیمات نمایش"));
        QVERIFY(drive::tapRow(QStringLiteral("حذف تمامی قالب‌های لیبل کالا")));
        QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(drive::dialogText(), QStringLiteral("عملیات با موفقیت انجام شد."));
        auto *state = hub->findChild<ActivityChapkhaneState *>();
        // The settings list may be gone altogether or still exist as a dismissed popup.
        QVERIFY(!state->settingsList() || state->settingsList()->isDismissed());
        QCOMPARE(ActivityChapLable::selectedProfile(), qint64(0));
        // Each expected value differs from the prepared one: sent goes from 1 back to 0, and the
        // time from 5 to the test clock.
        for (const QString &key : keys) {
            const QVariantMap r = settingRow(key);
            QCOMPARE(r.value(QStringLiteral("remove")).toLongLong(), qint64(1));
            QCOMPARE(r.value(QStringLiteral("send_to_server")).toLongLong(), qint64(0));
            QCOMPARE(r.value(QStringLiteral("update_time_milli")).toLongLong(), TestAccount::clock);
            QCOMPARE(r.value(QStringLiteral("update_by_user")).toString(), acc->user);
        }
        // The whole rows are compared, so a change to any column fails, not only to the removal
        // mark.
        QCOMPARE(settingRow(QStringLiteral("paperXpresetY1")), lookalike);
        QCOMPARE(settingRow(QStringLiteral("shop_name")), other);
        // Four removed rows start one sync between them, and a removal that finds nothing starts
        // none.
        QCOMPARE(acc->syncStarts(), keys.isEmpty() ? 0 : 1);
        ScreenHost::closeDialogs();

        // Afterwards the list is empty and the label screen starts with the record defaults.
        activate(card(hub, QStringLiteral("لیست قالب‌ها")));
        auto *list = host->top<ActivitySelect>();
        QVERIFY(list);
        QVERIFY(list->shownRows().isEmpty());
        Common::closePage(list);
        ScreenHost::settle();
        // An empty list of keys is enough, since only the paper the screen starts with is looked
        // at.
        ScreenHooks::open(QStringLiteral("ActivityChapLable"), {{QStringLiteral("keys"), QStringList()}});
        ScreenHost::settle();
        auto *labels = host->top<ActivityChapLable>();
        QVERIFY(labels);
        QCOMPARE(labels->state().paper.id, qint64(0));
        QCOMPARE(labels->state().paper, MyPaper());
    }

    // A statement failing in the middle: one unit, so no row is removed, and nothing follows.
    void failedRemovalChangesNothing()
    {
        QStringList keys;
        for (int i = 0; i < 3; ++i)
            keys << testdb::row(QStringLiteral("setting"),
                                QStringLiteral("setting_id = %1").arg(profileRow(QStringLiteral("قالب %1").arg(i))))
                        .value(QStringLiteral("setting_key"))
                        .toString();
        const qint64 chosen = profileRow(QStringLiteral("انتخابی"));
        ActivityChapLable::setSelectedProfile(chosen);
        // The trigger lets the first profile through and stops the second. RAISE(ABORT) undoes
        // only the statement that met it and leaves a transaction open, so if the rows are updated
        // one by one, the first is restored only by a rollback of the whole.
        DB::db().exec(QStringLiteral("CREATE TEMP TRIGGER chapkhane_planted BEFORE UPDATE ON setting "
                                     "WHEN NEW.remove = 1 AND OLD.setting_key = '%1' "
                                     "BEGIN SELECT RAISE(ABORT, 'planted failure'); END")
                          .arg(keys[1]));
        acc->resetSyncStarts();
        ActivityChapkhane *hub = openHub();
        QVERIFY(hub);
        hub->findChild<QToolButton *>(QStringLiteral("chapkhaneSettings"))->click();
        ScreenHost::settle();
        QVERIFY(drive::tapRow(QStringLiteral("حذف تمامی قالب‌های لیبل کالا")));
        // Dropped before the checks, so that one of them failing does not leave the trigger in
        // place.
        DB::db().exec(QStringLiteral("DROP TRIGGER chapkhane_planted"));
        QCOMPARE(testdb::count(QStringLiteral("setting"), QStringLiteral("remove = 1")), qint64(0));
        QCOMPARE(ActivityChapLable::selectedProfile(), chosen);
        auto *state = hub->findChild<ActivityChapkhaneState *>();
        // Unlike after a success, the settings list stays open, and its title is still the topmost
        // one because no message about success came up.
        QVERIFY(state->settingsList() && !state->settingsList()->isDismissed());
        QCOMPARE(drive::dialogTitle(), QStringLiteral("تنظیمات نمایش"));
        QCOMPARE(acc->syncStarts(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(tst_Chapkhane)
#include "tst_chapkhane.moc"
