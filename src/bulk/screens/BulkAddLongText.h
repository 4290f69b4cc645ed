#pragma once

#include <QString>

#include <functional>
#include <optional>

class MyPopupDialog;
class QWidget;

// The editor of the grids' multi-line texts and their one-line preview.
class BulkAddLongText
{
public:
    using Answer = std::function<void(const std::optional<QString> &)>;

    // The dialog: `answer` runs once with the text as typed (untrimmed), "" for "حذف همه", or none
    // for "انصراف" and a dismissal. A maximum of 1 or more limits typing and shows a counter.
    static MyPopupDialog *show(QWidget *context, const QString &text, int maxLen, const QString &subtitle,
                               const QString &title, Answer answer);
    // The text's lines that are not blank: one is shown whole, more as the first, " ⏎ " and how
    // many others there are.
    static QString oneLine(const QString &text);
};
