#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

// The picture the user may put behind the home dashboard: one file per account, kept as the
// bytes were chosen (whatever their format) under a ".png" name, and a change counter that
// the dashboard follows.
class DashboardBackground : public QObject
{
    Q_OBJECT
public:
    static DashboardBackground &instance();

    // <account image folder>dashboard_background.png; "" while no account is signed in.
    static QString localImagePath();
    // Writes the bytes (replacing any earlier picture, flushed to disk) and raises the
    // counter; no bytes change nothing. A write error is returned as its text ("" on success).
    static QString saveBytes(const QByteArray &bytes);
    // Deletes the file when it exists; the counter rises in every case.
    static void remove();
    // The picture's bytes; nothing when there is none or it cannot be read.
    static std::optional<QByteArray> readBytes();

    static int revision();

signals:
    void revisionChanged(int revision);

private:
    DashboardBackground() = default;
    void raise();
    int m_revision = 0;
};
