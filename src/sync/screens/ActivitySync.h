#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class MyBtn;
class MyExpandLayout;
class QTimer;
class QVBoxLayout;

// The synchronisation's state as the user sees it: when the account last synchronised, how many
// rows wait, the status of the run, the last failure with the time until the next run may
// start, and the server's latency; its button (and F5) starts a run by hand.
class ActivitySync : public QWidget
{
    Q_OBJECT
public:
    explicit ActivitySync(QWidget *parent = nullptr);
    ~ActivitySync() override;

    // The rows counted at the start of the latest run less those confirmed in it, never below 0.
    static qint64 waitingRows(qint64 unsendCount, qint64 sentCount);
    // "N ثانیه", "M دقیقه" or "M دقیقه و S ثانیه", in Persian digits.
    static QString _retryTimeText(int seconds);
    // Where the waiting rows are read; tests script it (none: the run's own counts).
    static void setWaitingRowsSource(std::function<qint64()> source);

    void _refreshLastSendDataError();
    void getPing();
    int _secondsUntilNextSync() const;
    void _onSyncUpdate(const QString &text);
    // The button's work: a run after the back-off, nothing during it.
    void syncAgain();

    QString statusText() const { return _statusText; }
    int ping() const { return _ping; }
    qint64 lastErrorTime() const { return _lastErrorTime; }
    QString lastErrorReason() const { return _lastErrorReason; }
    QTimer *timer() const { return _timer; }
    MyBtn *button() const { return m_button; }
    MyExpandLayout *section() const { return m_section; }
    // The table now shown inside the section.
    QWidget *table() const { return m_table; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Registers the status slot, then redraws the table.
    void build();
    // Puts a new table with the current values in the section, leaving the rest as it is.
    void redrawTable();

    QString _statusText;
    int _ping = 0;
    qint64 _lastErrorTime = 0;
    QString _lastErrorReason;
    QTimer *_timer = nullptr;

    MyBtn *m_button = nullptr; // children of the screen
    MyExpandLayout *m_section = nullptr;
    QPointer<QWidget> m_table;
    QVBoxLayout *m_tableHolder = nullptr;
};
