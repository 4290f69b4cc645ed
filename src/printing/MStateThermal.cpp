// Thermal printing of the roll page: the printer manager, the device keys and the pictures.
#include "printing/MState.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "printing/PdfPages.h"

// The manager is made on the first call and kept until the program ends. Callers share it by
// reference, and nothing here deletes it.
EscPos::Manager &MState::_escManager()
{
    static EscPos::Manager *manager = EscPos::Manager::makeStandard();
    return *manager;
}

// The reference is writable, and _saveLastEscDevice assigns through it. It starts empty on each
// run, because the stored key is not read back here.
std::optional<EscPos::Device> &MState::lastEscDevice()
{
    static std::optional<EscPos::Device> device;
    return device;
}

// A USB printer named "Till" gives "usb::Till". Two devices of the same kind and name share a key.
QString MState::_escDeviceKey(const EscPos::Device &device)
{
    const char *kind = "other";
    switch (device.kind) {
    case EscPos::Kind::Usb:
        kind = "usb";
        break;
    case EscPos::Kind::Bluetooth:
        kind = "bt";
        break;
    case EscPos::Kind::BluetoothLe:
        kind = "ble";
        break;
    case EscPos::Kind::Network:
        kind = "net";
        break;
    case EscPos::Kind::Other:
        break;
    }
    return QString::fromLatin1(kind) + QStringLiteral("::") + device.name;
}

// The login name leads the key, so each user keeps a separate last printer.
QString MState::_escPrefKey() { return Login::getLoginUserName() + QStringLiteral("__lastThermalPrinter"); }

// Any type other than "5cm", sheets included, counts as 80 mm.
int MState::_escPaperSize() const { return paper.paperType == QLatin1String("5cm") ? 58 : 80; }

QList<QImage> MState::_rasterizeInvoiceForThermal(int paperMm, QString *error)
{
    // Puts the user's paper type back on whichever return is taken, since the type is changed just
    // to lay out this receipt.
    struct KeepPaper
    {
        MyPaper &paper;
        QString type = paper.paperType;
        ~KeepPaper() { paper.paperType = type; }
    } kept{paper};
    paper.paperType = paperMm == 58 ? QStringLiteral("5cm") : QStringLiteral("8cm");
    // Every way this yields no picture says why: the print screen shows the reason.
    const auto failWith = [error](const QString &reason) {
        // A reason already written by the failing call is kept; the general one fills in for a
        // blank.
        if (error && error->trimmed().isEmpty())
            *error = reason;
        return QList<QImage>{};
    };
    const std::optional<QByteArray> pdf = getMiniSize(error);
    if (!pdf)
        return failWith(QStringLiteral("سند رسید ساخته نشد."));
    PdfPages pages;
    if (!pages.load(*pdf, error))
        return failWith(QStringLiteral("سند رسید خوانده نشد."));
    if (pages.pageCount() <= 0)
        return failWith(QStringLiteral("سند رسید هیچ صفحه‌ای ندارد."));
    QList<QImage> pictures;
    const int dots = escDots(paperMm);
    for (int i = 0; i < pages.pageCount(); ++i) {
        QImage page = pages.render(i, 203);
        if (page.isNull()) {
            // One undrawable page drops the pages before it too, so a partial receipt is not
            // returned.
            if (error)
                *error = QStringLiteral("صفحه رسید تصویر نشد.");
            return {};
        }
        // The height is scaled along with the width, so the proportions stay.
        if (page.width() != dots)
            page = page.scaledToWidth(dots, Qt::SmoothTransformation);
        pictures << page.convertToFormat(QImage::Format_Grayscale8);
    }
    return pictures;
}

void MState::_saveLastEscDevice(const EscPos::Device &device)
{
    lastEscDevice() = device;
    MyPreferences::getPrefrences().setString(_escPrefKey(), _escDeviceKey(device));
}
