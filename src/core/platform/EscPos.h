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
// port 9100, the kernel's USB printer device files). The printer only ever receives pictures,
// so any text is shaped by the program before it gets there.
class QTcpSocket;

namespace EscPos {

enum class Kind { Usb, Bluetooth, BluetoothLe, Network, Other };

struct Device
{
    Kind kind = Kind::Other;
    QString name;    // "host:port" on the network, the device file's name for USB
    QString address; // the host, or the device file's path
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
    void cut();                     // GS V 48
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
