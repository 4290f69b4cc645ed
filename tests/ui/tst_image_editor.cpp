/*
 * Drives the picture editor page from outside, as a user would: it pushes a MyCrop onto a page
 * stack, clicks its bars, sends mouse, wheel and key events to the canvas, then checks the
 * editor's state and the pixels of the PNG it produces. The free functions build test pictures,
 * read a bar's texts and turn picture coordinates into widget events. The fixture gives each test
 * function or data row a fresh window and navigator, and open() must have returned before a test
 * touches the bars, since decoding may still be running until then.
 */
#include "TempEnv.h"

#include "core/G.h"
#include "core/MyPreferences.h"
#include "ui/AppFonts.h"
#include "ui/ColorPickerDialog.h"
#include "ui/CommonUi.h"
#include "ui/ImageEditorCanvas.h"
#include "ui/MyCrop.h"
#include "ui/MyEmojiPicker.h"
#include "ui/MyPopup.h"
#include "ui/PageNavigator.h"
#include "ui/Waiting.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSet>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

using ImageEdit::Paint;

namespace {

// PNG is lossless, so a picture passed in through here can later be compared pixel for pixel with
// what the editor gives back.
QByteArray png(const QImage &img)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

QImage white(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

// The fixed seed gives the same pixels on each run. Noise shows up any changed pixel, and it
// hardly compresses, which the large-file test uses to get a big PNG.
QImage noise(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QRandomGenerator rng(11);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(rng.bounded(256), rng.bounded(256), rng.bounded(256)));
    return img;
}

// QImage's == also compares the pixel format, so what the PNG reader returns is brought to the
// format white() and noise() use. Bytes that are no picture give a null image.
QImage decoded(const QByteArray &bytes) { return QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32); }

// Tolerances rather than exact values, since stroke edges are antialiased. The pen's starting
// colour E53935 is (229, 57, 53) and passes isRed, so tests that never set a colour can use it
// too.
bool isWhite(QRgb p) { return qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245; }
bool isRed(QRgb p) { return qRed(p) > 180 && qGreen(p) < 110 && qBlue(p) < 110; }

// The texts of a bar in the order of its layouts: buttons, labels and input hints.
void textsOf(QLayout *layout, QStringList &out);
// Adds one widget's texts to out and calls textsOf for containers, so the two functions walk the
// tree together. Buttons without a text are skipped, while a label is added even when empty.
// Sliders and other kinds without a layout add nothing.
void textsOfWidget(QWidget *w, QStringList &out)
{
    // isHidden() is about the widget's own flag, not its parents', and leaving here skips
    // everything inside it as well.
    if (w->isHidden())
        return;
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        if (!b->text().isEmpty())
            out << b->text();
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        out << l->text();
    } else if (auto *t = qobject_cast<QPlainTextEdit *>(w)) {
        out << t->placeholderText();
    } else if (auto *s = qobject_cast<QScrollArea *>(w)) {
        // A scroll area's content hangs on its inner widget, not on a layout of its own, so the
        // walk has to step through widget() here.
        if (s->widget() && s->widget()->layout())
            textsOf(s->widget()->layout(), out);
    } else if (w->layout()) {
        textsOf(w->layout(), out);
    }
}
// Spacer items have neither a widget nor a layout and fall through both branches.
void textsOf(QLayout *layout, QStringList &out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget())
            textsOfWidget(item->widget(), out);
        else if (item->layout())
            textsOf(item->layout(), out);
    }
}

// isVisibleTo(bar) looks at hiding below the bar alone, so a button counts even when the bar
// itself is not on screen. Gives null when none matches, which emojiBarIsPersian uses to show that
// a button is absent.
QToolButton *buttonOf(QWidget *bar, const QString &text)
{
    for (QToolButton *b : bar->findChildren<QToolButton *>())
        if (b->text() == text && b->isVisibleTo(bar))
            return b;
    return nullptr;
}

// sendEvent delivers at once, without the event queue, so the canvas has handled the event when
// this returns. The buttons argument is what is held after the event: left during a press or move,
// none for a release.
void mouse(QWidget *w, QEvent::Type type, const QPointF &pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A press, moves through the points and a release, in widget coordinates.
void drag(QWidget *w, const QList<QPointF> &points)
{
    // points must hold at least one entry. With exactly one, mid(1) is empty and the drag becomes
    // a tap.
    mouse(w, QEvent::MouseButtonPress, points.first(), Qt::LeftButton);
    for (const QPointF &p : points.mid(1))
        mouse(w, QEvent::MouseMove, p, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
}

// Points of the opened picture along a segment, in the canvas's coordinates.
QList<QPointF> along(ImageEditorCanvas *c, QPointF a, QPointF b, int steps = 12)
{
    QList<QPointF> out;
    // The transform is read once, before any event is sent, so the points belong to the view as it
    // is now. Call this again after a zoom or a pan.
    const QTransform t = c->pictureToWidget();
    // Gives steps + 1 points, both ends included. From (20, 50) to (180, 50) with 12 steps, i = 6
    // gives the factor 0.5 and the point (100, 50). The cast to double keeps i / steps from being
    // an integer division.
    for (int i = 0; i <= steps; ++i)
        out << t.map(a + (b - a) * (double(i) / steps));
    return out;
}

} // namespace

// Qt Test runs the private slots: initTestCase and cleanupTestCase once, init and cleanup around
// each test function and each of its data rows. A slot ending in _data feeds the rows of the slot
// named before the suffix.
class TestImageEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempEnv> env;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<StackedPageNavigator> nav;

    // Pushes an editor for the picture and returns once it is ready to use. Any imageBytes already
    // in params are replaced; the other fields, such as the output path and callback, pass
    // through.
    MyCrop *open(const QImage &picture, MyCrop::Params params = {})
    {
        params.imageBytes = png(picture);
        auto *crop = new MyCrop(std::move(params));
        // The spy has to exist before the push, or a prepared signal sent early would be missed.
        // When the page is not preparing after the push there is nothing to wait for, and wait()
        // is skipped.
        QSignalSpy ready(crop, &MyCrop::prepared);
        nav->push(crop);
        if (crop->preparing() && !ready.wait(10000))
            qWarning("the picture was not prepared in time");
        // Runs the event loop briefly so that layout and first paint settle before tests ask for
        // geometry or visible buttons.
        QTest::qWait(20);
        return crop;
    }
    // Searches the whole page and gives null for an unknown name, so callers that use the result
    // directly rely on the bar existing.
    QWidget *bar(MyCrop *crop, const char *name) { return crop->findChild<QWidget *>(QString::fromLatin1(name)); }
    // Clicks a button of the editor's visible bars.
    bool click(MyCrop *crop, const QString &text)
    {
        // The same text can stand in several bars: "محو" is in the main, paint and tune bars.
        // Asking for a visible and enabled button picks the one a user could press now.
        for (QToolButton *b : crop->findChildren<QToolButton *>())
            if (b->text() == text && b->isVisible() && b->isEnabled()) {
                b->click();
                return true;
            }
        // False means no such button could be pressed. Callers wrap the call in QVERIFY so the
        // test stops there rather than at some later, less clear check.
        return false;
    }
    // Needed where the text is ambiguous: the paint, crop and tune top bars show "بازگشت" twice,
    // once to leave the tool and once to undo. The object names editorBack and editorUndo tell
    // them apart.
    bool clickNamed(MyCrop *crop, const QString &name)
    {
        for (QToolButton *b : crop->findChildren<QToolButton *>(name))
            if (b->isVisible() && b->isEnabled()) {
                b->click();
                return true;
            }
        return false;
    }

private slots:
    void initTestCase()
    {
        // Made once and kept until cleanupTestCase, because cropDrawRotateConfirm writes its
        // output below a path it gives.
        env = std::make_unique<TempEnv>();
        MyPreferences::loadPref(false);
        AppFonts::registerBundled();
    }
    void cleanupTestCase() { env.reset(); }
    // If a check in here fails, Qt Test does not run the test function itself.
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget;
        l->addWidget(stack);
        nav = std::make_unique<StackedPageNavigator>(stack);
        // The host is set before any page is pushed, so that pages find this test's window and
        // navigator through Common.
        Common::setHost(window.get(), nav.get());
        // An empty page at the bottom of the stack, so that an editor which closes itself uncovers
        // another page; cropDrawRotateConfirm waits for the top page to change.
        nav->push(new QWidget);
        window->show();
        // The click helpers ask isVisible(), which holds only for widgets in a window that has
        // been shown.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        // Runs after failed tests too, so a popup a test left open is closed here, while its host
        // still exists.
        while (MyPopup::closeTopmost()) { }
        Waiting::_shared().hide();
        // Common is told to let go of both pointers before the objects behind them are destroyed.
        Common::setHost(nullptr, nullptr);
        // The stacked widget is a child of the window, so it and the pages in it are deleted here.
        window.reset();
        nav.reset();
    }

    // The bars as built, each with its texts in order.
    void bars_data()
    {
        // tool is -1 for the main view with no tool open, otherwise the tool's number, which
        // bars() also uses as an index into the main bar's labels. Reordering the tools means
        // changing both places.
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QStringList>("texts");
        // back is both the leave button and the undo button, which is why some of the top rows
        // below list it twice.
        const QString back = QStringLiteral("بازگشت"), done = QStringLiteral("تأیید"), redo = QStringLiteral("جلو");
        QTest::newRow("main top") << -1 << "cropTopBar" << QStringList{"انصراف", back, redo, done};
        QTest::newRow("main tools") << -1 << "editorMainBar"
                                    << QStringList{"نقاشی", "متن", "برش / چرخش", "تنظیمات", "فیلتر", "محو", "ایموجی"};
        QTest::newRow("paint top") << 0 << "editorTopBar0" << QStringList{back, "نقاشی", back, redo, done};
        QTest::newRow("paint bar") << 0 << "editorPaintBar"
                                   << QStringList{"رنگ",
                                                  "ضخامت خط",
                                                  "شفافیت",
                                                  "تغییر حالت پُر",
                                                  "بزرگ‌نمایی",
                                                  "آزاد",
                                                  "فلش",
                                                  "Freestyle arrow start",
                                                  "Freestyle arrow end",
                                                  "Freestyle arrow start-end",
                                                  "خط",
                                                  "مستطیل",
                                                  "دایره",
                                                  "خط چین",
                                                  "خط چین-نقطه",
                                                  "Hexagon",
                                                  "چندضلعی",
                                                  "Custom 1",
                                                  "Custom 2",
                                                  "Custom 3",
                                                  "پیکسلی",
                                                  "محو",
                                                  "پاک‌کن"};
        QTest::newRow("text top") << 1 << "editorTopBar1" << QStringList{back, "متن", done};
        QTest::newRow("text bar") << 1 << "editorTextBar"
                                  << QStringList{"متن را وارد کنید", "تراز متن", "حالت پس‌زمینه",
                                                 "اندازه فونت"};
        QTest::newRow("crop top") << 2 << "editorTopBar2" << QStringList{back, "برش / چرخش", back, redo, done};
        QTest::newRow("crop bar") << 2 << "editorCropBar" << QStringList{"چرخش", "قرینه", "نسبت", "بازنشانی"};
        QTest::newRow("tune top") << 3 << "editorTopBar3" << QStringList{back, "تنظیمات", back, redo, done};
        QTest::newRow("tune bar") << 3 << "editorTuneBar"
                                  << QStringList{"0",   "روشنایی", "کنتراست", "اشباع",   "نوردهی", "ته‌رنگ",
                                                 "دما", "شارپنس",  "محو",     "درخشندگی"};
        QTest::newRow("filter top") << 4 << "editorTopBar4" << QStringList{back, "فیلتر", done};
        QTest::newRow("filter bar") << 4 << "editorFilterBar"
                                    << QStringList{"None", "Grayscale", "Sepia", "Invert",        "Vintage",
                                                   "Warm", "Cool",      "Fade",  "High Contrast", "Noir"};
        QTest::newRow("blur top") << 5 << "editorTopBar5" << QStringList{back, "محو", done};
        // A slider has no text that textsOfWidget collects, so this bar comes down to a single
        // "0".
        QTest::newRow("blur bar") << 5 << "editorBlurBar" << QStringList{"0"};
        // There is no row for the emoji picker itself; emojiBarIsPersian checks its tabs and
        // search hint.
        QTest::newRow("emoji top") << 6 << "editorTopBar6" << QStringList{back, "ایموجی", done};
    }
    void bars()
    {
        QFETCH(int, tool);
        QFETCH(QString, bar);
        QFETCH(QStringList, texts);
        MyCrop *crop = open(white(200, 100));
        if (tool >= 0)
            QVERIFY(click(crop, QStringList{"نقاشی", "متن", "برش / چرخش", "تنظیمات", "فیلتر", "محو", "ایموجی"}[tool]));
        // In the rows with -1 nothing was clicked, so this also fixes the value of the state
        // without a tool.
        QCOMPARE(int(crop->tool()), tool);
        QWidget *w = crop->findChild<QWidget *>(bar);
        QVERIFY(w);
        // Checked separately because textsOf starts from the layout and would read a hidden bar
        // just as well.
        QVERIFY(w->isVisible());
        QStringList got;
        textsOf(w->layout(), got);
        QCOMPARE(got, texts);
    }

    void penColourFromTheDialog()
    {
        // The pen takes the colour dialog's eight digits, typed in its field and chosen.
        MyCrop *crop = open(white(200, 100));
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        QVERIFY(click(crop, QStringLiteral("رنگ")));
        // A QPointer becomes null when the dialog is destroyed, which lets the test watch it close
        // without touching a dead object.
        QPointer<ColorPickerDialog> dialog = crop->findChild<ColorPickerDialog *>();
        QVERIFY(dialog);
        QLineEdit *field = dialog->picker()->hexPicker()->field();
        // The pen's starting colour. moveAndZoomThenDraw draws with it unchanged and expects isRed
        // to accept it.
        QCOMPARE(field->text(), QStringLiteral("E53935"));
        field->setFocus();
        field->setText(QStringLiteral("123456"));
        QTest::keyClick(field, Qt::Key_Return);
        // Return in the field must take the digits without closing the dialog; choosing is a
        // separate click.
        QVERIFY(!dialog.isNull());
        dialog->findChild<QAbstractButton *>(QStringLiteral("choose"))->click();
        // The dialog may be deleted later from the event loop, so this keeps the loop running
        // until the pointer is null or the time is up.
        QTRY_VERIFY(dialog.isNull());
        // Two digits per channel: 12, 34 and 56 in hexadecimal are 18, 52 and 86.
        QCOMPARE(crop->editorCanvas()->paintSettings().color, QColor(0x12, 0x34, 0x56));
    }

    void emojiBarIsPersian()
    {
        MyCrop *crop = open(white(200, 100));
        QVERIFY(click(crop, QStringLiteral("ایموجی")));
        auto *picker = crop->findChild<MyEmojiPicker *>();
        QVERIFY(picker && picker->isVisible());
        QStringList tabs;
        for (int i = 0; i < picker->categories()->count(); ++i)
            tabs << picker->categories()->tabText(i);
        QCOMPARE(tabs, (QStringList{"اخیر", "شکلک‌ها و افراد", "حیوانات و طبیعت", "خوراکی و نوشیدنی",
                                    "فعالیت‌ها", "سفر و مکان‌ها", "اشیا", "نمادها",
                                    "پرچم‌ها"}));
        QCOMPARE(picker->searchField()->placeholderText(), QStringLiteral("جستجو"));
        // Tab 0 holds the recently used emojis and so depends on earlier use; tab 1 is the first
        // with fixed content.
        picker->categories()->setCurrentIndex(1);
        QVERIFY(picker->grid()->count() > 50);

        // The chosen emoji becomes a selected layer; the editor stays and the bar closes.
        picker->choose(QStringLiteral("😀"));
        QCOMPARE(nav->top(), crop);
        QCOMPARE(crop->tool(), MyCrop::Tool::None);
        QCOMPARE(crop->state().layers.size(), 1);
        // A copy, not a reference: the drag below changes the layer in the state, and the old
        // scale and angle are needed for comparison.
        const ImageEdit::Layer l = crop->state().layers[0];
        QCOMPARE(l.kind, ImageEdit::Layer::Emoji);
        QCOMPARE(crop->editorCanvas()->selectedLayer(), l.id);
        QVERIFY(bar(crop, "editorLayerBar")->isVisible());
        QVERIFY(!buttonOf(bar(crop, "editorLayerBar"), QStringLiteral("ویرایش"))); // only text layers are edited

        // Dragging the corner handle outwards turns and enlarges it.
        ImageEditorCanvas *c = crop->editorCanvas();
        const QPointF h = c->handlePos();
        const QPointF centre = c->pictureToWidget().map(l.pos);
        // The pointer ends twice as far from the centre as the handle began, which should roughly
        // double the scale and clears the bound of 1.5. The extra 20 downwards bends the path off
        // the straight ray, so the angle changes as well.
        drag(c, {h, h + (h - centre) * 0.5, h + (h - centre) + QPointF(0, 20)});
        const ImageEdit::Layer turned = crop->state().layers[0];
        QVERIFY(turned.scale > l.scale * 1.5);
        QVERIFY(std::abs(turned.angle - l.angle) > 1);
        QVERIFY(!decoded(crop->editedPng()).isNull());
    }

    void freeStrokeUndoAndRedo()
    {
        const QImage picture = white(200, 100);
        MyCrop *crop = open(picture);
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        QCOMPARE(crop->editorCanvas()->paintSettings().tool, Paint::Free); // selected at the start
        crop->setPaintColor(Qt::red);
        drag(crop->editorCanvas(), along(crop->editorCanvas(), {20, 50}, {180, 50}));
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        QCOMPARE(crop->tool(), MyCrop::Tool::None);

        const QImage drawn = decoded(crop->editedPng());
        // Drawing on a scaled view must not change the size of the result, which is that of the
        // opened picture.
        QCOMPARE(drawn.size(), picture.size());
        QVERIFY(isRed(drawn.pixel(100, 50)));
        // The stroke runs from x = 20 to 180 at y = 50. Ink may reach 6 pixels to either side and
        // 8 past the ends, which leaves room for the line's width, its round end and antialiasing;
        // everything outside must still be white.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (std::abs(y - 50) > 6 || x < 12 || x > 188)
                    QVERIFY2(isWhite(drawn.pixel(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));

        QVERIFY(clickNamed(crop, QStringLiteral("editorUndo")));
        // Exact equality: undoing the last step has to return the opened pixels, not a redrawn
        // approximation of them.
        QCOMPARE(decoded(crop->editedPng()), picture);
        // The whole visit to the paint bar is one step in the main history, so a single undo
        // empties it.
        QVERIFY(!crop->canUndo());
        QVERIFY(clickNamed(crop, QStringLiteral("editorRedo")));
        QCOMPARE(decoded(crop->editedPng()), drawn);

        // Within the paint bar its own undo takes back one stroke; "بازگشت" drops the bar's work.
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        drag(crop->editorCanvas(), along(crop->editorCanvas(), {20, 20}, {180, 20}));
        // The stroke confirmed earlier is still a layer, so the new one makes two. The undo that
        // follows takes away the new one alone.
        QCOMPARE(crop->state().layers.size(), 2);
        QVERIFY(clickNamed(crop, QStringLiteral("editorUndo")));
        QCOMPARE(crop->state().layers.size(), 1);
        drag(crop->editorCanvas(), along(crop->editorCanvas(), {20, 80}, {180, 80}));
        QVERIFY(clickNamed(crop, QStringLiteral("editorBack")));
        // Leaving through editorBack drops the stroke at y = 80 but keeps the one confirmed in the
        // earlier visit.
        QCOMPARE(decoded(crop->editedPng()), drawn);
    }

    void shapesFromTheirBar_data()
    {
        // centreInked says whether the pixel in the middle of the drag is coloured: not for
        // outlines, but for filled shapes and for the line and arrow, whose diagonal runs through
        // it.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<bool>("centreInked");
        QTest::newRow("rectangle") << "مستطیل" << false << false;
        QTest::newRow("filled rectangle") << "مستطیل" << true << true;
        QTest::newRow("filled circle") << "دایره" << true << true;
        QTest::newRow("filled hexagon") << "Hexagon" << true << true;
        QTest::newRow("star") << "Custom 1" << false << false;
        QTest::newRow("filled star") << "Custom 1" << true << true;
        QTest::newRow("filled heart") << "Custom 2" << true << true;
        QTest::newRow("filled triangle") << "Custom 3" << true << true;
        QTest::newRow("line") << "خط" << false << true;
        QTest::newRow("arrow") << "فلش" << false << true;
    }
    void shapesFromTheirBar()
    {
        QFETCH(QString, tool);
        QFETCH(bool, fill);
        QFETCH(bool, centreInked);
        MyCrop *crop = open(white(200, 200));
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        QVERIFY(click(crop, tool));
        // Looked up rather than clicked, because the test needs the button's enabled state and
        // sets it to a known value instead of toggling it.
        auto *fillButton = buttonOf(bar(crop, "editorPaintBar"), QStringLiteral("تغییر حالت پُر"));
        QVERIFY(fillButton);
        if (fill) {
            QVERIFY(fillButton->isEnabled());
            fillButton->setChecked(true);
        }
        // Corner to corner, through the middle for the lines.
        drag(crop->editorCanvas(), along(crop->editorCanvas(), {40, 40}, {160, 160}));
        QCOMPARE(crop->state().layers.size(), 1);
        const QImage out = decoded(crop->editedPng());
        // The drag spans 40 to 160 on both axes, so its middle is (100, 100).
        QCOMPARE(!isWhite(out.pixel(100, 100)), centreInked);
        // This pixel lies outside the dragged square, so ink here would mean the shape was
        // misplaced or the whole picture was filled.
        QVERIFY(isWhite(out.pixel(10, 190)));
    }

    // Each button of the paint bar selects the tool of its name.
    void paintButtonsSelectTheirTool_data()
    {
        // The rows are a sample of the bar's buttons. That the free pen is the tool at the start
        // is checked in freeStrokeUndoAndRedo.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tool");
        QTest::newRow("arrow") << "فلش" << int(Paint::Arrow);
        QTest::newRow("free arrow start") << "Freestyle arrow start" << int(Paint::FreeArrowStart);
        QTest::newRow("free arrow both") << "Freestyle arrow start-end" << int(Paint::FreeArrowBoth);
        QTest::newRow("line") << "خط" << int(Paint::Line);
        QTest::newRow("custom 3") << "Custom 3" << int(Paint::Custom3);
        QTest::newRow("pixelate") << "پیکسلی" << int(Paint::Pixelate);
        QTest::newRow("eraser") << "پاک‌کن" << int(Paint::Eraser);
    }
    void paintButtonsSelectTheirTool()
    {
        QFETCH(QString, text);
        QFETCH(int, tool);
        MyCrop *crop = open(white(100, 100));
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        QVERIFY(click(crop, text));
        QCOMPARE(int(crop->editorCanvas()->paintSettings().tool), tool);
    }

    // A hand-drawn arrow has its head at the end (or ends) its tool names, pointing outwards.
    void freeArrowHeads_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("headAtStart");
        QTest::addColumn<bool>("headAtEnd");
        QTest::newRow("start") << "Freestyle arrow start" << true << false;
        QTest::newRow("end") << "Freestyle arrow end" << false << true;
        QTest::newRow("both") << "Freestyle arrow start-end" << true << true;
    }
    void freeArrowHeads()
    {
        QFETCH(QString, tool);
        QFETCH(bool, headAtStart);
        QFETCH(bool, headAtEnd);
        MyCrop *crop = open(white(200, 200));
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        QVERIFY(click(crop, tool));
        crop->setPaintColor(Qt::red);
        // 24 steps over 120 pixels put a point every 5 pixels, on a level line so that the
        // direction at both ends is plain.
        drag(crop->editorCanvas(), along(crop->editorCanvas(), {40, 100}, {160, 100}, 24));
        QCOMPARE(crop->state().layers.size(), 1);
        // The expected length of a head's strokes, three line widths but at least 10. It has to
        // follow the drawing code: a width of 4 gives 12, a width of 2 gives 10.
        const double len = std::max(crop->state().layers[0].width * 3.0, 10.0);
        const QImage out = decoded(crop->editedPng());
        // Along each head's upper stroke, clear of the line itself.
        const QPointF back(std::cos(0.5) * len * 0.7, std::sin(0.5) * len * 0.7);
        // The point checked is 70% along a head stroke that leaves the line at 0.5 radians, about
        // 29 degrees. With len = 12 back is about (7.4, 4.0), so the end is checked at (153, 96)
        // and the start at (47, 96), above a 4 pixel line covering y = 98 to 102.
        const QPoint atEnd = (QPointF(160, 100) - back).toPoint();
        const QPoint atStart = (QPointF(40, 100) + QPointF(back.x(), -back.y())).toPoint();
        QCOMPARE(isRed(out.pixel(atEnd)), headAtEnd);
        QCOMPARE(isRed(out.pixel(atStart)), headAtStart);
        QVERIFY(isRed(out.pixel(100, 100)));
    }

    // A large photo is decoded off the UI thread: the page says it is preparing and its tools
    // wait; a large file that is no picture ends with the unreadable message.
    void largePictureIsPreparedInTheBackground()
    {
        const QByteArray big = png(noise(1100, 1100));
        // Checks the test's own premise. 1100 x 1100 random pixels hold about 3.6 million bytes of
        // colour that barely compress, so the file is well over 2 MiB.
        QVERIFY(big.size() > 2 * 1024 * 1024);
        MyCrop::Params params;
        params.imageBytes = big;
        // Built by hand because open() waits until the picture is ready, and the state before that
        // is what is examined here.
        auto *crop = new MyCrop(std::move(params));
        QSignalSpy ready(crop, &MyCrop::prepared);
        nav->push(crop);
        // Asked right after the push, before this test waits for anything, while decoding is still
        // under way.
        QVERIFY(crop->preparing());
        QVERIFY(!crop->pictureLoaded());
        QVERIFY(crop->editorCanvas()->message().contains(
            QStringLiteral("در حال آماده‌سازی ویرایشگر")));
        QVERIFY(crop->editorCanvas()->message().contains(QStringLiteral("لطفاً صبر کنید...")));
        crop->openTool(MyCrop::Tool::Paint);
        // A tool asked for during preparation is refused rather than remembered, so none is open.
        QCOMPARE(crop->tool(), MyCrop::Tool::None);
        QVERIFY(ready.wait(10000));
        QVERIFY(!crop->preparing());
        QVERIFY(crop->pictureLoaded());
        QVERIFY(crop->editorCanvas()->message().isEmpty());
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        QCOMPARE(crop->tool(), MyCrop::Tool::Paint);
        Common::closePage(crop);

        MyCrop::Params junk;
        // 3 MiB of one letter: above the size checked for the first file, but not an image.
        junk.imageBytes = QByteArray(3 * 1024 * 1024, 'x');
        auto *bad = new MyCrop(std::move(junk));
        QSignalSpy badReady(bad, &MyCrop::prepared);
        nav->push(bad);
        // prepared also comes when decoding fails, so it means finished, not loaded;
        // pictureLoaded() tells the two apart.
        QVERIFY(badReady.wait(10000));
        QVERIFY(!bad->pictureLoaded());
        QCOMPARE(bad->editorCanvas()->message(), QStringLiteral("این فایل تصویر قابل خواندن نیست."));
        Common::closePage(bad);
    }

    void polygonByTaps()
    {
        MyCrop *crop = open(white(200, 200));
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        QVERIFY(click(crop, QStringLiteral("چندضلعی")));
        ImageEditorCanvas *c = crop->editorCanvas();
        // A press and release on the same spot is a tap, and each tap sets one corner.
        for (QPointF p : {QPointF(100, 20), QPointF(180, 150), QPointF(20, 150)}) {
            mouse(c, QEvent::MouseButtonPress, c->pictureToWidget().map(p), Qt::LeftButton);
            mouse(c, QEvent::MouseButtonRelease, c->pictureToWidget().map(p), Qt::NoButton);
        }
        QCOMPARE(crop->state().layers.size(), 0); // open until it is closed
        // A tap on the first corner closes the polygon. It is not stored as a corner itself, hence
        // three points after four taps.
        const QPointF first = c->pictureToWidget().map(QPointF(100, 20));
        mouse(c, QEvent::MouseButtonPress, first, Qt::LeftButton);
        mouse(c, QEvent::MouseButtonRelease, first, Qt::NoButton);
        QCOMPARE(crop->state().layers.size(), 1);
        QCOMPARE(crop->state().layers[0].points.size(), 3);
    }

    void moveAndZoomThenDraw()
    {
        MyCrop *crop = open(white(200, 100));
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        QVERIFY(click(crop, QStringLiteral("بزرگ‌نمایی")));
        ImageEditorCanvas *c = crop->editorCanvas();
        const QRectF before = c->pictureRect();
        // An angle delta of 360 is three notches of an ordinary wheel at 120 each. The pointer is
        // at the middle of the canvas.
        QWheelEvent wheel(c->rect().center(), c->mapToGlobal(c->rect().center()), QPoint(), QPoint(0, 360),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(c, &wheel);
        QVERIFY(c->zoom() > 1.5);
        const QRectF zoomed = c->pictureRect();
        QVERIFY(zoomed.width() > before.width() * 1.5);
        const QPointF mid = c->rect().center();
        drag(c, {mid, mid + QPointF(25, 0), mid + QPointF(50, 0)});
        // The picture follows the pointer one to one in widget pixels, whatever the zoom: 25 and
        // then 50 to the right move its left edge by 50 in total.
        QCOMPARE(c->pictureRect().left(), zoomed.left() + 50);
        QVERIFY(crop->state().layers.isEmpty()); // moving draws nothing

        // Drawn in the zoomed view, the stroke lands on the picture where it was drawn.
        QVERIFY(click(crop, QStringLiteral("آزاد")));
        crop->findChild<QSlider *>(QStringLiteral("editorLineWidth"))->setValue(20); // on the screen
        drag(c, along(c, {80, 50}, {120, 50}));
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        const QImage out = decoded(crop->editedPng());
        QVERIFY(isRed(out.pixel(100, 50)));
        // The width is in screen pixels, so on the picture it shrinks with the view's scale: at a
        // scale of 2, 20 would become 10 and cover y = 45 to 55. Ten pixels below the line's
        // middle must therefore be white.
        QVERIFY(isWhite(out.pixel(100, 60)));
        // Twenty pixels left of where the stroke starts; ink here would mean that the pan was not
        // taken into account.
        QVERIFY(isWhite(out.pixel(60, 50)));
    }

    void textSettings()
    {
        MyCrop *crop = open(white(300, 200));
        QVERIFY(click(crop, QStringLiteral("متن")));
        crop->findChild<QPlainTextEdit *>(QStringLiteral("editorTextInput"))
            ->setPlainText(QStringLiteral("متن\nدو خط"));
        // Reads the state afresh on each call, since each click changes the layer. value(0) gives
        // a default layer instead of failing when there is none.
        auto layer = [&] { return crop->state().layers.value(0); };
        QCOMPARE(layer().align, Qt::Alignment(Qt::AlignHCenter));
        // The button steps through the alignments, from centre to right and then left.
        // AlignAbsolute keeps Qt from swapping left and right for right-to-left text.
        QVERIFY(click(crop, QStringLiteral("تراز متن")));
        QCOMPARE(layer().align, Qt::AlignRight | Qt::AlignAbsolute);
        QVERIFY(click(crop, QStringLiteral("تراز متن")));
        QCOMPARE(layer().align, Qt::AlignLeft | Qt::AlignAbsolute);
        // Measured before the size changes, to show that the layer's box grows with the font and
        // not just the stored number.
        const double height = ImageEdit::localBounds(layer()).height();
        crop->findChild<QSlider *>(QStringLiteral("editorFontSize"))->setValue(64);
        QCOMPARE(layer().fontSize, 64.0);
        QVERIFY(ImageEdit::localBounds(layer()).height() > height * 1.5);
        // Three clicks in a row go through both backgrounds and end at none, so the order of this
        // list is part of the check.
        for (auto expected : {ImageEdit::TextBackground::Filled, ImageEdit::TextBackground::Translucent,
                              ImageEdit::TextBackground::None}) {
            QVERIFY(click(crop, QStringLiteral("حالت پس‌زمینه")));
            QCOMPARE(layer().background, expected);
        }
        // Leaving the bar with "بازگشت" writes nothing.
        QVERIFY(clickNamed(crop, QStringLiteral("editorBack")));
        // While the bar was open the text was already a layer in the state, as layer() showed, so
        // leaving has to take it out again.
        QVERIFY(crop->state().layers.isEmpty());
        QVERIFY(!crop->canUndo());
    }

    void eraserTakesStrokesNotThePicture()
    {
        // On noise, unlike on white, rubbing out the picture itself would be visible at the final
        // comparison.
        const QImage picture = noise(200, 100);
        MyCrop *crop = open(picture);
        QVERIFY(click(crop, QStringLiteral("متن")));
        crop->findChild<QPlainTextEdit *>(QStringLiteral("editorTextInput"))->setPlainText(QStringLiteral("سلام"));
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        // Taken before the strokes exist; the picture must come back to exactly this.
        const QByteArray withText = crop->editedPng();
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        drag(crop->editorCanvas(), along(crop->editorCanvas(), {20, 80}, {180, 80}));
        drag(crop->editorCanvas(), along(crop->editorCanvas(), {20, 90}, {180, 90}));
        QCOMPARE(crop->state().layers.size(), 3);
        QVERIFY(click(crop, QStringLiteral("پاک‌کن")));
        // Across both strokes and the text in the middle.
        drag(crop->editorCanvas(), along(crop->editorCanvas(), {100, 10}, {100, 99}));
        // Both strokes are gone as wholes although the eraser crossed each at one place, and the
        // text it also crossed has stayed.
        QCOMPARE(crop->state().layers.size(), 1);
        QCOMPARE(crop->state().layers[0].kind, ImageEdit::Layer::Text);
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        QCOMPARE(decoded(crop->editedPng()), decoded(withText));
    }

    void tune_data()
    {
        QTest::addColumn<QList<int>>("values"); // per slider, in the bar's order
        // check picks which of the conditions at the end of tune() applies to the row.
        QTest::addColumn<int>("check"); // 0 unchanged, 1 mid grey raised, 2 no colour
        QTest::newRow("all at zero") << QList<int>(9, 0) << 0;
        QTest::newRow("brightness +50") << QList<int>{50, 0, 0, 0, 0, 0, 0, 0, 0} << 1;
        QTest::newRow("saturation -100") << QList<int>{0, 0, -100, 0, 0, 0, 0, 0, 0} << 2;
    }
    void tune()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, check);
        // Noise with a 10 x 10 block of mid grey in its corner, so that the brightness row has a
        // known pixel to look at.
        QImage picture = noise(120, 80);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                picture.setPixel(x, y, qRgb(128, 128, 128));
        MyCrop *crop = open(picture);
        QVERIFY(click(crop, QStringLiteral("تنظیمات")));
        // One slider serves all nine values; clicking a label decides which of them it edits.
        auto *slider = crop->findChild<QSlider *>(QStringLiteral("editorTuneSlider"));
        const QStringList labels{"روشنایی", "کنتراست", "اشباع", "نوردهی",  "ته‌رنگ",
                                 "دما",     "شارپنس",  "محو",   "درخشندگی"};
        // Every slider moved and set again; the last value counts.
        for (int i = 0; i < 9; ++i) {
            QVERIFY(click(crop, labels[i]));
            QCOMPARE(slider->minimum(), -100);
            QCOMPARE(slider->maximum(), 100);
            // The detour matters for zeros: a slider already at 0 sends no change when set to 0.
            // Going through 37 first makes the value really change and return, so leftovers of the
            // intermediate preview would show in the result.
            slider->setValue(37);
            slider->setValue(values[i]);
            QCOMPARE(slider->value(), values[i]);
        }
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        const QImage out = decoded(crop->editedPng());
        // With all values back at zero the result must equal the opened picture exactly, so zero
        // has to mean no processing at all.
        if (check == 0)
            QCOMPARE(out, picture);
        // The pixel is inside the grey block and started at 128.
        if (check == 1)
            QVERIFY(qRed(out.pixel(5, 5)) > 170);
        // Without colour the three channels of a pixel are equal, which is checked for the whole
        // picture.
        if (check == 2)
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x)
                    QVERIFY(qRed(out.pixel(x, y)) == qGreen(out.pixel(x, y))
                            && qGreen(out.pixel(x, y)) == qBlue(out.pixel(x, y)));
    }

    void filtersAndBlur()
    {
        QImage picture = white(100, 60);
        // Red in the upper left quarter, white elsewhere, so each filter can be checked on two
        // known colours.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x)
                picture.setPixel(x, y, qRgb(255, 0, 0));
        MyCrop *crop = open(picture);
        QVERIFY(click(crop, QStringLiteral("فیلتر")));
        QVERIFY(click(crop, QStringLiteral("Grayscale")));
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        QImage out = decoded(crop->editedPng());
        // The weighted grey of pure red: 0.299 x 255 is 76.2, so 76. White stays white.
        QCOMPARE(QColor(out.pixel(10, 10)), QColor(76, 76, 76));
        QCOMPARE(QColor(out.pixel(80, 50)), QColor(255, 255, 255));
        QVERIFY(click(crop, QStringLiteral("فیلتر")));
        QVERIFY(click(crop, QStringLiteral("Invert")));
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        out = decoded(crop->editedPng());
        // A new filter replaces the old one. Inverting the opened red gives (0, 255, 255);
        // inverting the earlier grey of 76 would have given 179 in each channel.
        QCOMPARE(QColor(out.pixel(10, 10)), QColor(0, 255, 255));
        QCOMPARE(QColor(out.pixel(80, 50)), QColor(0, 0, 0));

        QVERIFY(click(crop, QStringLiteral("محو")));
        auto *slider = crop->findChild<QSlider *>(QStringLiteral("editorBlurSlider"));
        QCOMPARE(slider->maximum(), 20);
        slider->setValue(8);
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        out = decoded(crop->editedPng());
        const QRgb edge = out.pixel(50, 15); // the corner of the two colours is soft now
        // The blur works on the inverted picture, where green is 255 left of x = 50 and 0 from
        // there on. A value in between at this first pixel on the dark side shows that the colours
        // ran into each other.
        QVERIFY(qGreen(edge) > 10 && qGreen(edge) < 245);
        // 45 pixels from the other colour in x and 25 in y, beyond the reach of this blur, so the
        // black must be untouched.
        QCOMPARE(QColor(out.pixel(95, 55)), QColor(0, 0, 0));
    }

    void previewsUseAViewSizedCopy()
    {
        MyCrop *crop = open(noise(3000, 2000));
        // setTune opens its tool itself; other tests press the tool's confirm button straight
        // after such a call.
        crop->setTune(ImageTune::Brightness, 20);
        const QImage &preview = crop->editorCanvas()->preview();
        // The upper bound shows that the preview is not the full picture, the lower one that it is
        // still fine enough for a window 900 wide.
        QVERIFY(preview.width() < 3000 && preview.width() >= 800);
        QCOMPARE(crop->state().tune.v[ImageTune::Brightness], 20);
    }

    void textLayerMovesAndGoes()
    {
        MyCrop *crop = open(white(300, 200));
        QVERIFY(click(crop, QStringLiteral("متن")));
        auto *input = crop->findChild<QPlainTextEdit *>(QStringLiteral("editorTextInput"));
        input->setPlainText(QStringLiteral("سلام دنیا"));
        QVERIFY(click(crop, QStringLiteral("حالت پس‌زمینه"))); // a box in the text's colour
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        QCOMPARE(crop->state().layers.size(), 1);
        const ImageEdit::Layer l = crop->state().layers[0];
        QCOMPARE(l.kind, ImageEdit::Layer::Text);
        QCOMPARE(l.family, AppFonts::defaultFamily());
        QCOMPARE(l.background, ImageEdit::TextBackground::Filled);

        // Drawn inside its box only, and not empty.
        const QImage out = decoded(crop->editedPng());
        // Rounded outwards to whole pixels and widened by one on each side, so that antialiased
        // edges of the box do not count as ink outside it.
        const QRect box = ImageEdit::shape(l).boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
        int inked = 0, dark = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                if (isWhite(out.pixel(x, y)))
                    continue;
                QVERIFY2(box.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++inked;
                // The comparison adds 1 for a dark pixel and 0 otherwise.
                dark += qRed(out.pixel(x, y)) < 60;
            }
        QVERIFY(inked > 50);
        QVERIFY(dark > 20); // black letters on the white box

        // Right to left: the same text drawn left to right comes out differently.
        ImageEdit::Layer plain = l;
        // Without the box and in black, the letters themselves are what differs between the two
        // renderings on white.
        plain.background = ImageEdit::TextBackground::None;
        plain.color = Qt::black;
        plain.text = QStringLiteral("سلام ab"); // the Latin word goes left of the Persian one
        QImage rtl(400, 200, QImage::Format_ARGB32_Premultiplied), ltr(rtl.size(), rtl.format());
        rtl.fill(Qt::white);
        ltr.fill(Qt::white);
        {
            // The inner block ends the painter before the image is compared; the same holds for
            // the second one.
            QPainter p(&rtl);
            ImageEdit::paintLayer(p, plain);
        }
        {
            QPainter p(&ltr);
            // Repeats the layer's drawing by hand from its own transform, family, size and bounds,
            // but with the direction forced to left to right. The padding of 0.35 font sizes, 14
            // for a size of 40, keeps the text off the box's edge.
            p.setTransform(ImageEdit::layerTransform(plain));
            QFont f(plain.family);
            f.setPixelSize(int(plain.fontSize));
            p.setFont(f);
            const QRectF r = ImageEdit::localBounds(plain);
            const double pad = plain.fontSize * 0.35;
            p.drawText(r.adjusted(pad, pad, -pad, -pad), Qt::AlignCenter | Qt::TextForceLeftToRight, plain.text);
        }
        QVERIFY(rtl != ltr);

        // Tapped it is selected; dragged it moves; undo puts it back.
        ImageEditorCanvas *c = crop->editorCanvas();
        const QPointF at = c->pictureToWidget().map(l.pos);
        drag(c, {at, at + QPointF(20, 10), at + QPointF(40, 20)});
        QCOMPARE(c->selectedLayer(), l.id);
        const QPointF moved = crop->state().layers[0].pos;
        // The drag is about 45 pixels long on the screen and shorter on the picture: at a view
        // scale of 3 some 15 pixels, still above 10.
        QVERIFY(QLineF(moved, l.pos).length() > 10);
        QVERIFY(bar(crop, "editorLayerBar")->isVisible());
        // The drag sent two moves, yet one undo restores the position, so a drag counts as one
        // step.
        QVERIFY(clickNamed(crop, QStringLiteral("editorUndo")));
        QCOMPARE(crop->state().layers[0].pos, l.pos);

        // "ویرایش" opens the text bar on it.
        mouse(c, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(c, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QVERIFY(click(crop, QStringLiteral("ویرایش")));
        QCOMPARE(crop->tool(), MyCrop::Tool::Text);
        // input was fetched before the bar was closed and reopened; the bar keeps its widget and
        // fills it with the layer's text.
        QCOMPARE(input->toPlainText(), QStringLiteral("سلام دنیا"));
        input->setPlainText(QStringLiteral("خداحافظ"));
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        // Editing changes the existing layer rather than adding a second one.
        QCOMPARE(crop->state().layers.size(), 1);
        QCOMPARE(crop->state().layers[0].text, QStringLiteral("خداحافظ"));

        // "حذف" removes it.
        mouse(c, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(c, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QVERIFY(click(crop, QStringLiteral("حذف")));
        QVERIFY(crop->state().layers.isEmpty());
        QCOMPARE(decoded(crop->editedPng()), white(300, 200));
    }

    void cropDrawRotateConfirm()
    {
        const QString file = env->path(QStringLiteral("out/edited.png"));
        // The callback writes to this by reference, so it must live until the page has finished;
        // the wait for the page to close below sees to that.
        QString handed;
        MyCrop *crop = open(white(300, 200), {.imageName = QStringLiteral("x"),
                                              .onDone = [&](const QString &path, const QByteArray &) { handed = path; },
                                              .extention = QStringLiteral("png"),
                                              .outputFilePath = file});
        QVERIFY(click(crop, QStringLiteral("برش / چرخش")));
        // Pins the meaning of index 2 before it is used, so a reordered list of ratios fails here
        // and not at a puzzling size.
        QCOMPARE(ImageCrop::ratios()[2].label, QStringLiteral("1*1"));
        crop->setRatio(2);
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        // The largest square in 300 x 200 has sides of 200.
        QCOMPARE(ImageEdit::shownSize(QSize(300, 200), crop->state().crop), QSize(200, 200));

        // A thick line along the top of the square as shown.
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        crop->findChild<QSlider *>(QStringLiteral("editorLineWidth"))->setValue(20);
        crop->setPaintColor(Qt::red);
        // along() takes coordinates of the opened picture, while the line is planned on the
        // cropped view. If the square starts at x = 50, (30, 20) as shown is (80, 20) on the
        // picture.
        const QTransform toPicture = ImageEdit::shownToPicture(QSize(300, 200), crop->state().crop);
        drag(crop->editorCanvas(),
             along(crop->editorCanvas(), toPicture.map(QPointF(30, 20)), toPicture.map(QPointF(170, 20))));
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        crop->rotate();
        // rotate() opens the crop tool, so the turn has to be confirmed like any work in a bar.
        QCOMPARE(crop->tool(), MyCrop::Tool::Crop);
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        QVERIFY(clickNamed(crop, QStringLiteral("cropDone")));
        // The page leaves the stack once saving is done, which may take some turns of the event
        // loop; only then are the path and the file checked.
        QTRY_VERIFY(nav->top() != crop);
        QCOMPARE(handed, file);
        const QImage out(file);
        QCOMPARE(out.size(), QSize(200, 200));
        // Turned clockwise, the top edge is now the right edge.
        QVERIFY(isRed(out.pixel(180, 100)));
        QVERIFY(isWhite(out.pixel(20, 100)));
        QVERIFY(isWhite(out.pixel(100, 20)));
        QVERIFY(isWhite(out.pixel(100, 180)));
    }

    void undoReachesTheOpenedPicture()
    {
        const QImage picture = noise(160, 120);
        MyCrop *crop = open(picture);
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        drag(crop->editorCanvas(), along(crop->editorCanvas(), {10, 10}, {150, 110}));
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        crop->setTune(ImageTune::Contrast, 40);
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        crop->setFilter(2);
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        crop->setBlur(3);
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        // An emoji is a step of its own at once, with no tool to confirm, unlike the changes
        // before it.
        crop->addEmoji(QStringLiteral("🌟"));
        crop->rotate();
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        // One quarter turn swaps the sides of 160 x 120.
        QCOMPARE(decoded(crop->editedPng()).size(), QSize(120, 160));
        int steps = 0;
        // The limit of 20 ends the loop even if canUndo() never becomes false.
        while (crop->canUndo() && steps < 20) {
            QVERIFY(clickNamed(crop, QStringLiteral("editorUndo")));
            ++steps;
        }
        // Paint, tune, filter, blur, emoji and rotation: one step each.
        QCOMPARE(steps, 6);
        QCOMPARE(decoded(crop->editedPng()), picture);
        for (int i = 0; i < 6; ++i)
            crop->redo();
        // The stroke and the emoji. Together with the turn and the blur this shows that redo
        // brings back steps of different kinds.
        QCOMPARE(crop->state().layers.size(), 2);
        QCOMPARE(crop->state().crop.quarterTurns, 1);
        QCOMPARE(crop->state().blur, 3);
    }

    void leavingAToolDropsItsWork()
    {
        MyCrop *crop = open(noise(80, 60));
        crop->setTune(ImageTune::Exposure, 60);
        // An unconfirmed change already counts as something to undo while the tool is open.
        QVERIFY(crop->canUndo());
        QTest::keyClick(crop, Qt::Key_Escape);
        QCOMPARE(crop->tool(), MyCrop::Tool::None);
        // Compared with a default state, so nothing of the dropped exposure may remain in any
        // field that takes part in the comparison.
        QCOMPARE(crop->state(), ImageEdit::State{});
        QVERIFY(!crop->canUndo());
    }

    // KESTROVA_SHOT_DIR keeps the pictures for a look.
    void rendersInBothThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }
    void rendersInBothThemes()
    {
        QFETCH(int, theme);
        // Set before open(), so the page is built in the row's theme.
        G::selected_theme_id = theme;
        const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        QImage photo(900, 600, QImage::Format_ARGB32);
        // A smooth gradient that stays within a byte without clamping: at x = 899 and y = 599 red
        // is 209, green 209 and blue 61.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 900; ++x)
                photo.setPixel(x, y, qRgb(60 + x / 6, 90 + y / 5, 160 - x / 9));
        MyCrop *crop = open(photo);
        // Grabs the whole window and checks that it is not blank. A failed check records the
        // failure and returns from this lambda, so the steps after the call still run.
        auto keep = [&](const QString &name) {
            QTest::qWait(30);
            const QImage img = window->grab().toImage();
            QSet<QRgb> colours;
            // Every seventh pixel in both directions is enough to count colours and keeps the loop
            // short.
            for (int y = 0; y < img.height(); y += 7)
                for (int x = 0; x < img.width(); x += 7)
                    colours.insert(img.pixel(x, y));
            QVERIFY(colours.size() > 3);
            if (!shots.isEmpty())
                img.save(shots + QStringLiteral("/editor_") + name + (theme ? "_dark.png" : "_light.png"));
        };
        QVERIFY(click(crop, QStringLiteral("نقاشی")));
        drag(crop->editorCanvas(), along(crop->editorCanvas(), {100, 100}, {800, 300}));
        keep(QStringLiteral("paint"));
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        QVERIFY(click(crop, QStringLiteral("متن")));
        crop->findChild<QPlainTextEdit *>(QStringLiteral("editorTextInput"))
            ->setPlainText(QStringLiteral("فروشگاه کسترووا"));
        keep(QStringLiteral("text"));
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        // The text was added after the stroke and is therefore the last layer. Tapping it selects
        // it, so the next shot shows the main view with a layer selected.
        const QPointF at = crop->editorCanvas()->pictureToWidget().map(crop->state().layers.last().pos);
        mouse(crop->editorCanvas(), QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(crop->editorCanvas(), QEvent::MouseButtonRelease, at, Qt::NoButton);
        keep(QStringLiteral("main"));
        QVERIFY(click(crop, QStringLiteral("تنظیمات")));
        crop->setTune(ImageTune::Saturation, 50);
        keep(QStringLiteral("tune"));
        QVERIFY(clickNamed(crop, QStringLiteral("editorToolDone")));
        QVERIFY(click(crop, QStringLiteral("فیلتر")));
        keep(QStringLiteral("filter"));
        // No filter was chosen, so the tool is left without confirming.
        QVERIFY(clickNamed(crop, QStringLiteral("editorBack")));
        QVERIFY(click(crop, QStringLiteral("ایموجی")));
        crop->findChild<MyEmojiPicker *>()->categories()->setCurrentIndex(1);
        keep(QStringLiteral("emoji"));
        // The theme is global and would otherwise carry over to whatever runs next in this
        // process.
        G::selected_theme_id = 0;
    }
};

// Supplies main(), which creates the application object and runs the slots. The class with
// Q_OBJECT is defined in a source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestImageEditor)
#include "tst_image_editor.moc"
