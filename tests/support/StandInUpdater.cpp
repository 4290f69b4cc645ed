// The stand-in's part of the updater: the version check on the sign-in host, and replies held
// back block by block so that a test sees every step of a download.
#include "StandInServer.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSslSocket>

struct StandInHeldReply
{
    QPointer<QSslSocket> socket;
    QByteArray body;
    qsizetype sent = 0;
    int blockBytes = 0;
};

StandInServer::Reply StandInServer::Reply::held(const QByteArray &body, int blockBytes, bool announceLength)
{
    Reply r;
    r.body = body;
    r.contentType = "application/octet-stream";
    r.blockBytes = blockBytes;
    r.announceLength = announceLength;
    return r;
}

StandInServer::Reply StandInServer::Reply::redirect(const QByteArray &location)
{
    Reply r = text("moved", 302);
    r.headers = "Location: " + location + "\r\n";
    return r;
}

std::optional<StandInServer::Reply> StandInServer::updaterAction(Role role, const HttpRequestData &req)
{
    if (role == Role::Account || req.field(QStringLiteral("action")) != QLatin1String("check_version"))
        return std::nullopt;
    const QJsonObject reply = m_updateOffer.isEmpty() ? QJsonObject{{"exist", "no"}} : m_updateOffer;
    return Reply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

void StandInServer::sendHeld(QSslSocket *socket, const QByteArray &head, const Reply &reply)
{
    socket->write(head);
    m_held = std::make_shared<StandInHeldReply>(StandInHeldReply{socket, reply.body, 0, reply.blockBytes});
}

bool StandInServer::holdsReply() const { return m_held && m_held->socket; }

bool StandInServer::releaseBlock()
{
    if (!m_held || !m_held->socket || m_held->sent >= m_held->body.size())
        return false;
    const QByteArray block = m_held->body.mid(m_held->sent, m_held->blockBytes);
    m_held->sent += block.size();
    m_held->socket->write(block);
    m_streamed += block.size();
    if (m_held->sent >= m_held->body.size()) {
        m_held->socket->disconnectFromHost();
        m_held.reset();
    }
    return true;
}

void StandInServer::breakHeld()
{
    if (m_held && m_held->socket)
        m_held->socket->abort();
    m_held.reset();
}
