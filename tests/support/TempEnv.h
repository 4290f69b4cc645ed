#pragma once

#include <QString>
#include <QTemporaryDir>

// Points every folder the program uses (APPDATA, LOCALAPPDATA, USERPROFILE, the documents
// folder and the installation settings file) at a fresh temporary directory for one test.
class TempEnv
{
public:
    TempEnv();
    ~TempEnv();

    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved;
};
