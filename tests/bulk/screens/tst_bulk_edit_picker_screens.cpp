// The group, tag and attribute pickers and the feature sheet, driven on screen.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BEText.h"
#include "bulk/screens/BEKeyValueSheet.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "db/DB.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <optional>

using namespace BulkEditPickers;

namespace {

// Drives the pickers and the feature sheet as a user would: child widgets are found by object
// name, clicked or typed into, and the text handed to the answer callback is compared. QtTest runs
// init() before and cleanup() after each test function and each of its data rows, so every case
// starts from a new account filled by putCatalogue(). Got records what a picker answers and Sheet
// what the feature sheet answers. In both, an optional without a value means cancelled, while an
// empty string is a confirmed empty choice. ScreenHost::settle() stands between an action and the
// checks that depend on its effect.
qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// Main group 1 with sub-groups 2 and 3, main group 4 without; tags 7, 8, 9; attributes 20
// (colour) and 21; product 50 lists 20 and 21, product 51 none.
void putCatalogue()
{
    // Groups and tags share this table and differ by type: 1 for a main group, 2 for a sub-group
    // that names its parent, 3 for a tag. The tests address chips by these ids, so changing an id
    // here changes the expected answers below.
    const QString pc = QStringLiteral("product_category");
    put(pc, {{"product_category_id", 1}, {"name", "لوازم"}, {"emoji", "🧰"}, {"type", 1}});
    put(pc, {{"product_category_id", 2}, {"name", "پیچ"}, {"emoji", "🔩"}, {"type", 2}, {"parent", "1"}});
    put(pc, {{"product_category_id", 3}, {"name", "ابزار"}, {"type", 2}, {"parent", "1"}});
    put(pc, {{"product_category_id", 4}, {"name", "خوراکی"}, {"type", 1}});
    put(pc, {{"product_category_id", 7}, {"name", "ویژه"}, {"type", 3}});
    put(pc, {{"product_category_id", 8}, {"name", "تازه"}, {"type", 3}});
    put(pc, {{"product_category_id", 9}, {"name", "حراج"}, {"type", 3}});
    put("sku_attribute", {{"sku_attribute_id", 20}, {"name", "رنگ"}, {"type", 1}});
    put("sku_attribute", {{"sku_attribute_id", 21}, {"name", "سایز"}, {"type", 0}});
    put("sku_value", {{"sku_value_id", 30}, {"sku_attribute_id", 20}, {"name", "قرمز"}, {"color_code", "e53935"}});
    put("sku_value", {{"sku_value_id", 31}, {"sku_attribute_id", 20}, {"name", "آبی"}, {"color_code", "1e88e5"}});
    put("sku_value", {{"sku_value_id", 32}, {"sku_attribute_id", 21}, {"name", "بزرگ"}});
    put("sku_value", {{"sku_value_id", 33}, {"sku_attribute_id", 21}, {"name", "کوچک"}});
    // The attribute ids stand between # marks. Product 51 sets no variables at all, which
    // attributesWithoutAny() relies on.
    put("product", {{"product_id", 50}, {"name", "پیراهن"}, {"variables", "#20#21#"}, {"is_advanced_product", 1}});
    put("product", {{"product_id", 51}, {"name", "دفتر"}});
}

// Looks a chip up by its choiceId property, so the tests depend neither on its label nor on its
// position. It returns null when no chip has the id, and the callers use the result directly, so
// the id must be one the open dialog shows.
BulkEditChip *chip(QWidget *dialog, qint64 id)
{
    for (BulkEditChip *c : dialog->findChildren<BulkEditChip *>(QStringLiteral("pickerChip")))
        if (c->property("choiceId").toLongLong() == id)
            return c;
    return nullptr;
}

QPushButton *button(QWidget *in, const char *name) { return in->findChild<QPushButton *>(QLatin1String(name)); }

// Sends the key to the widget that has the focus, as a keyboard would, and to the dialog only when
// nothing has it. This way Esc and Enter are tested from wherever the dialog put the focus on
// opening.
void key(QWidget *dialog, Qt::Key k)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
    QTest::keyClick(target, k);
}

// Keeps the last answer and counts the calls, since a second answer would otherwise overwrite the
// first unnoticed. The callback holds a pointer to this object, so it must stay where it is until
// the dialog has answered.
struct Got
{
    bool called = false;
    std::optional<QString> value;
    int calls = 0;
    Answer answer()
    {
        return [this](const std::optional<QString> &v) {
            called = true;
            value = v;
            ++calls;
        };
    }
};

} // namespace

class tst_BulkEditPickerScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(1280, 900)};
    // Owned per test: created in init() and destroyed in cleanup().
    std::unique_ptr<TestAccount> m_account;
    // Goes up with every init(), data rows included, so no two accounts of a run share a name.
    int m_accounts = 0;

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bulk_picker_screens_%1").arg(++m_accounts));
        putCatalogue();
    }
    // Open dialogs are closed and their pending events handled first, while the account they were
    // opened on still exists. It also runs after a failed test, which may have left a dialog open.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        ScreenHost::settle();
        m_account.reset();
    }

    // The expected value is the main group's id, a bar and the sub-group's id: chip 3 lies under
    // main group 1 and gives "1|3". Rows with given false expect no value, so their last column is
    // not compared.
    void groupAnswers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("value");
        QTest::newRow("no group") << "none" << true << "0|0";
        QTest::newRow("a sub-group chip answers at once") << "chip3" << true << "1|3";
        QTest::newRow("cancel") << "cancel" << false << "";
        QTest::newRow("Esc") << "esc" << false << "";
        QTest::newRow("Space on the focused chip") << "space" << true << "1|2";
    }
    void groupAnswers()
    {
        QFETCH(QString, action);
        QFETCH(bool, given);
        QFETCH(QString, value);
        Got got;
        MyPopupDialog *d = pickGroup(host.window(), 1, 2, got.answer());
        ScreenHost::settle();
        QVERIFY(chip(d, 2)->isChecked()); // the current pair shows chosen
        QVERIFY(!chip(d, 3)->isChecked());
        // One title for each main group, 1 and 4, although 4 has no sub-groups.
        QCOMPARE(d->findChildren<MyText *>(QStringLiteral("pickerGroupTitle")).size(), 2);
        if (action == "none")
            button(d, "pickerNoGroup")->click();
        else if (action == "chip3")
            chip(d, 3)->click();
        else if (action == "cancel")
            button(d, "pickerCancel")->click();
        else if (action == "esc")
            key(d, Qt::Key_Escape);
        else {
            // Chip 2 is already the chosen one. Space on it must still answer "1|2" and not merely
            // uncheck it.
            chip(d, 2)->setFocus();
            QTest::keyClick(chip(d, 2), Qt::Key_Space);
        }
        ScreenHost::settle();
        QVERIFY(got.called);
        QCOMPARE(got.calls, 1);
        QCOMPARE(got.value.has_value(), given);
        if (given)
            QCOMPARE(*got.value, value);
        QVERIFY(!MyPopup::topmost());
    }

    void tagsAnswers_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QList<qint64>>("taps");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("value");
        QTest::newRow("ids in the order chosen") << "" << QList<qint64>{9, 7} << "confirm" << true << "#9#7#";
        // The current text may lack the leading # mark. Tags 8 and 7 start chosen, the tap on 8
        // drops it and the tap on 9 adds it at the end, giving "#7#9#".
        QTest::newRow("editor form, one dropped, one added")
            << "8#7#" << QList<qint64>{8, 9} << "confirm" << true << "#7#9#";
        // Tapping the only chosen tag leaves none, and confirming then answers an empty string,
        // which is a value, unlike the cancel row.
        QTest::newRow("nothing chosen confirms as empty") << "#7#" << QList<qint64>{7} << "confirm" << true << "";
        QTest::newRow("clear all") << "#7#8#" << QList<qint64>{} << "clear" << true << "";
        QTest::newRow("Enter confirms") << "#8#" << QList<qint64>{} << "enter" << true << "#8#";
        // Tag 7 is tapped before the cancel, so the row also shows that a changed choice is
        // dropped.
        QTest::newRow("cancel") << "#8#" << QList<qint64>{7} << "cancel" << false << "";
    }
    void tagsAnswers()
    {
        QFETCH(QString, current);
        QFETCH(QList<qint64>, taps);
        QFETCH(QString, action);
        QFETCH(bool, given);
        QFETCH(QString, value);
        Got got;
        MyPopupDialog *d = pickTags(host.window(), current, got.answer());
        ScreenHost::settle();
        for (qint64 id : taps)
            chip(d, id)->click();
        // Clearing answers by itself with an empty string; no confirm click follows it.
        if (action == "confirm")
            button(d, "pickerConfirm")->click();
        else if (action == "clear")
            button(d, "pickerClear")->click();
        else if (action == "enter")
            key(d, Qt::Key_Return);
        else
            button(d, "pickerCancel")->click();
        ScreenHost::settle();
        QCOMPARE(got.calls, 1);
        QCOMPARE(got.value.has_value(), given);
        if (given)
            QCOMPARE(*got.value, value);
    }

    // Product 51 offers no chips, yet confirming must not lose the pair the variant already has.
    // The pair comes back with its ids as plain numbers even though they were given as quoted
    // strings.
    void attributesWithoutAny()
    {
        Got got;
        MyPopupDialog *d =
            pickAttributes(host.window(), QStringLiteral("[{\"a\":\"20\",\"b\":\"30\"}]"), 51, got.answer());
        ScreenHost::settle();
        auto *note = d->findChild<MyText *>(QStringLiteral("pickerNote"));
        QVERIFY(note);
        QCOMPARE(note->text(), QStringLiteral("برای این کالا ویژگی\u200cای تعریف نشده است."));
        QVERIFY(d->findChildren<BulkEditChip *>().isEmpty());
        button(d, "pickerConfirm")->click();
        ScreenHost::settle();
        QCOMPARE(got.value, std::optional<QString>(QStringLiteral("[{\"a\":20,\"b\":30}]")));
    }

    // Traced through: the choice starts as 99:5, 20:30. Chip 31 replaces 30 in second place, chip
    // 32 appends 21:32, chip 33 turns that into 21:33, and the second tap on 33 removes attribute
    // 21. What remains is 99:5, 20:31, in the original order.
    void attributesTaps()
    {
        Got got;
        // 99 is an attribute the product no longer lists: it is kept as it is.
        MyPopupDialog *d =
            pickAttributes(host.window(), QStringLiteral("[{\"a\":99,\"b\":5},{\"a\":20,\"b\":30}]"), 50, got.answer());
        ScreenHost::settle();
        // Titles for 20 and 21 only; attribute 99 is kept in the answer but gets no section.
        QCOMPARE(d->findChildren<MyText *>(QStringLiteral("pickerAttributeTitle")).size(), 2);
        QVERIFY(chip(d, 30)->isChecked());
        chip(d, 31)->click(); // another colour: in place
        QVERIFY(!chip(d, 30)->isChecked());
        QVERIFY(chip(d, 31)->isChecked());
        chip(d, 32)->click(); // a new attribute: last
        chip(d, 33)->click();
        chip(d, 33)->click(); // the chosen value again: the attribute goes
        QVERIFY(!chip(d, 32)->isChecked());
        QVERIFY(!chip(d, 33)->isChecked());
        button(d, "pickerConfirm")->click();
        ScreenHost::settle();
        QCOMPARE(got.value, std::optional<QString>(QStringLiteral("[{\"a\":99,\"b\":5},{\"a\":20,\"b\":31}]")));
    }

    void dialogsKeepTheirWidth()
    {
        Got got;
        MyPopupDialog *d = pickAttributes(host.window(), QString(), 50, got.answer());
        ScreenHost::settle();
        const int w = d->panel()->width();
        // 430 passes and 520 does not. The width is printed when the check fails.
        QVERIFY2(w >= 430 && w < 520, qPrintable(QString::number(w)));
        d->dismiss(); // a dismissal answers none
        ScreenHost::settle();
        QCOMPARE(got.calls, 1);
        QVERIFY(!got.value);
    }

    // The feature sheet.
private:
    // The lists are searched anew on each call, so they follow rows that were added or removed; a
    // list kept from before a change may hold deleted fields. The tests use the same index in
    // titles(), values() and messages() for one row.
    struct Sheet
    {
        QWidget *layer = nullptr;
        std::optional<QString> answer;
        // Tells "not answered yet" from "cancelled", as answer has no value in either case.
        int calls = 0;
        QList<QLineEdit *> titles() const { return layer->findChildren<QLineEdit *>(QStringLiteral("kvTitle")); }
        QList<QLineEdit *> values() const { return layer->findChildren<QLineEdit *>(QStringLiteral("kvValue")); }
        QString note() const { return layer->findChild<QLabel *>(QStringLiteral("keyValueNote"))->text(); }
        // A hidden message counts as an empty string instead of being left out, so that the index
        // still matches the row.
        QStringList messages() const
        {
            QStringList out;
            for (QLabel *l : layer->findChildren<QLabel *>(QStringLiteral("kvMessage")))
                out << (l->isVisible() ? l->text() : QString());
            return out;
        }
        void tap(const char *name) { layer->findChild<QPushButton *>(QLatin1String(name))->click(); }
    };

    // The Sheet lives on the heap because the callback keeps its raw address, which stays the same
    // when the unique_ptr is returned. The caller must hold the result until the sheet has
    // answered.
    std::unique_ptr<Sheet> open(const QString &current)
    {
        auto s = std::make_unique<Sheet>();
        Sheet *raw = s.get();
        s->layer = BEKeyValue::show(host.window(), current, QStringLiteral("پیراهن مردانه"),
                                    [raw](const std::optional<QString> &v) {
                                        raw->answer = v;
                                        ++raw->calls;
                                    });
        ScreenHost::settle();
        return s;
    }

    // Builds the sheet's input for n rows, t1 with 1 up to tn with n. The titles all differ, so no
    // row is treated as a duplicate.
    static QString pairsText(int n)
    {
        BEKeyValue::Pairs pairs;
        for (int i = 1; i <= n; ++i)
            pairs.append({QStringLiteral("t%1").arg(i), QString::number(i)});
        return BEKeyValue::encode(pairs);
    }

private slots:
    void pasteRules_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("note");
        // The sheet holds at most 100 rows: with 99 filled, one of the three pasted lines fits,
        // and the note counts the one taken.
        QTest::newRow("99 filled rows take one of three")
            << pairsText(99) << "a: 1\nb: 2\nc: 3" << 100 << BEText::kvPasted(1);
        // An empty text opens with one empty row. The paste replaces it, so there are 3 rows and
        // not 4, and the line break at the end adds none.
        QTest::newRow("an empty row gives way to three") << ""
                                                         << "a\t1\r\nb\t2\r\nc\t3\r\n"
                                                         << 3 << BEText::kvPasted(3);
        QTest::newRow("blank clipboard") << ""
                                         << "  \n"
                                         << 1 << "محتوایی برای چسباندن پیدا نشد.";
        QTest::newRow("unreadable clipboard")
            << pairsText(2) << "just words" << 2 << QStringLiteral("متن کلیپ\u200cبورد قابل خواندن نبود");
    }
    void pasteRules()
    {
        QFETCH(QString, current);
        QFETCH(QString, clipboard);
        QFETCH(int, rows);
        QFETCH(QString, note);
        auto s = open(current);
        QGuiApplication::clipboard()->setText(clipboard);
        s->tap("kvPaste");
        ScreenHost::settle();
        QCOMPARE(s->titles().size(), rows);
        QCOMPARE(s->note(), note);
        // Cancelling after the paste must answer no value, so pasted rows don't leave the sheet
        // unconfirmed.
        s->tap("kvCancel");
        ScreenHost::settle();
        QCOMPARE(s->calls, 1);
        QVERIFY(!s->answer);
    }

    void copyWritesSpreadsheetLines()
    {
        auto s = open(QStringLiteral("[{\"A\":\"1\"},{\"B\":\"2\"}]"));
        // Emptied first, so the text compared below can only come from the copy.
        QGuiApplication::clipboard()->clear();
        s->tap("kvCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A\t1\r\nB\t2\r\n"));
        QCOMPARE(s->note(), QStringLiteral("مشخصات کپی شد"));
        s->tap("kvClear");
        ScreenHost::settle();
        // Clearing leaves one empty row, which the next copy treats as nothing to copy.
        QCOMPARE(s->titles().size(), 1);
        s->tap("kvCopy");
        QCOMPARE(s->note(), QStringLiteral("مشخصه\u200cای برای کپی وجود ندارد"));
        QTest::keyClick(s->titles().at(0), Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!s->answer);
        QCOMPARE(s->calls, 1);
    }

    // The second title, " A ", equals "A" once its spaces are trimmed. Both rows show the message,
    // but the count is 1 and only the first row is saved. The third row has a value without a
    // title and is left out of the answer as well.
    void duplicatesShownFirstKept()
    {
        auto s = open(QString());
        QTest::keyClicks(s->titles().at(0), QStringLiteral("A"));
        QTest::keyClicks(s->values().at(0), QStringLiteral("1"));
        s->tap("kvAdd");
        ScreenHost::settle();
        QCOMPARE(s->titles().size(), 2);
        QTest::keyClicks(s->titles().at(1), QStringLiteral(" A "));
        QTest::keyClicks(s->values().at(1), QStringLiteral("2"));
        const QString dup = QStringLiteral("این عنوان تکراری است و ذخیره نمی\u200cشود");
        QCOMPARE(s->messages(), (QStringList{dup, dup}));
        QCOMPARE(s->layer->findChild<QLabel *>(QStringLiteral("keyValueCount"))->text(), BEText::kvCount(1));
        s->tap("kvAdd");
        ScreenHost::settle();
        QTest::keyClicks(s->values().at(2), QStringLiteral("no title"));
        QCOMPARE(s->messages().at(2), QStringLiteral("عنوان نمی\u200cتواند خالی باشد"));
        // Enter in a field confirms.
        QTest::keyClick(s->values().at(2), Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(s->answer, std::optional<QString>(QStringLiteral("[{\"A\":\"1\"}]")));
        QCOMPARE(s->calls, 1);
    }

    void rowLimitAndRemove()
    {
        auto s = open(pairsText(100));
        QCOMPARE(s->titles().size(), 100);
        s->tap("kvAdd");
        QCOMPARE(s->note(), QStringLiteral("حداکثر 100 مشخصه می\u200cتوانی وارد کنی"));
        QCOMPARE(s->titles().size(), 100);
        s->tap("kvClear");
        ScreenHost::settle();
        QTest::keyClicks(s->titles().at(0), QStringLiteral("X"));
        s->layer->findChild<QToolButton *>(QStringLiteral("kvRemove"))->click();
        ScreenHost::settle();
        QCOMPARE(s->titles().size(), 1); // the last row removed leaves an empty one
        QVERIFY(s->titles().at(0)->text().isEmpty());
        s->tap("kvConfirm");
        ScreenHost::settle();
        // Confirming a sheet with only an empty row answers an empty string, not the missing value
        // of a cancel.
        QCOMPARE(s->answer, std::optional<QString>(QString()));
    }

    void tabRunsThroughTheRows()
    {
        auto s = open(QStringLiteral("[{\"A\":\"1\"},{\"B\":\"2\"}]"));
        QLineEdit *t0 = s->titles().at(0);
        t0->setFocus();
        QCOMPARE(QApplication::focusWidget(), t0);
        QTest::keyClick(t0, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s->values().at(0));
        // One Tab leads from a row's value to the next row's title, with no stop at a remove
        // button in between.
        QTest::keyClick(s->values().at(0), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s->titles().at(1));
        const QRect panel = s->layer->findChild<QWidget *>(QStringLiteral("keyValuePanel"))->geometry();
        QCOMPARE(panel.width(), 640); // a reading width in a 1280-px window, centred
        // QRect::center() rounds down: a panel from 320 to 959 has its centre at 639, one less
        // than 1280 / 2, hence the tolerance of 1.
        QVERIFY(qAbs(panel.center().x() - s->layer->width() / 2) <= 1);
        QVERIFY(panel.height() <= s->layer->height() * 0.9 + 1);
        s->tap("kvCancel");
        ScreenHost::settle();
    }
};

// Creates the QApplication and runs the private slots as tests, except init(), cleanup() and the
// _data functions, which serve the others. The include of the .moc file is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_BulkEditPickerScreens)
#include "tst_bulk_edit_picker_screens.moc"
