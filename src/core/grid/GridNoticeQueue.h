#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// The short notices of a bulk grid, one at a time: each shows for 1.6 seconds, and one posted
// while another shows waits until that one has had its time.
class GridNoticeQueue : public QObject
{
    Q_OBJECT
public:
    static constexpr int kShowMs = 1600;

    explicit GridNoticeQueue(QObject *parent = nullptr);

    void post(const QString &text);
    QString current() const { return m_current; }
    int waiting() const { return int(m_waiting.size()); }

signals:
    void shown(const QString &text);
    void hidden();

private:
    void next();

    QTimer m_timer;
    QString m_current;
    QStringList m_waiting;
};
