#pragma once

#include <QString>

#include <functional>
#include <optional>

class MyPopupDialog;
class QWidget;

// The keypad of the bulk grids' number and price cells: a calculator-style panel, centred at a
// calculator's width, that shows the value the typed text gives beside the stored one (in the
// sell colour above it, red below), with chips for common percentages, rounding to thousands and
// a free formula where expressions are allowed. The physical keyboard drives the same keys
// (Latin and Persian digits, + - * /, ".", "%", Backspace; Delete clears; Enter confirms; Esc
// dismisses). `answer` is called once: the text trimmed on "تایید", "" on "خالی کردن", none
// when the panel is dismissed. The base is the stored value's text, read exactly.
namespace BulkNumPad {

using Answer = std::function<void(const std::optional<QString> &text)>;

MyPopupDialog *show(QWidget *context, const QString &current, const QString &subtitle, const QString &title,
                    const QString &base, Answer answer, bool allowExpression = true);

} // namespace BulkNumPad
