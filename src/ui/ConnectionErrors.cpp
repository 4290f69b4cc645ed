#include "ConnectionErrors.h"

#include "core/ConnectionErrors.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

void installConnectionErrorPresenter()
{
    Common::setMessagePresenter([](const QString &title, const QString &text) {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(title);
        box.setText(text);
        box.setLayoutDirection(Qt::RightToLeft);
        box.addButton(QStringLiteral("باشه"), QMessageBox::AcceptRole);
        box.exec();
    });
}
