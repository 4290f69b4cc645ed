/*
 * Carries a thermal print from the first popup to the printer in a chain of callbacks: find a
 * device, connect, turn the invoice into pictures, send them and remember the device. One EscPos
 * manager, reached through MState, does the scanning, connecting and sending. The screen may close
 * while a step is under way, so callbacks that need it hold a QPointer and test it first. Once
 * _connectAndPrint has its answer, each outcome takes down the wait and disconnects, so neither is
 * left behind for the next attempt.
 */
#include "printing/screens/ThermalPrint.h"

#include "core/MyIcons.h"
#include "core/MyPreferences.h"
#include "printing/MState.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"

#include <QPointer>

#include <functional>

namespace ThermalPrint {

namespace {

void tell(const QString &title, const QString &text, MyPopup::TitleIcon icon = std::nullopt)
{
    MyPopup::message(title, {.desc = text, .title_icon = icon});
}

// Scans for printers for `ms` under a wait saying `waitText`; a failed scan is told, and
// `found` has the devices of one that worked while the screen is still open.
void scanPrinters(ActivityInvoiceA4 *screen, int ms, const QString &waitText,
                  std::function<void(ActivityInvoiceA4 *, const QList<EscPos::Device> &)> found)
{
    QPointer<ActivityInvoiceA4> self(screen);
    Common::wait(screen, waitText, false);
    MState::_escManager().scan(
        ms, [self, found = std::move(found)](bool ok, const QList<EscPos::Device> &devices, const QString &) {
            // Comes before the test of the screen, so the wait is taken down even when the screen
            // has closed in the meantime.
            Common::dismissWait();
            if (!self)
                return;
            // Finding no printers is not a failure: an empty list goes on to the caller, which
            // words its own message for it.
            if (!ok) {
                tell(QStringLiteral("خطا"), QStringLiteral("جستجوی چاپگر ناموفق بود."));
                return;
            }
            found(self, devices);
        });
}

// How the device list shows each known kind of link: its name and its icon.
struct ThermalKindLook
{
    EscPos::Kind kind;
    const char *name;
    MyIcons::Kind icon;
};
// A kind left out of this table still works: deviceLabel() and deviceIcon() each have a fallback
// for it. A new kind needs one line here to get its own name and icon.
constexpr ThermalKindLook kThermalKindLooks[] = {
    {EscPos::Kind::Usb, "USB", MyIcons::Kind::Devices},
    {EscPos::Kind::Bluetooth, "Bluetooth", MyIcons::Kind::Link},
    {EscPos::Kind::BluetoothLe, "Bluetooth BLE", MyIcons::Kind::Link},
    {EscPos::Kind::Network, "Network", MyIcons::Kind::Cloud},
};

// The look of a kind; null for another kind.
const ThermalKindLook *thermalKindLook(EscPos::Kind kind)
{
    for (const ThermalKindLook &look : kThermalKindLooks)
        if (look.kind == kind)
            return &look;
    return nullptr;
}

// Falls back to the plain printer icon for a kind without an entry.
MyIcons::Kind deviceIcon(EscPos::Kind kind)
{
    const ThermalKindLook *look = thermalKindLook(kind);
    return look ? look->icon : MyIcons::Kind::Print;
}

} // namespace

// A USB device named POS-80 gives "POS-80  (USB)".
QString deviceLabel(const EscPos::Device &device)
{
    const ThermalKindLook *look = thermalKindLook(device.kind);
    const QString kind = look ? QString::fromLatin1(look->name) : QStringLiteral("نامشخص");
    return device.name + QStringLiteral("  (") + kind + u')';
}

void thermalPrintPopup(ActivityInvoiceA4 *screen)
{
    // Read once when the popup opens and handed down by value, so the whole print keeps this paper
    // width.
    const int mm = screen->state()->_escPaperSize();
    QPointer<ActivityInvoiceA4> self(screen);
    QList<BottomSheetStruct> rows;
    // The row for the last device appears only when a key is stored. A stored but empty key still
    // shows it, and _printWithLastDevice then explains that no device is saved.
    if (MyPreferences::getPrefrences().getString(MState::_escPrefKey()))
        rows.append(
            {.title = QStringLiteral("چاپ با آخرین دستگاه متصل"), .icon = MyIcons::Kind::Clock, .onClick = [self, mm] {
                 // The list is closed while it is still the topmost popup; the next step may open
                 // a message of its own.
                 MyPopup::closeTopmost();
                 if (self)
                     _printWithLastDevice(self, mm);
             }});
    rows.append({.title = QStringLiteral("انتخاب از لیست دستگاه‌ها"),
                 .icon = MyIcons::Kind::Devices,
                 .onClick = [self, mm] {
                     MyPopup::closeTopmost();
                     if (self)
                         _showEscDeviceList(self, mm);
                 }});
    MyPopup::listAlert(rows, {.title = QStringLiteral("چاپ حرارتی"), .title_icon = MyIcons::Kind::Print});
}

void _printWithLastDevice(ActivityInvoiceA4 *screen, int paperMm)
{
    // A device known from this run is connected to without a scan. Otherwise only a stored key is
    // at hand, and a scan has to find the device that it belongs to.
    if (const auto &last = MState::lastEscDevice()) {
        _connectAndPrint(screen, *last, paperMm);
        return;
    }
    const QString key = MyPreferences::getPrefrences().getString(MState::_escPrefKey()).value_or(QString());
    if (key.isEmpty()) {
        tell(QStringLiteral("دستگاهی ذخیره نشده"),
             QStringLiteral("ابتدا از «لیست دستگاه‌ها» یک چاپگر انتخاب کنید."));
        return;
    }
    scanPrinters(screen, MState::lastDeviceScanMs, QStringLiteral("در حال جستجوی آخرین دستگاه..."),
                 [key, paperMm](ActivityInvoiceA4 *self, const QList<EscPos::Device> &devices) {
                     // The first device with the stored key is used, and the return keeps the "not
                     // found" message below from following a match.
                     for (const EscPos::Device &d : devices)
                         if (MState::_escDeviceKey(d) == key) {
                             _connectAndPrint(self, d, paperMm);
                             return;
                         }
                     tell(QStringLiteral("دستگاه یافت نشد"),
                          QStringLiteral("آخرین چاپگر در دسترس نیست. لطفاً از لیست انتخاب کنید."));
                 });
}

void _showEscDeviceList(ActivityInvoiceA4 *screen, int paperMm)
{
    scanPrinters(
        screen, MState::deviceListScanMs, QStringLiteral("در حال جستجوی چاپگرها..."),
        [paperMm](ActivityInvoiceA4 *shown, const QList<EscPos::Device> &devices) {
            if (devices.isEmpty()) {
                tell(QStringLiteral("چاپگری یافت نشد"),
                     QStringLiteral("هیچ دستگاهی از طریق USB، بلوتوث یا شبکه پیدا نشد."));
                return;
            }
            QPointer<ActivityInvoiceA4> self(shown);
            QList<BottomSheetStruct> rows;
            // Each row keeps its own copy of the device, because the list stays open after the
            // scan's callback, and its device list, have ended.
            for (const EscPos::Device &d : devices)
                rows.append({.title = deviceLabel(d), .icon = deviceIcon(d.kind), .onClick = [self, d, paperMm] {
                                 MyPopup::closeTopmost();
                                 if (self)
                                     _connectAndPrint(self, d, paperMm);
                             }});
            MyPopup::listAlert(rows, {.title = QStringLiteral("انتخاب چاپگر"), .title_icon = MyIcons::Kind::Devices});
        });
}

void _connectAndPrint(ActivityInvoiceA4 *screen, const EscPos::Device &device, int paperMm)
{
    QPointer<ActivityInvoiceA4> self(screen);
    EscPos::Manager &manager = MState::_escManager();
    // A step that fails without a reason of its own is named, so the message is never empty.
    const auto fail = [&manager](const QString &error, const QString &otherwise) {
        // The wait goes first, so that it does not stand over the message, and the link is closed
        // even if connecting was what failed.
        Common::dismissWait();
        manager.disconnectFrom();
        // An error of blanks only counts as none and is replaced by the step's own text; any other
        // error is shown as received.
        tell(QStringLiteral("خطای چاپ"), error.trimmed().isEmpty() ? otherwise : error);
    };
    Common::wait(screen, QStringLiteral("در حال اتصال به دستگاه..."), false);
    manager.connectTo(device, [self, device, paperMm, fail, &manager](bool ok, const QString &error) {
        if (!ok || !self) {
            if (!self) {
                // With the screen gone there is nobody to tell, so a link that may just have
                // opened is closed without a message.
                Common::dismissWait();
                manager.disconnectFrom();
            } else {
                fail(error, QStringLiteral("اتصال به دستگاه برقرار نشد."));
            }
            return;
        }
        // Each step calls for a wait with its own text and does not dismiss the one before; the
        // dismissal comes once, at the end.
        Common::wait(self, QStringLiteral("در حال آماده‌سازی سند..."), false);
        QString buildError;
        const QList<QImage> pictures = self->state()->_rasterizeInvoiceForThermal(paperMm, &buildError);
        // An empty list is how the rasterizing reports failure, with the reason, if there is one,
        // in buildError.
        if (pictures.isEmpty()) {
            fail(buildError, QStringLiteral("سند رسید برای چاپ آماده نشد."));
            return;
        }
        EscPos::Ticket ticket;
        // The pictures follow each other in page order, each at the dot width of the chosen paper.
        for (const QImage &p : pictures)
            ticket.image(p, MState::escDots(paperMm));
        // Two blank lines leave some paper between the last picture and the cut.
        ticket.text(QStringLiteral(" "));
        ticket.text(QStringLiteral(" "));
        ticket.cut();
        Common::wait(self, QStringLiteral("در حال ارسال به چاپگر..."), false);
        // The ticket is complete by now, so this callback does not need the screen and finishes
        // properly even if it has closed.
        manager.send(ticket.bytes(), [device, fail, &manager](bool sent, const QString &sendError) {
            if (!sent) {
                fail(sendError, QStringLiteral("ارسال سند به چاپگر انجام نشد."));
                return;
            }
            // Remembered only after a successful send, so a printer that failed does not replace
            // the last one that worked.
            MState::_saveLastEscDevice(device);
            Common::dismissWait();
            manager.disconnectFrom();
            tell(QStringLiteral("چاپ حرارتی"), QStringLiteral("سند با موفقیت برای چاپ ارسال شد."),
                 MyIcons::Kind::Check);
        });
    });
}

} // namespace ThermalPrint
