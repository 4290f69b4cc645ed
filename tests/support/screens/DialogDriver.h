#pragma once

// Reading and answering the program's dialogs in screen tests: the topmost dialog's title and
// text, its buttons by their text, and the rows of a list dialog by the start of their text.

#include "screens/ScreenHost.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace dialogs {

inline QString labelText(const QLabel *l)
{
    if (auto *t = qobject_cast<const MyText *>(l))
        return t->sourceText();
    return l->text();
}

inline QString title()
{
    MyPopupDialog *d = MyPopup::topmost();
    auto *t = d ? d->findChild<QLabel *>(QStringLiteral("popupTitle")) : nullptr;
    return t ? labelText(t) : QString();
}

inline QString text()
{
    MyPopupDialog *d = MyPopup::topmost();
    auto *desc = d ? d->findChild<MyText *>(QStringLiteral("popupDesc")) : nullptr;
    return desc ? desc->sourceText() : QString();
}

inline bool answer(const QString &button)
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return false;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == button) {
            b->click();
            ScreenHost::settle();
            return true;
        }
    return false;
}

inline bool tapRow(const QString &start)
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return false;
    for (QWidget *row : d->findChildren<QWidget *>(QStringLiteral("sheetRow")))
        for (QLabel *l : row->findChildren<QLabel *>())
            if (labelText(l).startsWith(start)) {
                QTest::mouseClick(row, Qt::LeftButton);
                ScreenHost::settle();
                return true;
            }
    return false;
}

inline void closeAll()
{
    while (MyPopup::closeTopmost())
        ScreenHost::settle();
}

} // namespace dialogs
