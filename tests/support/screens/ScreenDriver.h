#pragma once

// Driving screens in tests: letting posted work and deferred deletions run, reading and
// answering the program's dialogs (the topmost dialog's title and text, its buttons by their
// text, the rows of a list dialog by the start of their text), and keeping a window's picture.

#include "screens/Settle.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QtTest>

namespace drive {

inline QString labelText(const QLabel *l)
{
    if (auto *t = qobject_cast<const MyText *>(l))
        return t->sourceText();
    return l->text();
}

inline QString dialogTitle()
{
    MyPopupDialog *d = MyPopup::topmost();
    auto *t = d ? d->findChild<QLabel *>(QStringLiteral("popupTitle")) : nullptr;
    return t ? labelText(t) : QString();
}

inline QString dialogText()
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
            settle();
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
                settle();
                return true;
            }
    return false;
}

inline void closeDialogs()
{
    while (MyPopup::closeTopmost())
        settle();
}

// The window as drawn, which must show more than a blank page; kept as
// <KESTROVA_SHOT_DIR>/<name>_light.png or _dark.png when that folder is named.
inline bool keepShot(QWidget *window, const QString &name, int theme)
{
    settle();
    const QImage img = window->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            colours.insert(img.pixel(x, y));
    const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR");
    if (!shots.isEmpty())
        img.save(shots + u'/' + name + (theme ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    return colours.size() > 3;
}

} // namespace drive
