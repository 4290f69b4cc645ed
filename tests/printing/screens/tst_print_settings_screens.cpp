// The invoice settings screen, the signature pad and the shipping label sheet driven by their
// widgets: what the settings store and what the print data then prints, the right check and
// confirmations of the bulk number operations, the pictures tab, the pad's strokes from
// synthetic mouse, tablet and touch input, and the label sheet's choices and save.
#include "InvoiceFixture.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "db/LogoUtils.h"
#include "db/Settings.h"
#include "printing/InvoicePrefKeys.h"
#include "printing/MState.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "printing/screens/ActivityInvoiceSettings.h"
#include "printing/screens/ActivityInvoiceSignature.h"
#include "printing/screens/ActivityShippingLable.h"
#include "records/Buy_Sell.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyNumberPicker.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Looks a widget up by object name anywhere below the screen. With the default type it matches
// whatever kind of widget carries the name; a given type must match as well. A null screen gives
// null, so a page that failed to open shows up as a missing widget. Tests negate the result to
// prove that a button isn't there at all.
template <typename T = QWidget>
T *child(QWidget *s, const QString &name)
{
    return s ? s->findChild<T *>(name) : nullptr;
}

// A missing widget counts as not shown. isHidden() looks at the widget's own hidden state, so a
// widget on a tab that isn't in front can still count as shown.
bool shown(QWidget *s, const QString &name)
{
    QWidget *w = child(s, name);
    return w && !w->isHidden();
}

// Loads a document's print data as the print screen does.
void loadPrintData(MState &s)
{
    // The callback may come during initState() or later from the event loop; in the first case the
    // loop below is skipped. After 10 seconds the wait ends without reporting anything, and the
    // caller's comparisons then run on whatever was loaded.
    bool done = false;
    s.initState([&done] { done = true; });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Sends the event straight to the widget and returns after it was handled, so no settling is
// needed between the steps of a stroke. `button` is the one that caused the event and `buttons`
// the state after it: a left press passes left and left, a move passes none and left, a release
// passes left and none.
void mouse(QWidget *w, QEvent::Type type, const QPointF &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// One static device serves the whole run, since the tablet events refer to it by pointer. It is
// created on the first call, when the application already exists, and it declares pressure among
// its capabilities.
const QPointingDevice *stylus()
{
    static QPointingDevice d(QStringLiteral("test stylus"), 4711, QInputDevice::DeviceType::Stylus,
                             QPointingDevice::PointerType::Pen,
                             QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    return &d;
}

// Press and move carry the left button, the release carries none, which matches the state after
// each event. Tilt, rotation and the other axes stay 0, so pressure is the one pen value that
// varies.
void tablet(QWidget *w, QEvent::Type type, const QPointF &pos, double pressure)
{
    QTabletEvent e(type, stylus(), pos, w->mapToGlobal(pos), pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                   type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton,
                   type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
    QCoreApplication::sendEvent(w, &e);
}

// Gives an empty string when no snack bar is up or it has no text widget, so comparing with an
// expected message fails instead of crashing.
QString snackText()
{
    QWidget *snack = Common::currentSnackBar();
    auto *t = snack ? snack->findChild<MyText *>(QStringLiteral("snackText")) : nullptr;
    return t ? t->sourceText() : QString();
}

// Writes the row directly into the table, past the screens, so that a test picks the date and the
// number itself. The returned id is what numberOf() takes to read the number back.
qint64 sale(const QString &dateTime, qint64 number)
{
    return DB::insert(
        QStringLiteral("buy_sell"),
        {{"buyer_id", qint64(5)}, {"seller_id", qint64(-1)}, {"date_time", dateTime}, {"invoice_number", number}},
        false);
}

// Reads the table instead of a record object, so it sees what a bulk operation really wrote. Text
// that isn't a number also converts to 0, so an expected 0 means something only for a row known to
// exist.
qint64 numberOf(qint64 id)
{
    return testdb::row(QStringLiteral("buy_sell"), QStringLiteral("buy_sell_id = %1").arg(id))
        .value("invoice_number")
        .toLongLong();
}

} // namespace

// One window host serves the whole run while each test gets a new account. Anything a test changes
// outside the account, such as the pad's encoder or open pages, is put back in cleanup(). The
// environment is declared first and is therefore destroyed last, after the account and the host.
class tst_PrintSettingsScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    QStringList answers; // the save dialog's answers, in turn; none left is a cancel
    int asked = 0;

    void freshAccount(const char *stem)
    {
        // The old account must be gone before the next one is built. With the assignment alone,
        // the new object would be constructed while the old one was still alive.
        acc.reset();
        acc = std::make_unique<TestAccount>(ScreenHost::freshUser(stem));
    }

    // Opens the page by its name through the hooks, then lets pending work finish before asking
    // for it. The result is null when the page on top is of another type, hence the QVERIFY on it
    // in several tests.
    ActivityInvoiceSettings *openSettings()
    {
        ScreenHooks::open(QStringLiteral("ActivityInvoiceSettings"));
        ScreenHost::settle();
        return host->top<ActivityInvoiceSettings>();
    }
    ActivityInvoiceSignature *openPad()
    {
        ScreenHooks::open(QStringLiteral("ActivityInvoiceSignature"));
        ScreenHost::settle();
        return host->top<ActivityInvoiceSignature>();
    }
    ActivityShippingLable *openLabels(const QVariantList &ids)
    {
        // As the invoice view's sheet opens it.
        ScreenHooks::open(QStringLiteral("ActivityShippingLable"),
                          {{QStringLiteral("ids"), ids}, {QStringLiteral("flag"), false}});
        ScreenHost::settle();
        return host->top<ActivityShippingLable>();
    }
    // Changes the field on the screen and nothing else; the value reaches the store when the
    // screen is saved. Tests use that gap to tell typed values from stored ones.
    static void setText(ActivityInvoiceSettings *s, const char *key, const QString &text)
    {
        s->field(QString::fromLatin1(key))->setText(text);
    }
    // A level logs in as an employee with that right on sales: 0 for none, 1 for own sales, 2 for
    // all sales. No value ends the employee login, so 0 and std::nullopt are different cases: both
    // store 0 as the right, but just the first is an employee.
    static void employee(std::optional<int> editSell)
    {
        Login::setLogAsMarketer(editSell.has_value());
        PrefStore &p = MyPreferences::getPrefrences();
        p.setInt(QStringLiteral("admin"), 0);
        p.setInt(QStringLiteral("edit_sell"), editSell.value_or(0));
    }

private slots:
    void initTestCase()
    {
        // The width matters: savedSignatureReachesTheSettings() expects a 900 wide drawing area in
        // this 1000 wide window.
        host = std::make_unique<ScreenHost>(QSize(1000, 760));
        // Stands in for the file dialog, which would otherwise wait for a user. Each call takes
        // the next queued answer, and an empty path is the cancel.
        ActivityInvoiceA4::setSavePicker([this](QWidget *, const QString &, const QString &) {
            ++asked;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    void cleanupTestCase()
    {
        // The picker's lambda holds `this`, so it is taken out before the test object goes away.
        // The host is then released before the account, so that its pages don't outlive the data
        // they show.
        ActivityInvoiceA4::setSavePicker({});
        host.reset();
        acc.reset();
    }
    void init()
    {
        // Settings, sales and pictures written by one test must not reach the next, as several
        // tests check defaults or an empty store.
        freshAccount("print_settings");
        ActivityInvoiceA4::install();
        answers.clear();
        asked = 0;
    }
    void cleanup()
    {
        // This runs after a failed test too, when the test's own last lines were skipped. The
        // employee login and the encoder are therefore put back here and not in the tests that set
        // them.
        employee(std::nullopt);
        ActivityInvoiceSignature::setEncoder({});
        ScreenHost::closeDialogs();
        // Pages can be stacked: a failure in the middle of savedSignatureReachesTheSettings()
        // leaves the pad above the settings screen, which takes two turns. The loop ends when the
        // top page is none of the three types.
        while (host->top<ActivityInvoiceSettings>() || host->top<ActivityInvoiceSignature>()
               || host->top<ActivityShippingLable>()) {
            Common::closePage(host->top());
            // Lets the closing finish before the loop looks at the top page again.
            ScreenHost::settle();
        }
    }

    // --- The settings screen ---

    // A new account: the defaults of the titles and first numbers, every other text empty.
    void newAccountDefaults()
    {
        ActivityInvoiceSettings *s = openSettings();
        QVERIFY(s);
        QCOMPARE(s->tabs()->count(), 8);
        QCOMPARE(s->tabs()->tabText(5), QStringLiteral("مشخصات فاکتور\nبرگشت از فروش"));
        // Of the 21 keys checked below, these 7 have a default. For the other 14 value() returns a
        // null string, which compares equal to an empty text.
        const QHash<QString, QString> defaults{{"invoice_title", "فاکتور فروش"},
                                               {"invoice_number", "1"},
                                               {"buy_invoice_title", "فاکتور خرید"},
                                               {"buy_invoice_info", "1"},
                                               {"__havaleTitle", "حواله انبار"},
                                               {"pre_invoice_title", "پیش‌فاکتور"},
                                               {"back_product_invoice_title", "فاکتور برگشت از فروش"}};
        int fields = 0;
        for (const QString key : {"seller_name",
                                  "seller_phone",
                                  "seller_address",
                                  "seller_postal_code",
                                  "seller_code_melli",
                                  "seller_shomare_eghtesadi",
                                  "invoice_title",
                                  "invoice_number",
                                  "invoice_info",
                                  "invoice_watermark",
                                  "buy_invoice_title",
                                  "buy_invoice_info",
                                  "buy_invoice_watermark",
                                  "buy_invoice_number",
                                  "__havaleTitle",
                                  "__havaleInfo",
                                  "__havaleWatermark",
                                  "pre_invoice_title",
                                  "pre_invoice_info",
                                  "back_product_invoice_title",
                                  "back_product_invoice_info"}) {
            QVERIFY2(s->field(key), qPrintable(key));
            QCOMPARE(s->field(key)->text(), defaults.value(key));
            ++fields;
        }
        QCOMPARE(fields, 21);
        QVERIFY(!s->showBuyerInfo());
        QVERIFY(!child<MyCheckBox>(s, "havaleShowBuyerInfo")->value());
    }

    // The purchase tab's three fields land under their stored keys, and a purchase then prints
    // that watermark; the delivery-note texts go to the user's preferences.
    void purchaseKeysAndDeliveryNote()
    {
        const InvoiceFixture f = InvoiceFixture::write();
        ActivityInvoiceSettings *s = openSettings();
        // The key names don't match their contents. `buy_invoice_info` holds the first purchase
        // number, so the 70 comes back from getNextBuyInvoiceNumber() at the end.
        // `buy_invoice_number` holds the text printed as the watermark. `buy_invoice_watermark`
        // gets a different text, so a mix-up of the two would show in the print data.
        setText(s, "buy_invoice_info", "70");
        setText(s, "buy_invoice_watermark", "پایان خرید");
        setText(s, "buy_invoice_number", "کپی خرید");
        setText(s, "__havaleTitle", "رسید انبار");
        // The check box is clicked with a simulated mouse, so its tab is brought to the front and
        // laid out first.
        s->tabs()->setCurrentIndex(3);
        ScreenHost::settle();
        QTest::mouseClick(child<MyCheckBox>(s, "havaleShowBuyerInfo"), Qt::LeftButton);
        QVERIFY(s->showBuyerInfo());
        child<QToolButton>(s, "editButton")->click(); // the frame's floating button saves
        QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(drive::dialogText(), QStringLiteral("اطلاعات با موفقیت ذخیره شد."));
        drive::answer(QStringLiteral("باشه"));
        QCOMPARE(host->top<ActivityInvoiceSettings>(), s); // stays open
        QCOMPARE(Settings::getString("buy_invoice_info"), QStringLiteral("70"));
        QCOMPARE(Settings::getString("buy_invoice_watermark"), QStringLiteral("پایان خرید"));
        QCOMPARE(Settings::getString("buy_invoice_number"), QStringLiteral("کپی خرید"));
        QCOMPARE(MyPreferences::getString(ActivityInvoiceSettings::havaleTitlePrefKey()), QStringLiteral("رسید انبار"));
        QCOMPARE(MyPreferences::getString(ActivityInvoiceSettings::havaleShowBuyerInfoPrefKey()), QStringLiteral("1"));
        // The print data is loaded after the save, from a new object, so what it holds comes from
        // the stored values and not from the screen.
        MState purchase;
        purchase.buySellId = f.purchase;
        loadPrintData(purchase);
        QCOMPARE(purchase.invoiceWatermark, QStringLiteral("کپی خرید"));
        MState note;
        note.buySellId = f.sale;
        // With this flag the same sale is loaded as a delivery note and takes its title from the
        // user's preferences.
        note.havale = true;
        loadPrintData(note);
        QCOMPARE(note.invoiceTitle, QStringLiteral("رسید انبار"));
        QCOMPARE(Buy_Sell::getNextBuyInvoiceNumber(), qint64(70));
    }

    // A cleared title is stored empty; the screen shows the default again and the print data
    // prints its own.
    void clearedTitle()
    {
        const InvoiceFixture f = InvoiceFixture::write();
        ActivityInvoiceSettings *s = openSettings();
        setText(s, "invoice_title", QString());
        s->save();
        drive::closeDialogs();
        // The row is read directly, because both the screen and the print data put the default in
        // place of an empty title and would hide what was stored.
        QCOMPARE(testdb::row(QStringLiteral("setting"), QStringLiteral("setting_key = 'invoice_title'"))
                     .value("setting_value")
                     .toString(),
                 QString());
        // Closing and opening again fills the field from the store; the open screen would still
        // hold the text set above.
        Common::closePage(s);
        ScreenHost::settle();
        QCOMPARE(openSettings()->field("invoice_title")->text(), QStringLiteral("فاکتور فروش"));
        MState print;
        print.buySellId = f.sale;
        loadPrintData(print);
        QCOMPARE(print.invoiceTitle, QStringLiteral("فاکتور فروش"));
    }

    // Esc leaves at once and keeps nothing of the edits.
    void escapeDiscards()
    {
        ActivityInvoiceSettings *s = openSettings();
        setText(s, "seller_name", "نام تازه");
        // The key goes to the inner editor with the focus on it, as when a user presses Esc while
        // typing, so the field must not swallow it.
        QWidget *editor = child<MyEditText>(s, "edt_seller_name")->editor();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!host->top<ActivityInvoiceSettings>());
        // No question about unsaved changes may be left open either.
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(Settings::getString("seller_name"), QString());
    }

    // --- Renumbering and zeroing from the screen ---

    // Only the right on all sales opens either operation; the others get the access message.
    void bulkOperationsNeedTheRight_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("zero");
        QTest::newRow("renumber, no right") << 0 << false;
        QTest::newRow("renumber, own sales") << 1 << false;
        QTest::newRow("zero, no right") << 0 << true;
        QTest::newRow("zero, own sales") << 1 << true;
        // The full right is tried with zeroing alone, because the part of the test after the
        // refusals expects that operation's texts and clicks its button by name. A level 2 row for
        // renumbering would fail there.
        QTest::newRow("zero, all sales") << 2 << true;
    }
    void bulkOperationsNeedTheRight()
    {
        QFETCH(int, level);
        QFETCH(bool, zero);
        const qint64 id = sale(QStringLiteral("1403/01/05 - 10:00:00"), 8);
        ActivityInvoiceSettings *s = openSettings();
        // The right changes after the screen was opened, so a refusal proves that it is checked at
        // the click and not when the screen is built.
        employee(level);
        child<MyBtn>(s, zero ? "zero" : "renumber")->click();
        ScreenHost::settle();
        if (level < 2) {
            QCOMPARE(drive::dialogTitle(), QStringLiteral("دسترسی محدود"));
            drive::closeDialogs();
            QCOMPARE(numberOf(id), qint64(8));
            return;
        }
        QCOMPARE(drive::dialogTitle(), QStringLiteral("هشدار"));
        QCOMPARE(drive::dialogText(),
                 QStringLiteral("تمامی شماره فاکتورهای فروش ثبت شده صفر خواهد شد. آیا برای ادامه مطمئن هستید؟"));
        // The cancel comes first, on the same screen, to show that the number stays 8 and that the
        // operation can be started again afterwards.
        QVERIFY(drive::answer(QStringLiteral("لغو")));
        QCOMPARE(numberOf(id), qint64(8));
        child<MyBtn>(s, "zero")->click();
        QVERIFY(drive::answer(QStringLiteral("حذف")));
        QCOMPARE(numberOf(id), qint64(0));
        QCOMPARE(snackText(), QStringLiteral("عملیات با موفقیت انجام شد."));
    }

    // The stored start number is used, not one typed and unsaved; the sentence shows it too.
    void renumberUsesTheStoredStart()
    {
        // Stored before the screen opens, so that the sentence beside the button already shows 20.
        Settings::setString(QStringLiteral("invoice_number"), QStringLiteral("20"), false);
        // The later sale is inserted first and has the lower old number. Renumbering by id or by
        // old number would give it 20; by date, the sale of 01/02 gets 20 and that of 01/05 gets
        // 21.
        const qint64 later = sale(QStringLiteral("1403/01/05 - 10:00:00"), 1);
        const qint64 earlier = sale(QStringLiteral("1403/01/02 - 10:00:00"), 2);
        ActivityInvoiceSettings *s = openSettings();
        QVERIFY(child<MyText>(s, "renumberText")->sourceText().endsWith(QStringLiteral("شروع از عدد 20")));
        // Stays unsaved on purpose: a first number of 500 would mean that the field was read
        // instead of the store.
        setText(s, "invoice_number", "500");
        child<MyBtn>(s, "renumber")->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogText(),
                 QStringLiteral("تمامی شماره فاکتورهای فروش ثبت شده، ویرایش خواهد شد.\nشروع شماره فاکتور از 20\n"
                                "آیا برای ادامه مطمئن هستید؟"));
        QVERIFY(drive::answer(QStringLiteral("اعمال")));
        QCOMPARE(numberOf(earlier), qint64(20));
        QCOMPARE(numberOf(later), qint64(21));
        QCOMPARE(snackText(), QStringLiteral("عملیات با موفقیت انجام شد."));
    }

    // A year without sales still reports success.
    void renumberEmptyYear()
    {
        ActivityInvoiceSettings *s = openSettings();
        child<MyBtn>(s, "renumber")->click();
        QVERIFY(drive::answer(QStringLiteral("اعمال")));
        QCOMPARE(snackText(), QStringLiteral("عملیات با موفقیت انجام شد."));
    }

    // --- Pictures ---

    // A remove button only for a stored picture; removing the signature takes it from the
    // print data as well.
    void removeButtonsFollowThePictures()
    {
        const InvoiceFixture f = InvoiceFixture::write();
        // The fixture's logo and signature stay and the stamp is taken out before the screen
        // opens, so one screen shows both cases.
        LogoUtils::setStamp(QString());
        ActivityInvoiceSettings *s = openSettings();
        QVERIFY(child(s, "remove_logo") && child(s, "remove_sign"));
        QVERIFY(!child(s, "remove_stamp"));
        QVERIFY(child(s, "openSignaturePad"));
        child<MyBtn>(s, "remove_sign")->click();
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost()); // no confirmation
        // The removed picture's button disappears along with the picture, so widgets are looked up
        // again by name after the click instead of being kept in pointers.
        QVERIFY(!child(s, "remove_sign"));
        QVERIFY(child(s, "remove_logo"));
        QVERIFY(!LogoUtils::getSign());
        MState print;
        print.buySellId = f.sale;
        loadPrintData(print);
        QVERIFY(!print.sign);
        QVERIFY(print.logo);
    }

    // --- The signature pad ---

    // A tap leaves a solid dot twice the stroke's width across.
    void tapLeavesADot()
    {
        ActivityInvoiceSignature *pad = openPad();
        QVERIFY(pad);
        SignatureArea *area = pad->area();
        QVERIFY(!child<MyBtn>(pad, "clearSignature")->isEnabled());
        mouse(area, QEvent::MouseButtonPress, QPointF(50, 50), Qt::LeftButton, Qt::LeftButton);
        mouse(area, QEvent::MouseButtonRelease, QPointF(50, 50), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(pad->drawing().strokes().size(), 1);
        QVERIFY(child<MyBtn>(pad, "clearSignature")->isEnabled());
        // At scale 1 on a 100 by 100 area one pixel is one unit of the pad, so the tap at (50, 50)
        // lands on pixel row 50.
        const QImage img = QImage::fromData(*pad->drawing().toPng(QSizeF(100, 100), 1));
        // Counts the pixels of that row which are more than half opaque. The stroke is 4 wide, so
        // the dot should be 8 across; one pixel either way is allowed for its smoothed edge.
        int across = 0;
        for (int x = 0; x < img.width(); ++x)
            across += qAlpha(img.pixel(x, 50)) > 127 ? 1 : 0;
        QVERIFY2(qAbs(across - 8) <= 1, qPrintable(QString::number(across)));
        QCOMPARE(qAlpha(img.pixel(51, 51)), 255); // solid in the middle
    }

    // Only the primary button draws, 4 wide.
    void mouseButtons()
    {
        ActivityInvoiceSignature *pad = openPad();
        SignatureArea *area = pad->area();
        // A whole drag with the right button, from press to release, must leave nothing.
        mouse(area, QEvent::MouseButtonPress, QPointF(20, 20), Qt::RightButton, Qt::RightButton);
        mouse(area, QEvent::MouseMove, QPointF(80, 40), Qt::NoButton, Qt::RightButton);
        mouse(area, QEvent::MouseButtonRelease, QPointF(80, 40), Qt::RightButton, Qt::NoButton);
        QVERIFY(pad->drawing().isEmpty());
        // A left press while the right button is still held doesn't start a stroke, and the left
        // release that follows has none to end.
        mouse(area, QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
        QVERIFY(pad->drawing().isEmpty());
        mouse(area, QEvent::MouseButtonRelease, QPointF(20, 20), Qt::LeftButton, Qt::NoButton);
        mouse(area, QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton);
        mouse(area, QEvent::MouseMove, QPointF(60, 30), Qt::NoButton, Qt::LeftButton);
        mouse(area, QEvent::MouseMove, QPointF(90, 60), Qt::NoButton, Qt::LeftButton);
        mouse(area, QEvent::MouseButtonRelease, QPointF(90, 60), Qt::LeftButton, Qt::NoButton);
        mouse(area, QEvent::MouseMove, QPointF(120, 60), Qt::NoButton, Qt::NoButton); // after the release
        QCOMPARE(pad->drawing().strokes().size(), 1);
        QCOMPARE(pad->drawing().strokes().first()->width, 4.0);
        // The three points are the press at (20, 20) and the moves to (60, 30) and (90, 60). The
        // release at the last position adds none, nor does the move after it.
        QCOMPARE(pad->drawing().strokes().first()->points.size(), 3);
    }

    // The expected widths run evenly from 2.5 without pressure to 6.0 at full pressure: 0.5 gives
    // 2.5 + 0.5 * 3.5 = 4.25. Pressure above 1 counts as 1, so 2.0 gives 6.0 as well.
    void stylusPressure_data()
    {
        QTest::addColumn<double>("pressure");
        QTest::addColumn<double>("width");
        QTest::newRow("0") << 0.0 << 2.5;
        QTest::newRow("0.5") << 0.5 << 4.25;
        QTest::newRow("1.0") << 1.0 << 6.0;
        QTest::newRow("2.0") << 2.0 << 6.0;
    }
    void stylusPressure()
    {
        QFETCH(double, pressure);
        QFETCH(double, width);
        ActivityInvoiceSignature *pad = openPad();
        SignatureArea *area = pad->area();
        // The width is settled by the pressure of this event. The lighter move after it adds a
        // point but doesn't change the width.
        tablet(area, QEvent::TabletPress, QPointF(30, 30), pressure);
        tablet(area, QEvent::TabletMove, QPointF(70, 40), 0.1); // the width stays
        tablet(area, QEvent::TabletRelease, QPointF(70, 40), 0);
        QCOMPARE(pad->drawing().strokes().size(), 1);
        QCOMPARE(pad->drawing().strokes().first()->width, width);
        QCOMPARE(pad->drawing().strokes().first()->points.size(), 2);
    }

    // Two fingers at once draw two strokes.
    void twoFingers()
    {
        ActivityInvoiceSignature *pad = openPad();
        SignatureArea *area = pad->area();
        // Static, so that the touch device is registered once and kept for as long as events may
        // refer to it.
        static QPointingDevice *touch = QTest::createTouchDevice();
        // Each of these statements sends one touch event holding both fingers, when its temporary
        // sequence ends. The ids 0 and 1 tie a finger's press, move and release together.
        QTest::touchEvent(area, touch).press(0, QPoint(30, 30)).press(1, QPoint(200, 60));
        QTest::touchEvent(area, touch).move(0, QPoint(60, 40)).move(1, QPoint(230, 90));
        QTest::touchEvent(area, touch).release(0, QPoint(60, 40)).release(1, QPoint(230, 90));
        ScreenHost::settle();
        QCOMPARE(pad->drawing().strokes().size(), 2);
        for (const auto &s : pad->drawing().strokes()) {
            // Press and move give one point each; the release at the same spot adds none. Without
            // pen pressure the width is the mouse's 4.0.
            QCOMPARE(s->points.size(), 2);
            QCOMPARE(s->width, 4.0);
        }
    }

    // An empty pad says so and stays; a failed encoding keeps the pad and its drawing.
    void saveRefusals()
    {
        ActivityInvoiceSignature *pad = openPad();
        child<MyBtn>(pad, "saveSignature")->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("امضا"));
        QCOMPARE(drive::dialogText(), QStringLiteral("ابتدا امضای خود را وارد کنید."));
        drive::closeDialogs();
        QCOMPARE(host->top<ActivityInvoiceSignature>(), pad);
        // A tap is enough to make the drawing non-empty, so the next save gets past the first
        // refusal and reaches the encoder.
        mouse(pad->area(), QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton);
        mouse(pad->area(), QEvent::MouseButtonRelease, QPointF(20, 20), Qt::LeftButton, Qt::NoButton);
        // An encoder without a result is the failure tested here. cleanup() puts the normal one
        // back.
        ActivityInvoiceSignature::setEncoder(
            [](const SignatureDrawing &, const QSizeF &, double) { return std::nullopt; });
        child<MyBtn>(pad, "saveSignature")->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
        QCOMPARE(drive::dialogText(), QStringLiteral("ذخیره امضا ناموفق بود. دوباره تلاش کنید."));
        drive::closeDialogs();
        QCOMPARE(host->top<ActivityInvoiceSignature>(), pad);
        // After a failure the pad must be usable again: the saving state has ended, the button is
        // enabled, the stroke is still there and no signature was stored.
        QVERIFY(!pad->saving());
        QVERIFY(child<MyBtn>(pad, "saveSignature")->isEnabled());
        QCOMPARE(pad->drawing().strokes().size(), 1);
        QVERIFY(!LogoUtils::getSign());
        child<MyBtn>(pad, "clearSignature")->click();
        QVERIFY(pad->drawing().isEmpty());
    }

    // From the settings screen: the drawing is stored as a transparent PNG three times the
    // area's size, and the screen shows it with its remove button.
    void savedSignatureReachesTheSettings()
    {
        ActivityInvoiceSettings *s = openSettings();
        QVERIFY(!child(s, "remove_sign"));
        // Compared at the end to prove that the open settings screen built itself again after the
        // pad stored the picture.
        const int builds = s->builds();
        child<MyBtn>(s, "openSignaturePad")->click();
        ScreenHost::settle();
        ActivityInvoiceSignature *pad = host->top<ActivityInvoiceSignature>();
        QVERIFY(pad);
        // Copied now, because the pad is closed by the save and its area can't be asked
        // afterwards.
        const QSize area = pad->area()->size();
        QCOMPARE(area.width(), 900); // all the width it may take in a 1000 wide window
        QVERIFY(area.height() > 400);
        mouse(pad->area(), QEvent::MouseButtonPress, QPointF(40, 40), Qt::LeftButton, Qt::LeftButton);
        mouse(pad->area(), QEvent::MouseMove, QPointF(90, 60), Qt::NoButton, Qt::LeftButton);
        mouse(pad->area(), QEvent::MouseButtonRelease, QPointF(90, 60), Qt::LeftButton, Qt::NoButton);
        child<MyBtn>(pad, "saveSignature")->click();
        ScreenHost::settle();
        // The same settings page is on top again, not a second one opened by the pad.
        QCOMPARE(host->top<ActivityInvoiceSettings>(), s);
        const auto png = LogoUtils::getSign();
        QVERIFY(png);
        const QImage img = QImage::fromData(*png, "PNG");
        // Three pixels for each unit of the area in both directions: a width of 900 gives 2700.
        QCOMPARE(img.size(), area * 3);
        QVERIFY(img.hasAlphaChannel());
        QCOMPARE(qAlpha(img.pixel(5, 5)), 0);
        // The point (65, 50) is the middle of the line from (40, 40) to (90, 60). In the picture
        // it is pixel (195, 150), which must carry ink, while the corner checked above stays fully
        // transparent.
        QVERIFY(qAlpha(img.pixel(65 * 3, 50 * 3)) > 0);
        QVERIFY(s->builds() > builds);
        QVERIFY(child(s, "remove_sign"));
    }

    // --- The shipping label sheet ---

    // First opening: A5 portrait, margin 8 on its picker; A6 hides the picker and keeps the
    // margin; each choice is stored at once.
    void labelChoices()
    {
        const InvoiceFixture f = InvoiceFixture::write();
        ActivityShippingLable *s = openLabels({f.sale});
        QVERIFY(s);
        QVERIFY(s->preview()->pageCount() > 0);
        QCOMPARE(child<QComboBox>(s, "paperSize")->currentText(), QStringLiteral("A5"));
        QCOMPARE(child<QComboBox>(s, "paperSize")->toolTip(), QStringLiteral("سایز کاغذ"));
        QCOMPARE(child<QComboBox>(s, "orientation")->currentText(), QStringLiteral("عمودی"));
        QVERIFY(shown(s, "marginPicker"));
        QCOMPARE(child<MyNumberPicker>(s, "marginPicker")->value(), 8);
        // One step from 8 to 9, a value that isn't the default, so the later checks can tell a
        // kept margin from a reset one.
        child<MyNumberPicker>(s, "marginPicker")->increase();
        ScreenHost::settle();
        QCOMPARE(s->state().margin, 9.0);
        child<QComboBox>(s, "paperSize")->setCurrentText(QStringLiteral("A6"));
        ScreenHost::settle();
        // For A6 the picker is gone from the screen and not merely hidden, which is why this asks
        // for the widget itself and not for shown().
        QVERIFY(!child(s, "marginPicker"));
        QCOMPARE(s->state().margin, 9.0);
        // A6 in points, at 72 to the inch: 105 mm by 148 mm is 297.64 by 419.53. Landscape below
        // swaps the two.
        QCOMPARE(s->state().getPageFromat(), QSizeF(297.64, 419.53));
        // Index 0 of the list is landscape, yet the value stored for it is 1, as checked below.
        // The list's index is not the stored value.
        child<QComboBox>(s, "orientation")->setCurrentIndex(0);
        ScreenHost::settle();
        QCOMPARE(s->state().getPageFromat(), QSizeF(419.53, 297.64));
        // Nothing was saved explicitly; the three values must be in the preferences from the
        // choices alone.
        PrefStore &p = MyPreferences::getPrefrences();
        QCOMPARE(p.getString(ShippingLableState::paperSizePrefKey()), std::optional<QString>(QStringLiteral("A6")));
        QCOMPARE(p.getInt(ShippingLableState::orientationPrefKey()), std::optional<int>(1));
        QCOMPARE(p.getDouble(ShippingLableState::marginPrefKey()), std::optional<double>(9));
        // Removed so that these choices can't stand in for the defaults at a later opening.
        for (const QString &k : {ShippingLableState::paperSizePrefKey(), ShippingLableState::orientationPrefKey(),
                                 ShippingLableState::marginPrefKey()})
            p.remove(k);
    }

    // A cancelled save writes nothing; ".pdf" is added only when the name lacks it; no message.
    void labelSave()
    {
        const InvoiceFixture f = InvoiceFixture::write();
        ActivityShippingLable *s = openLabels({f.sale, f.purchase});
        QTemporaryDir dir;
        // No answer is queued yet, so the picker returns the cancel. It was asked once, and no
        // path comes back.
        QVERIFY(!s->saveAsPdf());
        QCOMPARE(asked, 1);
        QVERIFY(QDir(dir.path()).isEmpty());
        // The shortcut takes the first answer and the direct call further down takes the second,
        // so their order matters.
        answers << dir.filePath(QStringLiteral("labels")) << dir.filePath(QStringLiteral("second.PDF"));
        QTest::keyClick(s, Qt::Key_S, Qt::ControlModifier);
        ScreenHost::settle();
        QCOMPARE(asked, 2);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("labels.pdf"))));
        // The capital letters count as the suffix, so the path comes back unchanged.
        QCOMPARE(s->saveAsPdf(), std::optional<QString>(dir.filePath(QStringLiteral("second.PDF"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("second.PDF.pdf"))));
        QVERIFY(!MyPopup::topmost());
    }
};

// Creates the application and runs the private slots as tests. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_PrintSettingsScreens)
#include "tst_print_settings_screens.moc"
