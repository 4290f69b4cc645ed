/*
 * Answers the program's HTTPS calls on three loopback ports, one for each role, from state held in
 * memory. start() opens the listeners; a request then runs from onConnection() to process(), which
 * counts and logs it and takes a scripted reply if one fits, else asks answer(), which tries the
 * handlers in turn. The handlers share the accounts, sessions and pictures that seed() or the add
 * methods put in. host(), tileAddress() and the written settings need the real ports, so they come
 * after start(). A Reply also says how it is sent: late, slow, cut or dropped.
 */
#include "StandInServer.h"
#include "StandInTiles.h"
#include "StandInSmsPanel.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <memory>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

// State of one accepted socket between readyRead signals. It is made in onConnection() and deleted
// when the socket is destroyed, so a callback that holds the bare pointer must have the socket as
// its context or be called while the socket lives.
struct StandInServer::Connection
{
    // Turns null by itself when the socket is deleted; process() and send test it before they
    // write.
    QPointer<QSslSocket> socket;
    Role role;
    // Bytes read but not yet made into a request. A request may arrive in several pieces, so they
    // have to outlive one call of process().
    QByteArray buffer;
    // Set while a reply is under way. It keeps a second request on the same connection from being
    // answered before the first.
    bool busy = false;
};

namespace {
const QString kLoginScript = QStringLiteral("/app/zolvani/login/action.php");
const QString kActionsScript = QStringLiteral("/app/zolvani/actions.php");
// The two image paths end in a slash and serve as prefixes: what follows them is the file name,
// cut off with mid(). The script paths are compared whole.
const QString kUserImages = QStringLiteral("/app/zolvani/login/userImages/");
const QString kRecordImages = QStringLiteral("/app/zolvani/img/");
const QString kTransactionsScript = QStringLiteral("/app/zolvani/extra/transactions/actions.php");
const QString kProductOnlineScript = QStringLiteral("/app/zolvani/extra/product_online/action.php");
const QString kCatalogScript = QStringLiteral("/app/zolvani/extra/catalog.php");
const QString kInvoiceScript = QStringLiteral("/app/zolvani/invoice.php");
const QString kSyncToServer = QStringLiteral("/app/zolvani/sync/add_to_server.php");
const QString kSyncToDevice = QStringLiteral("/app/zolvani/sync/add_to_device.php");

// Joins role, action and call number into one map key, for role 2, action "signIn" and call 1
// "2|signIn|1". Number 0 stands for every call; process() looks for it after the exact number.
// Storing and looking up must both go through here.
QString scriptKey(StandInServer::Role role, const QString &action, int nth)
{
    return QStringLiteral("%1|%2|%3").arg(int(role)).arg(action).arg(nth);
}

QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
QByteArray compact(const QJsonArray &a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); }

// Sixteen random bytes written as 32 hex digits, so the token can stand in a form field or in JSON
// without escaping.
QString newToken()
{
    QByteArray bytes(16, Qt::Uninitialized);
    for (auto &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

// Lets a seed give a value as text or in its natural JSON form: "1001" and 1001 both become the
// text 1001, and an object becomes its compact JSON. Null, a missing value and an array give an
// empty string.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isObject())
        return QString::fromUtf8(compact(v.toObject()));
    return {};
}
} // namespace

StandInServer::Reply StandInServer::Reply::json(const QByteArray &body, int status)
{
    Reply r;
    r.status = status;
    r.body = body;
    r.contentType = "application/json; charset=UTF-8";
    return r;
}

StandInServer::Reply StandInServer::Reply::text(const QByteArray &body, int status)
{
    Reply r;
    r.status = status;
    r.body = body;
    return r;
}

// The body is of no interest here: the reply is held back for delayMs, which lets a caller's
// timeout run out first.
StandInServer::Reply StandInServer::Reply::stall(int delayMs)
{
    Reply r = text("late");
    r.delayMs = delayMs;
    return r;
}

// No byte is sent: process() aborts the socket, so the client sees the connection break where it
// expected a status line.
StandInServer::Reply StandInServer::Reply::dropped()
{
    Reply r;
    r.drop = true;
    return r;
}

// A body of the given size sent one byte for each tick. With everyMs 1000 and bytes 3 the bytes
// leave after about one, two and three seconds, and the fourth tick closes the connection.
StandInServer::Reply StandInServer::Reply::trickle(int everyMs, int bytes)
{
    Reply r = text(QByteArray(bytes, 'x'));
    r.trickleMs = everyMs;
    return r;
}

// The body is made while it is sent, so a very large size costs no memory here. Without
// announceLength there is no Content-Length, and the client learns the end only from the close.
StandInServer::Reply StandInServer::Reply::endless(qint64 bytes, bool announceLength)
{
    Reply r;
    r.streamBytes = bytes;
    r.announceLength = announceLength;
    return r;
}

// Keeps the whole body and remembers where to stop. The length in the header is still that of the
// whole body: for 500 bytes with keepBytes 200, the client is told 500, gets 200 and then sees the
// connection close.
StandInServer::Reply StandInServer::Reply::cutShort(const QByteArray &body, qint64 keepBytes)
{
    Reply r = json(body);
    r.cutAfter = keepBytes;
    return r;
}

StandInServer::StandInServer(QObject *parent) : QObject(parent) { }
StandInServer::~StandInServer() = default;

// Makes the certificates, loads them into one TLS configuration and opens a listener for each
// role. A port of 0 lets the system choose; port() reads the real one back. On failure the reason
// goes to error, which may be null, and the result is false.
bool StandInServer::start(QString *error, std::array<quint16, 3> ports, const QString &certDir)
{
    QString err;
    if (!m_certs.create(&err, certDir)) {
        if (error)
            *error = err;
        return false;
    }
    QFile certFile(m_certs.serverCertificateFile());
    QFile keyFile(m_certs.serverKeyFile());
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read the server certificate");
        return false;
    }
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(certFile.readAll(), QSsl::Pem));
    conf.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
    // Clients are not asked for a certificate; it is they who check this server, against the CA
    // file named in the install settings.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    // Offers HTTP/1.1 alone in the TLS handshake, so a client that could speak HTTP/2 does not
    // switch to it; the replies here are written as plain HTTP/1.1 text.
    conf.setAllowedNextProtocols({QByteArrayLiteral("http/1.1")});
    // QSslCertificate and QSslKey report no error when the PEM text is bad, they just stay null.
    // Without this test the listeners would open and each handshake would fail later.
    if (conf.localCertificate().isNull() || conf.privateKey().isNull()) {
        if (error)
            *error = QStringLiteral("the server certificate or key does not load");
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        auto *server = new QSslServer(this);
        server->setSslConfiguration(conf);
        // The loop index is the role and also the place in m_servers, which port() and
        // onConnection() look up by int(role). Three ports, three roles and three places have to
        // stay in step.
        const Role role = Role(i);
        connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, role] { onConnection(role); });
        if (!server->listen(QHostAddress::LocalHost, ports[i])) {
            if (error)
                *error = QStringLiteral("cannot listen: %1").arg(server->errorString());
            return false;
        }
        m_servers[i] = server;
    }
    return true;
}

// The port really bound, also when 0 was asked for; 0 for a role that has no listener.
quint16 StandInServer::port(Role role) const
{
    auto *s = m_servers[int(role)];
    return s ? s->serverPort() : 0;
}

QString StandInServer::host(Role role) const { return QStringLiteral("127.0.0.1:%1").arg(port(role)); }

QString StandInServer::tileAddress() const
{
    return QStringLiteral("https://") + host(Role::Account) + QStringLiteral("/tiles");
}

// Points an installation at this server by writing its hosts, CA file and tile address into the
// ini file. It reads the live ports, so it has to run after start(), and again after a restart if
// the ports were chosen by the system.
void StandInServer::writeInstallSettings(const QString &iniPath) const
{
    QSettings s(iniPath, QSettings::IniFormat);
    s.setValue(QStringLiteral("signin/primary_host"), host(Role::SignInPrimary));
    s.setValue(QStringLiteral("signin/secondary_host"), host(Role::SignInSecondary));
    s.setValue(QStringLiteral("account/default_server"), host(Role::Account));
    s.setValue(QStringLiteral("tls/extra_ca_certificates"), caCertificateFile());
    s.setValue(QStringLiteral("map/tile_address"), tileAddress());
    // Writes the file out now, so that a program started right after this call finds the values.
    s.sync();
}

// nth counts from 1 for each pair of role and action; 0 fits every call that has no reply of its
// own number. A second script for the same key replaces the first. For a request without an action
// field, the action is its path.
void StandInServer::script(Role role, const QString &action, int nth, const Reply &reply)
{
    m_scripts.insert(scriptKey(role, action, nth), reply);
}

void StandInServer::clearScripts() { m_scripts.clear(); }

// The key holds no role because process() looks faults up for the account server alone. Call
// numbers start at 1 there, so a fault stored under 0 is not found. A scripted reply for the same
// call wins, and the fault is then left out.
void StandInServer::syncFault(const QString &action, int nth, SyncFault fault)
{
    m_syncFaults.insert(action + u'|' + QString::number(nth), std::move(fault));
}

// Handles both directions of the sync. Path and action have to fit together, else nullopt lets
// answer() go on. User name, password and a token of that user's sessions are needed; whichever of
// them fails, the answer is the same user_pass_error.
std::optional<StandInServer::Reply> StandInServer::syncAction(const HttpRequestData &req)
{
    const QString action = req.field(QStringLiteral("action"));
    const bool toServer = req.path == kSyncToServer && action == QLatin1String("add_date_to_server");
    const bool toDevice = req.path == kSyncToDevice && action == QLatin1String("add_date_to_device");
    if (!toServer && !toDevice)
        return std::nullopt;
    // The shop's user name, password and one of its sessions' tokens.
    AccountState *a = checkUser(req.field(QStringLiteral("username")), req.field(QStringLiteral("password")));
    const QString token = req.field(QStringLiteral("token"));
    const auto mine = a ? sessions(a->userName) : QList<Session>();
    const bool known = std::any_of(mine.begin(), mine.end(), [&](const Session &s) { return s.token == token; });
    // An empty token is refused by itself, so a session seeded without a token does not let a
    // request without one through.
    if (!a || token.isEmpty() || !known)
        return Reply::json(R"({"result":"user_pass_error"})");
    // An employee syncs the owner's data, so the shop code comes from the owner's account. The
    // user's own record stands in when the owner is not found.
    const AccountState *shop = a->marketer ? account(a->owner) : a;
    const QString code = (shop ? shop : a)->shopCode;
    if (toServer) {
        const QJsonDocument data = QJsonDocument::fromJson(req.field(QStringLiteral("data")).toUtf8());
        if (!data.isArray())
            return Reply::json(R"({"result":"data_error"})");
        // Pictures that come with the batch are handed back through the callback and stored under
        // the shop's code, from where answer() serves them under kRecordImages.
        const QJsonArray answer =
            m_syncStore.applyBatch(code, data.array(), [&](const QString &name, const QByteArray &bytes) {
                addRecordPicture(code, name, bytes);
            });
        return Reply::json(compact(answer));
    }
    // Missing or unreadable cursors become an empty object, and a part that is no number becomes
    // 0; neither is treated as an error. The user name goes along beside the shop code, since
    // several users can share one shop.
    const QJsonObject cursors = QJsonDocument::fromJson(req.field(QStringLiteral("cursors")).toUtf8()).object();
    return Reply::json(compact(m_syncStore.page(code, a->userName, req.field(QStringLiteral("lastSyncDate")),
                                                req.field(QStringLiteral("part")).toInt(), cursors,
                                                req.field(QStringLiteral("sync_start")))));
}

QList<StandInServer::Request> StandInServer::requests(Role role, const QString &action) const
{
    QList<Request> out;
    for (const auto &r : m_log)
        if (r.role == role && r.action == action)
            out << r;
    return out;
}

// Call numbers start again at 1 as well, so a script or fault set for call 1 applies once more
// after this. Scripts and faults themselves stay.
void StandInServer::clearLog()
{
    m_log.clear();
    m_calls.clear();
}

void StandInServer::onConnection(Role role)
{
    auto *server = m_servers[int(role)];
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (server->hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(server->nextPendingConnection());
        if (!socket)
            continue;
        auto *c = new Connection{socket, role, {}, false};
        connect(socket, &QSslSocket::readyRead, this, [this, c] { process(c); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // The socket owns its connection record: it goes with the socket, also when the
        // server itself is torn down (the server's own connections are cut first).
        connect(socket, &QObject::destroyed, socket, [c] { delete c; });
        // The first bytes may have arrived before readyRead was connected, and no signal would
        // come for them; this call picks them up.
        process(c);
    }
}

// Takes at most one request from the connection and starts its reply. It runs on readyRead, once
// from onConnection() and again after a kept-alive reply. Bytes that arrive during a reply stay in
// the socket, because the busy test returns before reading.
void StandInServer::process(Connection *c)
{
    if (!c->socket || c->busy)
        return;
    c->buffer += c->socket->readAll();
    HttpRequestData req;
    // The reader is new on each call and keeps nothing between them, so the whole of what has been
    // gathered is parsed again whenever more bytes come.
    const auto state = HttpRequestReader().feed(c->buffer, req);
    if (state == HttpRequestReader::State::NeedMore)
        return;
    if (state == HttpRequestReader::State::Bad) {
        c->socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        c->socket->disconnectFromHost();
        return;
    }

    // Requests without an action field, such as pictures and tiles, are counted, logged and
    // scripted under their path.
    const QString action = req.hasField(QStringLiteral("action")) ? req.field(QStringLiteral("action")) : req.path;
    const QString callKey = QStringLiteral("%1|%2").arg(int(c->role)).arg(action);
    const int n = ++m_calls[callKey];
    // Logged and announced before a reply is chosen, so requests that are scripted, delayed or
    // dropped show up in requests() too.
    m_log.append(Request{c->role, req, action, n});
    emit requestReceived(int(c->role), action);

    const auto fault = c->role == Role::Account ? m_syncFaults.value(action + u'|' + QString::number(n)) : SyncFault{};
    Reply reply;
    // The script for this very call comes first, then the one for every call, then the real
    // answer. A scripted call never reaches answer(), so it changes no account, session or stored
    // data.
    if (auto it = m_scripts.constFind(scriptKey(c->role, action, n)); it != m_scripts.constEnd()) {
        reply = *it;
    } else if (auto every = m_scripts.constFind(scriptKey(c->role, action, 0)); every != m_scripts.constEnd()) {
        reply = *every;
    } else {
        // Runs ahead of answer(), so the request already meets the changed store, as if another
        // device had written in between.
        if (fault.before)
            fault.before(m_syncStore);
        reply = answer(c->role, req);
        if (fault.stallMs > 0)
            reply.delayMs = fault.stallMs;
        if (fault.cutAfter >= 0)
            reply.cutAfter = fault.cutAfter;
    }

    // Must be set before send, which may run later from a timer. Only the ordinary reply at the
    // end of send clears it; the dropped, trickled, streamed and cut replies finish by closing the
    // connection.
    c->busy = true;
    const bool keepAlive = req.keepAlive;
    // Holds its own copy of the reply, since a delayed send runs after process() has returned. The
    // branches are tried in order and the first that fits wins: drop, held blocks, trickle,
    // stream, cut, then the ordinary reply.
    auto send = [this, c, reply, keepAlive] {
        if (!c->socket)
            return;
        if (reply.drop) {
            // abort() throws away what is unsent and closes at once, while disconnectFromHost() in
            // the other branches first lets the written bytes go out.
            c->socket->abort();
            return;
        }
        const bool slow = reply.trickleMs > 0 || reply.streamBytes > 0 || reply.blockBytes > 0;
        const qint64 length = reply.streamBytes > 0 ? reply.streamBytes : reply.body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + httpReasonPhrase(reply.status)
                          + "\r\nContent-Type: " + reply.contentType
                          + (reply.announceLength ? "\r\nContent-Length: " + QByteArray::number(length) : QByteArray())
                          + (keepAlive && !slow ? "\r\nConnection: keep-alive" : "\r\nConnection: close") + "\r\n"
                          + reply.headers + "\r\n";
        if (reply.blockBytes > 0) {
            sendHeld(c->socket, head, reply);
            return;
        }
        if (reply.trickleMs > 0) {
            // One byte at a time: every byte is progress, and the body takes as long as it likes.
            c->socket->write(head);
            // Child of the socket, so the ticking ends when the client goes away. The count of
            // sent bytes is shared because the lambda's own captures cannot be changed.
            auto *tick = new QTimer(c->socket);
            auto sent = std::make_shared<qsizetype>(0);
            connect(tick, &QTimer::timeout, c->socket, [this, c, tick, sent, body = reply.body] {
                if (*sent >= body.size()) {
                    tick->stop();
                    c->socket->disconnectFromHost();
                    return;
                }
                c->socket->write(body.mid((*sent)++, 1));
                ++m_streamed;
            });
            tick->start(reply.trickleMs);
            return;
        }
        if (reply.streamBytes > 0) {
            // As fast as the peer reads, never more than a little ahead of it.
            c->socket->write(head);
            auto left = std::make_shared<qint64>(reply.streamBytes);
            auto pump = [this, c, left] {
                static const QByteArray chunk(64 << 10, 'x');
                // Fills the socket in chunks of 64 KiB until about 1 MiB waits, then returns;
                // encryptedBytesWritten calls it again when some has gone out. A stream of 150000
                // bytes goes as 65536, 65536 and 18928. Without the limit the whole stream would
                // pile up in memory when the peer reads slowly.
                while (c->socket && *left > 0 && c->socket->bytesToWrite() < (1 << 20)) {
                    const qint64 n = qMin<qint64>(*left, chunk.size());
                    c->socket->write(chunk.constData(), n);
                    *left -= n;
                    m_streamed += n;
                }
                if (c->socket && *left == 0)
                    c->socket->disconnectFromHost();
            };
            connect(c->socket, &QSslSocket::encryptedBytesWritten, c->socket, pump);
            pump();
            return;
        }
        // Negative means not cut; 0 sends the header and no body.
        if (reply.cutAfter >= 0) {
            c->socket->write(head + reply.body.left(reply.cutAfter));
            c->socket->disconnectFromHost();
            return;
        }
        c->socket->write(head + reply.body);
        c->busy = false;
        if (!keepAlive) {
            c->socket->disconnectFromHost();
            return;
        }
        // Requests that came in while busy was set have had their readyRead already, and no other
        // may follow. The zero timer takes them up from the event loop, so a long row of them does
        // not nest process() in itself.
        if (!c->buffer.isEmpty() || c->socket->bytesAvailable() > 0)
            QTimer::singleShot(0, c->socket, [this, c] { process(c); });
    };
    // The socket is the timer's context: if the client gives up during the delay, send does not
    // run and the deleted connection record is not touched.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, c->socket, send);
    else
        send();
}

// The first handler that returns a reply ends the search, so the order counts. Handlers returning
// an optional pass on what is not theirs; loginAction() and accountAction() answer 404 themselves
// and have to come after those that share their path.
StandInServer::Reply StandInServer::answer(Role role, const HttpRequestData &req)
{
    if (req.path == QLatin1String("/"))
        return Reply::text("ok");
    if (auto shop = shopAction(role, req))
        return *shop;
    if (auto panel = smsPanelAction(role, req))
        return *panel;
    // Staff actions use the same script as accountAction(), which turns unknown actions into a
    // 404, so they get their turn first.
    if (req.path == kActionsScript)
        if (auto staff = staffAction(role, req))
            return *staff;
    if (auto help = helpAction(role, req))
        return *help;
    if (auto update = updaterAction(role, req))
        return *update;
    if (auto removal = removalAction(role, req))
        return *removal;
    if (req.path == kLoginScript)
        return loginAction(role, req);
    if (role == Role::Account && req.path == kActionsScript)
        return accountAction(req);
    if (role == Role::Account)
        if (auto sync = syncAction(req))
            return *sync;
    if (role == Role::Account && req.path == kTransactionsScript
        && req.field(QStringLiteral("action")) == QLatin1String("get_transaction_link")) {
        // A person's statement page: a plain-text link on this host, "error" for anyone else.
        const AccountState *a = checkUser(req.field(QStringLiteral("username")), req.field(QStringLiteral("password")));
        const qint64 personId = req.field(QStringLiteral("person_id")).toLongLong();
        if (!a || personId <= 0)
            return Reply::text("error");
        // The first arg() takes two values at once for %1 and %2, and the second fills %3. For
        // user "sam" and person 7 the link ends in /t/sam/7. An id that is no number reads as 0
        // and was refused above.
        return Reply::text(QStringLiteral("https://%1/t/%2/%3").arg(host(role), a->userName).arg(personId).toUtf8());
    }
    if (role == Role::Account && req.path == kInvoiceScript
        && req.field(QStringLiteral("action")) == QLatin1String("add_invoice_online")) {
        // An invoice's public page: a plain-text link on this host, "error" for anyone else.
        const AccountState *a = checkUser(req.field(QStringLiteral("username")), req.field(QStringLiteral("password")));
        const qint64 invoiceId = req.field(QStringLiteral("buy_sell_id")).toLongLong();
        if (!a || invoiceId <= 0)
            return Reply::text("error");
        return Reply::text(QStringLiteral("https://%1/i/%2/%3").arg(host(role), a->userName).arg(invoiceId).toUtf8());
    }
    if (role == Role::Account && req.path == kProductOnlineScript
        && req.field(QStringLiteral("action")) == QLatin1String("get_online_product_link")) {
        // A product's online page: a plain-text link on this host, "not_found" for a product it
        // is told to miss, "error" for anything else.
        const AccountState *a = checkUser(req.field(QStringLiteral("username")), req.field(QStringLiteral("password")));
        const qint64 productId = req.field(QStringLiteral("product_id")).toLongLong();
        if (!a || productId <= 0)
            return Reply::text("error");
        if (m_missingProducts.contains(productId))
            return Reply::text("not_found");
        return Reply::text(QStringLiteral("https://%1/p/%2/%3").arg(host(role), a->userName).arg(productId).toUtf8());
    }
    if (role == Role::Account && req.path == kCatalogScript
        && req.field(QStringLiteral("action")) == QLatin1String("add_catalog_online")) {
        // A catalogue's public page: a plain-text link on this host, "not_found" with a message
        // for a catalogue it is told to miss, a JSON "error" for anyone else.
        const AccountState *a = checkUser(req.field(QStringLiteral("username")), req.field(QStringLiteral("password")));
        const qint64 catalogId = req.field(QStringLiteral("catalog_id")).toLongLong();
        if (!a || catalogId <= 0)
            return Reply::json(R"({"result":"error"})");
        if (m_missingCatalogs.contains(catalogId))
            return Reply::json(compact({{"result", "not_found"}, {"message", QStringLiteral("کاتالوگ یافت نشد.")}}));
        return Reply::text(QStringLiteral("https://%1/c/%2/%3").arg(host(role), a->userName).arg(catalogId).toUtf8());
    }
    if (role == Role::Account && req.path.startsWith(kUserImages) && req.path.endsWith(QLatin1String(".jpg"))) {
        // Takes the user name out of the path: "sam.jpg" without its last four characters is
        // "sam". An unknown user, or one without a picture, falls through to the 404 at the end.
        const QString user = req.path.mid(kUserImages.size()).chopped(4);
        const AccountState *a = account(user);
        if (a && !a->picture.isEmpty()) {
            Reply r = Reply::text(a->picture);
            r.contentType = "image/jpeg";
            return r;
        }
    }
    if (role == Role::Account && req.path.startsWith(StandInTiles::kPrefix)) {
        const QByteArray tile = StandInTiles::forPath(req.path);
        if (!tile.isEmpty()) {
            Reply r = Reply::text(tile);
            r.contentType = "image/png";
            return r;
        }
    }
    if (role == Role::Account && req.path.startsWith(kRecordImages)) {
        // The rest of the path, such as "1001/product_5.jpg", is the very key addRecordPicture()
        // builds.
        const auto it = m_recordPictures.constFind(req.path.mid(kRecordImages.size()));
        if (it != m_recordPictures.constEnd()) {
            Reply r = Reply::text(*it);
            r.contentType = "image/jpeg";
            return r;
        }
    }
    return Reply::text("<html><body>Not Found</body></html>", 404);
}

// The key is shop code, slash, name and ".jpg", the same form as the tail of the request path. A
// second picture of the same name replaces the first.
void StandInServer::addRecordPicture(const QString &shopCode, const QString &name, const QByteArray &bytes)
{
    m_recordPictures.insert(shopCode + u'/' + name + QStringLiteral(".jpg"), bytes);
}

// Draws a JPEG with a colour wash and a pale disc in the middle, half the shorter side across. At
// 1000 by 750 the disc is 375 wide and starts at 312, 187.
QByteArray StandInServer::samplePicture(int width, int height, const QColor &color)
{
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient wash(0, 0, width, height);
    wash.setColorAt(0, color.lighter(150));
    wash.setColorAt(1, color.darker(160));
    // A new QImage holds undefined pixels, so the wash has to cover the whole area before the disc
    // is drawn.
    p.fillRect(img.rect(), wash);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    const int d = std::min(width, height) / 2;
    p.drawEllipse(QRect((width - d) / 2, (height - d) / 2, d, d));
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 85);
    return out;
}

// Null for an unknown user as well as a wrong password, so callers cannot tell the two apart. The
// pointer leads into m_accounts, as with account().
StandInServer::AccountState *StandInServer::checkUser(const QString &user, const QString &password)
{
    AccountState *a = account(user);
    return (a && a->password == password) ? a : nullptr;
}

// The session list of a signed-in user shows the address, the one given when sign-in is refused
// shows the platform. Both carry the token, which a client has to send back to remove a session.
QJsonObject StandInServer::sessionRecord(const Session &s, bool forList) const
{
    QJsonObject o{{QStringLiteral("token"), s.token},
                  {QStringLiteral("device_model"), s.deviceModel},
                  {QStringLiteral("last_seen"), s.lastSeen}};
    if (forList)
        o.insert(QStringLiteral("ip"), s.ip);
    else
        o.insert(QStringLiteral("platform"), s.platform);
    return o;
}

// Serves one script on all the hosts, but signIn and removeSessionsForLogin work only on the two
// sign-in hosts, and the status and session actions only on the account host. On the wrong host
// they end in the 404 below.
StandInServer::Reply StandInServer::loginAction(Role role, const HttpRequestData &req)
{
    const QString action = req.field(QStringLiteral("action"));
    const bool signInHost = role != Role::Account;
    if (auto life = accountLifeAction(role, req))
        return *life;

    if (signInHost && action == QLatin1String("signIn")) {
        // Starts with the fields empty so that a refusal has the same shape as a success; later
        // steps fill in what they know.
        QJsonObject o{{QStringLiteral("shop_code"), QJsonValue::Null},
                      {QStringLiteral("token"), QJsonValue::Null},
                      {QStringLiteral("shop_name"), QJsonValue::Null},
                      {QStringLiteral("server"), QString()},
                      {QStringLiteral("massage_to_show"), QJsonValue::Null}};
        // Checked before the password, so an old program hears about its version even with wrong
        // credentials. A missing version reads as 0.
        if (req.field(QStringLiteral("version")).toInt() < m_minVersion) {
            o.insert(QStringLiteral("massage"), QStringLiteral("app_version_old"));
            return Reply::json(compact(o));
        }
        AccountState *a = checkUser(req.field(QStringLiteral("userName")), req.field(QStringLiteral("password")));
        if (!a) {
            o.insert(QStringLiteral("massage"), QStringLiteral("logInError"));
            return Reply::json(compact(o));
        }
        const QList<Session> active = sessions(a->userName);
        // A limit of 0 means none. With a limit of 2 and two sessions open, the third sign-in gets
        // both records and opens nothing; once removeSessionsForLogin has dropped one of them, the
        // same sign-in goes through.
        if (a->maxSessions > 0 && active.size() >= a->maxSessions) {
            QJsonArray list;
            for (const auto &s : active)
                list.append(sessionRecord(s, false));
            o.insert(QStringLiteral("massage"), QStringLiteral("login_to_many"));
            o.insert(QStringLiteral("activeSessions"), list);
            return Reply::json(compact(o));
        }
        // An employee gets the code, name and server of the owner's shop, but the session stays
        // under the employee's own name and counts against the employee's own limit.
        const AccountState *shop = a->marketer ? account(a->owner) : a;
        if (!shop)
            shop = a;
        Session s;
        s.userName = a->userName;
        s.token = newToken();
        s.platform = req.field(QStringLiteral("platform"));
        s.deviceModel = req.field(QStringLiteral("device_model"));
        s.ip = QStringLiteral("127.0.0.1");
        s.lastSeen = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        m_sessions.append(s);
        o.insert(QStringLiteral("massage"),
                 a->marketer ? QStringLiteral("log_as_marketer") : QStringLiteral("logInSuccessful"));
        o.insert(QStringLiteral("shop_code"), shop->shopCode);
        o.insert(QStringLiteral("token"), s.token);
        o.insert(QStringLiteral("shop_name"), shop->storeName);
        o.insert(QStringLiteral("server"), shop->server.isEmpty() ? host(Role::Account) : shop->server);
        return Reply::json(compact(o));
    }

    if (signInHost && action == QLatin1String("removeSessionsForLogin")) {
        AccountState *a = checkUser(req.field(QStringLiteral("userName")), req.field(QStringLiteral("password")));
        QJsonObject o{{QStringLiteral("message"), QJsonValue::Null}};
        if (!a) {
            o.insert(QStringLiteral("result"), QStringLiteral("user_pass_not_found"));
            return Reply::json(compact(o));
        }
        const QString token = req.field(QStringLiteral("token_for_remove"));
        // User name and token both have to match, so nobody ends another user's session. Here a
        // token that is not found is an error, while removeSession on the account host says ok
        // either way.
        const auto removed =
            m_sessions.removeIf([&](const Session &s) { return s.userName == a->userName && s.token == token; });
        o.insert(QStringLiteral("result"), removed > 0 ? QStringLiteral("ok") : QStringLiteral("error"));
        return Reply::json(compact(o));
    }

    if (!signInHost && action == QLatin1String("getAccountStatus")) {
        AccountState *a = checkUser(req.field(QStringLiteral("userName")), req.field(QStringLiteral("password")));
        if (!a)
            return Reply::json(R"({"result":"user_not_found"})");
        const QString token = req.field(QStringLiteral("token"));
        const auto mine = sessions(a->userName);
        const bool known = std::any_of(mine.begin(), mine.end(), [&](const Session &s) { return s.token == token; });
        if (token.isEmpty() || !known)
            return Reply::json(R"({"result":"session_expired"})");
        // The server comes from the shop and the permissions from the user; the owner of a shop
        // gets an empty permissions text.
        const AccountState *shop = a->marketer ? account(a->owner) : a;
        if (!shop)
            shop = a;
        QJsonObject o{{QStringLiteral("result"), QStringLiteral("ok")},
                      {QStringLiteral("server"), shop->server.isEmpty() ? host(Role::Account) : shop->server},
                      {QStringLiteral("permitions"), a->marketer ? a->permitions : QString()}};
        return Reply::json(compact(o));
    }

    if (!signInHost && (action == QLatin1String("readSessions") || action == QLatin1String("removeSession"))) {
        AccountState *a = checkUser(req.field(QStringLiteral("userName")), req.field(QStringLiteral("password")));
        const AccountState *shop = (a && a->marketer) ? account(a->owner) : a;
        // The code sent has to be that of the user's shop, for an employee the owner's. An
        // employee whose owner is not found is refused here, with no fallback to the user's own
        // record.
        if (!a || !shop || shop->shopCode != req.field(QStringLiteral("shopCode")))
            return Reply::text("error");
        if (action == QLatin1String("readSessions")) {
            QJsonArray list;
            for (const auto &s : sessions(a->userName))
                list.append(sessionRecord(s, true));
            return Reply::json(compact(list));
        }
        const QString token = req.field(QStringLiteral("tokenForRemove"));
        m_sessions.removeIf([&](const Session &s) { return s.userName == a->userName && s.token == token; });
        return Reply::text("ok");
    }
    return Reply::text("<html><body>Not Found</body></html>", 404);
}

StandInServer::Reply StandInServer::accountAction(const HttpRequestData &req)
{
    const QString action = req.field(QStringLiteral("action"));
    // Stored without looking at a user or password, so an error can be reported before anyone has
    // signed in.
    if (action == QLatin1String("exeption")) {
        m_errorReports << req.field(QStringLiteral("error"));
        return Reply::text("ok");
    }
    if (action == QLatin1String("get_last_year_id")) {
        AccountState *a = checkUser(req.field(QStringLiteral("username")), req.field(QStringLiteral("password")));
        if (!a)
            return Reply::json(R"({"result":"error"})");
        AccountState *shop = a->marketer ? account(a->owner) : a;
        if (!shop)
            shop = a;
        QJsonObject o{{QStringLiteral("result"), QStringLiteral("ok")}};
        // An account that never closed a year knows year 0 only.
        o.insert(QStringLiteral("last_year_id"), shop->lastYearId.value_or(0));
        return Reply::json(compact(o));
    }
    return Reply::text("<html><body>Not Found</body></html>", 404);
}

// A known user name is overwritten in place and keeps its sessions, as those are stored apart
// under the name.
void StandInServer::addAccount(const AccountState &a)
{
    if (AccountState *old = account(a.userName)) {
        *old = a;
        return;
    }
    m_accounts.append(a);
}

// Points into m_accounts: changes through it take effect at once, but addAccount() may move the
// list, so the pointer must not be kept across that call. Names are compared with regard to case.
StandInServer::AccountState *StandInServer::account(const QString &userName)
{
    for (auto &a : m_accounts)
        if (a.userName == userName)
            return &a;
    return nullptr;
}

void StandInServer::addSession(const Session &s) { m_sessions.append(s); }

// Returns copies, so a caller may change m_sessions while it goes through the result.
QList<StandInServer::Session> StandInServer::sessions(const QString &userName) const
{
    QList<Session> out;
    for (const auto &s : m_sessions)
        if (s.userName == userName)
            out << s;
    return out;
}

// Adds the seed to what is there already and stops at the first bad entry; what came before it
// stays in place. Accounts are read ahead of employees, because an employee is accepted only if
// the owner is known by then.
bool StandInServer::seed(const QJsonObject &seed, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    for (const auto &v : seed.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject o = v.toObject();
        AccountState a;
        a.userName = o.value(QStringLiteral("userName")).toString();
        if (a.userName.isEmpty())
            return fail(QStringLiteral("an account without userName"));
        a.password = o.value(QStringLiteral("password")).toString();
        a.shopCode = textOf(o.value(QStringLiteral("shopCode")));
        a.storeName = o.value(QStringLiteral("storeName")).toString();
        a.server = o.value(QStringLiteral("server")).toString();
        a.mobile = o.value(QStringLiteral("mobile")).toString();
        a.maxSessions = o.value(QStringLiteral("maxSessions")).toInt(0);
        if (o.contains(QStringLiteral("lastYearId")))
            a.lastYearId = o.value(QStringLiteral("lastYearId")).toInt();
        if (o.contains(QStringLiteral("pictureFile"))) {
            QFile f(o.value(QStringLiteral("pictureFile")).toString());
            // A file that does not open is no failure: the picture stays empty and its address
            // answers 404.
            if (f.open(QIODevice::ReadOnly))
                a.picture = f.readAll();
        } else if (o.contains(QStringLiteral("pictureColor"))) {
            a.picture = samplePicture(240, 240, QColor(o.value(QStringLiteral("pictureColor")).toString()));
        }
        addAccount(a);
    }
    for (const auto &v : seed.value(QStringLiteral("employees")).toArray()) {
        const QJsonObject o = v.toObject();
        AccountState a;
        a.userName = o.value(QStringLiteral("userName")).toString();
        a.password = o.value(QStringLiteral("password")).toString();
        a.owner = o.value(QStringLiteral("owner")).toString();
        if (a.userName.isEmpty() || !account(a.owner))
            return fail(QStringLiteral("an employee without userName or a known owner"));
        a.marketer = true;
        a.permitions = textOf(o.value(QStringLiteral("permitions")));
        addAccount(a);
    }
    for (const auto &v : seed.value(QStringLiteral("sessions")).toArray()) {
        const QJsonObject o = v.toObject();
        addSession(Session{o.value(QStringLiteral("userName")).toString(), o.value(QStringLiteral("token")).toString(),
                           o.value(QStringLiteral("platform")).toString(),
                           o.value(QStringLiteral("device_model")).toString(), o.value(QStringLiteral("ip")).toString(),
                           o.value(QStringLiteral("last_seen")).toString()});
    }
    // {"shopCode": "1001", "name": "product_5", "pictureFile": … or "pictureColor": "#…"}
    for (const auto &v : seed.value(QStringLiteral("recordPictures")).toArray()) {
        const QJsonObject o = v.toObject();
        QByteArray bytes;
        if (o.contains(QStringLiteral("pictureFile"))) {
            QFile f(o.value(QStringLiteral("pictureFile")).toString());
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
        } else {
            bytes = samplePicture(1000, 750,
                                  QColor(o.value(QStringLiteral("pictureColor")).toString(QStringLiteral("#3159e6"))));
        }
        addRecordPicture(textOf(o.value(QStringLiteral("shopCode"))), o.value(QStringLiteral("name")).toString(),
                         bytes);
    }
    // A seed without this field leaves the present minimum as it was.
    m_minVersion = seed.value(QStringLiteral("minimumVersion")).toInt(m_minVersion);
    seedAccountLife(seed);
    // Runs from left to right and stops at the first part that fails, so error holds the reason of
    // that part.
    return seedStaff(seed, error) && seedShop(seed, error) && seedSmsPanel(seed, error);
}
