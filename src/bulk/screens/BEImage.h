#pragma once

#include "core/MyIcons.h"
#include "ui/grid/GridLooks.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QThreadPool>

class QPainter;
class QRect;

// The row thumbnails of a bulk grid, drawn by the name cell's delegate: no widget per row. A
// thumbnail shows the bytes given in the grid first, else the row's picture file, else the
// placeholder icon; pictures are decoded off the UI thread at twice the thumbnail's size
// (a row whose picture is not ready yet keeps its old one, or the placeholder, meanwhile).
// Each row keeps an epoch that is part of its file's cache key: a new path or version of the
// row, or a picture fetched from the server, moves it on so the file is read afresh. The fetch
// check runs when a row is first drawn and again on a new path or version.
class BEImage : public QObject
{
    Q_OBJECT
public:
    struct Input
    {
        qreal size = 100; // the thumbnail's side; drawn scaled into the box
        QByteArray bytes; // a picture in memory, shown first
        QString path; // the row's picture file
        int version = 0;
        bool highlight = false; // the accent colour behind it
        bool canFetch = true;
        MyIcons::Kind icon = MyIcons::Kind::Camera;
        bool showAddText = false; // "افزودن تصویر" under the icon
    };

    explicit BEImage(QObject *parent = nullptr);
    ~BEImage() override;

    // Draws the thumbnail of a row into the box.
    void paint(QPainter *painter, const QRect &box, const QString &rowKey, const Input &input);
    int epochOf(const QString &rowKey) const { return m_rows.value(rowKey).epoch; }
    // Whether the row's picture (not the placeholder) was drawn last time.
    bool showsPicture(const QString &rowKey) const { return m_rows.value(rowKey).showing; }
    // Waits for the decodings under way and delivers them (tests, benchmark).
    void waitIdle();
    void clearCache();
    int pendingCount() const { return int(m_pending.size()); }

signals:
    // A picture is ready or a fetched one replaced a file: the grid repaints.
    void changed();

private:
    struct Row
    {
        bool made = false;
        QString path;
        int version = 0;
        int epoch = 0;
        QPixmap shown; // kept on screen while a newer picture decodes
        bool showing = false;
    };
    void fetchCheck(const QString &rowKey, const Input &input);
    void request(const QString &key, const QString &file, const QByteArray &bytes, int side);
    void deliver(const QString &key, const QImage &image);

    QHash<QString, Row> m_rows;
    QCache<QString, QPixmap> m_cache; // cost in KiB
    QSet<QString> m_pending;
    QSet<QString> m_failed;
    QHash<QString, QPixmap> m_icons; // the placeholder drawn once per kind, colour, size and offset
    GridLooks m_frames; // the boxes under the pictures
    QThreadPool m_pool;
};
