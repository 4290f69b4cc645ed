#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MyPopupDialog;
class MyText;
class QTimer;

// The last chance before a removal: a dialog that a click outside does not close, counting
// down from 10 once a second. At 0 it closes; at the next tick, 11 seconds after it opened, the
// action runs (once). "لغو", Esc or the dialog going away stops it, and nothing runs.
class RemovalCountdown : public QObject
{
    Q_OBJECT
public:
    static constexpr int startCount = 10;

    // `pattern` holds "٪" where the count goes; with `boldRedCount` the count is drawn bold and
    // red.
    RemovalCountdown(const QString &pattern, bool boldRedCount, std::function<void()> action,
                     QObject *parent = nullptr);
    ~RemovalCountdown() override;

    // Tests tick by hand: the one-second timer is not started.
    static void setManualClock(bool manual);

    void start();
    // One second has passed.
    void tick();
    void cancel();

    int count() const { return m_count; }
    QString text() const;
    bool isRunning() const { return m_running; }
    MyPopupDialog *dialog() const { return m_dialog; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stop();
    void closeDialog();

    QString m_pattern;
    bool m_boldRedCount = false;
    std::function<void()> m_action;
    int m_count = startCount;
    bool m_running = false;
    bool m_closedItself = false;
    QTimer *m_timer = nullptr;
    QPointer<MyPopupDialog> m_dialog;
    QPointer<QObject> m_dialogObject; // the same dialog, for the event filter

    QPointer<MyText> m_text;
};
