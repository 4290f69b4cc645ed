#pragma once

// Archives for the restore tests, written entry by entry with minizip so that an entry can carry
// any name, a wrong CRC or sizes that do not agree with its bytes; and a digest of a folder.

#include "BackupFixture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMap>

#include <zip.h>

namespace restorefx {

class RawArchive
{
public:
    explicit RawArchive(const QString &path)
    {
        m_zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    }
    ~RawArchive() { close(); }
    bool isOpen() const { return m_zip != nullptr; }

    void folder(const QString &name) { file(name.endsWith(QLatin1Char('/')) ? name : name + QLatin1Char('/'), {}); }

    // A stored entry; `declaredSize` / `crc` (when given) replace the true ones in its records.
    void file(const QString &name, const QByteArray &bytes, qint64 declaredSize = -1, qint64 crc = -1)
    {
        zip_fileinfo info{};
        const QByteArray n = name.toUtf8();
        const bool raw = declaredSize >= 0 || crc >= 0;
        zipOpenNewFileInZip4_64(m_zip, n.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, raw ? 1 : 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0x0314, 1 << 11,
                                bytes.size() >= 0xffffffffLL ? 1 : 0);
        for (qint64 at = 0; at < bytes.size(); at += 1 << 20)
            zipWriteInFileInZip(m_zip, bytes.constData() + at, unsigned(qMin<qint64>(1 << 20, bytes.size() - at)));
        if (raw)
            zipCloseFileInZipRaw64(m_zip, ZPOS64_T(declaredSize >= 0 ? declaredSize : bytes.size()),
                                   uLong(crc >= 0 ? quint32(crc) : backupfx::crc32(bytes)));
        else
            zipCloseFileInZip(m_zip);
    }

    void close()
    {
        if (m_zip)
            zipClose(m_zip, nullptr);
        m_zip = nullptr;
    }

private:
    zipFile m_zip = nullptr;
};

// Every file and folder below `root` (relative path → bytes; folders end with "/"), -wal and
// -shm files left out unless asked for.
inline QMap<QString, QByteArray> tree(const QString &root, bool withLogs = false)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString rel = QDir(root).relativeFilePath(path);
        if (!withLogs && (rel.endsWith(QLatin1String("-wal")) || rel.endsWith(QLatin1String("-shm"))))
            continue;
        out.insert(info.isDir() ? rel + QLatin1Char('/') : rel, info.isDir() ? QByteArray() : backupfx::readFile(path));
    }
    return out;
}

inline QByteArray treeDigest(const QString &root)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QMap<QString, QByteArray> t = tree(root);
    for (auto it = t.cbegin(); it != t.cend(); ++it) {
        h.addData(it.key().toUtf8());
        h.addData(QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256));
    }
    return h.result();
}

} // namespace restorefx
