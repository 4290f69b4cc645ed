#include "NetTestEnv.h"

#include "core/Connectivity.h"
#include "core/CustomHttpClient.h"
#include "core/InstallSettings.h"
#include "core/MyPreferences.h"

#include <QTcpServer>

NetTestEnv::NetTestEnv(double timeoutScale) : m_server(std::make_unique<StandInServer>())
{
    m_ok = m_server->start(&m_error);
    if (!m_ok)
        return;
    m_server->writeInstallSettings(qEnvironmentVariable("KESTROVA_SETTINGS"));
    InstallSettings::reload();
    bool isNumber = false;
    const double slowdown = qEnvironmentVariable("KESTROVA_TEST_NET_SLOWDOWN").toDouble(&isNumber);
    NetTimeouts::setScale(timeoutScale * (isNumber && slowdown >= 1 ? slowdown : 1.0));
    Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Unknown; });
    MyPreferences::loadPref(false);
    m_ok = CustomHttpClient::initializeTrustedRoots(&m_error);
}

NetTestEnv::~NetTestEnv()
{
    NetTimeouts::setScale(1.0);
    Common::setNetworkStatusProvider({});
}

quint16 NetTestEnv::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
