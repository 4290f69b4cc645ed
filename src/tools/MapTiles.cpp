/*
 * Supplies map tiles from memory and fetches absent ones in the background. tile() answers at
 * once, with the image or an empty one after queueing a request; pump sends queued requests up to
 * a parallel limit, and arrived stores the result and emits a signal. m_requested covers queued
 * and running requests, so a tile is not asked for twice. A change of address empties the store
 * and raises m_generation, which makes replies from the old address recognisable.
 */
#include "tools/MapTiles.h"

#include "core/CustomHttpClient.h"
#include "core/ImageDecode.h"
#include "core/InstallSettings.h"

#include <QDateTime>
#include <QHashFunctions>

namespace {
constexpr char kApplicationId[] = "com.vornek.kestrova";
// A 256-pixel PNG is well below this; a longer reply is no tile.
constexpr qint64 kMaxTileBytes = qint64(2) << 20;
constexpr int kTileTimeoutMs = 15000;
// Queued requests beyond this many are dropped, the oldest first.
constexpr int kMaxQueued = 256;
constexpr int kMaxMissingMarks = 8192;
constexpr qint64 kRetryAfterMs = 30000;
} // namespace

size_t qHash(const TileKey &key, size_t seed) { return qHashMulti(seed, key.z, key.x, key.y); }

// Created on first use and never deleted, so no destructor runs at program exit.
TileStore &TileStore::shared()
{
    static TileStore *store = new TileStore;
    return *store;
}

TileStore::TileStore() = default;

QByteArray TileStore::userAgent() { return QByteArrayLiteral("KestrovaMap (") + kApplicationId + ')'; }

QUrl TileStore::tileUrl(const QString &address, const TileKey &key)
{
    return QUrl(address + QStringLiteral("/%1/%2/%3.png").arg(key.z).arg(key.x).arg(key.y));
}

QString TileStore::address()
{
    checkAddress();
    return m_address;
}

void TileStore::checkAddress()
{
    const qint64 now_ms = QDateTime::currentMSecsSinceEpoch();
    // tile() may be called very often, so the setting is read at most once a second; a negative
    // time, as clear() leaves it, forces a reading.
    if (m_addressReadAt >= 0 && now_ms - m_addressReadAt < 1000)
        return;
    m_addressReadAt = now_ms;
    const QString now = InstallSettings::mapTileAddress();
    if (now == m_address)
        return;
    // Another service: what came from the old one is not its picture.
    m_address = now;
    // m_inFlight is not reset: running requests still return and count themselves down.
    ++m_generation;
    m_cache.clear();
    m_missing.clear();
    m_requested.clear();
    m_queue.clear();
}

QImage TileStore::tile(const TileKey &key)
{
    checkAddress();
    if (m_address.isEmpty())
        return {};
    if (const QImage *img = m_cache.object(key))
        return *img;
    if (isMissing(key))
        return {};
    // The mark, if there is one, has expired, so the tile may be requested again.
    m_missing.remove(key);
    if (m_requested.contains(key)) {
        // Still wanted: move it to the front of the queue if it waits there.
        if (m_queue.removeOne(key))
            m_queue.prepend(key);
        return {};
    }
    m_requested.insert(key);
    m_queue.prepend(key);
    // Dropped keys must leave m_requested too, or those tiles could never be queued again.
    while (m_queue.size() > kMaxQueued)
        m_requested.remove(m_queue.takeLast());
    pump();
    return {};
}

QImage TileStore::cached(const TileKey &key) const
{
    const QImage *img = m_cache.object(key);
    return img ? *img : QImage();
}

bool TileStore::isMissing(const TileKey &key) const
{
    const auto it = m_missing.constFind(key);
    // A mark of 0 does not expire; other values are the time in milliseconds from which a retry is
    // allowed.
    return it != m_missing.constEnd() && (*it == 0 || *it > QDateTime::currentMSecsSinceEpoch());
}

// Affects waiting requests only; those already sent run on and may still fill the cache.
void TileStore::keepOnly(const QSet<TileKey> &wanted)
{
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (!wanted.contains(*it)) {
            m_requested.remove(*it);
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
}

void TileStore::clear()
{
    m_address.clear();
    m_addressReadAt = -1;
    ++m_generation;
    m_cache.clear();
    m_missing.clear();
    m_requested.clear();
    m_queue.clear();
}

void TileStore::pump()
{
    while (m_inFlight < kParallelRequests && !m_queue.isEmpty()) {
        const TileKey key = m_queue.takeFirst();
        ++m_inFlight;
        RequestOptions o;
        o.timeoutMs = kTileTimeoutMs;
        o.maxBodyBytes = kMaxTileBytes;
        o.userAgent = userAgent();
        const quint64 generation = m_generation;
        CustomHttpClient::getUrl(
            tileUrl(m_address, key), this,
            [this, key, generation](const HttpReply &r) {
                // Counted down before arrived, which returns early for outdated replies; otherwise
                // their slots would be lost.
                --m_inFlight;
                arrived(key, generation, r);
                pump();
            },
            o);
    }
}

void TileStore::arrived(const TileKey &key, quint64 generation, const HttpReply &reply)
{
    if (generation != m_generation)
        return;
    m_requested.remove(key);
    QImage img;
    if (reply.isOk())
        img = ImageDecode::fromBytes(reply.body, ImageDecode::Source::Network);
    if (img.isNull() || img.width() != 256 || img.height() != 256) {
        // Bounds the memory for marks by forgetting them all at once.
        if (m_missing.size() >= kMaxMissingMarks)
            m_missing.clear();
        // No reply, or status 408 (request timeout), may be temporary and is retried after 30
        // seconds.
        const bool onTheWay = reply.failedWithoutReply() || reply.statusCode == 408;
        m_missing.insert(key, onTheWay ? QDateTime::currentMSecsSinceEpoch() + kRetryAfterMs : 0);
        emit tileMissing(key);
        return;
    }
    m_cache.insert(key, new QImage(img.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    // Emitted after the insert, so a listener can fetch the image from the cache straight away.
    emit tileReady(key);
}
