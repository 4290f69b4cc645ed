#pragma once

#include "core/MyIcons.h"
#include "lineitems/LinePopupForm.h"

#include <QString>

#include <functional>

class MyEditText;
class MyPopupDialog;
class MyText;
class QBoxLayout;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The frame the line popups share: a right-to-left column at most 500 logical pixels wide on
// the dialog's dark panel (the dialog scrolls it), its fields, the row-sum text and the row of
// buttons.
namespace LinePopupFrame {

constexpr int maxWidth = 500;

QVBoxLayout *column(QWidget *body);
// Opens the dialog around the body; a tap outside closes it.
MyPopupDialog *open(QWidget *body);

struct FieldOptions
{
    QString label{};
    QString text{};
    bool price = false;
    bool readOnly = false;
    std::function<void(const QString &)> onChanged{};
    std::function<void()> onTap{};
    QList<QWidget *> icons{};
    std::function<void(const QString &)> onSubmitted{};
};
MyEditText *field(const FieldOptions &options, const QString &objectName);
QToolButton *iconButton(MyIcons::Kind kind, const QString &toolTip, std::function<void()> action);
// Two widgets side by side, sharing the width.
QBoxLayout *pair(QWidget *first, QWidget *second);
MyText *text(const QString &text, const QString &objectName);
// The row-sum text, red while the sum is below 0, hidden while empty.
void showRowSum(MyText *label, const LinePopupForm &form);
// The centred buttons: save, "حذف ردیف" for an existing line, "افزودن همه" while 2 or more
// items wait; under them the waiting counts.
struct Buttons
{
    QString saveText{};
    bool existing = false;
    bool addAll = false;
    QList<int> waiting{};
    std::function<void()> onSave{};
    std::function<void()> onRemove{};
    std::function<void()> onAddAll{};
};
QWidget *buttons(const Buttons &b);
// A refusal of the save.
void refuse(const QString &text);
// What a save did: its refusal under "توجه", or the dialog closed. True when closed.
bool finish(MyPopupDialog *dialog, const LinePopupForm::Outcome &outcome);
// After a dismissal, what was typed into an existing line shows in the lines.
void redrawOnDismiss(MyPopupDialog *dialog, const LinePopupForm &form);

} // namespace LinePopupFrame
