// The product picker on screen: single and multi mode, the header line over the empty view,
// the typed first letter, groups opened and ticked, the filter strip, the registry entry, the
// new-product chooser above the picker, and a look at it in both themes.
#include "../PickerFixture.h"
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

#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "db/Settings.h"
#include "product/screens/ActivityAddOrEditProduct_normal.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ActivitySelectProduct.h"
#include "product/screens/ProductScreens.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyList.h"
#include "ui/ScreenFallback.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <QtTest>

using namespace pickertest;

// Opens the real picker page over a shared fixture of products, variants, groups and tags, and
// checks what it shows and what it hands back to its caller. Most tests go through open, find a
// line with lineOf and act on it with click; registryEntry and the chooser test come in by the
// screen registry and the product tab's chooser instead. Lines move whenever something is opened,
// closed or filtered, so a line number holds only until the next such step. The group and tag
// filters are static in ProductPicker and are cleared after each test.
class tst_ProductPickerScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;

    // The registry is emptied with every test account.
    static void installScreens()
    {
        // To be called after the TestAccount is made and before a page is opened, since entries
        // set earlier would be gone.
        ProductScreens::install();
        ScreenFallback::install();
    }

    // Opens the picker and stores its answer in the caller's variables. The callback keeps the
    // plain pointers, so answer and calls must live until the page is closed. If the check on the
    // top page fails, the callback returns at once and the answer stays unset.
    ActivitySelectProduct *open(bool multi, QStringList preselected, QStringList *answer, int *calls = nullptr)
    {
        auto *page = ActivitySelectProduct::select(
            multi,
            [this, answer, calls](const QStringList &keys) {
                // The picker has closed before the caller hears of the choice.
                QVERIFY(!qobject_cast<ActivitySelectProduct *>(host.navigator()->top()));
                *answer = keys;
                // The counter is optional; tests pass it to prove that the answer came exactly
                // once, or not at all.
                if (calls)
                    ++*calls;
            },
            std::make_shared<QStringList>(preselected));
        ScreenHost::settle();
        return page;
    }
    // Finds the visible line of an item. Products and variants go by their key, such as product1
    // or sku42, and group headers by g and the group's id, so g10 is main group 10 and g11 is sub
    // group 11. The result is -1 for an item not listed now, such as one in a closed group.
    static int lineOf(ActivitySelectProduct *page, const QString &key)
    {
        for (int i = 0; i < page->lines().size(); ++i) {
            // A line is a place on the screen, and its row is an index into the full data held by
            // the state; the two numbers differ as soon as something is folded or filtered.
            const ProductPickerRow &r = page->state().row(page->lines().at(i).row);
            if (r.key() == key
                || (r.isHeader()
                    && key
                           == QStringLiteral("g")
                                  + QString::number(r.kind == PickerRowKind::MainGroup ? r.mainGroup : r.subGroup)))
                return i;
        }
        return -1;
    }
    // Clicks a line in its middle, or on its tick box when onTick is set. The two differ for rows
    // that open: a tap on the middle unfolds a group, while the box selects what it holds.
    static void click(ActivitySelectProduct *page, int line, bool onTick = false)
    {
        QListView *view = page->list()->view();
        // An item's rectangle depends on the scroll position, so the line is brought into view and
        // the layout settled before the point is worked out.
        view->scrollTo(view->model()->index(line, 0));
        ScreenHost::settle();
        const QPoint at =
            onTick ? page->tickRect(line).center() : view->visualRect(view->model()->index(line, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        ScreenHost::settle();
    }

    // A Persian letter typed (QTest's key clicks take Latin letters only).
    static void type(QWidget *to, const QString &letter)
    {
        // The letter travels as the event's text, with no key code of its own. sendEvent delivers
        // at once, so the events can live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, letter);
        QApplication::sendEvent(to, &release);
    }

private slots:
    void init() { QVERIFY(host.open(800, 700)); }
    void cleanup()
    {
        // Dialogs are closed while their window still exists. The statics after that would
        // otherwise filter the list of the next test.
        ScreenHost::closeDialogs();
        host.close();
        ProductPicker::selected_main_group = ProductPicker::selected_sub_group = 0;
        ProductPicker::selected_tags.clear();
        G::selected_theme_id = 0;
    }

    // In single mode one tap answers and closes the picker, so there is neither a box to select
    // all nor an apply button. The answer keeps the keys selected beforehand and adds the tapped
    // one at the end: sku42, then product1.
    void singleModeReturnsPreselectedAndTapped()
    {
        TestAccount account(QStringLiteral("ps_single"));
        fixture(account.user);
        installScreens();
        QStringList answer;
        int calls = 0;
        ActivitySelectProduct *page = open(false, {QStringLiteral("sku42")}, &answer, &calls);
        QVERIFY(page->selectAllBox() == nullptr);
        QVERIFY(page->applyButton() == nullptr);
        const int line = lineOf(page, QStringLiteral("product1"));
        // A missing item gives -1, which click could not aim at.
        QVERIFY(line >= 0);
        click(page, line);
        QCOMPARE(calls, 1);
        QCOMPARE(answer, (QStringList{"sku42", "product1"}));
    }

    // In multi mode taps only collect keys, and the apply button gives the answer once. Applying
    // with nothing ticked gives no answer, keeps the page open and shows a message.
    void multiModeTicksAndApplies()
    {
        TestAccount account(QStringLiteral("ps_multi"));
        fixture(account.user);
        installScreens();
        QStringList answer;
        int calls = 0;
        ActivitySelectProduct *page = open(true, {}, &answer, &calls);
        page->apply();
        ScreenHost::settle();
        QCOMPARE(calls, 0);
        QCOMPARE(host.navigator()->top(), page);
        auto *snack = qobject_cast<QWidget *>(Common::currentSnackBar());
        QVERIFY(snack);
        QVERIFY(snack->findChild<MyText *>()
                && snack->findChild<MyText *>()->text().contains(QStringLiteral("موردی انتخاب نشده است.")));

        // An advanced product opens to its variants; a tap toggles a key, the box too.
        const int bag = lineOf(page, QStringLiteral("product4"));
        click(page, bag);
        // The variants follow directly under their product, one level deeper.
        QCOMPARE(page->lines().at(bag + 1).depth, 1);
        click(page, lineOf(page, QStringLiteral("sku41")));
        click(page, lineOf(page, QStringLiteral("product2")), true);
        // The tap ticks product3 and the box on the next line unticks it, so both ways act on the
        // same key. From sku41, product2 and product3 the first two remain, in the order they were
        // ticked.
        click(page, lineOf(page, QStringLiteral("product3")));
        click(page, lineOf(page, QStringLiteral("product3")), true);
        QCOMPARE(*page->state().selection(), (QStringList{"sku41", "product2"}));
        QVERIFY(page->applyLabel().contains(QStringLiteral(" (2 مورد)")));
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(calls, 1);
        QCOMPARE(answer, (QStringList{"sku41", "product2"}));
    }

    // Grouping is read from the settings, so it is set before the page opens. The list then starts
    // with three lines, all folded.
    void groupsOpenAndTickAll()
    {
        TestAccount account(QStringLiteral("ps_groups"));
        fixture(account.user);
        installScreens();
        Settings::setBoolean(ProductPicker::groupKey, true);
        QStringList answer;
        ActivitySelectProduct *page = open(true, {}, &answer);
        QCOMPARE(page->lines().size(), 3);
        click(page, lineOf(page, QStringLiteral("g10")));
        // Sub group 11 lies inside main group 10 and has a line only once that one is open, so the
        // order of these two clicks matters.
        click(page, lineOf(page, QStringLiteral("g11")));
        // Depth counts the levels above: the main group is 0, the sub group 1 and the product 2.
        QCOMPARE(page->lines().at(lineOf(page, QStringLiteral("product1"))).depth, 2);
        // The box of a group header ticks every product below it, here through the sub group too.
        // Unticking product2 afterwards leaves product1 selected, and the group no longer counts
        // as fully checked.
        click(page, lineOf(page, QStringLiteral("g10")), true);
        QCOMPARE(*page->state().selection(), (QStringList{"product1", "product2"}));
        click(page, lineOf(page, QStringLiteral("product2")), true);
        QVERIFY(!page->state().isCheckAll(page->lines().at(lineOf(page, QStringLiteral("g10"))).row));
        // Closing a group hides what it holds.
        click(page, lineOf(page, QStringLiteral("g10")));
        // The open sub group and its products disappear together with the main group, so the count
        // is back at three.
        QCOMPARE(page->lines().size(), 3);
    }

    void headerLineStaysOverEmptyView()
    {
        TestAccount account(QStringLiteral("ps_empty"));
        fixture(account.user);
        installScreens();
        // Nothing in stock: every row is gone, yet the box can be unticked.
        DB::db().exec(QStringLiteral("UPDATE inventory SET input = 0"));
        QStringList answer;
        ActivitySelectProduct *page = open(true, {}, &answer);
        // With no stock left this filter empties the list. The header line must stay visible,
        // because it holds the only-available box with which the user gets out of the empty view
        // again.
        page->setOnlyAvailable(true);
        ScreenHost::settle();
        QVERIFY(page->showsEmptyView());
        QVERIFY(page->headerLine()->isVisible());
        QVERIFY(page->onlyAvailableBox()->isVisible());
        QTest::mouseClick(page->onlyAvailableBox(), Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(!page->showsEmptyView());
        QVERIFY(!page->state().onlyAvailable());
    }

    // Typing on the page itself opens the search, but only for a key that carries text; the down
    // arrow leaves it closed. The letter that opened the search must land in the field and not be
    // lost.
    void typedLetterStartsTheSearch()
    {
        TestAccount account(QStringLiteral("ps_keys"));
        fixture(account.user);
        installScreens();
        QStringList answer;
        ActivitySelectProduct *page = open(true, {}, &answer);
        QVERIFY(!page->appBar()->isSearchOpen());
        QTest::keyClick(page, Qt::Key_Down);
        QVERIFY(!page->appBar()->isSearchOpen());
        type(page, QStringLiteral("س"));
        ScreenHost::settle();
        QVERIFY(page->appBar()->isSearchOpen());
        QCOMPARE(page->appBar()->text(), QStringLiteral("س"));
        // Events sent by hand do not follow the focus, so the remaining letters go to the search
        // field directly. The full word leaves one product.
        for (const QChar c : QStringLiteral("یب"))
            type(page->appBar()->searchField(), QString(c));
        ScreenHost::settle();
        QCOMPARE(page->appBar()->text(), QStringLiteral("سیب"));
        QCOMPARE(page->lines().size(), 1);
        QCOMPARE(page->state().row(page->lines().at(0).row).key(), QStringLiteral("product1"));
        // Esc leaves without an answer.
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Escape);
        ScreenHost::settle();
        // The page may already be gone here, so only its address is compared.
        QVERIFY(host.navigator()->top() != page);
        QVERIFY(answer.isEmpty());
    }

    void filterStrip()
    {
        TestAccount account(QStringLiteral("ps_strip"));
        fixture(account.user);
        installScreens();
        // The filter is static and set before the page opens, as if it had been chosen earlier.
        // Tag 30 leaves one of the five lines.
        ProductPicker::selected_tags = {30};
        QStringList answer;
        ActivitySelectProduct *page = open(true, {}, &answer);
        QVERIFY(page->filterStrip()->isVisible());
        QCOMPARE(page->lines().size(), 1);
        // Removing the last tag with no group hides the strip and lists everything again.
        auto *tags = page->filterStrip()->findChild<QWidget *>(QStringLiteral("filterTags"));
        QVERIFY(tags);
        // Only one tag is selected, so the first close icon found belongs to it.
        auto *close = tags->findChild<QToolButton *>(QStringLiteral("closeIcon"));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(ProductPicker::selected_tags.isEmpty());
        QVERIFY(!page->filterStrip()->isVisible());
        QCOMPARE(page->lines().size(), 5);
    }

    // Other screens open the picker by name, with a map of arguments instead of a direct call.
    // This checks that the arguments arrive, that the result comes back as a list of strings, and
    // that the closing callback runs.
    void registryEntry()
    {
        TestAccount account(QStringLiteral("ps_registry"));
        fixture(account.user);
        installScreens();
        QVariant got;
        bool closed = false;
        ScreenHooks::open(QStringLiteral("ActivitySelectProduct"),
                          ScreenHooks::withResult({{QStringLiteral("multi"), true},
                                                   {QStringLiteral("selected_ids"), QStringList{"product9"}}},
                                                  [&](const QVariant &v) { got = v; }),
                          [&] { closed = true; });
        ScreenHost::settle();
        auto *page = qobject_cast<ActivitySelectProduct *>(host.navigator()->top());
        QVERIFY(page);
        QVERIFY(page->multi());
        page->setSelectAll(true);
        page->apply();
        ScreenHost::settle();
        QVERIFY(closed);
        // After selecting all the answer has eight keys and begins with product4, not with the
        // product9 passed in at the start.
        QCOMPARE(got.toStringList().first(), QStringLiteral("product4"));
        QCOMPARE(got.toStringList().size(), 8);
    }

    // The chooser opens the editor above the picker on the root stack; the picker is still
    // there when the editor closes, and an editor left unsaved answers 0.
    void chooserOpensEditorAbovePicker_data()
    {
        // An answer of 0 runs the real editor, which the test closes without saving. Any other
        // value installs a small replacement editor that reports this id.
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<qint64>("answer");
        QTest::newRow("normal, left unsaved") << false << qint64(0);
        QTest::newRow("advanced, left unsaved") << true << qint64(0);
        QTest::newRow("advanced, saved") << true << qint64(7001);
    }
    void chooserOpensEditorAbovePicker()
    {
        QFETCH(bool, advanced);
        QFETCH(qint64, answer);
        // Each data row gets an account of its own. The tag contains spaces and commas, so its
        // hash is used in the name.
        TestAccount account(QStringLiteral("ps_chooser_")
                            + QString::number(qHash(QString::fromUtf8(QTest::currentDataTag()))));
        fixture(account.user);
        installScreens();
        // This has to come after installScreens, because it replaces the editor registered there.
        if (answer != 0) {
            // An editor that saves at once and closes, as the real one does after its save.
            ScreenHooks::set(QStringLiteral("ActivityAddOrEditProduct_advanced"),
                             [answer](const ScreenHooks::Args &args, std::function<void()> onClose) {
                                 auto *page = new QWidget;
                                 // The page takes over the closing callback, so the caller hears
                                 // of the closing only when the page really closes. The result is
                                 // handed over before that.
                                 Common::openActivity(page, std::move(onClose));
                                 ScreenHooks::giveResult(args, answer);
                                 // The counter outlives a single call, so the two openings in this
                                 // test write products 9001 and 9002 and do not clash. These ids
                                 // are separate from the 7001 that is reported.
                                 static qint64 next = 9000;
                                 catalogtest::put(Product::TABLE,
                                                  {{Product::ID, ++next},
                                                   {Product::NAME, QStringLiteral("ساعت")},
                                                   {Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}});
                                 // Queued, so the page closes only after this callback has
                                 // returned. With the page as context, the call is dropped if the
                                 // page is destroyed first.
                                 QMetaObject::invokeMethod(
                                     page, [page] { Common::closePage(page); }, Qt::QueuedConnection);
                             });
        }
        QStringList keys;
        ActivitySelectProduct *picker = open(true, {}, &keys);
        QList<qint64> done;
        // Collecting the answers in a list shows a second or early call as well as a wrong value.
        ActivityListProduct::startCreateNewPoroduct([&](qint64 id) { done << id; });
        ScreenHost::settle();
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        QVERIFY(ScreenHost::dialogText().contains(QStringLiteral("نوع کالا را انتخاب کنید")));
        // The dialog's yes and no buttons serve as two equal choices here: yes is the advanced
        // product, no the simple one.
        auto *button = d->findChild<QPushButton *>(advanced ? QStringLiteral("popupYes") : QStringLiteral("popupNo"));
        QVERIFY(button);
        QCOMPARE(button->text(), advanced ? QStringLiteral("کالای پیشرفته") : QStringLiteral("کالای ساده"));
        QTest::mouseClick(button, Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
        // The real editor waits for the user, so it must lie above the picker with no answer given
        // yet. Closing it unsaved then gives 0. The replacement has already closed itself by now.
        if (answer == 0) {
            QWidget *editor = host.navigator()->top();
            QVERIFY(editor != picker);
            if (!advanced)
                QVERIFY(qobject_cast<ActivityAddOrEditProduct_normal *>(editor));
            QVERIFY(done.isEmpty());
            host.navigator()->close(editor);
            ScreenHost::settle();
        }
        QCOMPARE(done, QList<qint64>{answer});
        QCOMPARE(host.navigator()->top(), picker);

        // From the picker's add button the list is read again when the editor closes.
        if (answer != 0) {
            // The picker has not read its list since it opened, so this count lacks product 9001.
            // The add button writes 9002 and has the list read again, which raises the count by
            // two.
            const int before = int(picker->state().working().size());
            picker->addNew();
            ScreenHost::settle();
            QTest::mouseClick(MyPopup::topmost()->findChild<QPushButton *>(QStringLiteral("popupYes")), Qt::LeftButton);
            ScreenHost::settle();
            // Read again: the product made through the chooser above and this one are listed.
            QCOMPARE(picker->state().working().size(), before + 2);
        }
    }

    // Makes pictures only and compares nothing, so it is skipped unless a target folder is given.
    // Each theme is drawn with a flat list under two tags and with a grouped list without tags.
    void rendersInBothThemes()
    {
        const QString dir = qEnvironmentVariable("KESTROVA_SHOTS");
        if (dir.isEmpty())
            QSKIP("set KESTROVA_SHOTS to a folder to render the screens");
        TestAccount account(QStringLiteral("ps_shots"));
        fixture(account.user);
        installScreens();
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            host.paintThemeBackground();
            const QString t = theme ? QStringLiteral("dark") : QStringLiteral("light");
            for (bool grouped : {false, true}) {
                // The page is opened anew in each round, after the grouping and the tags are set,
                // so it starts in the form to be drawn.
                Settings::setBoolean(ProductPicker::groupKey, grouped);
                ProductPicker::selected_tags = grouped ? QList<qint64>{} : QList<qint64>{31, 30};
                QStringList answer;
                ActivitySelectProduct *page =
                    open(true, {QStringLiteral("sku41"), QStringLiteral("product2")}, &answer);
                if (grouped) {
                    // Product 4 gets a line only once group 20 is open, so the group comes first.
                    // Opening group 10 last does not disturb the clicks before it, as each looks
                    // up its line again.
                    click(page, lineOf(page, QStringLiteral("g20")));
                    click(page, lineOf(page, QStringLiteral("product4")));
                    click(page, lineOf(page, QStringLiteral("g10")));
                } else {
                    // product2 was selected beforehand, so this click unticks it and the picture
                    // shows ticked and unticked boxes together.
                    click(page, lineOf(page, QStringLiteral("product2")), true);
                }
                window()->grab().save(dir + QStringLiteral("/picker_%1_%2.png").arg(grouped ? "grouped" : "flat", t));
                if (grouped) {
                    page->settingsPopup();
                    ScreenHost::settle();
                    window()->grab().save(dir + QStringLiteral("/picker_settings_%1.png").arg(t));
                    ScreenHost::closeDialogs();
                    // An empty callback is enough, as the chooser is only drawn and then closed
                    // without a choice.
                    ActivityListProduct::startCreateNewPoroduct({});
                    ScreenHost::settle();
                    window()->grab().save(dir + QStringLiteral("/picker_chooser_%1.png").arg(t));
                    ScreenHost::closeDialogs();
                }
                host.navigator()->close(page);
                ScreenHost::settle();
            }
            ProductPicker::selected_tags.clear();
        }
    }

private:
    // Grabbing the whole window, not the page, brings the dialogs lying over the picker into the
    // picture.
    QWidget *window() const { return host.window(); }
};

QTEST_MAIN(tst_ProductPickerScreen)
#include "tst_product_picker_screen.moc"
