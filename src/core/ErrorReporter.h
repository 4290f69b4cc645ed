#pragma once

#include <QObject>
#include <QString>

// Keeps the last error the program ran into (preference "exeption") and sends it to the
// account's server. One send is in flight at a time; a report that arrives meanwhile is sent
// when that one ends.
class ErrorReporter : public QObject
{
    Q_OBJECT
public:
    static ErrorReporter *instance();

    // description, two line feeds, " and stack = ", the stack.
    static QString reportText(const QString &description, const QString &stack);
    // The calling thread's stack, one frame a line.
    static QString currentStack();

    // Stores the report and starts sending it. Safe from any thread: the store and the send
    // happen on the application's thread.
    static void report(const QString &description, const QString &stack = currentStack());

    // Sends the stored report, if any. Never reports failure.
    static void sendExeption();

    // qInstallMessageHandler for critical and fatal messages, and std::set_terminate.
    static void installHandlers();

    static int timeoutMs() { return 6000; }
    bool isSending() const { return m_sending; }

signals:
    // A send ended: the status of the reply (408 on time-out, 0 without a reply).
    void sendFinished(int status);

private:
    explicit ErrorReporter(QObject *parent);
    void storeAndSend(const QString &text);
    void startSend();

    bool m_sending = false;
    bool m_again = false;
};
