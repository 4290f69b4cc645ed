#pragma once

#include "core/MyIcons.h"
#include "ui/FlowLayout.h"
#include "ui/MyPopup.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MyText;
class QBoxLayout;
class QFrame;
class QPushButton;

// The look shared by the person grid's dialogs and the long-text and date dialogs of both
// grids: the dark panel, a title row with its icon in a small circle of the attention colour
// and an optional dimmed subtitle, and a row of buttons under the content.
namespace BulkDialogKit {

// Calls the answer once: the first of a choice and the dismissal that follows it wins.
template <typename T>
struct Once
{
    std::function<void(const std::optional<T> &)> answer;
    bool given = false;
    // The dialog that closes with the answer, once it is made.
    QPointer<MyPopupDialog> dialog;
    void give(const std::optional<T> &value)
    {
        if (given)
            return;
        given = true;
        if (answer)
            answer(value);
    }
    // Answers and closes the dialog, unless the answer has closed it already.
    void finish(const std::optional<T> &value)
    {
        const QPointer<MyPopupDialog> open = dialog;
        give(value);
        if (open)
            open->dismiss();
    }
};

// The window a dialog opens over: the context's, or the program's main one.
QWidget *host(QWidget *context);
// A wrapping text of the dark panel; `objectName` is set when given.
MyText *text(const QString &text, qreal size, bool bold, const QColor &color, const QString &objectName = {});
// The thin light line between the sections of a list.
QFrame *divider();
// The chips (or other small widgets) in lines that wrap, 5 apart.
template <typename W>
QWidget *flow(const QList<W *> &items, QWidget *parent = nullptr)
{
    auto *holder = new QWidget(parent);
    auto *lines = new FlowLayout(holder, 5, 5);
    lines->setContentsMargins(0, 0, 0, 0);
    for (W *item : items)
        lines->addWidget(item);
    return holder;
}

// kind: a MyIcons::Kind as an int. `trailing` stands at the end of the title row (may be null).
QWidget *titleRow(int iconKind, const QString &title, const QString &subtitle, QWidget *trailing = nullptr);
QPushButton *button(const QString &text, const QString &objectName, const QColor &background, const QColor &foreground,
                    std::optional<MyIcons::Kind> icon = std::nullopt);
QPushButton *cancelButton();
QPushButton *clearButton(const QString &text = QStringLiteral("حذف همه"));
QPushButton *confirmButton();
// The buttons in a row at the end of the line, `top` under the content.
QWidget *footer(const QList<QPushButton *> &buttons, int top = 8);
// The row of a dialog that may be left, emptied or confirmed, added under the content.
struct CancelClearConfirm
{
    QPushButton *cancel = nullptr;
    QPushButton *clear = nullptr;
    QPushButton *confirm = nullptr;
};
CancelClearConfirm addCancelClearConfirm(QBoxLayout *column);
// The dialog over the context's window, `width` wide; dismissing it answers none.
MyPopupDialog *dialog(QWidget *context, QWidget *title, QWidget *body, int width, std::function<void()> onDismiss);
// The same for an answer given once: dismissing the dialog answers none, and the answer closes it.
template <typename T>
MyPopupDialog *dialog(QWidget *context, QWidget *title, QWidget *body, int width, const std::shared_ptr<Once<T>> &once)
{
    MyPopupDialog *d = dialog(context, title, body, width, [once] { once->give(std::nullopt); });
    once->dialog = d;
    return d;
}

} // namespace BulkDialogKit
