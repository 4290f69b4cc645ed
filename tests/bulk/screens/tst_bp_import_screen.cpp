// The person grid's import as the user meets it: the wizard with the person grid's fields and
// texts, Ctrl+V and a workbook into the page, the notice and the one undo step.
#include "../XlsxFixtures.h"
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BPDraft.h"
#include "bulk/BPImport.h"
#include "bulk/screens/ActivityBulkPerson.h"
#include "bulk/screens/BAImportDialogs.h"
#include "bulk/screens/BPImportUi.h"
#include "bulk/screens/BulkScreens.h"
#include "core/Hook.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/grid/BPText.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace XlsxFixtures;

namespace {

using Table = QList<QStringList>;

// Walks the open popups and gives back the first wizard body found, or null when none of them
// holds one. Tests rely on the null as well: it proves that the wizard closed, or that a paste
// never opened it.
BAImportWizardBody *wizard()
{
    for (MyPopupDialog *d : MyPopup::openDialogs())
        if (auto *b = d->findChild<BAImportWizardBody *>())
            return b;
    return nullptr;
}

// Takes null, so a test can pass MyPopup::topmost() straight in: with no dialog, or no label named
// popupTitle, the result is empty and the comparison fails instead of crashing.
QString titleOf(MyPopupDialog *d)
{
    auto *title = d ? d->findChild<QLabel *>(QStringLiteral("popupTitle")) : nullptr;
    return title ? title->text() : QString();
}

// Joins the texts of the dialog's labels except its title, with nothing between them, so callers
// look for a sentence with contains() and not for an exact match.
QString descOf(MyPopupDialog *d)
{
    QString out;
    if (d)
        for (QLabel *l : d->findChildren<QLabel *>())
            if (l->objectName() != QLatin1String("popupTitle"))
                out += l->text();
    return out;
}

// What the wizard's callback reported. The count tells "not answered yet" (0) from "cancelled" (1
// with last empty), which last alone could not.
struct Answers
{
    int count = 0;
    std::optional<BPImportResult> last;
};

// Blank rows count too, as empty strings, so comparing the list also checks how many rows the
// state holds.
QStringList names(_ActivityBulkPersonState *s)
{
    QStringList out;
    for (int i = 0; i < s->rowCount(); ++i)
        out << s->_typed(*s->row(i), s->_nameColumn);
    return out;
}

} // namespace

class tst_BPImportScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Declared after env, so it is built once the environment exists and destroyed before it goes.
    ScreenHost host{QSize(1000, 800)};
    std::unique_ptr<TestAccount> m_account;
    QTemporaryDir dir;

    // The callback keeps its own share of the answers, so they stay valid even when a test drops
    // the returned pointer, as the second open() in applyNeedsANameAndSavesOnlyWithAHeader does.
    std::shared_ptr<Answers> open(const Table &table)
    {
        auto answers = std::make_shared<Answers>();
        BPImportUi::showWizard(host.window(), table, [answers](const std::optional<BPImportResult> &r) {
            ++answers->count;
            answers->last = r;
        });
        ScreenHost::settle();
        return answers;
    }
    // Opens the page by its hook name, as the program's other screens would, and finds it as the
    // top screen; init has installed the bulk screens by then.
    ActivityBulkPerson *openAdd()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.add"));
        ScreenHost::settle();
        return host.top<ActivityBulkPerson>();
    }
    // Sends a real Ctrl+V to the grid's body, so the page's own key handling runs. The clipboard
    // must be filled before the call.
    void pressPaste(ActivityBulkPerson *page)
    {
        QTableView *body = page->gridView()->body();
        body->setFocus();
        QTest::keyClick(body, Qt::Key_V, Qt::ControlModifier);
        ScreenHost::settle();
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bp_import_screen"));
        QVERIFY(host.open(1000, 800));
        BulkScreens::install();
        // wizardGuessesAndTheUserFixes saves a mapping, while the next test expects loadMapping()
        // to be empty, so nothing saved may carry over.
        MyPreferences::setString(QString::fromLatin1(BPImport::kMapPreference), QString());
        // The capped mark outlives the read that sets it. escCancelsAndCappedLine sets it, and a
        // wizard opened later would otherwise show the capped line.
        BPImport::clearCapped();
        // A page closed by the test before keeps its rows as a draft, which the next would offer.
        BPDraft::remove();
    }
    void cleanup()
    {
        // Dialogs go before the window and the account goes last, so no screen is still open when
        // its account is released.
        ScreenHost::closeDialogs();
        host.close();
        Hooks::resetAll();
        m_account.reset();
    }

    void wizardGuessesAndTheUserFixes()
    {
        // One header row and two data rows; the size line leaves the header out, hence 2 by 4.
        // Reza's phone and group are empty, which must not stop the columns from being mapped.
        auto answers =
            open({{"نام", "موبایل", "گروه", "یادداشت"}, {"Ali", "0912", "ویژه", "x"}, {"Reza", "", "", "y"}});
        BAImportWizardBody *w = wizard();
        QVERIFY(w);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("baImportSize"))->text(), BPText::importRowsCols(2, 4));
        QVERIFY(!w->findChild<QLabel *>(QStringLiteral("baImportCapped")));
        QCOMPARE(w->comboOf(0)->currentText(), QStringLiteral("نام شخص"));
        QCOMPARE(w->comboOf(1)->currentText(), QStringLiteral("تلفن"));
        QCOMPARE(w->comboOf(2)->currentText(), BPColumns::byKey(QStringLiteral("person_group"))->title);
        // The mapping goes from the column's index, counted from 0, to the field's key, whereas
        // the combo shows the field's title.
        QCOMPARE(w->mapping().value(2), QStringLiteral("person_group"));
        QCOMPARE(w->comboOf(0)->count(), 13); // "نادیده بگیر" and the twelve fields
        QCOMPARE(w->comboOf(0)->itemText(0), QStringLiteral("نادیده بگیر"));
        // isVisibleTo asks about the line's own state relative to the wizard. The option belongs
        // to a mapped group column: it disappears below once column 2 is ignored.
        QVERIFY(w->checkLine(QStringLiteral("createGroups"))->isVisibleTo(w));
        QCOMPARE(w->checkLine(QStringLiteral("skipNameless"))->text(),
                 QStringLiteral("ردیف‌های بدون نام نادیده گرفته شوند"));
        // The user maps the fourth column to the address, then takes the phone away from the
        // second by giving it to the fourth: each field keeps one column.
        w->choose(3, QStringLiteral("address"));
        w->choose(3, QStringLiteral("phone"));
        QVERIFY(!w->mapping().contains(1));
        QCOMPARE(w->comboOf(1)->currentIndex(), 0);
        // An empty key stands for "نادیده بگیر", the combo's first entry.
        w->choose(2, QString());
        QVERIFY(!w->checkLine(QStringLiteral("createGroups"))->isVisibleTo(w));
        // The header option toggled twice gives the guess back.
        w->setHasHeader(false);
        // Without a header the first row counts as data, so the size becomes 3 by 4. The mapping
        // is guessed afresh: the phone, given to column 3 by hand, is back on column 1.
        QCOMPARE(w->mapping(), (BAImportMapping{{0, "name"}, {1, "phone"}, {2, "address"}}));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("baImportSize"))->text(), BPText::importRowsCols(3, 4));
        w->setHasHeader(true);
        // The hand-made choices do not return with the header; column 2 is the group again and
        // column 3 the note.
        QCOMPARE(w->mapping(), (BAImportMapping{{0, "name"}, {1, "phone"}, {2, "person_group"}, {3, "info"}}));
        QTest::mouseClick(w->applyButton(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(answers->count, 1);
        QVERIFY(answers->last);
        QCOMPARE(answers->last->rows.size(), 2);
        // The header is not among the result's rows: rows[0] is Ali's, keyed by field.
        QCOMPARE(answers->last->rows[0].value("info"), QStringLiteral("x"));
        // Saved with both options on.
        QCOMPARE(BPImport::loadMapping().value(QStringLiteral("یادداشت")), QStringLiteral("info"));
    }

    void applyNeedsANameAndSavesOnlyWithAHeader()
    {
        auto answers = open({{"Ali", "0912"}, {"Reza", "0935"}});
        BAImportWizardBody *w = wizard();
        // Neither row reads as a header, so the wizard starts with the option off.
        QVERIFY(!w->hasHeader());
        w->choose(0, QString());
        QTest::mouseClick(w->applyButton(), Qt::LeftButton);
        ScreenHost::settle();
        // The refusal is a second dialog on top of the wizard. The callback has not run, and
        // dismissing the message leaves the wizard open for another try.
        MyPopupDialog *top = MyPopup::topmost();
        QCOMPARE(titleOf(top), QStringLiteral("ورود اطلاعات از اکسل"));
        QVERIFY(descOf(top).contains(QStringLiteral("حداقل یک ستون باید به «نام شخص» وصل شود.")));
        QCOMPARE(answers->count, 0);
        top->dismiss();
        ScreenHost::settle();
        QVERIFY(wizard());
        w->choose(0, QStringLiteral("name"));
        QTest::mouseClick(w->applyButton(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(answers->count, 1);
        // A mapping is saved under the header's texts, so a table without a header leaves nothing
        // to save.
        QVERIFY(BPImport::loadMapping().isEmpty());
        // With a header but the save option off, nothing is saved either.
        open({{"نام"}, {"Ali"}});
        w = wizard();
        // The option starts on, so one click turns it off.
        QTest::mouseClick(w->checkLine(QStringLiteral("rememberMapping")), Qt::LeftButton);
        QTest::mouseClick(w->applyButton(), Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(BPImport::loadMapping().isEmpty());
    }

    void escCancelsAndCappedLine()
    {
        BATable wide{{}};
        for (int i = 0; i < 70; ++i)
            wide[0] << QStringLiteral("c%1").arg(i);
        // Called only for its side effect: reading 70 tab-separated columns sets the capped mark.
        // The table shown comes from _cap below.
        BPImport::_readClipboardText(wide[0].join(QLatin1Char('\t')));
        QVERIFY(BPImport::columnsCapped());
        auto answers = open(BPImport::_cap(wide));
        BAImportWizardBody *w = wizard();
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("baImportCapped"))->text(), BPText::importCapped());
        // The cap is 64 columns: index 63 is the last with a combo, and 64 gives null.
        QVERIFY(w->comboOf(63) && !w->comboOf(64));
        // Esc is pressed inside a combo and still has to reach the wizard. A cancel calls back
        // exactly once, with no result.
        QTest::keyClick(w->comboOf(0), Qt::Key_Escape);
        ScreenHost::settle();
        QCOMPARE(answers->count, 1);
        QVERIFY(!answers->last);
        QVERIFY(!wizard());
    }

    void ctrlVImportsUndoesAndAppliesAgain()
    {
        ActivityBulkPerson *page = openAdd();
        QVERIFY(page);
        _ActivityBulkPersonState *s = page->state();
        // Reza's link is empty, and the closing line break must not become a third row: the notice
        // counts 2.
        QApplication::clipboard()->setText(QStringLiteral("نام\tلینک\nAli\thttps://a.example\nReza\t\n"));
        pressPaste(page);
        BAImportWizardBody *w = wizard();
        QVERIFY(w);
        QCOMPARE(w->mapping(), (BAImportMapping{{0, "name"}, {1, "link"}}));
        QTest::mouseClick(w->applyButton(), Qt::LeftButton);
        ScreenHost::settle();
        MyPopupDialog *notice = MyPopup::topmost();
        QCOMPARE(titleOf(notice), QStringLiteral("ورود اطلاعات از اکسل"));
        QVERIFY(descOf(notice).contains(BPText::importAdded(2)));
        notice->dismiss();
        ScreenHost::settle();
        // The two people take the place of the five empty starting rows, with one blank row left
        // at the end.
        QCOMPARE(names(s), (QStringList{"Ali", "Reza", ""}));
        // The link column was not shown before and is appended to the others. The name is mapped
        // too but is not among these keys.
        QCOMPARE(page->gridModel()->columnKeys(), (QStringList{"person_group", "phone", "address", "link"}));
        QCOMPARE(page->gridModel()->rowCount(), 3);
        // One undo takes the whole import back.
        s->_undoOnce();
        ScreenHost::settle();
        QCOMPARE(names(s), (QStringList{"", "", "", "", ""}));
        QCOMPARE(page->gridModel()->rowCount(), 5);
        // The clipboard still holds the same text, so the second paste must open the wizard and
        // import just as the first did.
        pressPaste(page);
        QVERIFY(wizard());
        QTest::mouseClick(wizard()->applyButton(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(names(s), (QStringList{"Ali", "Reza", ""}));
    }

    void columnsTheStateShowsReachTheGrid()
    {
        // A draft taken back with its columns (and an import that widens them) changes the
        // grid's columns, not only the state's list.
        ActivityBulkPerson *page = openAdd();
        BPDraftData data;
        // The name is only a cell value here; the grid must end with exactly these two columns, in
        // this order.
        data.c = {QStringLiteral("phone"), QStringLiteral("link")};
        data.r = {BPDraftRow{0, false, {{QStringLiteral("name"), QStringLiteral("Ali")}}}};
        page->state()->_applyData(data, true);
        ScreenHost::settle();
        QCOMPARE(page->gridModel()->columnKeys(), (QStringList{"phone", "link"}));
    }

    void emptyClipboardAndEditMode()
    {
        ActivityBulkPerson *page = openAdd();
        // Text made of blanks, tabs and line breaks alone counts as an empty clipboard.
        QApplication::clipboard()->setText(QStringLiteral(" \n\t"));
        pressPaste(page);
        QCOMPARE(titleOf(MyPopup::topmost()), QStringLiteral("کلیپ‌بورد خالی است"));
        ScreenHost::closeDialogs();
        host.close();
        QVERIFY(host.open(1000, 800));
        const qint64 id = DB::insert(
            QStringLiteral("person"),
            {KeyValue(QStringLiteral("person_id"), 9201), KeyValue(QStringLiteral("name"), "Ali")}, false, false);
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.edit"), {{QStringLiteral("ids"), QVariantList{id}}});
        ScreenHost::settle();
        ActivityBulkPerson *edit = host.top<ActivityBulkPerson>();
        QVERIFY(edit && edit->state()->_isEdit());
        QApplication::clipboard()->setText(QStringLiteral("نام\nAli\n"));
        // Set up before the paste so the signal is not missed. In edit mode even a valid table is
        // answered by one notice signal, with neither the wizard nor any other popup.
        QSignalSpy notices(edit->state(), &_ActivityBulkPersonState::notice);
        pressPaste(edit);
        QCOMPARE(notices.size(), 1);
        QVERIFY(!wizard());
        QVERIFY(!MyPopup::topmost());
    }

    void workbookThroughTheFileDialog()
    {
        ActivityBulkPerson *page = openAdd();
        const QString csv = dir.filePath(QStringLiteral("people.csv"));
        // Replaces the system's file dialog. The csv is never written to disk, so the refusal has
        // to come from the extension alone.
        BAImport::setFileChooser([csv](QWidget *) { return csv; });
        page->state()->_importFile();
        ScreenHost::settle();
        QVERIFY(descOf(MyPopup::topmost()).contains(QStringLiteral("پسوند فایل باید xlsx یا xls باشد.")));
        ScreenHost::closeDialogs();

        const QString path = dir.filePath(QStringLiteral("people.xlsx"));
        QVERIFY(writeXlsx(path, [](lxw_workbook *wb) {
            lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
            worksheet_write_string(ws, 0, 0, "نام", nullptr);
            worksheet_write_string(ws, 0, 1, "بدهی", nullptr);
            worksheet_write_string(ws, 1, 0, "Ali", nullptr);
            // Written as a number, not as text, so the import has to turn a numeric cell into the
            // grid's grouped form, "2,500,000".
            worksheet_write_number(ws, 1, 1, 2500000, nullptr);
        }));
        // A path given here goes past the chooser, which would still answer with the csv.
        page->state()->_importFile(path);
        // Waits by polling, as the workbook may not have been read when the call returns.
        QTRY_VERIFY(wizard());
        QCOMPARE(wizard()->mapping(), (BAImportMapping{{0, "name"}, {1, "__debt"}}));
        QTest::mouseClick(wizard()->applyButton(), Qt::LeftButton);
        ScreenHost::settle();
        _ActivityBulkPersonState *s = page->state();
        QCOMPARE(s->_typed(*s->row(0), *BPColumns::byKey(QStringLiteral("__debt"))), QStringLiteral("2,500,000"));

        const QString broken = dir.filePath(QStringLiteral("broken.xlsx"));
        {
            // The inner block closes the file, which writes its buffered bytes out before the
            // import opens it.
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a workbook");
        }
        // The last import's popup must be gone first, or the wait below would be met by it at
        // once.
        ScreenHost::closeDialogs();
        page->state()->_importFile(broken);
        QTRY_VERIFY(MyPopup::topmost());
        QVERIFY(descOf(MyPopup::topmost()).contains(QStringLiteral("فایل خالی است یا خوانده نشد.")));
    }
};

QTEST_MAIN(tst_BPImportScreen)
#include "tst_bp_import_screen.moc"
