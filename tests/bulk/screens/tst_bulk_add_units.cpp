// The unit sheet of the bulk product entry: the units in use, the common ones, its answers and
// the unit cells it fills.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BADraft.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BulkAddUnits.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "bulk/screens/BulkScreens.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "core/grid/GridModel.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridView.h"

#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Writes a product row straight into the table, so a test controls exactly what
// `BulkAddUnits::used()` finds there, blanks and removed mark included.
void bulkAddUnitsProduct(const QString &unit, const QString &unitSub, int remove)
{
    // The counter lives as long as the process, so ids run 900001, 900002 and so on across tests
    // and data rows, and no two inserts share an id.
    static int n = 0;
    ++n;
    SqlStatement st = DB::db().prepare(
        QStringLiteral("INSERT INTO product (product_id, name, unit, unit_sub, remove) VALUES (?, ?, ?, ?, ?)"));
    st.bind(1, QString::number(900000 + n));
    st.bind(2, QStringLiteral("p%1").arg(n));
    st.bind(3, unit);
    st.bind(4, unitSub);
    st.bind(5, QString::number(remove));
    st.step();
}

// Reads the chip texts under the named holder, in the order `findChildren` meets them, so
// comparisons also check order. A missing holder and an empty one both give an empty list; a test
// that must tell them apart looks for the widget itself.
QStringList bulkAddUnitsChips(MyPopupDialog *d, const QString &holder)
{
    QStringList out;
    if (QWidget *h = d->findChild<QWidget *>(holder))
        for (BulkEditChip *c : h->findChildren<BulkEditChip *>())
            out << c->text();
    return out;
}

// The tests' environment turns debug messages off: the default category's are turned on and
// kept while a test reads them.
QStringList g_bulkAddUnitsLog;
// The filter that was active before ours, which ours calls first. It is null whenever the capture
// is not installed.
QLoggingCategory::CategoryFilter g_bulkAddUnitsFilter = nullptr;
void bulkAddUnitsEnableDebug(QLoggingCategory *category)
{
    // `installFilter` runs the new filter over the registered categories before it returns the old
    // one, so on that first pass this pointer is still null.
    if (g_bulkAddUnitsFilter)
        g_bulkAddUnitsFilter(category);
    // "default" is the category that plain `qDebug()` writes to. It is switched on after the
    // earlier filter has run, or that filter would turn it off again.
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}
// Stands in for the whole message handler: debug texts are collected, and messages of other types
// are dropped while it is installed.
void bulkAddUnitsCapture(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        g_bulkAddUnitsLog << message;
}

} // namespace

class tst_BulkAddUnits : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(800, 600)};
    // Made anew in `init()` and released in `cleanup()`, after the window that works on it has
    // closed.
    std::unique_ptr<TestAccount> m_account;

private slots:
    // QtTest calls this before each test function and each data row. The exact lists in
    // `usedUnits` depend on that: products inserted for one row must not show up in the next.
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_add_units"));
        QVERIFY(host.open(800, 600));
        BulkScreens::install();
        BADraft::remove();
    }
    // Runs after a failed check too, so tests may leave a sheet open, as `usedUnits` does, without
    // it becoming the topmost popup of the next test. Dialogs go first, then the window, then the
    // account.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
    }

    // Each product is packed as one string with two bars; an empty middle part means no sub-unit.
    void usedUnits_data()
    {
        QTest::addColumn<QStringList>("rows"); // unit|unit_sub|remove
        QTest::addColumn<QStringList>("used");
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("one live unit") << QStringList{QStringLiteral("عدد||0")} << QStringList{QStringLiteral("عدد")};
        // Four values go in: " عدد ", "عدد", "عدد" and a lone blank. Trimming makes the first
        // three equal and empties the last, which leaves one unit.
        QTest::newRow("blanks trimmed, listed once")
            << QStringList{QStringLiteral(" عدد |عدد|0"), QStringLiteral("عدد| |0")}
            << QStringList{QStringLiteral("عدد")};
        // The words differ only in the last letter, Arabic yeh against Persian yeh. They are
        // compared as stored, so both are listed.
        QTest::newRow("yeh forms are two units") << QStringList{QStringLiteral("سري||0"), QStringLiteral("سری||0")}
                                                 << QStringList{QStringLiteral("سري"), QStringLiteral("سری")};
        // Going product by product would give کارتن, بسته, عدد. The expected list has the units of
        // both products first and the sub-unit last.
        QTest::newRow("units before sub-units")
            << QStringList{QStringLiteral("کارتن|بسته|0"), QStringLiteral("عدد||0")}
            << QStringList{QStringLiteral("کارتن"), QStringLiteral("عدد"), QStringLiteral("بسته")};
        QTest::newRow("removed product not listed") << QStringList{QStringLiteral("طاقه||1")} << QStringList{};
    }
    void usedUnits()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, used);
        for (const QString &r : rows) {
            // `split` keeps empty parts, so "عدد||0" still gives three fields and `f[2]` is the
            // remove mark.
            const QStringList f = r.split(QLatin1Char('|'));
            bulkAddUnitsProduct(f[0], f[1], f[2].toInt());
        }
        QCOMPARE(BulkAddUnits::used(), used);
        QCOMPARE(BulkAddUnits::common().size(), 30);

        MyPopupDialog *d = BulkAddUnits::show(nullptr, QString(), QString(), {});
        QVERIFY(d);
        QCOMPARE(bulkAddUnitsChips(d, QStringLiteral("unitQuick")), used);
        // The chip comparison above passes for an empty section as well as for an absent one; this
        // checks that the title appears only when some unit is in use.
        QCOMPARE(d->findChild<QWidget *>(QStringLiteral("unitQuickTitle")) != nullptr, !used.isEmpty());
        // A unit in use is offered once, in the quick section, so it is taken out of the common
        // ones. A used unit that is not common removes nothing here.
        QStringList rest = BulkAddUnits::common();
        for (const QString &u : used)
            rest.removeAll(u);
        QCOMPARE(bulkAddUnitsChips(d, QStringLiteral("unitCommon")), rest);
    }

    void failingQueryKeepsTheCommonUnits()
    {
        bulkAddUnitsProduct(QStringLiteral("عدد"), QString(), 0);
        // With the table renamed, the query for used units has nothing to read and fails, although
        // a product with a unit exists.
        DB::db().exec(QStringLiteral("ALTER TABLE product RENAME TO product_gone"));
        g_bulkAddUnitsLog.clear();
        g_bulkAddUnitsFilter = QLoggingCategory::installFilter(bulkAddUnitsEnableDebug);
        const QtMessageHandler previous = qInstallMessageHandler(bulkAddUnitsCapture);
        MyPopupDialog *d = BulkAddUnits::show(nullptr, QString(), QString(), {});
        // The handler and filter are global and a failing check returns from the test at once, so
        // both are put back before the first check.
        qInstallMessageHandler(previous);
        QLoggingCategory::installFilter(g_bulkAddUnitsFilter);
        g_bulkAddUnitsFilter = nullptr;
        // Exactly one message: the failure is logged, and opening the sheet logs it once only.
        QCOMPARE(g_bulkAddUnitsLog.size(), 1);
        QVERIFY(g_bulkAddUnitsLog.first().startsWith(QStringLiteral("BulkAddUnits.used : ")));
        QVERIFY(d);
        QVERIFY(!d->findChild<QWidget *>(QStringLiteral("unitQuick")));
        QCOMPARE(bulkAddUnitsChips(d, QStringLiteral("unitCommon")), BulkAddUnits::common());
        DB::db().exec(QStringLiteral("ALTER TABLE product_gone RENAME TO product"));
    }

    // `how` picks the way the sheet is left, and `typed` is put into the field beforehand.
    // `answered` separates an empty answer, which clears the unit, from no answer at all.
    void answers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::newRow("chip") << "chip"
                              << "" << true << QStringLiteral("کارتن");
        QTest::newRow("confirm trims") << "confirm" << QStringLiteral("  دوجین ") << true << QStringLiteral("دوجین");
        QTest::newRow("enter trims") << "enter" << QStringLiteral(" دوجین") << true << QStringLiteral("دوجین");
        // Three blanks trim to nothing, yet this still counts as an answer: the optional holds an
        // empty string, unlike the dismissed row, where it holds no value.
        QTest::newRow("blank confirmed clears") << "confirm" << QStringLiteral("   ") << true << QString();
        QTest::newRow("clear all") << "clear" << QStringLiteral("دوجین") << true << QString();
        QTest::newRow("dismissed") << "dismiss" << QStringLiteral("دوجین") << false << QString();
    }
    void answers()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        // Shared with the callback, so the list outlives this function if a check fails and the
        // sheet is closed later in `cleanup()`. Being a list, it also shows a second call.
        auto got = std::make_shared<QList<std::optional<QString>>>();
        MyPopupDialog *d = BulkAddUnits::show(nullptr, QStringLiteral("عدد"), QStringLiteral("واحد"),
                                              [got](const std::optional<QString> &a) { got->append(a); });
        QVERIFY(d);
        auto *field = d->findChild<QLineEdit *>(QStringLiteral("unitField"));
        QCOMPARE(field->text(), QStringLiteral("عدد"));
        // Only the chip equal to the current unit may be checked.
        for (BulkEditChip *c : d->findChildren<BulkEditChip *>())
            QCOMPARE(c->isChecked(), c->text() == QStringLiteral("عدد"));
        field->setText(typed);
        if (how == QLatin1String("chip")) {
            for (BulkEditChip *c : d->findChildren<BulkEditChip *>())
                if (c->text() == answer)
                    QTest::mouseClick(c, Qt::LeftButton);
        } else if (how == QLatin1String("confirm")) {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("unitConfirm")), Qt::LeftButton);
        } else if (how == QLatin1String("enter")) {
            QTest::keyClick(field, Qt::Key_Return);
        } else if (how == QLatin1String("clear")) {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("unitClear")), Qt::LeftButton);
        } else {
            d->dismiss();
        }
        ScreenHost::settle();
        // One call for every way out, dismissal included. A chip that was not found would leave
        // the list empty and fail here.
        QCOMPARE(got->size(), 1);
        QCOMPARE(got->first().has_value(), answered);
        if (answered)
            QCOMPARE(*got->first(), answer);
    }

    void cellTakesTheAnswerAsOneStep()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        auto *page = host.top<ActivityBulkAdd>();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        const BAColumn unit = *BAColumns::byKey(QStringLiteral("unit"));
        s->_set(*s->row(0), unit, QStringLiteral("عدد"));
        // Taken after the setup write, so a changed tick below can only come from the sheet's
        // answer.
        const int tick = s->_historyTick();
        page->_pickUnit(s->row(0), unit);
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("unitClear")), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(s->_raw(*s->row(0), unit), QString());
        QVERIFY(s->_historyTick() != tick);
        // A single undo must bring the unit back, which shows that the clearing was recorded as
        // one step.
        s->_undoOnce();
        QCOMPARE(s->_raw(*s->row(0), unit), QStringLiteral("عدد"));

        // Dismissed: the unit stays.
        page->_pickUnit(s->row(0), unit);
        // Here the callback gets no value, and the cell must not treat that as the empty answer
        // that cleared it above.
        MyPopup::topmost()->dismiss();
        ScreenHost::settle();
        QCOMPARE(s->_raw(*s->row(0), unit), QStringLiteral("عدد"));
    }

    // The unit cell's sign at its far end opens the sheet; a click elsewhere on it types.
    void rulerSignOpensTheSheet()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        auto *page = host.top<ActivityBulkAdd>();
        QVERIFY(page);
        const BAColumn unit = *BAColumns::byKey(QStringLiteral("unit"));
        // With unit as the only column, model column 0 is the unit cell.
        page->_applyColumns({unit});
        ScreenHost::settle();
        QTableView *body = page->gridView()->body();
        const QRect cell = body->visualRect(page->gridModel()->index(0, 0));
        // The sign is at the cell's left end, so the click lands 16 pixels in from there, at mid
        // height. The later click at the centre misses it and starts the editor.
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 16, cell.center().y()));
        ScreenHost::settle();
        QVERIFY(MyPopup::topmost() && MyPopup::topmost()->findChild<QPushButton *>(QStringLiteral("unitClear")));
        QVERIFY(!page->gridView()->editing());
        // The sheet has to be gone before the second click, which expects no popup on top.
        MyPopup::topmost()->dismiss();
        ScreenHost::settle();
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, cell.center());
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
        QVERIFY(page->gridView()->editing());
    }

    void sheetStandsBesideTheCell()
    {
        // A window with room beside the cell.
        host.close();
        QVERIFY(host.open(1400, 900));
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        auto *page = host.top<ActivityBulkAdd>();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        const BAColumn unit = *BAColumns::byKey(QStringLiteral("unit"));
        page->_applyColumns({unit});
        ScreenHost::settle();
        QTableView *body = page->gridView()->body();
        const QRect cell = body->visualRect(page->gridModel()->index(1, 0));
        // The cell and the panel belong to different widgets, so both rectangles are turned into
        // screen coordinates before they are compared.
        const QRect cellOnScreen(body->viewport()->mapToGlobal(cell.topLeft()), cell.size());
        page->_pickUnit(s->row(1), unit);
        ScreenHost::settle();
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        const QRect panel(d->panel()->mapToGlobal(QPoint(0, 0)), d->panel()->size());
        QVERIFY2(!panel.intersects(cellOnScreen), "the sheet covers its cell");
        // Level with the cell, next to its side.
        QCOMPARE(panel.top(), cellOnScreen.top());
        // Either side of the cell will do. `QRect::right()` is the last pixel inside, so a panel
        // with right 399 expects the cell's left at 408, give or take 2, which leaves 8 free
        // pixels between them.
        QVERIFY2(qAbs(panel.right() + 9 - cellOnScreen.left()) <= 2
                     || qAbs(panel.left() - cellOnScreen.right() - 9) <= 2,
                 qPrintable(QStringLiteral("%1..%2 beside %3..%4")
                                .arg(panel.left())
                                .arg(panel.right())
                                .arg(cellOnScreen.left())
                                .arg(cellOnScreen.right())));
        // For a window 1400 wide the limit is 800.
        QVERIFY(panel.width() < host.window()->width() / 2 + 100); // not stretched
        d->dismiss();
        ScreenHost::settle();
        // From the defaults dialog, with no cell, it stands in the middle.
        BulkAddUnits::show(nullptr, QString(), QString(), {});
        ScreenHost::settle();
        MyPopupDialog *centred = MyPopup::topmost();
        // Panel and dialog centres are compared across only; one pixel is allowed because
        // `center()` rounds for even widths.
        const QPoint mid = centred->panel()->geometry().center();
        QVERIFY(qAbs(mid.x() - centred->rect().center().x()) <= 1);
    }
};

// Supplies `main()` with an application object. The moc include after it is needed because the
// `Q_OBJECT` class is defined in this source file, not in a header.
QTEST_MAIN(tst_BulkAddUnits)
#include "tst_bulk_add_units.moc"
