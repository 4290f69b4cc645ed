#pragma once

#include "db/DB.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <atomic>
#include <exception>
#include <memory>
#include <type_traits>

// Runs database work on a thread of its own with its own connection to the user's database,
// closed (without checkpoint) at its end. Not a thread pool: waiting on a pool's future may run
// the job on the waiting thread, and a job on the UI thread would use the UI's connection.
// The job's exception (DbError included) is rethrown by waiting on the future.
namespace DbWorker {

// How many jobs are running.
inline std::atomic<int> g_running{0};

// Waits (without running events) until no job runs or the time is up; false on time-out. An
// account's tables are not to be closed under a job that still reads them.
inline bool waitForAll(int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (g_running.load() > 0) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

template <typename Fn>
auto run(const QString &userName, Fn fn) -> QFuture<std::invoke_result_t<Fn>>
{
    using T = std::invoke_result_t<Fn>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    ++g_running;
    QThread *thread = QThread::create([promise, userName, fn = std::move(fn)]() mutable {
        try {
            DB::loadIsolateStufs(userName);
            if constexpr (std::is_void_v<T>)
                fn();
            else
                promise->addResult(fn());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        DB::closeConnection();
        promise->finish();
        --g_running;
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return future;
}

} // namespace DbWorker
