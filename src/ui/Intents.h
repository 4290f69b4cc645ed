#pragma once

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <functional>

// The keyboard intents every screen may bind: Ctrl+S saves, Ctrl+P prints, Esc leaves. A
// binding belongs to its screen and fires only while the focus is inside that screen, so the
// pages under the top one and the dialogs above it never receive it.
struct SaveIntent
{
    static QKeySequence keys() { return QKeySequence(Qt::CTRL | Qt::Key_S); }
};

struct PrintIntent
{
    static QKeySequence keys() { return QKeySequence(Qt::CTRL | Qt::Key_P); }
};

struct ExitIntent
{
    static QKeySequence keys() { return QKeySequence(Qt::Key_Escape); }
};

template <typename Intent>
QShortcut *bindIntent(QWidget *screen, std::function<void()> action)
{
    auto *shortcut = new QShortcut(Intent::keys(), screen);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, screen, [action = std::move(action)] {
        if (action)
            action();
    });
    return shortcut;
}
