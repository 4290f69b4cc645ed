/*
 * Drives the label designer screen end to end in a real window: opens it on a settings row or on
 * id 0, types, clicks and drags as a user would, then checks the screen's state, the dialogs and
 * the stored row. The helpers at the top write and read rows directly, so a test can set up a row
 * before the screen sees it and compare the stored text afterwards. The window host is shared by
 * the whole run, while the account and the clipboard are renewed before each test function and
 * data row, so no case depends on rows left by another. Many checks read the screen's own layout,
 * selection and undo stack, which ties them to its element order: index 3 is the barcode and index
 * 2 the price.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "labels/PaperPresets.h"
#include "labels/screens/ActivityLabelDesigner.h"
#include "labels/screens/LabelCanvas.h"
#include "lists/screens/ActivitySelect.h"
#include "lists/screens/ListsScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QUndoStack>
#include <QtTest>

using namespace testdb;

namespace {

// Looks the row up by id alone, with no condition on its removed mark; saving() relies on that to
// read a soft-deleted row.
QString rowValue(qint64 id)
{
    return row(Settings::TABLE, QStringLiteral("setting_id = %1").arg(id)).value("setting_value").toString();
}

// Stores the value under a fresh key and finds the row's id through that key, since the screen is
// opened by id. first() needs the row to exist, so the write must have succeeded.
qint64 storedRow(const QString &value)
{
    const QString key = PaperPresets::newKey();
    Settings::setString(key, value);
    return column(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = '%1'").arg(key))
        .first()
        .toLongLong();
}

// A row holding a list of one profile with the initial layout, the form in which the designer
// itself saves.
qint64 storedTemplate(const QString &name)
{
    MyPaper p;
    p.name = name;
    p.customLayout = LabelTemplateLayout::initial();
    return storedRow(MyPaper::encode({p}));
}

// instr matches the underscores literally; in LIKE each would stand for any character.
qint64 presetRows() { return count(Settings::TABLE, QStringLiteral("instr(setting_key, 'paper_preset_') > 0")); }

// Replaces a field's text through key events, so the screen reacts as it does to real typing; an
// empty text leaves the field cleared. A failed QVERIFY in here returns from this helper alone,
// and the calling test goes on.
void type(MyEditText *field, const QString &text, bool enter = false)
{
    QVERIFY(field);
    auto *line = qobject_cast<QLineEdit *>(field->editor());
    QVERIFY(line);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    for (const QChar ch : text) {
        // keyClicks derives a key from a Latin-1 character, which Persian letters and digits do
        // not have. Those go as a key event with an unknown key that carries the character as its
        // text.
        if (ch.unicode() < 128)
            QTest::keyClicks(line, QString(ch));
        else
            QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    if (enter)
        QTest::keyClick(line, Qt::Key_Return);
}

// Sends a mouse event straight to the viewport with its button state spelled out. b is the button
// that caused the event, so NoButton for a move; bs is what is held afterwards, so NoButton for a
// release.
void send(QWidget *viewport, QEvent::Type t, QPoint at, Qt::MouseButton b, Qt::MouseButtons bs)
{
    QMouseEvent e(t, QPointF(at), QPointF(viewport->mapToGlobal(at)), b, bs, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

} // namespace

// Qt Test calls initTestCase and cleanupTestCase once, init and cleanup around each test function
// and data row, and feeds a test from the slot of the same name ending in _data.
class tst_LabelDesigner : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Members are destroyed in reverse order, so the host goes before the account, as in
    // cleanupTestCase().
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;

    // Opens the designer by screen name, as the app does, and lets the page settle. Id 0 asks for
    // a new template. The result is null if the designer did not end up on top, so callers check
    // it before use.
    ActivityLabelDesigner *open(qint64 settingId)
    {
        ScreenHooks::open(QStringLiteral("ActivityLabelDesigner"), {{QStringLiteral("setting_id"), settingId}});
        ScreenHost::settle();
        return host->top<ActivityLabelDesigner>();
    }

private slots:
    void initTestCase() { host = std::make_unique<ScreenHost>(QSize(1100, 760)); }
    void cleanupTestCase()
    {
        // Pages go before the account whose data they show.
        host.reset();
        acc.reset();
    }
    void init()
    {
        // Released first on purpose: make_unique alone would build the new account while the old
        // one still existed, because the assignment destroys the old one last.
        acc.reset();
        acc = std::make_unique<TestAccount>(ScreenHost::freshUser("label_designer"));
        ActivityLabelDesigner::install();
        host->open(1100, 760);
        // The clipboard belongs to the whole application, so text copied in an earlier case would
        // otherwise still be there to paste.
        QGuiApplication::clipboard()->clear();
    }
    // Runs after a failed test too, so a check that returned early does not leave its page or
    // dialog to the next case. Dialogs are closed first, then designers for as long as one is on
    // top; a test that opens another kind of page has to close it itself.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        while (host->top<ActivityLabelDesigner>()) {
            Common::closePage(host->top());
            ScreenHost::settle();
        }
    }

    // A new template, and a row whose value is no profile list, open on the default profile;
    // saving the latter overwrites that row under its key.
    void opening()
    {
        // Id 0 has no row behind it, so these values are the defaults: a 100 × 60 mm label on A4
        // with a border and five visible elements.
        ActivityLabelDesigner *s = open(0);
        QVERIFY(s);
        const MyPaper p = s->_paper();
        QCOMPARE(s->_layout, LabelTemplateLayout::initial());
        QCOMPARE(s->_layout.elements.size(), 5);
        QCOMPARE(p.lableWidth, 100.0);
        QCOMPARE(p.lableHeight, 60.0);
        QCOMPARE(p.lableLeft, 1.0);
        QCOMPARE(p.paperType, QStringLiteral("A4"));
        QVERIFY(p.border);
        QCOMPARE(s->paperList()->currentData().toString(), QStringLiteral("A4"));
        QCOMPARE(s->canvas()->visibleCount(), 5);
        // With nothing selected, the panel shows a hint instead of an element's fields.
        QVERIFY(!s->_selectedIndex);
        QVERIFY(s->findChild<QWidget *>(QStringLiteral("inspectorHint")));
        Common::closePage(s);
        ScreenHost::settle();

        // A paper type of none of the six entries shows as one of its own and is kept.
        MyPaper custom;
        custom.name = QStringLiteral("roll");
        custom.paperType = QStringLiteral("-1");
        custom.customLayout = LabelTemplateLayout::initial();
        const qint64 customId = storedRow(MyPaper::encode({custom}));
        s = open(customId);
        // The six standard entries plus the one added for "-1".
        QCOMPARE(s->paperList()->count(), 7);
        QCOMPARE(s->paperList()->currentData().toString(), QStringLiteral("-1"));
        s->_save();
        ScreenHost::settle();
        // A successful save closes the page, so a designer still on top means the save was
        // refused.
        QVERIFY(!host->top<ActivityLabelDesigner>());
        QCOMPARE(MyPaper::decodeFirst(rowValue(customId))->paperType, QStringLiteral("-1"));

        // Valid JSON, but an object that is not a profile, so parsing succeeds and decoding has
        // nothing to use.
        const qint64 id = storedRow(QStringLiteral("{\"not\":\"a list\"}"));
        const QString key =
            row(Settings::TABLE, QStringLiteral("setting_id = %1").arg(id)).value("setting_key").toString();
        s = open(id);
        QCOMPARE(s->_layout, LabelTemplateLayout::initial());
        QCOMPARE(s->_nameController->text(), QString());
        // templateField goes by position: 0 is the name, 1 the width and 3 the margin. The name
        // has to be typed here because saving without one is refused.
        type(s->templateField(0), QStringLiteral("Shelf"));
        s->_save();
        ScreenHost::settle();
        // On failure the message shows the text of the dialog that stopped the save.
        QVERIFY2(!host->top<ActivityLabelDesigner>(), qPrintable(drive::dialogText()));
        const std::optional<MyPaper> saved = MyPaper::decodeFirst(rowValue(id));
        QVERIFY(saved);
        QCOMPARE(saved->name, QStringLiteral("Shelf"));
        QVERIFY(saved->hasCustomLayout());
        // The same id under the same key shows that the row was overwritten and not replaced by a
        // new one.
        QCOMPARE(row(Settings::TABLE, QStringLiteral("setting_id = %1").arg(id)).value("setting_key").toString(), key);
    }

    // A comma counts as the decimal point ("12,5" gives 12.5) and Persian digits are read as
    // numbers. Text that is no number falls back to the opened row's value, 70 for the width and 3
    // for the margin, while a negative margin becomes 0.
    void workingProfile_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<double>("lableWidth");
        QTest::addColumn<double>("lableMargin");
        QTest::newRow("comma") << "12,5"
                               << "2" << 12.5 << 2.0;
        QTest::newRow("empty") << ""
                               << "1" << 70.0 << 1.0;
        QTest::newRow("letters") << "abc"
                                 << "1" << 70.0 << 1.0;
        QTest::newRow("persian digits") << "۵۰"
                                        << "۲" << 50.0 << 2.0;
        QTest::newRow("negative margin") << "80"
                                         << "-3" << 80.0 << 0.0;
        QTest::newRow("margin no number") << "80"
                                          << "x" << 80.0 << 3.0;
    }
    // The base width is that of the row opened, and of the template last pasted.
    void workingProfile()
    {
        QFETCH(QString, width);
        QFETCH(QString, margin);
        QFETCH(double, lableWidth);
        QFETCH(double, lableMargin);
        MyPaper base;
        base.name = QStringLiteral("base");
        // These differ from the defaults (width 100, left margin 1), so a fallback to the defaults
        // cannot pass for a fallback to the opened row.
        base.lableWidth = 70;
        base.lableTop = base.lableRight = base.lableBottom = base.lableLeft = 3;
        // No field in this test edits repeat, so finding 7 later shows that values not typed are
        // carried over from the row.
        base.repeat = 7;
        base.customLayout = LabelTemplateLayout::initial();
        ActivityLabelDesigner *s = open(storedRow(MyPaper::encode({base})));
        QVERIFY(s);
        type(s->templateField(1), width);
        type(s->templateField(3), margin);
        MyPaper p = s->_paper();
        const double expectedMargin = QString(QTest::currentDataTag()) == u"margin no number" ? 3.0 : lableMargin;
        QCOMPARE(p.lableWidth, lableWidth);
        // The single margin field sets all four sides.
        QCOMPARE(p.lableTop, expectedMargin);
        QCOMPARE(p.lableLeft, expectedMargin);
        QCOMPARE(p.lableBottom, expectedMargin);
        QCOMPARE(p.lableRight, expectedMargin);
        QCOMPARE(p.repeat, 7);
        // The canvas takes the new width while typing, without Enter or a save.
        QCOMPARE(s->canvas()->paper().lableWidth, lableWidth);
        // After a paste, the pasted profile's width stands in.
        MyPaper other = base;
        other.lableWidth = 44;
        QGuiApplication::clipboard()->setText(MyPaper::encode({other}));
        s->_pasteTemplate();
        // The paste answers with a dialog, which must go before typing continues.
        ScreenHost::closeDialogs();
        // The same unreadable width as in the "letters" row now gives 44 instead of 70.
        type(s->templateField(1), QStringLiteral("abc"));
        QCOMPARE(s->_paper().lableWidth, 44.0);
    }

    // An empty title means the save is expected to succeed. Otherwise it is the title of the
    // dialog that refuses it.
    void saving_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("width");
        QTest::addColumn<bool>("allHidden");
        QTest::addColumn<int>("row"); // 0 new, 1 live row, 2 no such row, 3 removed row
        QTest::addColumn<QString>("title");
        // The first three rows also fix the order of the checks. This one has a blank name, width
        // 0 and everything hidden, yet the name is what gets reported; the next reports the size
        // although everything is hidden as well.
        QTest::newRow("name of spaces") << "   "
                                        << "0" << true << 1 << "نام قالب لازم است";
        QTest::newRow("width 0") << "A"
                                 << "0" << true << 1 << "اندازه نامعتبر است";
        QTest::newRow("all hidden") << "A"
                                    << "50" << true << 1 << "لیبل خالی است";
        QTest::newRow("no row") << "A"
                                << "50" << false << 2 << "خطا";
        // Succeeds although its row is gone, unlike an id that was never there: the template is
        // stored as a new row.
        QTest::newRow("removed row") << "A"
                                     << "50" << false << 3 << "";
        QTest::newRow("sound, live row") << "A"
                                         << "50" << false << 1 << "";
        QTest::newRow("sound, new") << "A"
                                    << "50" << false << 0 << "";
    }
    void saving()
    {
        QFETCH(QString, name);
        QFETCH(QString, width);
        QFETCH(bool, allHidden);
        // This local hides the testdb::row() function for the rest of the test, hence the
        // qualified call further down.
        QFETCH(int, row);
        QFETCH(QString, title);
        qint64 id = 0;
        if (row == 1 || row == 3)
            id = storedTemplate(QStringLiteral("old"));
        // No such row exists in the fresh account.
        if (row == 2)
            id = 999999;
        const QString oldValue = id ? rowValue(id) : QString();
        const qint64 before = presetRows();
        ActivityLabelDesigner *s = open(id);
        QVERIFY(s);
        // Removed only after the screen has opened, so the designer still holds the id of a row
        // that was live when it was read.
        if (row == 3)
            DB::softDelete(Settings::TABLE, {{Settings::ID, id}}, true);
        type(s->templateField(0), name);
        type(s->templateField(1), width);
        // Switches off each field the designer knows, leaving a template with nothing to print.
        if (allHidden)
            for (LabelField f : LabelFieldInfo::values())
                s->_toggleField(f, false);
        s->_save();
        ScreenHost::settle();
        // A refused save keeps the same screen open, adds no row and leaves the stored text as it
        // was.
        if (!title.isEmpty()) {
            QCOMPARE(drive::dialogTitle(), title);
            QCOMPARE(host->top<ActivityLabelDesigner>(), s);
            QCOMPARE(presetRows(), before);
            // For row 2 there is no stored row to compare.
            if (id && row != 2)
                QCOMPARE(rowValue(id), oldValue);
            return;
        }
        QVERIFY2(!host->top<ActivityLabelDesigner>(), qPrintable(drive::dialogText()));
        const QList<PaperPresets::Row> live = PaperPresets::liveRows();
        // The account started without templates, so exactly one live row means an update for case
        // 1 and a single insert for cases 0 and 3.
        QCOMPARE(live.size(), 1);
        if (row == 1)
            QCOMPARE(live.first().settingId, id);
        if (row == 3) {
            // The removed row stays removed and unchanged; the template is a new one.
            QVERIFY(live.first().settingId != id);
            QCOMPARE(rowValue(id), oldValue);
            QCOMPARE(testdb::row(Settings::TABLE, QStringLiteral("setting_id = %1").arg(id)).value("remove").toInt(),
                     1);
        }
        JsonValue json;
        // Checks the stored text itself and not just its decoded form: a JSON array whose profile
        // carries the layout.
        QVERIFY(parseJson(live.first().value, json));
        QCOMPARE(json.kind(), JsonValue::Array);
        QVERIFY(live.first().value.contains(QStringLiteral("\"custom_layout\"")));
        const std::optional<QList<MyPaper>> list = MyPaper::decode(live.first().value);
        QCOMPARE(list->size(), 1);
        QCOMPARE(list->first().lableWidth, 50.0);
        QCOMPARE(list->first().customLayout->elements.size(), 5);
    }

    // The gestures' limits, in the content area of the last redraw (98 × 58 mm).
    void gestures()
    {
        // The default label of 100 × 60 mm less the 1 mm margin on each side gives the 98 × 58 mm
        // area.
        ActivityLabelDesigner *s = open(0);
        QVERIFY(s);
        _LabelCanvas *c = s->canvas();
        c->onSelect(3); // the barcode, 84 mm wide at x 8
        // 8 + 500 would leave the label; the move stops where the right edges meet, at 98 − 84 =
        // 14.
        c->onMove(3, 500, 0);
        QCOMPARE(s->_layout.elements[3].x, 98.0 - 84.0);
        // Dragging the handle far inwards stops at the smallest size, 4 × 3 mm.
        c->onResize(3, -500, -500);
        QCOMPARE(s->_layout.elements[3].width, 4.0);
        QCOMPARE(s->_layout.elements[3].height, 3.0);
        // The upper limit depends on the position: with x at 14 the width can grow to 98 − 14 =
        // 84.
        c->onResize(3, 500, 500);
        QCOMPARE(s->_layout.elements[3].width, 98.0 - s->_layout.elements[3].x);
        QCOMPARE(s->_layout.elements[3].height, 58.0 - s->_layout.elements[3].y);
        c->onRotate(3, 170);
        // 170 + 30 = 200 is held at 180 and does not wrap round to −160.
        c->onRotate(3, 30);
        QCOMPARE(s->_layout.elements[3].rotation, 180.0);
        // 180 − 400 = −220 is held at −180.
        c->onRotate(3, -400);
        QCOMPARE(s->_layout.elements[3].rotation, -180.0);
        // An element wider than the content stays at x 0.
        type(s->templateField(1), QStringLiteral("50"));
        s->_selectedIndex = 0;
        // The content is now 50 − 2 = 48 mm wide, so the furthest x for a wider element would be
        // negative; the lower bound of 0 wins.
        c->onMove(0, 10, 0);
        QCOMPARE(s->_layout.elements[0].x, 0.0);
        // A typed width goes down to 1 mm; X then Y without Enter keeps both.
        c->onSelect(1);
        // The panel allows less than the canvas handle, which stops at 4 mm.
        type(s->inspectorField(QStringLiteral("width")), QStringLiteral("0.2"));
        QCOMPARE(s->_layout.elements[1].width, 1.0);
        type(s->inspectorField(QStringLiteral("x")), QStringLiteral("7"));
        // Moving on to this field takes the focus from X, whose value must already have reached
        // the layout. The Persian nine is read as 9.
        type(s->inspectorField(QStringLiteral("y")), QStringLiteral("۹"));
        QCOMPARE(s->_layout.elements[1].x, 7.0);
        QCOMPARE(s->_layout.elements[1].y, 9.0);
        // Unreadable text leaves the last good value in the layout.
        type(s->inspectorField(QStringLiteral("y")), QStringLiteral("abc"));
        QCOMPARE(s->_layout.elements[1].y, 9.0);
        // The panel's fields follow the canvas while they are not being typed in.
        s->setFocus();
        // Moves x from 7 to 9 and y from 9 to 12; the focus was taken off the fields first because
        // a field being typed in is not rewritten.
        c->onMove(1, 2, 3);
        QCOMPARE(s->inspectorField(QStringLiteral("x"))->text(),
                 ActivityLabelDesigner::_number(s->_layout.elements[1].x));
        QCOMPARE(s->inspectorField(QStringLiteral("y"))->text(), QStringLiteral("12"));
        // Hiding the selected element clears the selection.
        c->onHide(1);
        QVERIFY(!s->_selectedIndex);
        QVERIFY(!s->_layout.elements[1].visible);
    }

    // The chips: off and on again brings the same barcode back; a field without an element
    // gets one of its defaults, appended and selected.
    void chips()
    {
        ActivityLabelDesigner *s = open(0);
        QVERIFY(s);
        s->canvas()->onSelect(3);
        // Moves the barcode off its default place, so finding an equal element later proves that
        // hiding kept it and did not rebuild it from the defaults.
        s->canvas()->onMove(3, -3, 2);
        const LabelTemplateElement barcode = s->_layout.elements[3];
        QTest::mouseClick(s->chip(LabelField::barcode), Qt::LeftButton);
        QVERIFY(!s->chip(LabelField::barcode)->isChecked());
        QVERIFY(!s->_selectedIndex);
        // A hidden element stays in the layout but has no view on the canvas.
        QVERIFY(!s->canvas()->elementView(3));
        QTest::mouseClick(s->chip(LabelField::barcode), Qt::LeftButton);
        QCOMPARE(s->_layout.elements[3], barcode);
        QCOMPARE(s->_selectedIndex, std::optional<int>(3));
        // The initial layout has no QR element, so its chip starts unchecked and the click has to
        // add a sixth element at index 5.
        QVERIFY(!s->chip(LabelField::qr)->isChecked());
        QTest::mouseClick(s->chip(LabelField::qr), Qt::LeftButton);
        QCOMPARE(s->_layout.elements.size(), 6);
        QCOMPARE(s->_layout.elements[5], ActivityLabelDesigner::fieldDefaults(LabelField::qr));
        QCOMPARE(s->_selectedIndex, std::optional<int>(5));
        // The QR code's panel has no text size; the price's has its caption field.
        QVERIFY(!s->inspectorSlider(QStringLiteral("fontSize")));
        s->canvas()->onSelect(2);
        QVERIFY(s->inspectorField(QStringLiteral("text")));
        QCOMPARE(s->inspectorField(QStringLiteral("text"))->labelText(), QStringLiteral("متن قبل از قیمت"));
        // One slider step is 10 degrees, so −9 gives −90.
        s->inspectorSlider(QStringLiteral("rotation"))->setValue(-9);
        QCOMPARE(s->_layout.elements[2].rotation, -90.0);
    }

    void clipboard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        MyPaper empty;
        // copyWith with an empty list gives a layout without elements. Encoding drops such a
        // layout altogether, which clipboard() checks on the text.
        empty.customLayout = LabelTemplateLayout::initial().copyWith({});
        MyPaper sound;
        sound.name = QStringLiteral("pasted");
        sound.lableWidth = 40;
        sound.customLayout = LabelTemplateLayout::initial();
        MyPaper plain;
        QString object = MyPaper::encode({sound}).trimmed();
        // Cuts the outer brackets, turning [{…}] into {…}. Trimming first makes sure they are the
        // first and last characters.
        object = object.mid(1, object.size() - 2);
        QTest::newRow("no elements") << MyPaper::encode({empty}) << "کد نامعتبر است";
        QTest::newRow("one object") << object << "انجام شد";
        QTest::newRow("list") << MyPaper::encode({sound}) << "انجام شد";
        QTest::newRow("empty list") << "[]"
                                    << "کد نامعتبر است";
        QTest::newRow("not json") << "paper_preset {"
                                  << "کد نامعتبر است";
        QTest::newRow("no layout") << MyPaper::encode({plain}) << "کد نامعتبر است";
        // Blank text gets its own message, that no code was found, instead of the one for an
        // invalid code.
        QTest::newRow("nothing") << "   "
                                 << "کد قالب پیدا نشد";
    }
    // Pasting, then saving: stored under the row opened.
    void clipboard()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        const qint64 id = storedTemplate(QStringLiteral("opened"));
        ActivityLabelDesigner *s = open(id);
        QVERIFY(s);
        const ActivityLabelDesigner::Snapshot before = s->snapshot();
        QGuiApplication::clipboard()->setText(text);
        s->_pasteTemplate();
        QCOMPARE(drive::dialogTitle(), title);
        // Read before the dialogs are closed, since the text goes with them.
        const QString said = drive::dialogText();
        ScreenHost::closeDialogs();
        // A refused paste changes nothing, and it leaves no undo step that would do nothing when
        // undone.
        if (title != u"انجام شد") {
            QCOMPARE(s->snapshot(), before);
            QCOMPARE(s->undoStack()->count(), 0);
            if (QString(QTest::currentDataTag()) == u"no elements")
                QVERIFY(!text.contains(QStringLiteral("custom_layout")));
            QCOMPARE(said, title == u"کد نامعتبر است" ? QStringLiteral("کد قالب کامل و معتبر نیست.")
                                                      : QStringLiteral("ابتدا کد قالب را کپی کنید."));
            return;
        }
        QCOMPARE(said, QStringLiteral("قالب از کد وارد شد. برای ثبت نهایی، ذخیره را بزنید."));
        QCOMPARE(s->_nameController->text(), QStringLiteral("pasted"));
        QCOMPARE(s->_paper().lableWidth, 40.0);
        // Pasting changes just the screen; the opened row takes the pasted template at this point,
        // and no second row appears.
        s->_save();
        ScreenHost::settle();
        QVERIFY(!host->top<ActivityLabelDesigner>());
        QCOMPARE(MyPaper::decodeFirst(rowValue(id))->name, QStringLiteral("pasted"));
        QCOMPARE(PaperPresets::liveRows().size(), 1);
    }

    // Copying puts the saved text on the clipboard.
    void copying()
    {
        ActivityLabelDesigner *s = open(0);
        type(s->templateField(0), QStringLiteral("copied"));
        s->_copyTemplate();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("انجام شد"));
        ScreenHost::closeDialogs();
        const QString text = QGuiApplication::clipboard()->text();
        // The name was typed but not saved, so the copy comes from the working profile and not
        // from a stored row.
        QCOMPARE(text, MyPaper::encode({s->_paper()}));
        QCOMPARE(MyPaper::decodeFirst(text)->name, QStringLiteral("copied"));
    }

    // A drag of many moves is one step; a chip, a deletion and a paste each undo and redo
    // exactly; the keys reach the history.
    void undo()
    {
        ActivityLabelDesigner *s = open(0);
        QVERIFY(s);
        s->activateWindow();
        const ActivityLabelDesigner::Snapshot start = s->snapshot();
        _LabelCanvas *c = s->canvas();
        _CanvasElement *v = c->elementView(3);
        QVERIFY(v);
        QWidget *vp = c->viewport();
        // The middle of the barcode's body, mapped from the item to the scene and from there to
        // the viewport, where mouse events are expected.
        const QPoint from = c->viewPointOf(v->_bodyKey->mapToScene(QPointF(v->w() / 2, v->h() / 2)));
        // A move with no button held comes first, as when a real pointer arrives over the element.
        send(vp, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // Forty small moves with the button held. Integer division ends the last one at (−40,
        // −20), the same point as the release.
        for (int i = 1; i <= 40; ++i)
            send(vp, QEvent::MouseMove, from + QPoint(-i, -i / 2), Qt::NoButton, Qt::LeftButton);
        send(vp, QEvent::MouseButtonRelease, from + QPoint(-40, -20), Qt::LeftButton, Qt::NoButton);
        QVERIFY(s->_layout.elements[3].x != start.layout.elements[3].x);
        // The whole drag is merged into one step, so a single Ctrl+Z brings back the starting
        // layout.
        QCOMPARE(s->undoStack()->count(), 1);
        const LabelTemplateLayout dragged = s->_layout;
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(s->_layout, start.layout);
        QTest::keyClick(c, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(s->_layout, dragged);

        // Expects the change to add exactly one step, then compares full snapshots after undo and
        // redo. The selected index is copied over before comparing, because the history is not
        // required to restore the selection. A failed check in here returns from the lambda only.
        const auto undoRedo = [s](const std::function<void()> &change) {
            const ActivityLabelDesigner::Snapshot a = s->snapshot();
            const int steps = s->undoStack()->count();
            change();
            QCOMPARE(s->undoStack()->count(), steps + 1);
            ActivityLabelDesigner::Snapshot b = s->snapshot();
            s->undoStack()->undo();
            ActivityLabelDesigner::Snapshot back = s->snapshot();
            back.selectedIndex = a.selectedIndex;
            QCOMPARE(back, a);
            s->undoStack()->redo();
            ActivityLabelDesigner::Snapshot again = s->snapshot();
            again.selectedIndex = b.selectedIndex;
            QCOMPARE(again, b);
        };
        undoRedo([s] { QTest::mouseClick(s->chip(LabelField::date), Qt::LeftButton); });
        // Selecting must not count as a step of its own, or the deletion would add two.
        undoRedo([s] {
            s->canvas()->onSelect(0);
            QTest::mouseClick(s->findChild<QWidget *>(QStringLiteral("removeElement")), Qt::LeftButton);
        });
        // Replaces name, height and layout together, all of which have to come back in one undo.
        undoRedo([s] {
            MyPaper p;
            p.name = QStringLiteral("other");
            p.lableHeight = 30;
            p.customLayout =
                LabelTemplateLayout::initial().copyWith({ActivityLabelDesigner::fieldDefaults(LabelField::qr)});
            QGuiApplication::clipboard()->setText(MyPaper::encode({p}));
            s->_pasteTemplate();
            ScreenHost::closeDialogs();
        });
        QCOMPARE(s->_nameController->text(), QStringLiteral("other"));
        QTest::keyClick(c, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        // The paste is the newest step, so undoing it empties the name and takes the height from
        // 30 back to 60.
        s->undoStack()->undo();
        QCOMPARE(s->_nameController->text(), QString());
        QCOMPARE(s->_paper().lableHeight, 60.0);
        // Esc clears the selection first and stays.
        s->canvas()->onSelect(1);
        // Sent to a text field on purpose: while an element is selected, Esc clears the selection
        // even from there.
        QTest::keyClick(s->templateField(0)->editor(), Qt::Key_Escape);
        QVERIFY(!s->_selectedIndex);
        QCOMPARE(host->top<ActivityLabelDesigner>(), s);
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
        // Nothing selected, in a text field: the field keeps the key, nothing is asked.
        s->templateField(0)->editor()->setFocus();
        // Focus may arrive only after events are processed, so this waits for it; the next key
        // depends on it.
        QTRY_VERIFY(s->templateField(0)->editor()->hasFocus());
        QTest::keyClick(s->templateField(0)->editor(), Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
        // Outside a field: the page's leave question; "لغو" stays, "بله" leaves.
        s->canvas()->setFocus();
        QTest::keyClick(s->canvas(), Qt::Key_Escape);
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خروج"));
        QCOMPARE(drive::dialogText(), QStringLiteral("آیا برای خروج مطمئن هستید؟"));
        // Refusing keeps the same page open, and a second Esc asks again.
        QVERIFY(drive::answer(QStringLiteral("لغو")));
        QCOMPARE(host->top<ActivityLabelDesigner>(), s);
        QTest::keyClick(s->canvas(), Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(drive::answer(QStringLiteral("بله")));
        ScreenHost::settle();
        QVERIFY(!host->top<ActivityLabelDesigner>());
    }

    // A failing write: the screen stays open and the row keeps its value whole.
    void failingWrite()
    {
        const qint64 id = storedTemplate(QStringLiteral("kept"));
        const QString before = rowValue(id);
        ActivityLabelDesigner *s = open(id);
        // Makes SQLite abort each update of the setting table. It is created after the screen has
        // opened, so that loading is unaffected and just the save fails.
        DB::db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON setting BEGIN SELECT RAISE(ABORT, 'refused'); END");
        type(s->templateField(0), QStringLiteral("changed"));
        s->_save();
        ScreenHost::settle();
        // Dropped before the checks, because a failed check leaves the function at once and would
        // leave the trigger in place.
        DB::db().exec("DROP TRIGGER refuse");
        QCOMPARE(host->top<ActivityLabelDesigner>(), s);
        // The user has to be told that the save failed.
        QVERIFY(!drive::dialogTitle().isEmpty());
        QCOMPARE(rowValue(id), before);
    }

    // From the list of label templates: "طراحی آزاد لیبل" opens the designer, Ctrl+S saves,
    // and the row opens in the designer again.
    void fromTheTemplateList()
    {
        ListsScreens::install();
        ActivitySelect::Options o;
        o.kind = QStringLiteral("lable_settings");
        ActivitySelect *list = ActivitySelect::select(o);
        ScreenHost::settle();
        QVERIFY(list);
        list->addNew();
        ScreenHost::settle();
        QWidget *sheet = MyBottomSheet::shown();
        QVERIFY(sheet);
        const auto rows = sheet->findChildren<QWidget *>(QStringLiteral("sheetRow"));
        // The sheet offers two ways to add a template; the second one leads to the designer.
        QCOMPARE(rows.size(), 2);
        QTest::mouseClick(rows.at(1), Qt::LeftButton);
        ScreenHost::settle();
        ActivityLabelDesigner *s = host->top<ActivityLabelDesigner>();
        QVERIFY(s);
        QCOMPARE(s->settingId(), qint64(0));
        type(s->templateField(0), QStringLiteral("Designed"));
        host->window()->activateWindow();
        // Qt shortcuts need their window to be active, so Ctrl+S would be lost without this wait.
        QVERIFY(QTest::qWaitForWindowActive(host->window()));
        QTest::keyClick(s->templateField(0)->editor(), Qt::Key_S, Qt::ControlModifier);
        ScreenHost::settle();
        QVERIFY2(!host->top<ActivityLabelDesigner>(), qPrintable(drive::dialogText()));
        // The save returns to the same list page, which already shows the new row.
        QCOMPARE(host->top<ActivitySelect>(), list);
        QCOMPARE(int(list->shownRows().size()), 1);
        const qint64 id = PaperPresets::liveRows().first().settingId;
        // The row itself names the screen that edits it; this must be the designer for a template
        // made there.
        ScreenHooks::open(list->shownRows().first().editScreen, {{QStringLiteral("setting_id"), id}});
        ScreenHost::settle();
        s = host->top<ActivityLabelDesigner>();
        QVERIFY(s);
        QCOMPARE(s->_nameController->text(), QStringLiteral("Designed"));
        Common::closePage(s);
        ScreenHost::settle();
        // cleanup() closes pages only while a designer is on top, so the list has to be closed
        // here, after the designer above it.
        Common::closePage(list);
        ScreenHost::settle();
    }
};

// Supplies main() with a QApplication and runs the test slots. The .moc include after it is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_LabelDesigner)
#include "tst_label_designer.moc"
