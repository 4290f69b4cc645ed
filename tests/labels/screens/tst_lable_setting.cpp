/*
 * Checks a label print profile editor and its preview from the outside: key presses and clicks go
 * in, and drawn pixels, computed figures and database rows are compared with expected values. The
 * preview tests need no screen; they build a small paper profile, show a preview of it in a window
 * of its own and measure the result in millimetres times the scale. The editor tests open the
 * screen through the hook registry on a host window shared by the whole run, type into it, save,
 * and read the settings table back. Each test gets a new account beforehand and has its dialogs
 * and open editors closed afterwards, so no test may count on rows or screens left by another.
 * Painting and page changes finish in the event loop, which is why a settle call stands between an
 * action and the check of its effect.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/JsonText.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "labels/PaperPresets.h"
#include "labels/screens/ActivityLableSetting.h"
#include "labels/screens/LablePreview.h"
#include "lists/screens/ActivitySelect.h"
#include "lists/screens/ListsScreens.h"
#include "ui/MyBottomSheet.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyNumberPicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

using namespace testdb;

// Makes the profile type known to Qt's meta type system so that it can be a column of test data.
// It has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(MyPaper)

namespace {

// Gives an A4 profile with one margin on all four sides of the paper, 1 mm margins inside the
// label, and sizes in millimetres. Fields not set here keep the defaults of MyPaper, so a test
// that depends on a toggle or the repeat count sets it itself. An orientation of 2 is portrait:
// the landscape case below changes it to 1.
MyPaper sheet(double margin, double lw, double lh)
{
    MyPaper p;
    p.paperType = QStringLiteral("A4");
    p.paperOriation = 2;
    p.paperTop = p.paperRight = p.paperBottom = p.paperLeft = margin;
    p.lableWidth = lw;
    p.lableHeight = lh;
    p.lableTop = p.lableRight = p.lableBottom = p.lableLeft = 1;
    return p;
}

// Takes its argument by value, so the caller's profile stays as it was. The border is left alone
// on purpose of the callers: a frame does not count as content, and emptyLabels() turns it on and
// off over an otherwise empty label.
MyPaper nothingShown(MyPaper p)
{
    p.showName = p.barcode = p.barcodeString = p.price = p.date = p.qr = false;
    p.fixTitle.clear();
    return p;
}

// The preview as the editor makes it, laid out at a fixed size.
std::unique_ptr<LablePreview> previewOf(const MyPaper &p, QSize size = QSize(400, 520))
{
    // The sample name, code, date and price are the same for each preview, so two previews differ
    // only by profile and size. That is what lets redrawShowsTheChange() compare images pixel by
    // pixel.
    auto v = std::make_unique<LablePreview>(p, QStringLiteral("نام کالا"), QStringLiteral("1234567890123"),
                                            QStringLiteral("1404/04/26 - 12:30"), 125000);
    // The size is set before the preview is shown, and the events are then run until layout and
    // painting are done. Figures read earlier could belong to another size. The caller owns the
    // result and must keep it alive while holding a reference to its figures.
    v->resize(size);
    v->show();
    drive::settle();
    return v;
}

QImage paperImage(LablePreview &v)
{
    // grab() paints the view anew into a pixmap, so this shows what a paint produces, not what is
    // on the window now. One fixed pixel format makes images comparable with ==. Tests index the
    // image with the figures' coordinates, which fits as long as one logical pixel is one image
    // pixel.
    QImage img = v.paperView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return img;
}

// What the window shows of the paper view: the pixels its paints left there.
QImage shownPaper(LablePreview &v)
{
    // Reads pixels already on the window and asks for no paint, unlike paperImage(). A partial
    // update that left old pixels behind would therefore be seen here. The view can be clipped by
    // its surroundings, so only its visible part is read, with its corner mapped to the
    // coordinates of the top window.
    QWidget *view = v.paperView();
    QWidget *top = view->window();
    const QRect visible = view->visibleRegion().boundingRect();
    const QPoint at = view->mapTo(top, visible.topLeft());
    return top->windowHandle()
        ->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), visible.width(), visible.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A channel may be a little below 255 and still count as white: (251, 251, 251) passes, (250, 255,
// 255) does not.
bool isWhite(QRgb c) { return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250; }

// Pixels of the hatching's accent tint: clearly off white, more red than blue.
bool isAccentHatch(QRgb c) { return !isWhite(c) && qRed(c) > qBlue(c) + 20; }

// Counts the matching pixels of a rectangle after cutting it to the image, so pixel() is not asked
// for a place outside. A rectangle that is empty or wholly outside gives 0, so a test that expects
// 0 must also make sure its rectangle has a real size. The predicate is a plain function pointer,
// so a lambda passed here cannot capture anything.
int countIn(const QImage &img, const QRect &r, bool (*pred)(QRgb))
{
    int n = 0;
    const QRect box = r.intersected(img.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each test and each data row,
// and cleanupTestCase() at the end. A slot whose name ends in _data fills the table for the slot
// of the same name without it.
class tst_LableSetting : public QObject
{
    Q_OBJECT
    TempEnv env;
    // The account and the host are declared after the environment, so they are built after it and
    // destroyed before it.
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;

    // Opens the editor by its registered name, as other screens do, and returns the one on top of
    // the host. An id of 0 means a new profile. The registration is made in init(), so this works
    // only inside a test. The screen belongs to the host, and the pointer must not be used once
    // the page is closed.
    ActivityLableSetting *open(qint64 settingId)
    {
        ScreenHooks::open(QStringLiteral("ActivityLableSetting"), {{QStringLiteral("setting_id"), settingId}});
        ScreenHost::settle();
        return host->top<ActivityLableSetting>();
    }
    // Replaces the whole text of a field through key events, so that limits, number formatting and
    // change signals act as they do for a user. An empty text just clears the field. A failed
    // check leaves this helper only; the calling test goes on, though it is marked as failed.
    static void type(ActivityLableSetting *s, int field, const QString &text)
    {
        QWidget *editor = s->field(field)->editor();
        QVERIFY(editor);
        editor->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
            plain->selectAll();
        // With everything selected, one Backspace empties the field, so its length limit applies
        // to the new text alone.
        QTest::keyClick(editor, Qt::Key_Backspace);
        // keyClicks() turns characters into key codes and suits ASCII only. Persian letters have
        // no such code, so they are sent as an unknown key that carries the character as its text.
        for (const QChar ch : text) {
            if (ch.unicode() < 128)
                QTest::keyClicks(editor, QString(ch));
            else
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        // Only emptiness is compared, since the field may rewrite what is typed: "9999" becomes
        // "9,999", and "1000" in a three-digit field is not taken whole. Tests that care about the
        // exact text check it themselves.
        QCOMPARE(s->controller(field)->text().isEmpty(), text.isEmpty());
    }
    // Brings a toggle to the wanted state with a real click. A click flips the value, so it is
    // sent only when the state differs; otherwise asking for "on" twice would turn it off. The
    // point clicked is 6 pixels from the right edge at half height, and the final check tells
    // whether the click reached the box.
    static void tick(ActivityLableSetting *s, const char *name, bool on)
    {
        auto *box = s->findChild<MyCheckBox *>(QString::fromLatin1(name));
        QVERIFY2(box, name);
        if (box->value() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
        QCOMPARE(box->value(), on);
    }
    // Picks the paper by the data of the list item, such as "A4", "8cm" or "-1" for a custom size,
    // and not by its Persian label. The events are then run so that the parts depending on the
    // paper type are shown or hidden before the test looks.
    static void chooseType(ActivityLableSetting *s, const QString &type)
    {
        auto *list = s->findChild<QComboBox *>(QStringLiteral("paperSize"));
        QVERIFY(list);
        const int i = list->findData(type);
        QVERIFY(i >= 0);
        list->setCurrentIndex(i);
        ScreenHost::settle();
    }
    // Asks whether the widget is visible relative to the screen, so the state of the window itself
    // does not matter. A widget that does not exist also gives false, so a negated check passes
    // for a hidden part and for an absent one alike.
    static bool shows(ActivityLableSetting *s, const char *name)
    {
        QWidget *w = s->findChild<QWidget *>(QString::fromLatin1(name));
        return w && w->isVisibleTo(s);
    }
    // Uses instr() because the underscore is a wildcard in LIKE, while here the key must contain
    // the text literally. The condition does not look at the remove column; removedRowSavedAsNew()
    // goes through PaperPresets::liveRows() for that reason.
    static qint64 presetRows()
    {
        return count(Settings::TABLE, QStringLiteral("instr(setting_key, 'paper_preset_') > 0"));
    }

private slots:
    void initTestCase() { host = std::make_unique<ScreenHost>(QSize(1000, 760)); }
    void cleanupTestCase()
    {
        // The host goes first, so that no screen outlives the account it reads from.
        host.reset();
        acc.reset();
    }
    void init()
    {
        // The old account is released before the next one is built. Without this line the
        // assignment below would create the new one first, and two accounts would exist for a
        // moment.
        acc.reset();
        acc = std::make_unique<TestAccount>(ScreenHost::freshUser("lable_setting"));
        ActivityLableSetting::install();
        host->open(1000, 760);
    }
    void cleanup()
    {
        // Dialogs are closed first, then the editors one by one from the top. This also tidies up
        // after a test that stopped at a failed check. The loop ends at the first page that is not
        // an editor, so a test that opens another kind of page must close it itself.
        ScreenHost::closeDialogs();
        while (host->top<ActivityLableSetting>()) {
            Common::closePage(host->top());
            ScreenHost::settle();
        }
    }

    // --- The preview ---

    void capacityAndCaption_data()
    {
        // A capacity of -1 stands for a roll, which has none, and an empty caption means that the
        // caption is not compared. The last column is the number of labels drawn, which can be
        // lower than both the capacity and the requested count.
        QTest::addColumn<MyPaper>("paper");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("labels");
        MyPaper a4 = sheet(10, 50, 30);
        // Margins of 10 leave 190 × 277 mm. 190 / 50 gives 3 whole labels across and 277 / 30
        // gives 9 down, so 27 fit.
        QTest::newRow("A4 portrait, margins 10, 50 x 30")
            << a4 << 27 << QStringLiteral("کاغذ: 210 × 297 میلی‌متر  •  ظرفیت ≈ 27 لیبل")
            << 1;
        // A width of 0 must not end in a division by zero: the capacity is 0 and no label is
        // drawn.
        MyPaper noWidth = a4;
        noWidth.lableWidth = 0;
        QTest::newRow("label width 0") << noWidth << 0
                                       << QStringLiteral(
                                              "کاغذ: 210 × 297 میلی‌متر  •  ظرفیت ≈ 0 لیبل")
                                       << 0;
        MyPaper roll = a4;
        roll.paperType = QStringLiteral("8cm");
        QTest::newRow("8cm roll") << roll << -1
                                  << QStringLiteral("کاغذ: 72 میلی‌متر × رول (نامحدود)") << 1;
        // A custom paper with both sizes 0 counts as a roll 80 mm wide. With real sizes it is a
        // sheet, as the 57 × 12.5 paper in numbersAsWritten() shows.
        MyPaper custom = a4;
        custom.paperType = QStringLiteral("-1");
        custom.paperWidth = 0;
        custom.paperHeight = 0;
        QTest::newRow("custom of width 0")
            << custom << -1 << QStringLiteral("کاغذ: 80 میلی‌متر × رول (نامحدود)") << 1;
        // The number of drawn labels is capped: of 50 requested, a sheet shows 24, although 27
        // would fit, and a roll shows 8.
        MyPaper many = a4;
        many.repeat = 50;
        QTest::newRow("50 on a sheet") << many << 27 << QString() << 24;
        MyPaper manyRoll = roll;
        manyRoll.repeat = 50;
        QTest::newRow("50 on a roll") << manyRoll << -1 << QString() << 8;
        // A count of 0 still draws one label, so the preview is not left blank.
        MyPaper none = a4;
        none.repeat = 0;
        QTest::newRow("count 0") << none << 27 << QString() << 1;
        // Turned, the paper is 297 × 210 mm and 277 × 190 mm remain: 5 across times 6 down makes
        // 30, against 27 upright.
        MyPaper landscape = a4;
        landscape.paperOriation = 1;
        QTest::newRow("A4 landscape") << landscape << 30
                                      << QStringLiteral(
                                             "کاغذ: 297 × 210 میلی‌متر  •  ظرفیت ≈ 30 لیبل")
                                      << 1;
    }
    void capacityAndCaption()
    {
        QFETCH(MyPaper, paper);
        QFETCH(int, capacity);
        QFETCH(QString, caption);
        QFETCH(int, labels);
        auto v = previewOf(paper);
        const LablePreview::Figures &f = v->figures();
        if (capacity >= 0) {
            QVERIFY(!f.roll);
            // The capacity is worked out from the paper size the preview settled on, not from
            // fields of the profile, so the orientation is already applied.
            QCOMPARE(LablePreview::_capacity(paper, f.w, f.h), capacity);
        } else {
            QVERIFY(f.roll);
            QVERIFY(!v->captionText().contains(QStringLiteral("ظرفیت")));
        }
        if (!caption.isEmpty())
            QCOMPARE(v->captionText(), caption);
        QCOMPARE(f.labels, labels);
        QCOMPARE(f.labelRects.size(), labels);
    }

    void numbersAsWritten()
    {
        // Sizes drop a needless ".0" but keep a real fraction. Prices are cut to whole numbers,
        // not rounded, so 999.9 gives 999, and get a comma after each three digits from the right.
        QCOMPARE(LablePreview::_num(12.5), QStringLiteral("12.5"));
        QCOMPARE(LablePreview::_num(57.0), QStringLiteral("57"));
        QCOMPARE(LablePreview::_num(0), QStringLiteral("0"));
        QCOMPARE(LablePreview::_fmt(125000), QStringLiteral("125,000"));
        QCOMPARE(LablePreview::_fmt(999.9), QStringLiteral("999"));
        QCOMPARE(LablePreview::_fmt(1234567), QStringLiteral("1,234,567"));
        // With labels of 20 × 20, two fit across 57 mm but none in a height of 12.5 mm, so the
        // capacity is 2 × 0 = 0 and the paper still counts as a sheet.
        MyPaper custom = sheet(0, 20, 20);
        custom.paperType = QStringLiteral("-1");
        custom.paperWidth = 57;
        custom.paperHeight = 12.5;
        auto v = previewOf(custom);
        QCOMPARE(v->captionText(),
                 QStringLiteral("کاغذ: 57 × 12.5 میلی‌متر  •  ظرفیت ≈ 0 لیبل"));
    }

    // The scale: a sheet as large as fits both ways, a roll by its width.
    void scaleToTheView()
    {
        auto v = previewOf(sheet(10, 50, 30), QSize(400, 520));
        // 0.96 × 400 / 210 = 1.83 against 0.9 × 516 / 297 = 1.56.
        QVERIFY(qAbs(v->figures().c - 0.9 * 516 / 297) < 1e-9);
        // The scale c is in pixels per millimetre, so the drawn paper is exactly 210 × c wide. The
        // "5cm" roll is calculated with a width of 57 mm, and its length has no part in the scale.
        QVERIFY(qAbs(v->figures().paperRect.width() - 210 * v->figures().c) < 1e-6);
        MyPaper roll = sheet(0, 50, 30);
        roll.paperType = QStringLiteral("5cm");
        auto r = previewOf(roll, QSize(400, 520));
        QVERIFY(qAbs(r->figures().c - 0.94 * 400 / 57) < 1e-9);
    }

    // Hatching marks the paper margins only; the printable area is white where no label is.
    void hatchingInTheMarginsOnly()
    {
        // Margins of 20 leave 170 mm across, so three labels of 50 mm stand in a single row and
        // the area below them is free.
        MyPaper p = sheet(20, 50, 30);
        p.repeat = 3;
        auto v = previewOf(p);
        const QImage img = paperImage(*v);
        const LablePreview::Figures &f = v->figures();
        const QRectF paper = f.paperRect;
        // Taken 2 pixels inside the margin on each side, so that the paper's frame and the
        // smoothed edge of the printable area are not counted. The height is 20 mm in pixels less
        // those 4.
        const QRect topMargin = QRectF(paper.left() + 2, paper.top() + 2, paper.width() - 4, 20 * f.c - 4).toRect();
        QVERIFY(countIn(img, topMargin, isAccentHatch) > 50);
        // The printable area and the label rectangles are measured from the paper's corner, so
        // they are moved by that corner before they are used on the image. One pixel on each side
        // is left out because the border of the area may be blended.
        const QRect printable = f.printable.translated(paper.topLeft()).adjusted(1, 1, -1, -1).toRect();
        // Below the one row of labels, to the bottom of the printable area.
        const int below = int(std::ceil(paper.top() + f.labelRects.first().bottom())) + 2;
        const QRect freeArea(printable.left(), below, printable.width(), printable.bottom() - below);
        // Guards the next check: an empty area would also hold 0 pixels that are not white.
        QVERIFY(freeArea.height() > 100);
        QCOMPARE(countIn(img, freeArea, [](QRgb c) { return !isWhite(c); }), 0);
        // The labels, right to left from the top right corner.
        QCOMPARE(f.labelRects.first().right(), f.printable.right());
        QVERIFY(f.labelRects.at(1).right() <= f.labelRects.first().left() + 1e-9);
    }

    // Nothing to show: every label says so; with the border each face has a black frame.
    void emptyLabels()
    {
        MyPaper p = nothingShown(sheet(10, 50, 30));
        p.repeat = 2;
        p.border = true;
        auto v = previewOf(p);
        const LablePreview::Figures &f = v->figures();
        QVERIFY(f.emptyLabel);
        const QImage img = paperImage(*v);
        // The face is measured from its label's corner and the label from the paper's corner, so
        // both offsets are added to find it in the image.
        for (const QRectF &label : f.labelRects) {
            const QRectF face = f.faceRect.translated(label.topLeft() + f.paperRect.topLeft());
            // The frame at the middle of the face's top edge, above the content's first gap.
            const int x = int(face.center().x());
            // Rounding may put the thin frame one row higher or lower, so three rows around the
            // face's top edge are searched and one dark pixel is enough. After the border is
            // turned off, all three rows must be light at the same place.
            int dark = 0;
            for (int y = int(face.top()) - 1; y <= int(face.top()) + 1; ++y)
                dark += qGray(img.pixel(x, y)) < 170 ? 1 : 0;
            QVERIFY2(dark > 0, "no frame on the face");
        }
        p.border = false;
        v->setPaper(p);
        drive::settle();
        const QImage plain = paperImage(*v);
        const QRectF face = f.faceRect.translated(f.labelRects.first().topLeft() + f.paperRect.topLeft());
        for (int y = int(face.top()) - 1; y <= int(face.top()) + 1; ++y)
            QVERIFY(qGray(plain.pixel(int(face.center().x()), y)) > 170);
    }

    // A title of blanks is no title: no text and no gap after it.
    void blankTitle()
    {
        MyPaper p = sheet(10, 50, 30);
        p.fixTitle.clear();
        auto none = previewOf(p);
        p.fixTitle = QStringLiteral("   ");
        auto blanks = previewOf(p);
        QVERIFY(!blanks->figures().hasTitle);
        QCOMPARE(blanks->figures().contentSize, none->figures().contentSize);
        p.fixTitle = QStringLiteral(" فروشگاه ");
        auto titled = previewOf(p);
        QVERIFY(titled->figures().hasTitle);
        // One point is 25.4 / 72 mm, so times c this is its size in pixels. A title adds a line of
        // 1.05 × 12 points and a gap of 6, that is 18.6 points, to the height of the content.
        const double pt = titled->figures().c * 25.4 / 72;
        QVERIFY(
            qAbs(titled->figures().contentSize.height() - none->figures().contentSize.height() - (1.05 * 12 + 6) * pt)
            < 1e-6);
    }

    // A column taller than the label is scaled down as a whole, never up.
    void contentScaledDown()
    {
        MyPaper p = sheet(10, 60, 12);
        p.showName = p.barcode = p.barcodeString = p.price = p.date = p.qr = true;
        p.fixTitle = QStringLiteral("عنوان");
        auto v = previewOf(p);
        const LablePreview::Figures &f = v->figures();
        QVERIFY(f.contentScale < 1);
        QVERIFY(f.contentScale > 0);
        // The height left for the content: 12 mm less 1 mm margin above and below, then less a
        // padding of 0.4 mm, but at least half a pixel, on both sides. The scaled column must fill
        // exactly this height.
        const double inner = (12 - 2) * f.c - 2 * std::max(0.4 * f.c, 0.5);
        QVERIFY(qAbs(f.contentSize.height() * f.contentScale - inner) < 1e-6);
        MyPaper roomy = sheet(10, 100, 80);
        auto big = previewOf(roomy);
        QCOMPARE(big->figures().contentScale, 1.0);
    }

    // The bars are 28 mm wide, or the label's width inside its margins when that is less.
    void barWidth()
    {
        MyPaper p = nothingShown(sheet(10, 60, 40));
        p.barcode = true;
        auto v = previewOf(p);
        QVERIFY(qAbs(v->figures().barsRect.width() - 28 * v->figures().c) < 1e-6);
        QVERIFY(qAbs(v->figures().barsRect.height() - 9 * v->figures().c) < 1e-6);
        // 20 mm less margins of 2 on both sides leaves 16, which is below 28, so the bars shrink
        // to it. Before, the label offered 60 - 2 = 58 mm and the full 28 applied.
        p.lableWidth = 20;
        p.lableLeft = p.lableRight = 2;
        // The figures are read in the next line without running events, so setPaper() has to work
        // them out at once and not at the next paint.
        v->setPaper(p);
        QVERIFY(qAbs(v->figures().barsRect.width() - 16 * v->figures().c) < 1e-6);
        // The bars are painted: dark pixels inside the first label's face.
        drive::settle();
        const QImage img = paperImage(*v);
        const LablePreview::Figures &f = v->figures();
        const QRect face = f.faceRect.translated(f.labelRects.first().topLeft() + f.paperRect.topLeft()).toRect();
        QVERIFY(countIn(img, face.adjusted(2, 2, -2, -2), [](QRgb c) { return qGray(c) < 60; }) > 10);
    }

    // A redraw after a change shows the change: what the preview keeps from the paint before
    // (the label's picture, measured texts, bars, the sheet and its frame) never shows the old
    // profile. The paper view painted after the change equals a preview made afresh.
    void redrawShowsTheChange_data()
    {
        QTest::addColumn<MyPaper>("changed");
        // This base must stay equal to the one in redrawShowsTheChange(). Otherwise a row would
        // change more than the one thing it is named for.
        MyPaper base = sheet(5, 45, 30);
        base.repeat = 24;
        base.qr = true;
        base.fixTitle = QStringLiteral("فروشگاه نمونه");
        MyPaper wider = base;
        // Margins of 5 leave 200 mm, which holds 4 labels at a width of 45 and also at 48. The
        // capacity therefore stays 4 × 9 = 36, and a redraw that depended on a changed caption
        // would be missed.
        wider.lableWidth = 48; // the caption stays as it was
        QTest::newRow("label width") << wider;
        MyPaper title = base;
        title.fixTitle = QStringLiteral("فروشگاه دیگر");
        QTest::newRow("title") << title;
        MyPaper noQr = base;
        noQr.qr = false;
        QTest::newRow("QR code off") << noQr;
        MyPaper margins = base;
        margins.paperTop = margins.paperLeft = 9;
        QTest::newRow("paper margins") << margins;
        MyPaper edge = base;
        edge.paperTop = edge.paperRight = edge.paperBottom = edge.paperLeft = 0;
        QTest::newRow("labels on the paper's edge") << edge;
    }
    void redrawShowsTheChange()
    {
        QFETCH(MyPaper, changed);
        MyPaper base = sheet(5, 45, 30);
        base.repeat = 24;
        base.qr = true;
        base.fixTitle = QStringLiteral("فروشگاه نمونه");
        auto v = previewOf(base);
        const QImage before = paperImage(*v);
        // Read after the image is taken, so that a paint made for the image is not mistaken for
        // the redraw. For the same reason the counter is checked again before the next image.
        const int paints = v->paints();
        v->setPaper(changed);
        drive::settle();
        QVERIFY(v->paints() > paints);
        const QImage after = paperImage(*v);
        // Makes sure the change can be seen at all; without it the comparisons below could pass on
        // a preview that ignored the new profile.
        QVERIFY(after != before);
        // What the window shows after the redraw (of the labels' places alone when the paper
        // stays) is what a paint of the whole view shows.
        const QImage shown = shownPaper(*v);
        // repaint() paints the whole view at once, with no wait for events. The picture taken just
        // before holds what the ordinary update left, so any stale pixel makes the two differ.
        v->paperView()->repaint();
        QCOMPARE(shown, shownPaper(*v));
        auto fresh = previewOf(changed);
        fresh->setPaper(changed); // laid out at its scroll area's settled width, as `v` is
        drive::settle();
        QCOMPARE(fresh->captionText(), v->captionText());
        QCOMPARE(after, paperImage(*fresh));
    }

    // The frame copied from its kept picture covers the pixels the stroked frame covers, over
    // labels inside the margins or on the paper's edge, wherever rounding puts the paper.
    void frameAsStroked_data()
    {
        // Two margins times six sizes make 12 rows. At a height of 520 the height limits the
        // paper, which stays about 328.4 pixels wide while the view grows by single pixels. At
        // 1000 the width limits it: 0.96 × 425 = 408 leaves 17 pixels, or 8.5 on each side.
        QTest::addColumn<double>("margin");
        QTest::addColumn<QSize>("size");
        // At 425 x 1000 the paper is 408 pixels wide, half a pixel from whole ones.
        for (const double margin : {0.0, 5.0})
            for (const QSize size : {QSize(400, 520), QSize(401, 520), QSize(402, 520), QSize(403, 520),
                                     QSize(425, 1000), QSize(475, 1000)})
                QTest::addRow("margin %g, %d x %d", margin, size.width(), size.height()) << margin << size;
    }
    void frameAsStroked()
    {
        QFETCH(double, margin);
        QFETCH(QSize, size);
        auto v = previewOf(sheet(margin, 45, 30), size);
        v->setPaper(v->paper()); // laid out at its scroll area's settled width
        drive::settle();
        const QImage kept = paperImage(*v);
        // A static switch that makes the preview stroke the frame instead of copying its kept
        // picture. Changing it triggers no paint, hence the update() that follows.
        LablePreview::_strokeFrame = true;
        v->paperView()->update();
        drive::settle();
        const QImage stroked = paperImage(*v);
        // Set back before the comparison, because a failed QCOMPARE leaves the function at once
        // and the switch would stay on for later tests.
        LablePreview::_strokeFrame = false;
        QCOMPARE(kept, stroked);
        // The frame is there: the paper's first column is darker than the column after it.
        const QRectF paper = v->figures().paperRect;
        const int y = int(paper.center().y());
        const int left = int(std::floor(paper.left()));
        // The frame may fall on either of two columns, depending on rounding, so the darker one
        // counts. The column 3 pixels in lies past the frame and serves as the light reference.
        QVERIFY(std::min(qGray(kept.pixel(left, y)), qGray(kept.pixel(left + 1, y))) < qGray(kept.pixel(left + 3, y)));
    }

    // --- The editor ---

    void newProfile()
    {
        ActivityLableSetting *s = open(0);
        QVERIFY(s);
        QVERIFY(s->findChild<MyAppBar *>());
        QVERIFY(s->findChildren<QLabel *>().size() > 0);
        bool titled = false;
        for (QLabel *l : s->findChildren<QLabel *>())
            titled = titled || drive::labelText(l) == QStringLiteral("ساخت قالب چاپ");
        QVERIFY(titled);
        QCOMPARE(s->findChild<QComboBox *>(QStringLiteral("paperSize"))->currentText(),
                 QStringLiteral("پرینتر ۸ سانتی"));
        // The default paper is a roll, which has neither an orientation nor sizes to enter, so
        // these parts are hidden.
        QVERIFY(!shows(s, "orientation"));
        QVERIFY(!shows(s, "field_paperWidth") && !shows(s, "field_paperHeight"));
        QVERIFY(s->findChild<MyCheckBox *>(QStringLiteral("toggle_showName"))->value());
        QCOMPARE(s->findChild<MyNumberPicker *>(QStringLiteral("repeatPicker"))->value(), 1);
        // The fields start empty and do not show "0". The save below then counts empty label sizes
        // as zero: it is refused with a message, the screen stays and no row is written.
        for (int i = 0; i < LableSettingForm::FieldCount; ++i)
            QVERIFY(s->controller(i)->text().isEmpty());
        QCOMPARE(s->tabBar()->count(), 3);
        QCOMPARE(s->tabBar()->tabText(2), QStringLiteral("محتوا"));
        s->saveButton()->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
        QCOMPARE(drive::dialogText(), LableSettingForm::zeroSizeMessage());
        QCOMPARE(host->top<ActivityLableSetting>(), s);
        QCOMPARE(presetRows(), 0);
    }

    void saving_data()
    {
        QTest::addColumn<QStringList>("ticks"); // toggles turned on, after all are off
        QTest::addColumn<QString>("message"); // empty: stored
        // A title and a border alone do not make a label worth storing, while the price or the QR
        // code alone is enough. The title is typed in each row, so only the toggles decide.
        QTest::newRow("only the title and the border")
            << QStringList{"toggle_border"} << LableSettingForm::emptyLabelMessage();
        QTest::newRow("only the price") << QStringList{"toggle_price"} << QString();
        QTest::newRow("only the QR code") << QStringList{"toggle_qr"} << QString();
    }
    void saving()
    {
        QFETCH(QStringList, ticks);
        QFETCH(QString, message);
        ActivityLableSetting *s = open(0);
        type(s, LableSettingForm::LableWidth, QStringLiteral("50"));
        type(s, LableSettingForm::LableHeight, QStringLiteral("30"));
        type(s, LableSettingForm::FixTitle, QStringLiteral("فروشگاه"));
        // Name display is the toggle that a new profile has on. It must go off, or each row would
        // have content and the refusal could not be reached.
        tick(s, "toggle_showName", false);
        for (const QString &t : ticks)
            tick(s, t.toLatin1().constData(), true);
        s->_save();
        ScreenHost::settle();
        if (!message.isEmpty()) {
            QCOMPARE(drive::dialogText(), message);
            QCOMPARE(host->top<ActivityLableSetting>(), s);
            QCOMPARE(presetRows(), 0);
            return;
        }
        QVERIFY(!host->top<ActivityLableSetting>());
        QCOMPARE(presetRows(), 1);
        const QVariantMap r = row(Settings::TABLE, QStringLiteral("instr(setting_key, 'paper_preset_') > 0"));
        const QString key = r.value("setting_key").toString();
        QVERIFY(QRegularExpression(QStringLiteral("^paper_preset_[0-9]+$")).match(key).hasMatch());
        const QString value = r.value("setting_value").toString();
        JsonValue json;
        QVERIFY(parseJson(value, json));
        QCOMPARE(json.kind(), JsonValue::Array);
        // The stored value is a JSON list with a single object in it, which is the form
        // decodeFirst() reads.
        QCOMPARE(json.items().size(), 1);
        QCOMPARE(json.items().first().kind(), JsonValue::Object);
        QVERIFY(!value.contains(QStringLiteral("custom_layout")));
        const std::optional<MyPaper> back = MyPaper::decodeFirst(value);
        QVERIFY(back);
        QCOMPARE(back->lableWidth, 50.0);
        QCOMPARE(back->fixTitle, QStringLiteral("فروشگاه"));
        QCOMPARE(back->paperType, QStringLiteral("8cm"));
        QVERIFY(!back->showName);
    }

    // A stored profile opens with its values and saves into the same row.
    void editStored()
    {
        MyPaper p = sheet(5, 50, 30);
        p.name = QStringLiteral("برچسب قفسه");
        // Loading does not apply the limit that holds for typing: 1250.5 is longer than what
        // fieldLimits() lets a user enter, yet it is shown with its comma and must come back from
        // a save without loss.
        p.lableWidth = 1250.5;
        p.repeat = 7;
        p.qr = false;
        const QString key = PaperPresets::newKey();
        PaperPresets::store(key, p);
        // The editor is opened by row id, while the profile was stored by key, so the id is looked
        // up first.
        const qint64 id = column(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = '%1'").arg(key))
                              .first()
                              .toLongLong();
        ActivityLableSetting *s = open(id);
        QVERIFY(s);
        bool titled = false;
        for (QLabel *l : s->findChildren<QLabel *>())
            titled = titled || drive::labelText(l) == QStringLiteral("ویرایش قالب چاپ");
        QVERIFY(titled);
        QCOMPARE(s->controller(LableSettingForm::Name)->text(), p.name);
        QCOMPARE(s->controller(LableSettingForm::LableWidth)->text(), QStringLiteral("1,250.5"));
        QCOMPARE(s->controller(LableSettingForm::PaperTop)->text(), QStringLiteral("5"));
        QCOMPARE(s->findChild<QComboBox *>(QStringLiteral("paperSize"))->currentText(), QStringLiteral("A4"));
        QVERIFY(shows(s, "orientation"));
        QCOMPARE(s->findChild<MyNumberPicker *>(QStringLiteral("repeatPicker"))->value(), 7);
        QVERIFY(!s->findChild<MyCheckBox *>(QStringLiteral("toggle_qr"))->value());
        QVERIFY(s->findChild<MyCheckBox *>(QStringLiteral("toggle_border"))->value());
        QCOMPARE(s->preview()->paper().lableWidth, 1250.5);
        type(s, LableSettingForm::Name, QStringLiteral("دیگر"));
        s->_save();
        ScreenHost::settle();
        QVERIFY(!host->top<ActivityLableSetting>());
        // Still one row, so the save changed the stored one and did not add a second. The checks
        // below confirm the same id and key, and that values nobody touched survived.
        QCOMPARE(presetRows(), 1);
        const QVariantMap r = row(Settings::TABLE, QStringLiteral("setting_id = %1").arg(id));
        QCOMPARE(r.value("setting_key").toString(), key);
        const std::optional<MyPaper> back = MyPaper::decodeFirst(r.value("setting_value").toString());
        QVERIFY(back && !back->hasCustomLayout());
        QCOMPARE(back->name, QStringLiteral("دیگر"));
        QCOMPARE(back->lableWidth, 1250.5);
        QCOMPARE(back->repeat, 7);
    }

    void paperTypeParts()
    {
        ActivityLableSetting *s = open(0);
        chooseType(s, QStringLiteral("A4"));
        QVERIFY(shows(s, "orientation") && !shows(s, "field_paperWidth"));
        QCOMPARE(s->_currentPaper().paperType, QStringLiteral("A4"));
        chooseType(s, QStringLiteral("-1"));
        QVERIFY(!shows(s, "orientation"));
        QVERIFY(shows(s, "field_paperWidth") && shows(s, "field_paperHeight") && shows(s, "unlimitedNote"));
        chooseType(s, QStringLiteral("5cm"));
        QVERIFY(!shows(s, "orientation") && !shows(s, "field_paperWidth"));
        QCOMPARE(s->preview()->paper().paperType, QStringLiteral("5cm"));
        chooseType(s, QStringLiteral("A5"));
        // The buttons count from 0 while the profile counts from 1, so button 0 has to give
        // orientation 1, landscape.
        auto *landscape = s->findChild<QAbstractButton *>(QStringLiteral("orientation_0"));
        QVERIFY(landscape);
        landscape->click();
        ScreenHost::settle();
        QCOMPARE(s->preview()->paper().paperOriation, 1);
    }

    void fieldLimits()
    {
        ActivityLableSetting *s = open(0);
        type(s, LableSettingForm::LableWidth, QStringLiteral("999"));
        QCOMPARE(s->controller(LableSettingForm::LableWidth)->text(), QStringLiteral("999"));
        type(s, LableSettingForm::LableWidth, QStringLiteral("1000"));
        // What remains after the fourth digit is left open; the test only demands that "1000" does
        // not get in and that three characters at most are kept. Paper height takes four digits,
        // and its comma is not part of the value.
        QVERIFY(s->controller(LableSettingForm::LableWidth)->text() != QStringLiteral("1,000"));
        QVERIFY(s->controller(LableSettingForm::LableWidth)->text().size() <= 3);
        chooseType(s, QStringLiteral("-1"));
        type(s, LableSettingForm::PaperHeight, QStringLiteral("9999"));
        QCOMPARE(s->controller(LableSettingForm::PaperHeight)->text(), QStringLiteral("9,999"));
        QCOMPARE(s->_currentPaper().paperHeight, 9999.0);
        QCOMPARE(s->field(LableSettingForm::Name)->maxLength(), 100);
        QCOMPARE(s->field(LableSettingForm::FixTitle)->maxLength(), 200);
        QVERIFY(s->field(LableSettingForm::FixTitle)->isMultiLine());
        QCOMPARE(s->field(LableSettingForm::LableTop)->labelText(), QStringLiteral("بالا (mm)"));
    }

    // Typing redraws the preview only: the field keeps its widget, the focus and the caret.
    void typingRedrawsThePreviewOnly()
    {
        ActivityLableSetting *s = open(0);
        auto *line = qobject_cast<QLineEdit *>(s->field(LableSettingForm::LableWidth)->editor());
        line->setFocus();
        ScreenHost::settle();
        const int before = s->previewDraws();
        QTest::keyClicks(line, QStringLiteral("45"));
        // One redraw for each key: "4" and then "5" make two. Focus, caret and the same editor
        // object show that the form was not rebuilt between them.
        QCOMPARE(s->previewDraws(), before + 2);
        QCOMPARE(s->preview()->paper().lableWidth, 45.0);
        QCOMPARE(qobject_cast<QLineEdit *>(s->field(LableSettingForm::LableWidth)->editor()), line);
        QVERIFY(line->hasFocus());
        QCOMPARE(line->cursorPosition(), 2);
        tick(s, "toggle_date", true);
        QVERIFY(s->preview()->paper().date);
        auto *picker = s->findChild<MyNumberPicker *>(QStringLiteral("repeatPicker"));
        picker->increase();
        QCOMPARE(s->preview()->paper().repeat, 2);
    }

    void keys()
    {
        ActivityLableSetting *s = open(0);
        QVERIFY(s->hasFocus() || s->isAncestorOf(QApplication::focusWidget()));
        // Escape must not close the editor, since typed values would be lost.
        QTest::keyClick(s, Qt::Key_Escape);
        ScreenHost::settle();
        QCOMPARE(host->top<ActivityLableSetting>(), s);
        QTest::keyClick(s, Qt::Key_S, Qt::ControlModifier);
        ScreenHost::settle();
        QCOMPARE(drive::dialogText(), LableSettingForm::zeroSizeMessage());
        ScreenHost::closeDialogs();
        type(s, LableSettingForm::LableWidth, QStringLiteral("40"));
        type(s, LableSettingForm::LableHeight, QStringLiteral("20"));
        // Sent to the field's editor and not to the screen, to show that the shortcut also works
        // while the caret is in a text field.
        QTest::keyClick(s->field(LableSettingForm::LableHeight)->editor(), Qt::Key_S, Qt::ControlModifier);
        ScreenHost::settle();
        QVERIFY(!host->top<ActivityLableSetting>());
        QCOMPARE(presetRows(), 1);
    }

    void arrangement_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<int>("previewWidth");
        // Up to 800 the preview stands above the settings at full width; from 820 it stands beside
        // them. The widths 344 and 420 are 42 percent of the window, since 820 × 0.42 = 344.4, and
        // 1400 would give 588 but is held at 470.
        QTest::newRow("800: above") << 800 << false << 800;
        QTest::newRow("820: beside") << 820 << true << 344;
        QTest::newRow("1000: beside") << 1000 << true << 420;
        QTest::newRow("1400: at most 470") << 1400 << true << 470;
    }
    void arrangement()
    {
        QFETCH(int, width);
        QFETCH(bool, beside);
        QFETCH(int, previewWidth);
        // Opens the host again at the row's width before the editor is made. init() returns it to
        // 1000 × 760 for the next test.
        QVERIFY(host->open(width, 700));
        ActivityLableSetting *s = open(0);
        QWidget *preview = s->previewPanel(), *settings = s->settingsPanel();
        QCOMPARE(preview->width(), previewWidth);
        const int bodyH = preview->parentWidget()->height();
        if (beside) {
            QVERIFY(settings->geometry().left() > preview->geometry().right());
            QCOMPARE(preview->height(), bodyH);
        } else {
            // Above the settings, the preview takes 40 percent of the body, within 210 to 500
            // pixels: a body of 600 gives 240, one of 500 gives 210 instead of 200. bottom() of a
            // QRect is its last row of pixels, hence the + 1 in the next check.
            QCOMPARE(preview->height(), std::clamp(int(std::lround(0.4 * bodyH)), 210, 500));
            QCOMPARE(settings->geometry().top(), preview->geometry().bottom() + 1);
        }
    }

    // An unreadable value is replaced under its own key.
    void unreadableRowReplaced()
    {
        Settings::setString(QStringLiteral("paper_preset_77"), QStringLiteral("{not a list"));
        const qint64 id = column(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = 'paper_preset_77'"))
                              .first()
                              .toLongLong();
        ActivityLableSetting *s = open(id);
        // With a value that cannot be read, name display is off, unlike in a new profile. The test
        // therefore ticks the barcode, as a label without content would be refused.
        QVERIFY(!s->findChild<MyCheckBox *>(QStringLiteral("toggle_showName"))->value());
        type(s, LableSettingForm::LableWidth, QStringLiteral("30"));
        type(s, LableSettingForm::LableHeight, QStringLiteral("20"));
        tick(s, "toggle_barcode", true);
        s->_save();
        ScreenHost::settle();
        QVERIFY(!host->top<ActivityLableSetting>());
        QCOMPARE(presetRows(), 1);
        const std::optional<MyPaper> back = PaperPresets::read(id, PaperPresets::Rows::Live);
        QVERIFY(back && back->barcode && back->lableWidth == 30);
    }

    // A row gone meanwhile: said so, nothing stored, the screen stays.
    void rowGone()
    {
        // No row has this id in the new account. The editor still opens, and the missing row is
        // reported only on saving. Sizes and a content toggle are filled in first so that the save
        // gets past the earlier checks.
        ActivityLableSetting *s = open(987654);
        type(s, LableSettingForm::LableWidth, QStringLiteral("30"));
        type(s, LableSettingForm::LableHeight, QStringLiteral("20"));
        tick(s, "toggle_price", true);
        s->_save();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
        QCOMPARE(drive::dialogText(), QStringLiteral("قالب مورد نظر پیدا نشد."));
        QCOMPARE(host->top<ActivityLableSetting>(), s);
        QCOMPARE(presetRows(), 0);
    }

    // A row removed meanwhile stays removed; the profile becomes a new row of its own.
    void removedRowSavedAsNew()
    {
        MyPaper p = sheet(5, 50, 30);
        const QString key = PaperPresets::newKey();
        PaperPresets::store(key, p);
        const qint64 id = column(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = '%1'").arg(key))
                              .first()
                              .toLongLong();
        ActivityLableSetting *s = open(id);
        // Removed while the editor is open, so the screen still holds the id of a row that was
        // live when it was loaded.
        DB::softDelete(Settings::TABLE, {{Settings::ID, id}}, true);
        // Read after the removal, so the later comparison covers only what the save might do to
        // the old row.
        const QString removedValue =
            row(Settings::TABLE, QStringLiteral("setting_id = %1").arg(id)).value("setting_value").toString();
        type(s, LableSettingForm::Name, QStringLiteral("تازه"));
        s->_save();
        ScreenHost::settle();
        QVERIFY(!host->top<ActivityLableSetting>());
        const QVariantMap old = row(Settings::TABLE, QStringLiteral("setting_id = %1").arg(id));
        QCOMPARE(old.value("remove").toInt(), 1);
        QCOMPARE(old.value("setting_value").toString(), removedValue);
        const QList<PaperPresets::Row> live = PaperPresets::liveRows();
        QCOMPARE(live.size(), 1);
        QVERIFY(live.first().key != key);
        QCOMPARE(MyPaper::decodeFirst(live.first().value)->name, QStringLiteral("تازه"));
    }

    // A failing write: the screen stays open and the row keeps its value whole.
    void failingWrite()
    {
        MyPaper p = sheet(5, 50, 30);
        const QString key = PaperPresets::newKey();
        PaperPresets::store(key, p);
        const qint64 id = column(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = '%1'").arg(key))
                              .first()
                              .toLongLong();
        const QString before =
            row(Settings::TABLE, QStringLiteral("setting_id = %1").arg(id)).value("setting_value").toString();
        ActivityLableSetting *s = open(id);
        // Refuses each UPDATE of the table from here on. It is created after the row is stored and
        // the editor is open, so that only the save runs into it.
        DB::db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON setting BEGIN SELECT RAISE(ABORT, 'refused'); END");
        type(s, LableSettingForm::Name, QStringLiteral("دیگر"));
        s->_save();
        ScreenHost::settle();
        QCOMPARE(host->top<ActivityLableSetting>(), s);
        // Only the presence of a dialog is checked, not its words.
        QVERIFY(!drive::dialogTitle().isEmpty());
        QCOMPARE(row(Settings::TABLE, QStringLiteral("setting_id = %1").arg(id)).value("setting_value").toString(),
                 before);
        DB::db().exec("DROP TRIGGER refuse");
    }

    // From the list of label templates: a new profile through "قالب معمولی", saved with Ctrl+S,
    // shown in the list, and opened again from its row with what was saved.
    void fromTheTemplateList()
    {
        ListsScreens::install();
        ActivityLableSetting::install();
        ActivitySelect::Options o;
        o.kind = QStringLiteral("lable_settings");
        ActivitySelect *list = ActivitySelect::select(o);
        ScreenHost::settle();
        QVERIFY(list);
        // Kept as a number to compare with later, so the test does not depend on how many
        // templates the list starts with.
        const int before = int(list->shownRows().size());
        list->addNew();
        ScreenHost::settle();
        QWidget *sheet = MyBottomSheet::shown();
        QVERIFY(sheet);
        const auto rows = sheet->findChildren<QWidget *>(QStringLiteral("sheetRow"));
        QCOMPARE(rows.size(), 2);
        // The sheet offers two kinds of template, and the first row leads to this editor with id
        // 0.
        QTest::mouseClick(rows.at(0), Qt::LeftButton);
        ScreenHost::settle();
        ActivityLableSetting *s = host->top<ActivityLableSetting>();
        QVERIFY(s);
        QCOMPARE(s->settingId(), qint64(0));
        type(s, LableSettingForm::Name, QStringLiteral("Shelf"));
        type(s, LableSettingForm::LableWidth, QStringLiteral("50"));
        type(s, LableSettingForm::LableHeight, QStringLiteral("25"));
        QCOMPARE(s->preview()->paper().lableHeight, 25.0);
        // The sheet was a window of its own: the keys go to the screen's window again.
        host->window()->activateWindow();
        // Activation is answered by the window system later, so the test waits for it. Without an
        // active window the shortcut might not reach the editor.
        QVERIFY(QTest::qWaitForWindowActive(host->window()));
        QTest::keyClick(s->field(LableSettingForm::LableHeight)->editor(), Qt::Key_S, Qt::ControlModifier);
        ScreenHost::settle();
        QVERIFY2(!host->top<ActivityLableSetting>(), qPrintable(drive::dialogText()));
        QCOMPARE(host->top<ActivitySelect>(), list);
        QCOMPARE(int(list->shownRows().size()), before + 1);
        // The list is edited by position and the database knows ids, so the new row's id is
        // searched among the shown rows before editRow() is called.
        const qint64 id = PaperPresets::liveRows().first().settingId;
        int at = -1;
        for (int i = 0; i < list->shownRows().size(); ++i)
            if (list->shownRows().at(i).id == id)
                at = i;
        QVERIFY(at >= 0);
        list->editRow(at);
        ScreenHost::settle();
        s = host->top<ActivityLableSetting>();
        QVERIFY(s);
        QCOMPARE(s->settingId(), id);
        QCOMPARE(s->controller(LableSettingForm::Name)->text(), QStringLiteral("Shelf"));
        QCOMPARE(s->controller(LableSettingForm::LableHeight)->text(), QStringLiteral("25"));
        // The editor lies on top of the list and is closed first. The list has to be closed here
        // too, because cleanup() removes editors only.
        Common::closePage(s);
        ScreenHost::settle();
        Common::closePage(list);
        ScreenHost::settle();
    }

    // Opened from the list's "قالب معمولی": a new profile, and the list reads its rows again.
    void backLeavesWithoutSaving()
    {
        bool closed = false;
        // The last argument is called when the screen is closed; the flag stands in for an opener
        // that wants to refresh itself.
        ScreenHooks::open(QStringLiteral("ActivityLableSetting"), {{QStringLiteral("setting_id"), 0}},
                          [&closed] { closed = true; });
        ScreenHost::settle();
        ActivityLableSetting *s = host->top<ActivityLableSetting>();
        QVERIFY(s);
        // Leaves an unsaved entry in the form, so the test shows that going back asks nothing,
        // stores nothing and still tells the opener.
        type(s, LableSettingForm::LableWidth, QStringLiteral("30"));
        auto *back = s->findChild<MyAppBar *>()->findChild<QToolButton *>();
        QVERIFY(back);
        back->click();
        ScreenHost::settle();
        QVERIFY(!host->top<ActivityLableSetting>());
        QVERIFY(closed);
        QVERIFY(!drive::dialogTitle().size());
        QCOMPARE(presetRows(), 0);
    }
};

// Supplies main() with an application object and runs the class. The generated file included after
// it is needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_LableSetting)
#include "tst_lable_setting.moc"
