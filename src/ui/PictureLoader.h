#pragma once

#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

// Pictures of list rows, cards and pages: decoded off the UI thread with the safe decoder
// straight at the size they are shown, cropped to cover it, and kept within a fixed budget of
// memory (the least recently shown go first). A view asks while it paints; until the picture
// is ready it draws its placeholder and hears `ready` for a repaint. Requests pile up only
// near the view: past a short queue the oldest, by now scrolled away, are dropped unstarted.
class PictureLoader : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 defaultBudgetBytes = 64ll * 1024 * 1024;
    static constexpr int defaultQueue = 48;

    explicit PictureLoader(qint64 budgetBytes = defaultBudgetBytes, QObject *parent = nullptr);
    ~PictureLoader() override;

    // The picture when it is ready; else a null pixmap, and its decoding is queued (a missing
    // or unreadable file stays null without being tried again).
    QPixmap picture(const QString &file, const QSize &size);
    // Queues the picture without wanting it now (a pager's neighbours).
    void prefetch(const QString &file, const QSize &size);
    bool isMissing(const QString &file, const QSize &size) const;
    // Forgets the queued requests that have not started (a view that jumped far away).
    void dropPending();
    // Waits until every started and queued decoding has been delivered (tests, benchmarks).
    void waitIdle();

    qint64 budgetBytes() const { return m_budget; }
    qint64 cachedBytes() const;
    int pendingCount() const { return int(m_pending.size()); }
    int queueLimit() const { return m_queueLimit; }
    void setQueueLimit(int limit) { m_queueLimit = limit; }

    static QString keyOf(const QString &file, const QSize &size);

signals:
    void ready(const QString &file);

private:
    struct Job
    {
        QString key;
        QString file;
        QSize size;
    };
    void enqueue(const QString &key, const QString &file, const QSize &size, bool urgent);
    void startMore();
    void deliver(const QString &key, const QString &file, const QImage &image);

    qint64 m_budget;
    int m_queueLimit = defaultQueue;
    QCache<QString, QPixmap> m_cache; // cost in KiB
    QSet<QString> m_missing;
    QList<Job> m_pending; // newest first
    QSet<QString> m_running;
    QThreadPool m_pool;
};
