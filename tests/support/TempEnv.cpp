#include "TempEnv.h"

#include <QDir>

namespace {
const char *const kVariables[] = {"APPDATA",           "LOCALAPPDATA", "USERPROFILE",     "KESTROVA_DOCUMENTS",
                                  "KESTROVA_SETTINGS", "HOME",         "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                  "XDG_CACHE_HOME"};
}

TempEnv::TempEnv() { pointAt(m_dir.path()); }

TempEnv::TempEnv(const QString &root) : m_dir(QString())
{
    m_dir.remove();
    QDir().mkpath(root);
    pointAt(QDir(root).absolutePath());
}

void TempEnv::pointAt(const QString &r)
{
    m_root = r;
    for (const char *name : kVariables)
        m_saved.append({name, qgetenv(name)});
    QDir(r).mkpath(QStringLiteral("appdata"));
    QDir(r).mkpath(QStringLiteral("localappdata"));
    QDir(r).mkpath(QStringLiteral("profile/Documents"));
    qputenv("APPDATA", QFile::encodeName(r + QStringLiteral("/appdata")));
    qputenv("LOCALAPPDATA", QFile::encodeName(r + QStringLiteral("/localappdata")));
    qputenv("USERPROFILE", QFile::encodeName(r + QStringLiteral("/profile")));
    qputenv("KESTROVA_DOCUMENTS", QFile::encodeName(r + QStringLiteral("/profile/Documents")));
    qputenv("KESTROVA_SETTINGS", QFile::encodeName(r + QStringLiteral("/kestrova.ini")));
    qputenv("HOME", QFile::encodeName(r + QStringLiteral("/profile")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(r + QStringLiteral("/appdata")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(r + QStringLiteral("/localappdata")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(r + QStringLiteral("/cache")));
}

TempEnv::~TempEnv()
{
    for (const auto &[name, value] : m_saved) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

QString TempEnv::path(const QString &relative) const { return QDir(m_root).filePath(relative); }
