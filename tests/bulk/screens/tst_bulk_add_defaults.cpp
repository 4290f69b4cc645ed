// The defaults dialog of the product grid's new rows, driven on screen, and its result on the page.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BADraft.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BulkAddDefaults.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "bulk/screens/BulkScreens.h"
#include "core/ScreenHooks.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Collects what the dialog's callback delivers. A list rather than one value, so that a test can
// also see that the dialog answered exactly once.
struct BulkAddDefaultsAnswers
{
    // An empty optional is the answer of cancel and Escape; confirm and clear deliver a result.
    QList<std::optional<BADefaultsResult>> got;
};

// Several rows share one object name, so the accessible name (the row's title) picks the right
// one. Rows hidden explicitly are passed over, and null comes back when none is left, which lets a
// test assert that a row is absent.
QWidget *bulkAddDefaultsRow(MyPopupDialog *d, const char *objectName, const QString &title)
{
    for (QWidget *w : d->findChildren<QWidget *>(QString::fromLatin1(objectName)))
        if (w->accessibleName() == title && !w->isHidden())
            return w;
    return nullptr;
}

QString bulkAddDefaultsShown(MyPopupDialog *d, const QString &title)
{
    QWidget *row = bulkAddDefaultsRow(d, "defaultsPicker", title);
    auto *value = row ? row->findChild<MyText *>(QStringLiteral("pickerValue")) : nullptr;
    return value ? value->sourceText() : QStringLiteral("<none>");
}

// Typed as the keyboard types it (the Persian letters in one key event).
void bulkAddDefaultsType(QWidget *w, const QString &text)
{
    // QVERIFY returns from this helper alone: the test is marked failed, yet its body goes on
    // after the call.
    QVERIFY(w);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// Clicks the middle of the widget and lets the screen settle. The click may rebuild parts of the
// dialog, so look child widgets up again afterwards instead of keeping their pointers.
void bulkAddDefaultsClick(QWidget *w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    ScreenHost::settle();
}

} // namespace

class tst_BulkAddDefaults : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(1000, 900)};
    // Held by pointer so that init() can make a new account for each test and cleanup() can end it
    // at a chosen moment.
    std::unique_ptr<TestAccount> m_account;

    // The callback holds its own share of the answers, so the list lives as long as either the
    // test or the dialog's callback needs it.
    MyPopupDialog *open(const BADefaults &start, std::shared_ptr<BulkAddDefaultsAnswers> answers)
    {
        MyPopupDialog *d =
            BulkAddDefaults::show(host.window(), start, [answers](const auto &r) { answers->got.append(r); });
        ScreenHost::settle();
        return d;
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_add_defaults"));
        QVERIFY(host.open(1000, 900));
        BulkScreens::install();
        // A draft left by an earlier test would be offered when the product page opens and would
        // stand in the way of its blank rows.
        BADraft::remove();
    }
    void cleanup()
    {
        // Dialogs go first, then the window, then the account, so that no screen is still open
        // when its account ends.
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
    }

    void typedFieldsAndTheFlag()
    {
        auto a = std::make_shared<BulkAddDefaultsAnswers>();
        MyPopupDialog *d = open(BADefaults(), a);
        QVERIFY(d);
        // With blank defaults the group picker shows its "nothing chosen" text.
        QCOMPARE(bulkAddDefaultsShown(d, QStringLiteral("گروه کالایی")), QStringLiteral("انتخاب نشده"));
        QVERIFY(!bulkAddDefaultsRow(d, "defaultsPicker", QStringLiteral("انبار"))); // one store
        bulkAddDefaultsType(d->findChild<QLineEdit *>(QStringLiteral("tax")), QStringLiteral("9"));
        // The leading blank is deliberate: the result must carry it untrimmed.
        bulkAddDefaultsType(d->findChild<QLineEdit *>(QStringLiteral("margin")), QStringLiteral(" 25"));
        // The unit field's object name ends in the unit it was built with, hence the bare "unit_"
        // while no unit is set.
        bulkAddDefaultsType(d->findChild<QLineEdit *>(QStringLiteral("unit_")), QStringLiteral("بسته"));
        auto *apply = d->findChild<MyCheckBox *>(QStringLiteral("defaultsApplyToRows"));
        // The flag starts switched on, so the single click below turns it off and the result must
        // say false.
        QVERIFY(apply && apply->value());
        bulkAddDefaultsClick(apply);
        bulkAddDefaultsClick(bulkAddDefaultsRow(d, "defaultsSwitch", QStringLiteral("نمایش در فروشگاه اینترنتی")));
        bulkAddDefaultsClick(d->findChild<QPushButton *>(QStringLiteral("dialogConfirm")));
        QCOMPARE(a->got.size(), 1);
        // The optional has to hold a value before the next line dereferences it.
        QVERIFY(a->got.first());
        const BADefaultsResult r = *a->got.first();
        QCOMPARE(r.defaults.tax, QStringLiteral("9"));
        QCOMPARE(r.defaults.margin, QStringLiteral(" 25")); // as typed
        QCOMPARE(r.defaults.unit, QStringLiteral("بسته"));
        QVERIFY(r.defaults.online);
        QVERIFY(!r.applyToRows);
    }

    // Uses three controls that change the open dialog. The dialog object stays the same
    // throughout, while its fields are looked up again after each change.
    void pickersRedrawTheDialog()
    {
        auto a = std::make_shared<BulkAddDefaultsAnswers>();
        BADefaults start;
        start.group = QStringLiteral("3|7");
        start.expire = QStringLiteral("1405/01/01");
        MyPopupDialog *d = open(start, a);
        QCOMPARE(bulkAddDefaultsShown(d, QStringLiteral("تاریخ انقضا")), QStringLiteral("1405/01/01"));

        // The unit sheet's chip rebuilds the field under its unit.
        bulkAddDefaultsClick(d->findChild<QToolButton *>(QStringLiteral("defaultsUnitButton")));
        MyPopupDialog *sheet = MyPopup::topmost();
        // The sheet must be a second dialog over the first; otherwise the chip search would run in
        // the defaults dialog itself.
        QVERIFY(sheet && sheet != d);
        // Stays null when no chip has the text, and the click helper then fails the test.
        BulkEditChip *chip = nullptr;
        for (BulkEditChip *c : sheet->findChildren<BulkEditChip *>(QStringLiteral("unitChip")))
            if (c->text() == QStringLiteral("کارتن"))
                chip = c;
        bulkAddDefaultsClick(chip);
        // Choosing a chip closes the sheet and leaves the same defaults dialog on top.
        QCOMPARE(MyPopup::topmost(), d);
        // Finding the field under the new unit's name shows that it was built anew, not just given
        // another text.
        auto *unit = d->findChild<QLineEdit *>(QStringLiteral("unit_کارتن"));
        QVERIFY(unit);
        QCOMPARE(unit->text(), QStringLiteral("کارتن"));

        // "بدون گروه" empties the group.
        bulkAddDefaultsClick(bulkAddDefaultsRow(d, "defaultsPicker", QStringLiteral("گروه کالایی")));
        QVERIFY(MyPopup::topmost() != d);
        bulkAddDefaultsClick(MyPopup::topmost()->findChild<QPushButton *>(QStringLiteral("pickerNoGroup")));
        QCOMPARE(MyPopup::topmost(), d);

        // The other calendar empties the date.
        bulkAddDefaultsClick(d->findChild<QPushButton *>(QStringLiteral("dateTypeGregorian")));
        // The date set at the start, 1405/01/01, belongs to the other calendar and is dropped, not
        // converted.
        QCOMPARE(bulkAddDefaultsShown(d, QStringLiteral("تاریخ انقضا")), QStringLiteral("انتخاب نشده"));
        QVERIFY(d->findChild<QPushButton *>(QStringLiteral("dateTypeGregorian"))->isChecked());

        bulkAddDefaultsClick(d->findChild<QPushButton *>(QStringLiteral("dialogConfirm")));
        QCOMPARE(a->got.size(), 1);
        const BADefaultsResult r = *a->got.first();
        QCOMPARE(r.defaults.unit, QStringLiteral("کارتن"));
        QCOMPARE(r.defaults.group, QString());
        QCOMPARE(r.defaults.dateType, 1);
        QCOMPARE(r.defaults.expire, QString());
        // Nobody touched the flag here, so it keeps its starting value.
        QVERIFY(r.applyToRows);
    }

    // Except for "escape", the column holds the object name of the button to press, which the test
    // passes straight to findChild.
    void leavingAndClearing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "dialogCancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("clear all") << "dialogClear";
    }
    void leavingAndClearing()
    {
        QFETCH(QString, how);
        auto a = std::make_shared<BulkAddDefaultsAnswers>();
        // Filled with values other than the blank ones, so that clearing has something to remove.
        BADefaults start;
        start.unit = QStringLiteral("عدد");
        start.tax = QStringLiteral("9");
        start.online = true;
        start.dateType = 1;
        MyPopupDialog *d = open(start, a);
        // A picker used first changes nothing by itself.
        bulkAddDefaultsClick(d->findChild<QToolButton *>(QStringLiteral("defaultsUnitButton")));
        for (BulkEditChip *c : MyPopup::topmost()->findChildren<BulkEditChip *>(QStringLiteral("unitChip")))
            if (c->text() == QStringLiteral("بسته")) {
                // The click closes the sheet and may take the remaining chips with it, so the loop
                // must end here.
                bulkAddDefaultsClick(c);
                break;
            }
        // Makes sure the picked unit reached the dialog before it is left; otherwise the cancel
        // rows would prove nothing.
        QVERIFY(d->findChild<QLineEdit *>(QStringLiteral("unit_بسته")));
        if (how == QLatin1String("escape")) {
            QTest::keyClick(d, Qt::Key_Escape);
            ScreenHost::settle();
        } else {
            bulkAddDefaultsClick(d->findChild<QPushButton *>(how));
        }
        // Still a single answer: the unit picked before leaving did not call back on its own.
        QCOMPARE(a->got.size(), 1);
        if (how != QLatin1String("dialogClear")) {
            QVERIFY(!a->got.first());
            return;
        }
        const BADefaultsResult r = *a->got.first();
        // Clearing does deliver a result, but with the flag off, although the dialog starts with
        // it on.
        QVERIFY(!r.applyToRows);
        BADefaults want;
        // The calendar type survives the clearing; unit, tax and the online flag return to their
        // blank values. Comparing the maps checks them together.
        want.dateType = 1;
        QCOMPARE(r.defaults.toMap(), want.toMap());
    }

    // Counterpart of the one-store check in typedFieldsAndTheFlag(): with a second store in the
    // database the store picker appears.
    void storeRowWithSeveralStores()
    {
        DB::insert(QStringLiteral("store"), {{"name", QStringLiteral("انبار شعبه")}}, false, false);
        auto a = std::make_shared<BulkAddDefaultsAnswers>();
        MyPopupDialog *d = open(BADefaults(), a);
        QCOMPARE(bulkAddDefaultsShown(d, QStringLiteral("انبار")), QStringLiteral("انتخاب نشده"));
    }

    // Row 0 gets a name and row 1 a unit of its own, so one pass shows both that a default fills
    // an empty cell and that it leaves an entered one alone.
    void theAppBarButtonAppliesToThePage()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        auto *page = host.top<ActivityBulkAdd>();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("چای"));
        s->_set(*s->row(1), *BAColumns::byKey(QStringLiteral("unit")), QStringLiteral("بسته"));
        // The unit column is not on show at first; applying a default unit must bring it in, as
        // checked below.
        QVERIFY(!page->gridModel()->columnKeys().contains(QStringLiteral("unit")));

        // The menu's "مقادیر پیش‌فرض".
        QVERIFY(page->triggerMenuEntry(QStringLiteral("defaults")));
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d && d->findChild<QWidget *>(QStringLiteral("bulkAddDefaults")));
        bulkAddDefaultsType(d->findChild<QLineEdit *>(QStringLiteral("unit_")), QStringLiteral("عدد"));
        bulkAddDefaultsClick(d->findChild<QPushButton *>(QStringLiteral("dialogConfirm")));
        QCOMPARE(s->_raw(*s->row(0), *BAColumns::byKey(QStringLiteral("unit"))), QStringLiteral("عدد"));
        QCOMPARE(s->_raw(*s->row(1), *BAColumns::byKey(QStringLiteral("unit"))), QStringLiteral("بسته"));
        QVERIFY(page->gridModel()->columnKeys().contains(QStringLiteral("unit")));
        // A row of defaults only is no product to save.
        QCOMPARE(s->_rowsToSave().size(), 2);
        // The page keeps the confirmed defaults in its state, beyond the rows they were applied
        // to.
        QCOMPARE(s->_defaults.unit, QStringLiteral("عدد"));
    }
};

QTEST_MAIN(tst_BulkAddDefaults)
#include "tst_bulk_add_defaults.moc"
