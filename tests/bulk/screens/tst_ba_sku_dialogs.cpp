// The attribute, value and generation dialogs of advanced products, and their road from the
// bulk product entry page, driven on screen.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "core/ScreenHooks.h"
#include "bulk/BADraft.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BASkuDialogs.h"
#include "bulk/screens/BulkAddColumnSelector.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "bulk/screens/BulkScreens.h"
#include "db/DB.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/grid/GridView.h"
#include "core/grid/GridModel.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <optional>

namespace {

// The tests' environment turns debug messages off: the default category's are turned on and
// kept while a test reads them.
QStringList g_baSkuLog;
// The filter that was in place before, kept so that it can be called from the new one and put back
// afterwards. It is null while no BASkuLog is alive.
QLoggingCategory::CategoryFilter g_baSkuFilter = nullptr;
// Lets the former filter decide first and then turns debug on for the default category, so other
// categories keep their settings. installFilter() runs this over the known categories before it
// returns the former filter, so during that first pass g_baSkuFilter is still null and has to be
// tested.
void baSkuEnableDebug(QLoggingCategory *category)
{
    if (g_baSkuFilter)
        g_baSkuFilter(category);
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}
// Keeps debug texts in order of arrival. While this handler is installed, messages of other types
// are neither kept nor passed on to the former handler.
void baSkuCapture(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        g_baSkuLog << message;
}
// Captures debug messages for as long as the object lives, so it must be created before the call
// whose messages are to be counted. One at a time: the list and the former filter are globals, and
// a nested object would record baSkuEnableDebug as its own predecessor and make it call itself
// without end.
struct BASkuLog
{
    QtMessageHandler previous;
    BASkuLog()
    {
        g_baSkuLog.clear();
        g_baSkuFilter = QLoggingCategory::installFilter(baSkuEnableDebug);
        previous = qInstallMessageHandler(baSkuCapture);
    }
    // Undoes the constructor in reverse: the handler first, then the filter. The pointer is
    // cleared last, since installFilter() still needs it as its argument.
    ~BASkuLog()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::installFilter(g_baSkuFilter);
        g_baSkuFilter = nullptr;
    }
    // Matches by prefix, so the error text that follows the fixed start of a message does not
    // matter.
    static int count(const QString &start)
    {
        int n = 0;
        for (const QString &m : g_baSkuLog)
            n += m.startsWith(start) ? 1 : 0;
        return n;
    }
};

qint64 baSkuPut(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// Attributes 30 (size: 40 S, 41 M, 42 L) and 31 (material, no values) besides the schema's
// colour 1 (11 «سفید» … 22).
void baSkuCatalogue()
{
    // The ids are fixed because the tests find chips by them and compare them inside stored JSON
    // and "#30#1#" lists. Changing one here means changing those expectations too.
    baSkuPut("sku_attribute", {{"sku_attribute_id", 30}, {"name", "سایز"}, {"type", 0}});
    baSkuPut("sku_attribute", {{"sku_attribute_id", 31}, {"name", "جنس"}, {"type", 0}});
    // Three sizes, entered in the order in which the generated names are expected. With the twelve
    // colours 11 to 22 they give the 36 combinations of the limit test.
    baSkuPut("sku_value", {{"sku_value_id", 40}, {"sku_attribute_id", 30}, {"name", "S"}});
    baSkuPut("sku_value", {{"sku_value_id", 41}, {"sku_attribute_id", 30}, {"name", "M"}});
    baSkuPut("sku_value", {{"sku_value_id", 42}, {"sku_attribute_id", 30}, {"name", "L"}});
}

// Chips are told apart by their dynamic properties rather than their captions. A property that is
// not set reads as 0, and a value id of 0 picks the chip of an attribute itself, as in the dialog
// that chooses attributes. Null when no chip fits.
BulkEditChip *baSkuChip(QWidget *dialog, qint64 attributeId, qint64 valueId)
{
    for (BulkEditChip *c : dialog->findChildren<BulkEditChip *>(QStringLiteral("skuChip")))
        if (c->property("attributeId").toLongLong() == attributeId && c->property("valueId").toLongLong() == valueId)
            return c;
    return nullptr;
}

// The titles come in the order of the child widgets, and the tests compare that order with the
// order of the attributes asked for.
QStringList baSkuTitles(QWidget *dialog)
{
    QStringList out;
    for (MyText *t : dialog->findChildren<MyText *>(QStringLiteral("skuAttributeTitle")))
        out << t->sourceText();
    return out;
}

QString baSkuTextOf(QWidget *dialog, const char *name)
{
    auto *t = dialog->findChild<MyText *>(QLatin1String(name));
    return t ? t->sourceText() : QStringLiteral("<none>");
}

QPushButton *baSkuButton(QWidget *in, const char *name) { return in->findChild<QPushButton *>(QLatin1String(name)); }

// Each attribute section has its own "همه" button under the same object name, so the attribute id
// is needed to tell them apart.
QPushButton *baSkuAll(QWidget *dialog, qint64 attributeId)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>(QStringLiteral("skuAll")))
        if (b->property("attributeId").toLongLong() == attributeId)
            return b;
    return nullptr;
}

// Records what a dialog answers. An empty optional means cancelled, but it is also the value
// before any answer, so calls tells the two apart. In the tests *got.value is the optional and
// **got.value the result inside it.
template <typename T>
struct BASkuGot
{
    std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    // The function copies the shared pointers and not this object, so a dialog that answers late
    // still writes to living memory.
    std::function<void(const std::optional<T> &)> answer() const
    {
        return [value = value, calls = calls](const std::optional<T> &v) {
            *value = v;
            ++*calls;
        };
    }
};

QStringList baSkuLabels(const QList<BASkuCombo> &combos)
{
    QStringList out;
    for (const BASkuCombo &c : combos)
        out << c.label;
    return out;
}

} // namespace

class tst_BASkuDialogs : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(1280, 900)};
    std::unique_ptr<TestAccount> m_account;

    ActivityBulkAdd *openPage()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        return host.top<ActivityBulkAdd>();
    }

private slots:
    // A fresh user for each test matters here: the catalogue is inserted again with the same ids,
    // and one test renames the catalogue's tables without putting them back.
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("ba_sku_dialogs"));
        QVERIFY(host.open(1280, 900));
        BulkScreens::install();
        BADraft::remove();
        baSkuCatalogue();
    }
    // Runs after failed tests as well, when a dialog may still be open; dialogs go before the
    // window that they were opened on.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
    }

    void variablesKeepTheOrderOfChoosing()
    {
        BASkuGot<QString> got;
        MyPopupDialog *d = BASkuTools::pickVariables(host.window(), QStringLiteral("#31#"), got.answer());
        ScreenHost::settle();
        QCOMPARE(baSkuTextOf(d, "popupTitle"), QStringLiteral("ویژگی‌های این کالا"));
        // Three attributes exist: colour 1 from the schema, plus 30 and 31 from the catalogue.
        QCOMPARE(d->findChildren<BulkEditChip *>().size(), 3);
        QVERIFY(baSkuChip(d, 31, 0)->isChecked());
        baSkuChip(d, 31, 0)->click(); // off
        baSkuChip(d, 30, 0)->click();
        baSkuChip(d, 1, 0)->click();
        QTest::keyClick(d, Qt::Key_Return);
        ScreenHost::settle();
        // Attribute 30 was ticked before 1, so the answer is "#30#1#", although 1 has the lower
        // id. The unticked 31 is gone from it.
        QCOMPARE(*got.value, std::optional<QString>(QStringLiteral("#30#1#")));
    }

    void variablesByKeyboardAndEsc()
    {
        BASkuGot<QString> got;
        MyPopupDialog *d = BASkuTools::pickVariables(host.window(), QString(), got.answer());
        ScreenHost::settle();
        const int width = d->panel()->width();
        // The bounds allow for some variation in the width that the content asks for.
        QVERIFY2(width >= 420 && width < 520, qPrintable(QString::number(width)));
        // Tab walks the chips, Space ticks the one in focus.
        BulkEditChip *first = d->findChildren<BulkEditChip *>().first();
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Space);
        QVERIFY(first->isChecked());
        // Escape drops the tick made above: the dialog answers once, with an empty optional,
        // rather than staying silent.
        QTest::keyClick(d, Qt::Key_Escape);
        ScreenHost::settle();
        QCOMPARE(*got.calls, 1);
        QVERIFY(!*got.value);
    }

    void generationCountsAndCombines()
    {
        BASkuGot<QList<BASkuCombo>> got;
        // Size first: its values lead the names. A repeated id shows one section.
        MyPopupDialog *d = BASkuTools::generate(host.window(), QStringLiteral("#30#1#30#"), 100, got.answer());
        ScreenHost::settle();
        QCOMPARE(baSkuTitles(d), (QStringList{QStringLiteral("سایز"), QStringLiteral("رنگ")}));
        QCOMPARE(
            baSkuTextOf(d, "skuCount"),
            QStringLiteral("حداقل یک مقدار از یکی از ویژگی‌ها انتخاب کنید."));
        QVERIFY(!baSkuButton(d, "skuConfirm")->isEnabled());
        QTest::keyClick(d, Qt::Key_Return); // Enter does nothing while nothing is chosen
        ScreenHost::settle();
        QCOMPARE(*got.calls, 0);
        baSkuAll(d, 30)->click();
        // No colour is chosen yet, and an attribute without choices is left out of the product
        // instead of making it zero, so the count is 3.
        QCOMPARE(baSkuTextOf(d, "skuCount"), QStringLiteral("3 تنوع ایجاد می‌شود"));
        // Black (12) is ticked before white (11) on purpose: the names further down must follow
        // that order. Two colours by three sizes make 6.
        baSkuChip(d, 1, 12)->click();
        baSkuChip(d, 1, 11)->click();
        QCOMPARE(baSkuTextOf(d, "skuCount"), QStringLiteral("6 تنوع ایجاد می‌شود"));
        // "همه" again on a full list empties it; on a partial one fills it.
        baSkuAll(d, 30)->click();
        QVERIFY(!baSkuChip(d, 30, 41)->isChecked());
        QCOMPARE(baSkuTextOf(d, "skuCount"), QStringLiteral("2 تنوع ایجاد می‌شود"));
        // L is ticked before S, and then the list is filled. The expected names still run S, M, L,
        // so filling puts the values in the catalogue's order and not in the order of clicking.
        baSkuChip(d, 30, 42)->click();
        baSkuChip(d, 30, 40)->click();
        baSkuAll(d, 30)->click();
        QVERIFY(baSkuChip(d, 30, 41)->isChecked());
        QVERIFY(baSkuButton(d, "skuConfirm")->isEnabled());
        baSkuButton(d, "skuConfirm")->click();
        ScreenHost::settle();
        QVERIFY(*got.value);
        // The first attribute is the outer loop and the last one changes fastest: S with both
        // colours, then M, then L.
        QCOMPARE(baSkuLabels(**got.value),
                 (QStringList{"S ، مشکی", "S ، سفید", "M ، مشکی", "M ، سفید", "L ، مشکی", "L ، سفید"}));
        // The stored form is a list of pairs, "a" for the attribute and "b" for the value, in the
        // same order as the parts of the name.
        QCOMPARE((**got.value).first().attributes, QStringLiteral("[{\"a\":30,\"b\":40},{\"a\":1,\"b\":12}]"));
    }

    void generationWithoutAttributesAndWithALimit()
    {
        BASkuGot<QList<BASkuCombo>> got;
        MyPopupDialog *d = BASkuTools::generate(host.window(), QString(), 100, got.answer());
        ScreenHost::settle();
        QCOMPARE(baSkuTextOf(d, "skuEmpty"), QStringLiteral("ابتدا برای کالای اصلی ویژگی انتخاب کنید."));
        QVERIFY(!baSkuButton(d, "skuConfirm")->isEnabled());
        baSkuButton(d, "skuCancel")->click();
        ScreenHost::settle();
        // Cancelling must reach the caller once, with nothing in it.
        QCOMPARE(*got.calls, 1);
        QVERIFY(!*got.value);
        // The count is the full product, the answer no more than asked for.
        BASkuGot<QList<BASkuCombo>> two;
        d = BASkuTools::generate(host.window(), QStringLiteral("#1#30#"), 2, two.answer());
        ScreenHost::settle();
        baSkuAll(d, 1)->click();
        baSkuAll(d, 30)->click();
        // Twelve colours by three sizes are 36, and the label says so even though the limit is 2.
        // The answer holds the first two combinations: the first colour with S and with M.
        QCOMPARE(baSkuTextOf(d, "skuCount"), QStringLiteral("36 تنوع ایجاد می‌شود"));
        baSkuButton(d, "skuConfirm")->click();
        ScreenHost::settle();
        QCOMPARE(baSkuLabels(**two.value), (QStringList{"سفید ، S", "سفید ، M"}));
    }

    void valuesOnePerAttribute()
    {
        BASkuGot<QString> got;
        // 77 is an attribute the product no longer lists: it stays in the answer.
        MyPopupDialog *d =
            BASkuTools::pickValues(host.window(), QStringLiteral("[{\"a\":77,\"b\":5},{\"a\":1,\"b\":11}]"),
                                   QStringLiteral("#1#30#"), got.answer());
        ScreenHost::settle();
        QCOMPARE(baSkuTextOf(d, "popupTitle"), QStringLiteral("مقدار ویژگی‌ها"));
        QCOMPARE(baSkuTitles(d), (QStringList{QStringLiteral("رنگ"), QStringLiteral("سایز")}));
        QVERIFY(baSkuChip(d, 1, 11)->isChecked());
        baSkuChip(d, 1, 13)->click(); // in place of 11
        QVERIFY(!baSkuChip(d, 1, 11)->isChecked());
        baSkuChip(d, 30, 41)->click();
        baSkuButton(d, "skuConfirm")->click();
        ScreenHost::settle();
        // The pair for 77 keeps its place, the pair for colour is changed where it stood, and the
        // newly chosen size is added at the end.
        QCOMPARE(*got.value,
                 std::optional<QString>(QStringLiteral("[{\"a\":77,\"b\":5},{\"a\":1,\"b\":13},{\"a\":30,\"b\":41}]")));
        // Nothing chosen clears the cell.
        BASkuGot<QString> none;
        d = BASkuTools::pickValues(host.window(), QStringLiteral("[{\"a\":1,\"b\":11}]"), QStringLiteral("#1#"),
                                   none.answer());
        ScreenHost::settle();
        baSkuChip(d, 1, 11)->click();
        baSkuButton(d, "skuConfirm")->click();
        ScreenHost::settle();
        // The optional holds an empty string here, which clears the cell; an empty optional would
        // mean cancelled.
        QCOMPARE(*none.value, std::optional<QString>(QString()));
    }

    void failingQueriesGiveEmptyDialogs()
    {
        BASkuLog log;
        // With both tables renamed, the dialogs' queries fail while the database itself stays
        // open. The log above is already listening by then.
        DB::db().exec(QStringLiteral("ALTER TABLE sku_value RENAME TO sku_value_gone"));
        DB::db().exec(QStringLiteral("ALTER TABLE sku_attribute RENAME TO sku_attribute_gone"));
        BASkuGot<QString> got;
        MyPopupDialog *d = BASkuTools::pickVariables(host.window(), QString(), got.answer());
        ScreenHost::settle();
        QCOMPARE(
            baSkuTextOf(d, "skuEmpty"),
            QStringLiteral(
                "هیچ ویژگی‌ای تعریف نشده است. ابتدا در صفحهٔ ویژگی‌ها، ویژگی و مقدارهای آن را ایجاد کنید."));
        QCOMPARE(BASkuLog::count(QStringLiteral("BASkuTools query : ")), 1);
        d->dismiss();
        ScreenHost::settle();
        BASkuGot<QList<BASkuCombo>> combos;
        d = BASkuTools::generate(host.window(), QStringLiteral("#1#"), 10, combos.answer());
        ScreenHost::settle();
        QVERIFY(BASkuLog::count(QStringLiteral("BASkuTools query : ")) > 1);
        // The section for attribute 1 still appears, because it comes from the list passed in, but
        // without values there is nothing to tick and nothing to confirm.
        QCOMPARE(baSkuTitles(d).size(), 1);
        QVERIFY(d->findChildren<BulkEditChip *>().isEmpty());
        QVERIFY(!baSkuButton(d, "skuConfirm")->isEnabled());
        BASkuGot<QString> values;
        d = BASkuTools::pickValues(host.window(), QStringLiteral("[{\"a\":1,\"b\":11}]"), QStringLiteral("#1#"),
                                   values.answer());
        ScreenHost::settle();
        QVERIFY(d->findChildren<BulkEditChip *>().isEmpty());
        baSkuButton(d, "skuConfirm")->click();
        ScreenHost::settle();
        // Confirming here hands back the old pairs unchanged, so a failed read does not wipe the
        // attributes that a variant already has.
        QCOMPARE(*values.value, std::optional<QString>(QStringLiteral("[{\"a\":1,\"b\":11}]")));
    }

    void pageRoad()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        const int rows = s->rowCount();
        // "افزودن کالای پیشرفته" cancelled leaves no row behind.
        QVERIFY(page->triggerMenuEntry(QStringLiteral("advanced")));
        ScreenHost::settle();
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        QCOMPARE(d->objectName(), QStringLiteral("skuPickVariables"));
        // The row is added before the dialog is answered, so for a moment there is one more;
        // cancelling has to take it away again.
        QCOMPARE(s->rowCount(), rows + 1);
        baSkuButton(d, "skuCancel")->click();
        ScreenHost::settle();
        QCOMPARE(s->rowCount(), rows);
        // Confirmed with size: the generation opens at once, and makes its rows under the product.
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("پیراهن"));
        s->_makeAdvanced(*s->row(0));
        ScreenHost::settle();
        baSkuChip(MyPopup::topmost(), 30, 0)->click();
        baSkuButton(MyPopup::topmost(), "skuConfirm")->click();
        ScreenHost::settle();
        // The top dialog is fetched again after each step, because confirming the attributes
        // replaces that dialog with the generation one and the old pointer must not be used.
        d = MyPopup::topmost();
        QVERIFY(d);
        QCOMPARE(d->objectName(), QStringLiteral("skuGenerate"));
        baSkuChip(d, 30, 40)->click();
        baSkuChip(d, 30, 42)->click();
        baSkuButton(d, "skuConfirm")->click();
        ScreenHost::settle();
        // Two sizes give two variants, placed at indexes 1 and 2 under the product at 0. Row 2 is
        // therefore L, named after the product with the value appended.
        QCOMPARE(s->rowCount(), rows + 2);
        QCOMPARE(s->_raw(*s->row(2), s->_nameColumn), QStringLiteral("پیراهن L"));
        QCOMPARE(page->gridModel()->rowCount(), rows + 2);
        // The attributes cell of a variant opens the value dialog; its answer is one undo step.
        page->_applyColumns(BulkAddColumnSelector::columnsOf({"sku_code", "attributes"}));
        // The column's position is looked up by key after the columns were applied, so the click
        // does not depend on their order.
        const int col = int(page->gridModel()->columnKeys().indexOf(QStringLiteral("attributes")));
        QVERIFY(col >= 0);
        QTableView *body = page->gridView()->body();
        const QModelIndex cell = body->model()->index(1, col);
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, body->visualRect(cell).center());
        ScreenHost::settle();
        d = MyPopup::topmost();
        QVERIFY(d);
        QCOMPARE(d->objectName(), QStringLiteral("skuPickValues"));
        QVERIFY(baSkuChip(d, 30, 40)->isChecked());
        baSkuChip(d, 30, 41)->click();
        baSkuButton(d, "skuConfirm")->click();
        ScreenHost::settle();
        QCOMPARE(s->_rawKey(*s->row(1), QStringLiteral("attributes")), QStringLiteral("[{\"a\":30,\"b\":41}]"));
        QCOMPARE(body->model()->index(1, col).data().toString(), QStringLiteral("M"));
        // A single undo must bring back S (40) in place of M (41).
        s->_undoOnce();
        QCOMPARE(s->_rawKey(*s->row(1), QStringLiteral("attributes")), QStringLiteral("[{\"a\":30,\"b\":40}]"));
        // The add button on the advanced product's name opens its variant menu; its first
        // entry adds a variant under the group.
        QTableView *names = page->gridView()->names();
        const QRect nameCell = names->visualRect(names->model()->index(0, 0));
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                          QPoint(nameCell.left() + 3 + 5 + 11, nameCell.center().y()));
        ScreenHost::settle();
        d = MyPopup::topmost();
        QVERIFY(d);
        QStringList entries;
        for (QWidget *r : d->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")))
                entries << t->sourceText();
        QCOMPARE(entries, (QStringList{QStringLiteral("افزودن تنوع"),
                                       QStringLiteral("ساخت خودکار تنوع‌ها از ویژگی‌ها"),
                                       QStringLiteral("ویژگی‌های این کالا")}));
        ScreenHost::closeDialogs();
        ScreenHost::settle();
        // The variant is added through the state, with the menu already closed. The group then
        // runs from the product at 0 over the variants 1 and 2 to the new one at 3.
        s->_addSku(*s->row(0));
        QCOMPARE(s->_lastIndexOfGroup(*s->row(0)), 3);
    }

    void pageClosedWhileADialogIsOpen()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        const int rows = s->rowCount();
        s->_makeAdvanced(*s->row(0));
        ScreenHost::settle();
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        baSkuChip(d, 30, 0)->click();
        // QPointer turns null when its object is destroyed, so the test can tell whether the
        // button and the page outlived the closing instead of touching freed memory.
        QPointer<QPushButton> confirm = baSkuButton(d, "skuConfirm");
        QPointer<ActivityBulkAdd> gone(page);
        page->_back(); // nothing typed: the page closes at once
        ScreenHost::settle();
        if (confirm)
            confirm->click();
        ScreenHost::settle();
        // The page may be gone or still waiting for deletion; both are accepted. If it is still
        // there, the late confirm must not have added rows or made the product advanced.
        if (gone) {
            QCOMPARE(gone->state()->rowCount(), rows);
            QVERIFY(!gone->state()->row(0)->advanced);
        }
    }
};

QTEST_MAIN(tst_BASkuDialogs)
#include "tst_ba_sku_dialogs.moc"
