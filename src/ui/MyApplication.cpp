/*
 * Delivers events inside a try block, so an exception that leaves a handler is reported and the
 * event counts as not handled.
 */
#include "MyApplication.h"

#include "core/ErrorReporter.h"

#include <exception>

MyApplication::MyApplication(int &argc, char **argv) : QApplication(argc, argv) { ErrorReporter::installHandlers(); }

bool MyApplication::notify(QObject *receiver, QEvent *event) { return deliverCatching(this, receiver, event); }

bool MyApplication::deliverCatching(QApplication *app, QObject *receiver, QEvent *event)
{
    try {
        // The qualified call skips the virtual notify, which would lead back here and recurse
        // without end.
        return app->QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ErrorReporter::report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ErrorReporter::report(QStringLiteral("exception of unknown type"));
    }
    return false;
}
