/*
 * Turns the raw bytes of a connection into HttpRequestData, one whole request at a time. The
 * reader keeps nothing between calls: while a request is incomplete, feed() leaves the buffer as
 * it is and parses from the start again next time, so the caller must keep appending to the same
 * buffer. Once the body is whole, the request is cut off the front and bytes of a following one
 * stay. The body is then split into fields and files by its content type, and the query fields are
 * added last. The output is written only when the state is Done.
 */
#include "StandInHttp.h"

#include <QUrl>

// The first field of that name wins. A missing field and an empty one look the same here, and
// hasField() tells them apart.
QString HttpRequestData::field(const QString &name) const
{
    for (const auto &f : fields)
        if (f.first == name)
            return f.second;
    return {};
}

bool HttpRequestData::hasField(const QString &name) const
{
    for (const auto &f : fields)
        if (f.first == name)
            return true;
    return false;
}

namespace {
QString decodeComponent(QByteArray v)
{
    // Plus signs must be replaced before the percent decoding, or an encoded plus would end up as
    // a space: "a+b%2Bc" gives "a b+c".
    v.replace('+', ' ');
    return QUrl::fromPercentEncoding(v);
}

// Body of a chunked message at the front of `data`; nullopt while incomplete, sets bad on error.
std::optional<QByteArray> dechunk(const QByteArray &data, qsizetype &consumed, bool &bad)
{
    QByteArray out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype eol = data.indexOf("\r\n", pos);
        if (eol < 0)
            return std::nullopt;
        bool ok = false;
        QByteArray sizeText = data.mid(pos, eol - pos);
        // A chunk extension after the semicolon is dropped: "1a;x=y" is a chunk of 26 bytes, as
        // sizes are hexadecimal.
        const qsizetype semi = sizeText.indexOf(';');
        if (semi >= 0)
            sizeText.truncate(semi);
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) {
            bad = true;
            return std::nullopt;
        }
        pos = eol + 2;
        if (size == 0) {
            // Starts two bytes back so that the line end of the zero chunk can be the first half
            // of the blank line. Without trailers the message ends right there; trailers are
            // skipped up to the blank line.
            const qsizetype end = data.indexOf("\r\n\r\n", pos - 2);
            if (end < 0)
                return std::nullopt;
            consumed = end + 4;
            return out;
        }
        // The two extra bytes are the line end that follows the data of every chunk.
        if (data.size() < pos + size + 2)
            return std::nullopt;
        out += data.mid(pos, size);
        pos += size + 2;
    }
}
} // namespace

HttpRequestReader::State HttpRequestReader::feed(QByteArray &buffer, HttpRequestData &out)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    // The limit of 64 KiB applies to a head without an end; a body may be larger.
    if (headEnd < 0)
        return buffer.size() > 64 * 1024 ? State::Bad : State::NeedMore;
    // Splitting at '\n' leaves a '\r' on each line, which the trimming below removes.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return State::Bad;
    HttpRequestData r;
    r.method = requestLine[0];
    r.target = requestLine[1];
    const qsizetype q = r.target.indexOf('?');
    // Only the path is decoded. The target stays as sent, because the query must be split at '&'
    // and '=' before it is decoded.
    r.path = QUrl::fromPercentEncoding(q < 0 ? r.target : r.target.left(q));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        // Names are stored in lower case, so every lookup must use lower case. A repeated header
        // replaces the earlier one.
        r.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    const QByteArray connection = r.headers.value("connection").toLower();
    // HTTP/1.1 keeps the connection unless told to close; the other 1.x versions close unless
    // asked to keep it.
    r.keepAlive = requestLine[2] == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";

    const QByteArray rest = buffer.mid(headEnd + 4);
    qsizetype consumed = 0;
    // Chunked encoding takes precedence over a Content-Length; with neither, the body is empty.
    if (r.headers.value("transfer-encoding").toLower().contains("chunked")) {
        bool bad = false;
        auto body = dechunk(rest, consumed, bad);
        if (bad)
            return State::Bad;
        if (!body)
            return State::NeedMore;
        r.body = *body;
    } else {
        bool ok = true;
        const qlonglong length =
            r.headers.contains("content-length") ? r.headers.value("content-length").toLongLong(&ok) : 0;
        if (!ok || length < 0)
            return State::Bad;
        if (rest.size() < length)
            return State::NeedMore;
        r.body = rest.left(length);
        consumed = length;
    }
    // Removes the head, its blank line and the body as it was on the wire, which for chunks is
    // longer than the decoded body. A Bad returned after this point finds the request already
    // taken off.
    buffer.remove(0, headEnd + 4 + consumed);

    const QByteArray type = r.headers.value("content-type");
    if (type.toLower().startsWith("application/x-www-form-urlencoded")) {
        r.fields = parseForm(r.body);
    } else if (type.toLower().startsWith("multipart/form-data")) {
        r.multipart = true;
        QByteArray boundary;
        for (QByteArray param : type.split(';')) {
            param = param.trimmed();
            if (param.toLower().startsWith("boundary=")) {
                // The parameter name is compared in lower case, but the value is taken from the
                // original text because boundaries are case-sensitive.
                boundary = param.mid(9);
                if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
                    boundary = boundary.mid(1, boundary.size() - 2);
            }
        }
        if (boundary.isEmpty() || !parseMultipart(r.body, boundary, r.fields, r.files))
            return State::Bad;
    }
    // Added after the body fields and only under names not yet present, so the body wins over the
    // query.
    if (q >= 0) {
        const auto query = parseForm(r.target.mid(q + 1));
        for (const auto &f : query)
            if (!r.hasField(f.first))
                r.fields.append(f);
    }
    out = std::move(r);
    return State::Done;
}

// Keeps the order and repeated names. Only the first '=' separates: "a=1&&b=x=y" gives a with "1"
// and b with "x=y", and the empty pair is skipped.
QList<QPair<QString, QString>> HttpRequestReader::parseForm(const QByteArray &body)
{
    QList<QPair<QString, QString>> out;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            out.append({decodeComponent(pair), QString()});
        else
            out.append({decodeComponent(pair.left(eq)), decodeComponent(pair.mid(eq + 1))});
    }
    return out;
}

// Each round starts with pos on a delimiter and ends on the next one; text before the first is
// ignored. On false, the parts read so far are already in fields and files.
bool HttpRequestReader::parseMultipart(const QByteArray &body, const QByteArray &boundary,
                                       QList<QPair<QString, QString>> &fields, QHash<QString, QByteArray> &files)
{
    const QByteArray delimiter = QByteArray("--" + boundary);
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return false;
    for (;;) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the closing one.
        if (body.mid(pos, 2) == "--")
            return true;
        if (body.mid(pos, 2) != "\r\n")
            return false;
        pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            return false;
        // The line end before the delimiter belongs to the delimiter, so it is searched for
        // together with it and stays out of the content.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), headEnd + 4);
        if (next < 0)
            return false;
        const QByteArray content = body.mid(headEnd + 4, next - headEnd - 4);
        QString name;
        QString filename;
        bool hasFile = false;
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (!l.toLower().startsWith("content-disposition:"))
                continue;
            // 20 is the length of "content-disposition:".
            for (QByteArray param : l.mid(20).split(';')) {
                param = param.trimmed();
                auto unquote = [](QByteArray v) {
                    if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2)
                        v = v.mid(1, v.size() - 2);
                    return QString::fromUtf8(v);
                };
                if (param.startsWith("name="))
                    name = unquote(param.mid(5));
                else if (param.startsWith("filename=")) {
                    filename = unquote(param.mid(9));
                    hasFile = true;
                }
            }
        }
        // The presence of a file name decides, even an empty one. File content stays as bytes; a
        // second file under the same name replaces the first.
        if (hasFile)
            files.insert(name, content);
        else
            fields.append({name, QString::fromUtf8(content)});
        // Skips only the line end, so that pos is on the delimiter again.
        pos = next + 2;
    }
}

QByteArray httpReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}
