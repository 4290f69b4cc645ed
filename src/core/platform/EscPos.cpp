/*
 * Builds the bytes of a printed ticket and carries them to a printer. Ticket appends ESC/POS
 * commands, text and one-bit images to a buffer in print order. Manager chooses a transport by the
 * device's kind and hands scans, connections and tickets on to it, with results coming back
 * through callbacks. A device must be connected before sending. The network transport closes its
 * connection after a ticket and reopens it from the remembered device for the next, while the USB
 * transport remembers a path and opens it for each ticket.
 */
#include "core/platform/EscPos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QPainter>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace EscPos {

// --- The ticket ---

Ticket::Ticket(Start start)
{
    if (start == Start::Initialise)
        m_bytes.append("\x1b\x40", 2);
}

QImage Ticket::monochrome(const QImage &picture, int dots)
{
    // Scaling comes before the threshold, since smooth scaling produces greys that must still be
    // turned into black or white.
    QImage grey = (picture.width() == dots ? picture : picture.scaledToWidth(dots, Qt::SmoothTransformation))
                      .convertToFormat(QImage::Format_Grayscale8);
    QImage out(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *in = grey.constScanLine(y);
        uchar *o = out.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            o[x] = in[x] < 128 ? 0 : 255;
    }
    return out;
}

// Prints the picture at exactly dots wide, enlarging a smaller one, unlike rasterImage. It goes
// out in bands of at most maxBandLines lines, each a complete raster command of its own.
void Ticket::image(const QImage &picture, int dots)
{
    if (picture.isNull() || dots < 8)
        return;
    const QImage bw = monochrome(picture, dots);
    const int widthBytes = (dots + 7) / 8;
    const int offset = (dots - bw.width()) / 2; // centred
    for (int top = 0; top < bw.height(); top += maxBandLines) {
        const int lines = std::min(maxBandLines, bw.height() - top);
        // The length is given because the command ends in a zero byte, which would otherwise end
        // the string early. Width in bytes and height in lines follow, low byte first: 300 lines
        // are sent as 0x2c 0x01.
        m_bytes.append("\x1d\x76\x30\x00", 4);
        m_bytes.append(char(widthBytes & 0xff)).append(char(widthBytes >> 8));
        m_bytes.append(char(lines & 0xff)).append(char(lines >> 8));
        for (int y = top; y < top + lines; ++y) {
            QByteArray row(widthBytes, '\0');
            const uchar *in = bw.constScanLine(y);
            for (int x = 0; x < bw.width(); ++x)
                if (in[x] == 0) {
                    const int dot = x + offset;
                    // The leftmost dot is the highest bit: dot 10 sets 0x80 >> 2 = 0x20 in byte 1.
                    // A set bit prints black.
                    row[dot / 8] = char(uchar(row[dot / 8]) | (0x80 >> (dot % 8)));
                }
            m_bytes.append(row);
        }
    }
    m_bytes.append('\n');
}

// Keeps the picture's own width unless it exceeds maxWidth, and leaves the centring to the printer
// instead of padding the rows.
void Ticket::rasterImage(const QImage &picture, int maxWidth)
{
    if (picture.isNull() || maxWidth < 1)
        return;
    QImage source = picture;
    // Greyscale has no alpha, so transparent parts are laid on white first; otherwise their hidden
    // colour could print as black.
    if (source.hasAlphaChannel()) {
        QImage onWhite(source.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter p(&onWhite);
        p.drawImage(0, 0, source);
        p.end();
        source = onWhite;
    }
    if (source.width() > maxWidth) {
        // The height keeps the proportions, so 1200 x 600 at maxWidth 576 becomes 576 x 288. A
        // very flat picture could round to 0 lines, hence the minimum of 1.
        const int height = std::max(1, int(std::lround(double(source.height()) * maxWidth / source.width())));
        source = source.scaled(maxWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    const int widthBytes = (width + 7) / 8;
    // The alignment stays in force after the picture; emptyTextLine sets it back to the left.
    m_bytes.append("\x1b\x61\x31", 3); // centred
    // Each band has 8 bytes of header, and the last 1 is the closing line feed.
    m_bytes.reserve(m_bytes.size() + qsizetype(widthBytes) * grey.height() + 8 * (grey.height() / maxBandLines + 1)
                    + 1);
    for (int top = 0; top < grey.height(); top += maxBandLines) {
        const int lines = std::min(maxBandLines, grey.height() - top);
        m_bytes.append("\x1d\x76\x30\x00", 4);
        m_bytes.append(char(widthBytes & 0xff)).append(char(widthBytes >> 8));
        m_bytes.append(char(lines & 0xff)).append(char(lines >> 8));
        for (int y = top; y < top + lines; ++y) {
            const uchar *in = grey.constScanLine(y);
            for (int byte = 0; byte < widthBytes; ++byte) {
                uchar bits = 0;
                // The last byte may be partly used: a width of 20 takes 3 bytes, and the third
                // covers dots 16 to 19 with its low four bits left white.
                const int from = byte * 8, to = std::min(width, from + 8);
                for (int x = from; x < to; ++x)
                    if (in[x] < 128)
                        bits |= uchar(0x80 >> (x - from));
                m_bytes.append(char(bits));
            }
        }
    }
    m_bytes.append('\n');
}

// Puts alignment, font, size and the text styles back to their plain values before feeding one
// line, so settings from earlier commands do not carry over.
void Ticket::emptyTextLine()
{
    static const char line[] = "\x1b\x61\x30" // ESC a 0
                               "\x1b\x4d\x00" // ESC M 0
                               "\x1d\x21\x00" // GS ! 0
                               "\x1c\x2e" // FS .
                               "\x1b\x45\x00" // ESC E 0
                               "\x1b\x56\x00" // ESC V 0
                               "\x1d\x42\x00" // GS B 0
                               "\x1b\x2d\x00" // ESC - 0
                               "\x0a";
    // sizeof counts the zero bytes within the commands, where a string length would stop at the
    // first; the 1 taken off is the literal's own terminator.
    m_bytes.append(line, sizeof line - 1);
}

void Ticket::text(const QString &line) { m_bytes.append(line.toUtf8()).append('\n'); }

void Ticket::cut() { m_bytes.append("\x1d\x56\x30", 3); }

// --- Network ---

NetworkTransport::NetworkTransport(QObject *parent) : Transport() { setParent(parent); }

// Lists the addresses to try: this machine, then the IPv4 neighbours on each active interface.
QStringList NetworkTransport::localNetworkHosts()
{
    QStringList hosts{QStringLiteral("127.0.0.1")};
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsUp) || (i.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : i.addressEntries()) {
            if (e.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            // A /24 at most around the machine's own address.
            const quint32 own = e.ip().toIPv4Address();
            // A wider network is cut down to 24 bits: a /16 is searched as 256 addresses, of which
            // the loop leaves out the first, the last and the machine's own, giving 253. A /30 has
            // 4 addresses and leaves at most 2 to try.
            const int prefix = std::max(24, e.prefixLength());
            const quint32 mask = prefix >= 32 ? 0xffffffffu : ~((1u << (32 - prefix)) - 1);
            const quint32 base = own & mask;
            const quint32 count = prefix >= 32 ? 1 : (1u << (32 - prefix));
            for (quint32 n = 1; n + 1 < count; ++n)
                if (base + n != own)
                    hosts << QHostAddress(base + n).toString();
        }
    }
    return hosts;
}

// Tries every host at once and reports those that accept a connection. An unreachable host is no
// failure: the scan answers ok, possibly with an empty list. It ends when the last socket has
// answered or at the timeout, whichever comes first.
void NetworkTransport::scan(int timeoutMs, Found found)
{
    const QStringList hosts = m_hosts.isEmpty() ? localNetworkHosts() : m_hosts;
    struct Scan
    {
        QList<Device> devices;
        int open = 0;
        bool ended = false;
        Found found;
        QList<QPointer<QTcpSocket>> sockets;
    };
    auto state = std::make_shared<Scan>();
    state->found = std::move(found);
    const auto finish = [state] {
        // Both the last socket and the timer can get here; the flag lets found run once.
        if (state->ended)
            return;
        state->ended = true;
        for (const auto &s : state->sockets)
            if (s)
                s->deleteLater();
        state->found(true, state->devices, QString());
    };
    for (const QString &h : hosts) {
        // A host may carry its own port as host:port; without one, 9100 is used.
        const QString host = h.section(u':', 0, 0);
        const quint16 port = h.contains(u':') ? quint16(h.section(u':', 1).toUInt()) : quint16(9100);
        auto *socket = new QTcpSocket(this);
        state->sockets << socket;
        ++state->open;
        const auto closed = [state, socket, finish] {
            // The connection was just a probe, so it is dropped at once, before the open count
            // decides whether the scan is over.
            socket->abort();
            if (--state->open == 0)
                finish();
        };
        connect(socket, &QTcpSocket::connected, socket, [state, host, port, closed] {
            if (state->ended)
                return;
            const QString name = host + u':' + QString::number(port);
            state->devices.append({Kind::Network, name, host, port});
            closed();
        });
        connect(socket, &QTcpSocket::errorOccurred, socket, [state, closed] {
            if (!state->ended)
                closed();
        });
        socket->connectToHost(host, port);
    }
    if (hosts.isEmpty())
        QTimer::singleShot(0, this, finish);
    else
        QTimer::singleShot(timeoutMs, this, finish);
}

void NetworkTransport::connectTo(const Device &device, Done done)
{
    disconnectFrom();
    open(device, [this, device, done](bool ok, const Error &error) {
        // The device is remembered only after success and before done runs, so done can already
        // send. After a failed attempt no device is remembered, as disconnectFrom cleared the old
        // one.
        if (ok)
            m_device = device;
        done(ok, error);
    });
}

void NetworkTransport::open(const Device &device, Done done)
{
    if (m_socket) {
        // The signals are cut before the abort, so closing the old socket cannot run handlers left
        // from an earlier open or write.
        m_socket->disconnect();
        m_socket->abort();
        m_socket->deleteLater();
    }
    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    // Shared by both handlers so that done runs once: an error after a successful connection must
    // not report the opening a second time.
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::connected, socket, [done, answered] {
        if (!std::exchange(*answered, true))
            done(true, Error());
    });
    connect(socket, &QTcpSocket::errorOccurred, socket, [socket, done, answered] {
        if (!std::exchange(*answered, true))
            done(false, Error(ErrorKind::Connection, socket->errorString()));
    });
    socket->connectToHost(device.address, device.port ? device.port : quint16(9100));
}

// Writes on the open connection if there is one, else reconnects to the remembered device first.
// As write closes the connection after its ticket, a second ticket normally takes the reconnecting
// path.
void NetworkTransport::send(const QByteArray &bytes, Done done)
{
    QTcpSocket *socket = m_socket;
    if (socket && socket->state() == QAbstractSocket::ConnectedState) {
        write(bytes, std::move(done));
        return;
    }
    if (!m_device) {
        done(false, socket ? socket->errorString() : QStringLiteral("چاپگر وصل نیست."));
        return;
    }
    // The connection of the last ticket has closed: the chosen printer is reached again.
    open(*m_device, [this, bytes, done](bool ok, const Error &error) {
        if (!ok) {
            // After a failed reconnection the device is forgotten, so later sends fail at once
            // until connectTo succeeds again.
            m_device.reset();
            done(false, error);
            return;
        }
        write(bytes, done);
    });
}

void NetworkTransport::write(const QByteArray &bytes, Done done)
{
    QTcpSocket *socket = m_socket;
    auto answered = std::make_shared<bool>(false);
    // Counts down the bytes still to leave: a ticket of 5000 bytes reported as 3000 and then 2000
    // reaches 0, and only then is the connection closed.
    auto pending = std::make_shared<qint64>(bytes.size());
    // Sent once every byte has left and the connection closed without an error: a printer that
    // drops the connection mid-ticket is a failure, not a print.
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket, pending](qint64 n) {
        *pending -= n;
        if (*pending <= 0)
            socket->disconnectFromHost();
    });
    connect(socket, &QTcpSocket::disconnected, socket, [done, answered, pending] {
        if (!std::exchange(*answered, true))
            done(*pending <= 0, *pending <= 0 ? QString() : QStringLiteral("اتصال به چاپگر قطع شد."));
    });
    // If an error arrives before the disconnection it decides the answer, even when the count has
    // reached 0.
    connect(socket, &QTcpSocket::errorOccurred, socket, [socket, done, answered] {
        if (!std::exchange(*answered, true))
            done(false, socket->errorString());
    });
    // The flag is exchanged only when the write fell short, thanks to the order of the conditions;
    // setting it after a full write would silence the handlers above.
    if (socket->write(bytes) != bytes.size() && !std::exchange(*answered, true))
        done(false, socket->errorString());
}

void NetworkTransport::disconnectFrom()
{
    m_device.reset();
    if (m_socket) {
        // Handlers go first, so a deliberate disconnection is not reported as a failed ticket.
        // flush then pushes out what it can before the close.
        m_socket->disconnect();
        m_socket->flush();
        m_socket->disconnectFromHost();
        m_socket->deleteLater();
    }
    m_socket = nullptr;
}

// --- USB ---

UsbTransport::UsbTransport(QObject *parent) : Transport() { setParent(parent); }

// Offers the writable lp* entries of the folder; the timeout is unused because listing them is
// immediate. The answer is still posted, so found runs after scan has returned.
void UsbTransport::scan(int, Found found)
{
    QList<Device> devices;
    const QDir dir(m_folder);
    // Device files are neither regular files nor folders, so QDir lists them only with the System
    // filter.
    for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("lp*")}, QDir::Files | QDir::System))
        if (f.isWritable())
            devices.append({Kind::Usb, f.fileName(), f.absoluteFilePath(), 0});
    QTimer::singleShot(0, this, [found, devices] { found(true, devices, QString()); });
}

// Checks that the path is writable and remembers it without opening it, so a printer unplugged
// later shows up as an error in send. A failed check clears the earlier path.
void UsbTransport::connectTo(const Device &device, Done done)
{
    const bool ok = QFileInfo(device.address).isWritable();
    m_path = ok ? device.address : QString();
    QTimer::singleShot(0, this, [done, ok] {
        done(ok, ok ? Error() : Error(ErrorKind::Connection, QStringLiteral("دستگاه USB در دسترس نیست.")));
    });
}

void UsbTransport::send(const QByteArray &bytes, Done done)
{
    QFile f(m_path);
    QString error;
    // A device file is written in place, as it is.
    if (m_path.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size())
        error = m_path.isEmpty() ? QStringLiteral("چاپگر وصل نیست.") : f.errorString();
    f.close();
    QTimer::singleShot(0, this, [done, error] { done(error.isEmpty(), error); });
}

void UsbTransport::disconnectFrom() { m_path.clear(); }

// --- The manager ---

Manager::Manager(QObject *parent) : QObject(parent) { }

namespace {
// The setup is held in a function's static, so it exists from its first use, whatever the order in
// which other statics are initialised.
std::function<void(Manager &)> &escPosStandardSetup()
{
    static std::function<void(Manager &)> setup;
    return setup;
}
} // namespace

Manager *Manager::makeStandard(QObject *parent)
{
    auto *m = new Manager(parent);
    m->addTransport(new NetworkTransport);
    m->addTransport(new UsbTransport);
    // Both Bluetooth kinds share one discovery on the adapter.
    auto *bluetooth = new BluetoothTransport;
    m->addTransport(bluetooth);
    m->addTransport(new BleTransport(bluetooth->discovery()));
    // The setup runs after the standard transports are in. One it adds for a kind already present
    // takes part in scans, but transportFor still returns the earlier one.
    if (escPosStandardSetup())
        escPosStandardSetup()(*m);
    return m;
}

void Manager::setStandardSetup(std::function<void(Manager &)> setup) { escPosStandardSetup() = std::move(setup); }

void Manager::addTransport(Transport *transport)
{
    // The manager becomes the parent and so deletes the transport with itself.
    transport->setParent(this);
    m_transports << transport;
}

Transport *Manager::transportFor(Kind kind) const
{
    for (Transport *t : m_transports)
        if (t->kind() == kind)
            return t;
    return nullptr;
}

// Asks all transports together and answers once, after the last has reported. The scan succeeds if
// at least one did: with four transports and one failure, found gets true, the devices of the
// other three and the error of the failed one.
void Manager::scan(int timeoutMs, Transport::Found found)
{
    struct Scan
    {
        int waiting = 0, failed = 0;
        QList<Device> devices;
        Error error;
    };
    auto state = std::make_shared<Scan>();
    // Set in full before the first transport starts, so one that answers at once cannot bring the
    // count to 0 early.
    state->waiting = int(m_transports.size());
    if (m_transports.isEmpty()) {
        QTimer::singleShot(0, this, [found] { found(false, {}, QStringLiteral("no printer transport")); });
        return;
    }
    for (Transport *t : m_transports)
        t->scan(timeoutMs, [state, found, total = int(m_transports.size())](bool ok, const QList<Device> &devices,
                                                                            const Error &error) {
            if (ok)
                state->devices << devices;
            else {
                ++state->failed;
                // With several failures the latest error is the one passed on.
                state->error = error;
            }
            if (--state->waiting == 0)
                found(state->failed < total, state->devices, state->error);
        });
}

void Manager::connectTo(const Device &device, Transport::Done done)
{
    // Chosen before the outcome is known, so after a failed connection send still goes to this
    // transport, which answers with its own error.
    m_connected = transportFor(device.kind);
    if (!m_connected) {
        QTimer::singleShot(0, this, [done] {
            done(false, QStringLiteral("این نوع چاپگر پشتیبانی نمی‌شود."));
        });
        return;
    }
    m_connected->connectTo(device, std::move(done));
}

void Manager::send(const QByteArray &bytes, Transport::Done done)
{
    if (!m_connected) {
        // Unlike the failure in connectTo, this one calls done before send returns.
        done(false, QStringLiteral("چاپگر وصل نیست."));
        return;
    }
    m_connected->send(bytes, std::move(done));
}

void Manager::disconnectFrom()
{
    if (m_connected)
        m_connected->disconnectFrom();
    m_connected = nullptr;
}

} // namespace EscPos
