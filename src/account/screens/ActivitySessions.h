#pragma once

#include "account/SignInRequests.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;
class QStackedLayout;

// The signed-in account's active sessions, read from its server each time; any session but
// this device's can be ended here.
class ActivitySessions : public QWidget
{
    Q_OBJECT
public:
    explicit ActivitySessions(QWidget *parent = nullptr);

    void getData();
    void removeSeasonPopup(const QString &token);

    bool isLoaded() const { return m_loaded; }
    const QList<SessionRecord> &sessions() const { return m_sessions; }
    QWidget *listView() const { return m_list; }

private:
    void showLoading();
    void showList();
    void leave();

    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_list = nullptr;
    QList<SessionRecord> m_sessions;
    bool m_loaded = false;
};
