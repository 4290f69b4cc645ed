// Label pages printed against the stand-in receipt printer on the loopback (the network scan
// pointed at it and nowhere else, the sheet answered here): choosing the printer, keeping it,
// choosing again, every failure in its own words, and two prints asked for at once.
#include "StandInPrinter.h"
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/platform/EscPos.h"
#include "db/DB.h"
#include "labels/ActivityChapLableState.h"
#include "labels/LableThermalPrinter.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyText.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString absentAdapter = QStringLiteral("02:00:00:00:00:01");

// Devices the test puts in the scan beside the stand-in printer.
struct ScriptedPrinters : EscPos::Transport
{
    static QList<EscPos::Device> &listed()
    {
        static QList<EscPos::Device> devices;
        return devices;
    }
    EscPos::Kind kind() const override { return EscPos::Kind::Other; }
    void scan(int, Found found) override
    {
        QTimer::singleShot(0, this, [found] { found(true, listed(), {}); });
    }
    void connectTo(const EscPos::Device &, Done done) override
    {
        QTimer::singleShot(0, this,
                           [done] { done(false, EscPos::Error(EscPos::ErrorKind::Connection, QStringLiteral("x"))); });
    }
    void send(const QByteArray &, Done done) override { done(false, {}); }
    void disconnectFrom() override { }
};

struct SheetRowSeen
{
    QString title, subtitle;
    bool history = false;
};

QList<SheetRowSeen> sheetRows()
{
    QList<SheetRowSeen> rows;
    if (QWidget *layer = MyBottomSheet::shown())
        for (QWidget *r : layer->findChildren<QWidget *>(QStringLiteral("sheetRow"))) {
            SheetRowSeen seen;
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")))
                seen.title = t->sourceText();
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowSubtitle")))
                seen.subtitle = t->sourceText();
            seen.history = r->findChild<QWidget *>(QStringLiteral("sheetRowEndIcon")) != nullptr;
            rows << seen;
        }
    return rows;
}

QString outcomeText() { return drive::dialogTitle() + u'|' + drive::dialogText(); }

} // namespace

class tst_LableThermalPrinter : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    StandInPrinter printer;
    QTemporaryDir usbFolder;
    QByteArray labels; // two thermal labels of an "8cm" profile
    // Whether each print started has ended (members: a failed check leaves a print running).
    bool finished = false, first = false, second = false;

    quint16 port = 0; // the stand-in's, kept when it is stopped and started again
    QString standInName() const { return QStringLiteral("127.0.0.1:") + QString::number(port); }
    static QString remembered()
    {
        return MyPreferences::getPrefrences().getString(LableThermalPrinter::_lastKey()).value_or(QString());
    }

    // Starts a print; gives whether it has finished by the time the sheet shows (or it ends).
    bool start(bool forcePick, const QByteArray &pdf, double widthMm = 80)
    {
        finished = false;
        LableThermalPrinter::printLabels(host->window(), pdf, forcePick, widthMm, [this] { finished = true; });
        return QTest::qWaitFor([this] { return finished || MyBottomSheet::shown(); }, 10000);
    }
    // Waits for the print to end and gives the message it ended with.
    QString ended()
    {
        const bool done = QTest::qWaitFor([this] { return finished; }, 15000);
        ScreenHost::settle();
        const QString seen = done ? outcomeText() : QStringLiteral("not finished");
        ScreenHost::closeDialogs();
        return seen;
    }
    // A whole print: the sheet answered with the row of that title (none: no sheet expected).
    QString print(bool forcePick, const QString &pick, const QByteArray &pdf, double widthMm = 80)
    {
        if (!start(forcePick, pdf, widthMm))
            return QStringLiteral("nothing happened");
        if (MyBottomSheet::shown()) {
            if (pick.isEmpty() || !ScreenHost::tapSheetRow(pick)) {
                MyBottomSheet::closeShown();
                return QStringLiteral("unexpected sheet");
            }
        } else if (!pick.isEmpty()) {
            ended();
            return QStringLiteral("no sheet");
        }
        return ended();
    }

private slots:
    void initTestCase()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("thermal_labels"));
        host = std::make_unique<ScreenHost>(QSize(900, 700));
        QVERIFY(printer.listen());
        port = printer.port();
        printer.setFolder(QStringLiteral(QT_TESTCASE_BUILDDIR "/../test-output/labels"));
        LableThermalPrinter::scanMs = 300;
        const QString usb = usbFolder.path();
        EscPos::Manager::setStandardSetup([this, usb](EscPos::Manager &m) {
            m.transport<EscPos::NetworkTransport>()->setProbeHosts({standInName()});
            m.transport<EscPos::UsbTransport>()->setDeviceFolder(usb);
            m.transport<EscPos::BluetoothTransport>()->setAdapter(absentAdapter);
            m.addTransport(new ScriptedPrinters);
        });
        const auto product = [](qint64 id, const QString &name, const QString &barcode) {
            DB::insert(
                QStringLiteral("product"),
                {{"product_id", id}, {"name", name}, {"bar_code", barcode}, {"sell_price", QStringLiteral("125000")}},
                false, false);
        };
        product(101, QStringLiteral("چای سبز"), QStringLiteral("6260001234567"));
        product(102, QStringLiteral("قند"), QStringLiteral("987654"));
        MyPaper paper;
        paper.paperType = QStringLiteral("8cm");
        paper.lableWidth = 70;
        paper.lableHeight = 60;
        ActivityChapLableState state(paper, {QStringLiteral("product101"), QStringLiteral("product102")});
        QVERIFY(state.loadFonts());
        labels = state.getThermalPdf().value_or(QByteArray());
        QVERIFY(!labels.isEmpty());
    }
    void cleanupTestCase() { EscPos::Manager::setStandardSetup({}); }
    void cleanup()
    {
        ScriptedPrinters::listed().clear();
        MyBottomSheet::closeShown();
        ScreenHost::closeDialogs();
        Common::dismissWait();
        ScreenHost::settle();
    }

    // The first print scans, takes the chosen printer, prints one ticket that is the document's
    // pages and remembers the printer; the next goes straight to it.
    void chooseOnceThenStraight()
    {
        MyPreferences::getPrefrences().remove(LableThermalPrinter::_lastKey());
        QVERIFY(!LableThermalPrinter::isConnected());
        const int before = int(printer.tickets().size());
        QCOMPARE(print(false, standInName(), labels), QStringLiteral("توجه|چاپ با موفقیت ارسال شد."));
        QVERIFY(QTest::qWaitFor([&] { return printer.tickets().size() == before + 1; }, 5000));
        const DecodedTicket &t = printer.tickets().last();
        QCOMPARE(t.resets, 0);
        QVERIFY(t.unknown.isEmpty());
        QVERIFY(t.complete);
        QCOMPARE(t.cuts, 1);
        const QList<QImage> pages = LableThermalPrinter::_rasterToImages(labels);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(t.images.size(), 2);
        QCOMPARE(t.texts, (QStringList{QString(), QString()}));
        for (int i = 0; i < 2; ++i) {
            // 72 mm pages at 203 dpi: 575 dots, within the 576 of an 80 mm roll, sent as they are.
            const QImage grey = pages[i].convertToFormat(QImage::Format_Grayscale8);
            QCOMPARE(grey.width(), 575);
            QCOMPARE(t.images[i].width(), 576);
            QCOMPARE(t.images[i].height(), grey.height());
            int dark = 0, wrong = 0;
            for (int y = 0; y < grey.height(); ++y)
                for (int x = 0; x < t.images[i].width(); ++x) {
                    const bool want = x < grey.width() && grey.constScanLine(y)[x] < 128;
                    const bool got = t.images[i].constScanLine(y)[x] == 0;
                    dark += got;
                    wrong += want != got;
                }
            QCOMPARE(wrong, 0);
            QVERIFY(dark > 500); // the label's texts and bars are there
        }
        QCOMPARE(remembered(), standInName());
        QVERIFY(MyPreferences::getPrefrences().getString(Login::getLoginUserName() + "__lastThermalPrinterName"));
        QVERIFY(LableThermalPrinter::isConnected());

        // Straight to the printer: no sheet, no probe, one more ticket.
        const int connections = printer.connections();
        QCOMPARE(print(false, QString(), labels), QStringLiteral("توجه|چاپ با موفقیت ارسال شد."));
        QCOMPARE(printer.connections(), connections + 1);
        QVERIFY(QTest::qWaitFor([&] { return printer.tickets().size() == before + 2; }, 5000));
    }

    // A new choice asked for and then dismissed leaves the printer disconnected; the next print
    // scans again.
    void forcePickDismissed()
    {
        if (!LableThermalPrinter::isConnected())
            QCOMPARE(print(false, standInName(), labels), QStringLiteral("توجه|چاپ با موفقیت ارسال شد."));
        QVERIFY(start(true, labels));
        QVERIFY(MyBottomSheet::shown());
        QVERIFY(!LableThermalPrinter::isConnected());
        QTest::keyClick(MyBottomSheet::shown(), Qt::Key_Escape);
        QCOMPARE(ended(), QStringLiteral("|"));
        QVERIFY(!LableThermalPrinter::isConnected());
        QVERIFY(start(false, labels));
        QVERIFY(MyBottomSheet::shown());
        QVERIFY(ScreenHost::tapSheetRow(standInName()));
        QCOMPARE(ended(), QStringLiteral("توجه|چاپ با موفقیت ارسال شد."));
    }

    // A document without labels still chooses and connects, then says there is nothing.
    void emptyDocument()
    {
        MyPreferences::getPrefrences().remove(LableThermalPrinter::_lastKey());
        LableThermalPrinter::_mgr().disconnectFrom();
        const int tickets = int(printer.tickets().size());
        QCOMPARE(print(false, standInName(), QByteArray()), QStringLiteral("خطا|چیزی برای چاپ یافت نشد."));
        QVERIFY(LableThermalPrinter::isConnected());
        QCOMPARE(remembered(), standInName());
        ScreenHost::settle();
        QCOMPARE(int(printer.tickets().size()), tickets);
        // Bytes that are no PDF: the print failed, with the reason.
        QVERIFY(print(false, QString(), "not a pdf").startsWith(QStringLiteral("خطا|چاپ ناموفق بود.\n")));
    }

    // The printer switched off after it was chosen: a connection error, the manager dropped,
    // and the next print makes a new one and scans.
    void printerGone()
    {
        // A ticket first, so that no connection of an earlier step is still open.
        const QString pick = LableThermalPrinter::isConnected() ? QString() : standInName();
        QCOMPARE(print(false, pick, labels), QStringLiteral("توجه|چاپ با موفقیت ارسال شد."));
        QPointer<EscPos::Manager> old = &LableThermalPrinter::_mgr();
        printer.close();
        const QString seen = print(false, QString(), labels);
        QVERIFY2(seen.startsWith(QStringLiteral("خطای اتصال|اتصال به پرینتر برقرار نشد.\n")), qPrintable(seen));
        QVERIFY(seen.size() > QStringLiteral("خطای اتصال|اتصال به پرینتر برقرار نشد.\n").size());
        QVERIFY(!LableThermalPrinter::isConnected());
        ScreenHost::settle();
        QVERIFY(old.isNull());
        QCOMPARE(remembered(), standInName());
        // Nothing answers the scan now.
        QCOMPARE(print(false, QString(), labels),
                 QStringLiteral("پرینتری یافت نشد|پرینتر حرارتی روشن است؟ بلوتوث دستگاه فعال و پرینتر Pair شده باشد."));
        QVERIFY(printer.listen(port));
        QCOMPARE(print(false, standInName(), labels), QStringLiteral("توجه|چاپ با موفقیت ارسال شد."));
    }

    // The printer closing mid-ticket: a printer error; the remembered printer stays.
    void printerDropsMidTicket()
    {
        if (!LableThermalPrinter::isConnected())
            QCOMPARE(print(false, standInName(), labels), QStringLiteral("توجه|چاپ با موفقیت ارسال شد."));
        // Enough labels that the drop is seen before the loopback has taken every byte.
        MyPaper paper;
        paper.paperType = QStringLiteral("8cm");
        paper.lableHeight = 60;
        paper.repeat = 150;
        ActivityChapLableState state(paper, {QStringLiteral("product101")});
        QVERIFY(state.loadFonts());
        const QByteArray many = state.getThermalPdf().value_or(QByteArray());
        printer.setDropAfter(1000);
        const QString seen = print(false, QString(), many);
        printer.setDropAfter(0);
        QVERIFY2(seen.startsWith(QStringLiteral("خطای پرینتر|")), qPrintable(seen));
        QCOMPARE(remembered(), standInName());
    }

    // Two devices of the remembered name come first, both marked; a nameless one is named.
    void sheetOrderAndTexts()
    {
        MyPreferences::getPrefrences().setString(LableThermalPrinter::_lastKey(), QStringLiteral("XP-58"));
        LableThermalPrinter::_mgr().disconnectFrom();
        ScriptedPrinters::listed() = {{EscPos::Kind::Usb, QStringLiteral("lp0"), {}, 0},
                                      {EscPos::Kind::Bluetooth, QStringLiteral("XP-58"), "00:11:22:33:44:55", 0},
                                      {EscPos::Kind::BluetoothLe, QString(), "00:11:22:33:44:56", 0},
                                      {EscPos::Kind::BluetoothLe, QStringLiteral("XP-58"), "00:11:22:33:44:57", 0},
                                      {EscPos::Kind::Other, QStringLiteral("other"), {}, 0}};
        QVERIFY(start(false, labels));
        QVERIFY(MyBottomSheet::shown());
        const QList<SheetRowSeen> rows = sheetRows();
        QStringList titles, subtitles;
        QList<bool> marks;
        for (const SheetRowSeen &r : rows) {
            titles << r.title;
            subtitles << r.subtitle;
            marks << r.history;
        }
        QCOMPARE(titles, (QStringList{"XP-58", "XP-58", standInName(), "lp0", "پرینتر ناشناس", "other"}));
        QCOMPARE(subtitles, (QStringList{"بلوتوث", "بلوتوث (BLE)", "شبکه", "USB", "بلوتوث (BLE)", ""}));
        QCOMPARE(marks, (QList<bool>{true, true, false, false, false, false}));
        QCOMPARE(MyBottomSheet::shown()->findChildren<QWidget *>(QStringLiteral("sheetHeader")).size(), 1);

        // From the keyboard: down twice and Enter takes the third row, the stand-in printer.
        QWidget *layer = MyBottomSheet::shown();
        QTest::keyClick(layer, Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(ended(), QStringLiteral("توجه|چاپ با موفقیت ارسال شد."));
        QCOMPARE(remembered(), standInName());
    }

    // Two prints asked for back to back: two whole tickets, one after the other.
    void twoPrintsAtOnce()
    {
        if (!LableThermalPrinter::isConnected())
            QCOMPARE(print(false, standInName(), labels), QStringLiteral("توجه|چاپ با موفقیت ارسال شد."));
        const int before = int(printer.tickets().size());
        first = second = false;
        LableThermalPrinter::printLabels(host->window(), labels, false, 80, [this] { first = true; });
        LableThermalPrinter::printLabels(host->window(), labels, false, 80, [this] { second = true; });
        QVERIFY(QTest::qWaitFor([this] { return first; }, 15000));
        QVERIFY(!second);
        QVERIFY(QTest::qWaitFor([this] { return second; }, 15000));
        QVERIFY(QTest::qWaitFor([&] { return printer.tickets().size() == before + 2; }, 5000));
        for (int i = before; i < before + 2; ++i) {
            const DecodedTicket &t = printer.tickets()[i];
            QVERIFY(t.complete);
            QCOMPARE(t.cuts, 1);
            QCOMPARE(t.images.size(), 2);
            QVERIFY(t.unknown.isEmpty());
        }
        ScreenHost::closeDialogs();
    }

    // The Bluetooth adapter refusing the program, with nothing else found: the permission text.
    void bluetoothRefused()
    {
        LableThermalPrinter::_mgr().disconnectFrom();
        printer.close();
        EscPos::BluetoothTransport::setRefusal(QStringLiteral("adapter says no"));
        const QString seen = print(false, QString(), labels);
        EscPos::BluetoothTransport::setRefusal(QString());
        QVERIFY(printer.listen(port));
        QCOMPARE(seen, QStringLiteral("دسترسی بلوتوث|برای چاپ بلوتوثی باید دسترسی بلوتوث را در تنظیمات دستگاه "
                                      "فعال کنید.\nadapter says no"));
    }
};

QTEST_MAIN(tst_LableThermalPrinter)
#include "tst_lable_thermal_printer.moc"
