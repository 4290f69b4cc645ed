#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// ESC/POS receipt printers: the ticket of commands and the ways to reach a printer (raw TCP on
// port 9100, the kernel's USB printer device files, a Bluetooth serial port, a Bluetooth Low
// Energy characteristic). The printer only ever receives pictures, so any text is shaped by the
// program before it gets there.
class QTcpSocket;
class QBluetoothSocket;
class QLowEnergyController;
class QLowEnergyService;

namespace EscPos {

enum class Kind { Usb, Bluetooth, BluetoothLe, Network, Other };

struct Device
{
    Kind kind = Kind::Other;
    QString name; // "host:port" on the network, the device file's name for USB, the
                  // Bluetooth device's own name (its address when it has none)
    QString address; // the host, the device file's path, or the Bluetooth address
    quint16 port = 0;
};

// Why a step failed, beside the text the user is told: the Bluetooth adapter refused the
// program, the device could not be reached or connected, or anything else (a scan, a state, a
// write). A bare text is a failure of the last kind.
enum class ErrorKind { Permission, Connection, Other };

struct Error
{
    ErrorKind kind = ErrorKind::Other;
    QString text;

    Error() = default;
    Error(const QString &message) : text(message) { }
    Error(ErrorKind errorKind, const QString &message) : kind(errorKind), text(message) { }
    // Callers that only tell the user take the text.
    operator QString() const { return text; }
};

// A ticket of commands, in the order they are added.
class Ticket
{
public:
    // Printers take at most this many lines in one raster command; taller pictures go in bands.
    static constexpr int maxBandLines = 256;

    enum class Start { Initialise, Plain };
    // Initialise starts with ESC @; Plain adds nothing before the first command.
    explicit Ticket(Start start = Start::Initialise);
    // The picture, made `dots` wide (height in proportion), one bit per dot (dark below half
    // grey), centred, sent as consecutive GS v 0 bands and one line feed after the last.
    void image(const QImage &picture, int dots);
    // The picture as it is, or scaled down to exactly `maxWidth` when wider (height in
    // proportion, rounded): ESC a 1, then GS v 0 bands of at most maxBandLines lines, each row
    // padded to whole bytes, the leftmost dot in the top bit, dotted where the grey level is
    // below 128 (transparent parts count as white), and one line feed after the last band.
    void rasterImage(const QImage &picture, int maxWidth);
    // An empty line in the default text style: left aligned, font A, normal size, Latin
    // characters, not bold, not turned, not reversed, not underlined.
    void emptyTextLine();
    void text(const QString &line); // the line as UTF-8 and a line feed
    void cut(); // GS V 48
    const QByteArray &bytes() const { return m_bytes; }
    QByteArray takeBytes() { return std::exchange(m_bytes, {}); }

    // The picture as the printer receives it: white and black, `dots` wide.
    static QImage monochrome(const QImage &picture, int dots);

private:
    QByteArray m_bytes;
};

// One way of reaching printers. Every step answers once, later, on the calling thread.
class Transport : public QObject
{
    Q_OBJECT
public:
    using Found = std::function<void(bool ok, const QList<Device> &devices, const Error &error)>;
    using Done = std::function<void(bool ok, const Error &error)>;

    virtual Kind kind() const = 0;
    virtual void scan(int timeoutMs, Found found) = 0;
    virtual void connectTo(const Device &device, Done done) = 0;
    virtual void send(const QByteArray &bytes, Done done) = 0;
    virtual void disconnectFrom() = 0;
    // A printer chosen by connectTo and neither disconnected nor lost since.
    virtual bool isConnected() const { return false; }
};

// Raw TCP to port 9100. The scan probes the given hosts (by default the loopback and the
// hosts of the machine's IPv4 networks, a /24 at most each) in parallel within the scan time.
class NetworkTransport : public Transport
{
    Q_OBJECT
public:
    explicit NetworkTransport(QObject *parent = nullptr);
    Kind kind() const override { return Kind::Network; }
    // Hosts as "host" or "host:port"; empty: the machine's own networks.
    void setProbeHosts(const QStringList &hosts) { m_hosts = hosts; }
    static QStringList localNetworkHosts();
    void scan(int timeoutMs, Found found) override;
    void connectTo(const Device &device, Done done) override;
    // A ticket goes over a connection of its own, closed after its last byte (that is how a
    // printer on port 9100 knows the job ended): the printer stays chosen, and the next ticket
    // opens the connection again.
    void send(const QByteArray &bytes, Done done) override;
    void disconnectFrom() override;
    bool isConnected() const override { return m_device.has_value(); }

private:
    void open(const Device &device, Done done);
    void write(const QByteArray &bytes, Done done);
    QStringList m_hosts;
    QPointer<QTcpSocket> m_socket;
    std::optional<Device> m_device;
};

// The kernel's USB printer class: the writable /dev/usb/lp* files (the folder is a parameter).
class UsbTransport : public Transport
{
    Q_OBJECT
public:
    explicit UsbTransport(QObject *parent = nullptr);
    Kind kind() const override { return Kind::Usb; }
    void setDeviceFolder(const QString &folder) { m_folder = folder; }
    void scan(int timeoutMs, Found found) override;
    void connectTo(const Device &device, Done done) override;
    void send(const QByteArray &bytes, Done done) override;
    void disconnectFrom() override;
    bool isConnected() const override { return !m_path.isEmpty(); }

private:
    QString m_folder = QStringLiteral("/dev/usb");
    QString m_path;
};

// A ticket written as chunks of at most a given size, one after another: the next chunk once the
// one before has been written. A Bluetooth Low Energy link takes a ticket this way.
class ChunkWriter
{
public:
    using Write = std::function<void(const QByteArray &chunk)>;
    ChunkWriter(QByteArray bytes, int chunkSize, Write write, Transport::Done done);

    void start(); // writes the first chunk; no bytes at all are done at once
    void written(); // the chunk given last has gone: the next one, or done after the last
    void failed(const QString &error);
    bool finished() const { return m_finished; }

    // What one write carries on a link of the given ATT MTU: the MTU less its 3 header bytes,
    // and the 20 of the smallest link while the MTU is unknown.
    static int chunkSize(int mtu);

private:
    QByteArray m_bytes;
    int m_size;
    qsizetype m_at = 0;
    bool m_waiting = false;
    bool m_finished = false;
    Write m_write;
    Transport::Done m_done;
};

// One discovery of Bluetooth neighbours at a time on the adapter, shared by the classic and the
// low-energy kinds: scans asked for together run as one, each kind given its own devices.
class BluetoothDiscovery;

// What both Bluetooth kinds share: the discovery (one of their own, or one given to share), the
// adapter it uses, the scan for their own kind, and the checks before a link is tried.
class BluetoothKindTransport : public Transport
{
    Q_OBJECT
public:
    std::shared_ptr<BluetoothDiscovery> discovery() const { return m_discovery; }
    // The adapter the discovery uses, by its address; empty: the machine's default one. Shared
    // with every transport of the same discovery.
    void setAdapter(const QString &address);
    void scan(int timeoutMs, Found found) override;

protected:
    // A null discovery: one of its own.
    BluetoothKindTransport(std::shared_ptr<BluetoothDiscovery> discovery, QObject *parent);
    // Whether a link to the device may be tried: the adapter takes the program and the device's
    // address reads. When not, `done` is answered later with why.
    bool mayLink(const Device &device, const Done &done);
    std::shared_ptr<BluetoothDiscovery> m_discovery;
};

// Bluetooth classic: the adapter's discovery, and an RFCOMM socket to the serial port profile.
// Without an adapter the scan fails and finds nothing.
class BluetoothTransport : public BluetoothKindTransport
{
    Q_OBJECT
public:
    explicit BluetoothTransport(std::shared_ptr<BluetoothDiscovery> discovery = nullptr, QObject *parent = nullptr);
    ~BluetoothTransport() override;
    Kind kind() const override { return Kind::Bluetooth; }
    void connectTo(const Device &device, Done done) override;
    // As on the network, a ticket closes the link after its last byte; the device stays chosen
    // and the next ticket links again.
    void send(const QByteArray &bytes, Done done) override;
    void disconnectFrom() override;
    bool isConnected() const override { return m_device.has_value(); }

    // Tests: while a text is set, the adapter refuses the program for both Bluetooth kinds:
    // every scan and connection fails with a permission error of that text.
    static void setRefusal(const QString &message);
    static QString refusal();

private:
    void write(const QByteArray &bytes, Done done);
    QPointer<QBluetoothSocket> m_socket;
    std::optional<Device> m_device;
};

// Bluetooth Low Energy: the low-energy discovery, a connection to the device, and the ticket
// written in chunks of the link's size to the first characteristic that takes writes.
class BleTransport : public BluetoothKindTransport
{
    Q_OBJECT
public:
    explicit BleTransport(std::shared_ptr<BluetoothDiscovery> discovery = nullptr, QObject *parent = nullptr);
    ~BleTransport() override;
    Kind kind() const override { return Kind::BluetoothLe; }
    void connectTo(const Device &device, Done done) override;
    void send(const QByteArray &bytes, Done done) override;
    void disconnectFrom() override;
    bool isConnected() const override;

private:
    struct Link;
    std::shared_ptr<Link> m_link;
};

// Scans every transport at once: a kind that cannot scan adds no device, and the scan fails
// only when every kind failed. Connects, sends and disconnects through the device's own kind.
class Manager : public QObject
{
    Q_OBJECT
public:
    explicit Manager(QObject *parent = nullptr);
    // The program's manager: network, USB, Bluetooth and Bluetooth Low Energy (the two
    // Bluetooth kinds sharing one discovery), then the setup below applied to it.
    static Manager *makeStandard(QObject *parent = nullptr);
    // Tests: what every manager made by makeStandard gets done to it (the scan pointed at a
    // stand-in printer, a folder for USB devices, an adapter that is not there).
    static void setStandardSetup(std::function<void(Manager &)> setup);

    void addTransport(Transport *transport); // the manager takes it over
    QList<Transport *> transports() const { return m_transports; }
    template <typename T>
    T *transport() const
    {
        for (Transport *t : m_transports)
            if (auto *own = qobject_cast<T *>(t))
                return own;
        return nullptr;
    }

    void scan(int timeoutMs, Transport::Found found);
    void connectTo(const Device &device, Transport::Done done);
    void send(const QByteArray &bytes, Transport::Done done);
    void disconnectFrom();
    bool isConnected() const { return m_connected && m_connected->isConnected(); }

private:
    Transport *transportFor(Kind kind) const;
    QList<Transport *> m_transports;
    Transport *m_connected = nullptr;
};

} // namespace EscPos
