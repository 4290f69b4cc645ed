// The bulk person grid's "بیشتر" menu driven on screen: its entries by mode, the keyboard, the
// column chooser with its presets, adding rows, emptying the grid, the drafts, the settings
// sheet and the help.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BPDraft.h"
#include "bulk/screens/ActivityBulkPerson.h"
#include "bulk/screens/BADate.h"
#include "bulk/screens/BulkScreens.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/grid/GridDraftKeeper.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridNoticeQueue.h"
#include "db/DB.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/grid/GridColumnChooser.h"
#include "ui/grid/GridView.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Copies the column out of the lookup without testing the result, so pass keys that exist, such as
// "phone" or "address".
BPColumn col(const QString &key) { return *BPColumns::byKey(key); }

qint64 addPerson(qint64 id, const QString &name, KeyValues extra = {})
{
    // The extra pairs come in by value, so appending here leaves the caller's list alone. The id
    // and the name go in after them.
    extra << KeyValue(QStringLiteral("person_id"), id) << KeyValue(QStringLiteral("name"), name);
    return DB::insert(QStringLiteral("person"), extra, false, false);
}

// Captions in menu order with the separators skipped, so the list can be compared one to one with
// the keys from _menuKeys().
QStringList menuTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

// Returns the first button whose text matches exactly, or nullptr. Give the object name as well
// where a caption may stand on more than one kind of button; without it any button counts.
QAbstractButton *buttonByText(QWidget *in, const QString &text, const char *objectName = nullptr)
{
    for (QAbstractButton *b : in->findChildren<QAbstractButton *>())
        if (b->text() == text && (!objectName || b->objectName() == QLatin1String(objectName)))
            return b;
    return nullptr;
}

void clickText(QWidget *in, const QString &text, const char *objectName = nullptr)
{
    // QVERIFY2 returns from this helper alone: a missing button marks the test as failed, but the
    // calling test still runs its next lines.
    QAbstractButton *b = buttonByText(in, text, objectName);
    QVERIFY2(b, qPrintable(text));
    QTest::mouseClick(b, Qt::LeftButton);
    ScreenHost::settle();
}

// Titles of the list rows in the dialog, read from sourceText(). A row without a title widget is
// left out.
QStringList rowTitles(QWidget *dialog)
{
    QStringList out;
    for (QWidget *r : dialog->findChildren<QWidget *>(QStringLiteral("sheetRow")))
        if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")))
            out << t->sourceText();
    return out;
}

void tapRow(QWidget *dialog, const QString &title)
{
    for (QWidget *r : dialog->findChildren<QWidget *>(QStringLiteral("sheetRow")))
        if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")); t && t->sourceText() == title) {
            // The click goes to the middle of the row itself, in the row's own coordinates, not to
            // its title. The loop ends right after it, because a tap can close the dialog whose
            // rows are being walked.
            QTest::mouseClick(r, Qt::LeftButton, {}, r->rect().center());
            ScreenHost::settle();
            return;
        }
    // Reached when no row has the title. Like QVERIFY2 in clickText(), it fails the test but
    // returns only from this helper.
    QFAIL(qPrintable(title));
}

// The switches are identified by accessibleName(), which holds the setting's title, so a changed
// accessible name breaks these tests too.
QStringList switchTitles(QWidget *sheet)
{
    QStringList out;
    for (QAbstractButton *b : sheet->findChildren<QAbstractButton *>(QStringLiteral("gridSettingSwitch")))
        out << b->accessibleName();
    return out;
}

// Gives nullptr for a title the sheet does not have. Which titles exist depends on the mode: edit
// mode has one switch, add mode three.
QAbstractButton *settingSwitch(QWidget *sheet, const QString &title)
{
    for (QAbstractButton *b : sheet->findChildren<QAbstractButton *>(QStringLiteral("gridSettingSwitch")))
        if (b->accessibleName() == title)
            return b;
    return nullptr;
}

// Caption of the preset that chooses every column. It is not the caption of the chooser's
// select-all button, which reads "انتخاب همه".
const QString kAll = QStringLiteral("کامل");

} // namespace

// Each test slot, and each data row of a slot, runs between init() and cleanup(), so it starts
// with a new account, a newly opened window and no draft. The tests open the page with openAdd()
// or openEdit(), act through real clicks and keys or by passing a menu key to _onMenu(), and then
// check both the page's state object and the grid model. ScreenHost::settle() comes between an
// action that opens or closes something and the checks on it.
class tst_BulkPersonMenu : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Members are destroyed in reverse order, so the environment declared first outlives both the
    // window and the account.
    ScreenHost host{QSize(1000, 700)};
    std::unique_ptr<TestAccount> m_account;

    // Opens the grid for new persons; without a draft it starts with five empty rows, a number
    // several tests count from. If a draft exists, the question about loading it is open over the
    // page on return.
    ActivityBulkPerson *openAdd()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.add"));
        ScreenHost::settle();
        return host.top<ActivityBulkPerson>();
    }
    ActivityBulkPerson *openEdit()
    {
        // The persons must be in the database before the page opens with their ids. Person 501
        // becomes row 0 and has a stored phone and address, which the clearing test later expects
        // to see again; 502 has just a name.
        addPerson(501, QStringLiteral("علی رضایی"),
                  {KeyValue(QStringLiteral("phone"), QStringLiteral("09121234567")),
                   KeyValue(QStringLiteral("address"), QStringLiteral("تهران"))});
        addPerson(502, QStringLiteral("مینا"));
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.edit"),
                          {{QStringLiteral("ids"), QVariantList{qint64(501), qint64(502)}}});
        ScreenHost::settle();
        return host.top<ActivityBulkPerson>();
    }
    // Text of the notice now showing, or an empty string when the page has no notice queue.
    static QString lastNotice(ActivityBulkPerson *page)
    {
        auto *q = page->findChild<GridNoticeQueue *>();
        return q ? q->current() : QString();
    }

private slots:
    void init()
    {
        // The order matters: the account is there before the window opens, and the screens are
        // installed before a test opens one by its name.
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_person_menu"));
        QVERIFY(host.open(1000, 700));
        BulkScreens::install();
        BPDraft::remove(); // drafts are kept by shop code, the same for every account here
    }
    void cleanup()
    {
        // Runs after a failed test too, when a dialog or the menu may still be open. Those close
        // first, then the window, and the account goes last because the pages were opened under
        // it.
        ScreenHost::closeDialogs();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(w))
                m->close();
        host.close();
        m_account.reset();
    }

    // Pairs each column key with its type, the name column included. The eleven keys besides
    // "name" are the ones the full preset counts in chooserPresets().
    void types_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("type");
        const QList<std::pair<const char *, const char *>> rows = {
            {"name", "text"},           {"phone", "text"},
            {"postal_code", "text"},    {"code_shenase_meli", "text"},
            {"code_eghtesadi", "text"}, {"link", "text"},
            {"__debt", "number"},       {"person_group", "groups"},
            {"birthday", "date"},       {"address", "multiline"},
            {"info", "multiline"},      {"location", "location"},
        };
        // The expected text is built with the prefix, so "date" becomes "BPType.date".
        for (const auto &[key, type] : rows)
            QTest::newRow(key) << QString::fromLatin1(key) << QStringLiteral("BPType.") + QLatin1String(type);
    }
    void types()
    {
        QFETCH(QString, key);
        QFETCH(QString, type);
        QCOMPARE(bpTypeName(BPColumns::byKey(key)->type), type);
    }

    void entries_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("phoneBook");
        QTest::addColumn<QStringList>("keys");
        const QStringList edit = {"cols", "images", "selall", "clear", "settings", "help"};
        const QStringList add = {"cols",     "paste",  "file",  "images",   "rows", "draft",
                                 "draftdel", "selall", "clear", "settings", "help"};
        QStringList addBook = add;
        // Index 3 puts the entry right after "file": cols, paste, file, contacts, images. Edit
        // mode has no such entry, so its two data rows expect the same list.
        addBook.insert(3, QStringLiteral("contacts"));
        QTest::newRow("edit") << true << false << edit;
        QTest::newRow("edit, phone book") << true << true << edit;
        QTest::newRow("add") << false << false << add;
        QTest::newRow("add, phone book") << false << true << addBook;
    }
    void entries()
    {
        QFETCH(bool, edit);
        QFETCH(bool, phoneBook);
        QFETCH(QStringList, keys);
        // The key list is a static function of the two flags, so all four combinations can be
        // checked here; the menu on screen is then opened for the two without a phone book.
        QCOMPARE(ActivityBulkPerson::_menuKeys(edit, phoneBook), keys);
        if (phoneBook)
            return; // the desktop has no phone book: its menu is the one without
        ActivityBulkPerson *page = edit ? openEdit() : openAdd();
        QVERIFY(page);
        auto *more = page->findChild<QToolButton *>(QStringLiteral("moreButton"));
        QVERIFY(more);
        QCOMPARE(more->toolTip(), QStringLiteral("بیشتر"));
        QTest::mouseClick(more, Qt::LeftButton);
        ScreenHost::settle();
        QMenu *menu = page->moreMenu();
        QVERIFY(menu && menu->isVisible());
        // Expected captions are derived from the keys, so this comparison proves the order and the
        // entries but not the wording. The literal list below pins the wording for edit mode.
        QStringList texts;
        for (const QString &k : keys)
            texts << ActivityBulkPerson::_menuText(k);
        QCOMPARE(menuTexts(menu), texts);
        // In add mode the second action is "paste", at index 1 as in the key list, and it has to
        // carry Ctrl+V.
        if (edit)
            QCOMPARE(texts,
                     QStringList({QStringLiteral("انتخاب ستون‌ها"), QStringLiteral("افزودن گروهی تصویر"),
                                  QStringLiteral("انتخاب همه / لغو انتخاب"),
                                  QStringLiteral("خالی کردن همه ردیف‌ها"),
                                  QStringLiteral("تنظیمات صفحه"), QStringLiteral("راهنما")}));
        else
            QCOMPARE(menu->actions().at(1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
        menu->close();
    }

    // The menu key over the grid opens the menu; the arrows walk it, Enter picks, Esc closes.
    void keyboard()
    {
        ActivityBulkPerson *page = openAdd();
        QTableView *body = page->gridView()->body();
        body->setFocus();
        // The event is built by hand with the Keyboard reason and sent straight to the table body,
        // which stands in for a press of the menu key.
        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(10, 10), body->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(body, &e);
        ScreenHost::settle();
        // A guarded pointer, because closing may delete the menu. The check after Esc therefore
        // accepts either a deleted menu or a hidden one.
        QPointer<QMenu> menu = page->moreMenu();
        QVERIFY(menu && menu->isVisible());
        QCOMPARE(menu->activeAction()->data().toString(), QStringLiteral("cols"));
        // Nothing of the cell under the key was emptied.
        QCOMPARE(page->state()->filledCount(), 0);
        QTest::keyClick(menu, Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!menu || !menu->isVisible());

        // Opened a second time, now by a direct call. The first entry is active at the start, so a
        // single Up has to wrap from "cols" to "help".
        page->openMoreMenu(nullptr);
        ScreenHost::settle();
        menu = page->moreMenu();
        QTest::keyClick(menu, Qt::Key_Up); // round to the last entry
        QCOMPARE(menu->activeAction()->data().toString(), QStringLiteral("help"));
        QTest::keyClick(menu, Qt::Key_Return);
        ScreenHost::settle();
        // Return has to trigger the entry as well as close the menu, which shows in the help
        // dialog now being the topmost popup.
        MyPopupDialog *help = MyPopup::topmost();
        QVERIFY(help);
        QCOMPARE(help->findChild<QLabel *>(QStringLiteral("popupTitle"))->text(), QStringLiteral("راهنما"));
    }

    // The line counts differ by mode, five for adding and four for editing, so a line added to the
    // help text needs its number changed here.
    void help_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("first");
        QTest::newRow("add") << false << 5 << QStringLiteral("• هر ردیف یک شخص جدید است.");
        QTest::newRow("edit")
            << true << 4
            << QStringLiteral("• خانه‌های خالی یعنی «بدون تغییر» ؛ مقدار فعلی "
                              "به‌صورت کم‌رنگ نشان داده می‌شود.");
    }
    void help()
    {
        QFETCH(bool, edit);
        QFETCH(int, lines);
        QFETCH(QString, first);
        ActivityBulkPerson *page = edit ? openEdit() : openAdd();
        page->_onMenu(QStringLiteral("help"));
        ScreenHost::settle();
        // The dialog's text is one string with a line per hint. The count, the first and the last
        // line are checked; the lines between are covered by the count alone.
        const QStringList shown = ScreenHost::dialogText().split(QLatin1Char('\n'));
        QCOMPARE(shown.size(), lines);
        QCOMPARE(shown.first(), first);
        QCOMPARE(shown.last(), ActivityBulkPerson::_helpLines(edit).last());
    }

    void selectAll()
    {
        ActivityBulkPerson *page = openAdd();
        _ActivityBulkPersonState *s = page->state();
        // Two of the five rows get a name, and the search for the first name then leaves one row
        // in the model.
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("مریم"));
        s->_set(*s->row(1), s->_nameColumn, QStringLiteral("رضا"));
        // The search is set on the state and on the model separately, since this test does not
        // type into the search field.
        s->setSearch(QStringLiteral("مریم"));
        page->gridModel()->setSearch(QStringLiteral("مریم"));
        ScreenHost::settle();
        QCOMPARE(page->gridModel()->rowCount(), 1);
        page->_onMenu(QStringLiteral("selall"));
        // The selection covers the whole grid, not what the search shows: one visible row plus
        // four hidden ones makes five.
        QCOMPARE(s->_selected.size(), 5); // the four rows the search hides too
        QVERIFY(s->_selected.contains(s->row(4)->key));
        QVERIFY(!page->addRowButton()->isVisible());
        // With every row already selected, the same entry clears the selection.
        page->_onMenu(QStringLiteral("selall"));
        QVERIFY(s->_selected.isEmpty());
        // One row chosen by hand: the entry chooses them all.
        s->_selected.insert(s->row(2)->key);
        // One of five is a partial selection, and that is completed rather than cleared. Only a
        // full selection turns the entry into "select none".
        page->_onMenu(QStringLiteral("selall"));
        QCOMPARE(s->_selected.size(), 5);
    }

    void chooserPresets()
    {
        ActivityBulkPerson *page = openEdit();
        page->_onMenu(QStringLiteral("cols"));
        ScreenHost::settle();
        GridColumnChooser *chooser = page->columnChooser();
        QVERIFY(chooser && chooser->isVisible());
        QVERIFY(chooser->isModal());
        QCOMPARE(chooser->width(), 460);
        // With this few columns the chooser is expected without its search field and without group
        // toggles.
        QVERIFY(!chooser->searchField()->isVisible());
        QVERIFY(chooser->findChildren<QAbstractButton *>(QStringLiteral("chooserGroupToggle")).isEmpty());
        QStringList presets;
        for (auto *b : chooser->findChild<QWidget *>(QStringLiteral("chooserPresets"))->findChildren<QPushButton *>())
            presets << b->text();
        QCOMPARE(presets, QStringList({QStringLiteral("ثبت سریع"), QStringLiteral("دفترچه تلفن"),
                                       QStringLiteral("مانده اولیه"), QStringLiteral("اطلاعات حقوقی"), kAll}));
        // Edit mode offers every column but the opening balance, yet "کامل" counts it.
        QCOMPARE(chooser->findChildren<QAbstractButton *>(QStringLiteral("chooserChip")).size(), 10);
        clickText(chooser, kAll);
        // Compared by prefix, so the words after the number are not pinned. The count is 11
        // although there are 10 chips, because the opening balance is counted without being
        // offered.
        QVERIFY(chooser->findChild<QLabel *>(QStringLiteral("chooserBadge"))->text().startsWith(QStringLiteral("11")));
        // The button already offers to unselect everything, so the hidden opening balance must not
        // make the selection look incomplete.
        QCOMPARE(chooser->allButton()->text(), QStringLiteral("لغو انتخاب همه"));
        for (QAbstractButton *chip : chooser->findChildren<QAbstractButton *>(QStringLiteral("chooserChip")))
            QVERIFY(chip->isChecked() && chip->font().bold());
        QTest::mouseClick(chooser->confirmButton(), Qt::LeftButton);
        ScreenHost::settle();
        QStringList expected;
        // The expected order is that of BPColumns::all(), with the opening balance taken out: 11
        // columns become 10.
        for (const BPColumn &c : BPColumns::all())
            if (c.key != QLatin1String("__debt"))
                expected << c.key;
        QCOMPARE(page->gridModel()->columnKeys(), expected);
        // "مانده اولیه" here: three chosen, two shown.
        page->_askColumns();
        ScreenHost::settle();
        clickText(page->columnChooser(), QStringLiteral("مانده اولیه"));
        QVERIFY(page->columnChooser()
                    ->findChild<QLabel *>(QStringLiteral("chooserBadge"))
                    ->text()
                    .startsWith(QLatin1Char('3')));
        QTest::mouseClick(page->columnChooser()->confirmButton(), Qt::LeftButton);
        ScreenHost::settle();
        // The opening balance was the third of the three chosen, and it is dropped when the
        // columns are applied, which leaves the group and the phone.
        QCOMPARE(page->gridModel()->columnKeys(), QStringList({"person_group", "phone"}));
    }

    void chooserOrderAndCancel()
    {
        ActivityBulkPerson *page = openAdd();
        page->_askColumns();
        ScreenHost::settle();
        GridColumnChooser *chooser = page->columnChooser();
        // Selecting all and then none gives an empty choice whatever columns were chosen at the
        // start. It is one button whose caption changes after the first click.
        clickText(chooser, QStringLiteral("انتخاب همه"));
        clickText(chooser, QStringLiteral("لغو انتخاب همه"));
        // The chips are clicked with info first and phone second, yet the grid shows phone before
        // info: columns keep their fixed order, not the order of choosing. The object name makes
        // sure a chip is clicked and not another button with the same caption.
        clickText(chooser, QStringLiteral("توضیحات"), "chooserChip");
        clickText(chooser, QStringLiteral("تلفن"), "chooserChip");
        QTest::mouseClick(chooser->confirmButton(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(page->gridModel()->columnKeys(), QStringList({"phone", "info"}));
        // Cancelled after changes: the columns stay.
        page->_askColumns();
        ScreenHost::settle();
        chooser = page->columnChooser();
        clickText(chooser, kAll);
        clickText(chooser, QStringLiteral("انصراف"));
        QCOMPARE(page->gridModel()->columnKeys(), QStringList({"phone", "info"}));
        // The state holds its own list of columns, so it is checked beside the model: a cancelled
        // choice must reach neither.
        QCOMPARE(page->state()->_columns.size(), 2);
    }

    // The chosen columns and the calendar travel in the draft and come back with it.
    void draftCarriesColumnsAndCalendar()
    {
        ActivityBulkPerson *page = openAdd();
        _ActivityBulkPersonState *s = page->state();
        page->_askColumns();
        ScreenHost::settle();
        clickText(page->columnChooser(), QStringLiteral("دفترچه تلفن"));
        QTest::mouseClick(page->columnChooser()->confirmButton(), Qt::LeftButton);
        page->_openSettings();
        ScreenHost::settle();
        clickText(page->lastDialog(), QStringLiteral("میلادی"), "gridSettingChoice");
        // 1 is the Gregorian calendar. It is not the default, so finding it again after reopening
        // shows that the draft brought it back.
        QCOMPARE(s->_dateType, 1);
        ScreenHost::closeDialogs();
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("مریم"));
        QVERIFY(s->_saveDraft(true));
        // The window is closed and opened inside the test, with no init() between, so the account
        // and the saved draft are still there for the second opening.
        host.close();
        QVERIFY(host.open(1000, 700));
        page = openAdd();
        QVERIFY(page);
        // Opening the page with a draft present asks whether to load it, and the checks below hold
        // only after the answer is yes.
        ScreenHost::pressYes(); // "بارگذاری"
        QCOMPARE(page->state()->_dateType, 1);
        QCOMPARE(page->gridModel()->columnKeys(), QStringList({"birthday", "phone", "address", "postal_code"}));
        QCOMPARE(page->state()->_typed(*page->state()->row(0), page->state()->_nameColumn), QStringLiteral("مریم"));
    }

    void addRows()
    {
        ActivityBulkPerson *page = openAdd();
        _ActivityBulkPersonState *s = page->state();
        // Starts just below the limit: a fresh grid has 5 rows, so 4975 are added to reach 4980.
        s->_addRows(4980 - s->rowCount());
        QCOMPARE(s->rowCount(), 4980);
        page->_onMenu(QStringLiteral("rows"));
        ScreenHost::settle();
        MyPopupDialog *list = page->lastDialog();
        QVERIFY(list);
        QCOMPARE(rowTitles(list), QStringList({QStringLiteral("افزودن 1 ردیف"), QStringLiteral("افزودن 5 ردیف"),
                                               QStringLiteral("افزودن 10 ردیف"), QStringLiteral("افزودن 50 ردیف")}));
        tapRow(list, QStringLiteral("افزودن 50 ردیف"));
        // Fifty were asked for but 20 places were left: 4980 + 20 = 5000. The request is cut to
        // what fits, not refused.
        QCOMPARE(s->rowCount(), 5000);
        QCOMPARE(page->gridModel()->rowCount(), 5000);
        QVERIFY(MyPopup::openDialogs().isEmpty());
        // The spy starts after the first, shortened addition, so the single notice counted below
        // belongs to the attempt at a full grid.
        QSignalSpy notices(s, &_ActivityBulkPersonState::notice);
        page->_onMenu(QStringLiteral("rows"));
        ScreenHost::settle();
        tapRow(page->lastDialog(), QStringLiteral("افزودن 1 ردیف"));
        // At 5000 rows even one more is refused: the count stays and the user is told once.
        QCOMPARE(s->rowCount(), 5000);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(),
                 QStringLiteral("تعداد ردیف‌ها به حداکثر رسیده است"));
    }

    void clearAddMode()
    {
        ActivityBulkPerson *page = openAdd();
        _ActivityBulkPersonState *s = page->state();
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("مریم"));
        s->_set(*s->row(1), col("phone"), QStringLiteral("0912"));
        s->_setPicture(*s->row(1), QByteArray("picture bytes"));
        // Three rows beyond the usual five make eight, so the clearing has to bring the number
        // down as well as empty the cells.
        s->_addRows(3);
        s->_selected.insert(s->row(0)->key);
        // Kept to tell a replaced row from an emptied one: after the clearing row 0 must have
        // another id, and after the undo this one again.
        const qint64 firstId = s->row(0)->id;
        page->_onMenu(QStringLiteral("clear"));
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(),
                 QStringLiteral(
                     "همه ردیف‌ها و اطلاعات واردشده پاک می‌شوند. مطمئنی؟"));
        // "انصراف" leaves everything.
        QTest::mouseClick(MyPopup::topmost()->findChild<QPushButton *>(QStringLiteral("popupNo")), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(s->rowCount(), 8);
        page->_onMenu(QStringLiteral("clear"));
        ScreenHost::settle();
        QTest::keyClick(MyPopup::topmost(), Qt::Key_Return); // Enter is "بله"
        ScreenHost::settle();
        // Adding mode goes back to the starting grid of five empty rows, with the selection gone
        // too.
        QCOMPARE(s->rowCount(), 5);
        QCOMPARE(page->gridModel()->rowCount(), 5);
        QCOMPARE(s->filledCount(), 0);
        QVERIFY(s->_selected.isEmpty());
        QVERIFY(!s->anyRowFilled());
        QVERIFY(s->row(0)->id != firstId);
        // One step back brings the rows with their texts and pictures.
        s->_undoOnce();
        ScreenHost::settle();
        QCOMPARE(s->rowCount(), 8);
        QCOMPARE(s->row(0)->id, firstId);
        QCOMPARE(s->_typed(*s->row(0), s->_nameColumn), QStringLiteral("مریم"));
        QCOMPARE(s->_typed(*s->row(1), col("phone")), QStringLiteral("0912"));
        QCOMPARE(s->row(1)->image, QByteArray("picture bytes"));
        QCOMPARE(page->gridModel()->rowCount(), 8);
    }

    void clearEditMode()
    {
        ActivityBulkPerson *page = openEdit();
        _ActivityBulkPersonState *s = page->state();
        QCOMPARE(s->rowCount(), 2);
        // This reference is used only before the clearing. Afterwards the rows are fetched again
        // through row(), as clearing may replace what it refers to.
        BPRow &ali = *s->row(0);
        // Three kinds of change are prepared: a typed text over a stored one, a mark that empties
        // a stored value, and a group on the second person.
        s->_setFromEditor(ali, col("phone"), QStringLiteral("09350000000"));
        s->_markClear(ali, col("address"));
        s->_set(*s->row(1), col("person_group"), QStringLiteral("#1#"));
        QVERIFY(s->filledCount() > 0);
        page->_onMenu(QStringLiteral("clear"));
        ScreenHost::settle();
        ScreenHost::pressYes();
        // In edit mode the rows stand for stored persons, so clearing drops the changes and keeps
        // both rows with their ids.
        QCOMPARE(s->rowCount(), 2);
        QCOMPARE(s->row(0)->id, qint64(501));
        QCOMPARE(s->_typed(*s->row(0), col("phone")), QString());
        QCOMPARE(s->_typed(*s->row(1), col("person_group")), QString());
        QVERIFY(s->_cleared.isEmpty());
        QCOMPARE(s->filledCount(), 0);
        // The stored phone was never touched by the typed one. With the mark gone, the effective
        // address is the stored one again instead of empty.
        QCOMPARE(s->_current(*s->row(0), col("phone")), QStringLiteral("09121234567"));
        QCOMPARE(s->_effective(*s->row(0), col("address")), QStringLiteral("تهران"));
        s->_undoOnce();
        QCOMPARE(s->_typed(*s->row(0), col("phone")), QStringLiteral("09350000000"));
        // The marks for emptied cells are kept apart from the typed texts, under a key made from
        // the row and the column, so the undo has to restore both.
        QVERIFY(s->_cleared.contains(_ActivityBulkPersonState::_ck(*s->row(0), col("address"))));
    }

    void drafts()
    {
        ActivityBulkPerson *page = openAdd();
        _ActivityBulkPersonState *s = page->state();
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("مریم"));
        QVERIFY(s->_saveDraft(true));
        QVERIFY(BPDraft::load());
        // "انصراف" keeps it.
        page->_onMenu(QStringLiteral("draftdel"));
        ScreenHost::settle();
        QCOMPARE(
            ScreenHost::dialogText(),
            QStringLiteral("پیش‌نویس ذخیره‌شده حذف شود و از نو شروع کنیم؟"));
        QTest::keyClick(MyPopup::topmost(), Qt::Key_Escape); // Esc is "انصراف"
        ScreenHost::settle();
        QVERIFY(MyPopup::openDialogs().isEmpty());
        QVERIFY(BPDraft::load());
        // "بله" removes it, also with an automatic save still waiting; the rows stay.
        s->_set(*s->row(1), s->_nameColumn, QStringLiteral("رضا"));
        s->_scheduleDraft();
        // Makes sure an automatic save really is waiting; otherwise the check after the delay
        // would prove nothing.
        QVERIFY(s->keeper()->pending());
        page->_onMenu(QStringLiteral("draftdel"));
        ScreenHost::settle();
        ScreenHost::pressYes();
        QVERIFY(!BPDraft::load());
        QCOMPARE(lastNotice(page), QStringLiteral("پیش‌نویس حذف شد"));
        QCOMPARE(s->_typed(*s->row(1), s->_nameColumn), QStringLiteral("رضا"));
        // Waits 200 ms past the keeper's delay. A waiting save that survived the deletion would
        // have written the draft again by then.
        QTest::qWait(GridDraftKeeper::kDelayMs + 200);
        QVERIFY(!BPDraft::load());
        // "ذخیره پیش‌نویس" keeps the typed rows, and on an empty grid says there is nothing.
        QSignalSpy notices(s, &_ActivityBulkPersonState::notice);
        page->_onMenu(QStringLiteral("draft"));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("پیش‌نویس ذخیره شد"));
        QVERIFY(BPDraft::load());
        // Emptying the name in every row is enough here to empty the grid, since names are all
        // that was typed.
        for (int i = 0; i < s->rowCount(); ++i)
            s->_markClear(*s->row(i), s->_nameColumn);
        page->_onMenu(QStringLiteral("draft"));
        QCOMPARE(notices.at(1).at(0).toString(), QStringLiteral("چیزی برای ذخیره وجود ندارد"));
        // Saving an empty grid also leaves no draft behind, though one was saved just before.
        QVERIFY(!BPDraft::load());
        // The next opening offers no draft.
        host.close();
        QVERIFY(host.open(1000, 700));
        page = openAdd();
        QVERIFY(page);
        // No open dialog means that nothing was offered for loading; the five rows below are the
        // usual fresh grid.
        QVERIFY(MyPopup::openDialogs().isEmpty());
        QCOMPARE(page->state()->rowCount(), 5);
    }

    void settingsEditMode()
    {
        ActivityBulkPerson *page = openEdit();
        page->_onMenu(QStringLiteral("settings"));
        ScreenHost::settle();
        MyPopupDialog *sheet = page->lastDialog();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("popupTitle"))->text(), QStringLiteral("تنظیمات صفحه"));
        // Edit mode has just this switch. Automatic rows and automatic drafts are listed in add
        // mode, as settingsCalendar() checks.
        QCOMPARE(switchTitles(sheet), QStringList({QStringLiteral("جمع‌کردن ستون نام")}));
        // A star is put after the checked choice, so one comparison covers the captions, their
        // order and which one is active.
        QStringList choices;
        for (QAbstractButton *b : sheet->findChildren<QAbstractButton *>(QStringLiteral("gridSettingChoice")))
            choices << b->text() + (b->isChecked() ? QStringLiteral("*") : QString());
        QCOMPARE(choices, QStringList({QStringLiteral("شمسی*"), QStringLiteral("میلادی")}));
        // The collapse: at once, and the user's choice from now on.
        QAbstractButton *collapse = settingSwitch(sheet, QStringLiteral("جمع‌کردن ستون نام"));
        QVERIFY(!collapse->isChecked());
        QTest::mouseClick(collapse, Qt::LeftButton);
        // Checked with the sheet still open, because the switch acts at once and not on closing.
        // The view and the state each hold the collapse and the fact that the user chose it, and
        // both must agree.
        QVERIFY(page->gridView()->collapsed());
        QVERIFY(page->gridView()->collapseByUser());
        QVERIFY(page->state()->_nameCollapsed && page->state()->_collapseByUser);
    }

    // "میلادی" makes the birthday picker Gregorian.
    void settingsCalendar()
    {
        ActivityBulkPerson *page = openAdd();
        _ActivityBulkPersonState *s = page->state();
        page->_onMenu(QStringLiteral("settings"));
        ScreenHost::settle();
        MyPopupDialog *sheet = page->lastDialog();
        QCOMPARE(switchTitles(sheet), QStringList({QStringLiteral("افزودن خودکار ردیف جدید"),
                                                   QStringLiteral("جمع‌کردن ستون نام"),
                                                   QStringLiteral("ذخیره خودکار پیش‌نویس")}));
        clickText(sheet, QStringLiteral("میلادی"), "gridSettingChoice");
        QCOMPARE(s->_dateType, 1);
        // The two calendars exclude each other, so both buttons are checked after the click.
        QVERIFY(buttonByText(sheet, QStringLiteral("میلادی"), "gridSettingChoice")->isChecked());
        QVERIFY(!buttonByText(sheet, QStringLiteral("شمسی"), "gridSettingChoice")->isChecked());
        ScreenHost::closeDialogs();
        page->_openPicker(*s->row(0), col("birthday"));
        ScreenHost::settle();
        MyPopupDialog *picker = page->lastDialog();
        // The chip for today is pressed, so the expected date can be computed at run time instead
        // of being written here.
        for (QPushButton *b : picker->findChildren<QPushButton *>(QStringLiteral("dateChip")))
            if (b->text() == QStringLiteral("امروز"))
                QTest::mouseClick(b, Qt::LeftButton);
        ScreenHost::settle();
        // The field shows the day in the Gregorian calendar; Enter takes it.
        QVERIFY(
            picker->findChild<QWidget *>(QStringLiteral("ba_date_") + BADate::addMonths(1, 0) + QStringLiteral("_1")));
        QTest::keyClick(picker, Qt::Key_Return);
        ScreenHost::settle();
        // With calendar 1 and an offset of 0 months, addMonths() gives today's Gregorian date, the
        // text the cell must now hold.
        QCOMPARE(s->_typed(*s->row(0), col("birthday")), BADate::addMonths(1, 0));
        // Shows that the two calendars write today differently. If they did not, the comparison
        // above would pass in either calendar.
        QVERIFY(BADate::addMonths(1, 0) != BADate::addMonths(0, 0));
    }

    // Automatic rows and drafts off: no tail row, no draft after edits nor when the program
    // stops being active.
    void settingsAutomaticOff()
    {
        ActivityBulkPerson *page = openAdd();
        _ActivityBulkPersonState *s = page->state();
        page->_onMenu(QStringLiteral("settings"));
        ScreenHost::settle();
        MyPopupDialog *sheet = page->lastDialog();
        QTest::mouseClick(settingSwitch(sheet, QStringLiteral("افزودن خودکار ردیف جدید")), Qt::LeftButton);
        QTest::mouseClick(settingSwitch(sheet, QStringLiteral("ذخیره خودکار پیش‌نویس")),
                          Qt::LeftButton);
        QVERIFY(!s->_autoAddRow);
        QVERIFY(!s->_autoDraft);
        ScreenHost::closeDialogs();
        // The last row is filled on purpose: a name there is what makes the grid add an empty row
        // after it when automatic rows are on.
        BPRow &last = *s->row(s->rowCount() - 1);
        s->_setFromEditor(last, s->_nameColumn, QStringLiteral("مریم"));
        s->_ensureTail();
        QCOMPARE(s->rowCount(), 5);
        // Scheduling is asked for directly and must leave nothing waiting, so no time has to pass
        // before the check.
        s->_scheduleDraft();
        QVERIFY(!s->keeper()->pending());
        s->keeper()->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(!BPDraft::load());
        // On again, the same edits add a row and keep a draft.
        page->_openSettings();
        ScreenHost::settle();
        QTest::mouseClick(settingSwitch(page->lastDialog(), QStringLiteral("افزودن خودکار ردیف جدید")), Qt::LeftButton);
        QTest::mouseClick(
            settingSwitch(page->lastDialog(), QStringLiteral("ذخیره خودکار پیش‌نویس")),
            Qt::LeftButton);
        // Nothing is typed again. The last row is still filled from before, so with the switch
        // back on one row is added: 5 + 1 = 6.
        s->_ensureTail();
        QCOMPARE(s->rowCount(), 6);
        // The draft is expected right after the program becomes inactive, with no wait for the
        // keeper's delay.
        s->keeper()->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(BPDraft::load());
    }
};

// Generates main() and runs the private slots. The moc output has to be included below because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_BulkPersonMenu)
#include "tst_bulk_person_menu.moc"
