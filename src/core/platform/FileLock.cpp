#include "core/platform/FileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::FileLock(QString path) : m_path(std::move(path)) { }

FileLock::~FileLock() { unlock(); }

bool FileLock::tryLock(int timeoutMs)
{
    if (m_fd >= 0)
        return true;
    const QByteArray name = QFile::encodeName(m_path);
    QElapsedTimer waited;
    waited.start();
    int pause = 1;
    for (;;) {
        // Only another holder is waited for: a missing folder, a file system without locks or
        // any other failure answers at once, as waiting would not change it.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EINTR)
            return false;
        if (fd >= 0) {
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                if (error != EWOULDBLOCK && error != EINTR) {
                    ::close(fd);
                    return false;
                }
            } else {
                // The holder before this one removes the file as it lets go: a lock taken on a
                // file removed meanwhile guards nothing, and the next try opens the new one.
                struct stat held
                {
                }, named{};
                if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev
                    && held.st_ino == named.st_ino) {
                    m_fd = fd;
                    return true;
                }
            }
            ::close(fd);
        }
        if (waited.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(pause);
        pause = std::min(pause * 2, 20);
    }
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so whoever opened it meanwhile sees it gone once it has the lock.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}
