// ESC/POS printers over Bluetooth: classic (an RFCOMM serial port) and Low Energy (a writable
// characteristic), both found by one discovery on the adapter.
#include "core/platform/EscPos.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothServiceInfo>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QHash>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace EscPos {

namespace {

// Answers on the next turn of the event loop, as every transport step does.
void answerBtLater(QObject *context, const Transport::Done &done, bool ok, const Error &error)
{
    // The callback and error are copied into the timer's lambda, so the caller's references may be
    // gone by then. If the context object is destroyed before the next turn, the answer is dropped
    // with it.
    QTimer::singleShot(0, context, [done, ok, error] { done(ok, error); });
}

QString btDeviceName(const QBluetoothDeviceInfo &info)
{
    const QString name = info.name().trimmed();
    // A name of spaces alone counts as no name: trimming empties it and the address is shown
    // instead.
    return name.isEmpty() ? info.address().toString() : name;
}

// Passed as a bare text, this becomes an Error of kind Other, so callers can tell it from a
// permission or connection failure.
const QString btNotConnected = QStringLiteral("چاپگر وصل نیست.");

QString &btRefusal()
{
    // One text for the whole process, built on first use. It is returned by reference so that
    // setRefusal can assign to it while scan and mayLink read it; an empty text means no refusal.
    static QString refusal;
    return refusal;
}

// A link that could not be made: refused by the adapter, or the device out of reach.
Error btLinkError(bool refused, const QString &text)
{
    return Error(refused ? ErrorKind::Permission : ErrorKind::Connection, text);
}

} // namespace

// --- One discovery for both Bluetooth kinds ---

class BluetoothDiscovery : public QObject
{
public:
    using Seen = std::function<void(bool ok, const QList<QBluetoothDeviceInfo> &devices, const Error &error)>;

    // Read when a discovery starts and when a low-energy controller is created, so a change takes
    // effect at the next of those steps and leaves a running one as it is.
    QString adapter; // empty: the default adapter
    // Kept across rounds, a later finding replacing the earlier one. The key has the same form as
    // Device::address, which lets BleTransport::connectTo look up the full record the discovery
    // made.
    QHash<QString, QBluetoothDeviceInfo> seen; // every device found, by its address

    // Asks for the neighbours found within the time. Asks of the same turn share one discovery
    // with all their methods; an ask while one runs joins it.
    void find(QBluetoothDeviceDiscoveryAgent::DiscoveryMethods methods, int timeoutMs, Seen done)
    {
        // The start is put off by one turn so that asks made together can merge first. A classic
        // ask of 5000 ms and a low-energy ask of 8000 ms in one turn give one agent with both
        // methods and 8000 ms.
        if (!m_round) {
            m_round = std::make_shared<Round>();
            QTimer::singleShot(0, this, [this, round = m_round] { start(round); });
        }
        m_round->methods |= methods;
        m_round->timeoutMs = std::max(m_round->timeoutMs, timeoutMs);
        m_round->waiting.append(std::move(done));
    }

private:
    // One run of the agent and everybody waiting for it. It is held by shared pointer because the
    // signal handlers and the timer still refer to it after m_round has let go.
    struct Round
    {
        QBluetoothDeviceDiscoveryAgent::DiscoveryMethods methods;
        int timeoutMs = 0;
        QList<Seen> waiting;
        QBluetoothDeviceDiscoveryAgent *agent = nullptr;
        bool ended = false;
    };
    // Set from the first ask until end(); while it is set, further asks are added to it and no
    // second agent is made.
    std::shared_ptr<Round> m_round;

    // Four things can end the round: finished, canceled, an error or the timer. Each goes through
    // end(), where the first one wins. An empty Error stands for success, even when no device was
    // found.
    void start(const std::shared_ptr<Round> &round)
    {
        auto *agent = adapter.isEmpty() ? new QBluetoothDeviceDiscoveryAgent(this)
                                        : new QBluetoothDeviceDiscoveryAgent(QBluetoothAddress(adapter), this);
        round->agent = agent;
        if (round->methods & QBluetoothDeviceDiscoveryAgent::LowEnergyMethod)
            agent->setLowEnergyDiscoveryTimeout(round->timeoutMs);
        connect(agent, &QBluetoothDeviceDiscoveryAgent::finished, this, [this, round] { end(round, Error()); });
        connect(agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, [this, round] { end(round, Error()); });
        connect(agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                [this, round, agent](QBluetoothDeviceDiscoveryAgent::Error e) {
                    // Only a missing permission is reported as Permission. The text is read here,
                    // while the agent is still in use, and travels as a copy inside the Error.
                    end(round,
                        Error(e == QBluetoothDeviceDiscoveryAgent::MissingPermissionsError ? ErrorKind::Permission
                                                                                           : ErrorKind::Other,
                              agent->errorString()));
                });
        // The discovery ends within the scan time, whatever the adapter does.
        QTimer::singleShot(round->timeoutMs, agent, [this, round] { end(round, Error()); });
        // Started last, with the handlers already connected, so that a failure at once still
        // reaches end().
        agent->start(round->methods); // without an adapter this fails at once
    }

    // Closes the round exactly once, remembers its devices and answers all who waited with the
    // same full list; each kind picks its own devices from it afterwards.
    void end(const std::shared_ptr<Round> &round, const Error &error)
    {
        if (round->ended)
            return;
        round->ended = true;
        // Let go before the callbacks run: a callback that scans again then opens a new round and
        // does not join this finished one.
        if (m_round == round)
            m_round.reset();
        QBluetoothDeviceDiscoveryAgent *agent = round->agent;
        // Disconnected before stop() below, so that the cancellation it causes does not come back
        // here as another ending.
        agent->disconnect(this);
        const QList<QBluetoothDeviceInfo> devices = agent->discoveredDevices();
        if (agent->isActive())
            agent->stop();
        // Deletion is deferred because this may be running inside one of the agent's own signals.
        // The agent is also the context of the timeout, so a timeout still pending goes away with
        // it.
        agent->deleteLater();
        for (const QBluetoothDeviceInfo &d : devices)
            seen.insert(d.address().toString(), d);
        // An error after some devices were found still yields them.
        const bool ok = error.text.isEmpty() || !devices.isEmpty();
        for (const Seen &done : std::as_const(round->waiting))
            done(ok, devices, ok ? Error() : error);
    }
};

namespace {

QList<Device> btDevicesOf(const QList<QBluetoothDeviceInfo> &infos, Kind kind)
{
    // The configurations are bit flags. A device that speaks both has both bits and is listed once
    // under each kind; one that reports neither bit is left out of both lists.
    const auto wanted = kind == Kind::BluetoothLe ? QBluetoothDeviceInfo::LowEnergyCoreConfiguration
                                                  : QBluetoothDeviceInfo::BaseRateCoreConfiguration;
    QList<Device> devices;
    for (const QBluetoothDeviceInfo &info : infos)
        if (info.coreConfigurations() & wanted)
            devices.append({kind, btDeviceName(info), info.address().toString(), 0});
    return devices;
}

} // namespace

// --- Writing in chunks ---

ChunkWriter::ChunkWriter(QByteArray bytes, int chunkSize, Write write, Transport::Done done)
    : m_bytes(std::move(bytes)), m_size(std::max(1, chunkSize)), m_write(std::move(write)), m_done(std::move(done))
{ }

// An MTU of 185 gives 182 bytes a chunk, and 24 gives 21. At 23 or below, including the negative
// value of an unknown MTU, the answer is 20.
int ChunkWriter::chunkSize(int mtu) { return mtu > 23 ? mtu - 3 : 20; }

// Does nothing once a chunk is out or the ticket has ended, so a second call cannot send the first
// chunk twice.
void ChunkWriter::start()
{
    if (m_finished || m_waiting)
        return;
    if (m_bytes.isEmpty()) {
        m_finished = true;
        m_done(true, QString());
        return;
    }
    // Set before the write, since the write callback may report the chunk as gone before it
    // returns, and written() ignores reports while nothing is awaited.
    m_waiting = true;
    m_write(m_bytes.mid(0, m_size));
}

void ChunkWriter::written()
{
    // Only the chunk given last is answered for: a stray acknowledgment skips nothing.
    if (m_finished || !m_waiting)
        return;
    m_waiting = false;
    // Moves on by the full chunk size even when the last chunk was shorter. With 50 bytes in
    // chunks of 20 the writes start at 0, 20 and 40; the third report brings the position to 60,
    // past the end, and the ticket is done.
    m_at += m_size;
    if (m_at >= m_bytes.size()) {
        m_finished = true;
        m_done(true, QString());
        return;
    }
    m_waiting = true;
    m_write(m_bytes.mid(m_at, m_size));
}

void ChunkWriter::failed(const QString &error)
{
    if (m_finished)
        return;
    // The end is recorded before the callback, so a late report or a second failure finds the
    // ticket finished and m_done is not called again.
    m_finished = true;
    m_waiting = false;
    m_done(false, error);
}

// --- What both kinds share ---

BluetoothKindTransport::BluetoothKindTransport(std::shared_ptr<BluetoothDiscovery> discovery, QObject *parent)
    : m_discovery(discovery ? std::move(discovery) : std::make_shared<BluetoothDiscovery>())
{
    // Transport declares no constructor taking a parent, so the parent is set here in the body.
    setParent(parent);
}

void BluetoothKindTransport::setAdapter(const QString &address) { m_discovery->adapter = address; }

void BluetoothKindTransport::scan(int timeoutMs, Found found)
{
    if (!btRefusal().isEmpty()) {
        QTimer::singleShot(0, this, [found] { found(false, {}, Error(ErrorKind::Permission, btRefusal())); });
        return;
    }
    // Taken now and captured by value, without this: the discovery is shared and may outlive the
    // transport that asked.
    const Kind kind = this->kind();
    m_discovery->find(kind == Kind::BluetoothLe ? QBluetoothDeviceDiscoveryAgent::LowEnergyMethod
                                                : QBluetoothDeviceDiscoveryAgent::ClassicMethod,
                      timeoutMs, [found, kind](bool ok, const QList<QBluetoothDeviceInfo> &infos, const Error &error) {
                          // The list holds the devices of every method in the round, so it is
                          // narrowed to this kind. A successful scan may therefore still give an
                          // empty list.
                          found(ok, ok ? btDevicesOf(infos, kind) : QList<Device>(), error);
                      });
}

// After false the caller only has to return, because the answer is already queued; calling `done`
// as well would answer twice.
bool BluetoothKindTransport::mayLink(const Device &device, const Done &done)
{
    if (!btRefusal().isEmpty()) {
        answerBtLater(this, done, false, Error(ErrorKind::Permission, btRefusal()));
        return false;
    }
    // An address that cannot be parsed, an empty one included, gives a null QBluetoothAddress. It
    // is caught here, before any socket or controller is made.
    if (QBluetoothAddress(device.address).isNull()) {
        answerBtLater(this, done, false,
                      Error(ErrorKind::Connection, QStringLiteral("نشانی دستگاه بلوتوث درست نیست.")));
        return false;
    }
    return true;
}

// --- Bluetooth classic ---

BluetoothTransport::BluetoothTransport(std::shared_ptr<BluetoothDiscovery> discovery, QObject *parent)
    : BluetoothKindTransport(std::move(discovery), parent)
{ }

// A virtual call in a destructor runs this class's own version, so the link is closed and its
// handlers are cut while the members they use still exist.
BluetoothTransport::~BluetoothTransport() { disconnectFrom(); }

void BluetoothTransport::setRefusal(const QString &message) { btRefusal() = message; }

QString BluetoothTransport::refusal() { return btRefusal(); }

void BluetoothTransport::connectTo(const Device &device, Done done)
{
    disconnectFrom();
    if (!mayLink(device, done))
        return;
    const QBluetoothAddress address(device.address);
    auto *socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    m_socket = socket;
    // Shared by the two handlers below; whichever runs first sets it and answers. Once the link is
    // up, a later socket error finds it set and stays silent here, leaving the report to the
    // handlers of write().
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QBluetoothSocket::connected, socket, [this, socket, device, done, answered] {
        if (!std::exchange(*answered, true)) {
            // The device counts as chosen only from here on, so isConnected() is false while the
            // link is still being made.
            m_device = device;
            answerBtLater(socket, done, true, Error());
        }
    });
    connect(socket, &QBluetoothSocket::errorOccurred, this,
            [this, socket, done, answered](QBluetoothSocket::SocketError e) {
                if (!std::exchange(*answered, true))
                    answerBtLater(this, done, false,
                                  btLinkError(e == QBluetoothSocket::SocketError::MissingPermissionsError,
                                              socket->errorString()));
            });
    // The printer is asked for by the serial port service's UUID; no RFCOMM channel number has to
    // be known.
    socket->connectToService(address, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
}

void BluetoothTransport::send(const QByteArray &bytes, Done done)
{
    QBluetoothSocket *socket = m_socket;
    // The first ticket after connectTo finds the link still open and uses it; write() closes it
    // afterwards, so later tickets take the path below.
    if (socket && socket->state() == QBluetoothSocket::SocketState::ConnectedState) {
        write(bytes, std::move(done));
        return;
    }
    if (!m_device) {
        // A socket without a chosen device can be left from a connection that failed, and its
        // error text then says more than the general one.
        answerBtLater(this, done, false, socket ? socket->errorString() : btNotConnected);
        return;
    }
    // The link of the last ticket has closed: the chosen device is linked again.
    connectTo(*m_device, [this, bytes, done](bool ok, const Error &error) {
        if (!ok) {
            done(false, error);
            return;
        }
        write(bytes, done);
    });
}

// Success is reported by the disconnected signal and not by the last byte: the bytes run out, the
// link is closed, and only then is `done` answered.
void BluetoothTransport::write(const QByteArray &bytes, Done done)
{
    QBluetoothSocket *socket = m_socket;
    auto answered = std::make_shared<bool>(false);
    // Bytes not yet reported as written. For a ticket of 600, reports of 400 and 200 bring it to
    // 0, which triggers the close; a link that drops after the first leaves 200 and counts as a
    // failure.
    auto pending = std::make_shared<qint64>(bytes.size());
    // Sent once every byte has left and the link closed after them; a link lost mid-ticket is a
    // failure, not a print.
    connect(socket, &QBluetoothSocket::bytesWritten, socket, [socket, pending](qint64 n) {
        *pending -= n;
        if (*pending <= 0)
            socket->disconnectFromService();
    });
    connect(socket, &QBluetoothSocket::disconnected, this, [this, done, answered, pending] {
        if (!std::exchange(*answered, true))
            answerBtLater(this, done, *pending <= 0,
                          *pending <= 0 ? QString() : QStringLiteral("اتصال به چاپگر قطع شد."));
    });
    connect(socket, &QBluetoothSocket::errorOccurred, this, [this, socket, done, answered] {
        if (!std::exchange(*answered, true))
            answerBtLater(this, done, false, socket->errorString());
    });
    // The flag is taken only when the write falls short, because the size is compared first. After
    // a full write it stays free for the handlers above.
    if (socket->write(bytes) != bytes.size() && !std::exchange(*answered, true))
        answerBtLater(this, done, false, socket->errorString());
}

void BluetoothTransport::disconnectFrom()
{
    m_device.reset();
    if (m_socket) {
        // All handlers are cut before the link is closed, so a deliberate close is not reported as
        // a lost connection.
        m_socket->disconnect();
        if (m_socket->state() != QBluetoothSocket::SocketState::UnconnectedState)
            m_socket->disconnectFromService();
        m_socket->deleteLater();
    }
    m_socket = nullptr;
}

// --- Bluetooth Low Energy ---

struct BleTransport::Link
{
    // The controller belongs to the transport and the services to the controller; these pointers
    // turn null by themselves when Qt deletes the objects.
    QPointer<QLowEnergyController> controller;
    QPointer<QLowEnergyService> service; // the one holding the characteristic written to
    // Meaningful only while `service` is set; the two are filled in together when a writable
    // characteristic is found.
    QLowEnergyCharacteristic characteristic;
    QLowEnergyService::WriteMode mode = QLowEnergyService::WriteWithResponse;
    QList<QBluetoothUuid> toLookAt; // services not yet looked into
    // Set only while a ticket is being written. The error handlers use it to choose whom to tell:
    // the ticket when it is set, otherwise whoever asked for the connection.
    std::shared_ptr<ChunkWriter> writer;
    std::function<void()> lookAtNext;
    Done connected;
    // Turns true with the first answer to connectTo. From then on the search through the services
    // stops and later connection errors give no second answer.
    bool answered = false;

    // The writer stays alive through its own step, even when that step ends the ticket.
    void wrote()
    {
        if (const std::shared_ptr<ChunkWriter> w = writer)
            w->written();
    }
    void fail(const QString &error)
    {
        if (const std::shared_ptr<ChunkWriter> w = writer)
            w->failed(error);
    }

    void answer(QObject *context, bool ok, const Error &error)
    {
        if (!std::exchange(answered, true))
            answerBtLater(context, connected, ok, error);
    }
};

BleTransport::BleTransport(std::shared_ptr<BluetoothDiscovery> discovery, QObject *parent)
    : BluetoothKindTransport(std::move(discovery), parent)
{ }

BleTransport::~BleTransport() { disconnectFrom(); }

void BleTransport::connectTo(const Device &device, Done done)
{
    disconnectFrom();
    if (!mayLink(device, done))
        return;
    const QBluetoothAddress address(device.address);
    // The record from an earlier scan is preferred. For a device not seen since the program
    // started, one is built from the address and name and marked as low energy.
    QBluetoothDeviceInfo info = m_discovery->seen.value(device.address);
    if (!info.isValid()) {
        info = QBluetoothDeviceInfo(address, device.name, 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }
    auto link = std::make_shared<Link>();
    m_link = link;
    link->connected = std::move(done);
    QLowEnergyController *controller =
        m_discovery->adapter.isEmpty()
            ? QLowEnergyController::createCentral(info, this)
            : QLowEnergyController::createCentral(info, QBluetoothAddress(m_discovery->adapter), this);
    link->controller = controller;

    // The services are looked into one after another until one has a characteristic that takes
    // writes; the first such characteristic is the printer's.
    link->lookAtNext = [this, weak = std::weak_ptr<Link>(link)] {
        // The link owns this function, so the function holds the link only weakly; a strong
        // pointer would make a cycle that keeps both alive. A lock that fails means the link is
        // gone and the search is over.
        const std::shared_ptr<Link> link = weak.lock();
        if (!link || link->answered || !link->controller)
            return;
        // Reached when each service has been tried without success, and also when the device
        // offers no service at all.
        if (link->toLookAt.isEmpty()) {
            link->answer(this, false,
                         Error(ErrorKind::Connection,
                               QStringLiteral("این چاپگر بلوتوث نوشتن را نمی‌پذیرد.")));
            return;
        }
        QLowEnergyService *service =
            link->controller->createServiceObject(link->toLookAt.takeFirst(), link->controller);
        // No object could be made for this service, so it is passed over and the next in the list
        // is tried.
        if (!service) {
            link->lookAtNext();
            return;
        }
        connect(service, &QLowEnergyService::stateChanged, this,
                [this, weak, service](QLowEnergyService::ServiceState state) {
                    const std::shared_ptr<Link> link = weak.lock();
                    // The state changes several times during discovery; the characteristics can be
                    // read only once the details have been discovered.
                    if (!link || link->answered || state != QLowEnergyService::RemoteServiceDiscovered)
                        return;
                    for (const QLowEnergyCharacteristic &c : service->characteristics()) {
                        const auto p = c.properties();
                        if (p & (QLowEnergyCharacteristic::Write | QLowEnergyCharacteristic::WriteNoResponse)) {
                            link->service = service;
                            link->characteristic = c;
                            // Acknowledged writes where the printer offers them: each chunk then waits
                            // for the one before.
                            link->mode = (p & QLowEnergyCharacteristic::Write)
                                             ? QLowEnergyService::WriteWithResponse
                                             : QLowEnergyService::WriteWithoutResponse;
                            link->answer(this, true, QString());
                            return;
                        }
                    }
                    // Nothing writable in this service: its object is given up, deferred because
                    // its own signal is running, and the search goes on.
                    service->deleteLater();
                    link->lookAtNext();
                });
        connect(service, &QLowEnergyService::errorOccurred, this, [weak, service](QLowEnergyService::ServiceError) {
            const std::shared_ptr<Link> link = weak.lock();
            if (!link)
                return;
            // The same signal has three meanings. During a ticket it fails the ticket; after the
            // connection was answered with no ticket running it is ignored; during the search it
            // only rules out this service.
            if (link->writer) {
                link->fail(QStringLiteral("نوشتن روی چاپگر بلوتوث ناموفق بود."));
                return;
            }
            if (link->answered)
                return;
            service->deleteLater();
            link->lookAtNext();
        });
        service->discoverDetails();
    };

    // The steps follow one another by signals: connected, then service discovery, then the list of
    // services, then lookAtNext until one fits or none is left.
    connect(controller, &QLowEnergyController::connected, this, [controller] { controller->discoverServices(); });
    connect(controller, &QLowEnergyController::discoveryFinished, this, [link, controller] {
        link->toLookAt = controller->services();
        link->lookAtNext();
    });
    connect(controller, &QLowEnergyController::errorOccurred, this,
            [this, link, controller](QLowEnergyController::Error e) {
                if (link->writer)
                    link->fail(controller->errorString());
                else
                    link->answer(
                        this, false,
                        btLinkError(e == QLowEnergyController::MissingPermissionsError, controller->errorString()));
            });
    // Losing the link mid-ticket fails the ticket, and losing it during the search fails the
    // connection. When idle nobody is told, but isConnected() turns false through the controller's
    // state.
    connect(controller, &QLowEnergyController::disconnected, this, [this, link] {
        if (link->writer)
            link->fail(QStringLiteral("اتصال به چاپگر قطع شد."));
        else
            link->answer(this, false, Error(ErrorKind::Connection, QStringLiteral("اتصال به چاپگر قطع شد.")));
    });
    // Called last, so that the handlers are in place for whatever the controller reports.
    controller->connectToDevice();
}

void BleTransport::send(const QByteArray &bytes, Done done)
{
    const std::shared_ptr<Link> link = m_link;
    // One ticket at a time: a second is turned away while a writer is set. A link whose search has
    // not yet found a characteristic has no service and is turned away too.
    if (!link || !link->service || !link->controller || link->writer
        || link->controller->state() == QLowEnergyController::UnconnectedState) {
        answerBtLater(this, done, false, btNotConnected);
        return;
    }
    // Copied out of the link for the writer's callbacks. The link owns the writer, so a writer
    // that held the link strongly would keep both alive.
    QPointer<QLowEnergyService> service = link->service;
    const QLowEnergyCharacteristic characteristic = link->characteristic;
    const QLowEnergyService::WriteMode mode = link->mode;
    const bool acknowledged = mode == QLowEnergyService::WriteWithResponse;
    // The acknowledgments of this ticket end with it.
    QPointer<QObject> ticket = new QObject(this);
    const std::weak_ptr<Link> weak = link;
    const auto next = [weak] {
        if (const std::shared_ptr<Link> l = weak.lock())
            l->wrote();
    };
    // The MTU is read for each ticket, so the chunk size follows what the link has agreed on by
    // then.
    link->writer = std::make_shared<ChunkWriter>(
        bytes, ChunkWriter::chunkSize(link->controller->mtu()),
        [service, characteristic, mode, acknowledged, ticket, next](const QByteArray &chunk) {
            if (!service)
                return;
            service->writeCharacteristic(characteristic, chunk, mode);
            // Unacknowledged writes give no signal: the next chunk follows on the next turn.
            if (!acknowledged && ticket)
                QTimer::singleShot(0, ticket, next);
        },
        [this, weak, ticket, done](bool ok, const Error &error) {
            // Clearing the writer is what lets the next send() through. The link may already be
            // gone, hence the weak pointer.
            if (const std::shared_ptr<Link> l = weak.lock())
                l->writer.reset();
            if (ticket)
                ticket->deleteLater();
            answerBtLater(this, done, ok, error);
        });
    // Connected before start(), so that the first acknowledgment is not missed, and with the
    // ticket object as context, so that it ends with this ticket and does not drive the next one's
    // writer.
    if (acknowledged)
        connect(service, &QLowEnergyService::characteristicWritten, ticket,
                [characteristic, next](const QLowEnergyCharacteristic &c, const QByteArray &) {
                    if (c == characteristic)
                        next();
                });
    // The writer may end inside start(); it is held here until then.
    const std::shared_ptr<ChunkWriter> writer = link->writer;
    writer->start();
}

bool BleTransport::isConnected() const
{
    return m_link && m_link->service && m_link->controller
           && m_link->controller->state() != QLowEnergyController::UnconnectedState;
}

void BleTransport::disconnectFrom()
{
    // The link is taken out of m_link first, so isConnected() is false during the steps below and
    // a second call finds nothing to do.
    if (const std::shared_ptr<Link> link = std::exchange(m_link, nullptr)) {
        link->writer.reset();
        if (link->controller) {
            // Stops the disconnect below from being reported as a lost link. It also frees the
            // handlers, which hold the link by strong pointers and would otherwise keep it alive.
            link->controller->disconnect(this);
            if (link->service)
                link->service->disconnect(this);
            link->controller->disconnectFromDevice();
            // The service objects are children of the controller and are deleted with it.
            link->controller->deleteLater();
        }
    }
}

} // namespace EscPos
