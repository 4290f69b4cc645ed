#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

struct HttpReply;

// The map's raster tiles: fetched by HTTPS GET from the installation's tile address +
// "/{z}/{x}/{y}.png" through the shared client, decoded through the safe decoder, and kept
// decoded in memory (the last 512 used). Anything but a 256 × 256 picture counts as missing;
// a tile the service refused or that is no picture is not asked for again until the tile
// address changes, one that failed on the way is asked for again after half a minute.
// One store serves every map of the program.
struct TileKey
{
    int z = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const TileKey &, const TileKey &) = default;
};
size_t qHash(const TileKey &key, size_t seed = 0);

class TileStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCacheTiles = 512;
    static constexpr int kParallelRequests = 6;

    static TileStore &shared();

    // "KestrovaMap (<application id>)".
    static QByteArray userAgent();
    static QUrl tileUrl(const QString &address, const TileKey &key);

    // The tile address of the installation (looked at again at most once a second); empty when
    // none is set.
    QString address();
    bool configured() { return !address().isEmpty(); }

    // The decoded tile when it is at hand (a null image otherwise). A tile not at hand and not
    // known to be missing is asked for; `tileReady` tells when it has come.
    QImage tile(const TileKey &key);
    bool isMissing(const TileKey &key) const;
    // The decoded tile if it is at hand, without asking for it.
    QImage cached(const TileKey &key) const;
    // Tiles waiting for their turn that no map shows any more are dropped from the queue.
    void keepOnly(const QSet<TileKey> &wanted);

    int cachedCount() const { return m_cache.count(); }
    int inFlight() const { return m_inFlight; }
    // Forgets every tile, missing mark and queued request (tests).
    void clear();

signals:
    void tileReady(const TileKey &key);
    void tileMissing(const TileKey &key);

private:
    TileStore();
    void checkAddress();
    void pump();
    void arrived(const TileKey &key, quint64 generation, const HttpReply &reply);

    QString m_address;
    qint64 m_addressReadAt = -1;
    quint64 m_generation = 0;
    QCache<TileKey, QImage> m_cache{kCacheTiles};
    QHash<TileKey, qint64> m_missing; // until when (ms since the epoch; 0: for good)
    QSet<TileKey> m_requested; // queued or in flight
    QList<TileKey> m_queue; // newest first
    int m_inFlight = 0;
};
