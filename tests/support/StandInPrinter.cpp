/*
 * Plays a network printer on the local host and turns what it is sent into tickets that can be
 * inspected. One connection is one ticket: its bytes gather in a property of the socket, and the
 * disconnect hands them to the decoder. The decoder walks the ESC/POS stream once, counting
 * commands, collecting text lines and drawing raster bands as images. The ticket is stored, and
 * its picture saved if a folder is set, before ticketReceived is emitted, so a listener finds both
 * in place.
 */
#include "StandInPrinter.h"

#include <QDir>
#include <QHostAddress>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <string_view>

DecodedTicket DecodedTicket::decode(const QByteArray &b)
{
    DecodedTicket t;
    QList<QImage> bands;
    QList<QImage> imageBands; // the bands of the image not yet ended by its line feed
    // Joins images from top to bottom on white, aligned left and as wide as the widest. No parts
    // give a null image, which finish() tests for before saving.
    const auto stack = [](const QList<QImage> &parts) {
        int width = 0, height = 0;
        for (const QImage &part : parts) {
            width = std::max(width, part.width());
            height += part.height();
        }
        QImage joined;
        if (height > 0) {
            joined = QImage(width, height, QImage::Format_Grayscale8);
            joined.fill(255);
            QPainter p(&joined);
            int y = 0;
            for (const QImage &part : parts) {
                p.drawImage(0, y, part);
                y += part.height();
            }
        }
        return joined;
    };
    qsizetype i = 0;
    QByteArray text;
    bool afterBand = false;
    while (i < b.size()) {
        const uchar c = uchar(b[i]);
        const char next = i + 1 < b.size() ? b[i + 1] : '\0';
        if (c == 0x1b && next == '@') {
            ++t.resets;
            i += 2;
        } else if (i + 2 < b.size()
                   && ((c == 0x1b && std::string_view("aMEV-").find(next) != std::string_view::npos)
                       || (c == 0x1d && (next == '!' || next == 'B')))) {
            // These commands are three bytes long with their argument last. One cut off at the end
            // of the data fails the length test and does not count as a style command.
            ++t.styleCommands;
            if (c == 0x1b && next == 'a' && (b[i + 2] == 1 || b[i + 2] == '1'))
                ++t.centred;
            i += 3;
        } else if (c == 0x1c && next == '.') {
            ++t.styleCommands;
            i += 2;
        } else if (c == 0x1d && i + 7 < b.size() && b[i + 1] == 'v' && b[i + 2] == '0') {
            // Sizes are low byte first, and the width is in bytes of eight dots: 48 and 0 give 48
            // bytes, or 384 dots.
            const int wb = uchar(b[i + 4]) | (uchar(b[i + 5]) << 8);
            const int lines = uchar(b[i + 6]) | (uchar(b[i + 7]) << 8);
            i += 8;
            // A band with missing data ends the decoding; the bands before it still make up the
            // picture.
            if (i + qsizetype(wb) * lines > b.size())
                break;
            QImage band(wb * 8, lines, QImage::Format_Grayscale8);
            band.fill(255);
            // A set bit is a black dot, with the highest bit leftmost: x = 9 tests 0x40 in the
            // second byte of the row.
            for (int y = 0; y < lines; ++y)
                for (int x = 0; x < wb * 8; ++x)
                    if (uchar(b[i + y * wb + x / 8]) & (0x80 >> (x % 8)))
                        band.scanLine(y)[x] = 0;
            i += qsizetype(wb) * lines;
            bands << band;
            imageBands << band;
            t.bandLines << lines;
            t.widthDots = wb * 8;
            afterBand = true;
        } else if (c == 0x1d && i + 2 < b.size() && b[i + 1] == 'V' && b[i + 2] == '0') {
            ++t.cuts;
            i += 3;
            // True only when a cut is the very last thing in the stream.
            t.complete = i == b.size();
        } else if (c == '\n') {
            // A line feed directly after a band closes the image, and bands since the last one are
            // joined. Any other line feed ends a text line, which may be empty.
            if (afterBand && text.isEmpty()) {
                ++t.lineFeedsAfterBands;
                t.images << stack(imageBands);
                imageBands.clear();
            } else
                t.texts << QString::fromUtf8(text);
            afterBand = false;
            text.clear();
            ++i;
        } else if (c >= 0x20) {
            // Bytes are gathered raw and decoded at the line feed, so a UTF-8 character of several
            // bytes stays whole.
            text.append(char(c));
            ++i;
        } else {
            t.unknown.append(char(c));
            ++i;
        }
    }
    t.picture = stack(bands);
    return t;
}

StandInPrinter::StandInPrinter(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all are taken.
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            ++m_connections;
            s->setProperty("bytes", QByteArray());
            connect(s, &QTcpSocket::readyRead, this, [this, s] {
                QByteArray all = s->property("bytes").toByteArray() + s->readAll();
                // Stored before the abort, because the disconnect it causes runs finish() on this
                // property. A limit of 0 never drops.
                s->setProperty("bytes", all);
                if (m_dropAfter > 0 && all.size() >= m_dropAfter)
                    s->abort();
            });
            connect(s, &QTcpSocket::disconnected, this, [this, s] { finish(s); });
        }
    });
}

StandInPrinter::~StandInPrinter() = default;

bool StandInPrinter::listen(quint16 port) { return m_server->listen(QHostAddress::LocalHost, port); }

quint16 StandInPrinter::port() const { return m_server->serverPort(); }

void StandInPrinter::close() { m_server->close(); }

void StandInPrinter::finish(QTcpSocket *socket)
{
    // Picks up bytes that arrived after the last readyRead.
    const QByteArray bytes = socket->property("bytes").toByteArray() + socket->readAll();
    // Deleted later because this runs inside the socket's own signal.
    socket->deleteLater();
    if (bytes.isEmpty())
        return; // a probe of the scan
    m_tickets << DecodedTicket::decode(bytes);
    if (!m_folder.isEmpty() && !m_tickets.last().picture.isNull()) {
        QDir().mkpath(m_folder);
        // The number is the count of tickets including this one, so it starts at 1 and skips
        // tickets without a picture.
        m_tickets.last().picture.save(QDir(m_folder).filePath(QStringLiteral("ticket-%1.png").arg(m_tickets.size())));
    }
    emit ticketReceived();
}
