#pragma once

#include "StandInServer.h"
#include "TempEnv.h"

#include <QString>

#include <functional>
#include <memory>

class QThread;

// One test class's network set-up: a temporary environment whose installation settings point
// at a running stand-in (and trust its CA), shortened time limits, the network status treated
// as unknown, and the preference store opened in the temporary folder. KESTROVA_TEST_NET_SLOWDOWN
// (a number, 1 when unset) stretches the shortened limits for a slower build such as the
// instrumented one.
class NetTestEnv
{
public:
    // Where the stand-in runs: on the test's thread, or on a thread of its own as a real server
    // would, so that the test can keep the client's thread busy while the server goes on sending.
    enum class ServerThread { Shared, Own };

    explicit NetTestEnv(double timeoutScale = 0.1, ServerThread where = ServerThread::Shared);
    ~NetTestEnv();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    TempEnv &env() { return m_env; }
    // With a server on its own thread, reach it through onServer only.
    StandInServer &server() { return *m_server; }
    // Runs `f` on the stand-in's thread and waits for it.
    void onServer(const std::function<void(StandInServer &)> &f);

    // A port on 127.0.0.1 where nothing listens.
    static quint16 closedPort();

private:
    TempEnv m_env;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<StandInServer> m_server;
    bool m_ok = false;
    QString m_error;
};
