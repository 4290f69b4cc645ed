#include "NetTestEnv.h"

#include "core/Connectivity.h"
#include "core/CustomHttpClient.h"
#include "core/InstallSettings.h"
#include "core/MyPreferences.h"

#include <QTcpServer>
#include <QThread>

NetTestEnv::NetTestEnv(double timeoutScale, ServerThread where) : m_server(std::make_unique<StandInServer>())
{
    if (where == ServerThread::Own) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("stand-in server"));
        m_server->moveToThread(m_thread.get());
        m_thread->start();
    }
    const QString settings = qEnvironmentVariable("KESTROVA_SETTINGS");
    onServer([&](StandInServer &s) {
        m_ok = s.start(&m_error);
        if (m_ok)
            s.writeInstallSettings(settings);
    });
    if (!m_ok)
        return;
    InstallSettings::reload();
    bool isNumber = false;
    const double slowdown = qEnvironmentVariable("KESTROVA_TEST_NET_SLOWDOWN").toDouble(&isNumber);
    // A slowdown of 3 turns the default 0.1 into 0.3; text that is no number, or a value below 1,
    // counts as 1.
    NetTimeouts::setScale(timeoutScale * (isNumber && slowdown >= 1 ? slowdown : 1.0));
    Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
    MyPreferences::loadPref(false);
    m_ok = CustomHttpClient::initializeTrustedRoots(&m_error);
}

NetTestEnv::~NetTestEnv()
{
    NetTimeouts::setScale(1.0);
    Common::setNetworkStatusProvider({});
    if (m_thread) {
        // Its servers and sockets go on the thread they live on, which deletes them as it ends.
        m_server.release()->deleteLater();
        m_thread->quit();
        m_thread->wait();
    }
}

void NetTestEnv::onServer(const std::function<void(StandInServer &)> &f)
{
    if (!m_thread) {
        f(*m_server);
        return;
    }
    // Blocking keeps the captured references valid, but a call from the server's own thread would
    // deadlock.
    QMetaObject::invokeMethod(
        m_server.get(), [&] { f(*m_server); }, Qt::BlockingQueuedConnection);
}

quint16 NetTestEnv::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
