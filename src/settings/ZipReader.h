#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reading a ZIP archive back: its entries as the central directory describes them, and the
// check of every entry's bytes against its CRC-32.
namespace ZipReader {

struct Entry
{
    QString name;
    quint32 flag = 0; // general-purpose bit flag
    quint32 method = 0;
    quint32 crc = 0;
    quint64 compressedSize = 0;
    quint64 size = 0;
    quint32 madeBy = 0;
    quint32 externalAttributes = 0;
    quint32 dosDate = 0; // DOS date (high half) and time (low half)
    qint64 modifiedSecs = -1; // the extended time stamp, -1 without one
};

// Every entry in the order of the central directory; false with `error` set when the archive
// cannot be read.
bool list(const QString &path, QList<Entry> *entries, QString *error = nullptr);

// Reads every entry to its end and compares it with its CRC-32 and size. With `expected`, the
bool verify(const QString &path, const QStringList *expected = nullptr, QString *error = nullptr);

// One entry's bytes streamed to `sink` (false from the sink stops), with the CRC checked.
bool extract(const QString &path, const QString &entryName, const std::function<bool(const char *, qint64)> &sink,
             QString *error = nullptr);

// Reads the archive once, entry by entry in the order of its central directory. `visit` gets
// each entry and a reader: calling the reader streams that entry's bytes to a sink (false from
// the sink stops it) and answers true only when they were all read and matched the CRC-32 and
// the declared size. An entry whose reader is not called is passed over unread. False from
// `visit` ends the walk early (that is no error).
using Sink = std::function<bool(const char *, qint64)>;
using EntryReader = std::function<bool(const Sink &sink)>;
bool walk(const QString &path, const std::function<bool(const Entry &, const EntryReader &)> &visit,
          QString *error = nullptr);

} // namespace ZipReader
