/*
 * Keeps the version code and name in one record, created on first use, whose mutex guards every
 * read and write.
 */
#include "AppVersion.h"

#include <QMutex>

namespace AppVersion {

namespace {
struct Current
{
    QMutex mutex;
    int code = 0;
    QString name;
};
Current &current()
{
    static Current c;
    return c;
}
} // namespace

int code()
{
    QMutexLocker lock(&current().mutex);
    return current().code;
}

QString name()
{
    QMutexLocker lock(&current().mutex);
    return current().name;
}

void setCurrent(int code, const QString &name)
{
    // One lock covers both assignments.
    QMutexLocker lock(&current().mutex);
    current().code = code;
    current().name = name;
}

} // namespace AppVersion
