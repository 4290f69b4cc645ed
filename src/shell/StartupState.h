#pragma once

#include <QObject>

// Process-wide results of the start-up sequence that the splash shows. The last database check
// is true until a check fails and is set again by every run of the sequence; the splash follows
// each change, so its retry button appears as soon as a check has failed.
class StartupState : public QObject
{
    Q_OBJECT
public:
    static StartupState &instance();

    static bool lastDbCheckOk();
    static void setLastDbCheckOk(bool ok);

signals:
    void lastDbCheckChanged(bool ok);

private:
    StartupState() = default;
    bool m_dbOk = true;
};
