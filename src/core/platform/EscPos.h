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

// A ticket of commands, in the order they are added.
class Ticket
{
public:
    // Printers take at most this many lines in one raster command; taller pictures go in bands.
    static constexpr int maxBandLines = 256;

    Ticket(); // starts with ESC @ (initialise)
    // The picture, made `dots` wide (height in proportion), one bit per dot (dark below half
    // grey), centred, sent as consecutive GS v 0 bands and one line feed after the last.
    void image(const QImage &picture, int dots);
    void text(const QString &line); // the line as UTF-8 and a line feed
    void cut(); // GS V 48
    const QByteArray &bytes() const { return m_bytes; }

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
    using Found = std::function<void(bool ok, const QList<Device> &devices, const QString &error)>;
    using Done = std::function<void(bool ok, const QString &error)>;

    virtual Kind kind() const = 0;
    virtual void scan(int timeoutMs, Found found) = 0;
    virtual void connectTo(const Device &device, Done done) = 0;
    virtual void send(const QByteArray &bytes, Done done) = 0;
    virtual void disconnectFrom() = 0;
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
    void send(const QByteArray &bytes, Done done) override;
    void disconnectFrom() override;

private:
    QStringList m_hosts;
    QPointer<QTcpSocket> m_socket;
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

// Bluetooth classic: the adapter's discovery, and an RFCOMM socket to the serial port profile.
// Without an adapter the scan fails and finds nothing.
class BluetoothTransport : public Transport
{
    Q_OBJECT
public:
    // A null discovery: one of its own.
    explicit BluetoothTransport(std::shared_ptr<BluetoothDiscovery> discovery = nullptr, QObject *parent = nullptr);
    ~BluetoothTransport() override;
    Kind kind() const override { return Kind::Bluetooth; }
    std::shared_ptr<BluetoothDiscovery> discovery() const { return m_discovery; }
    // The adapter the discovery uses, by its address; empty: the machine's default one. Shared
    // with every transport of the same discovery.
    void setAdapter(const QString &address);
    void scan(int timeoutMs, Found found) override;
    void connectTo(const Device &device, Done done) override;
    void send(const QByteArray &bytes, Done done) override;
    void disconnectFrom() override;

private:
    std::shared_ptr<BluetoothDiscovery> m_discovery;
    QPointer<QBluetoothSocket> m_socket;
};

// Bluetooth Low Energy: the low-energy discovery, a connection to the device, and the ticket
// written in chunks of the link's size to the first characteristic that takes writes.
class BleTransport : public Transport
{
    Q_OBJECT
public:
    explicit BleTransport(std::shared_ptr<BluetoothDiscovery> discovery = nullptr, QObject *parent = nullptr);
    ~BleTransport() override;
    Kind kind() const override { return Kind::BluetoothLe; }
    std::shared_ptr<BluetoothDiscovery> discovery() const { return m_discovery; }
    void setAdapter(const QString &address);
    void scan(int timeoutMs, Found found) override;
    void connectTo(const Device &device, Done done) override;
    void send(const QByteArray &bytes, Done done) override;
    void disconnectFrom() override;

private:
    struct Link;
    std::shared_ptr<BluetoothDiscovery> m_discovery;
    std::shared_ptr<Link> m_link;
};

// Scans every transport at once: a kind that cannot scan adds no device, and the scan fails
// only when every kind failed. Connects, sends and disconnects through the device's own kind.
class Manager : public QObject
{
    Q_OBJECT
public:
    explicit Manager(QObject *parent = nullptr);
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

private:
    Transport *transportFor(Kind kind) const;
    QList<Transport *> m_transports;
    Transport *m_connected = nullptr;
};

} // namespace EscPos
