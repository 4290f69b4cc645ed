/*
 * Writes a backup archive through minizip into the QFile member _output. create resets the
 * per-archive state and opens the encoder; start picks the root or one account and walk recurses
 * below it, sending folders to addFolder and files to addFileFrom. Both go through openEntry,
 * which builds the header and records the name. Failures pass through fail, which keeps a reason
 * for the user and returns false up the call chain. close ends the archive and drops the encoder,
 * so further entries are refused until the next create.
 */
#include "settings/ZipHelpper.h"

#include "core/G.h"
#include "settings/ZipFileIo.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <zip.h>

namespace {

constexpr int kZipWriteBlock = 1 << 20;
// 0xffffffff in a 32-bit ZIP size field is the marker for "see the Zip64 record", so a file of
// exactly that length already needs Zip64.
constexpr quint64 kZip64From = 0xffffffffULL;
// The high byte 3 names Unix as the host system, which tells readers to look for a Unix mode in
// the external attributes; the low byte 20 stands for ZIP version 2.0.
constexpr uLong kMadeByUnix = (3 << 8) | 20;
constexpr uLong kUtf8Names = 1 << 11;

zipFile zipEncoder(void *p) { return static_cast<zipFile>(p); }

// The extended time stamp (0x5455): the modification time in whole seconds, which the DOS
// fields (two-second steps) cannot hold.
QByteArray timeStampField(qint64 secs)
{
    // The field holds 32 bits: times before 1970 become 0 and times too large become the maximum
    // instead of wrapping.
    const quint32 t = quint32(qBound<qint64>(0, secs, 0xffffffffLL));
    QByteArray f;
    // Id and length are little-endian, so 0x5455 is written as 55 54. The length 5 counts the flag
    // byte and the four time bytes, giving 9 bytes in total.
    f.append(char(0x55)).append(char(0x54)).append(char(5)).append(char(0));
    f.append(char(1)); // modification time present
    for (int i = 0; i < 4; ++i)
        f.append(char((t >> (8 * i)) & 0xff));
    return f;
}

} // namespace

ZipHelpper::ZipHelpper() : m_root(G::dir() + QStringLiteral("user/")) { }

// Ends an archive that was never closed. The encoder still writes through _output here, which is
// destroyed only after this body has run.
ZipHelpper::~ZipHelpper()
{
    if (_encoder)
        zipClose(zipEncoder(_encoder), nullptr);
}

void ZipHelpper::setRoot(const QString &accountsRoot) { m_root = accountsRoot; }

void ZipHelpper::substitute(const QString &original, const QString &replacement)
{
    // Keys are canonical paths, so walk finds the replacement even when it reaches the file
    // through a link. A missing original has an empty canonical path and is not registered.
    const QString key = QFileInfo(original).canonicalFilePath();
    if (!key.isEmpty())
        m_substitutes.insert(key, replacement);
}

bool ZipHelpper::fail(const QString &reason, const QString &detail)
{
    // The user reads the reason; what the system said goes to the log.
    if (!detail.isEmpty())
        qWarning() << "backup archive:" << reason << detail;
    // The first reason wins, so a later failure caused by the first one cannot hide it.
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

quint32 ZipHelpper::unixMode(const QFileInfo &info)
{
    static constexpr struct
    {
        QFileDevice::Permission qt;
        quint32 bit;
    } bits[] = {{QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
                {QFileDevice::ReadGroup, 040},  {QFileDevice::WriteGroup, 020},  {QFileDevice::ExeGroup, 010},
                {QFileDevice::ReadOther, 04},   {QFileDevice::WriteOther, 02},   {QFileDevice::ExeOther, 01}};
    // Starts from the type bits and ORs in the permissions: a file with rw-r--r-- gives 0100644, a
    // folder with rwxr-xr-x gives 040755.
    quint32 mode = info.isDir() ? 040000 : 0100000;
    const QFileDevice::Permissions p = info.permissions();
    for (const auto &b : bits)
        if (p.testFlag(b.qt))
            mode |= b.bit;
    return mode;
}

bool ZipHelpper::isDatabaseSidecar(const QString &fileName)
{
    return fileName.endsWith(QLatin1String("-wal")) || fileName.endsWith(QLatin1String("-shm"))
           || fileName.endsWith(QLatin1String("-journal"));
}

bool ZipHelpper::create(const QString &path)
{
    // Only per-archive state is reset. The root, the substitutes and the progress callback stay,
    // so they can be set before this call.
    m_error.clear();
    m_names.clear();
    m_visited.clear();
    m_bytes = 0;
    _output.setFileName(path);
    zlib_filefunc64_def io{};
    fillQFileIo(&io, &_output);
    const QByteArray name = QFile::encodeName(path);
    _encoder = zipOpen2_64(name.constData(), APPEND_STATUS_CREATE, nullptr, &io);
    if (!_encoder)
        return fail(QStringLiteral("فایل پشتیبان در این محل ساخته نشد."), _output.errorString());
    m_buffer.resize(kZipWriteBlock);
    return true;
}

bool ZipHelpper::openEntry(const QFileInfo &meta, const QString &entryName, bool zip64)
{
    if (!_encoder)
        return fail(QStringLiteral("فایل پشتیبان باز نیست."));
    const QDateTime modified = meta.lastModified();
    zip_fileinfo info{};
    const QDateTime local = modified.toLocalTime();
    // DOS dates begin in 1980, so an earlier or invalid date is written as 1 January 1980, 00:00.
    const QDate d = local.date().year() < 1980 ? QDate(1980, 1, 1) : local.date();
    const QTime t = local.date().year() < 1980 ? QTime(0, 0) : local.time();
    info.tmz_date.tm_year = uInt(d.year());
    // minizip counts months from 0, Qt from 1: December goes in as 11.
    info.tmz_date.tm_mon = uInt(d.month() - 1);
    info.tmz_date.tm_mday = uInt(d.day());
    info.tmz_date.tm_hour = uInt(t.hour());
    info.tmz_date.tm_min = uInt(t.minute());
    info.tmz_date.tm_sec = uInt(t.second());
    // The mode fills the upper 16 bits and 0x10 is the DOS directory flag: a folder with mode
    // 040755 (0x41ED) gives 0x41ED0010.
    info.external_fa = (uLong(unixMode(meta)) << 16) | (meta.isDir() ? 0x10 : 0);
    const QByteArray stamp = timeStampField(modified.toSecsSinceEpoch());
    const QByteArray name = QString(entryName).replace(QLatin1Char('\\'), QLatin1Char('/')).toUtf8();
    // The stamp is passed twice, for the local header and for the central directory; ZipReader
    // takes it from the central one.
    const int rc =
        zipOpenNewFileInZip4_64(zipEncoder(_encoder), name.constData(), &info, stamp.constData(), uInt(stamp.size()),
                                stamp.constData(), uInt(stamp.size()), nullptr, 0 /* stored */, 0, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, kUtf8Names, zip64 ? 1 : 0);
    if (rc != ZIP_OK)
        return fail(QStringLiteral("نوشتن فایل پشتیبان ناموفق بود."), _output.errorString());
    // Decoded from the bytes just written, with backslashes already turned into slashes, so the
    // list compares equal to the names ZipReader decodes.
    m_names << QString::fromUtf8(name);
    return true;
}

bool ZipHelpper::addFolder(const QString &folder, const QString &entryName)
{
    // The trailing separator is what marks an entry as a folder. A backslash is accepted too,
    // because openEntry turns it into a slash.
    QString name = entryName;
    if (!name.endsWith(QLatin1Char('/')) && !name.endsWith(QLatin1Char('\\')))
        name += QLatin1Char('/');
    if (!openEntry(QFileInfo(folder), name, false))
        return false;
    if (zipCloseFileInZip(zipEncoder(_encoder)) != ZIP_OK)
        return fail(QStringLiteral("نوشتن فایل پشتیبان ناموفق بود."), _output.errorString());
    return true;
}

bool ZipHelpper::addFile(const QString &file, const QString &entryName)
{
    return addFileFrom(file, QFileInfo(file), entryName);
}

// Bytes and length come from source; the time, mode and the name shown in errors come from meta.
// The two differ only for a substituted file.
bool ZipHelpper::addFileFrom(const QString &source, const QFileInfo &meta, const QString &entryName)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("فایل «%1» خوانده نشد.").arg(meta.fileName()), meta.filePath());
    const qint64 length = in.size();
    // Zip64 has to be chosen now, since the local header is written ahead of the data.
    if (!openEntry(meta, entryName, quint64(length) >= kZip64From))
        return false;
    for (;;) {
        const qint64 n = in.read(m_buffer.data(), m_buffer.size());
        if (n < 0) {
            // The entry is closed on failure too, so the encoder is not left inside it. The result
            // is ignored because the call fails anyway.
            zipCloseFileInZip(zipEncoder(_encoder));
            return fail(QStringLiteral("فایل «%1» خوانده نشد.").arg(meta.fileName()), meta.filePath());
        }
        if (n == 0)
            break;
        if (zipWriteInFileInZip(zipEncoder(_encoder), m_buffer.constData(), unsigned(n)) != ZIP_OK) {
            zipCloseFileInZip(zipEncoder(_encoder));
            return fail(QStringLiteral("نوشتن فایل پشتیبان ناموفق بود."), _output.errorString());
        }
        m_bytes += n;
        if (m_progress)
            m_progress(m_bytes);
    }
    if (zipCloseFileInZip(zipEncoder(_encoder)) != ZIP_OK)
        return fail(QStringLiteral("نوشتن فایل پشتیبان ناموفق بود."), _output.errorString());
    return true;
}

// relative is empty or ends in a slash, so names can be joined directly: top "user/", relative
// "a1/" and file "x.db" give "user/a1/x.db".
bool ZipHelpper::walk(const QString &folder, const QString &relative)
{
    const QFileInfoList items =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &item : items) {
        const QString rel = relative + item.fileName();
        if (item.isDir()) {
            const QString real = item.canonicalFilePath();
            if (real.isEmpty() || m_visited.contains(real))
                continue; // a link back to a folder already listed: the loop ends here
            // Marked before descending, so a link inside the folder that points back to it is
            // already recognised.
            m_visited.insert(real);
            if (!addFolder(item.absoluteFilePath(), m_top + rel + QLatin1Char('/'))
                || !walk(item.absoluteFilePath(), rel + QLatin1Char('/')))
                return false;
        } else if (item.isFile()) {
            if (isDatabaseSidecar(item.fileName()))
                continue;
            // The lookup falls back to the file's own path. The original item is still passed as
            // the metadata.
            const QString source = m_substitutes.value(item.canonicalFilePath(), item.absoluteFilePath());
            if (!addFileFrom(source, item, m_top + rel))
                return false;
        }
    }
    return true;
}

bool ZipHelpper::start(const QString &userOrAll)
{
    const QFileInfo root(m_root);
    if (!root.isDir())
        return fail(QStringLiteral("پوشه حساب‌ها پیدا نشد."));
    m_top = QDir(root.absoluteFilePath()).dirName() + QLatin1Char('/');
    // The root counts as listed from the start, so a link below it that leads back is skipped, and
    // an account that resolves to the root is refused further down.
    m_visited.insert(root.canonicalFilePath());
    if (userOrAll == QLatin1String("all"))
        return walk(root.absoluteFilePath(), QString());
    // One account: its folder, the first component of the path below the root.
    if (userOrAll.isEmpty() || userOrAll.contains(QLatin1Char('/')) || userOrAll.contains(QLatin1Char('\\'))
        || userOrAll == QLatin1String(".") || userOrAll == QLatin1String(".."))
        return fail(QStringLiteral("نام حساب درست نیست."));
    const QFileInfo account(QDir(root.absoluteFilePath()).filePath(userOrAll));
    if (!account.isDir())
        return fail(QStringLiteral("پوشه حساب «%1» پیدا نشد.").arg(userOrAll));
    const QString real = account.canonicalFilePath();
    if (m_visited.contains(real))
        return fail(QStringLiteral("پوشه حساب «%1» پیدا نشد.").arg(userOrAll));
    m_visited.insert(real);
    return addFolder(account.absoluteFilePath(), m_top + userOrAll + QLatin1Char('/'))
           && walk(account.absoluteFilePath(), userOrAll + QLatin1Char('/'));
}

bool ZipHelpper::close()
{
    if (!_encoder)
        return fail(QStringLiteral("فایل پشتیبان باز نیست."));
    const int rc = zipClose(zipEncoder(_encoder), nullptr);
    // zipClose releases the handle even when it fails, so the pointer is cleared before the result
    // is checked; otherwise the destructor would close it again. A failed sync to disk in the
    // close callback also arrives through rc.
    _encoder = nullptr;
    if (rc != ZIP_OK)
        return fail(QStringLiteral("نوشتن فایل پشتیبان ناموفق بود."), _output.errorString());
    return true;
}
