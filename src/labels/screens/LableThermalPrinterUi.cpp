// The screen side of the thermal label printer: the order of the steps, the wait overlay of
// each, the printer sheet and the message of every outcome.
#include "labels/LableThermalPrinter.h"

#include "core/MyIcons.h"
#include "core/MyPreferences.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/Waiting.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <deque>

namespace {

// One call of printLabels, from its start to its message.
struct LtpRun
{
    // Goes null by itself when the widget is destroyed, so a run that waited in the queue or for a
    // scan never reaches a dead screen.
    QPointer<QWidget> context;
    QByteArray pdf;
    bool forcePick = false;
    double widthMm = 0;
    std::function<void()> finished;
    // Tells a caller that passed no widget from one whose widget has since been destroyed; both
    // leave `context` null, but only the second makes ltpStart give the run up.
    bool contextGiven = false;
};
using LtpRunPtr = std::shared_ptr<LtpRun>;

// Calls waiting for the print before them to end.
std::deque<LtpRunPtr> &ltpQueue()
{
    static std::deque<LtpRunPtr> queue;
    return queue;
}
// True from ltpStart to ltpEnd. printLabels queues a call while it is set, so a path that left a
// run without ltpEnd would hold up every later print.
bool &ltpRunning()
{
    static bool running = false;
    return running;
}

void ltpStart(const LtpRunPtr &run);

QWidget *ltpContext(const LtpRunPtr &run) { return run->context.data(); }

// The run is over: its caller hears of it and the next waiting call starts.
void ltpEnd(const LtpRunPtr &run)
{
    // The flag falls before the callback, so a print asked for inside finished() starts at once.
    // The check below then sees it running and leaves the queue alone; that run's own end takes
    // the next call.
    ltpRunning() = false;
    if (run->finished)
        run->finished();
    if (!ltpRunning() && !ltpQueue().empty()) {
        LtpRunPtr next = ltpQueue().front();
        ltpQueue().pop_front();
        ltpStart(next);
    }
}

void ltpMessage(const QString &title, const QString &text)
{
    // The overlay goes before the message comes up, so callers need not end the wait of the step
    // that failed or finished.
    Common::dismissWait();
    MyPopup::message(title, {.desc = text});
}

// A failure of the transport (by its kind) or of anything else.
void ltpFail(const LtpRunPtr &run, bool transport, const EscPos::Error &error)
{
    const QString nl = QStringLiteral("\n");
    // Outside the transport the kind means nothing: just the text is shown, under the general
    // title.
    if (!transport) {
        ltpMessage(QStringLiteral("خطا"), QStringLiteral("چاپ ناموفق بود.") + nl + error.text);
    } else {
        switch (error.kind) {
        case EscPos::ErrorKind::Permission:
            ltpMessage(QStringLiteral("دسترسی بلوتوث"),
                       QStringLiteral("برای چاپ بلوتوثی باید دسترسی بلوتوث را در تنظیمات دستگاه فعال کنید.") + nl
                           + error.text);
            break;
        // Of the three kinds this one alone gives up the manager; after the others the next print
        // works with the same one.
        case EscPos::ErrorKind::Connection:
            LableThermalPrinter::_dropMgr();
            ltpMessage(QStringLiteral("خطای اتصال"), QStringLiteral("اتصال به پرینتر برقرار نشد.") + nl + error.text);
            break;
        case EscPos::ErrorKind::Other:
            ltpMessage(QStringLiteral("خطای پرینتر"),
                       error.text.trimmed().isEmpty() ? QStringLiteral("ارسال به پرینتر انجام نشد.") : error.text);
            break;
        }
    }
    // The run ends here for every failure, so callers return right after ltpFail and must not call
    // ltpEnd themselves.
    ltpEnd(run);
}

void ltpSend(const LtpRunPtr &run, const QByteArray &bytes)
{
    Common::wait(ltpContext(run), QStringLiteral("در حال چاپ..."));
    // The answer comes through the callback, which holds the run until then. Success and failure
    // each lead to one ltpEnd.
    LableThermalPrinter::_mgr().send(bytes, [run](bool ok, const EscPos::Error &error) {
        if (!ok) {
            ltpFail(run, true, error);
            return;
        }
        ltpMessage(QStringLiteral("توجه"), QStringLiteral("چاپ با موفقیت ارسال شد."));
        ltpEnd(run);
    });
}

// Packs the pages a slice of time at a time, so that the overlay keeps turning and counting.
void ltpPack(const LtpRunPtr &run, const std::shared_ptr<LableThermalPrinter::PageStream> &stream, int from)
{
    const int dots = LableThermalPrinter::rollDots(run->widthMm);
    const int total = stream->pageCount();
    QElapsedTimer slice;
    slice.start();
    int page = from;
    // The first page of a slice is added whatever the clock says, so each slice moves on. With
    // pages of 15 ms the clock is read at 15, 30 and 45, giving three pages a slice; with pages of
    // 60 ms it gives one.
    while (page < total && (page == from || slice.elapsed() < 40))
        stream->add(page++, dots);
    if (page < total) {
        Waiting::_shared().setProgress(page, total);
        // Going back to the event loop lets the overlay draw. The lambda owns the run and the
        // stream between slices, and `page` is where the next one starts.
        QTimer::singleShot(0, [run, stream, page] { ltpPack(run, stream, page); });
        return;
    }
    Waiting::_shared().setProgress(0, 0);
    Common::dismissWait();
    // All pages can have been offered and still none added; nothing is sent to the printer then,
    // and the run ends with a message instead.
    if (stream->added() == 0) {
        ltpMessage(QStringLiteral("خطا"), QStringLiteral("چیزی برای چاپ یافت نشد."));
        ltpEnd(run);
        return;
    }
    ltpSend(run, stream->finish());
}

void ltpPrintPages(const LtpRunPtr &run)
{
    Common::wait(ltpContext(run), QStringLiteral("در حال آماده‌سازی چاپ..."));
    auto stream = std::make_shared<LableThermalPrinter::PageStream>();
    QString error;
    // The load gives a plain reason, not a transport error, so it is reported with `transport`
    // false.
    if (!stream->load(run->pdf, &error)) {
        ltpFail(run, false, error);
        return;
    }
    run->pdf.clear(); // the stream holds its own copy
    // The overlay is drawn before the first page is worked on.
    QTimer::singleShot(0, [run, stream] { ltpPack(run, stream, 0); });
}

void ltpStart(const LtpRunPtr &run)
{
    ltpRunning() = true;
    if (run->contextGiven && !run->context) {
        ltpEnd(run); // the screen that asked has gone while waiting
        return;
    }
    EscPos::Manager &manager = LableThermalPrinter::_mgr();
    // A live connection is used again and the scan skipped, unless the caller wants the printer
    // chosen anew.
    if (manager.isConnected() && !run->forcePick) {
        ltpPrintPages(run);
        return;
    }
    // Reached with a connection only when forcePick is set: the old printer is let go before the
    // search for another begins.
    if (manager.isConnected())
        manager.disconnectFrom();
    // Three ways out: a device goes on to the connection, no device ends the run without a further
    // message, and a refused scan goes to ltpFail.
    LableThermalPrinter::_scanAndPick(
        ltpContext(run),
        [run](const std::optional<EscPos::Device> &device) {
            if (!device) {
                ltpEnd(run);
                return;
            }
            Common::wait(ltpContext(run), QStringLiteral("در حال اتصال به پرینتر..."));
            // A copy, because the connection answers later, when the reference handed to this
            // callback may no longer hold.
            const EscPos::Device chosen = *device;
            LableThermalPrinter::_mgr().connectTo(chosen, [run, chosen](bool ok, const EscPos::Error &error) {
                if (!ok) {
                    ltpFail(run, true, error);
                    return;
                }
                // The name is kept only after the connection worked, so a printer that failed does
                // not become the remembered one.
                MyPreferences::getPrefrences().setString(LableThermalPrinter::_lastKey(), chosen.name);
                Common::dismissWait();
                ltpPrintPages(run);
            });
        },
        [run](const EscPos::Error &error) { ltpFail(run, true, error); });
}

MyIcons::Kind ltpKindIcon(EscPos::Kind kind)
{
    switch (kind) {
    case EscPos::Kind::Usb:
        return MyIcons::Kind::Usb;
    case EscPos::Kind::Bluetooth:
    case EscPos::Kind::BluetoothLe:
        return MyIcons::Kind::Bluetooth;
    case EscPos::Kind::Network:
        return MyIcons::Kind::Wifi;
    case EscPos::Kind::Other:
        break;
    }
    return MyIcons::Kind::Print;
}

} // namespace

void LableThermalPrinter::printLabels(QWidget *context, const QByteArray &pdfBytes, bool forcePick, double widthMm,
                                      std::function<void()> finished)
{
    auto run = std::make_shared<LtpRun>();
    run->context = context;
    run->contextGiven = context != nullptr;
    run->pdf = pdfBytes;
    run->forcePick = forcePick;
    run->widthMm = widthMm;
    run->finished = std::move(finished);
    // One print at a time: a call made meanwhile waits with its own copy of the arguments, and
    // ltpEnd starts the waiting ones in the order they came.
    if (ltpRunning()) {
        ltpQueue().push_back(run);
        return;
    }
    ltpStart(run);
}

// Starts a scan on every transport, gathers the answers and opens the picker once the last is in.
// The caller hears through one of `picked` and `failed`, not both; `picked` without a device means
// that no printer was chosen.
void LableThermalPrinter::_scanAndPick(QWidget *context, Picked picked,
                                       std::function<void(const EscPos::Error &)> failed)
{
    Common::wait(context, QStringLiteral("در حال جستجوی پرینترها..."));
    QPointer<QWidget> where(context);
    const QList<EscPos::Transport *> transports = _mgr().transports();
    struct Scan
    {
        int waiting = 0;
        // Each transport writes to its own place, so the list keeps this order whichever scan
        // answers first.
        QList<QList<EscPos::Device>> found; // by transport, in the manager's order
        std::optional<EscPos::Error> refused;
    };
    auto scan = std::make_shared<Scan>();
    // The full count is set before any scan starts. With three transports it falls 3, 2, 1, 0 and
    // `done` runs at 0; counting up in the loop would let an early answer finish the search too
    // soon.
    scan->waiting = int(transports.size());
    scan->found.resize(transports.size());
    const auto done = [scan, where, picked, failed, hadContext = context != nullptr] {
        Common::dismissWait();
        QList<EscPos::Device> devices;
        for (const QList<EscPos::Device> &kind : std::as_const(scan->found))
            devices << kind;
        // A refusal matters only when nothing was found: if Bluetooth is refused but USB lists a
        // printer, the picker opens with that one.
        if (devices.isEmpty()) {
            // Nothing found because the adapter refused the program: that is what to fix.
            if (scan->refused) {
                failed(*scan->refused);
                return;
            }
            MyPopup::message(
                QStringLiteral("پرینتری یافت نشد"),
                {.desc = QStringLiteral("پرینتر حرارتی روشن است؟ بلوتوث دستگاه فعال و پرینتر Pair شده باشد.")});
            picked(std::nullopt);
            return;
        }
        // The screen was destroyed during the scan, so there is nothing to open the picker over. A
        // caller that gave no widget still gets it.
        if (hadContext && !where) {
            picked(std::nullopt);
            return;
        }
        const QString remembered = MyPreferences::getPrefrences().getString(_lastKey()).value_or(QString());
        _showPicker(where, rememberedFirst(devices, remembered), remembered, picked);
    };
    // With no transport no scan would ever call `done`. The timer makes this answer come after the
    // function has returned.
    if (transports.isEmpty()) {
        QTimer::singleShot(0, done);
        return;
    }
    for (qsizetype i = 0; i < transports.size(); ++i) {
        EscPos::Transport *t = transports[i];
        // USB lists its device files at once; the others listen for their time.
        t->scan(t->kind() == EscPos::Kind::Usb ? 0 : scanMs,
                [scan, i, done](bool ok, const QList<EscPos::Device> &devices, const EscPos::Error &error) {
                    if (ok)
                        scan->found[i] = devices;
                    else if (error.kind == EscPos::ErrorKind::Permission && !scan->refused)
                        scan->refused = error;
                    if (--scan->waiting == 0)
                        done();
                });
    }
}

void LableThermalPrinter::_showPicker(QWidget *context, const QList<EscPos::Device> &devices,
                                      const QString &rememberedName, Picked picked)
{
    // Shared by the rows and the sheet's destroyed handler: whichever sets it first gives the
    // answer, and the other stays silent.
    auto answered = std::make_shared<bool>(false);
    QList<BottomSheetStruct> rows;
    rows.append(
        {.title = QStringLiteral("انتخاب پرینتر حرارتی"), .icon = MyIcons::Kind::BluetoothSearch, .header = true});
    for (const EscPos::Device &d : devices) {
        BottomSheetStruct row{.title = deviceTitle(d), .icon = ltpKindIcon(d.kind)};
        row.subtitle = kindText(d.kind);
        if (!rememberedName.isEmpty() && d.name == rememberedName)
            row.endIcon = MyIcons::Kind::History;
        row.onClick = [answered, picked, d] {
            // Set before the sheet closes, since its destruction would otherwise answer "no
            // printer" on top of the chosen device. A second click on a row stops here too.
            if (std::exchange(*answered, true))
                return;
            MyBottomSheet::closeShown();
            picked(d);
        };
        rows.append(row);
    }
    QWidget *sheet = MyBottomSheet(context, rows).show();
    // No sheet means no click and no destroyed signal to wait for, so the answer is given at once.
    if (!sheet) {
        *answered = true;
        picked(std::nullopt);
        return;
    }
    // Dismissed (a tap outside, Esc) without a row: no printer, once the sheet has gone.
    QObject::connect(sheet, &QObject::destroyed, [answered, picked] {
        if (!std::exchange(*answered, true))
            QTimer::singleShot(0, [picked] { picked(std::nullopt); });
    });
}
