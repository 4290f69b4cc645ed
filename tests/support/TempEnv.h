#pragma once

#include <QString>
#include <QTemporaryDir>

// Points every folder the program uses (APPDATA, LOCALAPPDATA, USERPROFILE, the documents
// folder and the installation settings file) at a fresh temporary directory for one test.
class TempEnv
{
public:
    TempEnv();
    // The same folders under `root`, which stays when the environment ends (a child process that
    // is killed and started again on its folders).
    explicit TempEnv(const QString &root);
    ~TempEnv();

    QString root() const { return m_root; }
    QString path(const QString &relative) const;

private:
    void pointAt(const QString &root);

    QTemporaryDir m_dir;
    QString m_root;
    QList<QPair<QByteArray, QByteArray>> m_saved;
};
