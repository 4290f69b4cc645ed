#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MyPopupDialog;
class QPushButton;
class QWidget;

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
    void give(const std::optional<T> &value)
    {
        if (given)
            return;
        given = true;
        if (answer)
            answer(value);
    }
};

// kind: a MyIcons::Kind as an int. `trailing` stands at the end of the title row (may be null).
QWidget *titleRow(int iconKind, const QString &title, const QString &subtitle, QWidget *trailing = nullptr);
QPushButton *button(const QString &text, const QString &objectName, const QColor &background, const QColor &foreground);
QPushButton *cancelButton();
QPushButton *clearButton(const QString &text = QStringLiteral("حذف همه"));
QPushButton *confirmButton();
QWidget *footer(const QList<QPushButton *> &buttons);
// The dialog over the context's window, `width` wide; dismissing it answers none.
MyPopupDialog *dialog(QWidget *context, QWidget *title, QWidget *body, int width, std::function<void()> onDismiss);

} // namespace BulkDialogKit
