/*
 * Turns a PDF of labels into ESC/POS bytes and keeps the printer manager they are sent through.
 * PageStream does it page by page: load resets the ticket, add renders and packs one page, finish
 * cuts and hands the bytes over. labelStream issues the same commands for pictures already
 * rendered. The manager sits behind one shared guarded pointer, which _mgr fills on demand and
 * _dropMgr empties.
 */
#include "labels/LableThermalPrinter.h"

#include "core/Login.h"

#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

QPointer<EscPos::Manager> &lableThermalManager()
{
    // A QPointer becomes null by itself when the manager is destroyed, so no caller is left with a
    // dangling address.
    static QPointer<EscPos::Manager> manager;
    return manager;
}

// The page as the PDF platform draws it, composited on white: RGB, 8 bits a channel.
QImage lableThermalPage(const PdfPages &pages, int page)
{
    const QImage drawn = pages.render(page, 203);
    if (drawn.isNull() || drawn.width() < 1 || drawn.height() < 1)
        return {};
    QImage out(drawn.size(), QImage::Format_RGB888);
    // RGB888 has no alpha and a new QImage is uninitialised, so transparent parts of the page
    // would otherwise show random pixels.
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, drawn);
    p.end();
    return out;
}

} // namespace

bool LableThermalPrinter::isConnected()
{
    const QPointer<EscPos::Manager> &m = lableThermalManager();
    // Asking never creates a manager: none yet simply means not connected.
    return m && m->isConnected();
}

QString LableThermalPrinter::_lastKey()
{
    return Login::getLoginUserName() + QStringLiteral("__lastThermalPrinterName");
}

EscPos::Manager &LableThermalPrinter::_mgr()
{
    QPointer<EscPos::Manager> &m = lableThermalManager();
    if (!m)
        m = EscPos::Manager::makeStandard();
    return *m;
}

void LableThermalPrinter::_dropMgr()
{
    // Forgotten, not disconnected: a manager whose connection failed has nothing to close, and
    // it may still be answering the step that failed.
    if (QPointer<EscPos::Manager> &m = lableThermalManager())
        m->deleteLater();
    // deleteLater leaves the object alive until the event loop runs; without this clear, _mgr
    // would still hand out the manager about to be deleted.
    lableThermalManager().clear();
}

int LableThermalPrinter::rollDots(double widthMm)
{
    // NaN fails every comparison, so without its own test it would reach the last line and give
    // 512. Examples: 50 gives 384, 50.5 and 74 give 512, 80 gives 576.
    if (std::isnan(widthMm) || widthMm <= 0 || widthMm > 74)
        return 576;
    return widthMm <= 50 ? 384 : 512;
}

QList<QImage> LableThermalPrinter::_rasterToImages(const QByteArray &pdfBytes)
{
    QList<QImage> images;
    PdfPages pages;
    if (pdfBytes.isEmpty() || !pages.load(pdfBytes))
        return images;
    for (int i = 0; i < pages.pageCount(); ++i) {
        QImage page = lableThermalPage(pages, i);
        if (!page.isNull())
            images << page;
    }
    return images;
}

QList<EscPos::Device> LableThermalPrinter::rememberedFirst(const QList<EscPos::Device> &devices,
                                                           const QString &rememberedName)
{
    if (rememberedName.isEmpty())
        return devices;
    // With P remembered, the list X, P, Y becomes P, X, Y; with no match the order is unchanged.
    QList<EscPos::Device> first, rest;
    for (const EscPos::Device &d : devices)
        (d.name == rememberedName ? first : rest) << d;
    return first + rest;
}

QString LableThermalPrinter::kindText(EscPos::Kind kind)
{
    switch (kind) {
    case EscPos::Kind::Usb:
        return QStringLiteral("USB");
    case EscPos::Kind::Bluetooth:
        return QStringLiteral("بلوتوث");
    case EscPos::Kind::BluetoothLe:
        return QStringLiteral("بلوتوث (BLE)");
    case EscPos::Kind::Network:
        return QStringLiteral("شبکه");
    case EscPos::Kind::Other:
        break;
    }
    return {};
}

QString LableThermalPrinter::deviceTitle(const EscPos::Device &device)
{
    return device.name.isEmpty() ? QStringLiteral("پرینتر ناشناس") : device.name;
}

bool LableThermalPrinter::PageStream::load(const QByteArray &pdfBytes, QString *error)
{
    m_added = 0;
    m_ticket = EscPos::Ticket(EscPos::Ticket::Start::Plain);
    // Cleared before loading, so after empty or unreadable bytes pageCount is 0 and add refuses,
    // whatever an earlier document held.
    m_loaded = false;
    if (pdfBytes.isEmpty())
        return true; // a document of no labels
    m_loaded = m_pages.load(pdfBytes, error);
    return m_loaded;
}

int LableThermalPrinter::PageStream::pageCount() const { return m_loaded ? m_pages.pageCount() : 0; }

bool LableThermalPrinter::PageStream::add(int page, int dots)
{
    // Drawn on white by the PDF platform already: no second copy of the page is made.
    const QImage picture = m_loaded ? m_pages.render(page, 203) : QImage();
    // A skipped page leaves both the ticket and the count untouched, so added() can be lower than
    // pageCount().
    if (picture.isNull())
        return false;
    m_ticket.rasterImage(picture, dots);
    m_ticket.emptyTextLine();
    ++m_added;
    return true;
}

QByteArray LableThermalPrinter::PageStream::finish()
{
    m_ticket.cut();
    return m_ticket.takeBytes();
}

QByteArray LableThermalPrinter::labelStream(const QList<QImage> &pages, int dots)
{
    EscPos::Ticket ticket(EscPos::Ticket::Start::Plain);
    for (const QImage &page : pages) {
        ticket.rasterImage(page, dots);
        ticket.emptyTextLine();
    }
    ticket.cut();
    return ticket.takeBytes();
}
