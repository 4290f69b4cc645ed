/*
 * Catches critical log messages and uncaught exceptions, turns them into a text with a stack, and
 * posts that text to the server. The text is written to a single preference before any send, so it
 * survives a failed request or the end of the process, and a newer report replaces an older one.
 * Ordinary reports are stored and sent at once on the application's thread, while a fatal message
 * or a terminate there is only stored. The preference is emptied once a successful reply matches
 * what it still holds.
 */
#include "ErrorReporter.h"

#include "core/CustomHttpClient.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/RequestParams.h"
#include "core/ServerAddress.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <execinfo.h>

namespace {
const QString kPref = QStringLiteral("exeption");
QtMessageHandler g_previousHandler = nullptr;
// Set while this thread is reporting, so a critical message raised by the reporting itself is only
// logged and does not recurse. Being per thread, it does not suppress reports from other threads.
thread_local bool t_inHandler = false;

bool onAppThread()
{
    auto *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

void messageHandler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !t_inHandler) {
        t_inHandler = true;
        try {
            if (type == QtFatalMsg && onAppThread())
                // The program ends right after this handler; the report goes out at the next start.
                MyPreferences::setString(kPref, ErrorReporter::reportText(msg, ErrorReporter::currentStack()));
            else
                ErrorReporter::report(msg);
        } catch (...) { }
        t_inHandler = false;
    }
    if (g_previousHandler)
        g_previousHandler(type, ctx, msg);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
}

void onTerminate()
{
    QString what = QStringLiteral("terminate called");
    // Null when terminate was reached without an active exception; the default text then stands.
    // Rethrowing is how the handler gets at the exception's type and message.
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            what = QStringLiteral("uncaught exception: ") + QString::fromLocal8Bit(ex.what());
        } catch (...) {
            what = QStringLiteral("uncaught exception of unknown type");
        }
    }
    // Anything thrown while storing is swallowed so that control still reaches abort; a terminate
    // handler must not return.
    try {
        if (onAppThread())
            MyPreferences::setString(kPref, ErrorReporter::reportText(what, ErrorReporter::currentStack()));
    } catch (...) { }
    std::abort();
}
} // namespace

ErrorReporter::ErrorReporter(QObject *parent) : QObject(parent) { }

ErrorReporter *ErrorReporter::instance()
{
    static ErrorReporter *r = nullptr;
    if (!r) {
        r = new ErrorReporter(QCoreApplication::instance());
        // The reporter is a child of the application object and dies with it. Resetting the
        // pointer keeps a later call from using the deleted object.
        QObject::connect(r, &QObject::destroyed, [] { r = nullptr; });
    }
    return r;
}

QString ErrorReporter::reportText(const QString &description, const QString &stack)
{
    return description + QStringLiteral("\n\n") + QStringLiteral(" and stack = ") + stack;
}

QString ErrorReporter::currentStack()
{
    void *frames[64];
    const int n = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, n);
    if (!symbols)
        return {};
    QStringList lines;
    for (int i = 1; i < n; ++i) // the first frame is this routine
        lines << QStringLiteral("#%1 %2").arg(i - 1).arg(QString::fromLocal8Bit(symbols[i]));
    // backtrace_symbols returns one allocated block holding both the array and its strings, so
    // this single free releases everything, and only after the lines were copied.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

void ErrorReporter::report(const QString &description, const QString &stack)
{
    // The default stack argument is evaluated in the caller, so the text describes the reporting
    // thread even when the rest runs later on another one.
    const QString text = reportText(description, stack);
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    if (onAppThread()) {
        instance()->storeAndSend(text);
        return;
    }
    // Preferences and the client belong to the application's thread.
    QMetaObject::invokeMethod(
        app, [text] { instance()->storeAndSend(text); }, Qt::QueuedConnection);
}

void ErrorReporter::storeAndSend(const QString &text)
{
    MyPreferences::setString(kPref, text);
    startSend();
}

void ErrorReporter::sendExeption()
{
    if (!QCoreApplication::instance())
        return;
    instance()->startSend();
}

void ErrorReporter::startSend()
{
    // Only a flag is kept, not the text: the waiting report is already in the preference and is
    // read from there when the current send ends.
    if (m_sending) {
        m_again = true;
        return;
    }
    const QString text = MyPreferences::getString(kPref).trimmed();
    // Also the normal way out when nothing is stored, since a delivered report leaves an empty
    // string.
    if (text.size() < 5)
        return;
    const QUrl url = ServerAddress::httpsUrl(Login::getServer(), QStringLiteral("/app/zolvani/actions.php"));
    if (!url.isValid())
        return;

    RequestFields fields = Common::params();
    fields.insert(QStringLiteral("action"), QStringLiteral("exeption"));
    fields.insert(QStringLiteral("username"), Login::getLoginUserName());
    fields.insert(QStringLiteral("password"), Login::getLoginPassword());
    fields.insert(QStringLiteral("error"), text);

    // Set only after the early returns above, because the reply callback is what clears it.
    m_sending = true;
    m_again = false;
    RequestOptions opt;
    opt.timeoutMs = timeoutMs();
    CustomHttpClient::postForm(
        url, fields, this,
        [this, text](const HttpReply &r) {
            // Cleared only when the stored text is still the one sent: a newer report stored while
            // this one was on its way must stay until it is sent itself.
            if (r.isOk() && MyPreferences::getString(kPref).trimmed() == text)
                MyPreferences::setString(kPref, QString());
            // Cleared before the signal, so a slot sees isSending() as false and may start another
            // send.
            m_sending = false;
            emit sendFinished(r.statusCode);
            if (m_again) {
                m_again = false;
                const QString now = MyPreferences::getString(kPref).trimmed();
                // Report A is in flight and B gets stored: B differs from A, so it goes out now.
                // If the text is still A, the send failed, and it is not retried here, which
                // avoids a loop against a failing server.
                if (now != text)
                    startSend();
            }
        },
        opt);
}

void ErrorReporter::installHandlers()
{
    // A second install would make the handler its own predecessor and loop on the next message.
    const QtMessageHandler previous = qInstallMessageHandler(messageHandler);
    if (previous != messageHandler)
        g_previousHandler = previous;
    std::set_terminate(onTerminate);
}
