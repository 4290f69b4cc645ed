#pragma once

#include <QPointer>
#include <QString>

class QStackedLayout;
class QWidget;

// A screen's page in a stack of its own, giving way to a retry view while the server cannot be
// reached and coming back once the retry closes.
struct RetryOverPage
{
    QStackedLayout *stack = nullptr;
    QWidget *page = nullptr;
    QPointer<QWidget> retry; // the shown retry view; null while the page shows

    // The retry view, named, shown in the page's place.
    void show(QWidget *view, const QString &objectName);
    // The page again; the retry view goes.
    void close();
};
