#pragma once

// A receipt printer on the loopback for tests and for trying the program by hand: it listens
// on 127.0.0.1, takes every ticket sent to it and decodes it (ESC @, the text style commands,
// the GS v 0 bands joined into one picture and into each image, the text lines, the cut); the picture of each ticket is
// written as PNG into a folder when one is given. The same decoder reads a file standing for a USB printer.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

struct DecodedTicket
{
    int resets = 0; // ESC @; a label ticket has none
    QList<int> bandLines; // the lines of each GS v 0 band, in order
    int widthDots = 0;
    QImage picture; // every band one under the other, black on white
    QList<QImage> images; // each raster image: its bands up to the line feed after them
    // The text style commands (ESC a, ESC M, GS !, FS ., ESC E, ESC V, GS B, ESC -), and of
    // them the ESC a 1 that centre what follows.
    int styleCommands = 0;
    int centred = 0;
    QStringList texts; // the lines of plain text
    int cuts = 0; // GS V 48
    int lineFeedsAfterBands = 0;
    QByteArray unknown; // anything else
    bool complete = false; // the bytes ended after a cut

    static DecodedTicket decode(const QByteArray &bytes);
};

class StandInPrinter : public QObject
{
    Q_OBJECT
public:
    explicit StandInPrinter(QObject *parent = nullptr);
    ~StandInPrinter() override;

    // 0 takes any free port.
    bool listen(quint16 port = 0);
    quint16 port() const;
    void close();
    // Where each ticket's picture goes as ticket-<n>.png; none keeps nothing.
    void setFolder(const QString &folder) { m_folder = folder; }
    // Closes each connection after that many bytes (a printer that dies mid-ticket); 0 never.
    void setDropAfter(qint64 bytes) { m_dropAfter = bytes; }

    int connections() const { return m_connections; }
    const QList<DecodedTicket> &tickets() const { return m_tickets; }

signals:
    void ticketReceived();

private:
    void finish(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    QString m_folder;
    qint64 m_dropAfter = 0;
    int m_connections = 0;
    QList<DecodedTicket> m_tickets;
};
