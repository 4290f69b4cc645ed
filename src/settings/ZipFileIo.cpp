/*
 * Connects minizip's file callbacks to a QFile owned by the caller. fillQFileIo passes the QFile
 * as the opaque pointer, the open callback hands the same pointer back as the stream, and the
 * other callbacks cast it again. Qt failures become the zero counts and nonzero codes that minizip
 * tests for. The QFile must therefore outlive the archive handle.
 */
#include "settings/ZipFileIo.h"

#include "core/platform/FileCommit.h"

#include <QFile>

namespace {

// The path argument is ignored: the QFile opens under its own name. A create request of read,
// write and create bits (1 | 2 | 8 = 11) masks to 3, not 1, so it reaches the truncating branch.
voidpf ZCALLBACK qfileOpen(voidpf opaque, const void *, int mode)
{
    auto *file = static_cast<QFile *>(opaque);
    QIODevice::OpenMode how = QIODevice::Unbuffered;
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ)
        how |= QIODevice::ReadOnly;
    else if (mode & ZLIB_FILEFUNC_MODE_CREATE)
        how |= QIODevice::ReadWrite | QIODevice::Truncate;
    else
        how |= QIODevice::ReadWrite;
    return file->open(how) ? file : nullptr;
}

uLong ZCALLBACK qfileRead(voidpf, voidpf stream, void *buf, uLong size)
{
    const qint64 n = static_cast<QFile *>(stream)->read(static_cast<char *>(buf), qint64(size));
    return n < 0 ? 0 : uLong(n);
}

uLong ZCALLBACK qfileWrite(voidpf, voidpf stream, const void *buf, uLong size)
{
    const qint64 n = static_cast<QFile *>(stream)->write(static_cast<const char *>(buf), qint64(size));
    return n < 0 ? 0 : uLong(n);
}

ZPOS64_T ZCALLBACK qfileTell(voidpf, voidpf stream) { return ZPOS64_T(static_cast<QFile *>(stream)->pos()); }

long ZCALLBACK qfileSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *file = static_cast<QFile *>(stream);
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += file->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += file->size();
    return file->seek(to) ? 0 : -1;
}

int ZCALLBACK qfileClose(voidpf, voidpf stream)
{
    auto *file = static_cast<QFile *>(stream);
    // The error is read before close(), which can reset it.
    bool ok = file->error() == QFileDevice::NoError;
    // An archive is closed only once it is whole: its bytes go to the disk before anyone is
    // told it was written.
    if (ok && file->isWritable())
        ok = FileCommit::syncToDisk(*file);
    file->close();
    return ok ? 0 : -1;
}

int ZCALLBACK qfileError(voidpf, voidpf stream)
{
    return static_cast<QFile *>(stream)->error() == QFileDevice::NoError ? 0 : 1;
}

} // namespace

void fillQFileIo(zlib_filefunc64_def *def, QFile *file)
{
    def->zopen64_file = &qfileOpen;
    def->zread_file = &qfileRead;
    def->zwrite_file = &qfileWrite;
    def->ztell64_file = &qfileTell;
    def->zseek64_file = &qfileSeek;
    def->zclose_file = &qfileClose;
    def->zerror_file = &qfileError;
    def->opaque = file;
}
