#pragma once

#include "StandInServer.h"
#include "TempEnv.h"

#include <QString>

#include <memory>

// One test class's network set-up: a temporary environment whose installation settings point
// at a running stand-in (and trust its CA), shortened time limits, the network status treated
// as unknown, and the preference store opened in the temporary folder. KESTROVA_TEST_NET_SLOWDOWN
// (a number, 1 when unset) stretches the shortened limits for a slower build such as the
// instrumented one.
class NetTestEnv
{
public:
    explicit NetTestEnv(double timeoutScale = 0.1);
    ~NetTestEnv();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    TempEnv &env() { return m_env; }
    StandInServer &server() { return *m_server; }

    // A port on 127.0.0.1 where nothing listens.
    static quint16 closedPort();

private:
    TempEnv m_env;
    std::unique_ptr<StandInServer> m_server;
    bool m_ok = false;
    QString m_error;
};
