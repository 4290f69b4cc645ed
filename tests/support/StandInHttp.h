#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// A small HTTP/1.1 request reader for the stand-in server: request line, headers, a body by
// Content-Length or chunked, and the form-encoded and multipart bodies the program sends.
struct HttpRequestData
{
    QByteArray method;
    QByteArray target; // as sent, percent-encoded
    QString path; // decoded
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    bool keepAlive = true;

    QList<QPair<QString, QString>> fields; // form or multipart text fields, in order
    QHash<QString, QByteArray> files; // multipart parts with a file name
    bool multipart = false;

    QString field(const QString &name) const;
    bool hasField(const QString &name) const;
};

class HttpRequestReader
{
public:
    enum class State { NeedMore, Done, Bad };

    // Feeds bytes; takes one whole request off the front of the buffer when complete.
    State feed(QByteArray &buffer, HttpRequestData &out);

    static QList<QPair<QString, QString>> parseForm(const QByteArray &body);
    static bool parseMultipart(const QByteArray &body, const QByteArray &boundary,
                               QList<QPair<QString, QString>> &fields, QHash<QString, QByteArray> &files);
};

QByteArray httpReasonPhrase(int status);
