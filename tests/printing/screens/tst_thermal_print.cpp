// Thermal printing from the print screen against the stand-in receipt printer on the loopback
// (the scan is pointed at it and nowhere else) and into a file standing for a USB printer: the
// ticket's bytes, the remembered printer, the messages of each failure, the paper widths.
#include "InvoiceFixture.h"
#include "StandInPrinter.h"
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/platform/EscPos.h"
#include "printing/InvoicePrefKeys.h"
#include "printing/MState.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "printing/screens/ThermalPrint.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// An adapter address that no machine has: Bluetooth is unavailable whatever the machine holds.
const QString absentAdapter = QStringLiteral("02:00:00:00:00:01");

QString dialogTitleAndText() { return drive::dialogTitle() + u'|' + drive::dialogText(); }

} // namespace

class tst_ThermalPrint : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    InvoiceFixture f;
    StandInPrinter printer;
    QTemporaryDir usbFolder;

    ActivityInvoiceA4 *open(const QString &paper)
    {
        MyPreferences::getPrefrences().setString(InvoicePrefKeys::selectedPaperSize(), paper);
        ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"), {{"buy_sell_id", f.sale},
                                                                {"back_buy_sell_id", qint64(0)},
                                                                {"pre_invoice_id", qint64(0)},
                                                                {"print_at_once", false},
                                                                {"delivery_note", false}});
        auto *s = qobject_cast<ActivityInvoiceA4 *>(host->top());
        if (s)
            (void)QTest::qWaitFor([s] { return s->preview() && s->preview()->pageCount() > 0; }, 15000);
        ScreenHost::settle();
        return s;
    }
    // Waits for the message that ends a print and gives its title and text.
    QString outcome(int waitMs = 10000)
    {
        (void)QTest::qWaitFor(
            [] {
                return !drive::dialogTitle().isEmpty()
                       && !drive::dialogTitle().contains(QStringLiteral("انتخاب چاپگر"));
            },
            waitMs);
        const QString seen = dialogTitleAndText();
        ScreenHost::closeDialogs();
        ScreenHost::settle();
        return seen;
    }
    QString net() const { return QStringLiteral("net::127.0.0.1:") + QString::number(printer.port()); }

private slots:
    void initTestCase()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("thermal"));
        f = InvoiceFixture::write();
        ActivityInvoiceA4::install();
        host = std::make_unique<ScreenHost>(QSize(900, 700));
        QVERIFY(printer.listen());
        printer.setFolder(QStringLiteral(QT_TESTCASE_BUILDDIR "/../test-output/printing/thermal"));
        MState::lastDeviceScanMs = MState::deviceListScanMs = 400;
        MState::_escManager().transport<EscPos::NetworkTransport>()->setProbeHosts(
            {QStringLiteral("127.0.0.1:%1").arg(printer.port())});
        MState::_escManager().transport<EscPos::UsbTransport>()->setDeviceFolder(usbFolder.path());
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        Common::dismissWait();
        while (qobject_cast<ActivityInvoiceA4 *>(host->top())) {
            Common::closePage(host->top());
            ScreenHost::settle();
        }
    }

    void deviceKeys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("network") << int(EscPos::Kind::Network) << "net::P"
                                 << "P  (Network)";
        QTest::newRow("usb") << int(EscPos::Kind::Usb) << "usb::P"
                             << "P  (USB)";
        QTest::newRow("bluetooth") << int(EscPos::Kind::Bluetooth) << "bt::P"
                                   << "P  (Bluetooth)";
        QTest::newRow("low energy") << int(EscPos::Kind::BluetoothLe) << "ble::P"
                                    << "P  (Bluetooth BLE)";
        QTest::newRow("other") << int(EscPos::Kind::Other) << "other::P"
                               << "P  (نامشخص)";
    }
    void deviceKeys()
    {
        QFETCH(int, kind);
        const EscPos::Device d{EscPos::Kind(kind), QStringLiteral("P"), {}, 0};
        QTEST(MState::_escDeviceKey(d), "key");
        QTEST(ThermalPrint::deviceLabel(d), "label");
    }

    // A tall picture goes as bands of at most 256 lines that join back into the same dots.
    void ticketBands()
    {
        QImage tall(500, 700, QImage::Format_RGB32);
        tall.fill(Qt::white);
        for (int y = 0; y < tall.height(); y += 7)
            for (int x = (y / 7) % 50; x < tall.width(); x += 53)
                tall.setPixel(x, y, qRgb(0, 0, 0));
        EscPos::Ticket t;
        t.image(tall, 576);
        t.cut();
        const DecodedTicket d = DecodedTicket::decode(t.bytes());
        QCOMPARE(d.resets, 1);
        QCOMPARE(d.bandLines.size(), 4);
        for (int lines : d.bandLines)
            QVERIFY(lines <= 256);
        QCOMPARE(d.lineFeedsAfterBands, 1);
        QCOMPARE(d.widthDots, 576);
        QCOMPARE(d.picture, EscPos::Ticket::monochrome(tall, 576));
        QVERIFY(d.complete);
    }

    // From the list: one whole ticket, the printer remembered; then again without a scan; then,
    // in a new run, found again by its stored key.
    void printFromTheList()
    {
        MyPreferences::getPrefrences().remove(MState::_escPrefKey());
        MState::lastEscDevice().reset();
        ActivityInvoiceA4 *s = open(QStringLiteral("8cm"));
        QVERIFY(s);
        s->findChild<QPushButton *>(QStringLiteral("thermalPrint"))->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("چاپ حرارتی"));
        QVERIFY(!drive::tapRow(QStringLiteral("چاپ با آخرین دستگاه متصل")));
        QVERIFY(drive::tapRow(QStringLiteral("انتخاب از لیست دستگاه‌ها")));
        QVERIFY2(QTest::qWaitFor([] { return drive::dialogTitle().contains(QStringLiteral("انتخاب چاپگر")); }, 5000),
                 qPrintable(dialogTitleAndText()));
        const int before = printer.tickets().size();
        QVERIFY(drive::tapRow(QStringLiteral("127.0.0.1:")));
        QCOMPARE(outcome(), QStringLiteral("چاپ حرارتی|سند با موفقیت برای چاپ ارسال شد."));
        QVERIFY(QTest::qWaitFor([&] { return printer.tickets().size() == before + 1; }, 5000));
        const DecodedTicket &t = printer.tickets().last();
        QCOMPARE(t.resets, 1);
        QCOMPARE(t.widthDots, 576);
        for (int lines : t.bandLines)
            QVERIFY(lines <= 256);
        QVERIFY(t.bandLines.size() > 1);
        const QList<QImage> raster = s->state()->_rasterizeInvoiceForThermal(80);
        QCOMPARE(t.picture, EscPos::Ticket::monochrome(raster.first(), 576));
        QCOMPARE(t.texts, (QStringList{" ", " "}));
        QCOMPARE(t.cuts, 1);
        QVERIFY(t.unknown.isEmpty());
        QCOMPARE(MyPreferences::getPrefrences().getString(MState::_escPrefKey()), std::optional<QString>(net()));

        // Again in this run: straight to the printer, no probe.
        const int connections = printer.connections();
        ThermalPrint::_printWithLastDevice(s, 80);
        QCOMPARE(outcome(), QStringLiteral("چاپ حرارتی|سند با موفقیت برای چاپ ارسال شد."));
        QCOMPARE(printer.connections(), connections + 1);

        // A new run with the stored key: the scan finds it.
        MState::lastEscDevice().reset();
        ThermalPrint::_printWithLastDevice(s, 80);
        QCOMPARE(outcome(), QStringLiteral("چاپ حرارتی|سند با موفقیت برای چاپ ارسال شد."));
        QCOMPARE(printer.connections(), connections + 3); // the probe and the print
    }

    void failures()
    {
        ActivityInvoiceA4 *s = open(QStringLiteral("8cm"));
        MState::lastEscDevice().reset();
        MyPreferences::getPrefrences().remove(MState::_escPrefKey());
        ThermalPrint::_printWithLastDevice(s, 80);
        QCOMPARE(
            outcome(),
            QStringLiteral(
                "دستگاهی ذخیره نشده|ابتدا از «لیست دستگاه‌ها» یک چاپگر انتخاب کنید."));
        MyPreferences::getPrefrences().setString(MState::_escPrefKey(), QString());
        ThermalPrint::_printWithLastDevice(s, 80);
        QCOMPARE(
            outcome(),
            QStringLiteral(
                "دستگاهی ذخیره نشده|ابتدا از «لیست دستگاه‌ها» یک چاپگر انتخاب کنید."));

        // The stored printer switched off: not found, the key stays.
        const QString key = net();
        const quint16 port = printer.port();
        MyPreferences::getPrefrences().setString(MState::_escPrefKey(), key);
        printer.close();
        ThermalPrint::_printWithLastDevice(s, 80);
        QCOMPARE(outcome(), QStringLiteral("دستگاه یافت نشد|آخرین چاپگر در دسترس نیست. لطفاً از لیست انتخاب کنید."));
        QCOMPARE(MyPreferences::getPrefrences().getString(MState::_escPrefKey()), std::optional<QString>(key));
        // Printing to it anyway fails with the connection's own message, nothing stored.
        ThermalPrint::_connectAndPrint(
            s, {EscPos::Kind::Network, QStringLiteral("127.0.0.1:1"), QStringLiteral("127.0.0.1"), 1}, 80);
        QVERIFY(outcome().startsWith(QStringLiteral("خطای چاپ|")));
        QCOMPARE(MyPreferences::getPrefrences().getString(MState::_escPrefKey()), std::optional<QString>(key));
        QVERIFY(printer.listen(port) || printer.listen());
        MState::_escManager().transport<EscPos::NetworkTransport>()->setProbeHosts(
            {QStringLiteral("127.0.0.1:%1").arg(printer.port())});
    }

    // A step that fails without a reason of its own still tells which step failed.
    void silentFailuresSayWhatFailed()
    {
        struct Silent : EscPos::Transport
        {
            bool connects = false;
            EscPos::Kind kind() const override { return EscPos::Kind::Other; }
            void scan(int, Found found) override { found(true, {}, {}); }
            void connectTo(const EscPos::Device &, Done done) override { done(connects, {}); }
            void send(const QByteArray &, Done done) override { done(false, {}); }
            void disconnectFrom() override { }
        };
        static Silent *silent = [] {
            auto *t = new Silent;
            MState::_escManager().addTransport(t);
            return t;
        }();
        ActivityInvoiceA4 *s = open(QStringLiteral("8cm"));
        QVERIFY(s);
        const EscPos::Device quiet{EscPos::Kind::Other, QStringLiteral("quiet"), {}, 0};
        silent->connects = false;
        ThermalPrint::_connectAndPrint(s, quiet, 80);
        QCOMPARE(outcome(), QStringLiteral("خطای چاپ|اتصال به دستگاه برقرار نشد."));
        silent->connects = true;
        ThermalPrint::_connectAndPrint(s, quiet, 80);
        QCOMPARE(outcome(), QStringLiteral("خطای چاپ|ارسال سند به چاپگر انجام نشد."));
    }

    // "5cm" prints 384 dots; another paper type prints 80 mm as "8cm" and is itself again after,
    // also after a failed print. Into a file standing for a USB printer.
    void widthsOverUsb_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("dots");
        QTest::newRow("5cm") << "5cm" << 384;
        QTest::newRow("8cm") << "8cm" << 576;
        QTest::newRow("A4") << "A4" << 576;
    }
    void widthsOverUsb()
    {
        QFETCH(QString, paper);
        QFETCH(int, dots);
        const QString device = usbFolder.filePath(QStringLiteral("lp0"));
        QFile::remove(device);
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ActivityInvoiceA4 *s = open(paper);
        ThermalPrint::_connectAndPrint(s, {EscPos::Kind::Usb, QStringLiteral("lp0"), device, 0},
                                       s->state()->_escPaperSize());
        QCOMPARE(outcome(), QStringLiteral("چاپ حرارتی|سند با موفقیت برای چاپ ارسال شد."));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const DecodedTicket t = DecodedTicket::decode(file.readAll());
        QCOMPARE(t.widthDots, dots);
        QCOMPARE(t.cuts, 1);
        QCOMPARE(s->state()->paper.paperType, paper);
        QCOMPARE(MyPreferences::getPrefrences().getString(MState::_escPrefKey()),
                 std::optional<QString>(QStringLiteral("usb::lp0")));
        // A device that went away: the failure keeps the paper type and the stored printer.
        QFile::remove(device);
        ThermalPrint::_connectAndPrint(s, {EscPos::Kind::Usb, QStringLiteral("lp0"), device, 0},
                                       s->state()->_escPaperSize());
        QVERIFY(outcome().startsWith(QStringLiteral("خطای چاپ|")));
        QCOMPARE(s->state()->paper.paperType, paper);
    }

    // A scan with a kind that cannot scan still lists the others; it fails only when every kind
    // failed. The Bluetooth kinds without an adapter are such kinds.
    void oneKindFailing_data()
    {
        QTest::addColumn<bool>("realBluetooth");
        QTest::newRow("a kind that fails") << false;
        QTest::newRow("no Bluetooth adapter") << true;
    }
    void oneKindFailing()
    {
        QFETCH(bool, realBluetooth);
        struct Broken : EscPos::Transport
        {
            EscPos::Kind kind() const override { return EscPos::Kind::Bluetooth; }
            void scan(int, Found found) override { found(false, {}, QStringLiteral("no adapter")); }
            void connectTo(const EscPos::Device &, Done done) override { done(false, {}); }
            void send(const QByteArray &, Done done) override { done(false, {}); }
            void disconnectFrom() override { }
        };
        const auto addFailing = [realBluetooth](EscPos::Manager &m) {
            if (!realBluetooth) {
                m.addTransport(new Broken);
                return;
            }
            auto *bluetooth = new EscPos::BluetoothTransport;
            bluetooth->setAdapter(absentAdapter);
            m.addTransport(bluetooth);
            m.addTransport(new EscPos::BleTransport(bluetooth->discovery()));
        };
        struct Outcome
        {
            bool done = false, ok = false;
            QList<EscPos::Device> devices;
            QString error;
        };
        const auto scan = [](EscPos::Manager &m, int ms) {
            auto o = std::make_shared<Outcome>();
            m.scan(ms, [o](bool ok, const QList<EscPos::Device> &d, const QString &error) {
                QVERIFY(!o->done); // answered once
                *o = {true, ok, d, error};
            });
            (void)QTest::qWaitFor([o] { return o->done; }, 5000);
            return o;
        };

        EscPos::Manager m;
        auto *network = new EscPos::NetworkTransport;
        network->setProbeHosts({QStringLiteral("127.0.0.1:%1").arg(printer.port())});
        addFailing(m);
        m.addTransport(network);
        const auto mixed = scan(m, 400);
        QVERIFY(mixed->done);
        QVERIFY(mixed->ok);
        QCOMPARE(mixed->devices.size(), 1);
        QCOMPARE(mixed->devices.first().kind, EscPos::Kind::Network);

        EscPos::Manager onlyFailing;
        addFailing(onlyFailing);
        const auto failed = scan(onlyFailing, 400);
        QVERIFY(failed->done);
        QVERIFY(!failed->ok);
        QVERIFY(failed->devices.isEmpty());
        QVERIFY(!failed->error.isEmpty());
    }

    // A stored Bluetooth printer while Bluetooth is unavailable: the other kinds still scan, so
    // the printer is not found (not a failed scan), and its key stays.
    void storedBluetoothPrinterUnavailable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("bluetooth") << "bt::RPP02N";
        QTest::newRow("low energy") << "ble::RPP02N";
    }
    void storedBluetoothPrinterUnavailable()
    {
        QFETCH(QString, key);
        ActivityInvoiceA4 *s = open(QStringLiteral("8cm"));
        QVERIFY(s);
        MState::_escManager().transport<EscPos::BluetoothTransport>()->setAdapter(absentAdapter);
        MState::lastEscDevice().reset();
        MyPreferences::getPrefrences().setString(MState::_escPrefKey(), key);
        ThermalPrint::_printWithLastDevice(s, 80);
        const QString seen = outcome();
        MState::_escManager().transport<EscPos::BluetoothTransport>()->setAdapter(QString());
        QCOMPARE(seen, QStringLiteral("دستگاه یافت نشد|آخرین چاپگر در دسترس نیست. لطفاً از لیست انتخاب کنید."));
        QCOMPARE(MyPreferences::getPrefrences().getString(MState::_escPrefKey()), std::optional<QString>(key));
    }

    // Connecting to a Bluetooth printer that cannot be reached ends in "خطای چاپ" with the
    // link's own message; nothing is stored and the next print is not held up.
    void bluetoothConnectFails_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("bluetooth") << int(EscPos::Kind::Bluetooth);
        QTest::newRow("low energy") << int(EscPos::Kind::BluetoothLe);
    }
    void bluetoothConnectFails()
    {
        QFETCH(int, kind);
        ActivityInvoiceA4 *s = open(QStringLiteral("8cm"));
        QVERIFY(s);
        MState::_escManager().transport<EscPos::BleTransport>()->setAdapter(absentAdapter);
        MyPreferences::getPrefrences().setString(MState::_escPrefKey(), net());
        const EscPos::Device device{EscPos::Kind(kind), QStringLiteral("RPP02N"), QStringLiteral("66:22:A1:0B:3C:4D"),
                                    0};
        ThermalPrint::_connectAndPrint(s, device, 80);
        // A classic link tries the machine's own adapter, which may take a page timeout.
        const QString seen = outcome(30000);
        MState::_escManager().transport<EscPos::BleTransport>()->setAdapter(QString());
        QVERIFY2(seen.startsWith(QStringLiteral("خطای چاپ|")) && seen.size() > QStringLiteral("خطای چاپ|").size(),
                 qPrintable(seen));
        QCOMPARE(MyPreferences::getPrefrences().getString(MState::_escPrefKey()), std::optional<QString>(net()));
        // The network printer still prints right after.
        ThermalPrint::_connectAndPrint(
            s, {EscPos::Kind::Network, net().mid(5), QStringLiteral("127.0.0.1"), printer.port()}, 80);
        QCOMPARE(outcome(), QStringLiteral("چاپ حرارتی|سند با موفقیت برای چاپ ارسال شد."));
    }
};

QTEST_MAIN(tst_ThermalPrint)
#include "tst_thermal_print.moc"
