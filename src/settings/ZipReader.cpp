/*
 * Reads ZIP archives through minizip, for listing, checking, extracting one entry or visiting
 * entries in order. Each public function opens its own ZipReadArchive, which closes again on every
 * return path, so no state passes between calls. Headers are decoded by zipReadCurrentInfo and
 * data is streamed in blocks by zipReadCurrentBytes, both working on the entry minizip is
 * currently positioned at. Failures return false and, if the caller gave an error pointer, store a
 * message for the user.
 */
#include "settings/ZipReader.h"

#include "settings/ZipFileIo.h"

#include <QByteArray>
#include <QFile>

#include <unzip.h>

namespace {

constexpr int kZipReadBlock = 1 << 20;

// An open archive for the length of one reading.
class ZipReadArchive
{
public:
    // The constructor reports nothing itself: a failed open leaves a null handle, which callers
    // must test before use.
    explicit ZipReadArchive(const QString &path) : m_file(path)
    {
        zlib_filefunc64_def io{};
        fillQFileIo(&io, &m_file);
        m_unz = unzOpen2_64(QFile::encodeName(path).constData(), &io);
    }
    ~ZipReadArchive()
    {
        // Closed here, while m_file still exists, because minizip's callbacks work on that QFile.
        if (m_unz)
            unzClose(m_unz);
    }
    unzFile handle() const { return m_unz; }

private:
    QFile m_file;
    unzFile m_unz = nullptr;
};

bool zipReadError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Walks the extra field block by block: two bytes of id, two of length, both little-endian, then
// the payload. For 55 54 05 00 01 followed by four bytes, the id is 0x5455, the length 5, and the
// time is read from offsets 5 to 8. Returns -1 when there is no such time, since 0 is a valid one.
qint64 zipReadTimeStamp(const QByteArray &extra)
{
    int at = 0;
    while (at + 4 <= extra.size()) {
        const int id = quint8(extra[at]) | (quint8(extra[at + 1]) << 8);
        const int len = quint8(extra[at + 2]) | (quint8(extra[at + 3]) << 8);
        // A block that claims more bytes than remain ends the search, which keeps the reads below
        // inside the array.
        if (at + 4 + len > extra.size())
            break;
        // Bit 0 of the flag byte says that a modification time is present; a length of at least 5
        // covers that byte and the four time bytes.
        if (id == 0x5455 && len >= 5 && (quint8(extra[at + 4]) & 1)) {
            quint32 t = 0;
            for (int i = 0; i < 4; ++i)
                t |= quint32(quint8(extra[at + 5 + i])) << (8 * i);
            return qint64(t);
        }
        at += 4 + len;
    }
    return -1;
}

bool zipReadCurrentInfo(unzFile unz, ZipReader::Entry *entry)
{
    unz_file_info64 info{};
    QByteArray name(1024, '\0');
    // The extra field's length is a 16-bit number, so this size holds the largest one possible.
    QByteArray extra(65535, '\0');
    if (unzGetCurrentFileInfo64(unz, &info, name.data(), uLong(name.size()), extra.data(), uLong(extra.size()), nullptr,
                                0)
        != UNZ_OK)
        return false;
    // A name longer than the first 1024 bytes is fetched again at its full length. The second call
    // passes no extra buffer, so the extra bytes from the first call remain.
    if (info.size_filename > uLong(name.size())) {
        name.resize(int(info.size_filename));
        if (unzGetCurrentFileInfo64(unz, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
    }
    name.truncate(int(info.size_filename));
    extra.truncate(int(qMin<uLong>(info.size_file_extra, uLong(extra.size()))));
    entry->name = QString::fromUtf8(name);
    entry->flag = quint32(info.flag);
    entry->method = quint32(info.compression_method);
    entry->crc = quint32(info.crc);
    entry->compressedSize = info.compressed_size;
    entry->size = info.uncompressed_size;
    entry->madeBy = quint32(info.version);
    entry->externalAttributes = quint32(info.external_fa);
    entry->dosDate = quint32(info.dosDate);
    entry->modifiedSecs = zipReadTimeStamp(extra);
    return true;
}

// Reads the current entry to its end; minizip compares the CRC when it is closed.
bool zipReadCurrentBytes(unzFile unz, QByteArray &buffer, const std::function<bool(const char *, qint64)> &sink,
                         quint64 *read)
{
    if (unzOpenCurrentFile(unz) != UNZ_OK)
        return false;
    quint64 total = 0;
    for (;;) {
        const int n = unzReadCurrentFile(unz, buffer.data(), unsigned(buffer.size()));
        if (n < 0) {
            unzCloseCurrentFile(unz);
            return false;
        }
        if (n == 0)
            break;
        total += quint64(n);
        // A sink that returns false ends the reading, and the caller sees the same false as for
        // unreadable data. An empty sink just lets the bytes be read and counted.
        if (sink && !sink(buffer.constData(), n)) {
            unzCloseCurrentFile(unz);
            return false;
        }
    }
    *read = total;
    // The CRC result appears only here, after the sink has already received the bytes.
    return unzCloseCurrentFile(unz) == UNZ_OK;
}

} // namespace

namespace ZipReader {

bool list(const QString &path, QList<Entry> *entries, QString *error)
{
    ZipReadArchive a(path);
    if (!a.handle())
        return zipReadError(error, QStringLiteral("فایل پشتیبان خوانده نشد."));
    // Cleared only once the archive is open, so a failed open leaves the caller's list as it was.
    // A header that fails later leaves the entries read before it.
    entries->clear();
    for (int rc = unzGoToFirstFile(a.handle()); rc == UNZ_OK; rc = unzGoToNextFile(a.handle())) {
        Entry e;
        if (!zipReadCurrentInfo(a.handle(), &e))
            return zipReadError(error, QStringLiteral("فهرست فایل پشتیبان خوانده نشد."));
        entries->append(e);
    }
    return true;
}

// With expected given, the archive must hold exactly those names in that order; with null, only
// the entries' readability, sizes and CRCs are checked.
bool verify(const QString &path, const QStringList *expected, QString *error)
{
    ZipReadArchive a(path);
    if (!a.handle())
        return zipReadError(error, QStringLiteral("فایل پشتیبان خوانده نشد."));
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(a.handle(), &global) != UNZ_OK)
        return zipReadError(error, QStringLiteral("فهرست فایل پشتیبان خوانده نشد."));
    // Comparing counts first rejects an archive with too few or too many entries before any data
    // is read.
    if (expected && global.number_entry != ZPOS64_T(expected->size()))
        return zipReadError(error, QStringLiteral("فایل پشتیبان همه فایل‌ها را ندارد."));
    QByteArray buffer(kZipReadBlock, '\0');
    int index = 0;
    int rc = unzGoToFirstFile(a.handle());
    for (; rc == UNZ_OK; rc = unzGoToNextFile(a.handle()), ++index) {
        Entry e;
        if (!zipReadCurrentInfo(a.handle(), &e))
            return zipReadError(error, QStringLiteral("فهرست فایل پشتیبان خوانده نشد."));
        if (expected && (index >= expected->size() || expected->at(index) != e.name))
            return zipReadError(error,
                                QStringLiteral("فایل پشتیبان همه فایل‌ها را ندارد."));
        quint64 read = 0;
        if (!zipReadCurrentBytes(a.handle(), buffer, {}, &read) || read != e.size)
            return zipReadError(error, QStringLiteral("فایل «%1» در فایل پشتیبان سالم نیست.").arg(e.name));
    }
    // The loop stops on any code but UNZ_OK, so the true end is told apart from a broken directory
    // here, and the entries visited must match the declared number.
    if (rc != UNZ_END_OF_LIST_OF_FILE || ZPOS64_T(index) != global.number_entry)
        return zipReadError(error, QStringLiteral("فهرست فایل پشتیبان خوانده نشد."));
    return true;
}

// The sink gets data before the CRC is known, so a caller must discard what it collected when this
// returns false.
bool extract(const QString &path, const QString &entryName, const std::function<bool(const char *, qint64)> &sink,
             QString *error)
{
    ZipReadArchive a(path);
    if (!a.handle())
        return zipReadError(error, QStringLiteral("فایل پشتیبان خوانده نشد."));
    // The 1 asks for a case-sensitive match of the name.
    if (unzLocateFile(a.handle(), entryName.toUtf8().constData(), 1) != UNZ_OK)
        return zipReadError(error, QStringLiteral("«%1» در فایل پشتیبان نیست.").arg(entryName));
    QByteArray buffer(kZipReadBlock, '\0');
    quint64 read = 0;
    if (!zipReadCurrentBytes(a.handle(), buffer, sink, &read))
        return zipReadError(error, QStringLiteral("فایل «%1» در فایل پشتیبان سالم نیست.").arg(entryName));
    return true;
}

bool walk(const QString &path, const std::function<bool(const Entry &, const EntryReader &)> &visit, QString *error)
{
    ZipReadArchive a(path);
    if (!a.handle())
        return zipReadError(error, QStringLiteral("فایل پشتیبان خوانده نشد."));
    QByteArray buffer(kZipReadBlock, '\0');
    int rc = unzGoToFirstFile(a.handle());
    for (; rc == UNZ_OK; rc = unzGoToNextFile(a.handle())) {
        Entry e;
        if (!zipReadCurrentInfo(a.handle(), &e))
            return zipReadError(error, QStringLiteral("فهرست فایل پشتیبان خوانده نشد."));
        // The reader refers to this iteration's entry and to the shared buffer, so it may be
        // called only during the visit. It returns true only if the data passed its CRC and had
        // the size given in the header.
        const EntryReader reader = [&](const Sink &sink) {
            quint64 read = 0;
            return zipReadCurrentBytes(a.handle(), buffer, sink, &read) && read == e.size;
        };
        // A visitor that returns false ends the walk early, and that counts as success. An entry
        // whose reader was not called is passed over with its data unchecked.
        if (!visit(e, reader))
            return true;
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return zipReadError(error, QStringLiteral("فهرست فایل پشتیبان خوانده نشد."));
    return true;
}

} // namespace ZipReader
