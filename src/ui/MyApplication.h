#pragma once

#include <QApplication>

// The program's application object: an exception thrown out of an event handler becomes an
// error report instead of ending the program.
class MyApplication : public QApplication
{
    Q_OBJECT
public:
    MyApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The delivery of notify with the catch, on any application object.
    static bool deliverCatching(QApplication *app, QObject *receiver, QEvent *event);
};
