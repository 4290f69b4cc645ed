#pragma once

#include "core/MyIcons.h"
#include "lineitems/LinePopupForm.h"

#include <QPointer>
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
// The row sum shown again, and the dialog fitted to what it holds now.
void showRowSum(MyPopupDialog *dialog, MyText *label, const LinePopupForm &form);
// The dialog around a popup built for its line.
MyPopupDialog *openBuilt(QWidget *popup, const LinePopupForm &form);
void dismiss(MyPopupDialog *dialog);

// What typing into a field of a popup does: the form takes the text through one of its edits,
// then the popup shows the result (`refresh`). Use: `const auto edit = editing(this,
// &Popup::refresh);` then `.onChanged = edit(&Form::editCount)`.
template <class Popup>
auto editing(Popup *popup, void (Popup::*refresh)())
{
    QPointer<Popup> self(popup);
    return [self, refresh](auto action) {
        return std::function<void(const QString &)>([self, refresh, action](const QString &t) {
            if (!self)
                return;
            (self->form().*action)(t);
            (self.data()->*refresh)();
        });
    };
}

// The buttons of a popup of one line: save (`newText` on a new line, "ذخیره" on a saved one)
// through the form, whose refusal is said and whose success closes the dialog, and for a
// saved line "حذف ردیف", which removes it and closes the dialog.
template <class Popup>
QWidget *saveAndRemove(Popup *popup, const QString &newText)
{
    QPointer<Popup> self(popup);
    const bool isNew = popup->form().isNew();
    return buttons({.saveText = isNew ? newText : QStringLiteral("ذخیره"),
                    .existing = !isNew,
                    .onSave =
                        [self] {
                            if (self)
                                finish(self->dialog(), self->form().save());
                        },
                    .onRemove =
                        [self] {
                            if (!self)
                                return;
                            self->form().removeRow();
                            if (self->dialog())
                                dismiss(self->dialog());
                        }});
}

} // namespace LinePopupFrame
