#pragma once

#include "core/grid/BulkNumPadTools.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the states of the entry grids (products, persons) do alike over the rows they own in
// order: finding a row, the rows a search keeps, and taking an import's answer.
namespace GridStateTools {

// The search as rows are matched against it: trimmed, in lower case, with Latin digits.
inline QString normaliseQuery(const QString &search) { return BulkNumPadTools::toEn(search.trimmed().toLower()); }

// The row's place in the rows, or -1.
template <class Row>
int indexOf(const std::vector<std::unique_ptr<Row>> &rows, const Row *row)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].get() == row)
            return int(i);
    return -1;
}

template <class Row, class Pred>
bool anyOf(const std::vector<std::unique_ptr<Row>> &rows, Pred pred)
{
    for (const auto &r : rows)
        if (pred(*r))
            return true;
    return false;
}

// The rows the search keeps, in order: the cache, made again from the rows while it is stale.
// matches(row, query) gets the normalised query.
template <class Row, class Match>
const QList<Row *> &visible(const std::vector<std::unique_ptr<Row>> &rows, const QString &search, QList<Row *> &cache,
                            bool &stale, Match matches)
{
    if (!stale)
        return cache;
    const QString q = normaliseQuery(search);
    cache.clear();
    for (const auto &r : rows)
        if (matches(*r, q))
            cache.append(r.get());
    stale = false;
    return cache;
}

// Drops the rows at the end that empty(row) finds unfilled (before an import's rows join after
// the last filled one), last first; drop(row) is called before each goes.
template <class Row, class Empty, class Drop>
void dropTrailing(std::vector<std::unique_ptr<Row>> &rows, Empty empty, Drop drop)
{
    while (!rows.empty() && empty(*rows.back())) {
        drop(*rows.back());
        rows.pop_back();
    }
}

// The answer an import's reader calls with its result: the state applies it, unless the state
// has gone by then.
template <class State, class Result>
std::function<void(const std::optional<Result> &)> answerTo(State *state,
                                                            void (State::*apply)(const std::optional<Result> &))
{
    QPointer<State> self(state);
    return [self, apply](const std::optional<Result> &result) {
        if (self)
            (self.data()->*apply)(result);
    };
}

// The tail row's check once the last row got something, after that typing has been laid out:
// one check however many changes come before it runs. pending is the context's own.
inline void ensureTailLater(QObject *context, bool &pending, std::function<void()> ensureTail)
{
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, context, [&pending, ensureTail = std::move(ensureTail)] {
        pending = false;
        ensureTail();
    });
}

// A picture given to a row (empty bytes take it away); its bytes are held by row id beside the
// snapshots, which keep only whether the row has one.
template <class Row>
void setPicture(QHash<qint64, QByteArray> &held, Row &row, const QByteArray &bytes)
{
    row.image = bytes;
    row.hasImage = !bytes.isEmpty();
    ++row.imageVersion;
    if (bytes.isEmpty())
        held.remove(row.id);
    else
        held.insert(row.id, bytes);
}

} // namespace GridStateTools
