#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <functional>

// Runs `then` with a worker's result on the thread of `context`, unless `context` has gone
// first. A worker that failed runs nothing: the figures stay as they were.
template <typename T>
void whenDone(QFuture<T> future, QObject *context, std::function<void(T)> then)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, context, [watcher, then] {
        watcher->deleteLater();
        T value{};
        try {
            value = watcher->result();
        } catch (...) {
            return;
        }
        then(value);
    });
    watcher->setFuture(future);
}
