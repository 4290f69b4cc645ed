#pragma once

#include <QString>

#include <functional>
#include <optional>

class MyPopupDialog;
class QWidget;

// The multi-line text dialog of the bulk grids, and the one-line preview of such a text.
class BulkAddLongText
{
public:
    using Answer = std::function<void(const std::optional<QString> &text)>;

    // Opens the dialog and returns it; the answer comes once: the text as edited (untrimmed),
    // the empty text for "حذف همه", none for "انصراف", Esc or a tap outside. maxLen 0 or less:
    // no limit. Ctrl+Enter confirms; Enter makes a new line.
    static MyPopupDialog *show(QWidget *context, const QString &text, int maxLen, const QString &subtitle,
                               const QString &title, Answer answer);
    // The first line that is not blank, " ⏎ " and the count of the other such lines; a text of
    // fewer than two such lines on one line.
    static QString oneLine(const QString &text);
};
