#pragma once

#include <QString>

// An exclusive lock on a lock file, between processes and between the holders of one process:
// the system's own lock on the open file. The system drops it when its holder dies, so no lock
// is ever left behind to be judged stale, and taking it writes nothing and forces nothing onto
// the disk. The file is removed when the lock is released.
class FileLock
{
public:
    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Waits up to `timeoutMs` for the lock; false when it is still held then, or when the file
    // cannot be made.
    bool tryLock(int timeoutMs);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

private:
    QString m_path;
    int m_fd = -1;
};
