/*
 * Swaps a retry view over a page that stays in the stack meanwhile.
 */
#include "account/screens/RetryOverPage.h"

#include <QStackedLayout>
#include <QWidget>

void RetryOverPage::show(QWidget *view, const QString &objectName)
{
    retry = view;
    view->setObjectName(objectName);
    stack->addWidget(view);
    stack->setCurrentWidget(view);
}

void RetryOverPage::close()
{
    QWidget *old = retry;
    retry = nullptr;
    stack->setCurrentWidget(page);
    if (old) {
        stack->removeWidget(old);
        // Deferred, since close() may run from the view's own button.
        old->deleteLater();
    }
}
