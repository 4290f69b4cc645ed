#pragma once

#include "db/DB.h"

#include <QFuture>
#include <QPromise>
#include <QThread>

#include <exception>
#include <memory>
#include <type_traits>

// Runs database work on a thread of its own with its own connection to the user's database,
// closed (without checkpoint) at its end. Not a thread pool: waiting on a pool's future may run
// the job on the waiting thread, and a job on the UI thread would use the UI's connection.
// The job's exception (DbError included) is rethrown by waiting on the future.
namespace DbWorker {

template <typename Fn>
auto run(const QString &userName, Fn fn) -> QFuture<std::invoke_result_t<Fn>>
{
    using T = std::invoke_result_t<Fn>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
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
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return future;
}

} // namespace DbWorker
