/*
 * Lets minizip read and write an archive through a QIODevice. The device travels as the table's
 * opaque pointer, the open routine returns it as the stream, and the other routines cast that
 * stream back. Open leaves a flag on the device, and close reads it to decide whether to close.
 */
#include "bulk/XlsxZipIo.h"

#include <QIODevice>
#include <QVariant>

namespace {

// minizip keeps one stream handle; whether the device was opened here rides along in a flag of
// the device's own property, so that a device the caller opened stays open after minizip.
constexpr const char *kXlsxIoOpenedHere = "_xlsxIoOpenedHere";

voidpf ZCALLBACK xlsxIoOpen(voidpf opaque, const void *, int mode)
{
    auto *device = static_cast<QIODevice *>(opaque);
    const bool reading = (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ;
    if (device->isOpen()) {
        // An open device must already allow the wanted direction; null tells minizip the open
        // failed.
        if (reading ? !device->isReadable() : !device->isWritable())
            return nullptr;
        // Written even when false, since the device may still carry true from an earlier use.
        device->setProperty(kXlsxIoOpenedHere, false);
        return device;
    }
    // Without CREATE nothing is truncated, so an existing archive can be read and appended to.
    QIODevice::OpenMode how = reading ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    if (!reading && (mode & ZLIB_FILEFUNC_MODE_CREATE))
        how |= QIODevice::Truncate;
    if (!device->open(how))
        return nullptr;
    device->setProperty(kXlsxIoOpenedHere, true);
    return device;
}

uLong ZCALLBACK xlsxIoRead(voidpf, voidpf stream, void *buf, uLong size)
{
    const qint64 n = static_cast<QIODevice *>(stream)->read(static_cast<char *>(buf), qint64(size));
    // uLong is unsigned: a raw -1 would read as a huge count.
    return n < 0 ? 0 : uLong(n);
}

uLong ZCALLBACK xlsxIoWrite(voidpf, voidpf stream, const void *buf, uLong size)
{
    const qint64 n = static_cast<QIODevice *>(stream)->write(static_cast<const char *>(buf), qint64(size));
    return n < 0 ? 0 : uLong(n);
}

ZPOS64_T ZCALLBACK xlsxIoTell(voidpf, voidpf stream) { return ZPOS64_T(static_cast<QIODevice *>(stream)->pos()); }

long ZCALLBACK xlsxIoSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *device = static_cast<QIODevice *>(stream);
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += device->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += device->size();
    // A read-only device refuses to go past its end: 120 in a 100-byte file gives -1.
    if (to < 0
        || (origin != ZLIB_FILEFUNC_SEEK_END && device->isReadable() && !device->isWritable() && to > device->size()))
        return -1;
    return device->seek(to) ? 0 : -1;
}

int ZCALLBACK xlsxIoClose(voidpf, voidpf stream)
{
    auto *device = static_cast<QIODevice *>(stream);
    if (device->property(kXlsxIoOpenedHere).toBool())
        device->close();
    return 0;
}

int ZCALLBACK xlsxIoError(voidpf, voidpf) { return 0; }

} // namespace

void fillXlsxDeviceIo(zlib_filefunc64_def *def, QIODevice *device)
{
    def->zopen64_file = &xlsxIoOpen;
    def->zread_file = &xlsxIoRead;
    def->zwrite_file = &xlsxIoWrite;
    def->ztell64_file = &xlsxIoTell;
    def->zseek64_file = &xlsxIoSeek;
    def->zclose_file = &xlsxIoClose;
    def->zerror_file = &xlsxIoError;
    def->opaque = device;
}
